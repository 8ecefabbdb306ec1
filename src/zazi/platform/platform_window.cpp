#include "zazi/platform/platform_window.h"

#include <array>
#include <cctype>

#include "xstd/str.h"
#include "zizurez/appearance.h"

namespace zazi {

namespace {

constexpr std::array<std::string_view, 22> kCursorNames{
    "Arrow", "IBeam", "Crosshair", "ClosedHand", "OpenHand", "PointingHand", "ResizeLeft", "ResizeRight",
    "ResizeLeftRight", "ResizeUp", "ResizeDown", "ResizeUpDown", "ResizeUpLeftDownRight", "ResizeUpRightDownLeft",
    "ResizeColumn", "ResizeRow", "IBeamCursorForVerticalLayout", "OperationNotAllowed", "DragLink", "DragCopy",
    "ContextualMenu", "None"};

std::string_view bool_text(bool b) { return b ? "true" : "false"; }

std::string quote_text(std::string_view text) { return xstd::str("\"", text, "\""); }

std::string debug_string(const std::optional<MouseButton>& button) {
  if (!button) return "None";
  return xstd::str("Some(", debug_name(*button), ")");
}

struct EventPrinter {
  std::string operator()(const KeyDownEvent& e) const {
    return xstd::str("KeyDown { keystroke: ", debug_string(e.keystroke), ", is_repeat: ", bool_text(e.is_repeat), " }");
  }
  std::string operator()(const KeyUpEvent& e) const {
    return xstd::str("KeyUp { keystroke: ", debug_string(e.keystroke), " }");
  }
  std::string operator()(const ModifiersChangedEvent& e) const {
    return xstd::str("ModifiersChanged { modifiers: ", zazi::debug_string(e.modifiers),
                     ", caps_lock: ", bool_text(e.caps_lock), " }");
  }
  std::string operator()(const MouseDownEvent& e) const {
    return xstd::str("MouseDown { button: ", debug_name(e.button), ", position: ", geometry::debug_string(e.position),
                     ", modifiers: ", zazi::debug_string(e.modifiers), ", click_count: ", e.click_count,
                     ", first_click: ", bool_text(e.first_click), " }");
  }
  std::string operator()(const MouseUpEvent& e) const {
    return xstd::str("MouseUp { button: ", debug_name(e.button), ", position: ", geometry::debug_string(e.position),
                     ", modifiers: ", zazi::debug_string(e.modifiers), ", click_count: ", e.click_count, " }");
  }
  std::string operator()(const MouseMoveEvent& e) const {
    return xstd::str("MouseMove { position: ", geometry::debug_string(e.position),
                     ", pressed_button: ", debug_string(e.pressed_button),
                     ", modifiers: ", zazi::debug_string(e.modifiers), " }");
  }
  std::string operator()(const ScrollWheelEvent& e) const { return zazi::debug_string(e); }
  std::string operator()(const FileDropEvent& e) const {
    switch (e.kind) {
      case FileDropKind::Entered: {
        std::string paths;
        for (const auto& p : e.paths) paths += (paths.empty() ? "" : ", ") + quote_text(p.string());
        return xstd::str("FileDrop(Entered { position: ", geometry::debug_string(e.position), ", paths: [", paths,
                         "] })");
      }
      case FileDropKind::Hovering:
        return xstd::str("FileDrop(Hovering { position: ", geometry::debug_string(e.position), " })");
      case FileDropKind::Dropped:
        return xstd::str("FileDrop(Dropped { position: ", geometry::debug_string(e.position), " })");
      case FileDropKind::Exited:
      default:
        return "FileDrop(Exited)";
    }
  }
};

}  // namespace

std::string_view debug_name(CursorStyle style) {
  auto index = static_cast<std::size_t>(style);
  return index < kCursorNames.size() ? kCursorNames[index] : "Arrow";
}

std::string_view debug_name(MouseButton button) {
  switch (button) {
    case MouseButton::Right:
      return "Right";
    case MouseButton::Middle:
      return "Middle";
    case MouseButton::Back:
      return "Back";
    case MouseButton::Forward:
      return "Forward";
    case MouseButton::Left:
    default:
      return "Left";
  }
}

std::string debug_string(const Keystroke& k) {
  return xstd::str("Keystroke { modifiers: ", debug_string(k.modifiers), ", key: ", quote_text(k.key),
                   ", key_char: ", k.key_char ? "Some(" + quote_text(*k.key_char) + ")" : std::string("None"), " }");
}

std::string debug_string(const InputEvent& event) { return std::visit(EventPrinter{}, event); }

geometry::Bounds<geometry::Pixels> PlatformDisplay::default_bounds() const {
  auto b = bounds();
  geometry::Size<geometry::Pixels> size{geometry::Pixels(1024.0f), geometry::Pixels(768.0f)};
  return {{b.origin.x + b.size.width.half() - size.width.half(), b.origin.y + b.size.height.half() - size.height.half()},
          size};
}

WindowBounds centered_window_bounds(std::shared_ptr<PlatformDisplay> display, geometry::Pixels width,
                                    geometry::Pixels height) {
  std::optional<zizurez::DisplayInfo> info;
  if (display) info = zizurez::DisplayInfo{display->bounds()};
  return WindowBounds::windowed(zizurez::centered_window_bounds(info, width, height));
}

PromptButton prompt_button_from_label(std::string_view label) {
  std::string lower(label);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "cancel") return {PromptButton::Kind::Cancel, "Cancel"};
  if (lower == "ok") return {PromptButton::Kind::Ok, "Ok"};
  return {PromptButton::Kind::Other, std::string(label)};
}

}  // namespace zazi
