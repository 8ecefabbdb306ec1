#pragma once
// The events the components emit from their own entities; owners subscribe to the entity and hear
// them after the update that emitted them, in emit order. Emitting is the App's own emit
// (Context::emit<E>): it queues the event and notifies no one.
#include <cstddef>
#include <variant>
#include <vector>

#include "geometry/geometry.h"
#include "xstd/shared_string.h"
#include "zazi/app/app.h"

namespace headless {

// A slider's new value after a press or a thumb move, stepped and clamped.
struct SliderEvent {
  float value = 0.0f;
};

// The end of a boundary drag: the panel before the boundary and its size along the group's axis.
struct ResizableGroupEvent {
  std::size_t resizing_ix = 0;
  geometry::Pixels size;
};

// What a data grid reports: every column's width in column order, after a column resize.
struct DataGridEvent {
  std::vector<geometry::Pixels> column_widths;
};

// A text input's edits (the whole new text), focus and blur; the text area and text field that
// wrap an input emit them again as their own.
struct TextInputEvent {
  struct Change {
    xstd::SharedString text;
  };
  struct Focus {};
  struct Blur {};
  std::variant<Change, Focus, Blur> kind;
};

// An overlay asks its owner to close it.
struct DismissEvent {};

// An overlay's exit is over: whoever showed it may take it away.
struct DismissCompletedEvent {};

// Every TextInputEvent that `input` emits is emitted again from `outer` while both live. The
// subscription holds `outer` weakly: a view that keeps its own subscription must not keep itself
// alive through it.
template <class Input, class Outer>
zazi::Subscription subscribe_text_input_events(zazi::App& app, const zazi::Entity<Input>& input,
                                               const zazi::Entity<Outer>& outer) {
  return app.forward_event<TextInputEvent>(input, outer);
}

}  // namespace headless
