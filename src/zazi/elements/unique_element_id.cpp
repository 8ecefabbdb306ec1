/*
 * Prints id paths by handing debug_string_path a span over the ids, without copying them.
 */
#include "zazi/elements/unique_element_id.h"

namespace zazi {

std::string debug_string(const UniqueElementId& id) { return debug_string_path(std::span(id.ids.data(), id.ids.size())); }

std::string debug_string(const std::optional<UniqueElementId>& id) { return id ? debug_string(*id) : "None"; }

}  // namespace zazi
