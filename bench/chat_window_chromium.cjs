// Chromium side of bench_chat_window (bench/chromium_page.cjs): the page's benchMeasure(n) scrolls
// its column of 1,000 messages up 40 px a frame for n frames from the end; benchDescribe() tells
// where that left it.
require('./chromium_page.cjs').serve({
  viewport: { width: 1000, height: 640 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
