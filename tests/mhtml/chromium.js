// Headless Chromium for the scripts here, driven by puppeteer-core: Debian's chromium (or the one
// CHROMIUM names), with a profile of its own and nothing that reaches the network on its own;
// MORE is any further flags.
'use strict';
const puppeteer = require('puppeteer-core');

function launch(profile, more = []) {
  const args = [...more, '--headless', '--disable-gpu', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args,
    timeout: 60000,
  });
}

module.exports = {launch};
