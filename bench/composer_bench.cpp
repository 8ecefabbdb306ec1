// A keystroke in the composer's text area holding 1 MiB (16,384 lines of 63 characters), its caret
// in the middle: one character typed, then the frame (render, layout, prepaint, paint, the scene's
// finish on the headless window; no GPU work), against a <textarea> holding the same text and
// caret in headless Chromium (insertText, forced style and layout, the next frame), interleaved
// round by round in one run.
// Our side is the kit text area set up by configure_composer_text_area, run before each draw as the
// composers do, inside composer_inner_card in an outer card of the composer's geometry (at most
// 32 rem wide, 130 + 26 × rows px high, centred below the 48 px title bar) with two rows of the
// height of the composer's button rows around it, on the kit window root in "IBM Plex Sans". The
// page builds the same boxes in CSS and loads the same IBM Plex Sans face the program embeds.
// Both sides' wall and CPU time per keystroke are printed (ours: this process; Chromium: every
// process of the browser), with the browser's version. Chromium is driven by
// bench/composer_chromium.cjs.
//   bench_composer [--rounds N] [--frames F] [--chromium]
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "bench_support.h"
#include "headless/components/text_input/text_input_layout.h"
#include "radix_themes/components/xstyle.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ui/components/kit_views_test_support.h"
#include "tovana_ui/components/text_field.h"
#include "zazi/window/window_focus.h"

using namespace zazi;
using geometry::px;

namespace {

constexpr float kWidth = 1000;
constexpr float kHeight = 640;
constexpr float kTitleBar = 48;
constexpr float kButtonRow = 32;

// What the page copies from our side: the text's size and line height, the outer card's padding
// and the text area's padding (its ends by the radix size step, its sides the composer's 0.5 rem).
struct Geometry {
  float font_size = 16, line_height = 24, card_padding = 8, area_sides = 8, area_ends = 6;
  std::size_t rows = 5;
};

std::string html_page(const std::string& text, const Geometry& g, const std::string& font_file) {
  const float card = 130 + 26 * static_cast<float>(g.rows);
  const float bottom = (kHeight - kTitleBar - card) * 0.5f;
  char style[2048];
  std::snprintf(style, sizeof style, R"(
@font-face{font-family:"IBM Plex Sans";src:url("file://%s") format("woff2")}
body{margin:0;width:%.0fpx;height:%.0fpx;position:relative;overflow:hidden;background:#fcfcfc}
.page{position:absolute;left:0;right:0;top:0;bottom:%.1fpx;padding:12px 20px;display:flex;flex-direction:column;align-items:center;justify-content:flex-end;box-sizing:border-box}
.outer{width:100%%;max-width:512px;height:%.0fpx;padding:%.1fpx;box-sizing:border-box;display:flex;flex-direction:column;align-items:center;background:#fcfcfc}
.inner{width:100%%;box-sizing:border-box;border-radius:16px;border:1px solid #cdcdcd;background:#fcfcfc;box-shadow:0 4px 6px -1px rgba(0,0,0,.1),0 2px 4px -2px rgba(0,0,0,.1);display:flex;flex-direction:column;align-items:flex-start;gap:12px;padding:12px}
.row{width:100%%;height:%.0fpx}
textarea{width:100%%;box-sizing:border-box;height:%.0fpx;font:%.0fpx/%.0fpx "IBM Plex Sans";padding:%.1fpx %.1fpx;border:0;outline:0;resize:none;background:transparent}
)",
                font_file.c_str(), kWidth, kHeight, bottom, card, g.card_padding, kButtonRow,
                g.line_height * static_cast<float>(g.rows) + 2 * g.area_ends, g.font_size, g.line_height, g.area_ends,
                g.area_sides);
  return std::string("<!doctype html><html><head><style>") + style +
         R"(</style></head><body><div class="page"><div class="outer"><div class="inner"><div class="row"></div>
<textarea id="t" spellcheck="false" placeholder="Your message">)" +
         html_text(text) + R"(</textarea><div class="row"></div></div></div></div><script>
const t = document.getElementById('t');
const original = t.value;
const middle = original.length >> 1;
const frame = () => new Promise((r) => requestAnimationFrame(() => r()));
function reset() {
  if (t.value.length !== original.length) t.value = original;
  t.focus();
  t.setSelectionRange(middle, middle);
}
window.benchMeasure = async (n) => {
  await document.fonts.ready;
  reset();
  await frame();
  let total = 0;
  for (let i = 0; i < n; i++) {
    const start = performance.now();
    document.execCommand('insertText', false, 'x');
    void t.offsetHeight;
    await frame();
    total += performance.now() - start;
  }
  return total / n;
};
window.benchDescribe = () => 'length ' + t.value.length + ', caret ' + t.selectionStart + ', font ' +
    getComputedStyle(t).fontFamily + ' loaded ' + document.fonts.check('16px "IBM Plex Sans"') + ', textarea ' +
    t.clientWidth + 'x' + t.clientHeight + ', scrollTop ' + t.scrollTop;
</script></body></html>)";
}

}  // namespace

int main(int argc, char** argv) {
  const auto [rounds, frames, chromium] = parse_chromium_bench_args(argc, argv, {7, 20});
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The offscreen renderer on Mesa's software rasteriser, as the golden tests draw.
  setenv("EGL_PLATFORM", "surfaceless", 0);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
  const std::string text = mebibyte_text();
  const std::size_t middle = text.size() / 2;

  std::optional<Entity<tovana_ui::TextArea>> area;
  tovana_ui::test::KitViewOptions options;
  options.width = kWidth;
  options.height = kHeight;
  tovana_ui::test::KitViewWindow w(
      [&](Window& window, App& app) -> AnyElement {
        if (!area) area = tovana_ui::new_kit_text_area(window, app);
        tovana_ai_chat::configure_composer_text_area(app, *area);
        const std::size_t rows =
            std::clamp<std::size_t>(headless::text_area_rows(*tovana_ui::kit_text_area_state(area->read(app))), 1, 5);
        const float card = tovana_ai_chat::composer_card_height(rows);
        const float bottom = tovana_ai_chat::input_centering_offset(kHeight, kTitleBar, rows);
        const float pad = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app))[1];
        const Hsla page = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors).step(1);
        auto row = [] {
          return div().style([](StyleRefinement& s) {
            s.size.width = geometry::fraction_length(1.0f);
            s.size.height = geometry::Length(px(kButtonRow));
          });
        };
        Div inner = tovana_ai_chat::composer_inner_card(app).child(row()).child(*area).child(row());
        Div outer = div()
                        .style([card, pad, page](StyleRefinement& s) {
                          s.size.width = geometry::fraction_length(1.0f);
                          s.max_size.width = geometry::Length(geometry::Rems(32.0f));
                          s.size.height = geometry::Length(px(card));
                          s.display = zazi::Display::Flex;
                          s.flex_direction = FlexDirection::Column;
                          s.align_items = AlignItems::Center;
                          s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = DefiniteLength(px(pad));
                          s.background = Fill(page);
                        })
                        .child(std::move(inner));
        return into_element(div()
                                .style([bottom, page](StyleRefinement& s) {
                                  s.size.width = geometry::Length(px(kWidth));
                                  s.size.height = geometry::Length(px(kHeight));
                                  s.position = Position::Relative;
                                  s.background = Fill(page);
                                })
                                .child(div()
                                           .style([bottom](StyleRefinement& s) {
                                             s.position = Position::Absolute;
                                             s.inset.top = s.inset.left = s.inset.right = geometry::Length(px(0));
                                             s.inset.bottom = geometry::Length(px(bottom));
                                             s.padding.top = s.padding.bottom = DefiniteLength(geometry::Rems(0.75f));
                                             s.padding.left = s.padding.right = DefiniteLength(geometry::Rems(1.25f));
                                             s.display = zazi::Display::Flex;
                                             s.flex_direction = FlexDirection::Column;
                                             s.align_items = AlignItems::Center;
                                             s.justify_content = AlignContent::FlexEnd;
                                           })
                                           .child(std::move(outer))));
      },
      options);
  w.with_window([](Window& window, App&) {
    auto loaded = tovana_ai_chat::init_app_fonts(*window.text_system(), tovana_ai_chat::AppAssetManager());
    if (!loaded) xstd::fatal(loaded.error().debug_text());
    window.refresh();
  });
  w.frame();
  w.update([&](App& app) {
    area->update(app, [&](tovana_ui::TextArea& a, Context<tovana_ui::TextArea>& cx) {
      tovana_ui::kit_text_area_set_text(a, xstd::SharedString(text), cx);
    });
  });
  w.frame();
  const FocusId focus = w.app.t.read(*area, [](const tovana_ui::TextArea& a) { return tovana_ui::kit_text_area_focus_handle(a).id(); });
  w.with_window([&](Window& window, App&) { window_focus(window, focus); });
  w.frame();

  auto cell = [&] { return w.app.t.read(*area, [](const tovana_ui::TextArea& a) { return a.state; }); };
  auto reset = [&] {
    auto s = cell();
    if (s->borrow()->text.size() != text.size()) {
      w.update([&](App& app) {
        area->update(app, [&](tovana_ui::TextArea& a, Context<tovana_ui::TextArea>& cx) {
          tovana_ui::kit_text_area_set_text(a, xstd::SharedString(text), cx);
        });
      });
    }
    w.update([&](App& app) { headless::text_input_move_cursor_to(s, middle, area->entity_id(), app); });
    w.frame();
  };

  // The page copies the text's size and line height and the paddings of our side.
  Geometry g;
  w.with_window([&](Window& window, App& app) {
    const radix_themes::Theme& theme = tovana_ui::kit_theme_of(app).radix;
    auto s = tovana_ui::kit_text_area_state(area->read(app));
    g.font_size = theme.font_sizes[std::min<std::size_t>(s->size, 8)];
    g.line_height = headless::text_input_line_height(*s, window).value;
    g.rows = std::clamp<std::size_t>(headless::text_area_rows(*s), 1, 5);
    const auto& space = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app));
    g.card_padding = space[1];
    // The radix area's ends by its size step (less 1 px for the border it draws inside); the
    // composer's style sets the sides.
    g.area_sides = 8;
    g.area_ends = s->size <= 1 ? space[0] - 1 : s->size == 2 ? 1.5f * space[0] - 1 : space[1] - 1;
  });
  std::printf("ours: font %.0f px, line height %.0f px, %zu visible rows, card %.0f px high\n", g.font_size,
              g.line_height, g.rows, tovana_ai_chat::composer_card_height(g.rows));

  BenchCase keystroke;
  keystroke.ours = [&](TimedSide& side) {
    reset();
    time_steps(side, frames, [&](int) {
      w.control().input_handler->replace_text_in_range(std::nullopt, "x");
      w.frame();
    });
  };

  ChromiumSide browser;
  if (chromium) {
    const std::string font = browser_face(TOVANA_PLEX_SANS_DIR, "Regular");
    const std::string page = "/tmp/tovana-composer-bench.html";
    std::ofstream(page) << html_page(text, g, font);
    if (!browser.start("composer_chromium.cjs", page)) return 1;
    keystroke.theirs = [&](TimedSide& side) { browser.measure(side, std::to_string(frames), frames); };
  }

  run_rounds(rounds, keystroke);
  {
    auto s = cell();
    std::printf("ours after a round: length %zu, caret %zu, %zu line boxes\n", s->borrow()->text.size(), middle,
                s->borrow()->line_boxes.size());
  }
  if (chromium) std::printf("chromium after a round: %s", browser.describe().c_str());
  std::printf("keystroke with 1 MiB in the composer (%d keystrokes a round, %d rounds):\n", frames, rounds);
  print_comparison(keystroke, "keystroke", browser.version());
  return 0;
}
