// Chromium side of bench_kit_theme_switch (bench/chromium_page.cjs): the page's benchMeasure(n)
// switches the page (the kit gallery or the kit views) between light and dark n times (a class on
// the root that swaps the CSS custom properties every colour reads), each followed by a frame;
// benchDescribe() tells what the page shows. The second argument is the viewport, "<width>x<height>".
const [width, height] = (process.argv[3] || '760x560').split('x').map((n) => parseInt(n, 10));
require('./chromium_page.cjs').serve({
  viewport: { width, height },
  measure: async (n) => window.benchMeasure(n),
  describe: () => window.benchDescribe(),
});
