// The sidebar over 1,000 stored conversations on the headless window: a frame builds the rows in
// view only, and draws what a build of every row draws (at the top, scrolled by wheel and thumb,
// hovered with its tooltip, filtered, with the offset left past a shorter list's end); the last row
// is reached and opens; a row's menu still acts after the list moved its row out of the build.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "zazi/elements/scrollbar_state.h"

namespace tovana_ai_chat::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kConversations = 1000;

class SidebarRows : public ChatWindowTest {
 protected:
  void SetUp() override {
    ChatWindowTest::SetUp();
    auto c = pool->acquire();
    ASSERT_TRUE(c->get().execute_script(
        "BEGIN;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
        "INSERT INTO conversations (id, name, is_temporary, is_pinned) SELECT i, 'Conversation number ' || i, 0, "
        "i % 97 = 0 FROM n;"
        "COMMIT;"));
    open();
    ASSERT_TRUE(pump([&] { return previews() == kConversations; }));
    settle();
  }

  zazi::Entity<AIChatSidebar> sidebar() { return app.t.read(view(), [](const AIChatWindow& w) { return w.sidebar; }); }
  zazi::ScrollHandle area() {
    auto s = sidebar();
    return app.t.update([&](zazi::App& a) { return s.read(a).scroll_area.read(a).scroll_handle; });
  }
  std::vector<std::int64_t> shown_ids() {
    auto s = sidebar();
    return app.t.update([&](zazi::App& a) {
      std::vector<std::int64_t> ids;
      for (const ConversationPreview& p : s.read(a).previews) ids.push_back(p.id);
      return ids;
    });
  }
  void search(std::string query) {
    auto s = sidebar();
    app.t.update([&](zazi::App& a) { ai_chat_sidebar_set_query(a, s, std::move(query)); });
    frame();
  }
  void every_row(bool on) {
    auto s = sidebar();
    app.t.update([&](zazi::App& a) {
      s.update(a, [&](AIChatSidebar& v, zazi::Context<AIChatSidebar>& cx) {
        v.build_every_row = on;
        cx.notify();
      });
    });
  }
  // The rows the last frame laid out: the elements with a conversation's id.
  std::set<std::int64_t> built_rows() {
    const std::vector<std::int64_t> all = shown_ids();
    const std::set<std::int64_t> known(all.begin(), all.end());
    return *app.update_window(handle, [&](zazi::Window& window, zazi::App&) {
      std::set<std::int64_t> out;
      for (const zazi::InspectedElement& e : window.rendered_frame().inspected_elements) {
        if (e.id.empty()) continue;
        for (std::int64_t id : known) {
          if (e.id.back() == zazi::ElementId(static_cast<std::uint64_t>(id))) out.insert(id);
        }
      }
      return out;
    });
  }
  // Drawn twice: the pointer's hit test is the previous frame's, so after a change of what is built
  // the first frame may show the hover of the hitbox that had its number before.
  zazi::RgbaImage picture() {
    for (int i = 0; i < 2; ++i) {
      app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
      frame();
    }
    auto image = control().read_frame();
    EXPECT_TRUE(image) << image.error().debug_text();
    return image ? std::move(*image) : zazi::RgbaImage{};
  }
  // This frame as the rows in view draw it, then as every row does: the same bytes.
  void expect_same_as_every_row(const std::string& what) {
    const zazi::RgbaImage windowed = picture();
    const std::size_t built = built_rows().size();
    every_row(true);
    const zazi::RgbaImage every = picture();
    const std::size_t built_every = built_rows().size();
    every_row(false);
    frame();
    EXPECT_LT(built, 60u) << what;
    EXPECT_EQ(built_every, shown_ids().size()) << what;
    ASSERT_EQ(windowed.width, every.width) << what;
    ASSERT_EQ(windowed.height, every.height) << what;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < windowed.pixels.size(); ++i) differing += windowed.pixels[i] != every.pixels[i];
    EXPECT_EQ(differing, 0u) << what;
  }
  Place viewport() {
    const geometry::Bounds<geometry::Pixels> b = area().bounds();
    return Place{b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value};
  }
  void wheel(float dy) {
    const Place v = viewport();
    send(zazi::test::wheel_pixels(v.cx(), v.cy(), dy));
  }
  float offset() { return area().offset().y.value; }
  float max_offset() { return area().max_offset().height.value; }
  void drag_thumb_to_bottom() {
    const Place v = viewport();
    // The thumb starts at the track's top, at the bar's inner edge.
    const float x = v.x + v.w - zazi::kScrollbarThickness.value + 2.0f, y = v.y + 8.0f;
    move(x, y);
    send(zazi::test::press_at(x, y));
    for (int i = 1; i <= 10; ++i) send(zazi::test::move_to(x, y + (v.h + 40.0f) * static_cast<float>(i) / 10.0f, zazi::MouseButton::Left));
    send(zazi::test::release_at(x, v.y + v.h + 40.0f));
  }
  std::int64_t open_conversation() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).conversation.read(a).id; });
  }
};

TEST_F(SidebarRows, AFrameBuildsTheRowsInViewAndDrawsWhatEveryRowDraws) {
  ASSERT_GT(max_offset(), 30000.0f);  // 1,000 rows of 36 px
  const std::set<std::int64_t> top = built_rows();
  EXPECT_GE(top.size(), 10u);
  EXPECT_LT(top.size(), 60u);
  EXPECT_TRUE(top.count(shown_ids().front()));
  expect_same_as_every_row("top");

  // A wheel step that ends between rows, then one far down.
  wheel(-1234.5f);
  ASSERT_FLOAT_EQ(offset(), -1234.5f);
  expect_same_as_every_row("scrolled by the wheel");
  wheel(-20000.0f);
  expect_same_as_every_row("scrolled far");

  // The pointer over a row long enough for its tooltip.
  const std::set<std::int64_t> built = built_rows();
  ASSERT_FALSE(built.empty());
  const std::int64_t hovered = *built.rbegin();
  const Place row = at(zazi::ElementId(static_cast<std::uint64_t>(hovered)));
  move(row.cx(), row.cy());
  settle(2s);
  expect_same_as_every_row("hovered with its tooltip");

  wheel(100000.0f);
  drag_thumb_to_bottom();
  settle();
  ASSERT_FLOAT_EQ(offset(), -max_offset());
  expect_same_as_every_row("thumb dragged to the bottom");

  // At the bottom a search leaves a dozen rows: the offset past their end is clamped in the frame
  // that shows them.
  search("number 99");
  ASSERT_GT(shown_ids().size(), 0u);
  ASSERT_LT(shown_ids().size(), kConversations);
  expect_same_as_every_row("filtered at the bottom");
  search("");
  expect_same_as_every_row("search cleared");
}

TEST_F(SidebarRows, TheLastRowIsReachedByWheelAndByThumbAndOpensItsConversation) {
  const std::int64_t last = shown_ids().back();
  EXPECT_FALSE(find(zazi::ElementId(static_cast<std::uint64_t>(last))));
  for (auto [how, scroll] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"wheel", [&] { wheel(-100000.0f); }},
           {"thumb", [&] { drag_thumb_to_bottom(); }}}) {
    wheel(100000.0f);
    settle();
    ASSERT_FLOAT_EQ(offset(), 0.0f) << how;
    scroll();
    settle();
    EXPECT_FLOAT_EQ(offset(), -max_offset()) << how;
    const std::set<std::int64_t> built = built_rows();
    EXPECT_LT(built.size(), 60u) << how;
    EXPECT_FALSE(built.count(shown_ids().front())) << how;
    const std::optional<Place> row = find(zazi::ElementId(static_cast<std::uint64_t>(last)));
    ASSERT_TRUE(row) << how;
    const Place v = viewport();
    EXPECT_GE(row->y, v.y) << how;
    EXPECT_LE(row->y + row->h, v.y + v.h) << how;
  }
  click(at(zazi::ElementId(static_cast<std::uint64_t>(last))));
  ASSERT_TRUE(pump([&] { return tab() == 2; }));
  settle();
  EXPECT_EQ(open_conversation(), last);
  EXPECT_TRUE(shows("Conversation number " + std::to_string(last))) << texts();
}

TEST_F(SidebarRows, ARowsMenuActsAfterTheListMovedItsRowOutOfTheBuild) {
  // The first unstarred row (the starred ones head the list).
  std::int64_t first = 0;
  for (std::int64_t id : shown_ids()) {
    if (id % 97 != 0) {
      first = id;
      break;
    }
  }
  const Place row = at(zazi::ElementId(static_cast<std::uint64_t>(first)));
  click(row.cx(), row.cy(), zazi::MouseButton::Right);
  settle();
  ASSERT_TRUE(shows("Star")) << texts();
  const Place star = text_at("Star");
  // The menu's backdrop keeps the wheel from the list beneath it...
  wheel(-20000.0f);
  settle();
  EXPECT_FLOAT_EQ(offset(), 0.0f);
  // ...so the list moves under the open menu as the program moves it, far enough that the row
  // leaves the build.
  area().set_offset({geometry::Pixels(0.0f), geometry::Pixels(-20000.0f)});
  app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
  settle();
  ASSERT_FLOAT_EQ(offset(), -20000.0f);
  EXPECT_FALSE(built_rows().count(first));
  ASSERT_TRUE(shows("Star")) << texts();
  click(star);
  settle();
  ASSERT_TRUE(pump([&] {
    auto c = pool->acquire();
    return *c->get().fetch_one_i64("SELECT count(*) FROM conversations WHERE is_pinned AND id = " + std::to_string(first)) == 1;
  }));
  // Starred, it heads the list: back at the top its row shows the star.
  wheel(100000.0f);
  settle();
  ASSERT_TRUE(pump([&] {
    const std::vector<std::int64_t> ids = shown_ids();
    return std::find(ids.begin(), ids.begin() + 11, first) != ids.begin() + 11;
  }));
  settle();
  EXPECT_TRUE(find(zazi::ElementId(static_cast<std::uint64_t>(first))));
  expect_same_as_every_row("starred at the top");
}

}  // namespace
}  // namespace tovana_ai_chat::testing
