#pragma once
// AsyncDots: the spinner of work in progress, one braille glyph cycling through ten frames every
// 1.2 s.
#include <string_view>

#include "zazi/elements/animable_element.h"
#include "zazi/elements/div.h"

namespace headless {

// The glyph at progress t of a cycle: frame floor(10·t) mod 10 (negative and NaN give the first).
std::string_view async_dots_glyph(float t);
// Appends the glyph of t as a text child.
zazi::Div async_dots_frame(zazi::Div div, float t);

zazi::AnimableElement<zazi::Div> render_async_dots(zazi::StyleRefinement style);

}  // namespace headless
