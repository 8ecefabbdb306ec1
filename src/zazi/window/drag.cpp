#include "zazi/window/drag.h"

#include "zazi/window/window_internal.h"

namespace zazi {

namespace {

// The drag lives with the App's window layer; an App without one never drags.
std::optional<ActiveDrag>* slot(const App& app) {
  auto* layer = dynamic_cast<WindowLayerImpl*>(app.window_layer());
  return layer ? &layer->active_drag_ : nullptr;
}

// An element with an empty box: what the view of dragged files shows.
struct EmptyElement final : ElementObject {
  LayoutId request_layout(Window& window, App&) override { return window.request_layout(style_default(), {}); }
  void prepaint(Window&, App&) override {}
  void paint(Window&, App&) override {}
};

}  // namespace

const ActiveDrag* active_drag(const App& app) {
  std::optional<ActiveDrag>* drag = slot(app);
  return drag && *drag ? &**drag : nullptr;
}

bool has_active_drag(const App& app) { return active_drag(app) != nullptr; }

void set_active_drag(App& app, ActiveDrag drag) {
  std::optional<ActiveDrag>& current = WindowLayerImpl::of(app).active_drag_;
  std::optional<ActiveDrag> previous = std::exchange(current, std::move(drag));
  previous.reset();  // dropped once the new drag is in place
}

std::optional<ActiveDrag> take_active_drag(App& app) {
  std::optional<ActiveDrag>* drag = slot(app);
  if (!drag) return std::nullopt;
  return std::exchange(*drag, std::nullopt);
}

AnyElement ExternalPaths::render(Window&, Context<ExternalPaths>&) { return AnyElement::make(EmptyElement{}); }

void drag_begin_external(const FileDropEvent& entered, App& app) {
  if (has_active_drag(app)) return;  // the drag in progress stays; these paths are dropped
  Entity<ExternalPaths> view =
      app.new_entity<ExternalPaths>([&](Context<ExternalPaths>&) { return ExternalPaths{entered.paths}; });
  set_active_drag(app, ActiveDrag{AnyView::from(std::move(view)), DragValue::of(ExternalPaths{entered.paths}),
                                  entered.position, std::nullopt});
}

void drag_follow_up(Window& window, const InputEvent& event, App& app) {
  if (!has_active_drag(app)) return;
  if (std::holds_alternative<MouseMoveEvent>(event)) {
    window.refresh();
  } else if (std::holds_alternative<MouseUpEvent>(event)) {
    take_active_drag(app);
    window.refresh();
  }
}

std::optional<AnyElement> drag_prepaint_preview(Window& window, App& app) {
  std::optional<ActiveDrag> drag = take_active_drag(app);
  if (!drag) return std::nullopt;
  AnyElement preview = drag->view.into_element();
  preview.layout_as_root(geometry::min_content_space(), window, app);
  preview.prepaint_at(window.mouse_position() - drag->cursor_offset, window, app);
  set_active_drag(app, std::move(*drag));  // a drag set meanwhile gives way to this one
  return preview;
}

}  // namespace zazi
