#pragma once
// The small steps the components build their elements with: style presets applied to a container,
// steps that add a style, a listener or content only when a flag holds, and the span text styles
// of the themed rich text. Each takes the container by value and returns it.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "headless/components/drawer/drawer_placement.h"
#include "zazi/elements/div.h"
#include "zazi/elements/svg.h"

namespace headless {

// Display flex, items and content centred, along a row or a column.
zazi::Div center_row(zazi::Div div);
zazi::Div center_column(zazi::Div div);
// At most n lines of text; what overflows is hidden both ways.
zazi::Div clamp_lines(zazi::Div div, std::size_t n);
// Text cut short ends with "…".
zazi::Div ellipsis_overflow(zazi::Div div);
zazi::Div tooltip_margin(zazi::Div div);
// Two soft black shadows; any earlier shadow list is replaced.
zazi::Div tooltip_shadow(zazi::Div div);
// Insets 0 on the left, right and bottom (a horizontal scrollbar) or top, bottom and right (a
// vertical one).
zazi::Div pin_to_bottom_edge(zazi::Div div);
zazi::Div pin_to_right_edge(zazi::Div div);
// The drawer's content stacks away from the edge it comes in from.
zazi::Div drawer_flex_direction(zazi::Div div, DrawerPlacement placement);
// A 1 px line across a vertical group (full width) or along a horizontal one (full height), when
// the flag is set.
zazi::Div rule_across(zazi::Div div, bool flag);
zazi::Div rule_along(zazi::Div div, bool flag);

// A click callback of a menu or select entry.
using EntryCallback = std::function<void(zazi::Window&, zazi::App&)>;

// Enabled: one click listener that runs `second`, then `first`, each when present. Disabled: both
// are dropped.
zazi::Div menu_item_click(zazi::Div div, bool enabled, EntryCallback first, EntryCallback second);

struct SelectItemStyles {
  std::optional<zazi::StyleRefinement> disabled;
  std::optional<zazi::StyleRefinement> selected;
  std::optional<zazi::StyleRefinement> focused;
};

// Disabled: the disabled style and nothing else. Otherwise the selected style when `value` is the
// selected one, then the focused style when it is the focused one, and one click listener.
template <class V>
zazi::Div select_item_styles(zazi::Div div, bool disabled, const SelectItemStyles& styles, const V& value,
                             const std::optional<V>& selected, const std::optional<V>& focused,
                             EntryCallback on_click) {
  zazi::StyleRefinement& base = div.interactivity.base_style;
  if (disabled) {
    if (styles.disabled) zazi::refine_style(base, *styles.disabled);
    return div;
  }
  if (selected && *selected == value && styles.selected) zazi::refine_style(base, *styles.selected);
  if (focused && *focused == value && styles.focused) zazi::refine_style(base, *styles.focused);
  if (on_click) {
    div.interactivity.on_click([on_click = std::move(on_click)](const zazi::ClickEvent&, zazi::Window& w,
                                                                 zazi::App& app) { on_click(w, app); });
  }
  return div;
}

zazi::Div append_icon(zazi::Div div, bool flag, zazi::Svg icon);

// Builds content elements for the window being drawn: a tooltip's text, a select item's children.
using ContentBuilder = std::shared_ptr<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>;

// Calls the builder, when there is one, and appends what it returns; the builder is released.
zazi::Div append_content(zazi::Div div, ContentBuilder content, zazi::Window& window, zazi::App& app);

// The span styles of the themed rich text, each one field of a fresh refinement.
zazi::TextStyleRefinement italic_text();
zazi::TextStyleRefinement bold_text();
zazi::TextStyleRefinement strikethrough_text();

}  // namespace headless
