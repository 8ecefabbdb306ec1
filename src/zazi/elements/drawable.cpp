/*
 * Reports as fatal the phase in which an element's id changed.
 */
#include "zazi/elements/drawable.h"

#include <string>

namespace zazi::detail {

void fatal_element_id_changed(const char* phase) {
  xstd::fatal(std::string("element id changed between request_layout and ") + phase);
}

}  // namespace zazi::detail
