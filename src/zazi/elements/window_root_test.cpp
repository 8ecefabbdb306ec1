/*
 * Exercises the window root and its border in headless windows, from overlay bookkeeping and draw
 * order to tab traversal, mouse moves and the root lookup. Pixel checks sample the last rendered
 * frame, so a test that changes what is drawn first asks for a redraw with notify or refresh and
 * then calls frame(). The tab test keeps its row of boxes outside the window and lets the window's
 * content closure read it on each draw.
 */
#include "zazi/elements/window_root.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/elements/headless_test_window.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"

namespace zazi {
namespace {

using geometry::px;
using test::HeadlessElementWindow;
using test::near;
using test::Rgb;

using namespace test;

AnyElement coloured(float w, float h, Hsla color) {
  return into_element(div().style([=](StyleRefinement& s) { box(s, w, h, color); }));
}

// Each name becomes its own segment, so {"menu", "item"} is a two-part id that begins with
// {"menu"} but does not equal it.
UniqueElementId uid(std::initializer_list<const char*> names) {
  UniqueElementId id;
  for (const char* n : names) id.ids.push_back(ElementId(xstd::SharedString(std::string_view(n))));
  return id;
}

TEST(WindowRoot, ChildrenAreRemovedByTheirWholeId) {
  TestApp t;
  t.update([](App& app) {
    // Each call creates a new entity, so the entries under a repeated id hold different views.
    auto view = [&] { return AnyView::from(app.new_entity<TestView>([](Context<TestView>&) { return TestView{}; })); };
    WindowRoot root{{}, view(), {}};
    window_root_add_child(root, uid({"menu"}), view());
    window_root_add_child(root, uid({"menu", "item"}), view());
    window_root_add_child(root, uid({"menu"}), view());
    window_root_add_child(root, uid({"toast"}), view());
    window_root_remove_child(root, uid({"nothing"}));
    EXPECT_EQ(root.children.size(), 4u) << "an id never added changes nothing";
    window_root_remove_child(root, uid({"menu"}));
    ASSERT_EQ(root.children.size(), 2u) << "both entries under the id go, a longer id stays";
    EXPECT_EQ(root.children[0].first, uid({"menu", "item"}));
    EXPECT_EQ(root.children[1].first, uid({"toast"}));
  });
}

TEST(WindowRoot, DrawsItsViewAndThenEachAddedViewUntilRemoved) {
  HeadlessElementWindow w([](Window&, App&) { return coloured(200, 40, kRed); });
  EXPECT_TRUE(near(w.rgb_at(10, 10), kRedRgb)) << w.rgb_at(10, 10);
  // y = 60 is below the red box, which ends at 40. The overlay later covers 40 to 80, so this
  // point tells whether it is drawn.
  EXPECT_FALSE(near(w.rgb_at(10, 60), kBlueRgb));
  w.with_window([&](Window&, App& app) {
    auto overlay = app.new_entity<TestView>(
        [](Context<TestView>&) { return TestView{[](Window&, App&) { return coloured(200, 40, kBlue); }}; });
    app.update_entity(*w.root, [&](WindowRoot& root, Context<WindowRoot>& cx) {
      window_root_add_child(root, uid({"overlay"}), AnyView::from(overlay));
      // Needed for the next frame to pick up the change, because window_root_add_child touches the
      // list and nothing else.
      cx.notify();
    });
  });
  w.frame();
  EXPECT_TRUE(near(w.rgb_at(10, 10), kRedRgb));
  EXPECT_TRUE(near(w.rgb_at(10, 60), kBlueRgb)) << "the added view follows the root view: " << w.rgb_at(10, 60);
  w.with_window([&](Window&, App& app) {
    app.update_entity(*w.root, [&](WindowRoot& root, Context<WindowRoot>& cx) {
      window_root_remove_child(root, uid({"overlay"}));
      cx.notify();
    });
  });
  w.frame();
  EXPECT_FALSE(near(w.rgb_at(10, 60), kBlueRgb));
}

// Three boxes in a row whose handles' tab indices order them b, c, a; the focused one is blue.
struct TabRow {
  std::vector<FocusHandle> handles;
  AnyElement operator()(Window&, App&) const {
    Div row = div().style([](StyleRefinement& s) { s.display = Display::Flex; });
    for (std::size_t i = 0; i < handles.size(); ++i)
      row = std::move(row).child(div()
                                     .track_focus(handles[i])
                                     .style([](StyleRefinement& s) { box(s, 40, 40, kRed); })
                                     .focus([](StyleRefinement& s) { s.background = Fill(kBlue); }));
    return into_element(std::move(row));
  }
};

TEST(WindowRoot, TabAndShiftTabMoveTheFocusAlongTheTabStops) {
  TabRow row;
  // The closure reads row by reference: the first draw finds no handles, and the boxes appear
  // after the handles are pushed below. row is declared before the window so that it outlives the
  // closure.
  HeadlessElementWindow w([&row](Window& window, App& app) { return row(window, app); });
  w.app.t.update([&](App& app) {
    focus_tab_init(app);
    const std::int64_t indices[] = {2, 0, 1};
    for (int i = 0; i < 3; ++i) {
      row.handles.push_back(new_focus_handle(app));
      row.handles.back().set_tab_index(indices[i]).set_tab_stop(true);
    }
  });
  // The handles were pushed into a plain struct, not through an entity update, so the redraw is
  // requested by hand.
  w.with_window([](Window& window, App&) { window.refresh(); });
  w.frame();
  // Gives the position in the row of the focused box, not its tab index, or -1 when none has the
  // focus.
  auto focused = [&]() -> int {
    return *w.with_window([&](Window& window, App&) {
      for (int i = 0; i < 3; ++i)
        if (window_is_focused(window, row.handles[i].id())) return i;
      return -1;
    });
  };
  EXPECT_EQ(focused(), -1);
  struct Step {
    const char* key;
    int focused;
  } steps[] = {{"tab", 1}, {"tab", 2}, {"tab", 0}, {"tab", 1}, {"shift-tab", 0}, {"shift-tab", 2}};
  // The tab indices 2, 0, 1 give the visiting order box 1, box 2, box 0. With nothing focused, the
  // first tab lands on box 1. The fourth tab wraps from box 0 back to box 1, the first shift-tab
  // wraps the other way to box 0, and the last one steps back to box 2.
  for (const Step& s : steps) {
    w.key_down(s.key);
    EXPECT_EQ(focused(), s.focused) << s.key;
  }
  // The frame shows the focus style on the focused box only.
  EXPECT_TRUE(near(w.rgb_at(20 + 40 * 2, 20), kBlueRgb)) << w.rgb_at(100, 20);
  // Box 2 spans x = 80 to 120, so the sample above at 100 is its centre. This one, at 20, is the
  // centre of box 0, which had the focus one step earlier and must be red again.
  EXPECT_TRUE(near(w.rgb_at(20, 20), kRedRgb)) << w.rgb_at(20, 20);
}

TEST(WindowBorder, MovesOverTheContentNeverReachTheBorderItself) {
  // The counters are shared pointers because the content closure may run for several frames, and
  // the listeners built in each one must add to the same totals.
  auto outer_moves = std::make_shared<int>(0);
  auto content_moves = std::make_shared<int>(0);
  HeadlessElementWindow w([=](Window&, App&) {
    WindowBorder border = window_border_new();
    // A caller's id that render is expected to overwrite; the state keys checked at the end must
    // not contain it.
    border.interactivity.element_id = ElementId("mine");
    border.interactivity.on_mouse_move([outer_moves](const MouseMoveEvent&, Window&, App&) { ++*outer_moves; });
    return component(std::move(border).child(
        div()
            .with_id(ElementId("leaf"))
            .style([](StyleRefinement& s) { box(s, 50, 50, kRed); })
            .on_mouse_move([content_moves](const MouseMoveEvent&, Window&, App&) { ++*content_moves; })));
  });
  // Both points lie inside the 50 by 50 leaf, so its listener runs twice, while the border's inner
  // container stops each move before the outer listener sees it.
  w.move(10, 10);
  w.move(20, 20);
  EXPECT_EQ(*content_moves, 2);
  EXPECT_EQ(*outer_moves, 0);
  w.with_window([](Window& window, App&) {
    EXPECT_EQ(window.client_inset(), std::optional<Pixels>(Pixels(0.0f)));
    // The leaf's state lives under the border's fixed id, whatever id the border was given.
    bool found = false;
    for (const ElementStateKey& key : window.rendered_frame_.accessed_element_states) {
      // The empty check comes first because back() needs at least one segment.
      if (key.id.empty() || !(key.id.back() == ElementId("leaf"))) continue;
      found = true;
      EXPECT_NE(std::find(key.id.begin(), key.id.end(), ElementId("WindowBorder")), key.id.end());
      EXPECT_EQ(std::find(key.id.begin(), key.id.end(), ElementId("mine")), key.id.end());
    }
    // Without this, the loop would pass even if no key ended in the leaf's id.
    EXPECT_TRUE(found);
  });
}

// Body of the death test below: the window's root is a plain view, so the downcast yields none and
// window_root ends the program.
void window_root_of_a_plain_view() {
  WindowTestApp app;
  AnyWindowHandle handle = app.open([](Window&, App&) { return into_element(div()); });
  app.update_window(handle, [](Window& w, App&) { (void)window_root(w); });
}

TEST(WindowRoot, TheWindowsRootViewIsItsWindowRootOrTheProgramStops) {
  HeadlessElementWindow w([](Window&, App&) { return coloured(10, 10, kRed); });
  w.with_window([&](Window& win, App&) {
    EXPECT_EQ(window_root(win).entity_id(), w.root->entity_id());
    auto root = window_root_view_downcast(win);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->entity_id(), w.root->entity_id());
  });
  WindowTestApp plain;
  AnyWindowHandle handle = plain.open([](Window&, App&) { return into_element(div()); });
  plain.update_window(handle, [](Window& win, App&) { EXPECT_FALSE(window_root_view_downcast(win)); });
  // This style runs the test binary afresh for the child process, so the statement does not depend
  // on threads that a bare fork would leave behind.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(window_root_of_a_plain_view(), "root should be window root");
}

}  // namespace
}  // namespace zazi
