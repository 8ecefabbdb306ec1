// A 1 MiB TextArea (16,384 lines of 63 characters) with its caret in the middle, frame by frame on
// the headless window with the offscreen renderer, against a <textarea> holding the same text and
// caret in headless Chromium, interleaved round by round in one run:
//   keystroke: one character typed at the caret, then the frame;
//   word:      the caret one word on (the text input's AltRight / Selection.modify), then the frame;
//   paste:     1 MiB pasted at the caret, then the frame (the text is put back between pastes, not
//              timed).
// Chromium's side forces style and layout after each step and waits for the next frame (paint).
// Both sides' wall and CPU time per step are printed (ours: this process; Chromium: every process
// of the browser), with the browser's version. Chromium is driven by bench/headless_chromium.cjs.
// The browser's insertText of the 1 MiB paste takes minutes a step on this machine: --no-paste
// leaves that step out on both sides, the other two measured as before.
//   bench_text_input [--rounds N] [--frames F] [--chromium] [--no-paste]
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench_support.h"
#include "headless/components/text_area/text_area.h"
#include "headless/components/text_input/text_input_actions.h"
#include "zazi/input/keystroke.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/key_dispatch.h"
#include "zazi/window/window_focus.h"

using namespace zazi;
using geometry::px;

namespace {

constexpr float kWidth = 800;
constexpr float kHeight = 600;

std::string html_page(const std::string& text) {
  return R"(<!doctype html><html><head><style>
body{margin:0}
textarea{width:800px;height:600px;font:16px sans-serif;line-height:26px;border:0;padding:0;resize:none}
</style></head><body><textarea id="t" spellcheck="false">)" +
         html_text(text) + R"(</textarea><script>
const t = document.getElementById('t');
const original = t.value;
const middle = original.length >> 1;
const paste = original;
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
function reset() {
  if (t.value.length !== original.length) t.value = original;
  t.focus();
  t.setSelectionRange(middle, middle);
}
// request = scenario * 10000 + steps: 1 keystroke, 2 word move, 3 paste.
window.benchMeasure = async (request) => {
  const scenario = Math.floor(request / 10000), n = request % 10000;
  reset();
  await frame();
  let total = 0;
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    if (scenario === 1) document.execCommand('insertText', false, 'x');
    else if (scenario === 2) window.getSelection().modify('move', 'forward', 'word');
    else document.execCommand('insertText', false, paste);
    void t.offsetHeight;
    await frame();
    total += performance.now() - start;
    if (scenario === 3) { reset(); await frame(); }
  }
  return total / n;
};
window.benchDescribe = () => 'length ' + t.value.length + ', caret ' + t.selectionStart;
</script></body></html>)";
}

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {5, 20});
  int scenarios = 3;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--no-paste")) scenarios = 2;
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

  const std::string text = mebibyte_text();
  const std::size_t middle = text.size() / 2;
  WindowTestApp w;
  std::optional<Entity<headless::TextArea>> area;
  AnyWindowHandle handle = w.open(
      [&](Window& window, App& app) {
        if (!area) {
          area = headless::new_text_area_entity(window, app);
          auto s = area->read(app).shared_state->borrow_mut();
          s->text = xstd::SharedString(text);
          s->style_fn = [](StyleRefinement& r) {
            if (!r.text) r.text.emplace();
            r.text->font_size = FixedLength(px(16));
            r.text->line_height = DefiniteLength(px(26));
          };
        }
        return into_element(div()
                                .style([](StyleRefinement& s) {
                                  s.size.width = geometry::Length(px(kWidth));
                                  s.size.height = geometry::Length(px(kHeight));
                                })
                                .child(*area));
      },
      kWidth, kHeight);
  HeadlessWindowControl& control = w.windows.last();
  w.t.update([](App& app) { bind_keys(app, headless::text_input_key_bindings()); });
  control.request_frame();
  const FocusId focus = w.t.read(*area, [](const headless::TextArea& a) { return a.shared_state->borrow()->focus_handle.id(); });
  w.update_window(handle, [&](Window& window, App&) { window_focus(window, focus); });
  control.request_frame();

  auto state = [&] { return w.t.read(*area, [](const headless::TextArea& a) { return a.shared_state; }); };
  auto put_caret = [&] {
    w.t.update([&](App& app) {
      headless::text_input_move_cursor_to(area->read(app).shared_state, middle, area->entity_id(), app);
    });
    control.request_frame();
  };
  auto reset = [&] {
    auto s = state();
    if (s->borrow()->text.size() != text.size()) {
      w.t.update([&](App& app) {
        s->borrow_mut()->text = xstd::SharedString(text);
        app.notify(area->entity_id());
      });
    }
    put_caret();
  };
  auto step = [&](int scenario) {
    if (scenario == 1) {
      control.input_handler->replace_text_in_range(std::nullopt, "x");
    } else if (scenario == 2) {
      w.update_window(handle, [](Window& window, App& app) { window_dispatch_action(window, headless::text_input::AltRight{}, app); });
    } else {
      control.simulate_input(KeyDownEvent{*keystroke_parse("ctrl-v"), false});
    }
    control.request_frame();
  };
  w.t.platform().write_to_clipboard(ClipboardItem::from_string(text));

  // Steps of one scenario from the same start: the paste's text is put back after each (untimed).
  auto ours = [&](int scenario, TimedSide& side) {
    reset();
    time_steps(side, frames, [&](int) { step(scenario); }, [&](int) {
      if (scenario == 3) reset();
    });
  };
  ChromiumSide browser;
  if (chromium) {
    const std::string page = "/tmp/tovana-text-input-bench.html";
    std::ofstream(page) << html_page(text);
    if (!browser.start("headless_chromium.cjs", page)) return 1;
  }
  const char* names[] = {"keystroke", "word", "paste"};
  std::vector<BenchCase> cases;
  for (int scenario = 1; scenario <= scenarios; ++scenario) {
    BenchCase c{std::string(names[scenario - 1]) + " "};
    c.ours = [&, scenario](TimedSide& side) { ours(scenario, side); };
    // The paste side's resets run inside the measurement: its CPU figure includes them.
    if (chromium) {
      c.theirs = [&, scenario](TimedSide& side) {
        browser.measure(side, std::to_string(scenario * 10000 + frames), frames);
      };
    }
    cases.push_back(std::move(c));
  }
  run_rounds(rounds, cases);
  reset();
  std::printf("ours after the steps: length %zu, caret %zu, %zu line boxes\n", state()->borrow()->text.size(), middle,
              state()->borrow()->line_boxes.size());
  if (chromium) std::printf("chromium after the steps: %s", browser.describe().c_str());
  for (int scenario = 1; scenario <= scenarios; ++scenario) {
    std::printf("%s (%d steps a round, %d rounds):\n", names[scenario - 1], frames, rounds);
    print_comparison(cases[static_cast<std::size_t>(scenario - 1)], "step", browser.version(), 0);
  }
  return 0;
}
