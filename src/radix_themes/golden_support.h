#pragma once
// For the golden frames of the themed families: the four cases (light and dark at scale 1 and 2),
// a window with the theme of the case installed and the code font loaded, the page and rows the
// sheets are laid out in, and a button drawn as it looks in one of its pointer states.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "radix_themes/components/button/button.h"
#include "radix_themes/components/xstyle.h"
#include "radix_themes/test_support.h"
#include "syntax/fonts/syntax_asset_manager.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace radix_themes::golden {

struct GoldenCase {
  Appearance appearance;
  float scale;
  std::string suffix() const {
    return std::string(appearance == Appearance::Dark ? "dark" : "light") + (scale == 1.0f ? "" : "_2x");
  }
};
inline const std::array<GoldenCase, 4> kCases = {GoldenCase{Appearance::Light, 1.0f}, GoldenCase{Appearance::Light, 2.0f},
                                                 GoldenCase{Appearance::Dark, 1.0f}, GoldenCase{Appearance::Dark, 2.0f}};

// The theme's page colour under everything: white, or gray step 1 in the dark.
inline Hsla page_color(const Theme& theme) {
  return theme.colors.appearance == Appearance::Dark ? theme_gray_scale(theme.colors).step(1) : color::white();
}

// The radix theme of the case (and whatever `setup` installs beside it); the page is drawn in the
// radix gray.
class Frame {
 public:
  Frame(const GoldenCase& c, std::function<zazi::AnyElement(zazi::Window&, zazi::App&)> build, float width,
        float height, std::function<void(zazi::App&)> setup = {})
      : case_(c), theme_(test::theme_in(c.appearance)) {
    auto page = std::make_shared<Hsla>(page_color(theme_));
    auto ink = std::make_shared<Hsla>(theme_gray_scale(theme_.colors).step(12));
    w = test::themed_window(
        [build = std::move(build), page, ink](zazi::Window& window, zazi::App& app) {
          return zazi::into_element(zazi::div()
                                        .style([&](zazi::StyleRefinement& s) {
                                          s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                          s.background = zazi::Fill(*page);
                                          set_text_color(s, *ink);
                                        })
                                        .child(build(window, app)));
        },
        width, height, theme_, [&](zazi::App& app) {
          if (setup) setup(app);
          zazi::bind_keys(app, headless::overlay_key_bindings());
          app.set_global(headless::PopperElements());  // what headless_init installs
        });
    w->with_window([](zazi::Window& window, zazi::App&) {
      auto loaded = syntax::load_code_fonts(*window.text_system());
      if (!loaded) ADD_FAILURE() << loaded.error().debug_text();
    });
    if (c.scale != 1.0f) w->control().simulate_scale_factor(c.scale);
    w->with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w->frame();
  }
  ~Frame() { zazi::element_arena_clear(); }

  void settle(std::chrono::milliseconds d) {
    w->app.t.advance_clock(d);
    w->frame();
  }
  void check(const std::string& name) {
    w->frame();
    zazi::test::expect_golden_frame(w->control(), name + "_" + case_.suffix());
  }

  std::unique_ptr<zazi::test::HeadlessElementWindow> w;

 private:
  GoldenCase case_;
  Theme theme_;
};

// Items keep their own widths: a row too narrow for them wraps.
inline zazi::Div row() {
  return zazi::div().style([](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.flex_wrap = zazi::FlexWrap::Wrap;
    s.align_items = zazi::AlignItems::Center;
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(8));
  });
}

// A padded column of rows in the page's text colour.
inline zazi::Div page() {
  return zazi::div().style([](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    s.gap.height = zazi::DefiniteLength(geometry::Pixels(8));
    set_padding(s, 12);
  });
}

// A plain text trigger for an overlay.
inline zazi::Div trigger_label(const char* text) {
  return zazi::div()
      .style([](zazi::StyleRefinement& s) {
        s.size.width = geometry::Length(geometry::Pixels(80));
        s.size.height = geometry::Length(geometry::Pixels(24));
      })
      .child(xstd::SharedString(std::string_view(text)));
}

enum class State { Hover, Pressed, Focus };

// The button with the look a pointer over it, a press on it or the focus would give it merged into
// its rest look: a sheet shows every state at once.
struct ButtonInState {
  Button button;
  State state;
  zazi::AnyElement render(zazi::Window&, zazi::App& app) && {
    const RadixColor color = button.color;
    const ColorRole role = button.role;
    zazi::Div d = headless::render_button_base(button_render(std::move(button), theme_of(app)));
    zazi::Interactivity& it = d.interactivity;
    zazi::StyleRefinement& base = it.base_style;
    if (state != State::Focus && it.hover_style) zazi::refine_style(base, *it.hover_style);
    if (state == State::Pressed && it.active_style) zazi::refine_style(base, *it.active_style);
    if (state == State::Focus) {
      // The ring the button's focus style draws once it has the focus.
      zazi::StyleRefinement ring;
      focus_ring_style(ring, color, role, theme_of(app));
      zazi::refine_style(base, ring);
    }
    it.hover_style.reset();
    it.active_style.reset();
    return zazi::into_element(std::move(d));
  }
};

inline zazi::AnyElement in_state(Button b, State state) { return zazi::component(ButtonInState{std::move(b), state}); }

}  // namespace radix_themes::golden

XSTD_TYPE_NAME(radix_themes::golden::ButtonInState, "radix_themes::golden_support::ButtonInState");
