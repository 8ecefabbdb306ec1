#pragma once
// TextInputElement: the element that sizes, lays out, scrolls and paints one TextInput; the
// field's and the area's renders append one per frame as the last child of their container.
// Everything that lasts between frames lives in the input's state cell: the line boxes, the sizes,
// the visible rows, the last bounds, the scroll offset, the caret and the selection.
//
// A single-line input is one line high and never wraps; a multi-line one wraps at its width and
// is at least its rows high. Prepaint lays the text out (only when something changed), stores the
// sizes, places the caret and scrolls it into view when it moved, and finds the visible rows.
// Paint registers the input as the window's text input handler while focused, then paints the
// selection under the text, the visible rows and the caret, and stores its bounds (it notifies
// nothing: an idle input draws no further frame).
#include <memory>
#include <optional>
#include <variant>

#include "headless/components/text_input/text_input.h"
#include "zazi/elements/element.h"
#include "zazi/platform/platform_window.h"

namespace headless {

struct TextInputElement {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;

  geometry::Length height = geometry::auto_length();
  zazi::Entity<TextInput> text_input;

  std::optional<zazi::ElementId> id() const { return std::nullopt; }
  std::pair<zazi::LayoutId, std::monostate> request_layout(const std::optional<zazi::UniqueElementId>&,
                                                           zazi::Window& window, zazi::App& app);
  std::monostate prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<Pixels> bounds,
                          std::monostate&, zazi::Window& window, zazi::App& app);
  void paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<Pixels> bounds, std::monostate&,
             std::monostate&, zazi::Window& window, zazi::App& app);
};

// The scroll offset after the caret's scroll request, which this takes: unchanged without one.
geometry::Point<Pixels> xcompute_scroll_offset(const TextInputStateCell& state, zazi::App& app);

// The input as the platform reaches it while it is focused: each operation is one update of the
// TextInput in its window; with the App, the window or the input gone it answers nothing.
std::unique_ptr<zazi::PlatformInputHandler> text_input_handler(zazi::App& app, zazi::AnyWindowHandle window,
                                                               zazi::WeakEntity<TextInput> input,
                                                               geometry::Bounds<Pixels> element_bounds);

// The platform operations on the state, in UTF-16 offsets, for the handler and for tests.
std::optional<zazi::SelectedTextRange> text_input_selected_range(const TextInputState& s);
std::optional<zazi::Utf16Range> text_input_marked_range(const TextInputState& s);
// The rectangle from the range's start at the top of its row to its end at the bottom of its row,
// offset by the element's origin; over several rows, the union of the two ends' caret boxes.
std::optional<geometry::Bounds<Pixels>> text_input_bounds_for_range(const TextInputState& s, zazi::Utf16Range range16,
                                                                    geometry::Bounds<Pixels> element_bounds);
std::optional<std::size_t> text_input_character_index_for_point(const TextInputState& s,
                                                                geometry::Point<Pixels> point);

}  // namespace headless

XSTD_TYPE_NAME(headless::TextInputElement, "headless::components::text_input::text_input_element::TextInputElement");
