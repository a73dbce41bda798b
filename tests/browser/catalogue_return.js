// The catalogue page as a user comes back to it, in headless Chromium driven by puppeteer-core
// (tests/mhtml's): Back after a filter, after turning the page and scrolling, after a sort lands
// on the same threads with the same box; a reload and the file opened again keep the place, each
// catalogue its own; a fragment with a place opens it; the jump to a page number; the size
// chosen, kept over a reload, small enough for 40 threads on a 1920x1080 screen, the grid filling
// the width; the board select with its counts, with a filter; a thread opened is read, and stays
// read when morivane-catalogue runs again with the threads in other places; threads saved since
// the last visit are new, and "new only" shows them alone; a hidden word hides its threads, counts
// them, shows them on demand and is kept; the placeholder thumbnail is no light square in dark
// mode. Prints "FAIL: ..." for each fault, and a summary.
//   node catalogue_return.js WORK PROGRAM [LAUNCHER]
// WORK is an empty folder; PROGRAM morivane-catalogue, run by LAUNCHER (scripts/wine for the
// .exe) where given; MAGICK in the environment is ImageMagick's convert, for the pictures' shades.
"use strict";
const fs = require("fs");
const path = require("path");
const { execFileSync, spawnSync } = require("child_process");
const { launch } = require(path.join(__dirname, "../mhtml/chromium.js"));

const [work, program, launcher] = process.argv.slice(2);
const magick = process.env.MAGICK;
let failures = 0;
function check(what, seen, wanted) {
  const same = JSON.stringify(seen) === JSON.stringify(wanted);
  if (!same) {
    failures++;
    console.log(`FAIL: ${what}: wanted ${JSON.stringify(wanted)}, saw ${JSON.stringify(seen)}`);
  }
  return same;
}
function ok(what, truth, detail) {
  if (!truth) {
    failures++;
    console.log(`FAIL: ${what}${detail === undefined ? "" : ": " + JSON.stringify(detail)}`);
  }
}

// The threads: thread i posted i minutes before the newest, saved i minutes before the newest
// save; on three boards; every seventh about ramen (ラーメン), every eleventh an advert (宣伝);
// every tenth without a thread number (known by its page's name). Pages in UTF-8, which the
// program writes as Shift-JIS.
const hosts = ["may.example.net", "img.example.net", "dat.example.net"];
const base_posted = 1718000000000;
const base_saved = Date.parse("2025-11-01T12:00:00Z") / 1000;
function line_of(i) {
  return `\u30b9\u30ec ${i}` + (i % 7 === 0 ? " \u30e9\u30fc\u30e1\u30f3" : "") +
         (i % 11 === 0 ? " \u5ba3\u4f1d" : "");
}
function name_of(i) {
  return `p${String(i).padStart(3, "0")}.htm`;
}
function save(folder, i, saved, name) {
  const host = hosts[Math.abs(i % 3)];
  const posted = base_posted - i * 60000;
  const canonical = i % 10 === 0 ? "" : `<link rel="canonical" href="https://${host}/b/res/${5000 + i}.htm">`;
  const file = path.join(folder, "htm", name || name_of(i));
  fs.writeFileSync(file, `<html><head><meta charset="utf-8">${canonical}</head><body>` +
                   `<a href="https://${host}/b/src/${posted}.jpg">img</a>` +
                   `<blockquote>${line_of(i)}<br>rest</blockquote></body></html>`);
  fs.utimesSync(file, saved, saved);
}
function catalogue(folder) {
  const command = launcher ? [launcher, program] : [program];
  const run = spawnSync(command[0], command.slice(1), { cwd: folder, input: "\n", encoding: "latin1" });
  if (run.status !== 0) {
    console.log(`FAIL: morivane-catalogue in ${folder} ended with ${run.status}: ${run.stdout}${run.stderr}`);
    process.exit(1);
  }
}
const count = 450;
const folder = path.join(work, "kit");
const other = path.join(work, "other");
for (const dir of [folder, other]) {
  fs.mkdirSync(path.join(dir, "htm"), { recursive: true });
  for (let i = 0; i < count; i++) save(dir, i, base_saved - i * 60);
}
// One thread with a thumbnail of its own, light grey: it stays as it is in dark mode.
const light = 1;
const light_posted = base_posted - light * 60000;
fs.mkdirSync(path.join(folder, "htm", "p001_files"));
execFileSync(magick, ["-size", "120x120", "xc:#e8e8e8", path.join(folder, "htm", "p001_files", `${light_posted}s.jpg`)]);
fs.writeFileSync(path.join(folder, "htm", name_of(light)),
                 fs.readFileSync(path.join(folder, "htm", name_of(light)), "utf8")
                   .replace(">img</a>", `><img src="./p001_files/${light_posted}s.jpg"></a>`));
fs.utimesSync(path.join(folder, "htm", name_of(light)), base_saved - 60, base_saved - 60);
catalogue(folder);
catalogue(other);
const url = "file://" + path.join(folder, "catalogue.htm");

// What the page shows, read in the page.
function shown() {
  const name = (row) => {
    const href = row.querySelector("a[href]").getAttribute("href");
    return decodeURIComponent(href.substring(href.lastIndexOf("/") + 1));
  };
  const rows = Array.from(document.querySelectorAll("tr.thread")).filter((row) => row.getClientRects().length > 0);
  const top = rows.find((row) => row.getBoundingClientRect().bottom > 0);
  const pager = document.getElementById("catalogue-pager");
  return {
    names: rows.map(name).join(" "),
    top: top && window.scrollY > 0 ? name(top) : "-",
    box: document.querySelector("input[type=search]").value,
    count: document.getElementById("catalogue-count").textContent,
    page: pager.hidden ? "no pager" : pager.querySelector(".page").textContent,
    sort: document.getElementById("catalogue-sort").value,
    size: document.querySelector("[name=size]").value + " " + document.documentElement.getAttribute("data-size"),
    view: document.documentElement.getAttribute("data-view"),
    board: document.getElementById("catalogue-board").value,
    read: rows.filter((row) => row.classList.contains("read")).map(name).join(" "),
    fresh: rows.filter((row) => row.classList.contains("new")).map(name).join(" "),
    ng: rows.filter((row) => row.classList.contains("ng")).map(name).join(" "),
    hidden: document.getElementById("catalogue-hidden").hidden ? "-" :
      document.getElementById("catalogue-hidden").textContent.replace(/\s+/g, " ").trim(),
  };
}
// The page once its script has made it, the boards counted (which it does once idle).
async function ready(page) {
  await page.waitForSelector("#catalogue-controls:not([hidden])");
  await page.waitForFunction(() => document.querySelectorAll("#catalogue-board option").length > 1);
  return page.evaluate(shown);
}
async function open(page, address) {
  await page.goto(address, { waitUntil: "load" });
  return ready(page);
}
// Opens the thread of the entry named, as a click on its first line, and comes Back.
async function open_thread_and_back(page, name) {
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.evaluate((wanted) => {
    const link = Array.from(document.querySelectorAll("tr.thread > td:nth-child(2) a"))
      .find((a) => a.getAttribute("href") === "./htm/" + wanted);
    link.click();
  }, name)]);
  check(`opened ${name}`, path.basename(new URL(page.url()).pathname), name);
  await page.goBack({ waitUntil: "load" });
  await ready(page);
  // The marks come from the storage as the page settles, on a busy machine after the controls:
  // the thread opened is waited for as read, for a while; the check on what is shown then says
  // whether it is.
  await page.waitForFunction((wanted) => {
    const link = Array.from(document.querySelectorAll("tr.thread a"))
      .find((a) => a.getAttribute("href") === "./htm/" + wanted);
    return !link || link.closest("tr.thread").classList.contains("read");
  }, { timeout: 20000 }, name).catch(() => {});
  return page.evaluate(shown);
}
async function type_filter(page, text) {
  await page.click("input[type=search]", { clickCount: 3 });
  await page.keyboard.press("Backspace");
  if (text) await page.type("input[type=search]", text);
  return page.evaluate(shown);
}
const pause = (ms) => new Promise((done) => setTimeout(done, ms));
const ramen = "\u30e9\u30fc\u30e1\u30f3";
const threads = (test) => Array.from({ length: count }, (_, i) => i).filter(test).map(name_of).join(" ");

async function main() {
  const browser = await launch(path.join(work, "profile"));
  try {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    let first = await open(page, url);
    check("first visit", [first.page, first.count, first.sort, first.size, first.view, first.read, first.fresh],
          ["1 / 3", "450\u4ef6\u4e2d 450\u4ef6", "newest", "medium medium", "list", "", ""]);
    check("fragment of the first visit", new URL(page.url()).hash, "#p=1");

    // Back after a filter: the same threads, the same box.
    const filtered = await type_filter(page, ramen);
    check("filter", [filtered.names, filtered.count], [threads((i) => i % 7 === 0), "450\u4ef6\u4e2d 65\u4ef6"]);
    let back = await open_thread_and_back(page, "p014.htm");
    check("Back after a filter", [back.box, back.names, back.count], [ramen, filtered.names, filtered.count]);
    check("the thread opened is read", back.read, "p014.htm");

    // Back after turning the page and scrolling: the same page, the same threads at the top.
    await type_filter(page, "");
    await page.click("#catalogue-pager button[value=next]");
    await page.evaluate(() => window.scrollTo(0, 3000));
    await pause(600);
    const paged = await page.evaluate(shown);
    check("the next page", [paged.page, paged.names.split(" ")[0]], ["2 / 3", "p200.htm"]);
    ok("scrolled down the page", paged.top !== "-", paged);
    back = await open_thread_and_back(page, paged.top);
    check("Back after paging and scrolling", [back.page, back.names, back.top, back.box],
          [paged.page, paged.names, paged.top, ""]);

    // The jump to a page number, with the pager under the list.
    await page.evaluate(() => {
      const jump = document.querySelectorAll(".pager")[1].querySelector("input");
      jump.value = "3";
      jump.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    });
    let jumped = await page.evaluate(shown);
    check("jumped to page 3", [jumped.page, jumped.names.split(" ")[0]], ["3 / 3", "p400.htm"]);
    await page.type("#catalogue-pager input", "1");
    await page.click("#catalogue-pager button[value=jump]");
    jumped = await page.evaluate(shown);
    check("jumped to page 1", [jumped.page, jumped.names.split(" ")[0]], ["1 / 3", "p000.htm"]);

    // Back after a sort; a reload; the file opened again; another catalogue keeps its own.
    await page.select("#catalogue-sort", "oldest");
    const sorted = await page.evaluate(shown);
    check("oldest first", sorted.names.split(" ").slice(0, 2), ["p449.htm", "p448.htm"]);
    back = await open_thread_and_back(page, "p440.htm");
    check("Back after a sort", [back.sort, back.names, back.box], ["oldest", sorted.names, ""]);
    await page.reload({ waitUntil: "load" });
    const reloaded = await ready(page);
    check("reloaded", [reloaded.sort, reloaded.names], ["oldest", sorted.names]);
    const again = await browser.newPage();
    const opened_again = await open(again, url);
    check("the file opened again", [opened_again.sort, opened_again.names, opened_again.read],
          ["oldest", sorted.names, "p440.htm"]);
    const elsewhere = await open(again, "file://" + path.join(other, "catalogue.htm"));
    check("another catalogue", [elsewhere.sort, elsewhere.page, elsewhere.read], ["newest", "1 / 3", ""]);
    // A fragment with a place opens that place.
    let linked = await open(again, url + "#p=2&sort=replies&view=grid");
    check("a fragment's place", [linked.page, linked.sort, linked.view, linked.box, linked.names.split(" ")[0]],
          ["2 / 3", "replies", "grid", "", "p200.htm"]);
    linked = await open(again, url + "#p=2&q=" + encodeURIComponent("\"\u30b9\u30ec 1\""));
    const ones = threads((i) => line_of(i).indexOf("\u30b9\u30ec 1") === 0);
    check("a fragment's filter, its page brought within the pages",
          [linked.page, linked.view, linked.box, linked.names, linked.count],
          ["no pager", "list", "\"\u30b9\u30ec 1\"", ones, `450\u4ef6\u4e2d ${ones.split(" ").length}\u4ef6`]);
    await again.close();
    await page.select("#catalogue-sort", "newest");

    // The size: kept over a reload; small fits 40 threads on a 1920x1080 screen in the grid.
    await page.evaluate(() => document.querySelector("input[type=radio][value=grid]").click());
    await page.select("select[name=size]", "small");
    await page.setViewport({ width: 1920, height: 940 });
    await page.reload({ waitUntil: "load" });
    const small = await ready(page);
    check("small over a reload", [small.size, small.view], ["small small", "grid"]);
    const fitted = await page.evaluate(() => {
      const rows = Array.from(document.querySelectorAll("tr.thread"));
      const whole = rows.filter((row) => {
        const box = row.getBoundingClientRect();
        return box.top >= 0 && box.bottom <= window.innerHeight && box.right <= window.innerWidth;
      });
      const image = rows[0].querySelector("img").getBoundingClientRect();
      return { whole: whole.length, image: Math.round(image.width) + "x" + Math.round(image.height) };
    });
    ok("40 threads or more on a 1920x1080 screen at the small size", fitted.whole >= 40, fitted);
    check("small thumbnails", fitted.image, "100x100");
    for (const size of ["medium", "large", "small"]) {
      await page.select("select[name=size]", size);
      const filled = await page.evaluate(() => {
        const list = document.querySelector("tbody").getBoundingClientRect();
        const rows = Array.from(document.querySelectorAll("tr.thread"));
        const right = Math.max.apply(null, rows.slice(0, 30).map((row) => row.getBoundingClientRect().right));
        return { gap: Math.round(list.right - right), columns: new Set(rows.slice(0, 30).map((row) => row.getBoundingClientRect().left)).size };
      });
      ok(`the ${size} grid fills the width`, filled.gap <= 1 && filled.columns >= 5, filled);
    }
    await page.evaluate(() => document.querySelector("input[type=radio][value=list]").click());
    const row = await page.evaluate(() => document.querySelector("tr.thread").getBoundingClientRect().height);
    ok("a compact list at the small size", row <= 40, row);
    await page.setViewport({ width: 1280, height: 900 });

    // A board chosen with a filter; the boards' counts.
    const labels = await page.evaluate(() => Array.from(document.querySelectorAll("#catalogue-board option"))
      .map((option) => option.value + "=" + option.textContent));
    check("the boards", labels, ["=\u3059\u3079\u3066\u306e\u677f\uff08450\uff09",
                                 "dat/b=dat/b\uff08150\uff09",
                                 "img/b=img/b\uff08150\uff09",
                                 "may/b=may/b\uff08150\uff09"]);
    await page.select("#catalogue-board", "img/b");
    const board = await type_filter(page, ramen);
    check("a board with a filter", [board.names, board.count, board.board],
          [threads((i) => i % 7 === 0 && i % 3 === 1), "450\u4ef6\u4e2d 22\u4ef6", "img/b"]);
    back = await open_thread_and_back(page, "p049.htm");
    check("Back after a board", [back.board, back.box, back.names], ["img/b", ramen, board.names]);
    await page.select("#catalogue-board", "");
    await type_filter(page, "");

    // A re-run: a thread saved since (p450, the newest), one saved again (p300); every thread one
    // place further down. The marks stay with their threads; the two are new in this tab.
    save(folder, -3, base_saved + 600, "p-new.htm");
    save(folder, 300, base_saved + 300);
    catalogue(folder);
    await page.reload({ waitUntil: "load" });
    let rerun = await ready(page);
    check("read marks after a re-run", rerun.read, "p014.htm p049.htm");
    check("new threads after a re-run", rerun.fresh, "p-new.htm");
    await page.click("#catalogue-new");
    let fresh = await page.evaluate(shown);
    check("new only", [fresh.names, fresh.count], ["p-new.htm p300.htm", "451\u4ef6\u4e2d 2\u4ef6"]);
    back = await open_thread_and_back(page, "p300.htm");
    check("a new thread opened is no longer new", [back.names, back.fresh], ["p-new.htm", "p-new.htm"]);
    await page.click("#catalogue-new");
    await page.click("#catalogue-pager button[value=next]");
    const second = await page.evaluate(shown);
    ok("a new thread opened is read", second.read.split(" ").includes("p300.htm"), second.read);
    await page.click("#catalogue-pager button[value=last]");
    const last = await page.evaluate(shown);
    check("read marks by page name after a re-run", last.read, "p440.htm");
    // The next visit, in a tab of its own, has none new; a later save is new there.
    const next = await browser.newPage();
    let visit = await open(next, url.replace(/#.*/, ""));
    check("the next visit", [visit.fresh, visit.page], ["", "3 / 3"]);
    save(folder, 420, base_saved + 900);
    catalogue(folder);
    const later = await browser.newPage();
    visit = await open(later, url + "#p=3");
    check("saved since the last visit", visit.fresh, "p420.htm");
    await next.close();
    await later.close();

    // A hidden word: its threads hidden and counted, shown on demand, kept; taken away again.
    await page.click("#catalogue-pager button[value=first]");
    await page.click("details summary");
    await page.type("#catalogue-ng-word", "\u5ba3\u4f1d");
    await page.click("#catalogue-ng-add");
    let hidden = await page.evaluate(shown);
    check("a hidden word", [hidden.count, hidden.hidden, hidden.names.split(" ").length, hidden.names.indexOf("p011.htm")],
          ["451\u4ef6\u4e2d 410\u4ef6", "NG\u30ef\u30fc\u30c9\u3067\u96a0\u3057\u305f\u30b9\u30ec 41\u4ef6 \u8868\u793a\u3059\u308b", 200, -1]);
    await type_filter(page, ramen);
    hidden = await page.evaluate(shown);
    check("a hidden word with a filter", [hidden.count, hidden.hidden],
          ["451\u4ef6\u4e2d 59\u4ef6", "NG\u30ef\u30fc\u30c9\u3067\u96a0\u3057\u305f\u30b9\u30ec 6\u4ef6 \u8868\u793a\u3059\u308b"]);
    await page.click("#catalogue-show-hidden");
    hidden = await page.evaluate(shown);
    check("the hidden threads shown", [hidden.count, hidden.ng],
          ["451\u4ef6\u4e2d 65\u4ef6", threads((i) => i % 77 === 0)]);
    await page.click("#catalogue-show-hidden");
    await page.reload({ waitUntil: "load" });
    hidden = await ready(page);
    const words = await page.evaluate(() => document.getElementById("catalogue-ng-words").textContent);
    check("the hidden word kept", [hidden.count, words], ["451\u4ef6\u4e2d 59\u4ef6", "\u5ba3\u4f1d\u524a\u9664"]);
    await page.click("details summary");
    await page.click("#catalogue-ng-words button");
    hidden = await page.evaluate(shown);
    check("the hidden word taken away", [hidden.count, hidden.hidden], ["451\u4ef6\u4e2d 65\u4ef6", "-"]);
    await type_filter(page, "");

    // The placeholder in dark mode: no light square; the thread's own thumbnail as it is.
    const shades = {};
    for (const scheme of ["light", "dark"]) {
      await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
      for (const [what, selector] of [["placeholder", 'img[src="./cat/c.jpg"]'],
                                      ["thumbnail", `img[src="./cat/${light_posted}c.jpg"]`]]) {
        const image = await page.$(selector);
        await image.scrollIntoView();
        await page.waitForFunction((s) => document.querySelector(s).complete, {}, selector);
        const file = path.join(work, `${scheme}-${what}.png`);
        await image.screenshot({ path: file });
        shades[`${scheme} ${what}`] = Number(execFileSync(magick, [file, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"]));
      }
    }
    ok("the placeholder is light in light mode", shades["light placeholder"] > 0.7, shades);
    ok("the placeholder is no light square in dark mode", shades["dark placeholder"] < 0.3, shades);
    ok("a thumbnail stays as it is in dark mode", shades["dark thumbnail"] > 0.7, shades);
  } finally {
    await browser.close();
  }
  console.log(failures ? `${failures} checks failed` :
    "catalogue.htm: Back, reloads and the file opened again keep the place; sizes, boards, read and new marks, hidden words and dark mode as they should be");
  process.exit(failures ? 1 : 0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
