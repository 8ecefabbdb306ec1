#pragma once
// UniqueElementId: the path of element ids from the window root down to and including an element,
// the key of the element state a window keeps between frames.
#include <string>

#include "xstd/small_vector.h"
#include "zazi/app/element_id.h"

namespace zazi {

using ElementIdStack = xstd::SmallVector<ElementId, 32>;

struct UniqueElementId {
  ElementIdStack ids;
  friend bool operator==(const UniqueElementId& a, const UniqueElementId& b) {
    if (a.ids.size() != b.ids.size()) return false;
    for (std::size_t i = 0; i < a.ids.size(); ++i)
      if (!(a.ids[i] == b.ids[i])) return false;
    return true;
  }
};

// UniqueElementId([…, …]) (the ids' own forms are element_id.h's).
std::string debug_string(const UniqueElementId& id);
std::string debug_string(const std::optional<UniqueElementId>& id);  // "None" when absent

}  // namespace zazi
