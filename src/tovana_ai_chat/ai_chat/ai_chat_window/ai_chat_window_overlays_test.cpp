// Every kind of overlay of the chat window opened and closed a hundred times: the sidebar row's
// menu, the model select, the delete dialog, the four drawers, and stacks of one to three toasts.
// Whatever an opening makes goes with its closing, so the count of live entities after the cycles
// is the count before them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "headless/events.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/chat_window_test_support.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "zazi/elements/window_root.h"

namespace tovana_ai_chat::testing {
namespace {

using namespace std::chrono_literals;

class Overlays;

struct OverlayCase {
  std::string name;
  // Where the overlay is reached from: 1 the new-conversation page, 2 a stored conversation of
  // two threads (each with its actions row).
  int page;
  std::function<void(Overlays&)> open;
  // Toasts leave by their timeout; the others by a dismissal request to the topmost layer.
  bool toasts = false;
  // Run once on the page before the cycles.
  std::function<void(Overlays&)> prepare = {};
  // The sidebar unfolded (its rows are the trigger); folded, every frame is cheaper.
  bool sidebar = false;
};

void PrintTo(const OverlayCase& c, std::ostream* os) { *os << c.name; }

class Overlays : public ChatWindowTest, public ::testing::WithParamInterface<OverlayCase> {
 public:
  using ChatWindowTest::at;
  using ChatWindowTest::frame;
  using ChatWindowTest::text_at;

  std::size_t layers() {
    return *app.update_window(handle, [](zazi::Window& window, zazi::App& a) {
      return a.read_entity(zazi::window_root(window)).children.size();
    });
  }
  std::size_t entities() {
    return app.t.update([](zazi::App& a) { return zazi::AppTestAccess::entities(a).len(); });
  }
  std::size_t shown_toasts() {
    auto s = state();
    return app.t.update([&](zazi::App& a) { return s.read(a).toaster.read(a).kit.read(a).toast_entities.size(); });
  }
  // A press and its release at the element's centre; no frame.
  void tap(const Place& p, zazi::MouseButton b = zazi::MouseButton::Left) {
    control().simulate_input(zazi::test::press_at(p.cx(), p.cy(), b));
    control().simulate_input(zazi::test::release_at(p.cx(), p.cy(), b));
  }
  // What Escape asks of the topmost overlay: a dismissal request, and a redraw of it.
  void dismiss_top() {
    app.t.update([&](zazi::App& a) {
      auto top = *zazi::update_window(a, handle, [](zazi::Window& window, zazi::App& a2) {
        const zazi::WindowRoot& root = a2.read_entity(zazi::window_root(window));
        return root.children.empty() ? std::optional<zazi::EntityId>() : root.children.back().second.entity().entity_id();
      });
      if (!top) return;
      a.emit<headless::DismissEvent>(*top, {});
      a.notify(*top);
    });
  }
  // The sidebar row's menu, as a right press on the row opens it.
  void open_row_menu() { tap(at(zazi::ElementId(static_cast<std::uint64_t>(conversation))), zazi::MouseButton::Right); }
  // `n` toasts with the kit's 3 s timeout, added to the window's toaster at once.
  void add_toasts(int n) {
    auto s = state();
    app.t.update([&](zazi::App& a) {
      const zazi::Entity<tovana_ui::KitToaster> kit = s.read(a).toaster.read(a).kit;
      for (int i = 0; i < n; ++i) {
        zazi::Entity<tovana_ui::Toast> toast = tovana_ui::kit_toast_new(a);
        tovana_ui::kit_toast_set_text(a, toast, "Toast " + std::to_string(i));
        tovana_ui::kit_toaster_add_toast(a, kit, std::move(toast));
      }
    });
  }
  // The fake clock past `d`, its timers run, then a frame.
  void after(std::chrono::milliseconds d) {
    app.t.advance_clock(d);
    app.t.run_until_parked();
    frame();
  }

  std::int64_t conversation = 0;
};

TEST_P(Overlays, AHundredOpeningsAndClosingsLeaveTheEntityCountAsItWas) {
  const OverlayCase& c = GetParam();
  conversation = store_conversation("Overlays", false, 2);
  // A small window: every step of the cycles draws and presents it.
  ChatWindowOptions small;
  small.width = 800;
  small.height = 480;
  open(small, c.sidebar);
  ASSERT_TRUE(pump([&] { return previews() == 1; }));
  settle();
  if (c.page == 1) {
    click(at(zazi::ElementId("Start Conversation")));
  } else {
    auto s = state();
    app.t.update([&](zazi::App& a) { open_conversation_preview(a, s, conversation); });
    ASSERT_TRUE(pump([&] { return tab() == 2; }));
  }
  settle();
  ASSERT_EQ(tab(), c.page);
  if (c.prepare) {
    c.prepare(*this);
    settle();
  }
  // A frame shows the overlay, one starts its exit, one ends it (its layer or toast goes), and an
  // overlay's last one is drawn without it, so the next press reaches the trigger again.
  auto cycle = [&](bool first) {
    c.open(*this);
    if (c.toasts) {
      frame();
      if (first) {
        ASSERT_GT(shown_toasts(), 0u) << "no toast was added";
      }
      after(tovana_ui::kKitToastTimeout);
      after(200ms);
      return;
    }
    if (first) {
      ASSERT_EQ(layers(), 1u) << "the overlay did not open";
    }
    dismiss_top();
    frame();
    after(200ms);
    frame();
  };
  // The first opening may make what the page keeps from then on: the count is taken after it.
  ASSERT_NO_FATAL_FAILURE(cycle(true));
  ASSERT_EQ(layers(), 0u) << "the overlay did not close";
  ASSERT_EQ(shown_toasts(), 0u) << "the toasts did not leave";
  const std::size_t before = entities();
  for (int i = 0; i < 100; ++i) cycle(false);
  EXPECT_EQ(layers(), 0u);
  EXPECT_EQ(shown_toasts(), 0u);
  EXPECT_EQ(entities(), before);
}

OverlayCase toasts(int n) {
  return {"Toasts" + std::to_string(n), 2, [n](Overlays& o) { o.add_toasts(n); }, true};
}

INSTANTIATE_TEST_SUITE_P(
    ChatWindow, Overlays,
    ::testing::Values(
        OverlayCase{"ConversationMenu", 2, [](Overlays& o) { o.open_row_menu(); }, false, {}, true},
        OverlayCase{"ModelSelect", 1, [](Overlays& o) { o.tap(o.at(zazi::ElementId("ProviderModelSelectTrigger"))); }},
        OverlayCase{"DeleteConversationDialog", 2, [](Overlays& o) { o.tap(o.at(zazi::ElementId("DeleteConversation"))); }},
        // The row's menu shows its entries; "Rename" in it opens the drawer in the menu's place.
        OverlayCase{"RenameDrawer", 2,
                    [](Overlays& o) {
                      o.open_row_menu();
                      o.after(200ms);
                      o.tap(o.text_at("Rename"));
                    },
                    false, {}, true},
        OverlayCase{"EditMessageDrawer", 2, [](Overlays& o) { o.tap(o.at(zazi::ElementId("EditMessage"), 1)); }},
        // The title bar's button opens the drawer once a message is bookmarked.
        OverlayCase{"BookmarksDrawer", 2, [](Overlays& o) { o.tap(o.at(zazi::ElementId("MessageBookmarkButton"))); }, false,
                    [](Overlays& o) { o.tap(o.at(zazi::ElementId("BookmarkMessage"), 1)); }},
        OverlayCase{"ThreadSettingsDrawer", 2, [](Overlays& o) { o.tap(o.at(zazi::ElementId("EditThread"))); }}, toasts(1),
        toasts(2), toasts(3)),
    [](const ::testing::TestParamInfo<OverlayCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tovana_ai_chat::testing
