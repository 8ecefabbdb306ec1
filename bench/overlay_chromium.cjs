// Chromium side of bench_overlay (bench/chromium_page.cjs): the page's benchMeasure(n) opens and
// closes its 200-entry list n times, each step followed by a frame; benchDescribe() tells how many
// entries the last opening showed.
require('./chromium_page.cjs').serve({
  viewport: { width: 400, height: 800 },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
