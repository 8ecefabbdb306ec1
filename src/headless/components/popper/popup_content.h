#pragma once
// The render steps that menus and selects share: the popup's column (focus, key context, actions
// and a height of at most three quarters of the window), the optional top section, the entry list
// (items prepared by the owner, custom entries, separators), and the closing latch around the
// whole: once dismissed, a popup reports DismissCompletedEvent at its next render only, then draws
// nothing; otherwise it draws its backdrop and its column at its anchor.
#include <cstddef>
#include <string_view>

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/popper_anchor.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popup_entries.h"
#include "xlog/log.h"
#include "zazi/elements/div.h"
#include "zazi/elements/view_listener.h"

namespace headless {

// S: MenuContentState or SelectContentState (style, style_modifier, focus_handle).
template <class S>
zazi::Div popup_column(S& s, zazi::Window& window, xstd::SharedString id, std::string_view key_context) {
  if (s.style_modifier) (*s.style_modifier)(s.style);
  zazi::Div column = zazi::div().style([&](zazi::StyleRefinement& st) {
    st.display = zazi::Display::Flex;
    st.flex_direction = zazi::FlexDirection::Column;
    st.overflow.x = zazi::Overflow::Hidden;
    st.overflow.y = zazi::Overflow::Hidden;
    st.max_size.height = window.vh(0.75f);
  });
  column.interactivity.hitbox_behavior = zazi::HitboxBehavior::BlockMouse;
  column = std::move(column).track_focus(s.focus_handle);
  zazi::refine_style(column.interactivity.base_style, s.style);
  return std::move(column).with_id(zazi::ElementId(std::move(id))).key_context(key_context);
}

// Runs `op` on the popup M when action A reaches the column.
template <class A, class M>
zazi::Div popup_on_action(zazi::Div column, const zazi::WeakEntity<M>& weak, void (*op)(M&, zazi::Context<M>&)) {
  return std::move(column).template on_action<A>(
      zazi::weak_listener<M, A>(weak, [op](M& m, const A&, zazi::Window&, zazi::Context<M>& cx) { op(m, cx); }));
}

// What one render adds to an item it draws: its index, the focused index and the popup's look,
// the focus on hover (`set_focused`), then what only the owner knows (`prepare(item, ix)`); the
// copying form draws a copy of a stored item.
template <class M, class S, class T, class Prepare>
void popup_prepare_item(const S& s, T& item, std::size_t ix, const zazi::Entity<M>& self,
                        void (*set_focused)(M&, std::size_t, zazi::Context<M>&), Prepare& prepare) {
  item.ix = ix;
  item.focused_ix = s.focused_ix;
  item.size_step = s.size_step;
  item.variant = s.variant;
  item.color_role = s.color_role;
  prepare(item, ix);
  item.interactivity.on_mouse_move([self, ix, set_focused](const zazi::MouseMoveEvent&, zazi::Window&, zazi::App& a) {
    a.update_entity(self, [ix, set_focused](M& m, zazi::Context<M>& cx) { set_focused(m, ix, cx); });
  });
}
template <class M, class S, class T, class Prepare>
T popup_prepared_item(const S& s, const T& stored, std::size_t ix, const zazi::Entity<M>& self,
                      void (*set_focused)(M&, std::size_t, zazi::Context<M>&), Prepare& prepare) {
  T item = stored;
  popup_prepare_item(s, item, ix, self, set_focused, prepare);
  return item;
}

template <class S>
zazi::Div popup_with_top_section(zazi::Div column, S& s, zazi::Window& window, zazi::App& app) {
  if (!s.top_section) return column;
  zazi::Div top = (*s.top_section)(window, app);
  if (s.top_section_style) zazi::refine_style(top.interactivity.base_style, *s.top_section_style);
  return std::move(column).child(std::move(top));
}

// The top section, then `list` filled with the entries. Every item is a copy that knows its index,
// the focused index and the popup's look, and takes the focus on hover (`set_focused`);
// `prepare(item, ix)` adds what only the owner knows.
template <class M, class S, class Prepare>
zazi::Div popup_with_entries(zazi::Div column, S& s, zazi::Div list, const zazi::Entity<M>& self,
                             void (*set_focused)(M&, std::size_t, zazi::Context<M>&), Prepare prepare,
                             zazi::Window& window, zazi::App& app) {
  using Entry = typename S::Entry;
  column = popup_with_top_section(std::move(column), s, window, app);
  list.children.reserve(list.children.size() + s.entries.size());
  for (std::size_t ix = 0; ix < s.entries.size(); ++ix) {
    Entry& entry = s.entries[ix];
    if (const auto* stored = entry.item()) {
      list.children.push_back(popup_prepared_item(s, *stored, ix, self, set_focused, prepare).render(window, app));
    } else if (auto* custom = std::get_if<typename Entry::Custom>(&entry.value)) {
      list.children.push_back((*custom)(s, window, app));
    } else {
      zazi::Div separator;
      zazi::refine_style(separator.interactivity.base_style, s.separator_style);
      list.children.push_back(zazi::into_element(std::move(separator)));
    }
  }
  return std::move(column).child(std::move(list));
}

// M's render: `column()` builds the popup's column while it is open.
template <class M, class S, class Column>
zazi::AnyElement render_popup(S& s, zazi::Window& window, zazi::Context<M>& cx, std::string_view target,
                              Column column) {
  if (s.closing) {
    // The completion goes out once; later frames until the layer is removed draw nothing.
    if (!s.completion_sent) {
      s.completion_sent = true;
      XLOG_DEBUG(target, "notify dismiss completed event");
      cx.template emit<DismissCompletedEvent>({});
    }
    return zazi::into_element(zazi::Empty{});
  }
  zazi::AnyElement backdrop = render_popper_backdrop(popper_backdrop_for(cx.entity_id()), window, cx);
  zazi::AnyElement content = zazi::into_element(column());
  PopperAnchorCell anchor = s.anchor;
  return xrender_popper_anchor(*anchor->borrow(), std::move(backdrop), std::move(content), window);
}

}  // namespace headless
