// Golden frames of the controls in plain test styles, at scale 1 and 2: sliders at several values
// and orientations, the checkbox's states and its indicator half faded in, a row and a column of
// resizable panels with their boundary lines, the button base's states and a list nested three
// deep.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "headless/components/button/button_base.h"
#include "headless/components/checkbox/checkbox.h"
#include "headless/components/resizable/resizable.h"
#include "headless/components/slider/slider.h"
#include "headless/refine.h"
#include "headless/typography/list/list.h"
#include "zazi/elements/component.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace headless {
namespace {

using namespace std::chrono_literals;
using geometry::Length;
using geometry::Pixels;
using zazi::test::HeadlessElementWindow;

// kPaper, kTrack and kWhite have saturation 0, so lightness alone tells them apart; kInk and
// kAccent carry a hue. The helpers below share these constants, so changing one can alter several
// goldens at once.
const zazi::Hsla kPaper{0.0f, 0.0f, 0.96f, 1.0f};
const zazi::Hsla kTrack{0.0f, 0.0f, 0.82f, 1.0f};
const zazi::Hsla kInk{0.62f, 0.55f, 0.32f, 1.0f};
const zazi::Hsla kAccent{0.58f, 0.75f, 0.5f, 1.0f};
const zazi::Hsla kWhite{0.0f, 0.0f, 1.0f, 1.0f};

Length px(float v) { return Length(Pixels(v)); }

// Sets the background and nothing else, so it can serve as a state style (checked, hover,
// selected) that says nothing about size or border.
zazi::StyleRefinement filled(zazi::Hsla color) {
  zazi::StyleRefinement s;
  s.background = zazi::Fill(color);
  return s;
}

// Shrink 0 keeps the given size when a flex parent is too narrow: six buttons of 44 with five gaps
// of 10 need 314 pixels, while the 330 wide window leaves 310 inside page()'s padding. Shrunken
// boxes would no longer match the arithmetic of the pointer positions in the tests.
void sized(zazi::StyleRefinement& s, float w, float h) {
  s.size.width = px(w);
  s.size.height = px(h);
  s.flex_shrink = 0.0f;
}

void bordered(zazi::StyleRefinement& s, zazi::Hsla color, float width) {
  const zazi::FixedLength w{Pixels(width)};
  s.border_widths.top = s.border_widths.right = s.border_widths.bottom = s.border_widths.left = w;
  s.border_color = color;
}

// Fills the window. The flex direction is left unset, so a page that needs a column sets it in a
// further style call; the gap is given on both axes and so holds for either direction.
zazi::Div page(float padding = 10) {
  return zazi::div().style([padding](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.size.width = geometry::fraction_length(1);
    s.size.height = geometry::fraction_length(1);
    s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = zazi::DefiniteLength(Pixels(padding));
    s.gap.width = s.gap.height = zazi::DefiniteLength(Pixels(10));
    s.background = zazi::Fill(kPaper);
  });
}

// The look a themed slider gives: track, range from the value, a round thumb with a border.
void slider_look(SliderState& s) {
  const std::array<float, 2> k{10, 6};
  // The body and track styles are derived from the orientation that s holds now, so the caller
  // sets the orientation first. The range style is left to SliderPage::build.
  s.style = refine_slider_body({}, s.orientation, k);
  s.track_style = refine_slider_track({}, s.orientation, k);
  s.track_style.background = zazi::Fill(kTrack);
  s.thumb_style = refine_slider_thumb({}, {6, 6});
  s.thumb_style.background = zazi::Fill(kWhite);
  bordered(s.thumb_style, kInk, 2);
}

struct SliderCase {
  float value;
  bool inverted;
  Axis axis;
};

// Keeps the slider entities between frames, while the elements around them are made anew in each
// build. The first build creates one slider per case in table order, so sliders[i] always belongs
// to cases[i].
struct SliderPage {
  std::vector<zazi::Entity<Slider>> sliders;
  zazi::AnyElement build(zazi::App& app) {
    // One case at most may be vertical, since sliders_vertical holds a single element. The
    // horizontal ones stack in `rows`: four of 22 with three gaps of 6 make 106 pixels, within the
    // 140 that the padded window leaves.
    const SliderCase cases[] = {{0, false, Axis::Horizontal},
                                {37, false, Axis::Horizontal},
                                {100, false, Axis::Horizontal},
                                {37, true, Axis::Horizontal},
                                {37, false, Axis::Vertical}};
    if (sliders.empty()) {
      for (const SliderCase& c : cases) {
        zazi::Entity<Slider> slider = new_slider(app);
        auto s = slider_state_mut(slider.read(app));
        s->orientation = c.axis;
        s->inverted = c.inverted;
        slider_look(*s);
        (void)set_value(*s, c.value);
        sliders.push_back(slider);
      }
    }
    zazi::Div rows = zazi::div().style([](zazi::StyleRefinement& s) {
      s.display = zazi::Display::Flex;
      s.flex_direction = zazi::FlexDirection::Column;
      s.gap.height = zazi::DefiniteLength(Pixels(6));
      s.size.width = px(200);
    });
    for (std::size_t i = 0; i < sliders.size(); ++i) {
      auto s = slider_state_mut(sliders[i].read(app));
      // The range length follows the value, so this style is worked out again in every build,
      // unlike the track and thumb styles, which are set once at creation.
      s->range_style = refine_slider_range(filled(kAccent), s->inverted, s->orientation, slider_range_length(*s));
      zazi::Div holder = zazi::div().style([&](zazi::StyleRefinement& st) {
        st.display = zazi::Display::Flex;
        if (cases[i].axis == Axis::Vertical) {
          // 140 is the window's 160 less a padding of 10 above and below. Across, 200 for the
          // rows, a gap of 10 and these 30 make 240 of the 250 available.
          sized(st, 30, 140);
        } else {
          sized(st, 200, 22);
        }
      });
      holder.children.push_back(zazi::into_element(sliders[i]));
      if (cases[i].axis == Axis::Horizontal) {
        rows.children.push_back(zazi::into_element(std::move(holder)));
      } else {
        sliders_vertical = zazi::into_element(std::move(holder));
      }
    }
    zazi::Div out = page();
    out.children.push_back(zazi::into_element(std::move(rows)));
    out.children.push_back(std::move(sliders_vertical));
    return zazi::into_element(std::move(out));
  }
  // Carries the vertical holder out of the loop to the end of build, where it is moved away; each
  // build fills it again first.
  zazi::AnyElement sliders_vertical;
};

Checkbox checkbox(const char* id, CheckboxCheck check) {
  Checkbox c;
  c.interactivity.element_id = zazi::ElementId(id);
  c.default_check = check;
  c.style.display = zazi::Display::Flex;
  c.style.align_items = zazi::AlignItems::Center;
  c.style.justify_content = zazi::AlignContent::Center;
  sized(c.style, 24, 24);
  c.style.background = zazi::Fill(kWhite);
  bordered(c.style, kInk, 2);
  zazi::FixedLength r{Pixels(5)};
  c.style.corner_radii.top_left = c.style.corner_radii.top_right = c.style.corner_radii.bottom_left =
      c.style.corner_radii.bottom_right = r;
  c.checked_style = filled(kInk);
  c.indeterminate_style = filled(kTrack);
  // The indicator, centred by the flex alignment above. White on the unchecked box's white
  // background cannot be seen, so the mark shows only against the kInk or kTrack fill of the other
  // states.
  c.children.push_back(zazi::into_element(zazi::div().style([](zazi::StyleRefinement& s) {
    sized(s, 10, 10);
    s.background = zazi::Fill(kWhite);
  })));
  return c;
}

zazi::AnyElement checkboxes() {
  zazi::Div out = page();
  out.children.push_back(zazi::component(checkbox("unchecked", CheckboxCheck::Unchecked)));
  out.children.push_back(zazi::component(checkbox("indeterminate", CheckboxCheck::Indeterminate)));
  out.children.push_back(zazi::component(checkbox("checked", CheckboxCheck::Checked)));
  out.children.push_back(zazi::component(checkbox("fading", CheckboxCheck::Unchecked)));
  return zazi::into_element(std::move(out));
}

// The two groups outlive the frames, while their panels are pushed again in every build. Both
// groups are created together, so testing `row` covers `column` too.
struct PanelPage {
  std::optional<zazi::Entity<ResizableGroup>> row, column;
  zazi::AnyElement build(zazi::App& app) {
    if (!row) {
      row = new_resizable_group(app, zazi::ElementId("Row"), Axis::Horizontal);
      column = new_resizable_group(app, zazi::ElementId("Column"), Axis::Vertical);
      for (auto* g : {&*row, &*column})
        g->update(app, [](ResizableGroup& rg, auto&) { rg.handle_style = filled(kInk); });
    }
    const zazi::Hsla colours[] = {{0.08f, 0.7f, 0.8f, 1}, {0.33f, 0.4f, 0.8f, 1}, {0.6f, 0.5f, 0.82f, 1}};
    row->update(app, [&](ResizableGroup& g, auto&) {
      for (int i = 0; i < 3; ++i) {
        Resizable p = resizable_panel_default();
        p.min_size = Pixels(40);
        p.style = filled(colours[i]);
        push_resizable(g, std::move(p));
      }
    });
    column->update(app, [&](ResizableGroup& g, auto&) {
      for (int i = 0; i < 2; ++i) {
        Resizable p = resizable_panel_default();
        p.min_size = Pixels(30);
        p.style = filled(colours[2 - i]);
        if (i == 0) p.default_size = Pixels(50);
        push_resizable(g, std::move(p));
      }
    });
    // In a column the height gap separates the two groups: 107 + 6 + 107 = 220, exactly the
    // window's height, which leaves no room for padding.
    zazi::Div out = page(0).style([](zazi::StyleRefinement& s) {
      s.flex_direction = zazi::FlexDirection::Column;
      s.gap.height = zazi::DefiniteLength(Pixels(6));
    });
    for (auto* g : {&*row, &*column}) {
      out.children.push_back(zazi::into_element(zazi::div()
                                                    .style([](zazi::StyleRefinement& s) {
                                                      s.display = zazi::Display::Flex;
                                                      s.size.width = geometry::fraction_length(1);
                                                      s.size.height = px(107);
                                                    })
                                                    .child(*g)));
    }
    return zazi::into_element(std::move(out));
  }
};

ButtonBase button(const char* id) {
  ButtonBase b;
  b.interactivity.element_id = zazi::ElementId(id);
  sized(b.style, 44, 28);
  b.style.background = zazi::Fill(kWhite);
  bordered(b.style, kTrack, 1);
  b.hover_style = filled(zazi::Hsla{0.58f, 0.6f, 0.9f, 1});
  b.active_style = filled(zazi::Hsla{0.58f, 0.6f, 0.75f, 1});
  // bordered() writes through the dereferenced optional, so it must hold a refinement first. This
  // style sets the border alone and leaves the background to the others.
  b.focus_style = zazi::StyleRefinement{};
  bordered(*b.focus_style, kAccent, 3);
  b.selected_style = filled(kInk);
  b.disabled_style = filled(kTrack);
  b.disabled_style->opacity = 0.5f;
  return b;
}

struct ButtonPage {
  std::optional<zazi::FocusHandle> focus;
  zazi::AnyElement build(zazi::App& app) {
    // One handle for the page's whole life. The buttons are rebuilt in each build, and a new
    // handle each time would not be the one the test has focused.
    if (!focus) focus = zazi::new_focus_handle(app);
    zazi::Div out = page();
    out.children.push_back(zazi::component(button("rest")));
    out.children.push_back(zazi::component(button("hovered")));
    out.children.push_back(zazi::component(button("pressed")));
    ButtonBase focused = button("focused");
    zazi::track_focus(focused.interactivity, *focus);
    out.children.push_back(zazi::component(std::move(focused)));
    ButtonBase selected = button("selected");
    selected.selected = true;
    out.children.push_back(zazi::component(std::move(selected)));
    ButtonBase disabled = button("disabled");
    disabled.disabled = true;
    out.children.push_back(zazi::component(std::move(disabled)));
    return zazi::into_element(std::move(out));
  }
};

zazi::AnyElement text(const char* t) { return zazi::into_element(xstd::SharedString::from_static(t)); }

zazi::AnyElement nested_list() {
  // Built from the inside out, because each list is moved into its parent and must be complete by
  // then. depth is set by hand to match the nesting.
  List inner;
  inner.depth = 2;
  inner.children.push_back(text("Deepest"));
  inner.children.push_back(text("Again"));
  List middle;
  middle.depth = 1;
  // Counting from 3 fits the texts by position: Third is the first child, the inner list stands in
  // fourth place, and Fifth is at 3 + 2 = 5.
  middle.start = 3;
  middle.marker_kind = kNumberedMarker;
  middle.children.push_back(text("Third"));
  middle.children.push_back(zazi::component(std::move(inner)));
  middle.children.push_back(text("Fifth"));
  List outer;
  outer.children.push_back(text("Alpha"));
  outer.children.push_back(zazi::component(std::move(middle)));
  outer.children.push_back(text("Omega"));
  outer.style.padding.left = zazi::DefiniteLength(Pixels(4));
  zazi::Div out = page().style([](zazi::StyleRefinement& s) {
    s.text.emplace();
    s.text->font_family = xstd::SharedString::from_static("IBM Plex Sans");
    s.text->font_size = zazi::FixedLength(Pixels(14));
    s.text->line_height = zazi::DefiniteLength(Pixels(20));
    s.text->color = kInk;
  });
  out.children.push_back(zazi::component(std::move(outer)));
  return zazi::into_element(std::move(out));
}

struct GoldenCase {
  std::string name;
  float scale;
};

// Scale 1 compares against the bare name, such as headless_sliders, and every other scale against
// headless_sliders_2x, so a third scale needs a suffix of its own.
void check(HeadlessElementWindow& w, const GoldenCase& c) {
  zazi::test::expect_golden_frame(w.control(), c.name + (c.scale == 1.0f ? "" : "_2x"));
}

// The scale goes in before the frames, so both are drawn at it. The second frame is built from
// entities that already exist.
void scaled(HeadlessElementWindow& w, float scale) {
  if (scale != 1.0f) w.control().simulate_scale_factor(scale);
  w.frame();
  w.frame();
}

class ControlsGolden : public ::testing::TestWithParam<float> {};

TEST_P(ControlsGolden, Sliders) {
  auto page = std::make_shared<SliderPage>();
  HeadlessElementWindow w([page](zazi::Window&, zazi::App& app) { return page->build(app); }, 270, 160);
  scaled(w, GetParam());
  check(w, {"headless_sliders", GetParam()});
}

TEST_P(ControlsGolden, CheckboxStatesAndAHalfFadedIndicator) {
  HeadlessElementWindow w([](zazi::Window&, zazi::App&) { return checkboxes(); }, 150, 44);
  scaled(w, GetParam());
  // Anything the first frames set going gets 200 ms to run before the fourth box starts its own
  // fade.
  w.app.t.advance_clock(200ms);
  w.frame();
  // x is 5 + 136 - 12 = 129, inside the fourth box, which spans 10 + 3 * 34 = 112 to 136; y = 22
  // is the middle of the 44 pixel window.
  w.press(5 + 4 * 34 - 12, 22);  // the fourth box
  w.release(5 + 4 * 34 - 12, 22);
  // The clock stops partway through the fade, so this golden is tied to the fade's duration as
  // well as to the styles.
  w.app.t.advance_clock(75ms);
  w.frame();
  check(w, {"headless_checkboxes", GetParam()});
}

TEST_P(ControlsGolden, ARowOfThreePanelsAndAColumnOfTwo) {
  auto page = std::make_shared<PanelPage>();
  HeadlessElementWindow w([page](zazi::Window&, zazi::App& app) { return page->build(app); }, 240, 220);
  scaled(w, GetParam());
  check(w, {"headless_panels", GetParam()});
}

TEST_P(ControlsGolden, ButtonBaseStates) {
  auto page = std::make_shared<ButtonPage>();
  HeadlessElementWindow w([page](zazi::Window&, zazi::App& app) { return page->build(app); }, 330, 48);
  scaled(w, GetParam());
  // The handle is made during a build, so it is read only after scaled() has drawn the page.
  w.with_window([&](zazi::Window& window, zazi::App&) { zazi::window_focus(window, page->focus->id()); });
  // Buttons start every 54 pixels, a width of 44 and a gap of 10: x = 138 lies in the third, 118
  // to 162, and x = 84 in the second, 64 to 108. The press comes first because the pointer has to
  // end on the second, and no release follows, so the third stays held.
  w.press(10 + 2 * 54 + 20, 24);  // hold the third
  w.move(10 + 54 + 20, 24);       // and rest on the second
  check(w, {"headless_buttons", GetParam()});
}

TEST_P(ControlsGolden, AListNestedThreeDeep) {
  HeadlessElementWindow w([](zazi::Window&, zazi::App&) { return nested_list(); }, 200, 150);
  scaled(w, GetParam());
  check(w, {"headless_list", GetParam()});
}

// GoogleTest wants a unique name for each value, and this generator calls every value but 1
// Scale2, so another scale needs a name here too.
INSTANTIATE_TEST_SUITE_P(Frames, ControlsGolden, ::testing::Values(1.0f, 2.0f),
                         [](const auto& info) { return info.param == 1.0f ? std::string("Scale1") : std::string("Scale2"); });

}  // namespace
}  // namespace headless
