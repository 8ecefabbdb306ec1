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
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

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
constexpr std::size_t kLines = 16384;
constexpr std::size_t kLineLength = 63;

// 16,384 distinct lines of 63 characters (words of three to eight letters), each ended by a line
// feed: exactly 1 MiB.
std::string mebibyte_text() {
  std::string text;
  text.reserve(kLines * (kLineLength + 1));
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < kLines; ++i) {
    std::string line;
    while (line.size() < kLineLength) {
      seed = seed * 1103515245u + 12345u;
      std::size_t len = 3 + (seed >> 16) % 6;
      for (std::size_t k = 0; k < len && line.size() < kLineLength; ++k) {
        seed = seed * 1103515245u + 12345u;
        line.push_back(static_cast<char>('a' + (seed >> 16) % 26));
      }
      if (line.size() < kLineLength) line.push_back(' ');
    }
    text += line;
    text.push_back('\n');
  }
  return text;
}

std::string html_page(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '<') escaped += "&lt;";
    else if (c == '&') escaped += "&amp;";
    else escaped.push_back(c);
  }
  return R"(<!doctype html><html><head><style>
body{margin:0}
textarea{width:800px;height:600px;font:16px sans-serif;line-height:26px;border:0;padding:0;resize:none}
</style></head><body><textarea id="t" spellcheck="false">)" +
         escaped + R"(</textarea><script>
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

struct Side {
  Stats wall, cpu;
};

void print(const char* what, const Side& side) {
  std::printf("  %-9s wall min %.3f ms, median %.3f ms; cpu min %.3f ms, median %.3f ms per step\n", what,
              side.wall.min(), side.wall.median(), side.cpu.min(), side.cpu.median());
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

  using Clock = std::chrono::steady_clock;
  // Steps of one scenario from the same start: the paste's text is put back after each (untimed).
  auto ours = [&](int scenario, Side& side) {
    reset();
    double wall = 0, cpu = 0;
    for (int f = 0; f < frames; ++f) {
      const auto start = Clock::now();
      const double cpu_start = process_cpu_ms();
      step(scenario);
      wall += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      cpu += process_cpu_ms() - cpu_start;
      if (scenario == 3) reset();
    }
    side.wall.add(wall / frames);
    side.cpu.add(cpu / frames);
  };
  ChromiumDriver driver;
  std::string version;
  if (chromium) {
    const std::string page = "/tmp/tovana-text-input-bench.html";
    std::ofstream(page) << html_page(text);
    if (!driver.start("headless_chromium.cjs", page)) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return 1;
    }
    version = driver.ask("version");
    if (!version.empty() && version.back() == '\n') version.pop_back();
  }
  auto theirs = [&](int scenario, Side& side) {
    const double start = descendant_cpu_ms(driver.pid());
    const std::string line = driver.ask(std::to_string(scenario * 10000 + frames));
    if (line.empty()) std::exit(1);
    // The paste side's resets run inside the measurement: its CPU figure includes them.
    side.cpu.add((descendant_cpu_ms(driver.pid()) - start) / frames);
    side.wall.add(std::atof(line.c_str()));
  };

  const char* names[] = {"", "keystroke", "word", "paste"};
  Side mine[4], browser[4];
  for (int scenario = 1; scenario <= scenarios; ++scenario) {  // warm-up
    Side ignored;
    ours(scenario, ignored);
    if (chromium) theirs(scenario, ignored);
  }
  for (int round = 0; round < rounds; ++round) {
    for (int scenario = 1; scenario <= scenarios; ++scenario) {
      ours(scenario, mine[scenario]);
      std::printf("%s round %d: ours %.3f ms (cpu %.3f ms)", names[scenario], round + 1, mine[scenario].wall.samples.back(),
                  mine[scenario].cpu.samples.back());
      if (chromium) {
        theirs(scenario, browser[scenario]);
        std::printf(", chromium %.3f ms (cpu %.3f ms)", browser[scenario].wall.samples.back(),
                    browser[scenario].cpu.samples.back());
      }
      std::printf("\n");
    }
  }
  reset();
  std::printf("ours after the steps: length %zu, caret %zu, %zu line boxes\n", state()->borrow()->text.size(), middle,
              state()->borrow()->line_boxes.size());
  if (chromium) std::printf("chromium after the steps: %s", driver.ask("describe").c_str());
  for (int scenario = 1; scenario <= scenarios; ++scenario) {
    std::printf("%s (%d steps a round, %d rounds):\n", names[scenario], frames, rounds);
    print("ours", mine[scenario]);
    if (chromium) {
      print("chromium", browser[scenario]);
      std::printf("  ratio ours / chromium (medians): wall %.3f, cpu %.3f  [%s]\n",
                  mine[scenario].wall.median() / browser[scenario].wall.median(),
                  mine[scenario].cpu.median() / browser[scenario].cpu.median(), version.c_str());
    }
  }
  return 0;
}
