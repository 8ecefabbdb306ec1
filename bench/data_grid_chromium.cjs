// Chromium side of bench_data_grid (bench/chromium_page.cjs). The page holds a virtualised grid like
// the headless one: a head with every head cell (pinned ones first, the rest in a strip that follows
// the body sideways), a scrolling body whose visible rows and cells are absolutely positioned divs
// recycled by its scroll handler. A request is scenario * 10000 + frames:
//   1: 100,000 × 10 (2 pinned) scrolled down 37 px per frame;
//   2: 1,000 × 200 (1 pinned) scrolled sideways 37 px per frame;
//   3: the 100,000 × 10 grid's third column resized by one pixel per frame from a pointermove handler.
require('./chromium_page.cjs').serve({
  viewport: { width: 1000, height: 600 },
  describe: () => window.gridDescribe(),
  measure: async (request) => {
    const scenario = Math.floor(request / 10000);
    const n = request % 10000;
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    const grid = window.gridSetup(scenario);
    // A rAF callback runs before its frame's layout and paint: the second one follows the frame
    // that laid out a freshly built grid, which the timed frames should not pay for.
    await frame();
    await frame();
    const start = performance.now();
    for (let i = 0; i < n; i++) {
      if (scenario === 1) grid.body.scrollTop = (i + 1) * 37;
      else if (scenario === 2) grid.body.scrollLeft = (i + 1) * 37;
      else document.dispatchEvent(new PointerEvent('pointermove', { clientX: 260 + (i % 2), clientY: 16 }));
      await frame();
    }
    return (performance.now() - start) / n;
  },
});
