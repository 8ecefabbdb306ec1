// Pointer drags of the headless controls: each frame is one pointer move given to the window as
// the platform gives it, then the frame drawn and presented (llvmpipe), against the same page in
// headless Chromium fed the same moves as dispatched pointermove events, each followed by a frame.
// Interleaved round by round in one run; wall and CPU time per frame on both sides (ours: the whole
// process; Chromium: every process of the browser).
//   (1) thumb: one thumb-drag move with 20 sliders in the window;
//   (2) panels: one boundary move of a group of three panels holding 1,000 boxes each.
//   bench_headless [--rounds N] [--frames F] [--chromium]   (NODE_PATH=build/_deps for Chromium)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless/components/resizable/resizable.h"
#include "headless/components/slider/slider.h"
#include "headless/refine.h"
#include "zazi/elements/test_events.h"
#include "zazi/window/headless/window_test_support.h"

using namespace zazi;
using geometry::Length;
using geometry::Pixels;

namespace {

// Both sides build their pages from kSliders and kBoxes, so a change of count reaches both. The
// sizes are not shared: panels_html writes kWidth out again as 1000px in its style sheet.
constexpr int kSliders = 20;
constexpr int kBoxes = 1000;
constexpr float kWidth = 1000, kHeight = 800;

// 20 rows of a slider 40 px high: a 200 px track from x = 20, a 16 px thumb.
AnyElement sliders_page(std::vector<Entity<headless::Slider>>& sliders, App& app) {
  // Fills the caller's vector on the first build and adds nothing on later ones, so the sliders
  // keep their values from frame to frame. Styles that don't depend on the value are set here,
  // once.
  while (sliders.size() < kSliders) {
    Entity<headless::Slider> slider = headless::new_slider(app);
    auto s = headless::slider_state_mut(slider.read(app));
    s->style.size.height = Length(Pixels(40));
    s->style.padding.left = s->style.padding.right = DefiniteLength(Pixels(20));
    s->track_style = headless::refine_slider_track({}, headless::Axis::Horizontal, {6, 10});
    s->track_style.background = Fill(Hsla{0, 0, 0.8f, 1});
    s->thumb_style.size.width = s->thumb_style.size.height = Length(Pixels(16));
    s->thumb_style.background = Fill(Hsla{0.66f, 1, 0.5f, 1});
    sliders.push_back(slider);
  }
  Div column = div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = FlexDirection::Column;
    s.size.width = Length(Pixels(240));
  });
  for (auto& slider : sliders) {
    auto s = headless::slider_state_mut(slider.read(app));
    // The range's length follows the slider's value, so its style is worked out again on each
    // build; set once at creation, it would stay at the length of the first value.
    s->range_style = headless::refine_slider_range({}, false, headless::Axis::Horizontal, headless::slider_range_length(*s));
    s->range_style.background = Fill(Hsla{0.58f, 0.8f, 0.5f, 1});
    // Twenty rows of 40 px fill the window's 800 px height exactly, so all the sliders are in view
    // and get drawn.
    column.children.push_back(into_element(div()
                                               .style([](StyleRefinement& st) {
                                                 st.display = zazi::Display::Flex;
                                                 st.size.height = Length(Pixels(40));
                                               })
                                               .child(slider)));
  }
  return into_element(std::move(column));
}

// The page's benchMeasure(n): n pointermove events dispatched to the document, at x = odd, even,
// odd … and height y, each followed by a frame; answers the mean milliseconds per frame.
std::string pointer_moves_script(int odd, int even, int y) {
  // The page waits for one frame before it takes the start time, so the measured span begins at a
  // frame. The first move, i = 0, goes to `even`, as the first move of our side does, and the mean
  // includes the wait for each frame.
  return "window.benchMeasure = async (n) => {\n"
         "  const frame = () => new Promise((r) => requestAnimationFrame(() => r()));\n"
         "  await frame();\n"
         "  const start = performance.now();\n"
         "  for (let i = 0; i < n; i++) {\n"
         "    document.dispatchEvent(new PointerEvent('pointermove', { clientX: i % 2 ? " +
         std::to_string(odd) + " : " + std::to_string(even) + ", clientY: " + std::to_string(y) +
         ", bubbles: true }));\n"
         "    await frame();\n"
         "  }\n"
         "  return (performance.now() - start) / n;\n"
         "};\n";
}

// The browser's twin of sliders_page, with the same 240 px column, 20 px padding and 40 px rows; a
// measure changed in one has to be changed in the other.
std::string sliders_html() {
  std::string html =
      "<!doctype html><html><head><style>body{margin:0} #root{width:240px} .slider{height:40px;padding:0 20px;"
      "display:flex;flex-direction:column;justify-content:center} .track{position:relative;height:10px;"
      "background:#ccc;border-radius:9999px} .range{position:absolute;left:0;top:0;height:100%;width:0;"
      "background:#1a8cff;border-radius:9999px} .thumb{position:absolute;left:0;top:-5px;margin-left:-8px;"
      "width:16px;height:16px;background:#00f}</style></head><body><div id=root>";
  for (int i = 0; i < kSliders; ++i)
    html += "<div class=slider><div class=track><div class=range></div><div class=thumb></div></div></div>";
  // The first slider follows each pointermove without a press, so this side needs no begin or end.
  // At x = 70 the track starts at 20 and is 200 wide: the fraction is 0.25, the value 25 and the
  // offset 50px. The moves passed to pointer_moves_script have to match those the thumb comparison
  // makes in main.
  html += R"(</div><script>
const sliders = [...document.querySelectorAll('.track')].map((track) => ({
  track, range: track.querySelector('.range'), thumb: track.querySelector('.thumb'), value: 0 }));
const dragged = sliders[0];
document.addEventListener('pointermove', (e) => {
  const r = dragged.track.getBoundingClientRect();
  const f = Math.min(Math.max((e.clientX - r.left) / r.width, 0), 1);
  dragged.value = Math.round(f * 100);
  const offset = (dragged.value / 100) * r.width + 'px';
  dragged.thumb.style.left = offset;
  dragged.range.style.width = offset;
});
)" + pointer_moves_script(70, 170, 20) + R"(window.benchDescribe = () => String(dragged.value);
</script></body></html>)";
  return html;
}

AnyElement boxes(int panel) {
  Div wrap = div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_wrap = FlexWrap::Wrap;
    s.align_content = AlignContent::FlexStart;
    s.size.width = geometry::fraction_length(1);
    s.size.height = geometry::fraction_length(1);
    s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
  });
  wrap.children.reserve(kBoxes);
  for (int i = 0; i < kBoxes; ++i) {
    wrap.children.push_back(into_element(div().style([=](StyleRefinement& s) {
      // A box with its margins takes a 10 px cell, so the panel's width decides the wrapping:
      // 1,000 boxes need 34 rows at 300 px (30 a row) and 28 rows at 360 px (36 a row). Without
      // shrink the boxes keep their 8 px whatever the width.
      s.size.width = s.size.height = Length(Pixels(8));
      s.margin = geometry::EdgesRefinement<Length>{Length(Pixels(1)), Length(Pixels(1)), Length(Pixels(1)), Length(Pixels(1))};
      s.flex_shrink = 0.0f;
      // The hue steps by one degree a box and starts 120 degrees further on in each panel: box 130
      // of panel 2 gets (130 + 240) % 360 = 10. panels_html uses the same formula.
      s.background = Fill(Hsla{static_cast<float>((i + panel * 120) % 360) / 360.0f, 0.5f, 0.5f, 1});
    })));
  }
  return into_element(std::move(wrap));
}

AnyElement panels_page(std::optional<Entity<headless::ResizableGroup>>& group, App& app) {
  // The group is made once and kept in the caller's optional, so its state lasts between frames.
  // The three panels and their 3,000 boxes are built anew on each call, which makes that work part
  // of the frame time.
  if (!group) {
    group = headless::new_resizable_group(app, ElementId("Panels"), headless::Axis::Horizontal);
    group->update(app, [](headless::ResizableGroup& g, auto&) { g.handle_style = StyleRefinement{}; });
  }
  group->update(app, [](headless::ResizableGroup& g, auto&) {
    for (int p = 0; p < 3; ++p) {
      headless::Resizable panel = headless::resizable_panel_default();
      panel.style.overflow.x = panel.style.overflow.y = geometry::Overflow::Hidden;
      headless::push_resizable_child(panel, boxes(p));
      headless::push_resizable(g, std::move(panel));
    }
  });
  return into_element(div()
                          .style([](StyleRefinement& s) {
                            s.display = zazi::Display::Flex;
                            s.size.width = Length(Pixels(kWidth));
                            s.size.height = Length(Pixels(600));
                          })
                          .child(*group));
}

std::string panels_html() {
  std::string html =
      "<!doctype html><html><head><style>body{margin:0} #group{display:flex;width:1000px;height:600px}"
      ".panel{flex:1 1 0;min-width:120px;overflow:hidden;display:flex;flex-wrap:wrap;align-content:flex-start}"
      ".panel div{width:8px;height:8px;margin:1px;flex-shrink:0}</style></head><body><div id=group>";
  for (int p = 0; p < 3; ++p) {
    html += "<div class=panel>";
    for (int i = 0; i < kBoxes; ++i)
      html += "<div style=\"background:hsl(" + std::to_string((i + p * 120) % 360) + ",50%,50%)\"></div>";
    html += "</div>";
  }
  // The widths are read from the layout at the first move and then kept as numbers: 333 each, 666
  // for the first two. A move to 360 gives 360, 306, 333 and one to 300 gives 300, 366, 333; the
  // clamp keeps both moving panels at 120 px or more.
  html += R"(</div><script>
const panels = [...document.querySelectorAll('.panel')];
let sizes = null;
document.addEventListener('pointermove', (e) => {
  if (!sizes) sizes = panels.map((p) => Math.floor(p.getBoundingClientRect().width));
  // The boundary after the first panel follows the pointer; the second panel takes up the rest.
  const total = sizes[0] + sizes[1];
  sizes[0] = Math.min(Math.max(Math.floor(e.clientX), 120), total - 120);
  sizes[1] = total - sizes[0];
  for (let i = 0; i < 3; i++) panels[i].style.flex = '0 0 ' + sizes[i] + 'px';
});
)" + pointer_moves_script(300, 360, 300) + R"(window.benchDescribe = () => panels.map((p) => Math.round(p.getBoundingClientRect().width)).join(' ');
</script></body></html>)";
  return html;
}

// One drag measured on both sides. The constructor sets just the name and the run; begin and end
// have to be assigned before the main loop, since calling an empty std::function throws. The
// callbacks hold references to main's locals, so a Comparison must not outlive them.
struct Comparison {
  Comparison(const char* n, std::function<void(int)> r) : name(n), run(std::move(r)) {}
  const char* name;
  std::function<void(int frames)> run;  // ours, `frames` moves
  std::function<void()> begin, end;     // ours: the press that starts the drag, the release
  ChromiumDriver driver;
  TimedSide ours, theirs;
};

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {7, 60});
  // Line buffering lets each round's line appear as it ends, even when the output goes to a pipe
  // or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  // The final 0 leaves a value already in the environment alone, so the caller can choose another
  // driver. Both variables are set before any window exists, because the graphics libraries read
  // them as they start up.
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  WindowTestApp w;
  std::vector<Entity<headless::Slider>> sliders;
  w.open([&](Window&, App& app) { return sliders_page(sliders, app); }, kWidth, kHeight);
  // Taken right after its own open(): once the second window is open, last() means that one.
  HeadlessWindowControl& slider_window = w.windows.last();
  std::optional<Entity<headless::ResizableGroup>> group;
  w.open([&](Window&, App& app) { return panels_page(group, app); }, kWidth, kHeight);
  HeadlessWindowControl& panel_window = w.windows.last();
  // Both pages are drawn before any input. The panels' begin dereferences `group`, which is empty
  // until panels_page has run.
  for (HeadlessWindowControl* c : {&slider_window, &panel_window}) {
    c->request_frame();
    c->request_frame();
  }
  // One input and one frame, the unit that is timed; the browser's counterpart is one dispatched
  // event and one awaited frame.
  auto drive = [](HeadlessWindowControl& c, InputEvent e) {
    c.simulate_input(std::move(e));
    c.request_frame();
  };
  // The App holds one drag at a time: each comparison starts its own and ends it after its rounds.
  // Slider 0's thumb is held at 0; the first boundary is held inside the second panel, whose
  // hidden overflow clips the handle's half before it.
  Comparison thumb{"thumb", [&](int n) {
                     // The two positions lie a quarter and three quarters along the track, so
                     // consecutive moves in a round change what is drawn. With an even frame count
                     // a round ends at 70 and the next starts at 170, so this holds across rounds
                     // too.
                     for (int f = 0; f < n; ++f) drive(slider_window, test::move_to(f % 2 ? 70 : 170, 20));
                   }};
  // Both positions change how many boxes fit in a row of the two panels beside the boundary, so a
  // move costs a new wrapping as well as a repaint.
  Comparison panels{"panels", [&](int n) {
                      for (int f = 0; f < n; ++f) drive(panel_window, test::move_to(f % 2 ? 300 : 360, 300));
                    }};
  std::string version;
  if (chromium) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before the driver is told to open it.
    std::ofstream("/tmp/tovana-headless-sliders.html") << sliders_html();
    std::ofstream("/tmp/tovana-headless-panels.html") << panels_html();
    if (!thumb.driver.start("headless_chromium.cjs", "/tmp/tovana-headless-sliders.html") ||
        !panels.driver.start("headless_chromium.cjs", "/tmp/tovana-headless-panels.html")) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
    // The version ends up inside brackets on the ratio line, so its line end is cut off.
    version = thumb.driver.ask("version");
    if (!version.empty() && version.back() == '\n') version.pop_back();
  }

  // The press lands on the track's left end, x = 20, halfway down the first row. It and the first
  // 5 px of movement come before the timed rounds, which then measure a drag already under way.
  thumb.begin = [&] {
    drive(slider_window, test::press_at(20, 20));
    drive(slider_window, test::move_to(25, 20));
  };
  thumb.end = [&] { drive(slider_window, test::release_at(170, 20)); };
  panels.begin = [&] {
    // The boundary comes from the layout, so it is read when the drag begins and not assumed. The
    // group starts at x = 0, which makes the first panel's width the boundary's x as well.
    const float boundary = w.t.read(*group, [](const headless::ResizableGroup& g) { return g.sizes[0].value; });
    drive(panel_window, test::press_at(boundary + 2, 300));
    drive(panel_window, test::move_to(boundary + 7, 300));
  };
  panels.end = [&] { drive(panel_window, test::release_at(360, 300)); };

  using Clock = std::chrono::steady_clock;
  for (Comparison* c : {&thumb, &panels}) {
    c->begin();
    c->run(frames);  // warm-up: arena chunks, frame storage, the atlas
    // The browser gets a warm-up of the same length, and its answer is dropped.
    if (chromium) c->driver.ask(std::to_string(frames));
    for (int round = 0; round < rounds; ++round) {
      const auto start = Clock::now();
      const double cpu_start = process_cpu_ms();
      // Wall and CPU time are taken around the whole batch and divided by its frames, so a sample
      // is a mean per frame and the cost of reading the clocks is spread thin.
      c->run(frames);
      c->ours.wall.add(std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames);
      c->ours.cpu.add((process_cpu_ms() - cpu_start) / frames);
      std::printf("%s round %d: ours %.3f ms (cpu %.3f ms)", c->name, round + 1, c->ours.wall.samples.back(),
                  c->ours.cpu.samples.back());
      if (chromium) {
        // The browser's CPU time is read from outside, around the whole request, so it also covers
        // the exchange with the driver and the frame awaited before the page's clock starts. The
        // wall time is the page's own figure.
        const double browser_start = descendant_cpu_ms(c->driver.pid());
        std::string line = c->driver.ask(std::to_string(frames));
        // No answer ends the run with an error; without this check atof would turn the empty text
        // into a sample of 0 ms.
        if (line.empty()) return 1;
        c->theirs.cpu.add((descendant_cpu_ms(c->driver.pid()) - browser_start) / frames);
        c->theirs.wall.add(std::atof(line.c_str()));
        std::printf(", chromium %.3f ms (cpu %.3f ms)", c->theirs.wall.samples.back(), c->theirs.cpu.samples.back());
      }
      std::printf("\n");
    }
    // The button stays down through the warm-up and all the rounds; this release frees the App's
    // one drag before the next comparison presses.
    c->end();
  }

  const float value = w.t.read(sliders[0], [](const headless::Slider& s) { return s.state->borrow()->value; });
  const auto sizes = w.t.read(*group, [](const headless::ResizableGroup& g) { return g.sizes; });
  std::printf("after the moves: thumb value %g; panels %g %g %g\n", value, sizes[0].value, sizes[1].value,
              sizes[2].value);
  if (chromium) {
    // The end states show whether the moves took hold. With an even frame count the browser's last
    // move is to 70, which gives a thumb value of 25, and the panels' last is to 300, which gives
    // 300 366 333. The format has no line end and relies on the one in the answer.
    std::printf("chromium after the moves: thumb value %s", thumb.driver.ask("describe").c_str());
    std::printf("chromium after the moves: panels %s", panels.driver.ask("describe").c_str());
  }
  for (Comparison* c : {&thumb, &panels}) {
    std::printf("%s (%d frames a round, %d rounds):\n", c->name, frames, rounds);
    print_side("ours", c->ours, "frame");
    if (chromium) {
      print_side("chromium", c->theirs, "frame");
      // A ratio below 1 means ours took less time. Medians keep a single slow round from shifting
      // the result.
      std::printf("  ratio ours / chromium (medians): wall %.3f, cpu %.3f  [%s]\n",
                  c->ours.wall.median() / c->theirs.wall.median(), c->ours.cpu.median() / c->theirs.cpu.median(),
                  version.c_str());
    }
  }
  return 0;
}
