#pragma once
// The styles that utility-style class names in inline HTML ask for: a small vocabulary of
// position, display, radius, alignment, gap, padding, border and size classes for the box, and the
// object fit of an image. Patterns match anywhere in the attribute, so one class can match several
// (the tail of "gap-2" is also "p-2") and a later match of a pattern overrides an earlier one.
// Other class names are ignored.
#include <optional>

#include "xstd/shared_string.h"
#include "zazi/elements/img.h"
#include "zazi/style/style.h"

namespace headless {

// None, or nothing recognised: the empty refinement.
zazi::StyleRefinement style_from_class(const std::optional<xstd::SharedString>& class_name);
// The first "object-…" class (on a word boundary) sets the fit; the default fit otherwise.
zazi::ImageStyle image_style_from_class(const std::optional<xstd::SharedString>& class_name);

}  // namespace headless
