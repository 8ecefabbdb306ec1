// Opening and closing a select of 200 entries on the headless window: a press on the trigger, then
// frames until the first one that shows the list; Escape, then frames until the first one without
// it. Against headless Chromium showing and hiding the same list over a backdrop div, each step
// followed by a frame. Interleaved round by round in one run; wall and CPU time per open-and-close
// on both sides (ours: the whole process; Chromium: every process of the browser).
//   bench_overlay [--rounds N] [--frames F] [--chromium]   (NODE_PATH=build/_deps for Chromium)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/select/select_content.h"
#include "zazi/elements/headless_test_window.h"

using namespace zazi;
using geometry::Pixels;

namespace {

constexpr int kEntries = 200;
using Select = headless::SelectContent<headless::SelectItem>;

headless::ContentBuilder text_content(std::string text) {
  return std::make_shared<const std::function<Children(Window&, App&)>>([text](Window&, App&) {
    Children c;
    c.push_back(into_element(xstd::SharedString(text)));
    return c;
  });
}

AnyElement select_page(Window&, App&) {
  return into_element(
      headless::popper_root<Select>("SelectRoot")
          .anchor(headless::trigger_popper_anchor())
          .corner(geometry::Corner::BottomLeft)
          .trigger(div().style([](StyleRefinement& s) {
            s.size.width = geometry::Length(Pixels(120));
            s.size.height = geometry::Length(Pixels(24));
            s.background = Fill(Hsla{0.6f, 0.2f, 0.9f, 1});
          }))
          .content([](Window&, App& app) -> std::optional<Entity<Select>> {
            auto state = headless::new_select_content_state<headless::SelectItem>(app);
            {
              auto s = state->borrow_mut();
              s->style.background = Fill(Hsla{0, 0, 1, 1});
              s->entries.reserve(kEntries);  // as the application's selects fill theirs
              for (int i = 0; i < kEntries; ++i) {
                headless::SelectItem item;
                item.style.padding = {Pixels(2), Pixels(8), Pixels(2), Pixels(8)};
                item.content = text_content("Option " + std::to_string(i + 1));
                headless::select_content_push_item(*s, std::move(item));
              }
            }
            return headless::new_select_content<headless::SelectItem>(app, state);
          }));
}

std::string select_html() {
  return R"(<!doctype html><html><head><style>
body{margin:0;font:14px sans-serif}
#trigger{width:120px;height:24px;background:#e1e6ef}
#backdrop{position:fixed;inset:0}
#list{position:absolute;left:0;top:29px;background:#fff;max-height:75vh;overflow-y:auto;display:flex;flex-direction:column}
#list div{padding:2px 8px;white-space:nowrap}
</style></head><body><div id=trigger></div><script>
let shown = 0;
function open() {
  const backdrop = document.createElement('div'); backdrop.id = 'backdrop';
  const list = document.createElement('div'); list.id = 'list';
  for (let i = 0; i < 200; i++) { const e = document.createElement('div'); e.textContent = 'Option ' + (i + 1); list.appendChild(e); }
  backdrop.appendChild(list); document.body.appendChild(backdrop);
  shown = list.children.length;
}
function close() { document.getElementById('backdrop').remove(); }
window.benchMeasure = async (n) => {
  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
  await frame();
  const start = performance.now();
  for (let i = 0; i < n; i++) { open(); await frame(); close(); await frame(); }
  return (performance.now() - start) / n;
};
window.benchDescribe = () => String(shown);
</script></body></html>)";
}

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, cycles, chromium] = parse_chromium_bench_args(argc, argv, {7, 20});
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  test::HeadlessElementWindow w(select_page, 400, 800);
  w.app.t.update([](App& app) { bind_keys(app, headless::overlay_key_bindings()); });
  auto layers = [&] { return w.app.t.update([&](App& app) { return app.read_entity(*w.root).children.size(); }); };
  // One open and close: the press draws the frame with the list, Escape the one without it.
  std::size_t shown = 0;
  int frames_after_escape = 0;  // of the last cycle: 1 when the layer goes with the first frame
  auto cycle = [&] {
    w.press(20, 12);
    shown = layers();
    w.control().simulate_input(test::release_at(20, 12));  // no frame of its own
    w.key_down("escape");
    frames_after_escape = 1;
    for (int guard = 0; layers() != 0 && guard < 4; ++guard, ++frames_after_escape) w.frame();
  };
  auto run = [&](int n) {
    for (int i = 0; i < n; ++i) cycle();
  };

  ChromiumDriver driver;
  std::string version;
  if (chromium) {
    std::ofstream("/tmp/tovana-overlay-select.html") << select_html();
    if (!driver.start("overlay_chromium.cjs", "/tmp/tovana-overlay-select.html")) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
    version = driver.ask("version");
    if (!version.empty() && version.back() == '\n') version.pop_back();
  }
  run(cycles);  // warm-up: arena chunks, shaped text, the atlas
  if (chromium) driver.ask(std::to_string(cycles));
  TimedSide ours, theirs;
  using Clock = std::chrono::steady_clock;
  for (int round = 0; round < rounds; ++round) {
    const auto start = Clock::now();
    const double cpu_start = process_cpu_ms();
    run(cycles);
    ours.wall.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / cycles);
    ours.cpu.add((process_cpu_ms() - cpu_start) / cycles);
    std::printf("round %d: ours %.3f ms (cpu %.3f ms)", round + 1, ours.wall.samples.back(), ours.cpu.samples.back());
    if (chromium) {
      const double browser_start = descendant_cpu_ms(driver.pid());
      std::string line = driver.ask(std::to_string(cycles));
      if (line.empty()) return 1;
      theirs.cpu.add((descendant_cpu_ms(driver.pid()) - browser_start) / cycles);
      theirs.wall.add(std::atof(line.c_str()));
      std::printf(", chromium %.3f ms (cpu %.3f ms)", theirs.wall.samples.back(), theirs.cpu.samples.back());
    }
    std::printf("\n");
  }
  std::printf("select of %d entries, %d opens and closes a round, %d rounds; layers while open: %zu; frames after Escape: %d\n",
              kEntries, cycles, rounds, shown, frames_after_escape);
  print_side("ours", ours, "open and close");
  if (chromium) {
    std::printf("  chromium showed %s", driver.ask("describe").c_str());
    print_side("chromium", theirs, "open and close");
    std::printf("  ratio ours / chromium (medians): wall %.3f, cpu %.3f  [%s]\n", ours.wall.median() / theirs.wall.median(),
                ours.cpu.median() / theirs.cpu.median(), version.c_str());
  }
  return 0;
}
