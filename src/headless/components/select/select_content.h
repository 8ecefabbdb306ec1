#pragma once
// SelectContent: the unstyled popup of a select. It holds the options, the entry that has the
// keyboard and hover focus (`focused_ix`) and the chosen one (`selected_ix`). Hover and
// "up"/"down" move the focus over enabled items; a click on an item chooses it and closes the
// popup; Escape and a backdrop click close it without a choice. At its next render after a
// dismissal it reports DismissCompletedEvent once and draws nothing. T is the item type
// (SelectItem or a themed one with the same fields).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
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
#include "zazi/elements/uniform_list.h"
#include "zazi/elements/view_listener.h"
#include "zazi/input/focus.h"

namespace headless {

inline constexpr std::string_view kSelectContentTarget =
    "headless::components::select::select_content::select_content";
inline constexpr std::string_view kSelectContentLikeTarget =
    "headless::components::select::select_content::select_content_like";

// Rows made only when drawn, for a long list refiltered as the user types (an item carries a
// whole interactivity, kilobytes of it): per row only what the keyboard walk and the widths need,
// and `build(ix, app)` makes row ix's item, as it would have been pushed, when the popup draws or
// measures that row. While `build` is set these rows are the select's entries and `entries` is
// left empty.
template <class T>
struct SelectRowSource {
  struct Row {
    bool disabled = false;
    std::optional<xstd::SharedString> width_key;
    // What else the row's width depends on, as a number: rows alike in key and variant are
    // measured once (a key then need not copy the row's text to tell its look apart).
    std::uint32_t width_variant = 0;
    bool selectable() const { return !disabled; }
  };
  std::vector<Row> rows;
  std::function<T(std::size_t ix, zazi::App& app)> build;
  bool active() const { return static_cast<bool>(build); }
};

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
  SelectRowSource<T> row_source;
  zazi::FocusHandle focus_handle;
  zazi::ScrollHandle scroll_handle;
  PopperAnchorCell anchor = new_popper_anchor_cell();
  std::shared_ptr<const std::function<zazi::Div(zazi::Window&, zazi::App&)>> top_section;
  std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> style_modifier;
  // Row widths by width key, measured at `row_widths_rem` and `row_widths_step`; kept while the
  // popup is open, so a refilter measures only rows it has not drawn before.
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, geometry::Pixels, KeyHash, std::equal_to<>> row_widths;
  geometry::Pixels row_widths_rem{0.0f};
  std::uint8_t row_widths_step = 0;
  // The widest of the rows made when drawn, for the rows set at `rows_generation`.
  std::uint64_t rows_generation = 0, widest_generation = 0;
  geometry::Pixels widest_row{0.0f};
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
  ++s.rows_generation;
  s.row_source.rows.clear();
  s.row_source.build = nullptr;
  s.focused_ix.reset();
}
// The entries as rows made when drawn (see SelectRowSource), replacing any before; the focus
// goes as on a clear.
template <class T>
void select_content_set_rows(SelectContentState<T>& s, std::vector<typename SelectRowSource<T>::Row> rows,
                             std::type_identity_t<std::function<T(std::size_t, zazi::App&)>> build) {
  select_content_clear_items(s);
  ++s.rows_generation;
  s.row_source.rows = std::move(rows);
  s.row_source.build = std::move(build);
}
template <class T>
std::size_t select_entry_count(const SelectContentState<T>& s) {
  return s.row_source.active() ? s.row_source.rows.size() : s.entries.size();
}
// The entries that are items (no custom entries, no separators).
template <class T>
std::size_t select_item_count(const SelectContentState<T>& s) {
  if (s.row_source.active()) return s.row_source.rows.size();
  return static_cast<std::size_t>(std::count_if(s.entries.begin(), s.entries.end(), [](const auto& e) { return e.item() != nullptr; }));
}
// Entry ix's item as stored (or made, with its position as its element id); none for a custom
// entry, a separator or past the end.
template <class T>
std::optional<T> select_stored_item(const SelectContentState<T>& s, std::size_t ix, zazi::App& app) {
  if (s.row_source.active()) {
    if (ix >= s.row_source.rows.size()) return std::nullopt;
    T item = s.row_source.build(ix, app);
    item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(ix));
    return item;
  }
  if (ix >= s.entries.size() || !s.entries[ix].item()) return std::nullopt;
  return *s.entries[ix].item();
}
template <class T>
void select_content_push_item(SelectContentState<T>& s, T item) {
  item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(s.entries.size()));
  // Built in place: an item carries a whole interactivity, and each move of one costs.
  s.entries.emplace_back(std::move(item));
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
  bool moved = false;
  {
    auto s = m.state->borrow_mut();
    moved = s->row_source.active()
                ? popup_step_over(s->focused_ix, s->row_source.rows, step, kSelectContentLikeTarget)
                : popup_step(*s, step, kSelectContentLikeTarget);
  }
  if (moved) cx.notify();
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

// The select's own part of an item's render copy: the chosen index and the click that chooses it.
template <class T>
void select_prepare_item(T& item, std::size_t ix, std::optional<std::size_t> selected_ix,
                         const zazi::Entity<SelectContent<T>>& self) {
  using M = SelectContent<T>;
  item.selected_ix = selected_ix;
  item.on_click = [self, ix](zazi::Window&, zazi::App& a) {
    a.update_entity(self, [ix](M& m, zazi::Context<M>& cx) { select_confirm(m, ix, cx); });
  };
}

// Every entry is an item with a width key: the rows share one height and their widths are known
// by key, so only the rows in view need building.
template <class T>
bool select_rows_are_uniform(const SelectContentState<T>& s) {
  if (s.row_source.active()) {
    const auto& rows = s.row_source.rows;
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [](const auto& r) { return r.width_key.has_value(); });
  }
  if (s.entries.empty()) return false;
  for (const auto& e : s.entries) {
    const T* item = e.item();
    if (!item || !item->width_key) return false;
  }
  return true;
}

// Rows made when drawn up to this many are all measured (once per key); of a longer list only the
// rows with the longest keys, and the longest of each variant: a row measured holds some 40 KB of
// elements until the frame ends, and a popup over 50,000 rows must not build them all. A key's
// text is what its row shows, so its length tells the wide rows.
inline constexpr std::size_t kSelectRowsMeasuredWhole = 256;
inline constexpr std::size_t kSelectLongestRowsMeasured = 32;

template <class T>
std::vector<std::size_t> select_rows_to_measure(const SelectContentState<T>& s) {
  const auto& rows = s.row_source.rows;
  std::vector<std::size_t> out(rows.size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = i;
  if (rows.size() <= kSelectRowsMeasuredWhole) return out;
  auto longer = [&](std::size_t a, std::size_t b) { return rows[a].width_key->size() > rows[b].width_key->size(); };
  std::nth_element(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(kSelectLongestRowsMeasured), out.end(), longer);
  std::unordered_map<std::uint32_t, std::size_t> longest_of_variant;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    auto [it, added] = longest_of_variant.emplace(rows[i].width_variant, i);
    if (!added && longer(i, it->second)) it->second = i;
  }
  out.resize(kSelectLongestRowsMeasured);
  for (const auto& [variant, ix] : longest_of_variant) out.push_back(ix);
  return out;
}

// The widest row's own width: a key not measured before is measured once from one of its rows.
template <class T>
geometry::Pixels select_widest_row(SelectContentState<T>& s, const zazi::Entity<SelectContent<T>>& self,
                                   zazi::Window& window, zazi::App& app) {
  if (s.row_widths_rem != window.rem_size() || s.row_widths_step != s.size_step) {
    s.row_widths.clear();
    s.row_widths_rem = window.rem_size();
    s.row_widths_step = s.size_step;
    s.widest_generation = 0;
  }
  const bool made = s.row_source.active();
  if (made && s.widest_generation == s.rows_generation + 1) return s.widest_row;
  auto prepare = [&](T& item, std::size_t ix) { select_prepare_item(item, ix, s.selected_ix, self); };
  geometry::Pixels widest{0.0f};
  std::string variant_key;
  auto measure = [&](std::size_t ix) {
    std::string_view key = made ? s.row_source.rows[ix].width_key->view() : s.entries[ix].item()->width_key->view();
    if (made && s.row_source.rows[ix].width_variant != 0) {
      variant_key = '\x1f' + std::to_string(s.row_source.rows[ix].width_variant) + '\x1f';
      variant_key += key;
      key = variant_key;
    }
    auto it = s.row_widths.find(key);
    if (it == s.row_widths.end()) {
      T item = *select_stored_item(s, ix, app);
      popup_prepare_item(s, item, ix, self, &select_set_focused_ix<T>, prepare);
      zazi::AnyElement row = std::move(item).render(window, app);
      const geometry::Pixels width =
          zazi::measure_element(row, {geometry::AvailableSpace::max_content(), geometry::AvailableSpace::max_content()},
                                window, app)
              .width;
      it = s.row_widths.emplace(std::string(key), width).first;
    }
    widest = geometry::max(widest, it->second);
  };
  if (!made) {
    for (std::size_t ix = 0; ix < s.entries.size(); ++ix) measure(ix);
    return widest;
  }
  for (std::size_t ix : select_rows_to_measure(s)) measure(ix);
  s.widest_row = widest;
  s.widest_generation = s.rows_generation + 1;
  return widest;
}

// The entries as a list that builds only the rows in view (read from the state when the list
// asks), as wide as the widest row as a list of every row would be.
template <class T>
zazi::UniformList select_uniform_rows(SelectContentState<T>& s, const SelectContentCell<T>& cell,
                                      const zazi::Entity<SelectContent<T>>& self, zazi::Window& window, zazi::App& app) {
  const geometry::Pixels widest = select_widest_row(s, self, window, app);
  const zazi::WeakEntity<SelectContent<T>> weak = self.downgrade();
  const std::weak_ptr<xstd::RefCell<SelectContentState<T>>> weak_cell = cell;
  zazi::UniformList rows = zazi::uniform_list(
      zazi::ElementId("SelectEntries"), select_entry_count(s),
      [weak, weak_cell](std::size_t start, std::size_t end, zazi::Window& w, zazi::App& a) {
        std::vector<zazi::AnyElement> out;
        auto held = weak.upgrade();
        auto state = weak_cell.lock();
        if (!held || !state) return out;
        std::vector<T> items;
        {
          auto st = state->borrow();
          auto prepare = [&](T& item, std::size_t ix) { select_prepare_item(item, ix, st->selected_ix, *held); };
          for (std::size_t ix = start; ix < std::min(end, select_entry_count(*st)); ++ix) {
            if (st->row_source.active()) {
              items.push_back(*select_stored_item(*st, ix, a));
              popup_prepare_item(*st, items.back(), ix, *held, &select_set_focused_ix<T>, prepare);
            } else if (const T* stored = st->entries[ix].item()) {
              items.push_back(popup_prepared_item(*st, *stored, ix, *held, &select_set_focused_ix<T>, prepare));
            }
          }
        }
        for (T& item : items) out.push_back(std::move(item).render(w, a));
        return out;
      });
  return std::move(rows).with_sizing_behavior(zazi::ListSizingBehavior::Infer).style([widest](zazi::StyleRefinement& st) {
    st.size.width = geometry::fraction_length(1.0f);
    st.size.height = geometry::fraction_length(1.0f);
    st.min_size.width = geometry::Length(widest);
  });
}

template <class T>
zazi::Div render_select_content(SelectContentState<T>& s, const SelectContentCell<T>& cell,
                                const zazi::Entity<SelectContent<T>>& self, zazi::Window& window, zazi::App& app) {
  using M = SelectContent<T>;
  zazi::Div column = popup_column(s, window, "SelectContent", "SelectContent");
  const zazi::WeakEntity<M> weak = self.downgrade();
  column = popup_on_action<select::SelectFirst>(std::move(column), weak, &select_first<T>);
  column = popup_on_action<select::SelectLast>(std::move(column), weak, &select_last<T>);
  column = popup_on_action<select::SelectNext>(std::move(column), weak, &select_next<T>);
  column = popup_on_action<select::SelectPrevious>(std::move(column), weak, &select_previous<T>);
  column = popup_on_action<select::Cancel>(std::move(column), weak, &select_cancel<T>);
  if (select_rows_are_uniform(s)) {
    column = popup_with_top_section(std::move(column), s, window, app);
    return std::move(column).child(select_uniform_rows(s, cell, self, window, app));
  }
  zazi::Div list = zazi::div().with_id(zazi::ElementId("SelectEntries")).overflow_y_scroll().style(
      [](zazi::StyleRefinement& st) {
        st.size.width = geometry::fraction_length(1.0f);
        st.size.height = geometry::fraction_length(1.0f);
      });
  auto prepare = [&](T& item, std::size_t ix) { select_prepare_item(item, ix, s.selected_ix, self); };
  if (s.row_source.active()) {
    // Rows without width keys: every one is made and drawn, as a plain list of items would be.
    column = popup_with_top_section(std::move(column), s, window, app);
    list.children.reserve(s.row_source.rows.size());
    for (std::size_t ix = 0; ix < s.row_source.rows.size(); ++ix) {
      T item = *select_stored_item(s, ix, app);
      popup_prepare_item(s, item, ix, self, &select_set_focused_ix<T>, prepare);
      list.children.push_back(std::move(item).render(window, app));
    }
    return std::move(column).child(std::move(list));
  }
  return popup_with_entries(std::move(column), s, std::move(list), self, &select_set_focused_ix<T>, prepare, window,
                            app);
}

template <class T>
zazi::AnyElement SelectContent<T>::render(zazi::Window& window, zazi::Context<SelectContent>& cx) {
  auto s = state->borrow_mut();
  return render_popup(*s, window, cx, kSelectContentTarget,
                      [&] { return render_select_content(*s, state, cx.entity(), window, cx); });
}

}  // namespace headless

template <class T>
struct xstd::TypeName<headless::SelectContent<T>> {
  static constexpr std::string_view value = "headless::components::select::select_content::select_content::SelectContent";
};
