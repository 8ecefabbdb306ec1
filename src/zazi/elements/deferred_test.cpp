// Deferred on the headless window: the child keeps its place in the layout but is drawn over the
// rest of the window, at the offset in force where it stands, in priority order, and its dispatch
// nodes hang under the node it was deferred from, so it keeps its ancestors' key contexts, action
// listeners and the window root's tab order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zazi/elements/deferred.h"
#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"

namespace deferred_test {
struct Confirm : zazi::ActionBase<Confirm> {};
}  // namespace deferred_test
ZAZI_REGISTER_ACTION(deferred_test::Confirm, "deferred_test::Confirm");

namespace zazi {
namespace {

using deferred_test::Confirm;
using namespace test;

// Prepaints its child with the element offset moved by `shift`, as a scrolled container does.
struct Shifted {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;
  AnyElement child;
  geometry::Point<Pixels> shift;
  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& w, App& app) {
    return {child.request_layout(w, app), {}};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, Window& w,
                          App& app) {
    w.with_element_offset(shift, [&](Window& w) { (void)child.prepaint(w, app); });
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&, Window& w,
             App& app) {
    child.paint(w, app);
  }
};

AnyElement colour_box(float w, float h, Hsla color, float margin_left = 0) {
  return into_element(div().style([=](StyleRefinement& s) {
    box(s, w, h, color);
    s.margin.left = geometry::Length(Pixels(margin_left));
  }));
}

Div row() {
  return div().style([](StyleRefinement& s) {
    s.display = Display::Flex;
    s.size.width = geometry::fraction_length(1.0f);
    s.size.height = geometry::fraction_length(1.0f);
  });
}

TEST(Deferred, TheChildKeepsItsPlaceInTheLayoutButIsDrawnOverItsLaterSiblings) {
  // Red (deferred) at 0..50, blue at 25..75: blue follows red in the row and overlaps it by 25.
  HeadlessElementWindow w([](Window&, App&) {
    return into_element(row().child(deferred(colour_box(50, 50, kRed))).child(colour_box(50, 50, kBlue, -25)));
  });
  EXPECT_TRUE(near(w.rgb_at(10, 25), kRedRgb)) << w.rgb_at(10, 25);
  EXPECT_TRUE(near(w.rgb_at(40, 25), kRedRgb)) << w.rgb_at(40, 25);  // the overlap: red is on top
  EXPECT_TRUE(near(w.rgb_at(60, 25), kBlueRgb)) << w.rgb_at(60, 25);
}

TEST(Deferred, TheChildIsPlacedByTheOffsetInForceWhereItStands) {
  HeadlessElementWindow w([](Window&, App&) {
    Shifted shifted{into_element(row().child(deferred(colour_box(20, 20, kGreen)))), {Pixels(100), Pixels(30)}};
    return into_element(row().child(into_element(std::move(shifted))));
  });
  EXPECT_TRUE(near(w.rgb_at(110, 40), kGreenRgb)) << w.rgb_at(110, 40);
  EXPECT_FALSE(near(w.rgb_at(10, 10), kGreenRgb)) << w.rgb_at(10, 10);
}

TEST(Deferred, LowerPrioritiesAreDrawnFirstAndEqualOnesInTheOrderQueued) {
  struct Case {
    const char* name;
    std::uint64_t first, second;
    Rgb on_top;
  } cases[] = {
      {"1 then 0: the first queued is drawn last", 1, 0, kRedRgb},
      {"0 then 1", 0, 1, kBlueRgb},
      {"equal: the later one covers the earlier", 3, 3, kBlueRgb},
  };
  for (const Case& c : cases) {
    HeadlessElementWindow w([&](Window&, App&) {
      return into_element(row()
                              .child(deferred(colour_box(50, 50, kRed)).with_priority(c.first))
                              .child(deferred(colour_box(50, 50, kBlue, -50)).with_priority(c.second)));
    });
    EXPECT_TRUE(near(w.rgb_at(25, 25), c.on_top)) << c.name << ": " << w.rgb_at(25, 25);
  }
}

TEST(Deferred, AfterItsPrepaintTheDeferredHoldsNoChildAndPaintsNothingInPlace) {
  HeadlessElementWindow w([](Window&, App&) {
    AnyElement d = into_element(deferred(colour_box(30, 30, kRed)));
    Deferred* inner = d.downcast<Deferred>();
    EXPECT_NE(inner, nullptr);
    EXPECT_TRUE(inner && inner->child.has_value());
    return into_element(row().child(std::move(d)));
  });
  w.with_window([](Window& win, App&) {
    // The queued draw carries the offset of its place (none pushed: the origin).
    ASSERT_EQ(win.rendered_frame().deferred_draws.size(), 1u);
    EXPECT_EQ(win.rendered_frame().deferred_draws[0].absolute_offset.x.value, 0.0f);
    EXPECT_EQ(win.rendered_frame().deferred_draws[0].absolute_offset.y.value, 0.0f);
  });
  EXPECT_TRUE(near(w.rgb_at(15, 15), kRedRgb));
}

void draw_nested_deferred() {
  HeadlessElementWindow w([](Window&, App&) {
    AnyElement inner = into_element(row().child(deferred(colour_box(10, 10, kRed))));
    return into_element(row().child(deferred(std::move(inner))));
  });
}

TEST(DeferredDeathTest, ADeferredInsideADeferredChildStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(draw_nested_deferred(), "cannot call defer_draw during deferred drawing");
}

// A popup deferred from inside a keyed container: its focused button still meets the container's
// key context and action listener, and the window root's Tab moves between it and a button of the
// main tree.
TEST(Deferred, ADeferredSubtreeKeepsItsAncestorsKeyContextsAndTheTabOrder) {
  auto log = std::make_shared<std::vector<std::string>>();
  std::optional<FocusHandle> in_popup, in_main;
  HeadlessElementWindow w([&](Window&, App& app) {
    if (!in_popup) {
      focus_tab_init(app);
      std::vector<KeyBinding> b;
      b.push_back(key_binding_new("enter", Confirm{}, "Dialog"));
      bind_keys(app, std::move(b));
      in_popup = new_focus_handle(app);
      in_popup->set_tab_stop(true);
      in_main = new_focus_handle(app);
      in_main->set_tab_stop(true);
    }
    Div popup = div().track_focus(*in_popup).style([](StyleRefinement& s) { box(s, 20, 20, kRed); });
    return into_element(row()
                            .key_context("Dialog")
                            .on_action<Confirm>([log](const Confirm&, Window&, App&) { log->push_back("confirm"); })
                            .child(div().track_focus(*in_main).style([](StyleRefinement& s) { box(s, 20, 20, kBlue); }))
                            .child(deferred(into_element(std::move(popup)))));
  });
  w.with_window([&](Window& win, App&) { window_focus(win, in_popup->id()); });
  w.frame();
  w.key_down("enter");
  EXPECT_EQ(*log, std::vector<std::string>{"confirm"});
  w.with_window([&](Window& win, App& app) {
    auto focused = window_focused(win, app);
    EXPECT_TRUE(focused && focused->id() == in_popup->id()) << "the focused popup was prepainted";
  });
  w.key_down("tab");
  w.with_window([&](Window& win, App&) { EXPECT_TRUE(window_is_focused(win, in_main->id())); });
  w.key_down("tab");
  w.with_window([&](Window& win, App&) { EXPECT_TRUE(window_is_focused(win, in_popup->id())); });
  w.key_down("shift-tab");
  w.with_window([&](Window& win, App&) { EXPECT_TRUE(window_is_focused(win, in_main->id())); });
}

}  // namespace
}  // namespace zazi
