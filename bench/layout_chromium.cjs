// Chromium side of bench_layout --chromium (bench/chromium_page.cjs): a frame clones the transcript
// tree of the page's template into the document and lays it out (style, box tree and layout); the
// old tree is taken down before the clock starts. "describe" answers every box of the tree.
require('./chromium_page.cjs').serve({
  viewport: { width: 1900, height: 1000 },
  measure: (n) => {
    const holder = document.getElementById('holder');
    const template = document.getElementById('tpl');
    let total = 0;
    for (let i = 0; i < n; i++) {
      holder.replaceChildren();
      void holder.offsetHeight;
      const start = performance.now();
      holder.appendChild(template.content.cloneNode(true));
      void holder.firstElementChild.getBoundingClientRect().height;
      total += performance.now() - start;
    }
    return total / n;
  },
  // The boxes in document order, x and y from the root's corner: "x y w h x y w h ...".
  describe: () => {
    const holder = document.getElementById('holder');
    if (!holder.firstElementChild) holder.appendChild(document.getElementById('tpl').content.cloneNode(true));
    const root = holder.firstElementChild;
    const origin = root.getBoundingClientRect();
    const out = [];
    for (const element of [root, ...root.querySelectorAll('*')]) {
      const r = element.getBoundingClientRect();
      out.push(r.x - origin.x, r.y - origin.y, r.width, r.height);
    }
    return out.join(' ');
  },
});
