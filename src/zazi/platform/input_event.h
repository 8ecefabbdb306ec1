#pragma once
// The input records a platform window hands to its input callback, and the callback's answer.
// Positions are logical pixels relative to the window's content area.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "geometry/geometry.h"
#include "zazi/app/value_forms.h"
#include "zazi/platform/event_records.h"

namespace zazi {

enum class MouseButton : std::uint8_t { Left, Right, Middle, Back, Forward };

// key: the binding name ("enter", "a", "!"); key_char: the character the key types, if any.
struct Keystroke {
  Modifiers modifiers;
  std::string key;
  std::optional<std::string> key_char;
  friend bool operator==(const Keystroke&, const Keystroke&) = default;
};

struct KeyDownEvent {
  Keystroke keystroke;
  bool is_repeat = false;
  friend bool operator==(const KeyDownEvent&, const KeyDownEvent&) = default;
};
struct KeyUpEvent {
  Keystroke keystroke;
  friend bool operator==(const KeyUpEvent&, const KeyUpEvent&) = default;
};
struct ModifiersChangedEvent {
  Modifiers modifiers;
  bool caps_lock = false;
  friend bool operator==(const ModifiersChangedEvent&, const ModifiersChangedEvent&) = default;
};
struct MouseDownEvent {
  MouseButton button = MouseButton::Left;
  geometry::Point<geometry::Pixels> position;
  Modifiers modifiers;
  std::uint32_t click_count = 1;
  bool first_click = false;
};
struct MouseUpEvent {
  MouseButton button = MouseButton::Left;
  geometry::Point<geometry::Pixels> position;
  Modifiers modifiers;
  std::uint32_t click_count = 1;
};
struct MouseMoveEvent {
  geometry::Point<geometry::Pixels> position;
  std::optional<MouseButton> pressed_button;
  Modifiers modifiers;
};

enum class FileDropKind : std::uint8_t { Entered, Hovering, Dropped, Exited };
// Entered carries the paths; Exited carries no position.
struct FileDropEvent {
  FileDropKind kind = FileDropKind::Exited;
  geometry::Point<geometry::Pixels> position;
  std::vector<std::filesystem::path> paths;
};

using InputEvent = std::variant<KeyDownEvent, KeyUpEvent, ModifiersChangedEvent, MouseDownEvent, MouseUpEvent,
                                MouseMoveEvent, ScrollWheelEvent, FileDropEvent>;

// propagate: no listener consumed the event; suppress_default: the platform's default must not run.
struct InputOutcome {
  bool propagate = true;
  bool suppress_default = false;
};

// redraw: draw even when nothing changed; forced: the request came from outside the window's own
// invalidation (device recovery, a forced refresh). A forced frame always draws.
struct FrameRequest {
  bool redraw = false;
  bool forced = false;
};

std::string_view debug_name(MouseButton button);
std::string debug_string(const Keystroke& k);  // Keystroke { modifiers: …, key: "a", key_char: Some("a") }
// One line per event, for journals and logs: KeyDown { keystroke: …, is_repeat: false }, …
std::string debug_string(const InputEvent& event);

}  // namespace zazi
