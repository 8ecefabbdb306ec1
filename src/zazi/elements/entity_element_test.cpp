// A view's entity used directly as an element: rendered afresh each frame inside an update of the
// entity, drawn under the id View(entity id) with the view on the rendered-view stack, tied to its
// dispatch node, and drawn again when the view is notified.
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"

namespace zazi::test {

// What an element inside the view saw in each phase.
struct Seen {
  std::vector<GlobalElementId> id_stacks;
  std::vector<EntityId> views;
};

struct ProbeElement {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;
  std::shared_ptr<Seen> seen;

  void record(Window& window) {
    seen->id_stacks.push_back(window.element_id_stack());
    seen->views.push_back(window.current_view());
  }
  std::optional<ElementId> id() const { return std::nullopt; }
  std::pair<LayoutId, std::monostate> request_layout(const std::optional<UniqueElementId>&, Window& window, App&) {
    record(window);
    return {window.request_layout(style_default(), {}), {}};
  }
  std::monostate prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, Window& window, App&) {
    record(window);
    return {};
  }
  void paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&, Window& window,
             App&) {
    record(window);
  }
};

struct Panel {
  Hsla color;
  std::shared_ptr<Seen> seen;
  std::optional<Entity<Panel>> inner;  // a view drawn inside this one
  int renders = 0;

  AnyElement render(Window&, Context<Panel>&) {
    ++renders;
    Div d = div().style([this](StyleRefinement& s) { box(s, 40, 40, color); });
    if (seen) d = std::move(d).child(ProbeElement{seen});
    if (inner) d = std::move(d).child(*inner);
    return into_element(std::move(d));
  }
};

}  // namespace zazi::test

XSTD_TYPE_NAME(zazi::test::Panel, "zazi::test::Panel");

namespace zazi {
namespace {

using test::HeadlessElementWindow;
using test::Panel;
using test::Seen;

struct TwoPanels {
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  std::optional<Entity<Panel>> outer, inner;

  AnyElement build(App& app) {
    if (!outer) {
      inner = app.new_entity<Panel>([&](Context<Panel>&) { return Panel{test::kBlue, seen, std::nullopt}; });
      outer = app.new_entity<Panel>([&](Context<Panel>&) { return Panel{test::kRed, nullptr, inner}; });
    }
    return into_element(*outer);
  }
};

TEST(EntityElement, DrawsUnderItsViewAndItsId) {
  TwoPanels panels;
  HeadlessElementWindow win([&](Window&, App& app) { return panels.build(app); });
  EntityId outer = panels.outer->entity_id();
  EntityId inner = panels.inner->entity_id();

  // The inner view's box lies over the outer one's top left corner.
  EXPECT_TRUE(test::near(win.rgb_at(20, 20), test::kBlueRgb)) << win.rgb_at(20, 20);

  // Request layout, prepaint and paint each see both views' ids, innermost last, and the inner
  // view as the one being drawn.
  ASSERT_EQ(panels.seen->id_stacks.size(), 3u);
  for (std::size_t phase = 0; phase < 3; ++phase) {
    const GlobalElementId& ids = panels.seen->id_stacks[phase];
    ASSERT_GE(ids.size(), 2u) << phase;
    EXPECT_EQ(ids[ids.size() - 1], ElementId(inner)) << phase;
    EXPECT_EQ(ids[ids.size() - 2], ElementId(outer)) << phase;
    EXPECT_EQ(panels.seen->views[phase], inner) << phase;
  }

  win.with_window([&](Window& w, App&) {
    const DispatchTree& tree = w.rendered_frame_.input.dispatch_tree;
    ASSERT_TRUE(tree.view_node(outer));
    ASSERT_TRUE(tree.view_node(inner));
    // The inner view's node lies under the outer view's.
    ViewPath path = tree.view_path(inner);
    ASSERT_GE(path.size(), 2u);
    EXPECT_EQ(path[path.size() - 1], inner);
    EXPECT_EQ(path[path.size() - 2], outer);
    bool recorded = false;
    for (const ViewRecord& r : w.rendered_frame_.views)
      if (r.view == inner && r.parent == outer) recorded = true;
    EXPECT_TRUE(recorded);
  });
}

// A notification of the inner view draws the window again, and the view renders its new state.
TEST(EntityElement, ANotifiedViewRendersAgain) {
  TwoPanels panels;
  HeadlessElementWindow win([&](Window&, App& app) { return panels.build(app); });
  const int before = win.app.t.update([&](App& app) { return app.read_entity(*panels.inner).renders; });
  win.app.t.update([&](App& app) {
    app.update_entity(*panels.inner, [](Panel& p, Context<Panel>& cx) {
      p.color = test::kGreen;
      cx.notify();
    });
  });
  win.frame();
  EXPECT_TRUE(test::near(win.rgb_at(20, 20), test::kGreenRgb)) << win.rgb_at(20, 20);
  EXPECT_EQ(win.app.t.update([&](App& app) { return app.read_entity(*panels.inner).renders; }), before + 1);
}

}  // namespace
}  // namespace zazi
