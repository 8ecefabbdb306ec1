/*
 * Builds the text forms of the length types and streams their debug forms. A wider length handles
 * the one case it adds and passes the rest down: Length deals with auto, DefiniteLength with
 * fractions, and FixedLength chooses between rem and px. Where a type has both forms, only Pixels
 * makes them differ.
 */
#include "geometry/pixels.h"

#include <ostream>

#include "xstd/float_text.h"

namespace geometry {

namespace {

std::string with_suffix(float v, const char* suffix) {
  std::string out = xstd::f32_text(v);
  out.append(suffix);
  return out;
}

std::string percent(float v) {
  // Truncates instead of rounding, so 1.618034 prints as 161%. Saturation keeps the conversion
  // defined for huge values, and NaN prints as 0%.
  std::string out = std::to_string(saturating_i32(v * 100.0f));
  out.push_back('%');
  return out;
}

}  // namespace

std::string to_string(Pixels p) { return with_suffix(p.value, "px"); }
std::string debug_string(Pixels p) { return with_suffix(p.value, " px"); }
std::string to_string(Rems r) { return with_suffix(r.value, "rem"); }
std::string debug_string(Rems r) { return to_string(r); }

std::string to_string(FixedLength l) {
  return with_suffix(l.value, l.tag == LengthTag::Rems ? "rem" : "px");
}
std::string debug_string(FixedLength l) { return to_string(l); }

std::string to_string(DefiniteLength l) {
  if (l.tag == LengthTag::Fraction) return percent(l.value);
  // No constructor narrows a DefiniteLength, so tag and value are copied by hand once the fraction
  // is ruled out.
  FixedLength f;
  f.tag = l.tag;
  f.value = l.value;
  return to_string(f);
}
std::string debug_string(DefiniteLength l) { return to_string(l); }

std::string to_string(Length l) {
  if (l.tag == LengthTag::Auto) return "auto";
  DefiniteLength d;
  d.tag = l.tag;
  d.value = l.value;
  return to_string(d);
}
std::string debug_string(Length l) { return to_string(l); }

std::string debug_string(PhysicalPixels p) { return std::to_string(p.value) + " px (device)"; }

std::string debug_string(AvailableSpace a) {
  switch (a.kind) {
    case AvailableSpace::Kind::MinContent:
      return "min-content";
    case AvailableSpace::Kind::MaxContent:
      return "max-content";
    default:
      // Only a definite space has a meaningful value; the other kinds print without reading it.
      return debug_string(a.value);
  }
}

std::ostream& operator<<(std::ostream& os, Pixels p) { return os << debug_string(p); }
std::ostream& operator<<(std::ostream& os, Rems r) { return os << debug_string(r); }
std::ostream& operator<<(std::ostream& os, PhysicalPixels p) { return os << debug_string(p); }
std::ostream& operator<<(std::ostream& os, FixedLength l) { return os << debug_string(l); }
std::ostream& operator<<(std::ostream& os, DefiniteLength l) { return os << debug_string(l); }
std::ostream& operator<<(std::ostream& os, Length l) { return os << debug_string(l); }

}  // namespace geometry
