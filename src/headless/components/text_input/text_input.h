#pragma once
// TextInput: the editable-text core of the headless text inputs. It owns, in one shared cell, the
// text and its laid-out lines, the composition (marked) range, the selection, the caret, the undo
// history, an optional acceptance filter and the flags the element and the editing operations
// read. It is never drawn by itself: a TextField or TextArea creates one, keeps a second handle to
// its state cell, and renders it through a TextInputElement.
//
// Every change of the text goes through one edit step (text_input_replace): it converts the
// platform's UTF-16 range (or takes the marked range, the selection or the caret), asks the
// filter, records the edit, stores the new text, moves the caret behind the inserted text, lays
// the text out, emits TextInputEvent::Change from the TextInput and notifies. The wrappers re-emit
// what their TextInput emits, so a wrapper's subscriber hears each edit once, after the input's.
//
// Secrets: an owner marks a field that holds one `masked`; it then lays out one "*" per character,
// copy and cut do nothing, and no debug record of the input carries its text (lengths only).
//
// Every index the input keeps (the caret, both ends of the selection and of the marked range) lies
// on a character boundary of the text; a Debug build stops when an operation leaves one elsewhere.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "headless/components/text_input/text_scan.h"
#include "headless/events.h"
#include "xstd/cell.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/scroll_handle.h"
#include "zazi/input/focus.h"
#include "zazi/style/style.h"
#include "zazi/text/line_box.h"
#include "zizurez/xhistory/history.h"
#include "zizurez/xhistory/text_input_history_item.h"
#include "zizurez/xtext/text_cursor.h"
#include "zizurez/xtext/text_selection.h"

namespace zazi {
class Window;
}

namespace headless {

using geometry::Pixels;

// A stretch of the text drawn in its own style, as the run callback hands them to the layout.
struct TextInputHighlight {
  ByteRange range;
  zazi::TextStyleRefinement style;
};

// What the last layout was made from: a pass with the same inputs keeps its line boxes. The shown
// text is held, not just its address, so a text freed and replaced by another at the same place
// cannot pass for the old one.
struct TextInputLayoutKey {
  xstd::SharedString shown;
  std::optional<float> wrap_width;
  zazi::TextStyle text_style;
  Pixels rem_size;
};

struct TextInputRowRange {
  std::size_t start = 0;
  std::size_t end = 0;
  friend bool operator==(const TextInputRowRange&, const TextInputRowRange&) = default;
};

struct TextInputState {
  explicit TextInputState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}

  // Rows of a multi-line input: a fixed count, or bounds of the count that follows the text.
  std::optional<std::size_t> rows;
  std::optional<std::size_t> max_rows;
  std::optional<std::size_t> min_rows;
  xstd::SharedString text;
  // One box per paragraph (the text between line feeds), in order.
  std::vector<zazi::LineBox> line_boxes;
  // Shown while the text is empty (and the input is not masked).
  xstd::SharedString placeholder;
  // The input method's composition, in bytes of the text.
  std::optional<ByteRange> marked_range;

  // Styles of the container, by state: the base style always; focus while focused; the disabled
  // pair while disabled; hover while hovered; placeholder while the placeholder shows; masked while
  // masked. The base style's text refinement is rewritten from the window at every render.
  zazi::StyleRefinement style;
  std::optional<zazi::StyleRefinement> focus_style;
  std::optional<zazi::StyleRefinement> disabled_style;
  std::optional<zazi::StyleRefinement> disabled_focus_style;
  std::optional<zazi::StyleRefinement> placeholder_style;
  std::optional<zazi::StyleRefinement> hover_style;
  std::optional<zazi::StyleRefinement> disabled_hover_style;
  std::optional<zazi::StyleRefinement> masked_style;
  // Edit a copy of `style` (and of `placeholder_style`) at each computation; they must not reach
  // the input.
  std::function<void(zazi::StyleRefinement&)> style_fn;
  std::function<void(zazi::StyleRefinement&)> placeholder_style_fn;
  // Stretches drawn in styles of their own; called by the layout with the state.
  std::function<std::vector<TextInputHighlight>(const TextInputState&)> highlights;

  zizurez::History<zizurez::TextInputHistoryItem> history;
  // Decides, given the whole candidate text, whether an edit is accepted. Called while the state
  // is borrowed: it must not reach the input.
  std::function<bool(std::string_view)> filter;
  // What a masked input lays out in place of its text; the default shows one "*" per character.
  // The k-th character (grapheme) of what it gives stands for the k-th of the text.
  std::function<xstd::SharedString(const xstd::SharedString&)> mask;
  bool masked = false;

  zazi::FocusHandle focus_handle;
  zazi::ScrollHandle scroll_handle;  // offsets are zero or negative
  zizurez::TextSelectionCell selection;
  zazi::Entity<zizurez::TextCursor> cursor;

  // Written by the element: the width the layout wraps at (multi-line only), the bounds of the
  // last paint, the viewport and content sizes and the visible rows of the last prepaint.
  std::optional<float> wrap_width;
  geometry::Bounds<Pixels> bounds;
  geometry::Size<Pixels> visible_size;
  geometry::Size<Pixels> content_size;
  TextInputRowRange visible_range;
  // Written by the layout.
  std::size_t line_count = 0;
  Pixels line_height;
  std::optional<TextInputLayoutKey> layout_key;
  bool layout_valid = false;  // laid out since the last paint

  // Read and set by the themed fields only.
  std::uint8_t size = 2;
  std::uint8_t variant = 1;
  std::uint8_t color_role = 2;
  std::optional<std::uint8_t> color;
  std::uint32_t radius_kind = 6;
  float radius_px = 0.0f;

  // The input refuses edits, keeps its caret still and takes no keys; set by the owner.
  bool disabled = false;
  // Set by a TextArea right after it made the input: wrapping and row sizing.
  bool multi_line = false;
};

using TextInputStateCell = std::shared_ptr<xstd::RefCell<TextInputState>>;

struct TextInput {
  // The caret observer, the window-activation observer, the focus-in and blur listeners.
  std::vector<zazi::Subscription> subscriptions;
  TextInputStateCell state;
};

// A new input in `window`: its state (empty text, a new focus handle, scroll handle, caret and
// selection, an empty history) and its four subscriptions.
zazi::Entity<TextInput> new_text_input_entity(zazi::Window& window, zazi::App& app);

// Whether the placeholder is what the input shows.
bool placeholder_shown(const TextInputState& s);
// The caret's index.
std::size_t text_input_caret(const TextInputState& s, const zazi::App& app);

// ---- the edit step and the composition (shared by the input and its wrappers) -----------------
// Who an edit speaks for: the TextInput (which emits Change) and the entity whose update runs the
// edit (notified with it; the input itself when the platform edits).
struct TextInputEditor {
  TextInputStateCell state;
  zazi::EntityId input;
  zazi::EntityId owner;
  std::string_view log_target;
};

// The given UTF-16 range in bytes (swapped when it runs backwards), else the marked range, else
// the selection, else the empty range at the caret.
ByteRange edit_target_range(const TextInputState& s, std::optional<zazi::Utf16Range> range16, const zazi::App& app);
// The edit step; false when a disabled input or the filter refused it (then nothing changed and
// nothing was emitted). Inserted text that is not UTF-8 is made so (U+FFFD per bad sequence).
// The window, when given, lays the new text out at once.
bool text_input_replace(const TextInputEditor& e, std::optional<zazi::Utf16Range> range16, std::string_view text,
                        zazi::Window* window, zazi::App& app);
// A composition step: the text replaces the target and becomes the marked range; the selection
// marks the platform's position within it (its end without one), and the caret goes to the
// selection's end. An empty text ends the composition.
bool text_input_replace_and_mark(const TextInputEditor& e, std::optional<zazi::Utf16Range> range16,
                                 std::string_view text, std::optional<zazi::Utf16Range> selected16,
                                 zazi::Window* window, zazi::App& app);
// The text of a UTF-16 range, snapped and clamped; `adjusted` receives the range answered.
std::string text_input_text_for_range(const TextInputState& s, zazi::Utf16Range range16, zazi::Utf16Range& adjusted);
// Replaces the whole text as an owner does (through the edit step, so it is filtered, recorded
// and emitted); the selection goes, the caret lands at the end.
bool text_input_set_text(const TextInputEditor& e, std::string_view text, zazi::Window* window, zazi::App& app);

// ---- focus, drag and caret (the input's own handlers) -------------------------------------------
void text_input_on_focus(TextInput& input, zazi::Window& window, zazi::Context<TextInput>& cx);
void text_input_on_blur(TextInput& input, zazi::Window& window, zazi::Context<TextInput>& cx);
void text_input_on_window_activation(TextInput& input, zazi::Window& window, zazi::Context<TextInput>& cx);
void text_input_on_drag_move(TextInput& input, geometry::Point<Pixels> position, zazi::Window& window,
                             zazi::Context<TextInput>& cx);
// Restarts the caret's blinking unless the input is disabled.
void text_input_restart_caret(const TextInputStateCell& state, zazi::App& app);

// The focus listener of a text input: it runs on_focus whenever the window's focus moves onto
// `focus` (and not when it stays there or moves elsewhere), and leaves once the input is gone.
zazi::Subscription observe_text_input_focus_in(zazi::Context<TextInput>& cx, zazi::FocusId focus,
                                               zazi::Window& window);
bool text_input_focus_in_listener(const zazi::WeakEntity<TextInput>& input, zazi::FocusId focus,
                                  const zazi::WindowFocusEvent& event, zazi::Window& window, zazi::App& app);

// ---- selection and caret moves on the shared state ----------------------------------------------
// Extends (or starts, from the caret) the selection so that its head is at ix, and puts the caret
// there. Notifies `owner`.
void text_input_select_to(const TextInputStateCell& state, std::size_t ix, zazi::EntityId owner, zazi::App& app);
// Collapses the selection and puts the caret at ix (the blinking paused). Notifies `owner`.
void text_input_move_cursor_to(const TextInputStateCell& state, std::size_t ix, zazi::EntityId owner, zazi::App& app);
// The byte index under a window point, over the last laid-out lines, on a character boundary of
// the text (a masked input lays out its mask: the index is that of the character under the point).
std::size_t text_input_index_for_point(const TextInputState& s, geometry::Point<Pixels> point);

// Between indices of the text and of what the input lays out (the same unless masked): a text
// index goes to the start of its character's mask, a laid-out index to the start of the
// character it stands for.
std::size_t text_input_shown_ix(const TextInputState& s, std::size_t text_ix);
std::size_t text_input_text_ix(const TextInputState& s, std::size_t shown_ix);

// What breaks the input's promise on its indices (the text is UTF-8; the caret, the selection's and
// the marked range's ends lie in order on its character boundaries), or none.
std::optional<std::string> text_input_boundary_fault(const TextInputState& s, const zazi::App& app);
// In a Debug build, stops the program on such a fault, naming it and `after`; nothing otherwise.
void text_input_check_boundaries(const TextInputStateCell& state, const zazi::App& app, std::string_view after);

}  // namespace headless

XSTD_TYPE_NAME(headless::TextInput, "headless::components::text_input::text_input::TextInput");
