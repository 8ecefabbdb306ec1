/*
 * Carries out the parts of opening and closing an overlay that do not depend on the content's
 * type. Layers live in the window's root entity under the popper root's unique id, and that same
 * id guards against a second opening, adds the layer and removes it. On opening, the layer is
 * pushed first and the focus move runs later as a deferred step; on closing, the focus is settled
 * first and the layer removed last.
 */
#include "headless/components/popper/popper_root.h"

#include <algorithm>

#include "xstd/fatal.h"
#include "zazi/future/task.h"

namespace headless::popper_detail {

void fatal_no_id() { xstd::fatal("element id should be set for popper root"); }

void log_debug(std::string_view target, const std::string& text) { XLOG_DEBUG(target, text); }

zazi::Entity<zazi::WindowRoot> window_root_of(const zazi::Window& window) {
  const std::optional<zazi::AnyView>& root = window.root();
  std::optional<zazi::Entity<zazi::WindowRoot>> typed;
  // An absent root view and one of another type both leave this empty and end in the same fatal
  // stop, so callers always get a usable handle.
  if (root) typed = zazi::AnyEntity(root->entity()).downcast<zazi::WindowRoot>();
  if (!typed) xstd::fatal("root should be window root");
  return *typed;
}

bool has_layer(const zazi::Window& window, zazi::App& app, const zazi::UniqueElementId& id) {
  const zazi::WindowRoot& root = app.read_entity(window_root_of(window));
  return std::any_of(root.children.begin(), root.children.end(), [&](const auto& c) { return c.first == id; });
}

void push_layer(zazi::Window& window, zazi::App& app, zazi::UniqueElementId id, zazi::AnyView view) {
  app.update_entity(window_root_of(window), [&](zazi::WindowRoot& root, zazi::Context<zazi::WindowRoot>& cx) {
    zazi::window_root_add_child(root, std::move(id), std::move(view));
    cx.notify();
  });
}

void on_dismiss_completed(zazi::Window& window, zazi::App& app, const zazi::UniqueElementId& id,
                          const std::optional<zazi::FocusHandle>& previous, const zazi::FocusHandle& content) {
  log_debug(kEventTarget, "on dismiss completed event, popper_content_id=" + zazi::debug_string(id));
  // An item that opened something which took the focus (a drawer, a dialog) leaves it there: the
  // focus goes back only from the closing content or from nowhere.
  const std::optional<zazi::FocusHandle> focused = zazi::window_focused(window, app);
  // With the focus inside the content or nowhere, it returns to the previous holder, or is cleared
  // if there was none.
  if (focused && !zazi::focus_contains_focused(content, window, app)) {
    log_debug(kEventTarget, "focus kept where it moved, focus_handle=" + zazi::debug_string(focused->id()));
  } else if (!previous) {
    zazi::window_blur(window);
  } else {
    log_debug(kEventTarget, "focus on previous element, focus_handle=" + zazi::debug_string(previous->id()));
    zazi::window_focus(window, previous->id());
  }
  // Removal follows the focus decision, which has to ask about the closing content while its layer
  // is still listed. The notify gets the root drawn without it.
  app.update_entity(window_root_of(window), [&](zazi::WindowRoot& root, zazi::Context<zazi::WindowRoot>& cx) {
    zazi::window_root_remove_child(root, id);
    cx.notify();
  });
}

void focus_content(zazi::App& app, zazi::AnyWindowHandle window, std::optional<zazi::FocusHandle> previous,
                   zazi::FocusHandle content) {
  // The window may have closed between the press and this deferred step. The record is written
  // inside the callback, so a released window logs the error below and no focus move.
  auto done = zazi::update_window(app, window, [&](zazi::Window& w, zazi::App&) {
    log_debug(kEventTarget, "focus_handle=" + (previous ? zazi::debug_string(previous->id()) : std::string("None")) +
                                ", new_focus_handle=" + zazi::debug_string(content.id()));
    zazi::window_focus(w, content.id());
  });
  if (!done) zazi::log_task_error(std::source_location::current(), zazi::debug_text(done.error()));
}

}  // namespace headless::popper_detail
