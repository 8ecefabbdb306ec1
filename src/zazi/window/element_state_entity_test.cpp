#include "zazi/window/element_state_entity.h"

#include <gtest/gtest.h>

#include <vector>

#include "xlog/test_capture.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

struct Check {
  bool on = false;
};

}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::Check, "zazi::window::element_state_entity_test::Check");

namespace zazi {
namespace {

// A cached child view asks for its keyed entities while it renders; `ask` says which ids. Cached,
// so only a notify of that view itself (not of an entity it read) makes it render again.
struct KeyedEntities {
  WindowTestApp w;
  std::vector<ElementId> ask = {ElementId(std::string("a"))};
  std::vector<EntityId> seen;  // every entity handed out, in order
  std::optional<Entity<Check>> last;
  int renders = 0;
  int inits = 0;
  Entity<TestView> child;
  AnyWindowHandle handle;

  KeyedEntities() {
    child = w.t.update([&](App& app) {
      return app.new_entity<TestView>([this](Context<TestView>&) {
        return TestView{[this](Window& window, App& app) {
          ++renders;
          for (const ElementId& id : ask) {
            Entity<Check> check = element_state_entity<Check>(window, id, app, [this](Window&, App&) {
              ++inits;
              return Check{};
            });
            seen.push_back(check.entity_id());
            last = check;
          }
          TestBox leaf;
          leaf.style = sized_style(10, 10);
          return AnyElement::make(std::move(leaf));
        }};
      });
    });
    handle = w.open([this](Window&, App&) {
      TestBox root;
      root.children.push_back(AnyView::cached(child, StyleRefinement{}).into_element());
      return AnyElement::make(std::move(root));
    });
  }
  void frame() { w.windows.last().request_frame(); }
  void redraw() {
    w.update_window(handle, [](Window& window, App&) { window.refresh(); });
    frame();
  }
};

TEST(ElementStateEntity, OneEntityPerIdKeptAcrossFramesAndDroppedWhenNotAsked) {
  KeyedEntities k;
  k.ask = {ElementId(std::string("a")), ElementId(std::string("a")), ElementId(std::string("b"))};
  k.seen.clear();
  k.redraw();
  ASSERT_EQ(k.seen.size(), 3u);
  EXPECT_EQ(k.seen[0], k.seen[1]);  // the same id twice in one frame: one entity
  EXPECT_NE(k.seen[0], k.seen[2]);
  EXPECT_EQ(k.inits, 2);            // "a" from the first frame, "b" now

  EntityId a = k.seen[0];
  k.seen.clear();
  k.redraw();
  EXPECT_EQ(k.seen[0], a);
  EXPECT_EQ(k.inits, 2);

  // A frame without "a" drops it; asked again later, it is a new entity.
  k.ask = {ElementId(std::string("b"))};
  k.redraw();
  k.ask = {ElementId(std::string("a"))};
  k.seen.clear();
  k.redraw();
  ASSERT_EQ(k.seen.size(), 1u);
  EXPECT_NE(k.seen[0], a);
  EXPECT_EQ(k.inits, 3);
}

TEST(ElementStateEntity, ANotifyOfTheEntityDrawsTheViewThatCreatedItAgain) {
  KeyedEntities k;
  ASSERT_EQ(k.renders, 1);
  k.frame();
  EXPECT_EQ(k.renders, 1);  // nothing changed
  EntityId id = k.seen.at(0);
  k.w.t.update([&](App& app) { app.update_entity(*k.last, [](Check& c, Context<Check>& cx) {
    c.on = true;
    cx.notify();
  }); });
  k.frame();
  EXPECT_EQ(k.renders, 2);
  EXPECT_EQ(k.seen.back(), id);  // still the same entity
  k.frame();
  EXPECT_EQ(k.renders, 2);
}

TEST(ElementStateEntity, DebugRecordsNameTheIdPathAndWhetherAnEntityWasKept) {
  xlog::testing::LogCapture capture("zazi=debug");
  KeyedEntities k;
  k.redraw();
  // Under the root view's id and the cached child's.
  const std::string path = "UniqueElementId([View(" + std::to_string(k.w.view->entity_id().as_u64()) + "), View(" +
                           std::to_string(k.child.entity_id().as_u64()) + "), Name(\"a\")])";
  EXPECT_EQ(capture.count("unique_element_id=" + path), 2u) << capture.all();
  EXPECT_EQ(capture.count("element_state.is_some=false"), 1u);
  EXPECT_EQ(capture.count("element_state.is_some=true"), 1u);
}

}  // namespace
}  // namespace zazi
