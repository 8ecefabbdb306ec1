#pragma once
// PopperRoot: turns an element into the trigger of an overlay. A press on the trigger (the right
// button only for a Position anchor) asks the builder for a content entity, hands it the anchor it
// shares with the root, adds it as a layer of the WindowRoot and moves focus into it. When the
// content reports DismissCompletedEvent, focus goes back to the element that had it (or nowhere)
// and the layer goes, releasing the content; the subscription ends with the close it handled. A
// root whose content is still shown ignores presses.
//
//   popper_root<MenuContent>("ConversationMenu")
//       .anchor(position_popper_anchor())
//       .trigger(div().child("…"))
//       .content([](Window& w, App& app) { return std::optional(new_menu(app)); });
//
// T provides `zazi::FocusHandle popper_focus_handle(const T&)`, `void popper_set_anchor(T&,
// PopperAnchorCell)` and a view render, and emits DismissCompletedEvent when its exit is over.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "headless/components/popper/popper_anchor.h"
#include "headless/events.h"
#include "xlog/log.h"
#include "zazi/elements/div.h"
#include "zazi/elements/window_root.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/window_layer.h"

namespace headless {

namespace popper_detail {
inline constexpr std::string_view kRootTarget = "headless::components::popper::popper_root::popper_root";
inline constexpr std::string_view kEventTarget = "headless::components::popper::popper_root::xevent";

struct RootState {
  PopperAnchor anchor;
  bool is_disabled = false;
};

// The anchor cell the window keeps for a root between frames.
struct ElementState {
  PopperAnchorCell anchor;
};

[[noreturn]] void fatal_no_id();
zazi::Entity<zazi::WindowRoot> window_root_of(const zazi::Window& window);
bool has_layer(const zazi::Window& window, zazi::App& app, const zazi::UniqueElementId& id);
void push_layer(zazi::Window& window, zazi::App& app, zazi::UniqueElementId id, zazi::AnyView view);
// Focus back to `previous` (or nowhere), unless something outside `content` took it meanwhile, and
// the root's layers removed.
void on_dismiss_completed(zazi::Window& window, zazi::App& app, const zazi::UniqueElementId& id,
                          const std::optional<zazi::FocusHandle>& previous, const zazi::FocusHandle& content);
// Run after the press's effects: focus moves into the content.
void focus_content(zazi::App& app, zazi::AnyWindowHandle window, std::optional<zazi::FocusHandle> previous,
                   zazi::FocusHandle content);
void log_debug(std::string_view target, const std::string& text);
}  // namespace popper_detail

template <class T>
struct PopperRoot {
  using Builder = std::shared_ptr<const std::function<std::optional<zazi::Entity<T>>(zazi::Window&, zazi::App&)>>;
  struct RequestLayoutState {
    std::optional<zazi::LayoutId> child;
    std::optional<zazi::AnyElement> trigger;
    PopperAnchorCell anchor;
  };
  using PrepaintState = std::optional<zazi::Hitbox>;

  zazi::ElementId element_id;
  std::shared_ptr<xstd::RefCell<popper_detail::RootState>> state =
      std::make_shared<xstd::RefCell<popper_detail::RootState>>();
  std::optional<zazi::Div> trigger_element;
  Builder builder;

  std::optional<zazi::ElementId> id() const { return element_id; }

  PopperRoot anchor(PopperAnchor a) && {
    state->borrow_mut()->anchor = a;
    return std::move(*this);
  }
  PopperRoot corner(Corner c) && {
    state->borrow_mut()->anchor.trigger_corner = c;
    state->borrow_mut()->anchor.position_corner = c;
    return std::move(*this);
  }
  PopperRoot disabled(bool d) && {
    state->borrow_mut()->is_disabled = d;
    return std::move(*this);
  }
  PopperRoot trigger(zazi::Div t) && {
    trigger_element = std::move(t);
    return std::move(*this);
  }
  template <class F>
  PopperRoot content(F f) && {
    builder = std::make_shared<const std::function<std::optional<zazi::Entity<T>>(zazi::Window&, zazi::App&)>>(
        std::move(f));
    return std::move(*this);
  }

  std::pair<zazi::LayoutId, RequestLayoutState> request_layout(const std::optional<zazi::UniqueElementId>& unique,
                                                               zazi::Window& window, zazi::App& app) {
    if (!unique) popper_detail::fatal_no_id();
    PopperAnchorCell cell = window.with_element_state<popper_detail::ElementState>(
        window.element_id_stack(), [&](std::optional<popper_detail::ElementState> kept, zazi::Window&) {
          popper_detail::ElementState s = kept ? std::move(*kept) : popper_detail::ElementState{new_popper_anchor_cell()};
          {
            auto a = s.anchor->borrow_mut();
            auto root = state->borrow();
            a->type_ = root->anchor.type_;
            a->position_corner = root->anchor.position_corner;
            a->trigger_corner = root->anchor.position_corner;
          }
          return std::pair<PopperAnchorCell, popper_detail::ElementState>(s.anchor, s);
        });
    RequestLayoutState out{std::nullopt, std::nullopt, cell};
    std::optional<zazi::Div> t = std::move(trigger_element);
    trigger_element.reset();
    std::vector<zazi::LayoutId> children;
    if (t && builder) {
      out.trigger = build_trigger(std::move(*t), *unique, cell);
      out.child = out.trigger->request_layout(window, app);
      children.push_back(*out.child);
    }
    zazi::LayoutId id = window.request_layout(zazi::style_default(), std::span<const zazi::LayoutId>(children));
    return {id, std::move(out)};
  }

  PrepaintState prepaint(const std::optional<zazi::UniqueElementId>& unique, zazi::Bounds<Pixels>,
                         RequestLayoutState& rl, zazi::Window& window, zazi::App& app) {
    if (rl.trigger) rl.trigger->prepaint(window, app);
    if (!rl.child) return std::nullopt;
    const zazi::Bounds<Pixels> bounds = window.layout_bounds(*rl.child);
    if (!unique) popper_detail::fatal_no_id();
    popper_detail::log_debug(popper_detail::kRootTarget, "prepaint, popper_trigger_bounds=" + geometry::debug_string(bounds));
    rl.anchor->borrow_mut()->trigger_bounds = bounds;
    return window.insert_hitbox(bounds);
  }

  void paint(const std::optional<zazi::UniqueElementId>&, zazi::Bounds<Pixels>, RequestLayoutState& rl, PrepaintState&,
             zazi::Window& window, zazi::App& app) {
    if (rl.trigger) rl.trigger->paint(window, app);
  }

 private:
  zazi::AnyElement build_trigger(zazi::Div t, zazi::UniqueElementId id, PopperAnchorCell cell) {
    t.interactivity.on_any_mouse_down(
        [id = std::move(id), state = state, cell = std::move(cell), builder = builder](
            const zazi::MouseDownEvent& event, zazi::Window& window, zazi::App& app) {
          on_press(event, window, app, id, *state, cell, builder);
        });
    return zazi::into_element(std::move(t));
  }

  static void on_press(const zazi::MouseDownEvent& event, zazi::Window& window, zazi::App& app,
                       const zazi::UniqueElementId& id, xstd::RefCell<popper_detail::RootState>& state,
                       const PopperAnchorCell& cell, const Builder& builder) {
    using popper_detail::kEventTarget;
    using popper_detail::log_debug;
    const bool disabled = state.borrow()->is_disabled;
    log_debug(kEventTarget, std::string("is_disabled=") + (disabled ? "true" : "false"));
    if (disabled) return;
    const bool right = event.button == zazi::MouseButton::Right;
    log_debug(kEventTarget, std::string("is_button_right=") + (right ? "true" : "false"));
    if (cell->borrow()->type_ == PopperAnchorType::Position && !right) return;
    // One content per root: a second press while it is shown would open a content that vanishes
    // with the first.
    if (popper_detail::has_layer(window, app, id)) return;
    std::optional<zazi::Entity<T>> content = (*builder)(window, app);
    if (!content) return;
    if (right) cell->borrow_mut()->position_point = event.position;
    zazi::FocusHandle content_focus = app.update_entity(*content, [&](T& c, zazi::Context<T>&) {
      log_debug(kEventTarget, "popper_anchor=" + debug_string(*cell->borrow()));
      popper_set_anchor(c, cell);
      return popper_focus_handle(c);
    });
    std::optional<zazi::FocusHandle> previous = zazi::window_focused(window, app);
    const zazi::AnyWindowHandle handle = window.handle();
    // One close per opening: a content its owner keeps and opens again subscribes again, and must
    // not run the closes of its earlier openings too.
    app.subscribe_to<DismissCompletedEvent>(
           *content, [id, previous, handle, content_focus](zazi::Entity<T>, const DismissCompletedEvent&, zazi::App& a) {
             auto done = zazi::update_window(a, handle, [&](zazi::Window& w, zazi::App& app2) {
               popper_detail::on_dismiss_completed(w, app2, id, previous, content_focus);
             });
             (void)done;
             return false;
           })
        .detach();
    popper_detail::push_layer(window, app, id, zazi::AnyView::from(*content));
    app.defer([handle, previous, content_focus](zazi::App& a) mutable {
      popper_detail::focus_content(a, handle, std::move(previous), std::move(content_focus));
    });
    window.refresh();
  }
};

template <class T>
PopperRoot<T> popper_root(std::string id) {
  PopperRoot<T> root;
  root.element_id = zazi::ElementId(std::move(id));
  return root;
}

}  // namespace headless

XSTD_TYPE_NAME(headless::popper_detail::ElementState,
               "headless::components::popper::popper_root::xelement_state::ElementState");
