#pragma once
// For element tests: a bare Window driven through frames and mouse events without a platform
// window — layout, prepaint, hit test, paint and the swap into the rendered frame, as the draw does.
#include <functional>

#include <gtest/gtest.h>

#include "zazi/app/test_app.h"
#include "zazi/elements/element.h"
#include "zazi/window/window.h"

namespace zazi::test {

class ElementTestWindow {
 public:
  explicit ElementTestWindow(geometry::Size<Pixels> viewport = {Pixels(800), Pixels(600)}, float scale = 1.0f) {
    window.viewport_size_ = viewport;
    window.scale_factor_ = scale;
  }
  ~ElementTestWindow() { element_arena_clear(); }

  // One frame of the element `build` returns.
  void draw(App& app, const std::function<AnyElement()>& build) {
    window.phase_ = FramePhase::Prepaint;
    AnyElement root = build();
    root.layout_as_root(geometry::available_space_from_size(window.viewport_size_.width, window.viewport_size_.height),
                        window, app);
    root.prepaint_at({}, window, app);
    window.mouse_hit_test_ = window.next_frame_.hit_test(window.mouse_position_);
    window.phase_ = FramePhase::Paint;
    root.paint(window, app);
    window.layout_engine().clear();
    window.next_frame_.finish(window.rendered_frame_);
    std::swap(window.rendered_frame_, window.next_frame_);
    window.next_frame_.clear();
    window.phase_ = FramePhase::None;
    root = AnyElement();
    element_arena_clear();
  }

  // Delivers a mouse event to the rendered frame's listeners: capture first to last, then bubble
  // last to first, stopping when a listener stops propagation.
  void dispatch(App& app, const InputEvent& event) {
    std::visit(
        [&](const auto& e) {
          if constexpr (requires { e.position; }) window.mouse_position_ = e.position;
        },
        event);
    window.propagate_ = true;
    window.default_prevented_ = false;
    window.mouse_hit_test_ = window.rendered_frame_.hit_test(window.mouse_position_);
    auto listeners = std::move(window.rendered_frame_.mouse_listeners);
    window.rendered_frame_.mouse_listeners.clear();
    for (auto& l : listeners) {
      (*l)(event, DispatchPhase::Capture, window, app);
      if (!window.propagate_) break;
    }
    if (window.propagate_)
      for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        (**it)(event, DispatchPhase::Bubble, window, app);
        if (!window.propagate_) break;
      }
    window.rendered_frame_.mouse_listeners = std::move(listeners);
  }

  const std::vector<Quad>& quads() const { return window.rendered_frame_.scene.quads(); }

  Window window;
};

// A test fixture that runs its body inside the test App.
class ElementTest : public ::testing::Test {
 protected:
  template <class F>
  void with_app(F&& f) {
    app_.with_app([&](App& app) { f(app); });
  }
  TestApp app_;
};

}  // namespace zazi::test
