// The catalogue page's search over every post, in headless Chromium driven by puppeteer-core
// (tests/mhtml's): a word said in a reply only, in the opening post only (with the scope on
// "opening posts only"), several words, a quoted phrase, a word excluded, a post's number and a
// date; each result with the post's number and time, how many posts matched and the hit marked;
// the search kept over a reload and opened from a fragment; a text file loaded without the
// page's nonce refused; a thread saved twice searched in the save its entry shows and in the post
// only its older save still has, the entries after it matched to their own text; a post written to
// break out of its script or its entry shown as text, running nothing; a run that stopped before its page leaves the search working; with scripts off
// the page is the whole list, as ever. Prints "FAIL: ..." for each fault, and a summary.
//   node catalogue_search.js WORK PROGRAM [LAUNCHER]
"use strict";
const fs = require("fs");
const path = require("path");
const { spawnSync } = require("child_process");
const { launch } = require(path.join(__dirname, "../mhtml/chromium.js"));

const [work, program, launcher] = process.argv.slice(2);
let failures = 0;
function check(what, seen, wanted) {
  if (JSON.stringify(seen) !== JSON.stringify(wanted)) {
    failures++;
    console.log(`FAIL: ${what}: wanted ${JSON.stringify(wanted)}, saw ${JSON.stringify(seen)}`);
  }
}

// Thread i, posted i minutes before the newest, its posts [time, comment] numbered from 5000 + 10 i.
const base_posted = 1718000000000;
const threads = [
  ["\u732b\u30b9\u30ec", [["24/06/10(\u6708)15:13:20", "\u30cd\u30b3\u3092\u98fc\u3044\u305f\u3044"],
                          ["24/06/10(\u6708)15:14:00", "\u5199\u771f\u306f\u3088"],
                          ["24/06/11(\u706b)09:00:00", "\uff88\uff7a\u304b\u308f\u3044\u3044"]]],
  ["\u72ac\u30b9\u30ec", [["24/06/12(\u6c34)10:00:00", "\u3044\u306c\u3068\u306d\u3053 \u7a00\u5c11\u8a9e\u3060\u3051"],
                          ["24/06/12(\u6c34)10:05:00", "&gt;\u5f15\u7528\u3067\u3059"]]],
  ["\u96d1\u8ac7", [["24/06/13(\u6728)11:00:00", "\u3072\u307e"],
                    ["24/06/13(\u6728)11:01:00",
                     "&lt;/script&gt;&lt;img src=x onerror=window.pwned=1&gt;\u2028\u7834\u308a" +
                     "\"\\'&amp;amp;"]]],
  // Saved twice, the later save with two replies more, the earlier with one of its own (deleted
  // before the later save, its number 5035); posted after the others, so its one entry comes first
  // and the others' text must follow it.
  ["\u7d9a\u304d\u30b9\u30ec", [["24/06/14(\u91d1)12:00:00", "\u306f\u3058\u3081"],
                                ["24/06/14(\u91d1)12:01:00", "\u4e8c\u5ea6\u76ee\u306b\u8ffd\u8a18"],
                                ["24/06/14(\u91d1)12:02:00", "\u4e09\u5ea6\u76ee"]]],
];
function save(folder, i, name = `p${i}.htm`, posts = threads[i][1]) {
  const posted = i === 3 ? base_posted + 60000 : base_posted - i * 60000;
  let html = `<html><head><meta charset="utf-8"><link rel="canonical" ` +
             `href="https://may.example.net/b/res/${5000 + 10 * i}.htm"></head><body>` +
             `<a href="https://may.example.net/b/src/${posted}.jpg">img</a>`;
  posts.forEach(([time, comment, own_number], k) => {
    const number = own_number === undefined ? 5000 + 10 * i + k : own_number;
    const header = `<span class="cnw">${time}</span><span class="cno">No.${number}</span>`;
    html += k === 0 ? `${header}<blockquote>${threads[i][0]}<br>${comment}</blockquote>`
                    : `<table><tr><td class="rtd">${header}<blockquote>${comment}</blockquote></td></tr></table>`;
  });
  fs.writeFileSync(path.join(folder, "htm", name), html + "</body></html>");
}
function catalogue(folder) {
  const command = launcher ? [launcher, program] : [program];
  const run = spawnSync(command[0], command.slice(1), { cwd: folder, input: "\n", encoding: "latin1" });
  if (run.status !== 0) {
    console.log(`FAIL: morivane-catalogue ended with ${run.status}: ${run.stdout}${run.stderr}`);
    process.exit(1);
  }
}
const folder = path.join(work, "kit");
fs.mkdirSync(path.join(folder, "htm"), { recursive: true });
[0, 1, 2].forEach((i) => save(folder, i));
save(folder, 3, "p3.htm", [threads[3][1][0], ["24/06/14(\u91d1)12:00:30", "\u6d88\u3048\u305f\u30ec\u30b9", 5035]]);
save(folder, 3, "p3 (1).htm");
catalogue(folder);
const url = "file://" + path.join(folder, "catalogue.htm");

// What the list shows: each thread's page name, and what its search found.
function shown() {
  const rows = Array.from(document.querySelectorAll("tr.thread"));
  return rows.map((row) => {
    const href = row.querySelector("a[href]").getAttribute("href");
    const hit = row.querySelector("div.hit");
    const mark = hit && hit.querySelector("mark");
    return href.substring(href.lastIndexOf("/") + 1) +
           (hit ? " | " + hit.firstChild.textContent + " | " + (mark ? mark.textContent : "-") : "");
  });
}
async function search(page, text, scope) {
  await page.evaluate((text, scope) => {
    const select = document.querySelector("select[name=scope]");
    select.value = scope || "all";
    select.dispatchEvent(new Event("change"));
    const box = document.querySelector("input[type=search]");
    box.value = text;
    box.dispatchEvent(new Event("input"));
  }, text, scope);
  // The text comes once a search is made: done when no note says it is still coming.
  await page.waitForFunction(() => document.getElementById("catalogue-text-note").hidden);
  await new Promise((resolve) => setTimeout(resolve, 50));
  return page.evaluate(shown);
}

(async () => {
  const browser = await launch(path.join(work, "profile"));
  try {
    const page = await browser.newPage();
    const violations = [];
    await page.exposeFunction("report_violation", (text) => violations.push(text));
    await page.evaluateOnNewDocument(() => {
      document.addEventListener("securitypolicyviolation", (event) =>
        window.report_violation(event.violatedDirective + " " + event.blockedURI));
    });
    await page.goto(url, { waitUntil: "load" });
    await page.waitForSelector("#catalogue-controls:not([hidden])");
    check("no text loaded before a search",
          await page.evaluate(() => document.querySelectorAll("script[src]").length), 0);
    const cases = [
      ["a word in a reply only", "\u5199\u771f", "all",
       ["p0.htm | No.5001 24/06/10(\u6708)15:14:00 1\u30ec\u30b9\u4e00\u81f4 | \u5199\u771f"]],
      ["the same word in opening posts only", "\u5199\u771f", "opening", []],
      ["a word in an opening post only", "\u7a00\u5c11\u8a9e", "opening",
       ["p1.htm | No.5010 24/06/12(\u6c34)10:00:00 1\u30ec\u30b9\u4e00\u81f4 | \u7a00\u5c11\u8a9e"]],
      ["katakana, half-width, hiragana alike", "\u306d\u3053", "all",
       ["p0.htm | No.5000 24/06/10(\u6708)15:13:20 2\u30ec\u30b9\u4e00\u81f4 | \u30cd\u30b3",
        "p1.htm | No.5010 24/06/12(\u6c34)10:00:00 1\u30ec\u30b9\u4e00\u81f4 | \u306d\u3053"]],
      // Each word in a post of its own: the first of those posts shown.
      ["two words, both in the thread", "\u306d\u3053 \u5199\u771f", "all",
       ["p0.htm | No.5000 24/06/10(\u6708)15:13:20 3\u30ec\u30b9\u4e00\u81f4 | \u30cd\u30b3"]],
      ["a phrase", "\"\u3068\u306d\u3053 \u7a00\"", "all",
       ["p1.htm | No.5010 24/06/12(\u6c34)10:00:00 1\u30ec\u30b9\u4e00\u81f4 | \u3068\u306d\u3053 \u7a00"]],
      ["a phrase said nowhere", "\"\u306d\u3053 \u5199\u771f\"", "all", []],
      ["a word excluded", "\u306d\u3053 -\u5199\u771f", "all",
       ["p1.htm | No.5010 24/06/12(\u6c34)10:00:00 1\u30ec\u30b9\u4e00\u81f4 | \u306d\u3053"]],
      ["a post's number", "No.5011", "all", ["p1.htm | No.5011 24/06/12(\u6c34)10:05:00 1\u30ec\u30b9\u4e00\u81f4 | -"]],
      ["a date", "24/06/11", "all", ["p0.htm | No.5002 24/06/11(\u706b)09:00:00 1\u30ec\u30b9\u4e00\u81f4 | -"]],
      ["a quote line", ">\u5f15\u7528", "all",
       ["p1.htm | No.5011 24/06/12(\u6c34)10:05:00 1\u30ec\u30b9\u4e00\u81f4 | >\u5f15\u7528"]],
      ["a reply only the shown save has", "\u8ffd\u8a18", "all",
       ["p3 (1).htm | No.5031 24/06/14(\u91d1)12:01:00 1\u30ec\u30b9\u4e00\u81f4 | \u8ffd\u8a18"]],
      ["a reply only the older save still has", "\u6d88\u3048\u305f", "all",
       ["p3 (1).htm | No.5035 24/06/14(\u91d1)12:00:30 1\u30ec\u30b9\u4e00\u81f4 | \u6d88\u3048\u305f"]],
      ["a post written to break out", "onerror", "all",
       ["p2.htm | No.5021 24/06/13(\u6728)11:01:00 1\u30ec\u30b9\u4e00\u81f4 | onerror"]],
    ];
    for (const [what, text, scope, wanted] of cases) {
      check(what, await search(page, text, scope), wanted);
    }
    // The crafted post: all of it text, nothing run, no element made of it.
    const crafted = await page.evaluate(() => {
      const hit = document.querySelector("div.hit");
      return { text: hit.textContent.includes("</script><img src=x onerror=window.pwned=1>\u2028\u7834\u308a\"\\'&amp;"),
               elements: hit.querySelectorAll("img, script").length, pwned: window.pwned === undefined };
    });
    check("a crafted post is text and runs nothing", crafted, { text: true, elements: 0, pwned: true });
    check("the text files loaded with the page's nonce", violations, []);

    // Kept over a reload, and opened from a fragment.
    await search(page, "\u5199\u771f", "all");
    await page.reload({ waitUntil: "load" });
    await page.waitForSelector("#catalogue-controls:not([hidden])");
    await page.waitForFunction(() => document.querySelector("div.hit") !== null);
    check("the search kept over a reload", await page.evaluate(() =>
      [document.querySelector("input[type=search]").value, document.querySelectorAll("tr.thread").length]),
          ["\u5199\u771f", 1]);
    const other = await browser.newPage();
    await other.goto(url + "#p=1&q=" + encodeURIComponent("\u7a00\u5c11\u8a9e") + "&scope=opening",
                     { waitUntil: "load" });
    await other.waitForFunction(() => document.querySelector("div.hit") !== null);
    check("a fragment with a query opens the search", await other.evaluate(shown),
          ["p1.htm | No.5010 24/06/12(\u6c34)10:00:00 1\u30ec\u30b9\u4e00\u81f4 | \u7a00\u5c11\u8a9e"]);

    // A text file without the page's nonce is refused by the policy, and runs nothing.
    const refused = await page.evaluate(() => new Promise((resolve) => {
      const called = [];
      window.catalogue_text = (nonce) => called.push(nonce);
      const file = document.querySelector("script[src]").getAttribute("src");
      const script = document.createElement("script");
      script.nonce = "ffffffffffffffffffffffffffffffff";
      script.src = file + "?again";
      script.onerror = () => resolve(called.length);
      script.onload = () => resolve(-1);
      document.head.appendChild(script);
    }));
    check("a text file without the page's nonce is refused", refused, 0);
    check("the policy reported the refusal", violations.length > 0 && /script-src/.test(violations[0]), true);

    // A run stopped after writing its text, before its page: the page keeps its own text.
    const text = path.join(folder, "cat", "text");
    const mine = fs.readdirSync(text)[0];
    fs.writeFileSync(path.join(text, "0123456789abcdef0123456789abcdef-0001.js"),
                     fs.readFileSync(path.join(text, mine)));
    const again = await browser.newPage();
    await again.goto(url + "#p=1&q=" + encodeURIComponent("\u5199\u771f"), { waitUntil: "load" });
    await again.waitForFunction(() => document.querySelector("div.hit") !== null);
    check("a stopped run's text leaves the search working", (await again.evaluate(shown)).length, 1);

    // Without scripts: every entry as written, and nothing of the search.
    const plain = await browser.newPage();
    await plain.setJavaScriptEnabled(false);
    await plain.goto(url + "#q=" + encodeURIComponent("\u5199\u771f"), { waitUntil: "load" });
    check("without scripts, the whole list", await plain.evaluate(() =>
      [document.querySelectorAll("tr.thread").length, document.querySelectorAll("div.hit").length,
       document.getElementById("catalogue-controls").hidden]), [4, 0, true]);
  } finally {
    await browser.close();
  }
  console.log(failures === 0 ? "ok: search over every post in Chromium" : `${failures} failures`);
  process.exit(failures === 0 ? 0 : 1);
})().catch((error) => {
  console.log("FAIL: " + error.stack);
  process.exit(1);
});
