// Chromium side of bench_renderer: opens the page in headless Chromium (software raster, no frame
// rate limit) and, for each line "<frames>" on standard input, repaints the whole page that many
// times, answering the mean milliseconds per repaint. Needs Debian's chromium and playwright-core
// (found through NODE_PATH); neither is part of the build.
const { chromium } = require('playwright-core');
const readline = require('readline');

(async () => {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-frame-rate-limit', '--disable-gpu-vsync'
  ],
  });
  const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } });
  await page.goto('file://' + process.argv[2]);
  process.stdout.write('ready\n');
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const frames = parseInt(line, 10);
    const ms = await page.evaluate(async (n) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
      await frame();
      const start = performance.now();
      for (let i = 0; i < n; i++) {
        // A new body background invalidates every pixel of the page.
        document.body.style.background = i % 2 ? '#ffffff' : '#fefefe';
        await frame();
      }
      await frame();
      return (performance.now() - start) / n;
    }, frames);
    process.stdout.write(ms.toFixed(3) + '\n');
  }
  await browser.close();
})();
