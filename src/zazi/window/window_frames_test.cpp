// Cached views and golden frames through the headless window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_internal.h"

namespace zazi {
namespace {

struct Shade {
  float lightness = 0.5f;
};
struct Tally {
  int prepaints = 0;
};

}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::Shade, "zazi::window::window_frames_test::Shade");
XSTD_TYPE_NAME(zazi::Tally, "zazi::window::window_frames_test::Tally");

namespace zazi {
namespace {

// Paints without a layout of its own (handed to deferred drawing).
struct Painter final : ElementObject {
  std::function<void(Window&)> paint_fn;
  LayoutId request_layout(Window& window, App&) override { return window.request_layout(style_default(), {}); }
  void prepaint(Window&, App&) override {}
  void paint(Window& window, App&) override { paint_fn(window); }
};

Style flex_row(float width, float height) {
  Style style = sized_style(width, height);
  style.display = Display::Flex;
  return style;
}

// A plain box of its own, the sibling that draws again while the view under test is replayed.
Entity<TestView> plain_sibling(App& app) {
  return app.new_entity<TestView>([](Context<TestView>&) {
    return TestView{[](Window&, App&) {
      TestBox box;
      box.style = sized_style(20, 20);
      return AnyElement::make(std::move(box));
    }};
  });
}

// A window whose root holds the two views cached, side by side.
AnyWindowHandle open_cached_pair(WindowTestApp& w, Entity<TestView> first, Entity<TestView> second) {
  return w.open([first, second](Window&, App&) {
    TestBox root;
    root.style = flex_row(100, 40);
    root.children.push_back(AnyView::cached(first, StyleRefinement{}).into_element());
    root.children.push_back(AnyView::cached(second, StyleRefinement{}).into_element());
    return AnyElement::make(std::move(root));
  });
}

// A view tree of two cached children; each child reads its own Shade entity.
struct CachedTree {
  WindowTestApp w;
  Entity<Shade> shades[2];
  Entity<TestView> children[2];
  int renders[2] = {0, 0};
  AnyWindowHandle handle;

  CachedTree() {
    w.t.update([&](App& app) {
      for (int i = 0; i < 2; ++i) {
        shades[i] = app.new_entity<Shade>([](Context<Shade>&) { return Shade{}; });
        children[i] = app.new_entity<TestView>([this, i](Context<TestView>&) {
          return TestView{[this, i](Window&, App& app) {
            ++renders[i];
            float l = shades[i].read(app).lightness;
            TestBox child;
            child.style = sized_style(20, 20);
            child.color = Hsla{0.6f, 0.5f, l, 1.0f};
            return AnyElement::make(std::move(child));
          }};
        });
      }
    });
    handle = w.open([this](Window&, App&) {
      TestBox root;
      root.style = flex_row(100, 40);
      for (int i = 0; i < 2; ++i) root.children.push_back(AnyView::cached(children[i], StyleRefinement{}).into_element());
      return AnyElement::make(std::move(root));
    });
  }
  std::size_t quads() {
    return *w.update_window(handle, [](Window& window, App&) { return window.rendered_frame().scene.quads().size(); });
  }
  void frame() { w.windows.last().request_frame(); }
};

TEST(CachedView, NotifiedViewRendersAgainAndItsSiblingReplays) {
  CachedTree tree;
  EXPECT_EQ(tree.renders[0], 1);
  EXPECT_EQ(tree.renders[1], 1);
  EXPECT_EQ(tree.quads(), 2u);

  tree.w.t.update([&](App& app) {
    app.update_entity(tree.shades[0], [](Shade& s, Context<Shade>&) { s.lightness = 0.2f; });
    app.notify(tree.children[0].entity_id());  // a view notifies itself when what it shows changed
  });
  tree.frame();
  EXPECT_EQ(tree.renders[0], 2);
  EXPECT_EQ(tree.renders[1], 1);  // replayed: its quad is still in the frame
  EXPECT_EQ(tree.quads(), 2u);

  // Replayed again on a frame where only the sibling changed: the replayed view stays subscribed.
  tree.w.t.update([&](App& app) {
    app.update_entity(tree.shades[1], [](Shade& s, Context<Shade>&) { s.lightness = 0.7f; });
    app.notify(tree.children[1].entity_id());
  });
  tree.frame();
  EXPECT_EQ(tree.renders[0], 2);
  EXPECT_EQ(tree.renders[1], 2);
  EXPECT_EQ(tree.quads(), 2u);

  // A refresh renders every cached view again.
  tree.w.update_window(tree.handle, [](Window& window, App&) { window.refresh(); });
  tree.frame();
  EXPECT_EQ(tree.renders[0], 3);
  EXPECT_EQ(tree.renders[1], 3);
}

// A view need not observe what it reads: a notify of an entity its last drawing read (a model, no
// view) draws it again, with what the entity holds now; its sibling, which never read it, replays.
TEST(CachedView, ViewThatReadANotifiedEntityRendersAgain) {
  CachedTree tree;
  tree.w.t.update([&](App& app) {
    app.update_entity(tree.shades[0], [](Shade& s, Context<Shade>& cx) {
      s.lightness = 0.2f;
      cx.notify();
    });
  });
  tree.frame();
  EXPECT_EQ(tree.renders[0], 2);
  EXPECT_EQ(tree.renders[1], 1);
  auto lightness = *tree.w.update_window(tree.handle, [](Window& window, App&) {
    std::vector<float> out;
    for (const Quad& q : window.rendered_frame().scene.quads()) out.push_back(q.fill.color.l);
    return out;
  });
  EXPECT_THAT(lightness, ::testing::UnorderedElementsAre(::testing::FloatEq(0.2f), ::testing::FloatEq(0.5f)));
}

TEST(CachedView, ElementStateOfAReplayedViewSurvives) {
  CachedTree tree;
  // After two replays of view 1 its cache entry (element state) is still there: a notify of
  // view 0 alone keeps rendering only view 0.
  for (int round = 0; round < 2; ++round) {
    tree.w.t.update([&](App& app) { app.notify(tree.children[0].entity_id()); });
    tree.frame();
  }
  EXPECT_EQ(tree.renders[0], 3);
  EXPECT_EQ(tree.renders[1], 1);
}

// A state kept by an element inside a cached view lives on while the view is replayed: drawn
// again after replays, the element finds what it kept when it last drew.
TEST(CachedView, StatesInsideAReplayedViewSurviveItsReplays) {
  WindowTestApp w;
  Entity<TestView> counted, other;
  std::vector<int> seen;
  w.t.update([&](App& app) {
    counted = app.new_entity<TestView>([&](Context<TestView>&) {
      return TestView{[&](Window&, App&) {
        TestBox box;
        box.style = sized_style(20, 20);
        box.on_prepaint = [&](Window& window, App&) {
          window.with_element_id(ElementId("counter"), [&](const GlobalElementId& id, Window& win) {
            win.with_element_state<Tally>(id, [&](std::optional<Tally> kept, Window&) {
              Tally t = kept.value_or(Tally{});
              seen.push_back(++t.prepaints);
              return std::pair<int, Tally>(0, t);
            });
          });
        };
        return AnyElement::make(std::move(box));
      }};
    });
    other = plain_sibling(app);
  });
  const AnyWindowHandle handle = open_cached_pair(w, counted, other);
  for (int round = 0; round < 3; ++round) {
    w.t.update([&](App& app) { app.notify(other.entity_id()); });
    w.windows.last().request_frame();
  }
  EXPECT_EQ(seen, std::vector<int>{1}) << "replayed, not drawn again";
  w.t.update([&](App& app) { app.notify(counted.entity_id()); });
  w.windows.last().request_frame();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  (void)handle;
}

// Registers its bounds as a part of the window's frame, as a title bar's caption buttons do.
struct WindowControlBox final : ElementObject {
  TitleBarArea area = TitleBarArea::Close;
  LayoutId layout_id;
  Hitbox hitbox;
  LayoutId request_layout(Window& window, App&) override {
    layout_id = window.request_layout(sized_style(20, 20), {});
    return layout_id;
  }
  void prepaint(Window& window, App&) override { hitbox = window.insert_hitbox(window.layout_bounds(layout_id)); }
  void paint(Window& window, App&) override { window.insert_window_control_hitbox(area, hitbox); }
};

// The platform asks which part of the frame lies under the pointer; a cached view replayed on a
// frame where only its sibling drew again still answers, once per control.
TEST(CachedView, ReplayedViewKeepsItsWindowControls) {
  WindowTestApp w;
  Entity<TestView> controls, other;
  int renders = 0;
  w.t.update([&](App& app) {
    controls = app.new_entity<TestView>([&](Context<TestView>&) {
      return TestView{[&](Window&, App&) {
        ++renders;
        return AnyElement::make(WindowControlBox{});
      }};
    });
    other = plain_sibling(app);
  });
  AnyWindowHandle handle = open_cached_pair(w, controls, other);
  HeadlessWindowControl& control = w.windows.last();
  MouseMoveEvent move;
  move.position = {Pixels(10), Pixels(10)};
  control.simulate_input(move);
  control.request_frame();
  EXPECT_EQ(control.callbacks.hit_test_title_bar(), TitleBarArea::Close);
  for (int round = 0; round < 2; ++round) {
    w.t.update([&](App& app) { app.notify(other.entity_id()); });
    control.request_frame();
    EXPECT_EQ(control.callbacks.hit_test_title_bar(), TitleBarArea::Close) << round;
    EXPECT_EQ(*w.update_window(handle, [](Window& window, App&) { return window.rendered_frame().window_control_hitboxes.size(); }),
              1u)
        << round;
  }
  EXPECT_EQ(renders, 1);
}

// Each event reaches the listeners of its own kind and those of every kind, capture first in paint
// order and bubble back, whether the view that registered them drew that frame or was replayed
// (beside a sibling that drew again), and again after the replay.
TEST(CachedView, EventsReachTheListenersOfTheirKindDrawnOrReplayed) {
  WindowTestApp w;
  Entity<TestView> listening, other;
  std::vector<std::string> calls;
  int renders = 0;
  w.t.update([&](App& app) {
    listening = app.new_entity<TestView>([&](Context<TestView>&) {
      return TestView{[&](Window&, App&) {
        ++renders;
        TestBox box;
        box.style = sized_style(20, 20);
        box.on_paint = [&](Window& window, App&) {
          auto note = [&](const char* name, DispatchPhase phase) {
            calls.push_back(std::string(name) + (phase == DispatchPhase::Capture ? " capture" : " bubble"));
          };
          window.on_mouse_event<MouseDownEvent>([note](const MouseDownEvent&, DispatchPhase p, Window&, App&) { note("down", p); });
          window.on_any_mouse_event([note](const InputEvent&, DispatchPhase p, Window&, App&) { note("any", p); });
          window.on_mouse_event<ScrollWheelEvent>([note](const ScrollWheelEvent&, DispatchPhase p, Window&, App&) { note("wheel", p); });
          window.on_mouse_event<MouseMoveEvent>([note](const MouseMoveEvent&, DispatchPhase p, Window&, App&) { note("move", p); });
        };
        return AnyElement::make(std::move(box));
      }};
    });
    other = plain_sibling(app);
  });
  open_cached_pair(w, listening, other);
  HeadlessWindowControl& control = w.windows.last();
  const geometry::Point<Pixels> at{Pixels(10), Pixels(10)};
  struct Case {
    InputEvent event;
    std::vector<std::string> calls;
  };
  MouseDownEvent down;
  down.position = at;
  ScrollWheelEvent wheel;
  wheel.position = at;
  MouseUpEvent up;
  up.position = at;
  const std::vector<Case> cases{
      {down, {"down capture", "any capture", "any bubble", "down bubble"}},
      {wheel, {"any capture", "wheel capture", "wheel bubble", "any bubble"}},
      {MouseMoveEvent{at, std::nullopt, Modifiers{}}, {"any capture", "move capture", "move bubble", "any bubble"}},
      {up, {"any capture", "any bubble"}},
  };
  for (int round = 0; round < 3; ++round) {
    if (round > 0) {
      w.t.update([&](App& app) { app.notify(other.entity_id()); });
      control.request_frame();
    }
    for (const Case& c : cases) {
      calls.clear();
      control.simulate_input(c.event);
      EXPECT_EQ(calls, c.calls) << "round " << round << ", event " << c.event.index();
    }
  }
  EXPECT_EQ(renders, 1);  // rounds 1 and 2 replayed it
}

// A 20 × 20 quad patchable by the Shade entity `owner`: its lightness is the fill's (painted at 0.5
// opacity); a negative one cannot be patched.
struct PatchedBox final : ElementObject {
  Entity<Shade> owner;
  float lightness = 0.5f;
  LayoutId layout_id;
  LayoutId request_layout(Window& window, App&) override {
    layout_id = window.request_layout(sized_style(20, 20), {});
    return layout_id;
  }
  void prepaint(Window&, App&) override {}
  void paint(Window& window, App&) override {
    const geometry::Bounds<Pixels> bounds = window.layout_bounds(layout_id);
    window.with_element_opacity(0.5f, [&](Window& w) {
      w.paint_patchable_quad(owner.entity_id(), fill(bounds, Hsla{0.6f, 0.5f, lightness, 1.0f}),
                             [weak = owner.downgrade()](App& app) -> std::optional<Background> {
                               const float l = weak.upgrade()->read(app).lightness;
                               if (l < 0.0f) return std::nullopt;
                               return background_solid(Hsla{0.6f, 0.5f, l, 1.0f});
                             });
    });
  }
};

// Cached views of a patched box (over a backdrop) and of a plain one, each counting its renders.
struct PatchedTree {
  WindowTestApp w;
  Entity<Shade> shades[2];
  Entity<TestView> children[2];
  int renders[2] = {0, 0};
  AnyWindowHandle handle;

  PatchedTree() {
    w.t.update([&](App& app) {
      for (int i = 0; i < 2; ++i) {
        shades[i] = app.new_entity<Shade>([](Context<Shade>&) { return Shade{}; });
        children[i] = app.new_entity<TestView>([this, i](Context<TestView>&) {
          return TestView{[this, i](Window&, App& app) {
            ++renders[i];
            const float l = shades[i].read(app).lightness;
            if (i == 1) {
              TestBox plain;
              plain.style = sized_style(20, 20);
              plain.color = Hsla{0.3f, 0.5f, l, 1.0f};
              return AnyElement::make(std::move(plain));
            }
            TestBox backdrop;
            backdrop.style = sized_style(20, 20);
            backdrop.color = Hsla{0.0f, 0.8f, 0.5f, 1.0f};
            PatchedBox patched;
            patched.owner = shades[0];
            patched.lightness = l;
            backdrop.children.push_back(AnyElement::make(std::move(patched)));
            return AnyElement::make(std::move(backdrop));
          }};
        });
      }
    });
    handle = w.open(
        [this](Window&, App&) {
          TestBox root;
          root.style = flex_row(60, 30);
          root.color = Hsla{0.0f, 0.0f, 0.9f, 1.0f};
          StyleRefinement slot;
          slot.size.width = slot.size.height = geometry::Length(Pixels(20));
          for (int i = 0; i < 2; ++i) root.children.push_back(AnyView::cached(children[i], slot).into_element());
          return AnyElement::make(std::move(root));
        },
        60, 30);
    frame();
  }
  void shade(int i, float lightness) {
    w.t.update([&](App& app) {
      app.update_entity(shades[i], [&](Shade& s, Context<Shade>& cx) {
        s.lightness = lightness;
        cx.notify();
      });
    });
  }
  void frame() { w.windows.last().request_frame(); }
  std::uint64_t patched() { return *w.update_window(handle, [](Window& window, App&) { return window.patched_frame_count(); }); }
  RgbaImage image() { return *w.windows.last().read_frame(); }
  // The presented frame against the same frame drawn whole.
  void expect_as_drawn_whole(const std::string& step) {
    const RgbaImage shown = image();
    w.windows.last().request_frame(FrameRequest{.forced = true});
    const ImageDifference d = compare_images(shown, image(), 0);
    EXPECT_EQ(d.pixels_over_tolerance, 0u) << step << ": largest channel difference " << d.max_channel_difference;
  }
};

// Notifying only a quad's owner sets the quad's fill in the last frame: nothing renders and the
// pixels are those of the frame drawn whole. The quad stays patchable after frames that replay its
// view; a change its owner cannot patch, or another entity notified beside it, draws whole.
TEST(PatchableQuad, AnOwnersChangeAloneIsPatchedIntoTheLastFrame) {
  PatchedTree tree;
  const int base[2] = {tree.renders[0], tree.renders[1]};
  const RgbaImage first = tree.image();
  const std::uint8_t before = first.pixel(10, 10)[2];
  tree.shade(0, 0.2f);
  tree.frame();
  EXPECT_EQ(tree.patched(), 1u);
  EXPECT_EQ(tree.renders[0], base[0]);
  EXPECT_EQ(tree.renders[1], base[1]);
  EXPECT_NE(tree.image().pixel(10, 10)[2], before) << "the patched quad's pixels changed";
  tree.expect_as_drawn_whole("patched once");

  // The sibling's change draws a frame that replays the patched view; the patch still applies.
  const int rendered = tree.renders[0];
  tree.shade(1, 0.7f);
  tree.frame();
  EXPECT_EQ(tree.renders[0], rendered) << "replayed";
  EXPECT_EQ(tree.patched(), 1u);
  tree.shade(0, 0.8f);
  tree.frame();
  EXPECT_EQ(tree.patched(), 2u) << "patched through a replay";
  EXPECT_EQ(tree.renders[0], rendered);
  tree.expect_as_drawn_whole("patched after a replay");

  struct Case {
    const char* name;
    float owner, sibling;  // NaN: not notified
  };
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (const Case& c : {Case{"an unpatchable change", -1.0f, none}, Case{"with the sibling", 0.3f, 0.4f}}) {
    const std::uint64_t patches = tree.patched();
    const int renders = tree.renders[0] + tree.renders[1];
    if (!std::isnan(c.owner)) tree.shade(0, c.owner);
    if (!std::isnan(c.sibling)) tree.shade(1, c.sibling);
    tree.frame();
    EXPECT_EQ(tree.patched(), patches) << c.name;
    EXPECT_GT(tree.renders[0] + tree.renders[1], renders) << c.name;
    tree.shade(0, 0.5f);
    tree.frame();
  }
}

struct GoldenCase {
  std::string name;
  float scale;
};

class WindowGolden : public ::testing::TestWithParam<GoldenCase> {};

// A small tree: a backdrop, two children in a row, one clipped by a content mask and dimmed by
// an opacity scope, and a deferred box drawn above its later sibling.
TEST_P(WindowGolden, SmallTree) {
  const GoldenCase& c = GetParam();
  WindowTestApp w;
  w.open(
      [](Window&, App&) {
        TestBox a;
        a.style = sized_style(40, 40);
        a.color = Hsla{0.0f, 0.8f, 0.5f, 1.0f};
        TestBox b;
        b.style = sized_style(40, 40);
        b.color = Hsla{0.6f, 0.8f, 0.5f, 1.0f};
        b.on_paint = [](Window& window, App&) {
          ContentMask mask{{{Pixels(50), Pixels(10)}, {Pixels(20), Pixels(20)}}};
          window.with_content_mask(mask, [](Window& window) {
            window.with_element_opacity(0.5f, [](Window& window) {
              window.paint_quad(fill({{Pixels(40), Pixels(0)}, {Pixels(40), Pixels(40)}}, Hsla{0.33f, 0.8f, 0.4f, 1.0f}));
            });
          });
        };
        b.on_prepaint = [](Window& window, App&) {
          Painter over;
          over.paint_fn = [](Window& window) {
            window.paint_quad(outline({{Pixels(30), Pixels(20)}, {Pixels(30), Pixels(15)}},
                                      Hsla{0.15f, 1.0f, 0.5f, 1.0f}, Pixels(2)));
          };
          window.defer_draw(AnyElement::make(std::move(over)), {}, 0);
        };
        TestBox root;
        root.style = flex_row(120, 60);
        root.color = Hsla{0.0f, 0.0f, 0.9f, 1.0f};
        root.children.push_back(AnyElement::make(std::move(a)));
        root.children.push_back(AnyElement::make(std::move(b)));
        return AnyElement::make(std::move(root));
      },
      120, 60);
  auto& control = w.windows.last();
  if (c.scale != 1.0f) control.simulate_scale_factor(c.scale);
  control.request_frame();  // the first frame waits for its present
  auto image = control.read_frame();
  ASSERT_TRUE(image) << image.error().debug_text();
  auto checked = check_golden(*image, golden_frame_path(std::string("window_") + c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, WindowGolden,
                         ::testing::Values(GoldenCase{"small_tree", 1.0f}, GoldenCase{"small_tree_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zazi
