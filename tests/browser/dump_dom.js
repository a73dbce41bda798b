// Opens a check page in headless Chromium (puppeteer-core from tests/mhtml), waits in real time
// until the page has written its findings into #out (it starts as PENDING), and prints the page's
// markup as Chromium's --dump-dom would. Real time, not --virtual-time-budget: virtual time
// hurries through the check page's timers while a busy machine has not yet given the catalogue
// the idle time it prepares its selects in, and the dump then comes before the checks have run.
//   node dump_dom.js URL PROFILE
"use strict";
const path = require("path");
const { launch } = require(path.join(__dirname, "../mhtml/chromium.js"));

const [url, profile] = process.argv.slice(2);
(async () => {
  const browser = await launch(profile, ["--allow-file-access-from-files"]);
  try {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => document.getElementById("out").textContent !== "PENDING",
                               { timeout: 90000, polling: 100 });
    process.stdout.write(await page.content());
  } finally {
    await browser.close();
  }
})().catch((error) => {
  console.error(String(error));
  process.exit(1);
});
