// Chromium side of bench_provider_model_select (bench/chromium_page.cjs): the page's benchMeasure(n)
// types the query into its search field and erases it, n keystrokes, each refiltering the 1,000 rows
// and followed by a frame; benchDescribe() tells what the list shows.
require('./chromium_page.cjs').serve({
  viewport: { width: 400, height: 600 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
