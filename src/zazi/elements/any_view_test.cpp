// Views held as AnyView (the window's root, the overlays of the window root): every phase runs
// under View(entity id), so two views rendering the same inner ids keep their element state apart;
// and a cached view whose drawing is replayed keeps its dispatch nodes, focus and tab stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"

namespace any_view_test {
struct Ping : zazi::ActionBase<Ping> {};
}  // namespace any_view_test
ZAZI_REGISTER_ACTION(any_view_test::Ping, "any_view_test::Ping");

namespace zazi {
namespace {

using any_view_test::Ping;
using namespace test;

// A view of one element with the inner id "button" at a fixed place: red, green while pressed.
AnyView button_view(App& app, float left, std::shared_ptr<std::vector<GlobalElementId>> ids = nullptr) {
  Entity<TestView> v = app.new_entity<TestView>([&](Context<TestView>&) {
    return TestView{[left, ids](Window&, App&) {
      Div button = div()
                       .with_id(ElementId("button"))
                       .style([left](StyleRefinement& s) {
                         box(s, 40, 40, kRed);
                         s.position = Position::Absolute;
                         s.inset.left = geometry::Length(Pixels(left));
                         s.inset.top = geometry::Length(Pixels(0));
                       })
                       .active([](StyleRefinement& s) { s.background = Fill(kGreen); })
                       .on_click([](const ClickEvent&, Window&, App&) {});
      button.children_prepainted = [ids](const std::vector<Bounds<Pixels>>&, Window& w, App&) {
        if (ids) ids->push_back(w.element_id_stack());
      };
      return into_element(std::move(button));
    }};
  });
  return AnyView::from(v);
}

TEST(AnyViewScope, TwoOverlaysWithTheSameInnerIdKeepTheirStateApart) {
  HeadlessElementWindow w([](Window&, App&) { return into_element(div()); });
  std::vector<EntityId> views;
  w.app.t.update([&](App& app) {
    AnyView a = button_view(app, 0), b = button_view(app, 100);
    views = {a.entity_id(), b.entity_id()};
    app.update_entity(*w.root, [&](WindowRoot& root, Context<WindowRoot>& cx) {
      window_root_add_child(root, UniqueElementId{{ElementId("overlay-a")}}, a);
      window_root_add_child(root, UniqueElementId{{ElementId("overlay-b")}}, b);
      cx.notify();
    });
  });
  w.frame();
  w.move(20, 20);
  w.press(20, 20);
  EXPECT_TRUE(near(w.rgb_at(20, 20), kGreenRgb)) << w.rgb_at(20, 20);
  EXPECT_TRUE(near(w.rgb_at(120, 20), kRedRgb)) << "the other overlay is not pressed: " << w.rgb_at(120, 20);
  w.release(20, 20);
  EXPECT_TRUE(near(w.rgb_at(20, 20), kRedRgb)) << w.rgb_at(20, 20);

  // Each overlay's element state sits under its own view id.
  w.with_window([&](Window& win, App&) {
    for (EntityId view : views) {
      bool found = false;
      for (const auto& [key, holder] : win.rendered_frame_.element_states) {
        if (key.id.size() >= 2 && key.id[key.id.size() - 1] == ElementId("button") &&
            key.id[key.id.size() - 2] == ElementId(view))
          found = true;
      }
      EXPECT_TRUE(found) << view.as_u64();
    }
  });
}

TEST(AnyViewScope, TheRootViewsIdLeadsEveryPath) {
  auto ids = std::make_shared<std::vector<GlobalElementId>>();
  HeadlessElementWindow w([](Window&, App&) { return into_element(div()); });
  EntityId overlay;
  w.app.t.update([&](App& app) {
    AnyView a = button_view(app, 0, ids);
    overlay = a.entity_id();
    app.update_entity(*w.root, [&](WindowRoot& root, Context<WindowRoot>& cx) {
      window_root_add_child(root, UniqueElementId{{ElementId("overlay")}}, a);
      cx.notify();
    });
  });
  w.frame();
  ASSERT_FALSE(ids->empty());
  // The button's prepaint sees: the root view, the window root's own ids, the overlay view, the button.
  const GlobalElementId& path = ids->back();
  ASSERT_GE(path.size(), 3u);
  EXPECT_EQ(path.front(), ElementId(w.root->entity_id()));
  EXPECT_EQ(path[path.size() - 2], ElementId(overlay));
  EXPECT_EQ(path.back(), ElementId("button"));
}

// A cached panel with a focusable, keyed button, beside a counter of the root view. Notifying the
// root renders it again while the panel replays its last drawing.
struct CachedPanel {
  std::optional<Entity<TestView>> panel;
  std::optional<FocusHandle> button, other, last;
  int panel_renders = 0;
  int root_renders = 0;
  std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();

  AnyElement build(App& app) {
    ++root_renders;
    if (!panel) {
      focus_tab_init(app);
      std::vector<KeyBinding> b;
      b.push_back(key_binding_new("ctrl-p", Ping{}, "Panel"));
      bind_keys(app, std::move(b));
      button = new_focus_handle(app);
      button->set_tab_stop(true);
      other = new_focus_handle(app);
      other->set_tab_stop(true);
      last = new_focus_handle(app);
      last->set_tab_stop(true);
      panel = app.new_entity<TestView>([&](Context<TestView>&) {
        return TestView{[this](Window&, App&) {
          ++panel_renders;
          auto log_ = log;
          return into_element(div()
                                  .key_context("Panel")
                                  .style([](StyleRefinement& s) { box(s, 60, 60, kBlue); })
                                  .child(div()
                                             .track_focus(*button)
                                             .on_action<Ping>([log_](const Ping&, Window&, App&) { log_->push_back("ping"); })
                                             .style([](StyleRefinement& s) { box(s, 20, 20, kRed); })));
        }};
      });
    }
    StyleRefinement cached;
    cached.size.width = geometry::Length(Pixels(60));
    cached.size.height = geometry::Length(Pixels(60));
    cached.flex_shrink = 0.0f;
    return into_element(div()
                            .style([](StyleRefinement& s) { s.display = Display::Flex; })
                            .child(div().track_focus(*other).style([](StyleRefinement& s) { box(s, 20, 20, kYellow); }))
                            .child(AnyView::cached(*panel, cached).into_element())
                            .child(div().track_focus(*last).style([](StyleRefinement& s) { box(s, 20, 20, kGreen); })));
  }
};

TEST(CachedViewReplay, AReplayedViewKeepsItsFocusItsActionsAndItsTabStop) {
  CachedPanel p;
  HeadlessElementWindow w([&](Window&, App& app) { return p.build(app); });
  // Focusing refreshes the window, so the panel renders; a notified root then replays it.
  auto focus_then_replay = [&](const FocusHandle& handle) {
    w.with_window([&](Window& win, App&) { window_focus(win, handle.id()); });
    w.frame();
    const int renders = p.panel_renders;
    w.app.t.update([&](App& app) { app.notify(w.app.view->entity_id()); });
    w.frame();
    EXPECT_EQ(p.panel_renders, renders) << "the panel should have been replayed";
  };
  auto focused = [&] {
    return *w.with_window([&](Window& win, App&) -> std::optional<FocusId> { return win.input_.focus; });
  };

  focus_then_replay(*p.button);
  // The replayed frame still records the focus, on a node of its own.
  w.with_window([&](Window& win, App&) {
    ASSERT_TRUE(win.rendered_frame_.input.focus);
    EXPECT_EQ(*win.rendered_frame_.input.focus, p.button->id());
    EXPECT_GE(win.rendered_frame_.input.dispatch_tree.focus_path(p.button->id()).size(), 1u);
  });
  w.key_down("ctrl-p");
  EXPECT_EQ(*p.log, std::vector<std::string>{"ping"});

  // Tab order other, button, last: the replayed button keeps its place in it.
  focus_then_replay(*p.other);
  w.key_down("tab");
  EXPECT_EQ(focused(), p.button->id());
  focus_then_replay(*p.button);
  w.key_down("tab");
  EXPECT_EQ(focused(), p.last->id());
  focus_then_replay(*p.button);
  w.key_down("shift-tab");
  EXPECT_EQ(focused(), p.other->id());
}

}  // namespace
}  // namespace zazi
