// Chromium side of bench_window: opens the page in headless Chromium (software raster, no frame
// rate limit) and, for each line "<frames>" on standard input, forces that many relayouts (the
// body's width changes by one pixel, so style, layout and paint run again), answering the mean
// milliseconds per frame. Needs Debian's chromium and playwright-core (through NODE_PATH).
const { chromium } = require('playwright-core');
const readline = require('readline');

(async () => {
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--disable-frame-rate-limit', '--disable-gpu-vsync'],
  });
  const page = await browser.newPage({ viewport: { width: 1000, height: 1000 } });
  await page.goto('file://' + process.argv[2]);
  process.stdout.write('ready\n');
  const lines = readline.createInterface({ input: process.stdin });
  for await (const line of lines) {
    const frames = parseInt(line, 10);
    const ms = await page.evaluate(async (n) => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
      await frame();
      const root = document.getElementById('root');
      const start = performance.now();
      for (let i = 0; i < n; i++) {
        root.style.width = (i % 2 ? 1000 : 999) + 'px';
        void root.offsetHeight;  // style and layout now
        await frame();           // paint
      }
      return (performance.now() - start) / n;
    }, frames);
    process.stdout.write(ms.toFixed(3) + '\n');
  }
  await browser.close();
})();
