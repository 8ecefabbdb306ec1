#pragma once
// MenuContent: the unstyled popup menu a popper root opens. It draws a backdrop and a column of
// entries at its anchor; hover and "up"/"down" move the highlight over enabled items, and Escape,
// a backdrop click or a click on an enabled item dismiss it: at its next render it reports
// DismissCompletedEvent once and draws nothing. T is the item type (MenuItem or a themed one with
// the same fields).
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/menu/menu_item.h"
#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_anchor.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popup_entries.h"
#include "xstd/type_name.h"
#include "zazi/elements/view_listener.h"
#include "zazi/input/focus.h"

namespace headless {

inline constexpr std::string_view kMenuContentTarget = "headless::components::menu::menu_content::menu_content";
inline constexpr std::string_view kMenuContentLikeTarget =
    "headless::components::menu::menu_content::menu_content_like";

template <class T>
struct MenuContentState {
  using Entry = PopupEntry<T, MenuContentState>;
  explicit MenuContentState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}
  std::optional<std::size_t> focused_ix;
  zazi::StyleRefinement style;
  zazi::StyleRefinement separator_style;
  std::optional<zazi::StyleRefinement> top_section_style;
  std::vector<Entry> entries;
  zazi::FocusHandle focus_handle;
  PopperAnchorCell anchor = new_popper_anchor_cell();
  std::shared_ptr<const std::function<zazi::Div(zazi::Window&, zazi::App&)>> top_section;
  std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> style_modifier;
  std::uint8_t variant = 0;
  bool closing = false;
  bool completion_sent = false;
  std::uint8_t size_step = 1;
  std::uint8_t color_role = 2;
};

template <class T>
struct MenuContent {
  std::shared_ptr<xstd::RefCell<MenuContentState<T>>> state;
  zazi::Subscription own_dismiss;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<MenuContent>& cx);
};

template <class T>
zazi::Entity<MenuContent<T>> new_menu_content(zazi::App& app) {
  return app.new_entity<MenuContent<T>>([&](zazi::Context<MenuContent<T>>& cx) {
    auto state = std::make_shared<xstd::RefCell<MenuContentState<T>>>(
        MenuContentState<T>(zazi::new_focus_handle(app)));
    return MenuContent<T>{state, subscribe_own_dismiss(cx, kMenuContentTarget, [](MenuContent<T>& m) {
                            m.state->borrow_mut()->closing = true;
                          })};
  });
}

template <class T>
void popper_set_anchor(MenuContent<T>& menu, PopperAnchorCell anchor) {
  menu.state->borrow_mut()->anchor = std::move(anchor);
}
template <class T>
zazi::FocusHandle popper_focus_handle(const MenuContent<T>& menu) {
  return menu.state->borrow()->focus_handle;
}

// The operations; each runs inside an update of the menu and notifies it where the walk moved.
template <class T>
void menu_set_focused_ix(MenuContent<T>& m, std::size_t ix, zazi::Context<MenuContent<T>>& cx) {
  m.state->borrow_mut()->focused_ix = ix;
  cx.notify();
}
template <class T>
void menu_select_first(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  auto s = m.state->borrow_mut();
  s->focused_ix = first_selectable(s->entries);
  cx.notify();
}
template <class T>
void menu_select_last(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  auto s = m.state->borrow_mut();
  if (auto ix = last_selectable(s->entries)) {
    s->focused_ix = ix;
    cx.notify();
  }
}
template <class T>
void menu_select_next(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  std::optional<std::size_t> from = m.state->borrow()->focused_ix;
  if (!from) return menu_select_first(m, cx);
  auto s = m.state->borrow_mut();
  if (auto ix = next_selectable(s->entries, *from)) {
    s->focused_ix = ix;
    cx.notify();
  }
}
template <class T>
void menu_select_previous(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  std::optional<std::size_t> from = m.state->borrow()->focused_ix;
  if (!from) return menu_select_last(m, cx);
  auto s = m.state->borrow_mut();
  if (auto ix = previous_selectable(s->entries, *from)) {
    s->focused_ix = ix;
    cx.notify();
  }
}
template <class T>
void menu_cancel(MenuContent<T>&, zazi::Context<MenuContent<T>>& cx) {
  XLOG_DEBUG(kMenuContentLikeTarget, "cancel");
  cx.template emit<DismissEvent>({});
  cx.notify();
}
template <class T>
void menu_dismiss(MenuContent<T>&, zazi::Context<MenuContent<T>>& cx) {
  cx.template emit<DismissEvent>({});
  cx.notify();
}

template <class T>
zazi::Div render_menu_content(MenuContentState<T>& s, const zazi::Entity<MenuContent<T>>& self, zazi::Window& window,
                              zazi::App& app) {
  using M = MenuContent<T>;
  if (s.style_modifier) (*s.style_modifier)(s.style);
  zazi::Div container = zazi::div().style([&](zazi::StyleRefinement& st) {
    st.display = zazi::Display::Flex;
    st.flex_direction = zazi::FlexDirection::Column;
    st.overflow.x = zazi::Overflow::Hidden;
    st.overflow.y = zazi::Overflow::Hidden;
    st.max_size.height = window.vh(0.75f);
  });
  container.interactivity.hitbox_behavior = zazi::HitboxBehavior::BlockMouse;
  container = std::move(container).track_focus(s.focus_handle);
  zazi::refine_style(container.interactivity.base_style, s.style);
  container = std::move(container).key_context("MenuContent");
  const zazi::WeakEntity<M> weak = self.downgrade();
  auto on = [&](auto action, void (*op)(M&, zazi::Context<M>&)) {
    using A = decltype(action);
    container = std::move(container).template on_action<A>(zazi::weak_listener<M, A>(
        weak, [op](M& m, const A&, zazi::Window&, zazi::Context<M>& cx) { op(m, cx); }));
  };
  on(menu::SelectFirst{}, &menu_select_first<T>);
  on(menu::SelectLast{}, &menu_select_last<T>);
  on(menu::SelectNext{}, &menu_select_next<T>);
  on(menu::SelectPrevious{}, &menu_select_previous<T>);
  on(menu::Cancel{}, &menu_cancel<T>);
  container = std::move(container).with_id(zazi::ElementId("MenuContent"));
  if (s.top_section) {
    zazi::Div top = (*s.top_section)(window, app);
    if (s.top_section_style) zazi::refine_style(top.interactivity.base_style, *s.top_section_style);
    container = std::move(container).child(std::move(top));
  }
  zazi::Div list = zazi::div().with_id(zazi::ElementId("MenuEntries")).overflow_y_scroll().style(
      [](zazi::StyleRefinement& st) { st.flex_grow = 1.0f; });
  for (std::size_t ix = 0; ix < s.entries.size(); ++ix) {
    auto& entry = s.entries[ix];
    if (const T* stored = entry.item()) {
      T item = *stored;
      item.dismiss_menu = [self](zazi::Window&, zazi::App& a) {
        a.update_entity(self, [](M& m, zazi::Context<M>& cx) { menu_dismiss(m, cx); });
      };
      // Clicks and focus are kept per element id: an item without one is known by its index.
      if (!item.interactivity.element_id) item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(ix));
      item.interactivity.focusable = true;
      item.interactivity.tab_stop = true;
      item.interactivity.tab_index = 0;
      item.ix = ix;
      item.focused_ix = s.focused_ix;
      item.variant = s.variant;
      item.color_role = s.color_role;
      item.size_step = s.size_step;
      item.interactivity.on_mouse_move([self, ix](const zazi::MouseMoveEvent&, zazi::Window&, zazi::App& a) {
        a.update_entity(self, [ix](M& m, zazi::Context<M>& cx) { menu_set_focused_ix(m, ix, cx); });
      });
      list.children.push_back(std::move(item).render(window, app));
    } else if (auto* custom = std::get_if<typename MenuContentState<T>::Entry::Custom>(&entry.value)) {
      list.children.push_back((*custom)(s, window, app));
    } else {
      zazi::Div sep;
      zazi::refine_style(sep.interactivity.base_style, s.separator_style);
      list.children.push_back(zazi::into_element(std::move(sep)));
    }
  }
  return std::move(container).child(std::move(list));
}

template <class T>
zazi::AnyElement MenuContent<T>::render(zazi::Window& window, zazi::Context<MenuContent>& cx) {
  auto s = state->borrow_mut();
  if (s->closing) {
    // The completion goes out once; later frames until the layer is removed draw nothing.
    if (!s->completion_sent) {
      s->completion_sent = true;
      XLOG_DEBUG(kMenuContentTarget, "notify dismiss completed event");
      cx.template emit<DismissCompletedEvent>({});
    }
    return zazi::into_element(zazi::Empty{});
  }
  zazi::AnyElement backdrop = render_popper_backdrop(popper_backdrop_for(cx.entity_id()), window, cx);
  zazi::AnyElement container = zazi::into_element(render_menu_content(*s, cx.entity(), window, cx));
  PopperAnchorCell anchor = s->anchor;
  return xrender_popper_anchor(*anchor->borrow(), std::move(backdrop), std::move(container), window);
}

}  // namespace headless

template <class T>
struct xstd::TypeName<headless::MenuContent<T>> {
  static constexpr std::string_view value = "headless::components::menu::menu_content::menu_content::MenuContent";
};
