// Chromium side of bench_composer (bench/chromium_page.cjs): the page's benchMeasure(n) types n
// characters into its 1 MiB textarea, each followed by a frame; benchDescribe() tells what they left.
require('./chromium_page.cjs').serve({
  viewport: { width: 1000, height: 640 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
