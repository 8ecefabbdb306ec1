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
    // A page may ask for more widths (data-widths), stepped on from request to request (data-from).
    const widths = Number(root.dataset.widths) || 8;
    const from = Number(root.dataset.from) || 0;
    const start = performance.now();
    for (let i = 0; i < n; i++) {
      root.style.width = 1000 - ((from + i) % widths) + 'px';
      void root.offsetHeight;  // style and layout now
      await frame();           // paint
    }
    const ms = (performance.now() - start) / n;
    if (root.dataset.widths) root.dataset.from = from + n;
    return ms;
  },
});
