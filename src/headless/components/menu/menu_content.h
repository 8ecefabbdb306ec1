/*
 * The state sits in a shared RefCell that the view's operations and its render borrow in turn. Key
 * actions reach the operations through a weak handle; they move the highlight or emit
 * DismissEvent. The menu's own subscription turns that event into the closing flag, and the notify
 * sent with it brings the render that acts on the flag.
 */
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
#include "headless/components/popper/popup_content.h"
#include "headless/components/popper/popup_entries.h"
#include "xstd/type_name.h"
#include "zazi/elements/view_listener.h"
#include "zazi/input/focus.h"

namespace headless {

// Log target of the render and of the menu's own dismissal; the "like" target below is the one
// menu_cancel logs under.
inline constexpr std::string_view kMenuContentTarget = "headless::components::menu::menu_content::menu_content";
inline constexpr std::string_view kMenuContentLikeTarget =
    "headless::components::menu::menu_content::menu_content_like";

template <class T>
struct MenuContentState {
  using Entry = PopupEntry<T, MenuContentState>;
  explicit MenuContentState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}
  // Empty while nothing is highlighted: MenuItem::highlighted() needs a value equal to the item's
  // own ix.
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
  // Set by the own_dismiss handler; menu_cancel and menu_dismiss leave it to the event.
  bool closing = false;
  bool completion_sent = false;
  std::uint8_t size_step = 1;
  std::uint8_t color_role = 2;
};

template <class T>
struct MenuContent {
  std::shared_ptr<xstd::RefCell<MenuContentState<T>>> state;
  // Held so that the DismissEvent handler lives as long as the view; without it closing would stay
  // false.
  zazi::Subscription own_dismiss;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<MenuContent>& cx);
};

// Subscribes while the entity is being built, so the handler is in place before the caller gets
// the menu. The handler sets the flag and does not notify, so whoever emits DismissEvent must also
// ask for a redraw, as menu_cancel and menu_dismiss do.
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

// Replaces the cell created with the state. It sends no notify, so a new anchor counts from the
// next render on.
template <class T>
void popper_set_anchor(MenuContent<T>& menu, PopperAnchorCell anchor) {
  menu.state->borrow_mut()->anchor = std::move(anchor);
}
template <class T>
zazi::FocusHandle popper_focus_handle(const MenuContent<T>& menu) {
  // The handle is returned by value, so the borrow is over before the caller uses it.
  return menu.state->borrow()->focus_handle;
}

// The operations; each runs inside an update of the menu and notifies it where the walk moved.
template <class T>
void menu_set_focused_ix(MenuContent<T>& m, std::size_t ix, zazi::Context<MenuContent<T>>& cx) {
  // Stores the index as given and redraws even when it is unchanged, unlike menu_step.
  m.state->borrow_mut()->focused_ix = ix;
  cx.notify();
}
template <class T>
void menu_step(MenuContent<T>& m, PopupStep step, zazi::Context<MenuContent<T>>& cx) {
  // The borrow is a temporary of the condition, so it is released before notify runs.
  if (popup_step(*m.state->borrow_mut(), step)) cx.notify();
}
template <class T>
void menu_select_first(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  menu_step(m, PopupStep::First, cx);
}
template <class T>
void menu_select_last(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  menu_step(m, PopupStep::Last, cx);
}
template <class T>
void menu_select_next(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  menu_step(m, PopupStep::Next, cx);
}
template <class T>
void menu_select_previous(MenuContent<T>& m, zazi::Context<MenuContent<T>>& cx) {
  menu_step(m, PopupStep::Previous, cx);
}
template <class T>
void menu_cancel(MenuContent<T>&, zazi::Context<MenuContent<T>>& cx) {
  XLOG_DEBUG(kMenuContentLikeTarget, "cancel");
  cx.template emit<DismissEvent>({});
  cx.notify();
}
// The path of an item click, reached through the item's dismiss_menu; it differs from menu_cancel
// in not logging.
template <class T>
void menu_dismiss(MenuContent<T>&, zazi::Context<MenuContent<T>>& cx) {
  cx.template emit<DismissEvent>({});
  cx.notify();
}

// Takes the state as a reference because render already holds its mutable borrow; code called from
// here must use s and not borrow the cell again.
template <class T>
zazi::Div render_menu_content(MenuContentState<T>& s, const zazi::Entity<MenuContent<T>>& self, zazi::Window& window,
                              zazi::App& app) {
  using M = MenuContent<T>;
  zazi::Div column = popup_column(s, window, "MenuContent", "MenuContent");
  // Weak, so that the action listeners do not keep the menu alive.
  const zazi::WeakEntity<M> weak = self.downgrade();
  column = popup_on_action<menu::SelectFirst>(std::move(column), weak, &menu_select_first<T>);
  column = popup_on_action<menu::SelectLast>(std::move(column), weak, &menu_select_last<T>);
  column = popup_on_action<menu::SelectNext>(std::move(column), weak, &menu_select_next<T>);
  column = popup_on_action<menu::SelectPrevious>(std::move(column), weak, &menu_select_previous<T>);
  column = popup_on_action<menu::Cancel>(std::move(column), weak, &menu_cancel<T>);
  zazi::Div list = zazi::div().with_id(zazi::ElementId("MenuEntries")).overflow_y_scroll().style(
      [](zazi::StyleRefinement& st) { st.flex_grow = 1.0f; });
  // Holds self by reference, so it must be used during this call and not stored; the dismissal
  // callback it makes copies self instead.
  auto prepare = [&](T& item, std::size_t ix) {
    // Meant for a later click: the DismissEvent it leads to is handled with a mutable borrow of
    // the state, which render still holds here.
    item.dismiss_menu = [self](zazi::Window&, zazi::App& a) {
      a.update_entity(self, [](M& m, zazi::Context<M>& cx) { menu_dismiss(m, cx); });
    };
    // Clicks and focus are kept per element id: an item without one is known by its index.
    if (!item.interactivity.element_id) item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(ix));
    item.interactivity.focusable = true;
    item.interactivity.tab_stop = true;
    item.interactivity.extras_mut().tab_index = 0;
  };
  return popup_with_entries(std::move(column), s, std::move(list), self, &menu_set_focused_ix<T>, prepare, window, app);
}

template <class T>
zazi::AnyElement MenuContent<T>::render(zazi::Window& window, zazi::Context<MenuContent>& cx) {
  auto s = state->borrow_mut();
  // The content is passed as a callback, so render_popup can leave it unbuilt when the menu is
  // closing.
  return render_popup(*s, window, cx, kMenuContentTarget,
                      [&] { return render_menu_content(*s, cx.entity(), window, cx); });
}

}  // namespace headless

// A partial specialisation, as the name has to cover a template: MenuContent<T> reports the same
// name whatever its item type.
template <class T>
struct xstd::TypeName<headless::MenuContent<T>> {
  static constexpr std::string_view value = "headless::components::menu::menu_content::menu_content::MenuContent";
};
