// Chromium side of bench_window and bench_rich_text (bench/chromium_page.cjs): forces `n` relayouts
// per request (the root's width steps down one pixel a frame through eight widths, so style, layout
// and paint run again, as a resize drag goes: no width comes back soon enough for a cache of the
// last few to answer).
require('./chromium_page.cjs').serve({
  viewport: { width: 1000, height: 1000 },
  measure: async (n) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    await frame();
    const root = document.getElementById('root');
    const start = performance.now();
    for (let i = 0; i < n; i++) {
      root.style.width = 1000 - (i % 8) + 'px';
      void root.offsetHeight;  // style and layout now
      await frame();           // paint
    }
    return (performance.now() - start) / n;
  },
});
