// Chromium side of bench_kit_theme_switch (bench/chromium_page.cjs): the page's benchMeasure(n)
// switches the gallery page between light and dark n times (a class on the root that swaps the CSS
// custom properties every colour reads), each followed by a frame; benchDescribe() tells what the
// page shows.
require('./chromium_page.cjs').serve({
  viewport: { width: 760, height: 560 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
