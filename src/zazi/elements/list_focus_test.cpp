// A List whose items track focus handles keeps the item that holds the focus laid out while it is
// scrolled out of view, so keys still reach it; without its handle in the state it drops out.
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/elements/list.h"

namespace zazi {
namespace {

using geometry::px;
using test::HeadlessElementWindow;

constexpr std::size_t kItems = 50;
constexpr float kItemHeight = 20;

struct FocusList {
  ListState state = new_list_state(kItems, ListAlignment::Top, px(0));
  std::vector<FocusHandle> handles;
  std::map<std::size_t, int> renders, keys;

  AnyElement build(App& app, bool keep_handle_of_3) {
    if (handles.empty()) {
      for (std::size_t i = 0; i < kItems; ++i) handles.push_back(new_focus_handle(app));
      if (keep_handle_of_3) state.set_item_focus_handle(3, handles[3]);
    }
    List l = list(state, [this](std::size_t i, Window&, App&) {
      ++renders[i];
      return into_element(div()
                              .track_focus(handles[i])
                              .style([](StyleRefinement& s) { test::box(s, 200, kItemHeight, test::kBlue); })
                              .on_key_down([this, i](const KeyDownEvent&, Window&, App&) { ++keys[i]; }));
    });
    return into_element(std::move(l).with_style([](StyleRefinement& s) {
      s.size.width = geometry::Length(px(200));
      s.size.height = geometry::Length(px(100));
    }));
  }
};

TEST(ListFocus, TheFocusedItemOutOfViewStillTakesKeys) {
  struct Case {
    const char* name;
    bool keep_handle;
    bool reaches_off_screen;
  } cases[] = {
      {"the state holds the item's handle", true, true},
      {"the state does not know the handle", false, false},
  };
  for (const Case& c : cases) {
    FocusList fl;
    HeadlessElementWindow w([&](Window&, App& app) { return fl.build(app, c.keep_handle); }, 200, 100);
    // A press on item 3 (y 60..80) focuses it.
    w.press(10, 70);
    w.release(10, 70);
    w.key_down("a");
    EXPECT_EQ(fl.keys[3], 1) << c.name;

    // In view and focused, the item is rendered once per frame, not a second time at the end.
    fl.renders.clear();
    w.with_window([](Window& win, App&) { win.refresh(); });
    w.frame();
    EXPECT_EQ(fl.renders[3], 1) << c.name;

    // Scrolled far below it: items 20..24 are in view.
    fl.state.set_logical_scroll_top(ListOffset{20, px(0)});
    fl.renders.clear();
    w.with_window([](Window& win, App&) { win.refresh(); });
    w.frame();
    EXPECT_EQ(fl.renders[3] > 0, c.reaches_off_screen) << c.name;
    EXPECT_EQ(fl.renders[20], 1) << c.name;
    w.key_down("b");
    EXPECT_EQ(fl.keys[3], c.reaches_off_screen ? 2 : 1) << c.name;
    // The off-screen item lies below the list's bounds, which clip it: item 20 stays on top.
    EXPECT_TRUE(test::near(w.rgb_at(10, 10), test::kBlueRgb)) << c.name;
  }
}

// Splicing drops the handles of the replaced items; items keep theirs when the width changes.
TEST(ListFocus, HandlesFollowTheirItems) {
  WindowTestApp app;
  app.t.update([](App& a) {
    FocusHandle h = new_focus_handle(a);
    ListItems items(4);
    items.set_focus_handle(2, h);
    EXPECT_TRUE(items.has_focus_handles());
    items.set_size(2, {px(10), px(10)});
    items.mark_all_unmeasured();
    ASSERT_TRUE(items[2].focus_handle);
    EXPECT_EQ(items[2].focus_handle->id(), h.id());
    items.splice(0, 1, 0);  // item 2 moves to 1
    ASSERT_TRUE(items[1].focus_handle);
    EXPECT_TRUE(items.has_focus_handles());
    items.splice(1, 2, 3);  // replaced by three new items without handles
    EXPECT_FALSE(items.has_focus_handles());
    for (std::size_t i = 0; i < items.count(); ++i) EXPECT_FALSE(items[i].focus_handle) << i;
    items.set_focus_handle(0, h);
    items.set_focus_handle(0, std::nullopt);
    EXPECT_FALSE(items.has_focus_handles());
  });
}

}  // namespace
}  // namespace zazi
