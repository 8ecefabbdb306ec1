/*
 * Drives real windows over a headless platform and checks what they draw, keep, dispatch and
 * present. A test opens a window through WindowTestApp, changes something inside an update, then
 * asks the platform control for a frame and compares counters, logs or the rendered frame. Opening
 * already draws once, so counts start from that first draw. Callbacks given to a window write into
 * locals of the test, which therefore have to outlive the window's use of them. Some tests skip
 * the window and work on a Frame or on the element state keys directly.
 */
#include "zazi/window/window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "zazi/app/system_window_tab.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_internal.h"

namespace zazi {
namespace {

using ::testing::ElementsAre;

struct Counter {
  int value = 0;
};
// Counts the frames in which the state was used, so a value of 0 shows that it was started anew.
struct Remembered {
  int frames = 0;
};

}  // namespace
}  // namespace zazi

// The names are registered at global scope, which is why both namespaces close here and open again
// below.
XSTD_TYPE_NAME(zazi::Counter, "zazi::window::window_test::Counter");
XSTD_TYPE_NAME(zazi::Remembered, "zazi::window::window_test::Remembered");

namespace zazi {
namespace {

// An element that lays nothing out of its own: for draws handed over without a place in the tree.
struct Probe final : ElementObject {
  // Either hook may stay empty: each is tested before its call, because calling an empty
  // std::function throws.
  std::function<void(Window&, App&)> on_prepaint;
  std::function<void(Window&, App&)> on_paint;
  LayoutId request_layout(Window& window, App&) override { return window.request_layout(style_default(), {}); }
  void prepaint(Window& window, App& app) override {
    if (on_prepaint) on_prepaint(window, app);
  }
  void paint(Window& window, App& app) override {
    if (on_paint) on_paint(window, app);
  }
};

Hsla red() { return Hsla{0.0f, 1.0f, 0.5f, 1.0f}; }

// Without a color the box leaves no quad in the scene. The caret test relies on that to tell one
// frame from the next by the number of quads.
AnyElement box(Style style, std::optional<Hsla> color = std::nullopt, std::vector<AnyElement> children = {}) {
  TestBox b;
  b.style = std::move(style);
  b.color = color;
  b.children = std::move(children);
  return AnyElement::make(std::move(b));
}

TEST(WindowOpen, DefaultsAndFirstFrame) {
  WindowTestApp w;
  int renders = 0;
  AnyWindowHandle handle = w.open([&](Window&, App&) {
    ++renders;
    return box(sized_style(50, 20), red());
  });
  EXPECT_EQ(renders, 1);  // drawn once before open_window returns
  // The facts are copied out as a tuple because the window is only reachable inside the update.
  // After opening, the window is clean yet still has to present: the first draw has been made but
  // not shown.
  auto facts = w.update_window(handle, [](Window& window, App&) {
    return std::tuple(window.rem_size().value, window.element_opacity(), window.viewport_size().width.value,
                      window.rendered_frame().scene.quads().size(), window.dirty(), window.needs_present());
  });
  ASSERT_TRUE(facts);
  EXPECT_EQ(*facts, std::tuple(16.0f, 1.0f, 200.0f, std::size_t{1}, false, true));
  w.windows.last().request_frame();
  EXPECT_EQ(renders, 1);  // clean: presents without drawing
  EXPECT_EQ(w.windows.last().presented_frames, 1u);
}

TEST(WindowOpen, BoundsWithoutDisplaysAndOffEveryDisplay) {
  WindowTestApp w;
  // No bounds: the origin at 1024 x 768.
  w.t.update([](App& app) {
    // The builder's bounds are left unset, so the size checked below is the fallback of
    // open_window itself.
    auto builder = WindowBuilder::for_root<TestView>([](Window&, App& app) {
      return AnyView::from(app.new_entity<TestView>([](Context<TestView>&) {
        return TestView{[](Window&, App&) { return box(style_default()); }};
      }));
    });
    ASSERT_TRUE(open_window(app, std::move(builder)));
  });
  EXPECT_EQ(w.windows.last().params.bounds,
            (geometry::Bounds<Pixels>{{Pixels(0), Pixels(0)}, {Pixels(1024), Pixels(768)}}));
}

TEST(WindowOpen, TheBuildersFocusAndMoveFlagsReachThePlatformWindow) {
  // The two flags get opposite values in both rounds, so swapping them, or copying one into both
  // fields, would fail the test.
  for (bool flag : {false, true}) {
    WindowTestApp w;
    w.t.update([&](App& app) {
      auto builder = WindowBuilder::for_root<TestView>([](Window&, App& app) {
        return AnyView::from(app.new_entity<TestView>([](Context<TestView>&) {
          return TestView{[](Window&, App&) { return box(style_default()); }};
        }));
      });
      builder.is_focused = flag;
      builder.is_movable_by_window_background = !flag;
      ASSERT_TRUE(open_window(app, std::move(builder)));
    });
    EXPECT_EQ(w.windows.last().params.is_focused, flag);
    EXPECT_EQ(w.windows.last().params.is_movable_by_window_background, !flag);
  }
}

TEST(WindowOpen, FailedOpenLeavesNothing) {
  WindowTestApp w;
  w.windows.fail_next_open = Error("no display");
  w.t.update([](App& app) {
    // The root callback has to return a view to compile, but it must never run: the platform
    // window fails first, and ADD_FAILURE reports it if the order changes.
    auto result = open_window(app, WindowBuilder::for_root<TestView>([](Window&, App&) -> AnyView {
      ADD_FAILURE() << "root built for a window that failed to open";
      return {};
    }));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "no display");
    // A failed open must also undo its bookkeeping: no handle is listed and no window id stays
    // live.
    EXPECT_TRUE(window_handles(app).empty());
    EXPECT_EQ(app.window_ids()->live_count(), 0u);
  });
}

// A view reading an entity draws again when the entity notifies; a notify during the draw is not lost.
TEST(WindowFrames, NotifyInvalidatesAndNotifyDuringDrawDrawsAgain) {
  WindowTestApp w;
  std::optional<Entity<Counter>> counter;
  w.t.update([&](App& app) { counter = app.new_entity<Counter>([](Context<Counter>&) { return Counter{}; }); });
  std::optional<Entity<Counter>> unrelated;
  w.t.update([&](App& app) { unrelated = app.new_entity<Counter>([](Context<Counter>&) { return Counter{}; }); });
  int renders = 0;
  bool notify_while_drawing = false;
  AnyWindowHandle handle = w.open([&](Window&, App& app) {
    ++renders;
    // Reading the entity while rendering is what ties the view to it. The unrelated counter is
    // never read here, so its notify leaves the window clean.
    int v = counter->read(app).value;
    if (notify_while_drawing) {
      // Cleared before notifying so that only one draw does it. Left set, every draw would make
      // the window dirty again and the count would not settle at 4.
      notify_while_drawing = false;
      app.notify(counter->entity_id());
    }
    // The width carries the value into the scene: after the update to 5 the quad is 10 + 5 = 15
    // wide, which proves that the new frame was drawn from the new value.
    return box(sized_style(10.0f + static_cast<float>(v), 10), red());
  });
  auto& control = w.windows.last();

  // A frame requested after this notify may present, but it must not render.
  w.t.update([&](App& app) { app.notify(unrelated->entity_id()); });
  control.request_frame();
  EXPECT_EQ(renders, 1);

  w.t.update([&](App& app) {
    app.update_entity(*counter, [](Counter& c, Context<Counter>& cx) {
      c.value = 5;
      cx.notify();
    });
  });
  control.request_frame();
  EXPECT_EQ(renders, 2);
  auto width = w.update_window(handle, [](Window& window, App&) {
    return window.rendered_frame().scene.quads().at(0).bounds.size.width.value;
  });
  EXPECT_EQ(*width, 15.0f);

  notify_while_drawing = true;
  // The refresh forces the third draw, and the flag makes that draw notify the counter it has just
  // read. The request after it draws a fourth time, and the last one finds the window clean.
  w.update_window(handle, [](Window& window, App&) { window.refresh(); });
  control.request_frame();
  EXPECT_EQ(renders, 3);
  control.request_frame();  // the notify inside the third draw made the window dirty again
  EXPECT_EQ(renders, 4);
  control.request_frame();
  EXPECT_EQ(renders, 4);
}

TEST(WindowFrames, RefreshDuringDrawDoesNothing) {
  WindowTestApp w;
  AnyWindowHandle handle = w.open([&](Window& window, App&) {
    // A refresh that counted during the draw would leave the window dirty after each frame, and it
    // would then redraw without end.
    window.refresh();
    return box(sized_style(10, 10));
  });
  auto dirty = w.update_window(handle, [](Window& window, App&) { return window.dirty(); });
  EXPECT_FALSE(*dirty);
}

TEST(ElementState, CarriedAcrossFramesAndDroppedWhenUnused) {
  WindowTestApp w;
  bool draw_stateful = true;
  std::vector<int> seen;
  AnyWindowHandle handle = w.open([&](Window&, App&) {
    TestBox root;
    root.style = sized_style(10, 10);
    root.on_prepaint = [&](Window& window, App&) {
      if (!draw_stateful) return;
      window.with_element_id(ElementId("a"), [&](const GlobalElementId& id, Window& window) {
        // The callback receives the state of the previous use, or nothing, and returns a pair: a
        // result for the caller, here an unused 0, and the state to keep for the next use.
        window.with_element_state<Remembered>(id, [&](std::optional<Remembered> previous, Window&) {
          Remembered next = previous.value_or(Remembered{});
          seen.push_back(next.frames);
          ++next.frames;
          return std::pair<int, Remembered>(0, next);
        });
      });
    };
    return AnyElement::make(std::move(root));
  });
  // The refresh is needed because a clean window answers a frame request without drawing, and then
  // no state would be touched.
  auto redraw = [&] {
    w.update_window(handle, [](Window& window, App&) { window.refresh(); });
    w.windows.last().request_frame();
  };
  redraw();
  redraw();
  // The draw at opening finds nothing, records 0 and stores 1; the first redraw records 1 and
  // stores 2; the second records 2.
  EXPECT_THAT(seen, ElementsAre(0, 1, 2));
  draw_stateful = false;
  // State survives only from one drawn frame to the next. This draw skips the element, so the
  // following one starts from 0 again instead of 3.
  redraw();  // not used in this frame: dropped
  draw_stateful = true;
  redraw();
  EXPECT_THAT(seen, ElementsAre(0, 1, 2, 0));
}

TEST(ElementState, SameIdUnderOtherParentsAndOtherTypesAreApart) {
  WindowTestApp w;
  std::vector<int> seen;
  w.open([&](Window&, App&) {
    TestBox root;
    root.style = sized_style(10, 10);
    root.on_prepaint = [&](Window& window, App&) {
      // Records the earlier value before storing the new one; -1 marks that there was none.
      auto use = [&](const GlobalElementId& id, int start) {
        window.with_element_state<Remembered>(id, [&](std::optional<Remembered> previous, Window&) {
          seen.push_back(previous ? previous->frames : -1);
          return std::pair<int, Remembered>(0, Remembered{start});
        });
      };
      // The inner parameter w is the window and hides the WindowTestApp of the same name.
      window.with_element_id(ElementId("p"), [&](const GlobalElementId&, Window& w) {
        w.with_element_id(ElementId("x"), [&](const GlobalElementId& id, Window&) { use(id, 1); });
      });
      window.with_element_id(ElementId("q"), [&](const GlobalElementId&, Window& w) {
        w.with_element_id(ElementId("x"), [&](const GlobalElementId& id, Window&) { use(id, 2); });
        // Same key again in one frame: sees what the first call stored.
        w.with_element_id(ElementId("x"), [&](const GlobalElementId& id, Window&) { use(id, 3); });
        // Another state type under the same id is a state of its own.
        w.with_element_id(ElementId("x"), [&](const GlobalElementId& id, Window& w) {
          w.with_element_state<Counter>(id, [&](std::optional<Counter> previous, Window&) {
            seen.push_back(previous ? previous->value : -1);
            return std::pair<int, Counter>(0, Counter{9});
          });
        });
      });
    };
    return AnyElement::make(std::move(root));
  });
  // In order: x under p is new, x under q is new, the second use of x under q sees the 2 stored
  // just before, and the Counter under that same path is new although a Remembered is there.
  EXPECT_THAT(seen, ElementsAre(-1, -1, 2, -1));
}

// The window hashes its id stack as it grows; however the stack was built (ids pushed in scopes, a
// deferred draw's stack set whole, in prepaint or paint), a state is kept under the key of its
// path, found again in the next frame, and found by a key made afresh of the same path.
TEST(ElementState, KeptUnderItsPathHoweverTheIdStackWasBuilt) {
  using Use = std::function<void(Window&)>;
  // One way of building the id stack. The path holds only the ids that reach pushes itself;
  // whatever the window puts in front of them is not listed.
  struct Case {
    const char* name;
    GlobalElementId path;
    // Reaches the path inside the root's prepaint (or has it reached later) and calls use there.
    std::function<void(Window&, const Use&)> reach;
  };
  // The element is drawn after the scope of d has closed, so its path is right only if the
  // deferred draw brings back the stack it was deferred with. The use callback is captured by
  // value because the probe runs after reach has returned.
  auto deferred = [](bool in_paint) {
    return [in_paint](Window& window, const Use& use) {
      window.with_element_id(ElementId("d"), [&](const GlobalElementId&, Window& w) {
        Probe probe;
        (in_paint ? probe.on_paint : probe.on_prepaint) = [use](Window& ww, App&) {
          ww.with_element_id(ElementId("e"), [&](const GlobalElementId&, Window& www) { use(www); });
        };
        w.defer_draw(AnyElement::make(std::move(probe)), {}, 0);
      });
    };
  };
  const std::vector<Case> cases{
      {"nested scopes", {ElementId("a"), ElementId("b"), ElementId(std::uint64_t{3})},
       [](Window& window, const Use& use) {
         window.with_element_id(ElementId("a"), [&](const GlobalElementId&, Window& w) {
           w.with_element_id(ElementId("b"), [&](const GlobalElementId&, Window& ww) {
             ww.with_element_id(ElementId(std::uint64_t{3}), [&](const GlobalElementId&, Window& www) { use(www); });
           });
         });
       }},
      {"after a sibling scope closed", {ElementId("a"), ElementId("c")},
       [](Window& window, const Use& use) {
         // Closing b must take the stack and its hash back to a; otherwise c would be kept under a
         // key that a fresh one for a, c does not match.
         window.with_element_id(ElementId("a"), [&](const GlobalElementId&, Window& w) {
           w.with_element_id(ElementId("b"), [](const GlobalElementId&, Window&) {});
           w.with_element_id(ElementId("c"), [&](const GlobalElementId&, Window& ww) { use(ww); });
         });
       }},
      {"deferred, prepaint", {ElementId("d"), ElementId("e")}, deferred(false)},
      {"deferred, paint", {ElementId("d"), ElementId("e")}, deferred(true)},
  };
  for (const Case& c : cases) {
    WindowTestApp w;
    std::vector<int> seen;
    GlobalElementId used;  // the whole path, under the root view's id
    const Use use = [&](Window& window) {
      // Copies the stack, since it changes again as soon as the scopes close. The copy is used
      // after the frames to build a key from scratch.
      used = window.element_id_stack();
      window.with_element_state<Remembered>(window.element_id_stack(), [&](std::optional<Remembered> previous, Window&) {
        Remembered next = previous.value_or(Remembered{});
        // The postfix increment records the old count and leaves the new one in next, which is
        // then stored.
        seen.push_back(next.frames++);
        return std::pair<int, Remembered>(0, next);
      });
    };
    AnyWindowHandle handle = w.open([&](Window&, App&) {
      TestBox root;
      root.style = sized_style(10, 10);
      root.on_prepaint = [&](Window& window, App&) { c.reach(window, use); };
      return AnyElement::make(std::move(root));
    });
    // Two redraws after the draw at opening make three uses, hence 0, 1, 2. A state kept under a
    // wrong key would show up as a repeated 0.
    for (int frame = 0; frame < 2; ++frame) {
      w.update_window(handle, [](Window& window, App&) { window.refresh(); });
      w.windows.last().request_frame();
    }
    EXPECT_THAT(seen, ElementsAre(0, 1, 2)) << c.name;
    // Checked with ASSERT because the next line steps back from the end by the length of the path,
    // which would leave the vector if the used path were shorter.
    ASSERT_GE(used.size(), c.path.size()) << c.name;
    // Only the tail is compared, as the root view's id comes before the case's own ids.
    EXPECT_TRUE(std::equal(c.path.begin(), c.path.end(), used.end() - static_cast<std::ptrdiff_t>(c.path.size()))) << c.name;
    auto found = w.update_window(handle, [&](Window& window, App&) {
      // This key is made from the finished path and not from the growing stack, so finding it
      // shows that both ways of hashing agree.
      return window.rendered_frame().element_states.contains(ElementStateKey(used, type_id<Remembered>()));
    });
    EXPECT_TRUE(*found) << c.name;
  }
}

// A state goes back where it was lent from: states taken while it is out (enough to grow the
// frame's map several times over, new or carried from the last frame) leave it and each other whole.
TEST(ElementState, NestedStatesWhileOneIsLentAreAllKept) {
  // One inner state is the plain case; 700 make the map grow while the outer state is out, so any
  // position remembered from before the growth would no longer hold.
  for (int inner : {1, 700}) {
    WindowTestApp w;
    std::vector<int> outer_seen;
    int inner_wrong = 0;
    AnyWindowHandle handle = w.open([&](Window&, App&) {
      TestBox root;
      root.style = sized_style(10, 10);
      root.on_prepaint = [&](Window& window, App&) {
        window.with_element_id(ElementId("outer"), [&](const GlobalElementId& id, Window& window) {
          window.with_element_state<Remembered>(id, [&](std::optional<Remembered> previous, Window& w) {
            Remembered next = previous.value_or(Remembered{});
            outer_seen.push_back(next.frames);
            for (int i = 0; i < inner; ++i) {
              w.with_element_id(ElementId(static_cast<std::uint64_t>(i)), [&](const GlobalElementId& inner_id, Window& w) {
                w.with_element_state<Counter>(inner_id, [&](std::optional<Counter> was, Window&) {
                  // Each inner state holds its index plus the frame number. For i = 5 the frames
                  // store 5, 6 and 7, so in frame 2 the previous value must be 5 + 2 - 1 = 6. In
                  // the first frame there is no earlier value to compare.
                  if (was && was->value != i + next.frames - 1) ++inner_wrong;
                  return std::pair<int, Counter>(0, Counter{i + next.frames});
                });
              });
            }
            // Raised only after the loop, because the inner callbacks use it as the number of the
            // current frame.
            ++next.frames;
            return std::pair<int, Remembered>(0, next);
          });
        });
      };
      return AnyElement::make(std::move(root));
    });
    for (int frame = 0; frame < 2; ++frame) {
      w.update_window(handle, [](Window& window, App&) { window.refresh(); });
      w.windows.last().request_frame();
    }
    EXPECT_THAT(outer_seen, ElementsAre(0, 1, 2)) << inner << " inner states";
    EXPECT_EQ(inner_wrong, 0) << inner << " inner states";
  }
}

// Deferred draws paint above the tree: lower priority first, equal priorities in deferral order.
TEST(DeferredDraw, OrderedByPriorityThenInsertion) {
  WindowTestApp w;
  std::vector<std::string> painted;
  // The tag is copied into the callback, which runs at paint time, long after this function has
  // returned; the log is shared by reference.
  auto tagged = [&](std::string tag) {
    Probe b;
    b.on_paint = [&painted, tag](Window&, App&) { painted.push_back(tag); };
    return AnyElement::make(std::move(b));
  };
  w.open([&](Window&, App&) {
    TestBox root;
    root.style = sized_style(50, 50);
    root.on_prepaint = [&](Window& window, App&) {
      // The draws are deferred out of priority order, and two of them share priority 1, so neither
      // plain insertion order nor an unstable sort is sure to give the expected log.
      window.defer_draw(tagged("p1-first"), {Pixels(1), Pixels(1)}, 1);
      window.defer_draw(tagged("p0"), {Pixels(2), Pixels(2)}, 0);
      window.defer_draw(tagged("p1-second"), {Pixels(3), Pixels(3)}, 1);
    };
    root.on_paint = [&](Window&, App&) { painted.push_back("root"); };
    return AnyElement::make(std::move(root));
  });
  EXPECT_THAT(painted, ElementsAre("root", "p0", "p1-first", "p1-second"));
}

TEST(DeferredDrawDeathTest, DeferringWhileDeferredDrawsPrepaintStops) {
  // In this style the death test's child process runs the test binary anew instead of continuing
  // after a fork, which matters when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        WindowTestApp w;
        w.open([&](Window&, App&) {
          TestBox root;
          root.style = sized_style(50, 50);
          root.on_prepaint = [](Window& window, App&) {
            // The outer probe is deferred during the normal prepaint, which is allowed. Its own
            // prepaint runs while the deferred draws are being handled, and there a further
            // defer_draw ends the process with the message matched below.
            Probe inner;
            inner.on_prepaint = [](Window& window, App&) { window.defer_draw(AnyElement::make(Probe{}), {}, 0); };
            window.defer_draw(AnyElement::make(std::move(inner)), {}, 0);
          };
          return AnyElement::make(std::move(root));
        });
      },
      "cannot call defer_draw during deferred drawing");
}

TEST(ElementStateDeathTest, Messages) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Everything happens inside the function because the window draws while opening: the process has
  // to die within open, in the child that EXPECT_DEATH starts.
  auto scenario = [](int which) {
    WindowTestApp w;
    w.open([which](Window&, App&) {
      TestBox root;
      root.style = sized_style(10, 10);
      root.on_prepaint = [which](Window& window, App&) {
        GlobalElementId id{ElementId("a")};
        if (which == 1) {
          // The outer callback still holds the state when the inner call asks for the same id and
          // type. It is out on loan, so there is nothing valid to hand over a second time.
          window.with_element_state<Remembered>(id, [&](std::optional<Remembered>, Window& w) {
            w.with_element_state<Remembered>(id, [](std::optional<Remembered>, Window&) {
              return std::pair<int, Remembered>(0, Remembered{});
            });
            return std::pair<int, Remembered>(0, Remembered{});
          });
        } else {
          // The id is optional here, and so is the state returned. Since an id is given, the
          // callback owes a state for it; returning none is what stops the process.
          window.with_optional_element_state<Remembered>(&id, [](Window::ElementStateSlot<Remembered>, Window&) {
            return std::pair<int, std::optional<Remembered>>(0, std::nullopt);
          });
        }
      };
      return AnyElement::make(std::move(root));
    });
  };
  EXPECT_DEATH(scenario(1), "reentrant call to with_element_state for the same state type and element id");
  EXPECT_DEATH(scenario(2), "element_state should be present when element_id is provided");
}

// Capture runs in registration order, bubble in reverse; a stop in capture skips the bubble phase.
TEST(MouseDispatch, CaptureThenBubbleAndStopping) {
  // The log doubles as the clock of the test: a listener stops propagation when its own entry
  // lands at index stop_at.
  struct Case {
    int stop_at;  // index into the call log at which a listener stops propagation, -1 for none
    std::vector<std::string> expected;
    bool propagate;
  };
  const std::vector<Case> cases = {
      {-1, {"outer capture", "inner capture", "inner bubble", "outer bubble"}, true},
      {0, {"outer capture"}, false},
      {2, {"outer capture", "inner capture", "inner bubble"}, false},
  };
  for (const Case& c : cases) {
    WindowTestApp w;
    std::vector<std::string> log;
    auto listener = [&](std::string name) {
      return [&log, &c, name](const InputEvent& event, DispatchPhase phase, const Hitbox&, Window& window, App&) {
        // Other kinds of event are ignored, so they can't shift the indices that stop_at refers
        // to.
        if (!std::holds_alternative<MouseDownEvent>(event)) return;
        log.push_back(name + (phase == DispatchPhase::Capture ? " capture" : " bubble"));
        // The entry is added before the test, so the listener that stops is itself in the log. For
        // stop_at 2 the third entry makes the size 3, and 3 - 1 matches; -1 matches nothing, since
        // the size is at least 1 here.
        if (static_cast<int>(log.size()) - 1 == c.stop_at) window.stop_propagation();
      };
    };
    w.open([&](Window&, App&) {
      TestBox inner;
      inner.style = sized_style(20, 20);
      inner.on_mouse = listener("inner");
      // The parent registers its listener before its child does, which puts the outer box first in
      // capture and last in bubble.
      TestBox outer;
      outer.style = sized_style(100, 50);
      outer.on_mouse = listener("outer");
      outer.children.push_back(AnyElement::make(std::move(inner)));
      return AnyElement::make(std::move(outer));
    });
    MouseDownEvent down;
    // The point lies in both the 20 x 20 inner box and the 100 x 50 outer one, so both listeners
    // are concerned.
    down.position = {Pixels(5), Pixels(5)};
    InputOutcome outcome = w.windows.last().simulate_input(down);
    EXPECT_EQ(log, c.expected) << "stop at " << c.stop_at;
    EXPECT_EQ(outcome.propagate, c.propagate);
  }
}

TEST(HitTest, TopmostFirstWithBlockingBehaviours) {
  Frame frame;
  auto add = [&](HitboxId id, float size, HitboxBehavior behavior) {
    // A content mask far larger than any hitbox, so that clipping plays no part until the end of
    // the test narrows one mask.
    ScaledBounds everything{{Pixels(-1e6f), Pixels(-1e6f)}, {Pixels(2e6f), Pixels(2e6f)}};
    frame.hitboxes.push_back(Hitbox{id, {{Pixels(0), Pixels(0)}, {Pixels(size), Pixels(size)}}, {everything}, behavior});
  };
  // Hitboxes are added from bottom to top. All start at the origin, so the point (5, 5) lies in
  // each of them and only order and behavior decide.
  add(1, 100, HitboxBehavior::Normal);
  add(2, 50, HitboxBehavior::BlockMouseExceptScroll);
  add(3, 10, HitboxBehavior::Normal);
  MouseHitTest hit = frame.hit_test({Pixels(5), Pixels(5)});
  EXPECT_THAT(std::vector<HitboxId>(hit.ids.begin(), hit.ids.end()), ElementsAre(3, 2, 1));
  // The hovered ids are the leading hover_count entries: of 3, 2, 1 the first two. Id 4 in the
  // loop below has not been added yet and so must not count as hovered.
  EXPECT_EQ(hit.hover_count, 2u);  // 1 lies beneath the blocker: hit (it may scroll) but not hovered
  for (auto [id, hovered] : {std::pair<HitboxId, bool>{3, true}, {2, true}, {1, false}, {4, false}})
    EXPECT_EQ(hit.is_hovered(id), hovered) << id;
  // BlockMouse hides what lies beneath it altogether: unlike the blocker that lets scrolling
  // through, it keeps the lower hitboxes out of the ids as well.
  add(4, 20, HitboxBehavior::BlockMouse);
  hit = frame.hit_test({Pixels(5), Pixels(5)});
  EXPECT_THAT(std::vector<HitboxId>(hit.ids.begin(), hit.ids.end()), ElementsAre(4));
  EXPECT_TRUE(hit.is_hovered(4));
  EXPECT_FALSE(hit.is_hovered(3));
  // Edges count; the content mask clips.
  hit = frame.hit_test({Pixels(50), Pixels(50)});
  // At (50, 50) the boxes of size 10 and 20 are missed, so the full blocker has no say. The box of
  // size 50 is hit on its very corner, and the one of size 100 below it is listed too.
  EXPECT_THAT(std::vector<HitboxId>(hit.ids.begin(), hit.ids.end()), ElementsAre(2, 1));
  // Entry 0 is the hitbox with id 1. At (70, 70) it is the only one large enough to be hit, and
  // its mask now ends at 60, so nothing is left.
  frame.hitboxes[0].content_mask.bounds = {{Pixels(0), Pixels(0)}, {Pixels(60), Pixels(60)}};
  hit = frame.hit_test({Pixels(70), Pixels(70)});
  EXPECT_TRUE(hit.ids.empty());
}

TEST(Cursor, WindowWideRequestWinsAndNothingWhileNotHovered) {
  WindowTestApp w;
  w.open([&](Window&, App&) {
    TestBox button;
    button.style = sized_style(20, 20);
    button.cursor = CursorStyle::PointingHand;
    TestBox root;
    root.style = sized_style(100, 50);
    // The root paints before its child, so if the latest request simply won, the button's cursor
    // would replace this one.
    root.on_paint = [](Window& window, App&) { window.set_window_cursor_style(CursorStyle::IBeam); };
    root.children.push_back(AnyElement::make(std::move(button)));
    return AnyElement::make(std::move(root));
  });
  // The window-wide request was painted before the hovered button's and still decides.
  ASSERT_FALSE(w.t.platform().cursor_styles().empty());
  EXPECT_EQ(w.t.platform().cursor_styles().back(), CursorStyle::IBeam);

  WindowTestApp v;
  v.windows.fail_next_open.reset();
  // Taken before opening, so that the test can show that the first draw sets the cursor exactly
  // once and that later events add nothing.
  std::size_t before = v.t.platform().cursor_styles().size();
  v.open([&](Window&, App&) {
    TestBox button;
    button.style = sized_style(20, 20);
    button.cursor = CursorStyle::PointingHand;
    return AnyElement::make(std::move(button));
  });
  EXPECT_EQ(v.t.platform().cursor_styles().size(), before + 1);
  EXPECT_EQ(v.t.platform().cursor_styles().back(), CursorStyle::PointingHand);
  v.windows.last().simulate_hover(false);
  MouseMoveEvent move;
  // This point is outside the 20 x 20 button, so the cursor would have to change if the window
  // were still hovered.
  move.position = {Pixels(150), Pixels(80)};
  v.windows.last().simulate_input(move);  // the hit test changed, but the pointer is elsewhere
  EXPECT_EQ(v.t.platform().cursor_styles().size(), before + 1);
}

TEST(WindowLifecycle, ClosedObserversReleasedHandlesAndQuit) {
  WindowTestApp w;
  std::vector<AnyWindowHandle> closed;
  Subscription s = w.t.update([&](App& app) {
    return add_window_closed_observer(app, [&](Window& window, App&) { closed.push_back(window.handle()); });
  });
  AnyWindowHandle a = w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  AnyWindowHandle b = w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  // The controls are numbered in the order of opening: 0 is a, 1 is b and 2 is c.
  w.windows.at(0).simulate_close();
  EXPECT_THAT(closed, ElementsAre(a));
  auto released = w.update_window(a, [](Window&, App&) {});
  ASSERT_FALSE(released);
  EXPECT_EQ(released.error().message(), "window is released");
  EXPECT_FALSE(w.windows.at(0).open);
  // A late callback of the closed window fails cleanly.
  w.windows.at(0).simulate_resize({Pixels(5), Pixels(5)});
  // With the window gone the input reports that it does not propagate, instead of reaching a
  // handler.
  EXPECT_EQ(w.windows.at(0).simulate_input(MouseMoveEvent{}).propagate, false);

  // A window closing itself inside an update finishes the update and is gone after it.
  bool ran = false;
  auto done = w.update_window(b, [&](Window& window, App&) {
    // Removal only marks the window: the rest of the callback still runs, the update reports
    // success, and the closed observers are called by the time it returns.
    window.remove();
    ran = true;
  });
  EXPECT_TRUE(done && ran);
  EXPECT_THAT(closed, ElementsAre(a, b));

  AnyWindowHandle c = w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  w.t.update([](App& app) { app.shutdown(); });
  // c was open at shutdown but is not in the log, although its platform window is closed and its
  // handle leads nowhere.
  EXPECT_THAT(closed, ElementsAre(a, b));  // quitting drops windows without observers
  EXPECT_FALSE(w.windows.at(2).open);
  EXPECT_FALSE(w.update_window(c, [](Window&, App&) {}));
}

// As on a system with window tabs: windows join the group their platform window reports, the tab
// callbacks split, merge and cycle it, activation stamps the tabs and closing leaves the group.
TEST(WindowTabs, WindowsJoinLeaveAndCycleTheirSystemTabGroup) {
  WindowTestApp w;
  // Works out the handle the next window will get, because the tab list has to name the window
  // before it exists. It holds only until the next open takes that id, and the ASSERT_EQ on each
  // open confirms it.
  auto next_handle = [&] {
    return w.t.update([](App& app) { return AnyWindowHandle{WindowId{app.window_ids()->free_head(), 1}, type_id<TestView>()}; });
  };
  auto tab = [](AnyWindowHandle h) { return WindowTab{"tab", Instant{}, h.id, h}; };
  // Copies the ids out of the controller, group by group and in tab order, so the result stays
  // usable after the update and later changes do not touch it.
  auto groups = [&] {
    return w.t.update([](App& app) {
      std::vector<std::vector<WindowId>> out;
      for (const auto& [number, tabs] : app.global<SystemWindowTabController>().tab_groups()) {
        out.emplace_back();
        for (const WindowTab& t : tabs) out.back().push_back(t.id);
      }
      return out;
    });
  };
  auto tabs_flag = [&] {
    return w.t.update([](App& app) { return app.global<SystemWindowTabController>().platform_tabs_flag(); });
  };
  auto build = [](Window&, App&) { return box(sized_style(10, 10)); };

  AnyWindowHandle a = next_handle();
  w.windows.tabs_for_next_open = std::vector<WindowTab>{tab(a)};
  ASSERT_EQ(w.open(build), a);
  AnyWindowHandle b = next_handle();
  // The second window reports a's tab along with its own, and that is what puts it into a's group.
  w.windows.tabs_for_next_open = std::vector<WindowTab>{tab(a), tab(b)};
  ASSERT_EQ(w.open(build), b);
  HeadlessWindowControl& wa = w.windows.at(0);
  HeadlessWindowControl& wb = w.windows.at(1);
  EXPECT_EQ(groups(), (std::vector<std::vector<WindowId>>{{a.id, b.id}}));
  EXPECT_EQ(tabs_flag(), false) << "the first window's answer";
  // Changing what the platform would answer is not enough: the controller keeps its flag until the
  // toggle callback makes it ask the window again.
  wb.tab_bar_visible = true;
  EXPECT_EQ(tabs_flag(), false);
  wb.tab_callbacks.toggle_tab_bar();
  EXPECT_EQ(tabs_flag(), true);

  // The tab after b's is a's (wrapping): a is activated after the update; the activation, when
  // the system reports it, stamps a's tab.
  wb.tab_callbacks.select_next();
  EXPECT_EQ(wa.activations, 1u);
  EXPECT_EQ(wb.activations, 0u);
  wa.tab_callbacks.select_previous();
  EXPECT_EQ(wb.activations, 1u);
  // Moves the clock on so that the new stamp differs from the ones given earlier; without it b's
  // old stamp could equal the present time too.
  w.t.advance_clock(std::chrono::seconds(3));
  wa.simulate_active(true);
  Instant now = w.t.platform().dispatcher()->now();
  auto stamps = w.t.update([](App& app) {
    // The group is still in the order a, b, so the first stamp belongs to a, the window just
    // activated, and the second to b.
    const auto& tabs = app.global<SystemWindowTabController>().tab_groups().at(0);
    return std::pair{tabs[0].stamp, tabs[1].stamp};
  });
  EXPECT_EQ(stamps.first, now);
  EXPECT_NE(stamps.second, now);

  wb.tab_callbacks.move_to_new_window();
  EXPECT_EQ(groups(), (std::vector<std::vector<WindowId>>{{a.id}, {b.id}}));
  wb.tab_callbacks.merge_all_windows();
  // The window that asks for the merge comes first, so the order is now b, a and no longer a, b.
  EXPECT_EQ(groups(), (std::vector<std::vector<WindowId>>{{b.id, a.id}}));
  wa.simulate_close();
  EXPECT_EQ(groups(), (std::vector<std::vector<WindowId>>{{b.id}}));
  wb.simulate_close();
  // The last window takes its group with it; an empty group must not stay behind.
  EXPECT_TRUE(groups().empty());
}

TEST(WindowLifecycle, PendingWindowsOpenInReverseOrderAfterTheUpdate) {
  WindowTestApp w;
  std::vector<std::string> opened;
  auto builder = [&](std::string name) {
    // The name is recorded when the root view is built, which happens as the window opens and not
    // when the builder is queued.
    auto b = WindowBuilder::for_root<TestView>([&opened, name](Window&, App& app) {
      opened.push_back(name);
      return AnyView::from(app.new_entity<TestView>([](Context<TestView>&) {
        return TestView{[](Window&, App&) { return box(sized_style(10, 10)); }};
      }));
    });
    return b;
  };
  w.t.update([&](App& app) {
    push_pending_window(app, builder("first"));
    push_pending_window(app, builder("second"));
    // Pushing only queues the builder. The windows open after this callback returns, the last one
    // pushed first.
    EXPECT_TRUE(opened.empty());
  });
  EXPECT_THAT(opened, ElementsAre("second", "first"));
}

TEST(WindowLifecycle, DeferredWindowWorkRunsAfterTheUpdate) {
  WindowTestApp w;
  AnyWindowHandle handle = w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  std::vector<int> order;
  w.update_window(handle, [&](Window& window, App& app) {
    window.defer(app, [&](Window&, App&) { order.push_back(1); });
    window.defer(app, [&](Window&, App&) { order.push_back(2); });
    // Recorded last in the code but first in the log: both deferred callbacks wait for the end of
    // the update and then run in the order they were given.
    order.push_back(0);
  });
  EXPECT_THAT(order, ElementsAre(0, 1, 2));
}

TEST(FrameRequest, PresentsForASecondAfterInputWhileActive) {
  WindowTestApp w;
  w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  auto& control = w.windows.last();
  control.request_frame();  // the first frame waits to be shown
  EXPECT_EQ(control.presented_frames, 1u);
  // Nothing is dirty and the first frame has been shown, so this present comes only from input
  // having been recent while the window is active.
  control.request_frame();
  EXPECT_EQ(control.presented_frames, 2u);  // input at open counts (steady clock, within a second)
  control.simulate_active(false);
  control.request_frame();  // the activation refreshed the window: it draws and presents
  // Read after the frame caused by the activation change, so that frame doesn't count against the
  // final check.
  std::size_t presented = control.presented_frames;
  control.request_frame();
  EXPECT_EQ(control.presented_frames, presented);  // inactive and clean: nothing
}

TEST(FrameRequest, InputInAnActiveWindowAsksForOneFrameThatPresents) {
  WindowTestApp w;
  w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  auto& control = w.windows.last();
  // Uses up the frame left over from opening; from here on a wanted frame can only come from the
  // input.
  control.request_frame();
  ASSERT_FALSE(control.frame_wanted);
  // Several rounds show that the wish for a frame is raised anew by each input and cleared by each
  // frame, not just the first time.
  for (int round = 0; round < 3; ++round) {
    control.simulate_input(MouseMoveEvent{});  // changes nothing the window shows
    EXPECT_TRUE(control.frame_wanted) << round;
    const std::size_t presented = control.presented_frames;
    control.request_frame();
    EXPECT_EQ(control.presented_frames, presented + 1) << round;
    EXPECT_FALSE(control.frame_wanted) << round << ": asked again though the same frame was shown";
  }
}

TEST(FrameRequest, AWindowAsksForFramesOnlyWhileItHasSomethingToShow) {
  WindowTestApp w;
  int renders = 0;
  AnyWindowHandle handle = w.open([&](Window&, App&) {
    ++renders;
    return box(sized_style(10, 10), red());
  });
  auto& control = w.windows.last();
  // Ends the presenting that recent input causes in an active window, which would otherwise keep
  // frames wanted. The change of activation itself asks for one frame, consumed just below.
  control.simulate_active(false);  // no input within a second counts any more
  EXPECT_TRUE(control.frame_wanted);
  control.request_frame();
  EXPECT_FALSE(control.frame_wanted) << "drawn and presented: nothing more to show";
  const int idle_renders = renders;

  // One reason to want a frame. The draws flag tells the reasons that make the window dirty from
  // those that need a frame without rendering the view.
  struct Step {
    const char* what;
    std::function<void()> mark;
    bool draws;
  };
  const Step steps[] = {
      {"a notified view", [&] { w.t.update([&](App& app) { app.notify(w.view->entity_id()); }); }, true},
      {"a refresh", [&] { w.update_window(handle, [](Window& window, App&) { window.refresh(); }); }, true},
      {"a next-frame callback",
       [&] { w.update_window(handle, [](Window& window, App&) { window.on_next_frame([](Window&, App&) {}); }); },
       false},
      {"input", [&] { control.simulate_input(MouseMoveEvent{}); }, false},
  };
  for (const Step& step : steps) {
    // Counted afresh for each step, so a step that renders too often or not at all is named in the
    // failure and does not disturb the next.
    int before = renders;
    step.mark();
    EXPECT_TRUE(control.frame_wanted) << step.what;
    control.request_frame();
    EXPECT_EQ(renders - before, step.draws ? 1 : 0) << step.what;
    EXPECT_FALSE(control.frame_wanted) << step.what << ": asked again with nothing to show";
  }
  control.request_frame();
  EXPECT_FALSE(control.frame_wanted);
  // Guards the test itself: the notify and the refresh must have rendered, so the count can't
  // still be the idle one.
  EXPECT_GT(renders, idle_renders);
}

TEST(FrameRequest, ABlinkingCaretAndAnAnimationKeepGettingFrames) {
  WindowTestApp w;
  bool caret_on = true;
  int animation_frames = 0;
  AnyWindowHandle handle = w.open([&](Window& window, App&) {
    // An animation asks for its next frame from each frame until it ends.
    if (animation_frames > 0 && --animation_frames > 0) window.notify_view_next_frame();
    return box(sized_style(10, 10), caret_on ? std::optional<Hsla>(red()) : std::nullopt);
  });
  auto& control = w.windows.last();
  // With the window inactive, recent input no longer causes frames, and whatever is wanted below
  // comes from the caret or the animation.
  control.simulate_active(false);
  control.request_frame();
  ASSERT_FALSE(control.frame_wanted);

  // The caret blinks on a timer: each toggle marks the window, which gets its frame and then rests.
  w.t.update([&](App& app) {
    // The coroutine gets all it needs as parameters, which are copied into its frame. Captures
    // would belong to the lambda object, which is destroyed at the end of this statement, long
    // before the first timer fires.
    app.foreground_executor()
        .spawn([](WeakApp app, BackgroundExecutor timers, bool* on, EntityId view) -> Future<void> {
          // Four toggles, matching the four rounds below, after which the task ends by itself. The
          // caret flag is reached through a pointer to the test's local, which outlives the task.
          for (int i = 0; i < 4; ++i) {
            auto tick = timers.timer(std::chrono::milliseconds(500));
            co_await tick;
            *on = !*on;
            (void)app.update([view](App& a) { a.notify(view); });
          }
        }(app.to_weak_app(), app.background_executor(), &caret_on, w.view->entity_id()))
        .detach();
  });
  // Starts at 1 because the caret is on in the first frame; each toggle then has to change the
  // count.
  std::size_t quads_before = 1;
  for (int blink = 0; blink < 4; ++blink) {
    // Moves the clock by exactly one timer period, so one toggle happens per round.
    w.t.advance_clock(std::chrono::milliseconds(500));
    EXPECT_TRUE(control.frame_wanted) << blink;
    control.request_frame();
    EXPECT_FALSE(control.frame_wanted) << blink;
    std::size_t quads = *w.update_window(handle, [](Window& window, App&) { return window.rendered_frame().scene.quads().size(); });
    EXPECT_NE(quads, quads_before) << blink;
    quads_before = quads;
  }

  // Each render lowers the count and asks for another frame while it is above 0: 4 goes to 3, 2
  // and 1 with a request each, then to 0 without one. That makes four frames, the first started by
  // the notify below.
  animation_frames = 4;
  w.t.update([&](App& app) { app.notify(w.view->entity_id()); });
  int frames = 0;
  // The limit of 10 keeps a window that never stops asking from hanging the test; the count of 4
  // then fails instead.
  while (control.frame_wanted && frames < 10) {
    control.request_frame();
    ++frames;
    w.t.run_until_parked();
  }
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(animation_frames, 0);
}

TEST(FrameRequest, NextFrameCallbacksRunOnceEach) {
  WindowTestApp w;
  AnyWindowHandle handle = w.open([](Window&, App&) { return box(sized_style(10, 10)); });
  std::vector<int> calls;
  w.update_window(handle, [&](Window& window, App&) {
    window.on_next_frame([&](Window& window, App&) {
      calls.push_back(1);
      // Registered while the callbacks of this frame are running, so it has to wait for the next
      // one. Running it at once would let a callback that renews itself loop forever within a
      // single frame.
      window.on_next_frame([&](Window&, App&) { calls.push_back(2); });
    });
  });
  w.windows.last().request_frame();
  EXPECT_THAT(calls, ElementsAre(1));
  w.windows.last().request_frame();
  EXPECT_THAT(calls, ElementsAre(1, 2));
}

}  // namespace
}  // namespace zazi

namespace zazi {
namespace {

// The outer optional tells whether an answer has arrived, the inner one whether that answer holds
// a button index. The shared pointer lets the detached task and the test both reach the result,
// whichever ends first.
Future<void> wait_answer(PromptAnswer answer, std::shared_ptr<std::optional<std::optional<std::size_t>>> out) {
  auto value = co_await answer;
  *out = value;
}

// Without a native prompt the window shows its own; a click on the second button answers 1 once.
TEST(FallbackPrompt, AButtonAnswersItsIndexOnceAndThePromptGoes) {
  WindowTestApp w;
  AnyWindowHandle handle = w.open([](Window&, App&) { return box(sized_style(50, 50)); }, 400, 300);
  auto out = std::make_shared<std::optional<std::optional<std::size_t>>>();
  w.update_window(handle, [&](Window& window, App& app) {
    // The answer is the position in this list, not the kind of button: Delete is 0 and Keep is 1.
    PromptAnswer answer = window.prompt(PromptLevel::Info, "Delete?", std::nullopt,
                                        {{PromptButton::Kind::Ok, "Delete"}, {PromptButton::Kind::Cancel, "Keep"}}, app);
    app.foreground_executor().spawn(wait_answer(std::move(answer), out)).detach();
  });
  auto& control = w.windows.last();
  // The prompt's buttons have hitboxes only once a frame with the prompt has been drawn.
  control.request_frame();
  auto buttons = *w.update_window(handle, [](Window& window, App&) {
    EXPECT_TRUE(window.has_prompt());
    const auto& hitboxes = window.rendered_frame().hitboxes;
    // The prompt is drawn above the view, so its two buttons are the last hitboxes of the frame,
    // in list order. They are copied because the test still needs their places after the prompt
    // and its frame are gone.
    return std::vector<Hitbox>(hitboxes.end() - 2, hitboxes.end());
  });
  // A click takes a press and a release at the same point, here the middle of the button.
  auto click = [&](const Hitbox& hitbox) {
    geometry::Point<Pixels> centre{hitbox.bounds.origin.x + hitbox.bounds.size.width * 0.5f,
                                   hitbox.bounds.origin.y + hitbox.bounds.size.height * 0.5f};
    MouseDownEvent down;
    down.position = centre;
    control.simulate_input(down);
    MouseUpEvent up;
    up.position = centre;
    control.simulate_input(up);
  };
  click(buttons[1]);
  // The answer reaches the waiting task through the executor, so the task must run before its
  // result can be read.
  w.t.run_until_parked();
  ASSERT_TRUE(out->has_value());
  EXPECT_EQ(**out, std::optional<std::size_t>(1));
  EXPECT_FALSE(*w.update_window(handle, [](Window& window, App&) { return window.has_prompt(); }));
  // Clicks where the other button used to be. A prompt still listening would answer 0 and
  // overwrite the 1.
  click(buttons[0]);  // the prompt is gone: nothing more is answered
  w.t.run_until_parked();
  EXPECT_EQ(**out, std::optional<std::size_t>(1));
}

}  // namespace
}  // namespace zazi

namespace zazi {
namespace {

// Element state is found by its id path: two spellings of one path id must reach the same state.
TEST(ElementStateKeys, EqualPathIdsHashAlike) {
  auto path_id = [](const char* p) {
    return ElementId::from(ElementIdPath{std::make_shared<const std::filesystem::path>(p)});
  };
  // Compared as std::filesystem::path these spellings differ, by the dot and by the trailing
  // slash. As ids they must be equal, and a hash taken from the raw text would then send equal ids
  // to different buckets.
  for (auto [a, b] : {std::pair{"a/./b//", "a/b"}, std::pair{"/files/", "/files"}}) {
    ASSERT_EQ(path_id(a), path_id(b)) << a;
    EXPECT_EQ(element_id_hash(path_id(a)), element_id_hash(path_id(b))) << a;
    const ElementStateKey ka({ElementId("root"), path_id(a)}, type_id<int>()), kb({ElementId("root"), path_id(b)}, type_id<int>());
    EXPECT_EQ(ka, kb) << a;
    // The whole key has to keep the rule as well: a hash map finds an entry only if equal keys
    // have equal hashes.
    EXPECT_EQ(ElementStateKeyHash{}(ka), ElementStateKeyHash{}(kb)) << a;
  }
  // The type and every id of the path tell keys apart.
  const ElementStateKey base({ElementId("a"), ElementId("b")}, type_id<int>());
  // Each key differs from the base in one respect: the type, the last id, or the length of the
  // path. Equality is checked and not the hash, since different keys may share a hash.
  for (const ElementStateKey& other : {ElementStateKey({ElementId("a"), ElementId("b")}, type_id<float>()),
                                       ElementStateKey({ElementId("a"), ElementId("c")}, type_id<int>()),
                                       ElementStateKey({ElementId("a")}, type_id<int>())}) {
    EXPECT_FALSE(base == other);
  }
}

// A lookup borrows the id stack instead of making a key: it must find exactly the key made of the
// same path and type, in a map holding the keys it must not match.
TEST(ElementStateKeys, BorrowedLookupFindsOnlyItsOwnKey) {
  auto path_id = [](const char* p) {
    return ElementId::from(ElementIdPath{std::make_shared<const std::filesystem::path>(p)});
  };
  struct Case {
    GlobalElementId path;
    TypeId type;
  };
  // Near misses of the first entry: another type, another last id, a shorter and a longer path,
  // another first id. The last entry has an empty path, which is a valid key too.
  const std::vector<Case> keys{
      {{ElementId("a"), ElementId("b")}, type_id<int>()},
      {{ElementId("a"), ElementId("b")}, type_id<float>()},
      {{ElementId("a"), ElementId("c")}, type_id<int>()},
      {{ElementId("a")}, type_id<int>()},
      {{ElementId("a"), ElementId("b"), ElementId("b")}, type_id<int>()},
      {{ElementId(std::uint64_t{7}), ElementId("b")}, type_id<int>()},
      {{ElementId("root"), path_id("a/b")}, type_id<int>()},
      {{}, type_id<int>()},
  };
  std::vector<std::string> names;
  for (std::size_t i = 0; i < keys.size(); ++i) names.push_back(std::to_string(i));
  ElementStateMap map;
  // The holder has no state here; its type_name carries the entry's index, so a lookup can show
  // which entry it reached.
  for (std::size_t i = 0; i < keys.size(); ++i) map.emplace(ElementStateKey(keys[i].path, keys[i].type), ElementStateHolder{nullptr, names[i]});
  // If two of the keys were taken for equal, emplace would drop the later one and the map would
  // come out smaller.
  ASSERT_EQ(map.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const ElementStateQuery query(keys[i].path, keys[i].type);
    // The map files entries by the hash of the key but searches by the hash of the query, so the
    // two must agree for the same path and type.
    EXPECT_EQ(ElementStateKeyHash{}(query), ElementStateKeyHash{}(ElementStateKey(keys[i].path, keys[i].type))) << i;
    auto it = map.find(query);
    // An ASSERT, because the iterator is dereferenced right after it.
    ASSERT_NE(it, map.end()) << i;
    EXPECT_EQ(it->second.type_name, names[i]);
    // A key made from the query is the one the map holds.
    EXPECT_EQ(ElementStateKey(query), it->first) << i;
  }
  // An equal path written otherwise finds the same key; one absent finds none.
  const GlobalElementId same{ElementId("root"), path_id("a/./b//")};
  auto it = map.find(ElementStateQuery(same, type_id<int>()));
  ASSERT_NE(it, map.end());
  // Index 6 is the entry for root and a/b, found here through the other spelling of the path.
  EXPECT_EQ(it->second.type_name, "6");
  // The ids of the first entry in reverse: the order of the path counts, not just which ids it
  // has.
  const GlobalElementId absent{ElementId("b"), ElementId("a")};
  EXPECT_EQ(map.find(ElementStateQuery(absent, type_id<int>())), map.end());
  // The path is in the map, under int and float, but not with this type, so a match on the path
  // alone must not be enough.
  EXPECT_EQ(map.find(ElementStateQuery(keys[0].path, type_id<double>())), map.end());
}

}  // namespace
}  // namespace zazi
