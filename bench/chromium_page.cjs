// The Chromium side of the benchmarks that compare with a browser: opens the page named by the first
// argument in headless Chromium (software raster, no frame-rate limit), says "ready", then for each
// line "<frames>" on standard input runs `measure(frames)` inside the page and answers the mean
// milliseconds per frame it returns; a line "describe" answers what `describe()` returns inside the
// page (one line of text: a benchmark checks the page's work against its own with it), and a line
// "version" the browser's version. Needs
// Debian's chromium and playwright-core (third_party/packages.lock, found through
// NODE_PATH=build/_deps); neither is part of the build.
const { chromium } = require('playwright-core');
const readline = require('readline');

// `measure` and `describe` run in the page (they are sent as source: they may use only their
// argument and the page).
exports.serve = async function serve({ viewport, measure, describe }) {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-frame-rate-limit', '--disable-gpu-vsync'],
  });
  const page = await browser.newPage({ viewport });
  await page.goto('file://' + process.argv[2]);
  process.stdout.write('ready\n');
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    if (line === 'version') {
      process.stdout.write(browser.version() + '\n');
      continue;
    }
    if (line === 'describe' && describe) {
      process.stdout.write(String(await page.evaluate(describe)).replace(/\n/g, ' ') + '\n');
      continue;
    }
    const ms = await page.evaluate(measure, parseInt(line, 10));
    process.stdout.write(ms.toFixed(3) + '\n');
  }
  await browser.close();
};
