// Chromium side of bench_settings (bench/chromium_page.cjs): the page's benchMeasure(n) types the
// query into its search field and erases it, n keystrokes, each refiltering the 1,000 prompts and
// followed by a frame; benchDescribe() tells what the filter keeps.
require('./chromium_page.cjs').serve({
  viewport: { width: 800, height: 500 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
