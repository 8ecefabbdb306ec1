#pragma once
// Small values that travel between the application, the text system, input and the logs: the
// font descriptor, keyboard modifiers, scroll amounts and linear gradients, with the printed
// forms that debug records show verbatim.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "color/color.h"
#include "geometry/geometry.h"
#include "xstd/shared_string.h"

namespace zazi {

struct FontWeight {
  float value = 400.0f;
  static constexpr float kNormal = 400.0f;
};
enum class FontStyle : std::uint8_t { Normal, Italic, Oblique };

struct FontFeature {
  xstd::SharedString tag;
  std::uint32_t value = 0;
  friend bool operator==(const FontFeature&, const FontFeature&) = default;
};

struct Font {
  xstd::SharedString family;
  std::shared_ptr<const std::vector<FontFeature>> features = std::make_shared<const std::vector<FontFeature>>();
  std::optional<std::shared_ptr<const std::vector<xstd::SharedString>>> fallbacks;
  FontWeight weight;
  FontStyle style = FontStyle::Normal;

  // Families compare by text; a NaN weight is never equal; no fallbacks differs from an empty list.
  friend bool operator==(const Font& a, const Font& b);
};

struct Modifiers {
  bool control = false;
  bool alt = false;
  bool shift = false;
  bool platform = false;
  bool function = false;
  friend bool operator==(const Modifiers&, const Modifiers&) = default;
};

struct ScrollDelta {
  std::variant<geometry::Point<geometry::Pixels>, geometry::Point<float>> delta;  // Pixels or Lines
};

struct LinearGradient {
  float angle = 0.0f;
  color::ColorStop from;
  color::ColorStop to;
};

std::string debug_string(FontWeight w);   // FontWeight(400.0)
std::string debug_string(FontStyle s);    // Normal | Italic | Oblique
std::string debug_string(const Font& f);  // Font { family: "…", features: [...], fallbacks: None, weight: …, style: … }
std::string debug_string(const Modifiers& m);
std::string debug_string(const ScrollDelta& d);       // Pixels(Point { … }) | Lines(Point { … })
std::string debug_string(const LinearGradient& g);    // LinearGradient(<angle>, <from>, <to>)

}  // namespace zazi
