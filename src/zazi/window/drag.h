#pragma once
// Dragging with the mouse: the App holds at most one active drag — the dragged value, the view
// drawn under the pointer as its preview, where in the preview the pointer holds it, and the
// cursor shown while it lasts. An element starts one (zazi/elements/drag.h); files dragged onto a
// window from another program start one whose value is their ExternalPaths. The drag ends at the
// next mouse-up (on a drop target or anywhere) or when dragged files leave the window.
//
//   set_active_drag(app, ActiveDrag{AnyView::from(preview), DragValue::of(Card{7}), offset, {}});
//   if (const ActiveDrag* drag = active_drag(app); drag && drag->value.is<Card>()) ...
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "xstd/type_name.h"
#include "zazi/entity/type_id.h"
#include "zazi/platform/input_event.h"
#include "zazi/platform/platform_window.h"
#include "zazi/window/any_view.h"

namespace zazi {

// A dragged value: shared with every reader (atomically counted, never copied) and type-erased,
// answering its type.
class DragValue {
 public:
  DragValue() = default;
  template <class T>
  static DragValue of(T value) {
    return DragValue(std::make_shared<const T>(std::move(value)), type_id<T>());
  }
  TypeId type() const noexcept { return type_; }
  template <class T>
  bool is() const noexcept {
    return value_ && type_ == type_id<T>();
  }
  // None when the value is of another type.
  template <class T>
  const T* get() const noexcept {
    return is<T>() ? static_cast<const T*>(value_.get()) : nullptr;
  }
  long use_count() const noexcept { return value_.use_count(); }
  explicit operator bool() const noexcept { return value_ != nullptr; }

 private:
  DragValue(std::shared_ptr<const void> value, TypeId type) : value_(std::move(value)), type_(type) {}
  std::shared_ptr<const void> value_;
  TypeId type_;
};

struct ActiveDrag {
  AnyView view;
  DragValue value;
  geometry::Point<Pixels> cursor_offset;
  std::optional<CursorStyle> cursor_style;
};

const ActiveDrag* active_drag(const App& app);
bool has_active_drag(const App& app);
// Replaces the active drag; the previous one is dropped.
void set_active_drag(App& app, ActiveDrag drag);
std::optional<ActiveDrag> take_active_drag(App& app);

// The paths of files dragged onto a window from another program: the value of their drag and the
// view standing for them (it renders nothing).
struct ExternalPaths {
  std::vector<std::filesystem::path> paths;
  AnyElement render(Window& window, Context<ExternalPaths>& cx);
};

class Window;

// The window's side of a drag (window_dispatch.cpp, window_draw.cpp).
// Files entering a window start a drag of their paths unless one is active already.
void drag_begin_external(const FileDropEvent& entered, App& app);
// After a mouse event went to the listeners: a move draws the preview at the pointer again, a
// mouse-up ends the drag.
void drag_follow_up(Window& window, const InputEvent& event, App& app);
// The preview of the active drag, laid out at its content size and prepainted so that its
// cursor offset lies under the pointer; none without a drag.
std::optional<AnyElement> drag_prepaint_preview(Window& window, App& app);

}  // namespace zazi

XSTD_TYPE_NAME(zazi::ExternalPaths, "zazi::mouse::file_drop_event::ExternalPaths");
