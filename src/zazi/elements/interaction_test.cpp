// Interactive elements on the headless window: styles that follow the pointer and the focus, clicks
// by mouse and keyboard, actions through a key context, group styles and tooltips on the fake clock.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"

namespace interaction_test {
// Carries no data: the tests bind it to ctrl-s and count how often its listener runs.
struct Save : zazi::ActionBase<Save> {};
}  // namespace interaction_test
ZAZI_REGISTER_ACTION(interaction_test::Save, "interaction_test::Save");

namespace zazi {
namespace {

using namespace std::chrono_literals;
using geometry::px;
using interaction_test::Save;
using test::HeadlessElementWindow;
using test::near;
using test::Rgb;

using namespace test;
const Hsla kGrey{0.0f, 0.0f, 0.5f, 1.0f};
// Sets the background and nothing else, so the box keeps the size its base style gave it whichever
// state style applies.
auto filled(Hsla color) {
  return [color](StyleRefinement& s) { s.background = Fill(color); };
}

// Each step starts from the state the one before it left, so the order of the table matters. The
// probed point (25, 25) is inside the 50 by 50 button but apart from the pointer at (20, 20).
TEST(Interaction, HoverAndActiveStylesChangeTheFrameAndAPressAndReleaseClicks) {
  // Shared with the listener because the build function can run again for a later frame, while the
  // count has to go on.
  auto clicks = std::make_shared<int>(0);
  HeadlessElementWindow w([clicks](Window&, App&) {
    return into_element(div()
                            .with_id(ElementId("button"))
                            .style([](StyleRefinement& s) { box(s, 50, 50, kRed); })
                            .hover(filled(kBlue))
                            .active(filled(kGreen))
                            .on_click([clicks](const ClickEvent& e, Window&, App&) {
                              // A click made with the mouse carries no keyboard part; the keyboard
                              // test further down relies on that difference.
                              EXPECT_FALSE(e.keyboard.has_value());
                              ++*clicks;
                            }));
  });
  struct Step {
    const char* name;
    std::function<void()> act;
    Rgb color;
    int clicks;
  } steps[] = {
      {"pointer elsewhere", [&] { w.move(150, 80); }, kRedRgb, 0},
      {"hovered", [&] { w.move(20, 20); }, kBlueRgb, 0},
      {"pressed", [&] { w.press(20, 20); }, kGreenRgb, 0},
      {"released over it", [&] { w.release(20, 20); }, kBlueRgb, 1},
      {"left", [&] { w.move(150, 80); }, kRedRgb, 1},
      {"pressed again", [&] { w.move(20, 20), w.press(20, 20); }, kGreenRgb, 1},
      {"released outside", [&] { w.move(150, 80), w.release(150, 80); }, kRedRgb, 1},
  };
  // The click count is a running total. It goes to 1 on the release over the button and stays
  // there when the second press is released at (150, 80), since a click needs both ends on the
  // element.
  for (const Step& s : steps) {
    s.act();
    EXPECT_TRUE(near(w.rgb_at(25, 25), s.color)) << s.name << ": " << w.rgb_at(25, 25);
    EXPECT_EQ(*clicks, s.clicks) << s.name;
  }
}

TEST(Interaction, TooltipShowsAfterItsDelayAndGoesWhenThePointerLeaves) {
  HeadlessElementWindow w([](Window&, App&) {
    return into_element(div()
                            .with_id(ElementId("tipped"))
                            .style([](StyleRefinement& s) { box(s, 60, 60, kRed); })
                            .tooltip([](Window&, App& app) {
                              // The tooltip is a view of its own, 30 by 20 and yellow. With the
                              // pointer at (10, 10) it covers the probe at (20, 20), which
                              // otherwise shows the red element.
                              return AnyView::from(app.new_entity<TestView>([](Context<TestView>&) {
                                return TestView{[](Window&, App&) {
                                  return into_element(div().style([](StyleRefinement& s) { box(s, 30, 20, kYellow); }));
                                }};
                              }));
                            }));
  });
  w.move(10, 10);
  // One millisecond short of the delay; the 1ms further down makes it 500. The two checks together
  // pin the delay from both sides.
  w.app.t.advance_clock(499ms);
  w.frame();
  EXPECT_TRUE(near(w.rgb_at(20, 20), kRedRgb)) << "not yet: " << w.rgb_at(20, 20);
  w.app.t.advance_clock(1ms);
  w.frame();
  EXPECT_TRUE(near(w.rgb_at(20, 20), kYellowRgb)) << "shown below right of the pointer: " << w.rgb_at(20, 20);
  w.move(150, 80);
  EXPECT_TRUE(near(w.rgb_at(20, 20), kRedRgb)) << "a plain tooltip goes with the pointer: " << w.rgb_at(20, 20);
  // Back over the element it shows again after the delay, and a press hides it.
  w.move(10, 10);
  // Leaving dropped the earlier wait, so the full 500ms has to pass again.
  w.app.t.advance_clock(500ms);
  w.frame();
  EXPECT_TRUE(near(w.rgb_at(20, 20), kYellowRgb)) << w.rgb_at(20, 20);
  w.press(10, 10);
  EXPECT_TRUE(near(w.rgb_at(20, 20), kRedRgb)) << "a press hides a tooltip the pointer cannot enter: " << w.rgb_at(20, 20);
}

// Checks both the colour and the on_hover calls. A leave can come from the pointer, from the
// window losing it, or from the window going inactive, and each must be reported once.
TEST(Interaction, HoverEndsWhenThePointerLeavesTheWindowOrTheWindowGoesInactive) {
  auto hovers = std::make_shared<std::vector<bool>>();
  HeadlessElementWindow w([hovers](Window&, App&) {
    Div d = div()
                .with_id(ElementId("button"))
                .style([](StyleRefinement& s) { box(s, 50, 50, kRed); })
                .hover(filled(kBlue))
                .active(filled(kGreen));
    // Registered on the interactivity directly, before the Div is moved into the element.
    d.interactivity.on_hover([hovers](bool hovered, Window&, App&) { hovers->push_back(hovered); });
    return into_element(std::move(d));
  });
  struct Step {
    const char* name;
    std::function<void()> act;
    Rgb color;
    std::vector<bool> hovers;
  } steps[] = {
      {"hovered", [&] { w.move(20, 20); }, kBlueRgb, {true}},
      {"the pointer left the window", [&] { w.control().simulate_hover(false), w.frame(); }, kRedRgb, {true, false}},
      {"back over it", [&] { w.control().simulate_hover(true), w.move(20, 20); }, kBlueRgb, {true, false, true}},
      {"the window went inactive", [&] { w.control().simulate_active(false), w.frame(); }, kRedRgb,
       {true, false, true, false}},
      // The pointer is where it was: its hover comes back with its next move.
      {"active again", [&] { w.control().simulate_active(true), w.frame(); }, kRedRgb, {true, false, true, false}},
      {"moved", [&] { w.move(21, 21); }, kBlueRgb, {true, false, true, false, true}},
      // A press goes on while the pointer is out; its release out there ends the hover.
      {"pressed", [&] { w.press(21, 21); }, kGreenRgb, {true, false, true, false, true}},
      {"left while pressed", [&] { w.control().simulate_hover(false), w.frame(); }, kGreenRgb,
       {true, false, true, false, true}},
      {"released out of the window", [&] { w.release(250, 150); }, kRedRgb, {true, false, true, false, true, false}},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_TRUE(near(w.rgb_at(25, 25), s.color)) << s.name << ": " << w.rgb_at(25, 25);
    // The whole list is compared, so a repeated call fails the test as much as a missing one. A
    // step that leaves the hover as it was, such as the press, must add nothing.
    EXPECT_EQ(*hovers, s.hovers) << s.name;
  }
}

// The row is grey, its icon red; hovering the row turns the icon blue, pressing it green.
void expect_group_styles_follow_the_pointer(HeadlessElementWindow& w) {
  // The row is 40 high, so y = 80 lies below it and neither row nor icon is hovered.
  w.move(150, 80);
  EXPECT_TRUE(near(w.rgb_at(10, 10), kRedRgb));
  // Inside the 200 by 40 row but outside the 20 by 20 icon: the icon can turn blue only through
  // the group.
  w.move(150, 30);
  EXPECT_TRUE(near(w.rgb_at(10, 10), kBlueRgb)) << "the row is hovered, not the icon: " << w.rgb_at(10, 10);
  w.press(150, 30);
  EXPECT_TRUE(near(w.rgb_at(10, 10), kGreenRgb)) << "pressed on the row: " << w.rgb_at(10, 10);
  // The release ends the pressed look and the move then ends the hover, so the icon must be back
  // at its base colour.
  w.release(150, 30);
  w.move(150, 80);
  EXPECT_TRUE(near(w.rgb_at(10, 10), kRedRgb)) << w.rgb_at(10, 10);
}

TEST(Interaction, GroupStylesFollowTheGroupsHitbox) {
  // The group's element holds no state of its own: with an id or without, its hitbox names the group.
  for (const bool row_has_id : {true, false}) {
    // Adds the variant to the failures reported by the shared helper, which would otherwise look
    // the same for both.
    SCOPED_TRACE(row_has_id ? "row with an id" : "row without an id");
    HeadlessElementWindow w([row_has_id](Window&, App&) {
      Div row = div();
      if (row_has_id) row = std::move(row).with_id(ElementId("row"));
      // The icon has an id in both variants, because the press that group_active shows is kept in
      // element state, and only an element with an id has that.
      return into_element(std::move(row)
                              .group("row")
                              .style([](StyleRefinement& s) { box(s, 200, 40, kGrey); })
                              .child(div()
                                         .with_id(ElementId("icon"))
                                         .style([](StyleRefinement& s) { box(s, 20, 20, kRed); })
                                         .group_hover("row", filled(kBlue))
                                         .group_active("row", filled(kGreen))));
    });
    expect_group_styles_follow_the_pointer(w);
  }
}

// Only the inner field has an id and can take focus. The key context and the listeners sit on its
// parent, so they work only if the parent is on the path from the focused field to the root.
TEST(Interaction, AnElementWithoutAnIdKeepsItsKeyContextAndKeyListeners) {
  auto saves = std::make_shared<int>(0);
  auto keys = std::make_shared<int>(0);
  HeadlessElementWindow w([=](Window&, App&) {
    return into_element(div()
                            .key_context("Editor")
                            .style([](StyleRefinement& s) { box(s, 200, 100, kGrey); })
                            .on_action<Save>([saves](const Save&, Window&, App&) { ++*saves; })
                            .on_key_down([keys](const KeyDownEvent&, Window&, App&) { ++*keys; })
                            .child(div()
                                       .with_id(ElementId("field"))
                                       .focusable()
                                       .style([](StyleRefinement& s) { box(s, 50, 50, kRed); })));
  });
  w.app.t.update([](App& app) {
    std::vector<KeyBinding> bindings;
    bindings.push_back(key_binding_new("ctrl-s", Save{}, "Editor"));
    bind_keys(app, std::move(bindings));
  });
  // This press gives the field the focus; the key events that follow travel along its path.
  w.press(20, 20);
  w.release(20, 20);
  w.key_down("ctrl-s");
  EXPECT_EQ(*saves, 1) << "the focused field's path passes the Editor context of its parent";
  w.key_down("a");
  // A lower bound, since the listener may have seen the ctrl-s as well as the a.
  EXPECT_GE(*keys, 1) << "the parent's key listener sees a key on the focused path";
  EXPECT_EQ(*saves, 1) << "a key bound to nothing runs no action";
}

// Two focusable elements, one inside the other, tell focus from in-focus: the panel covers 200 by
// 100 and the editor 50 by 50 of it.
TEST(Interaction, TheFocusedElementTakesActionsOfItsContextAndKeyboardClicks) {
  auto saves = std::make_shared<int>(0);
  auto clicks = std::make_shared<int>(0);
  auto keyboard = std::make_shared<int>(0);
  HeadlessElementWindow w([=](Window&, App&) {
    return into_element(div()
                            .with_id(ElementId("panel"))
                            .style([](StyleRefinement& s) { box(s, 200, 100, kGrey); })
                            .focusable()
                            .child(div()
                                       .with_id(ElementId("editor"))
                                       .focusable()
                                       .key_context("Editor")
                                       .style([](StyleRefinement& s) { box(s, 50, 50, kRed); })
                                       .in_focus(filled(kYellow))
                                       .focus(filled(kBlue))
                                       .on_action<Save>([saves](const Save&, Window&, App&) { ++*saves; })
                                       .on_click([clicks, keyboard](const ClickEvent& e, Window&, App&) {
                                         ++*clicks;
                                         // `clicks` counts both kinds, `keyboard` only the clicks
                                         // that came from a key.
                                         if (e.keyboard) ++*keyboard;
                                       })));
  });
  w.app.t.update([](App& app) {
    std::vector<KeyBinding> bindings;
    bindings.push_back(key_binding_new("ctrl-s", Save{}, "Editor"));
    bind_keys(app, std::move(bindings));
  });
  // Sent before the first press, so that no element has the focus yet.
  w.key_down("ctrl-s");
  EXPECT_EQ(*saves, 0) << "nothing focused: the Editor context is not on the path";
  w.press(20, 20);
  w.release(20, 20);
  EXPECT_EQ(*clicks, 1);
  EXPECT_TRUE(near(w.rgb_at(25, 25), kBlueRgb)) << "the press focused the editor, focus beats in-focus: "
                                                << w.rgb_at(25, 25);
  w.key_down("ctrl-s");
  EXPECT_EQ(*saves, 1);
  // The totals run on from key to key: releasing enter gives 1 and releasing space 2. Shift-enter,
  // with its modifier, and pressing enter down both leave it at 2, so a keyboard click comes with
  // the release of a plain key.
  struct Key {
    bool up;
    const char* keystroke;
    int keyboard_clicks;
  } keys[] = {{true, "enter", 1}, {true, "space", 2}, {true, "shift-enter", 2}, {false, "enter", 2}};
  for (const Key& k : keys) {
    k.up ? w.key_up(k.keystroke) : w.key_down(k.keystroke);
    EXPECT_EQ(*keyboard, k.keyboard_clicks) << (k.up ? "up " : "down ") << k.keystroke;
  }
  // Pressing the container moves the focus there; the editor, inside it, is in focus only.
  w.press(150, 80);
  w.release(150, 80);
  // (150, 80) is on the panel but outside the editor.
  EXPECT_TRUE(near(w.rgb_at(25, 25), kYellowRgb)) << w.rgb_at(25, 25);
  w.key_down("ctrl-s");
  // The Editor context belongs to a child of the focused panel, not to the panel or its parents,
  // so ctrl-s finds no binding and the count stays at 1.
  EXPECT_EQ(*saves, 1);
}

}  // namespace
}  // namespace zazi
