#pragma once
// What a window holds while typed keystrokes may still grow into a binding: the keystrokes, the
// focus they were typed under, and the task that flushes them after kPendingInputTimeout.
// Dropping the record drops the task and so cancels the time-out.
#include <chrono>
#include <optional>

#include "zazi/future/task.h"
#include "zazi/input/dispatch_tree.h"
#include "zazi/input/focus.h"

namespace zazi {

inline constexpr std::chrono::milliseconds kPendingInputTimeout{1000};

struct PendingInput {
  KeystrokeInput keystrokes;
  std::optional<FocusId> focus;
  std::optional<Task<void>> timer;
};

// What keystroke interceptors and observers receive.
struct KeystrokeEvent {
  Keystroke keystroke;
  std::unique_ptr<Action> action;  // the action that handled it, if any
  ContextStackCopy context_stack;
};

}  // namespace zazi
