// The search over every post in headless Chromium, driven by puppeteer-core (tests/mhtml's): the
// load event of a catalogue beside the same catalogue without its text (the page the same but for
// the nonce in its policy), and, on a fresh load each run, a search for a word one reply of one
// thread says: the time from the input event to the first frame with a result, to the frame with
// all of them (every text file in), and then a second search, for another such word; and the
// memory of the tab's renderer process (its resident set, from ps) once both are done. Prints the
// medians of the runs.
//   node bench/search_browser.js WORK_DIR KIT RUNS
"use strict";
const path = require("path");
const { execFileSync } = require("child_process");
const { launch } = require(path.join(__dirname, "../tests/mhtml/chromium.js"));

const [work, kit, runs_text] = process.argv.slice(2);
const runs = Number(runs_text);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// In the page: types `word`, and resolves with the times to the first frame showing a thread with a
// hit and to the first frame after every text file is in, and how many threads are shown.
function typed(word) {
  return new Promise((resolve) => {
    const box = document.querySelector("input[type=search]");
    const note = document.getElementById("catalogue-text-note");
    const start = performance.now();
    let first = -1;
    box.value = word;
    box.dispatchEvent(new Event("input"));
    const frame = () => {
      const hit = document.querySelector("tr.thread div.hit") !== null;
      if (hit && first < 0) first = performance.now() - start;
      if (hit && note.hidden) {
        resolve({ first, all: performance.now() - start,
                  shown: document.querySelectorAll("tr.thread").length });
        return;
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
}

// The resident set of the largest renderer process of `browser` (the catalogue's tab), in MB.
function renderer_megabytes(browser) {
  const listed = execFileSync("ps", ["-e", "-o", "pid=,ppid=,rss=,args="], { encoding: "utf8" });
  const processes = listed.split("\n").filter((line) => line.trim()).map((line) => {
    const [pid, ppid, rss] = line.trim().split(/\s+/, 3).map(Number);
    return { pid, ppid, rss, renderer: line.includes("--type=renderer") };
  });
  const ours = new Set([browser.process().pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of processes) {
      if (!ours.has(p.pid) && ours.has(p.ppid)) {
        ours.add(p.pid);
        grew = true;
      }
    }
  }
  const sizes = processes.filter((p) => p.renderer && ours.has(p.pid)).map((p) => p.rss / 1024);
  return Math.max(0, ...sizes);
}

async function load(browser, file) {
  const page = await browser.newPage();
  await page.goto(`file://${file}#p=1`, { waitUntil: "load" });
  const load_event = await page.evaluate(() => performance.getEntriesByType("navigation")[0].loadEventStart);
  return { page, load_event };
}

(async () => {
  const browser = await launch(path.join(work, `profile-${process.pid}`));
  const found = { "load without text": [], "load with text": [], "first results": [],
                  "all results": [], "second search": [], "tab memory": [] };
  let shown = "";
  try {
    for (let run = 0; run < runs; run++) {
      const bare = await load(browser, path.join(kit, "catalogue-without-text.htm"));
      found["load without text"].push(bare.load_event);
      await bare.page.close();
      const { page, load_event } = await load(browser, path.join(kit, "catalogue.htm"));
      found["load with text"].push(load_event);
      await page.waitForSelector("#catalogue-controls:not([hidden])");
      const one = await page.evaluate(typed, "zqxjvkw");
      found["first results"].push(one.first);
      found["all results"].push(one.all);
      const two = await page.evaluate(typed, "vvqzkpj");
      found["second search"].push(two.all);
      found["tab memory"].push(renderer_megabytes(browser));
      shown = `${one.shown} and ${two.shown} threads found`;
      await page.close();
    }
  } finally {
    await browser.close();
  }
  const unit = (name) => (name === "tab memory" ? "MB" : "ms");
  console.log(Object.entries(found).map(([name, values]) => `${name} ${median(values).toFixed(0)} ${unit(name)}`)
    .join(", ") + `; ${shown}`);
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
