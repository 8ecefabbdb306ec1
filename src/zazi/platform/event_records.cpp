/*
 * Converts window placements, display ids, touch phases and scroll events to debug text, and the
 * first two to and from JSON as well. A placement is one flat object: the tag and the members of
 * the bounds sit side by side, so writer and decoder both hand that same object level to the
 * geometry helpers.
 */
#include "zazi/platform/event_records.h"

#include <array>

#include "geometry/serde.h"
#include "xstd/str.h"

namespace zazi {

namespace {

// Shared by serialized_tag and decode_window_bounds, so what is written reads back. A tag's index
// is its WindowBoundsKind value; reordering either one alone would change the meaning of stored
// placements.
constexpr std::array<std::string_view, 3> kWindowBoundsTags{"windowed", "maximized", "fullscreen"};

}  // namespace

std::string debug_string(DisplayId id) { return xstd::str("DisplayId(", id.value, ")"); }

void write_json(xjson::Writer& w, DisplayId id) { w.u64(id.value); }

tl::expected<DisplayId, xjson::Error> decode_display_id(const xjson::Value& v) {
  // Decoding as uint32 makes the range check: 4294967295 passes, 4294967296 and -1 come back as
  // errors.
  auto n = xjson::decode<std::uint32_t>(v);
  if (!n) return tl::unexpected(std::move(n.error()));
  return DisplayId{*n};
}

std::string_view debug_name(WindowBoundsKind kind) {
  switch (kind) {
    case WindowBoundsKind::Maximized:
      return "Maximized";
    case WindowBoundsKind::Fullscreen:
      return "Fullscreen";
    case WindowBoundsKind::Windowed:
    // A value outside the enum prints as Windowed, matching the fallback to the first tag in
    // serialized_tag.
    default:
      return "Windowed";
  }
}

std::string_view serialized_tag(WindowBoundsKind kind) {
  auto index = static_cast<std::size_t>(kind);
  return index < kWindowBoundsTags.size() ? kWindowBoundsTags[index] : kWindowBoundsTags[0];
}

std::string debug_string(const WindowBounds& b) {
  return xstd::str(debug_name(b.kind), "(", geometry::debug_string(b.bounds), ")");
}

void write_json(xjson::Writer& w, const WindowBounds& b) {
  w.begin_object();
  w.key("type").string(serialized_tag(b.kind));
  // Adds origin and size to the object already open, after the tag.
  geometry::write_json_entries(w, b.bounds);
  w.end_object();
}

std::string to_json(const WindowBounds& b) {
  xjson::Writer w;
  write_json(w, b);
  return std::move(w).str();
}

tl::expected<WindowBounds, xjson::Error> decode_window_bounds(const xjson::Value& v) {
  constexpr std::string_view expected = "internally tagged enum WindowBounds";
  // Turns away arrays and bare strings before the member lookup.
  if (!v.is_object()) return tl::unexpected(xjson::invalid_type(v, expected));
  const xjson::Value* tag = v.find("type");
  if (!tag) return tl::unexpected(xjson::error_at("missing field `type`, expected " + std::string(expected), v));
  // Only the three names: neither a variant index nor another letter case names a placement.
  std::optional<WindowBoundsKind> kind;
  if (tag->is_string()) {
    for (std::size_t i = 0; i < kWindowBoundsTags.size(); ++i) {
      // "maximized" matches at index 1, which casts to Maximized.
      if (kWindowBoundsTags[i] == tag->as_string()) kind = static_cast<WindowBoundsKind>(i);
    }
  }
  // Reached both by an unknown name and by a tag that is no string, such as 0 or null.
  if (!kind) return tl::unexpected(xjson::invalid_value(*tag, expected));
  auto bounds = geometry::decode_bounds(v);
  if (!bounds) return tl::unexpected(xjson::with_position(std::move(bounds.error()), v));
  return WindowBounds{*kind, *bounds};
}

std::string_view debug_name(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Started:
      return "Started";
    case TouchPhase::Ended:
      return "Ended";
    case TouchPhase::Moved:
    default:
      return "Moved";
  }
}

std::string debug_string(TouchPhase phase) { return std::string(debug_name(phase)); }

std::string debug_string(const ScrollWheelEvent& e) {
  return xstd::str("ScrollWheelEvent { position: ", geometry::debug_string(e.position),
                   ", delta: ", debug_string(e.delta), ", modifiers: ", debug_string(e.modifiers),
                   ", touch_phase: ", debug_name(e.touch_phase), " }");
}

}  // namespace zazi
