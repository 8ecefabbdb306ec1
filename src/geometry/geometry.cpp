/*
 * Maps an Overflow to its name; a value cast from outside the enumeration falls through to
 * "Visible".
 */
#include "geometry/geometry.h"

namespace geometry {

std::string_view overflow_name(Overflow o) {
  switch (o) {
    case Overflow::Visible:
      return "Visible";
    case Overflow::Clip:
      return "Clip";
    case Overflow::Hidden:
      return "Hidden";
    case Overflow::Scroll:
      return "Scroll";
  }
  return "Visible";
}

}  // namespace geometry
