// Chromium side of bench_renderer (bench/chromium_page.cjs): repaints the whole page `n` times per
// request.
require('./chromium_page.cjs').serve({
  viewport: { width: 1600, height: 1000 },
  measure: async (n) => {
    const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
    await frame();
    const start = performance.now();
    for (let i = 0; i < n; i++) {
      // A new body background invalidates every pixel of the page.
      document.body.style.background = i % 2 ? '#ffffff' : '#fefefe';
      await frame();
    }
    return (performance.now() - start) / n;
  },
});
