#pragma once
// For tests of the window layer and the layers above it: an App on the test platform with the
// window layer installed over the embedded fonts, headless windows, a view that renders whatever
// the test gives it, and a small box element (a coloured quad with a hitbox, children and
// optional listeners) standing in for the element layer.
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "zazi/app/test_app.h"
#include "zazi/text/text_system.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/headless/headless_window.h"
#include "zazi/window/window_layer.h"

namespace zazi {

struct TestView {
  std::function<AnyElement(Window&, App&)> build;
  AnyElement render(Window& window, Context<TestView>& cx) { return build(window, cx); }
};

}  // namespace zazi

XSTD_TYPE_NAME(zazi::TestView, "zazi::window::headless::TestView");

namespace zazi {

struct TestBox final : ElementObject {
  Style style = style_default();
  std::optional<Hsla> color;
  std::vector<AnyElement> children;
  HitboxBehavior behavior = HitboxBehavior::Normal;
  std::optional<CursorStyle> cursor;
  std::function<void(const InputEvent&, DispatchPhase, const Hitbox&, Window&, App&)> on_mouse;
  std::function<void(Window&, App&)> on_prepaint;
  std::function<void(Window&, App&)> on_paint;

  LayoutId layout_id;
  Hitbox hitbox;

  LayoutId request_layout(Window& window, App& app) override {
    std::vector<LayoutId> ids;
    for (AnyElement& child : children) ids.push_back(child.request_layout(window, app));
    layout_id = window.request_layout(style, ids);
    return layout_id;
  }
  void prepaint(Window& window, App& app) override {
    hitbox = window.insert_hitbox(window.layout_bounds(layout_id), behavior);
    if (on_prepaint) on_prepaint(window, app);
    for (AnyElement& child : children) child.prepaint(window, app);
  }
  void paint(Window& window, App& app) override {
    if (color) window.paint_quad(fill(hitbox.bounds, *color));
    if (cursor) window.set_cursor_style(*cursor, hitbox);
    if (on_mouse) {
      window.on_any_mouse_event([f = on_mouse, hb = hitbox](const InputEvent& event, DispatchPhase phase, Window& w,
                                                            App& a) { f(event, phase, hb, w, a); });
    }
    if (on_paint) on_paint(window, app);
    for (AnyElement& child : children) child.paint(window, app);
  }
};

inline Style sized_style(float width, float height) {
  Style style = style_default();
  style.size = {geometry::Length(Pixels(width)), geometry::Length(Pixels(height))};
  return style;
}

class WindowTestApp {
 public:
  WindowTestApp() : windows(t.platform()) {
    t.update([](App& app) {
      install_window_layer(app, std::make_shared<TextSystem>(test_text_system()));
    });
  }

  // Opens a window of the given size whose root view renders `build`; answers its handle.
  AnyWindowHandle open(std::function<AnyElement(Window&, App&)> build, float width = 200.0f, float height = 100.0f) {
    return t.update([&](App& app) {
      WindowBuilder builder = WindowBuilder::for_root<TestView>([build, this](Window&, App& app) {
        view = app.new_entity<TestView>([&](Context<TestView>&) { return TestView{build}; });
        return AnyView::from(*view);
      });
      builder.window_bounds = WindowBounds::windowed({{Pixels(0), Pixels(0)}, {Pixels(width), Pixels(height)}});
      auto handle = open_window(app, std::move(builder));
      if (!handle) xstd::fatal(handle.error().debug_text());
      return *handle;
    });
  }

  template <class F>
  auto update_window(AnyWindowHandle handle, F&& f) {
    return t.update([&](App& app) { return zazi::update_window(app, handle, std::forward<F>(f)); });
  }

  TestApp t;
  HeadlessWindows windows;
  std::optional<Entity<TestView>> view;
};

}  // namespace zazi
