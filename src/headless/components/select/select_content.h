#pragma once
// SelectContent: the unstyled popup of a select. It holds the options, the entry that has the
// keyboard and hover focus (`focused_ix`) and the chosen one (`selected_ix`). Hover and
// "up"/"down" move the focus over enabled items; a click on an item chooses it and closes the
// popup; Escape and a backdrop click close it without a choice. At its next render after a
// dismissal it reports DismissCompletedEvent once and draws nothing. T is the item type
// (SelectItem or a themed one with the same fields).
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_anchor.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popup_entries.h"
#include "headless/components/select/select_item.h"
#include "xstd/type_name.h"
#include "zazi/elements/scroll_handle.h"
#include "zazi/elements/view_listener.h"
#include "zazi/input/focus.h"

namespace headless {

inline constexpr std::string_view kSelectContentTarget =
    "headless::components::select::select_content::select_content";
inline constexpr std::string_view kSelectContentLikeTarget =
    "headless::components::select::select_content::select_content_like";

template <class T>
struct SelectContentState {
  using Entry = PopupEntry<T, SelectContentState>;
  explicit SelectContentState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}
  std::optional<std::size_t> focused_ix;
  std::optional<std::size_t> selected_ix;
  zazi::StyleRefinement style;
  zazi::StyleRefinement separator_style;
  std::optional<zazi::StyleRefinement> top_section_style;
  std::vector<Entry> entries;
  zazi::FocusHandle focus_handle;
  zazi::ScrollHandle scroll_handle;
  PopperAnchorCell anchor = new_popper_anchor_cell();
  std::shared_ptr<const std::function<zazi::Div(zazi::Window&, zazi::App&)>> top_section;
  std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> style_modifier;
  bool closing = false;
  bool completion_sent = false;
  std::uint8_t size_step = 1;
  std::uint8_t variant = 1;
  std::uint8_t color_role = 2;
  std::uint8_t color = 26;
};

template <class T>
using SelectContentCell = std::shared_ptr<xstd::RefCell<SelectContentState<T>>>;

template <class T>
SelectContentCell<T> new_select_content_state(zazi::App& app) {
  return std::make_shared<xstd::RefCell<SelectContentState<T>>>(
      SelectContentState<T>(zazi::new_focus_handle(app)));
}

template <class T>
struct SelectContent {
  SelectContentCell<T> state;
  zazi::Subscription own_dismiss;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<SelectContent>& cx);
};

template <class T>
zazi::Entity<SelectContent<T>> new_select_content(zazi::App& app, SelectContentCell<T> state) {
  return app.new_entity<SelectContent<T>>([&](zazi::Context<SelectContent<T>>& cx) {
    return SelectContent<T>{std::move(state), subscribe_own_dismiss(cx, kSelectContentTarget, [](SelectContent<T>& m) {
                              m.state->borrow_mut()->closing = true;
                            })};
  });
}

template <class T>
void popper_set_anchor(SelectContent<T>& select, PopperAnchorCell anchor) {
  select.state->borrow_mut()->anchor = std::move(anchor);
}
template <class T>
zazi::FocusHandle popper_focus_handle(const SelectContent<T>& select) {
  return select.state->borrow()->focus_handle;
}

// Filling (no notify).
template <class T>
void select_content_clear_items(SelectContentState<T>& s) {
  s.entries.clear();
  s.focused_ix.reset();
}
template <class T>
void select_content_push_item(SelectContentState<T>& s, T item) {
  item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(s.entries.size()));
  s.entries.push_back({std::move(item)});
}

template <class T>
void select_set_focused_ix(SelectContent<T>& m, std::size_t ix, zazi::Context<SelectContent<T>>& cx) {
  XLOG_DEBUG(kSelectContentLikeTarget, "focused_ix=" + std::to_string(ix));
  m.state->borrow_mut()->focused_ix = ix;
  cx.notify();
}
template <class T>
void select_confirm(SelectContent<T>& m, std::size_t ix, zazi::Context<SelectContent<T>>& cx) {
  XLOG_DEBUG(kSelectContentLikeTarget, "selected_ix=" + std::to_string(ix));
  m.state->borrow_mut()->selected_ix = ix;
  cx.template emit<DismissEvent>({});
  cx.notify();
}
template <class T>
void select_first(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  auto s = m.state->borrow_mut();
  s->focused_ix = first_selectable(s->entries);
  XLOG_DEBUG(kSelectContentLikeTarget, "select_first focused_ix=" + debug_string(s->focused_ix));
  cx.notify();
}
template <class T>
void select_last(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  auto s = m.state->borrow_mut();
  if (auto ix = last_selectable(s->entries)) {
    s->focused_ix = ix;
    cx.notify();
  }
}
template <class T>
void select_next(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  std::optional<std::size_t> from = m.state->borrow()->focused_ix;
  XLOG_DEBUG(kSelectContentLikeTarget, "focused_ix=" + debug_string(from));
  if (!from) return select_first(m, cx);
  auto s = m.state->borrow_mut();
  std::optional<std::size_t> ix = next_selectable(s->entries, *from);
  XLOG_DEBUG(kSelectContentLikeTarget, "next_focused_ix=" + debug_string(ix));
  if (ix) {
    s->focused_ix = ix;
    cx.notify();
  }
}
template <class T>
void select_previous(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  std::optional<std::size_t> from = m.state->borrow()->focused_ix;
  XLOG_DEBUG(kSelectContentLikeTarget, "focused_ix=" + debug_string(from));
  if (!from) return select_last(m, cx);
  auto s = m.state->borrow_mut();
  std::optional<std::size_t> ix = previous_selectable(s->entries, *from);
  XLOG_DEBUG(kSelectContentLikeTarget, "next_focused_ix=" + debug_string(ix));
  if (ix) {
    s->focused_ix = ix;
    cx.notify();
  }
}
// Escape: closes without a choice, and redraws so the popup goes at the next frame.
template <class T>
void select_cancel(SelectContent<T>&, zazi::Context<SelectContent<T>>& cx) {
  XLOG_DEBUG(kSelectContentLikeTarget, "cancel");
  cx.template emit<DismissEvent>({});
  cx.notify();
}

template <class T>
zazi::Div render_select_content(SelectContentState<T>& s, const zazi::Entity<SelectContent<T>>& self,
                                zazi::Window& window, zazi::App& app) {
  using M = SelectContent<T>;
  if (s.style_modifier) (*s.style_modifier)(s.style);
  zazi::Div container = zazi::div().style([&](zazi::StyleRefinement& st) {
    st.overflow.x = zazi::Overflow::Hidden;
    st.overflow.y = zazi::Overflow::Hidden;
    st.display = zazi::Display::Flex;
    st.flex_direction = zazi::FlexDirection::Column;
    st.max_size.height = window.vh(0.75f);
  });
  container.interactivity.hitbox_behavior = zazi::HitboxBehavior::BlockMouse;
  container = std::move(container).track_focus(s.focus_handle);
  zazi::refine_style(container.interactivity.base_style, s.style);
  container = std::move(container).with_id(zazi::ElementId("SelectContent")).key_context("SelectContent");
  const zazi::WeakEntity<M> weak = self.downgrade();
  auto on = [&](auto action, void (*op)(M&, zazi::Context<M>&)) {
    using A = decltype(action);
    container = std::move(container).template on_action<A>(zazi::weak_listener<M, A>(
        weak, [op](M& m, const A&, zazi::Window&, zazi::Context<M>& cx) { op(m, cx); }));
  };
  on(select::SelectFirst{}, &select_first<T>);
  on(select::SelectLast{}, &select_last<T>);
  on(select::SelectNext{}, &select_next<T>);
  on(select::SelectPrevious{}, &select_previous<T>);
  on(select::Cancel{}, &select_cancel<T>);
  if (s.top_section) {
    zazi::Div top = (*s.top_section)(window, app);
    if (s.top_section_style) zazi::refine_style(top.interactivity.base_style, *s.top_section_style);
    container = std::move(container).child(std::move(top));
  }
  zazi::Div list = zazi::div().with_id(zazi::ElementId("SelectEntries")).overflow_y_scroll().style(
      [](zazi::StyleRefinement& st) {
        st.size.width = geometry::fraction_length(1.0f);
        st.size.height = geometry::fraction_length(1.0f);
      });
  for (std::size_t ix = 0; ix < s.entries.size(); ++ix) {
    auto& entry = s.entries[ix];
    if (const T* stored = entry.item()) {
      T item = *stored;
      item.ix = ix;
      item.size_step = s.size_step;
      item.selected_ix = s.selected_ix;
      item.variant = s.variant;
      item.color_role = s.color_role;
      item.focused_ix = s.focused_ix;
      item.on_click = [self, ix](zazi::Window&, zazi::App& a) {
        a.update_entity(self, [ix](M& m, zazi::Context<M>& cx) { select_confirm(m, ix, cx); });
      };
      item.interactivity.on_mouse_move([self, ix](const zazi::MouseMoveEvent&, zazi::Window&, zazi::App& a) {
        a.update_entity(self, [ix](M& m, zazi::Context<M>& cx) { select_set_focused_ix(m, ix, cx); });
      });
      list.children.push_back(std::move(item).render(window, app));
    } else if (auto* custom = std::get_if<typename SelectContentState<T>::Entry::Custom>(&entry.value)) {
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
zazi::AnyElement SelectContent<T>::render(zazi::Window& window, zazi::Context<SelectContent>& cx) {
  auto s = state->borrow_mut();
  if (s->closing) {
    if (!s->completion_sent) {
      s->completion_sent = true;
      XLOG_DEBUG(kSelectContentTarget, "notify dismiss completed event");
      cx.template emit<DismissCompletedEvent>({});
    }
    return zazi::into_element(zazi::Empty{});
  }
  zazi::AnyElement backdrop = render_popper_backdrop(popper_backdrop_for(cx.entity_id()), window, cx);
  zazi::AnyElement container = zazi::into_element(render_select_content(*s, cx.entity(), window, cx));
  PopperAnchorCell anchor = s->anchor;
  return xrender_popper_anchor(*anchor->borrow(), std::move(backdrop), std::move(container), window);
}

}  // namespace headless

template <class T>
struct xstd::TypeName<headless::SelectContent<T>> {
  static constexpr std::string_view value = "headless::components::select::select_content::select_content::SelectContent";
};
