// The Chromium side of the benchmarks that compare with a browser: opens the page named by the first
// argument in headless Chromium (software raster, no frame-rate limit), says "ready", then for each
// line "<frames>" on standard input runs `measure(frames)` inside the page and answers the mean
// milliseconds per frame it returns. Needs Debian's chromium and playwright-core (third_party/
// packages.lock, found through NODE_PATH=build/_deps); neither is part of the build.
const { chromium } = require('playwright-core');
const readline = require('readline');

// `measure` runs in the page (it is sent as source: it may use only its argument and the page).
exports.serve = async function serve({ viewport, measure }) {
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
    const ms = await page.evaluate(measure, parseInt(line, 10));
    process.stdout.write(ms.toFixed(3) + '\n');
  }
  await browser.close();
};
