// Opens a catalogue in headless Chromium and tells what it shows: every thumbnail once the page has
// loaded them, every link as the page resolves it, and every page saved as one file (.mht, .mhtml)
// that a link leads to, opened from that link as a user's click would: its title and its text.
//   node open_catalogue.js PROFILE CATALOGUE
// PROFILE is a fresh folder for the browser's user data, CATALOGUE the absolute path of
// catalogue.htm. Prints one line for each, fields apart by tabs:
//   IMG  src  naturalWidth
//   LINK href
//   PAGE href  title  text (its lines joined by spaces)
'use strict';
const {launch} = require('./chromium');

function oneLine(text) {
  return String(text).replace(/\s+/g, ' ').trim();
}

async function main() {
  const [profile, catalogue] = process.argv.slice(2);
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    // Tall enough that every entry is near the screen and its lazy thumbnail is fetched.
    await page.setViewport({width: 1000, height: 4000});
    await page.goto(`file://${catalogue}`, {waitUntil: 'load'});
    await page.waitForFunction(
        () => Array.from(document.images).every((image) => image.complete), {timeout: 30000});
    const shown = await page.evaluate(() => ({
      images: Array.from(document.images).map((image) => [image.getAttribute('src'),
        image.naturalWidth]),
      links: Array.from(document.links).map((link) => link.href),
    }));
    for (const [src, width] of shown.images) console.log(`IMG\t${src}\t${width}`);
    for (const href of shown.links) console.log(`LINK\t${href}`);
    for (const href of shown.links) {
      if (!/\.mht(ml)?$/i.test(new URL(href).pathname)) continue;
      const opened = await browser.newPage();
      await opened.goto(href, {waitUntil: 'load'});
      const title = await opened.title();
      const text = await opened.evaluate(() => document.body ? document.body.innerText : '');
      console.log(`PAGE\t${href}\t${oneLine(title)}\t${oneLine(text)}`);
      await opened.close();
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
