// The catalogue page in the browser: makes catalogue pages of N entries (the kit's head and tail,
// entries as morivane-catalogue writes them, thumbnails in cat/ as hard links of one JPEG) beside
// the same entries made the old way (the previous head, no script, thumbnails loaded eagerly), opens
// each in headless Chromium, driven through its DevTools protocol over a pipe (no package needed),
// and measures the load event, first paint and the first frame with entries in it, also for the
// kit's page without its script (the whole list); with it, the actions, from the event to the next
// frame drawn: a filter typed the moment the page has loaded, then, a second later (what the page
// makes ahead while idle is made by then), filtering, each sort and turning a page. Beside them two
// floors: the kit's page with a script that only has the rest read as plain text, as the kit's
// script does first, and the same in UTF-8. Prints one line per page and measure, medians of the
// runs, and the load event of each size against the first size's.
//   node bench/catalogue_browser.js WORK_DIR RUNS N...
"use strict";
const fs = require("fs");
const path = require("path");
const { spawn } = require("child_process");

const [work, runs_text, ...sizes] = process.argv.slice(2);
const runs = Number(runs_text);
const top = path.resolve(__dirname, "..");
const head = fs.readFileSync(path.join(top, "docs/catalogue/head.htm"));
const tail = fs.readFileSync(path.join(top, "docs/catalogue/tail.htm"));
const old_head = fs.readFileSync(path.join(__dirname, "catalogue_old_head.htm"));
// The kit's head without its script, as an older head.htm or one edited without it.
const bare_head = Buffer.from(head.toString("latin1").replace(/<script>\r\n[^]*?<\/script>\r\n/, ""), "latin1");
// The floor under the kit's page: its head with a script that does no more than the kit's script
// does first, take the rest for plain text, admitted by its own hash; what is left is the browser
// reading and decoding the page's bytes. The same page in UTF-8 shows what the decoding of
// Shift-JIS costs of that.
const floor_script = 'document.write("<plaintext hidden>");';
const floor_hash = require("crypto").createHash("sha256").update(floor_script).digest("base64");
const floor_head = Buffer.from(head.toString("latin1")
  .replace(/<script>\r\n[^]*?<\/script>\r\n/, `<script>${floor_script}</script>\r\n`)
  .replace(/script-src 'sha256-[^']*'/, `script-src 'sha256-${floor_hash}'`), "latin1");
function in_utf8(page) {
  return Buffer.from(new TextDecoder("shift_jis").decode(page)
    .replace('<meta charset="Shift_JIS">', '<meta charset="utf-8">'), "utf8");
}
const words = ["cat", "mountain", "train", "river", "winter", "garden", "night", "lunch", "city", "rain"];
const ideographic_space = Buffer.from([0x81, 0x40]);
// Shift-JIS: the weekdays from Sunday, "レス" and "保存".
const weekdays = ["93fa", "8c8e", "89ce", "9085", "96d8", "8be0", "9379"].map((hex) => Buffer.from(hex, "hex"));
const replies_mark = Buffer.from("838c8358", "hex");
const saved_mark = Buffer.from("95db91b6", "hex");

// The board's clock (Japan time) at `ms`: 24/06/10 and its weekday, and 15:13.
function board_clock(ms) {
  const time = new Date(ms + 9 * 3600 * 1000);
  const two = (n) => String(n).padStart(2, "0");
  return { date: `${two(time.getUTCFullYear() % 100)}/${two(time.getUTCMonth() + 1)}/${two(time.getUTCDate())}`,
           weekday: weekdays[time.getUTCDay()], time: `${two(time.getUTCHours())}:${two(time.getUTCMinutes())}` };
}

// The entry of thread i, the newest first, as morivane-catalogue writes it.
function entry(i, lazy) {
  const posted = 1718000000000 - i * 60000;
  const page = `p${String(i).padStart(6, "0")}.htm`;
  const line = `${words[i % 10]} ${words[(i * 7) % 10]} thread ${i}`;
  const replies = (i * 37) % 500;
  const saved = 1762577000000 - ((i * 7919) % 100000) * 1000;
  const thread = 100000 + i;
  const at = board_clock(posted);
  return Buffer.concat([
    Buffer.from(`<tr class="thread" data-posted="${posted}" data-replies="${replies}" ` +
      `data-saved="${saved}" data-board="may.example.net/b" data-thread="${thread}" ` +
      `valign="middle"><td align="center" height="64"><a href="./htm/${page}"><img ` +
      `src="./cat/${posted}c.jpg" border=0${lazy ? ' loading="lazy"' : ""}></a></td><td>`),
    ideographic_space,
    Buffer.from(`<a href="./htm/${page}">${line}</a></td><td class="facts"><span class="posted">` +
      `${at.date}(`), at.weekday, Buffer.from(`) ${at.time}</span> <span class="board">may.example.net/b</span> ` +
      `<span class="thread">No.${thread}</span> <span class="replies">${replies}`), replies_mark,
    Buffer.from('</span> <span class="saved">'), saved_mark,
    Buffer.from(` ${board_clock(saved).date}</span></td></tr>\r\n`),
  ]);
}

function make_pages(n) {
  const folder = path.join(work, `pages-${n}`);
  if (fs.existsSync(path.join(folder, "ready-4"))) return folder;
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(path.join(folder, "cat"), { recursive: true });
  const jpeg = path.join(work, "thumbnail.jpg");
  for (let i = 0; i < n; i++) {
    fs.linkSync(jpeg, path.join(folder, "cat", `${1718000000000 - i * 60000}c.jpg`));
  }
  for (const [name, page_head, lazy] of [["new.htm", head, true], ["bare.htm", bare_head, true],
    ["old.htm", old_head, false], ["floor.htm", floor_head, true]]) {
    const parts = [page_head];
    for (let i = 0; i < n; i++) parts.push(entry(i, lazy));
    parts.push(tail);
    const page = Buffer.concat(parts);
    fs.writeFileSync(path.join(folder, name), page);
    if (name === "floor.htm") fs.writeFileSync(path.join(folder, "floor-utf8.htm"), in_utf8(page));
  }
  fs.writeFileSync(path.join(folder, "ready-4"), "");
  return folder;
}

// A DevTools session over --remote-debugging-pipe: JSON messages ended by a zero byte.
function start_browser() {
  const flags = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--remote-debugging-pipe",
    "--window-size=1280,800", `--user-data-dir=${fs.mkdtempSync(path.join(work, "profile-"))}`];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox");
  const child = spawn(process.env.CHROMIUM || "chromium", [...flags, "about:blank"],
    { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"] });
  const pending = new Map();
  const listeners = [];
  let next_id = 1;
  let buffered = "";
  child.stdio[4].on("data", (chunk) => {
    buffered += chunk.toString();
    let end;
    while ((end = buffered.indexOf("\0")) >= 0) {
      const message = JSON.parse(buffered.slice(0, end));
      buffered = buffered.slice(end + 1);
      if (message.id && pending.has(message.id)) {
        pending.get(message.id)(message);
        pending.delete(message.id);
      } else {
        for (const listener of listeners.splice(0)) listener(message);
      }
    }
  });
  function send(method, params = {}, sessionId = undefined) {
    const id = next_id++;
    child.stdio[3].write(JSON.stringify({ id, method, params, sessionId }) + "\0");
    return new Promise((resolve, reject) => pending.set(id, (m) =>
      (m.error ? reject(new Error(`${method}: ${m.error.message}`)) : resolve(m.result))));
  }
  function event(name) {
    return new Promise((resolve) => {
      const wait = (m) => (m.method === name ? resolve(m) : listeners.push(wait));
      listeners.push(wait);
    });
  }
  return { child, send, event };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The time from an action in the page to the next frame drawn after it, in milliseconds.
const action = (body) => `new Promise((resolve) => {
  const filter = document.querySelector("input[type=search]");
  const sort = document.querySelector("select");
  const next = document.querySelector("#catalogue-pager button[value=next]");
  const start = performance.now();
  ${body}
  document.body.getBoundingClientRect();
  requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start), 0));
})`;
const filter_cat = "filter.value = 'cat'; filter.dispatchEvent(new Event('input'));";
const filter_cleared = "filter.value = ''; filter.dispatchEvent(new Event('input'));";
const actions = {
  "filter 'cat'": filter_cat,
  "filter cleared": filter_cleared,
  "sort oldest": "sort.value = 'oldest'; sort.dispatchEvent(new Event('change'));",
  "sort replies": "sort.value = 'replies'; sort.dispatchEvent(new Event('change'));",
  "sort saved": "sort.value = 'saved'; sort.dispatchEvent(new Event('change'));",
  "sort newest": "sort.value = 'newest'; sort.dispatchEvent(new Event('change'));",
  "next page": "if (next) next.click();",
};
// Before the page's own scripts: the time of the first frame after an entry is in the document.
const first_entries = `(() => {
  const watch = new MutationObserver(() => {
    if (!document.querySelector("tr.thread")) return;
    watch.disconnect();
    requestAnimationFrame(() => { window.__first_entries = performance.now(); });
  });
  watch.observe(document, { childList: true, subtree: true });
})()`;

// kind: "old" (the old page), "new" (the kit's page), "bare" (the kit's page without its script,
// or the floor pages).
async function measure(browser, file, kind) {
  const { send, event } = browser;
  const { targetId } = await send("Target.createTarget", { url: "about:blank" });
  const { sessionId } = await send("Target.attachToTarget", { targetId, flatten: true });
  await send("Page.enable", {}, sessionId);
  await send("Page.addScriptToEvaluateOnNewDocument", { source: first_entries }, sessionId);
  const loaded = event("Page.loadEventFired");
  // Each run a first visit: the kit's page keeps where it was left (the filter and the page the
  // last run ends on) and opens there again, unless its URL's fragment names a place.
  await send("Page.navigate", { url: `file://${file}#p=1` }, sessionId);
  await loaded;
  const evaluate = async (expression) => (await send("Runtime.evaluate",
    { expression, awaitPromise: true, returnByValue: true }, sessionId)).result.value;
  const at_once = kind === "new" ? await evaluate(action(filter_cat)) : 0;
  if (kind === "new") await evaluate(action(filter_cleared));
  await evaluate(`new Promise((r) => setTimeout(r, ${kind === "new" ? 1000 : 50}))`);
  const timing = await evaluate(`(() => {
    const n = performance.getEntriesByType("navigation")[0];
    const paint = performance.getEntriesByName("first-paint")[0];
    return { dcl: n.domContentLoadedEventStart, load: n.loadEventStart, paint: paint ? paint.startTime : -1,
             entries: window.__first_entries || -1 };
  })()`);
  const result = { "dom ready": timing.dcl, "load event": timing.load, "first paint": timing.paint,
                   "first entries": timing.entries };
  if (kind === "new") {
    result["filter at once"] = at_once;
    for (const [name, body] of Object.entries(actions)) result[name] = await evaluate(action(body));
    const shown = await evaluate(`(() => { const f = document.querySelector("input[type=search]");
      f.value = "cat"; f.dispatchEvent(new Event("input"));
      return document.getElementById("catalogue-count").textContent; })()`);
    result["entries left by 'cat'"] = shown;
  }
  await send("Target.closeTarget", { targetId });
  return result;
}

// The runs go round every page of every size in turn, so that a machine that gets busier or quieter
// meanwhile weighs on each alike, and the sizes' ratios compare pages measured side by side.
async function main() {
  fs.mkdirSync(work, { recursive: true });
  const browser = start_browser();
  const names = { old: "old page", new: "new page", bare: "new page without its script",
                  floor: "floor (the new page's bytes read as plain text, no more)",
                  "floor-utf8": "floor in UTF-8" };
  const pages = [["old.htm", "old"], ["new.htm", "new"], ["bare.htm", "bare"],
    ["floor.htm", "floor"], ["floor-utf8.htm", "floor-utf8"]];
  const numbers = sizes.map(Number);
  const folders = numbers.map(make_pages);
  const all = numbers.map(() => pages.map(() => ({})));
  for (let r = 0; r < runs; r++) {
    for (let s = 0; s < numbers.length; s++) {
      for (let p = 0; p < pages.length; p++) {
        const result = await measure(browser, path.join(folders[s], pages[p][0]), pages[p][1]);
        for (const [key, value] of Object.entries(result)) (all[s][p][key] = all[s][p][key] || []).push(value);
      }
    }
  }
  for (let s = 0; s < numbers.length; s++) {
    for (let p = 0; p < pages.length; p++) {
      const shown = Object.entries(all[s][p]).map(([key, values]) =>
        `${key} ${key.startsWith("entries") ? values[0] : median(values).toFixed(0) + " ms"}`);
      console.log(`${String(numbers[s]).padStart(6)} entries, ${names[pages[p][1]]}: ${shown.join(", ")}`);
    }
  }
  // The load event of each size against the first size's, page by page.
  for (let s = 1; s < numbers.length; s++) {
    const ratios = pages.map(([, kind], p) => `${names[kind]} ${(median(all[s][p]["load event"]) /
      median(all[0][p]["load event"])).toFixed(2)}x`);
    console.log(`load event at ${numbers[s]} entries against ${numbers[0]}: ${ratios.join(", ")}`);
  }
  browser.child.kill();
}
main().catch((error) => { console.error(error); process.exit(1); });
