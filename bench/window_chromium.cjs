// Chromium side of bench_window (bench/chromium_page.cjs): forces `n` relayouts per request (the
// root's width changes by one pixel, so style, layout and paint run again).
require('./chromium_page.cjs').serve({
  viewport: { width: 1000, height: 1000 },
  measure: async (n) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    await frame();
    const root = document.getElementById('root');
    const start = performance.now();
    for (let i = 0; i < n; i++) {
      root.style.width = (i % 2 ? 1000 : 999) + 'px';
      void root.offsetHeight;  // style and layout now
      await frame();           // paint
    }
    return (performance.now() - start) / n;
  },
});
