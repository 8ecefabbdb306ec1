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
#include "headless/components/popper/popup_content.h"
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
void select_step(SelectContent<T>& m, PopupStep step, zazi::Context<SelectContent<T>>& cx) {
  if (popup_step(*m.state->borrow_mut(), step, kSelectContentLikeTarget)) cx.notify();
}
template <class T>
void select_first(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  select_step(m, PopupStep::First, cx);
}
template <class T>
void select_last(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  select_step(m, PopupStep::Last, cx);
}
template <class T>
void select_next(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  select_step(m, PopupStep::Next, cx);
}
template <class T>
void select_previous(SelectContent<T>& m, zazi::Context<SelectContent<T>>& cx) {
  select_step(m, PopupStep::Previous, cx);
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
  zazi::Div column = popup_column(s, window, "SelectContent", "SelectContent");
  const zazi::WeakEntity<M> weak = self.downgrade();
  column = popup_on_action<select::SelectFirst>(std::move(column), weak, &select_first<T>);
  column = popup_on_action<select::SelectLast>(std::move(column), weak, &select_last<T>);
  column = popup_on_action<select::SelectNext>(std::move(column), weak, &select_next<T>);
  column = popup_on_action<select::SelectPrevious>(std::move(column), weak, &select_previous<T>);
  column = popup_on_action<select::Cancel>(std::move(column), weak, &select_cancel<T>);
  zazi::Div list = zazi::div().with_id(zazi::ElementId("SelectEntries")).overflow_y_scroll().style(
      [](zazi::StyleRefinement& st) {
        st.size.width = geometry::fraction_length(1.0f);
        st.size.height = geometry::fraction_length(1.0f);
      });
  auto prepare = [&](T& item, std::size_t ix) {
    item.selected_ix = s.selected_ix;
    item.on_click = [self, ix](zazi::Window&, zazi::App& a) {
      a.update_entity(self, [ix](M& m, zazi::Context<M>& cx) { select_confirm(m, ix, cx); });
    };
  };
  return popup_with_entries(std::move(column), s, std::move(list), self, &select_set_focused_ix<T>, prepare, window,
                            app);
}

template <class T>
zazi::AnyElement SelectContent<T>::render(zazi::Window& window, zazi::Context<SelectContent>& cx) {
  auto s = state->borrow_mut();
  return render_popup(*s, window, cx, kSelectContentTarget,
                      [&] { return render_select_content(*s, cx.entity(), window, cx); });
}

}  // namespace headless

template <class T>
struct xstd::TypeName<headless::SelectContent<T>> {
  static constexpr std::string_view value = "headless::components::select::select_content::select_content::SelectContent";
};
