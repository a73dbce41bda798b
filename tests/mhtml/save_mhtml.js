// Opens thread pages in headless Chromium and saves each as the browser saves a page as one file:
// MHTML from the DevTools protocol's Page.captureSnapshot (quoted-printable HTML, base64 images,
// folded headers).
//   node save_mhtml.js PROFILE PAGE.htm=ARCHIVE.mht ...
// PROFILE is a fresh folder for the browser's user data; every path is absolute.
'use strict';
const fs = require('fs');
const {launch} = require('./chromium');

async function main() {
  const [profile, ...pairs] = process.argv.slice(2);
  const browser = await launch(profile);
  try {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    for (const pair of pairs) {
      const [from, to] = pair.split('=');
      await page.goto(`file://${from}`, {waitUntil: 'load'});
      const {data} = await session.send('Page.captureSnapshot', {format: 'mhtml'});
      // The snapshot's text is the archive's bytes, one character each.
      fs.writeFileSync(to, Buffer.from(data, 'latin1'));
    }
  } finally {
    await browser.close();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
