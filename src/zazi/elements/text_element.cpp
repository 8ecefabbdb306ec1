#include "zazi/elements/text_element.h"

namespace zazi {

AnyElement text_element(xstd::SharedString text) { return into_element(SharedText{std::move(text)}); }

}  // namespace zazi
