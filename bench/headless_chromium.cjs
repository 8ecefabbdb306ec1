// Chromium side of bench_headless (bench/chromium_page.cjs): the page's own benchMeasure(n) sends n
// pointer moves, each followed by a frame, and benchDescribe() tells what the moves left behind.
require('./chromium_page.cjs').serve({
  viewport: { width: 1000, height: 800 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
