#pragma once
// What the FreeType and HarfBuzz text system exposes beyond the platform interface: the HarfBuzz font
// behind a font id, for measuring shaping on its own (benchmarks), and how many of the fonts added
// from memory are decoded.
#include <hb.h>

#include "zazi/text/platform_text_system.h"

namespace zazi {

// Null when `system` is not the Linux text system. The font is scaled to design units.
hb_font_t* linux_text_system_harfbuzz_font(PlatformTextSystem& system, FontId font_id);

// Fonts added from memory are decoded when first shaped, measured or drawn.
std::size_t linux_text_system_decoded_memory_fonts(PlatformTextSystem& system);

}  // namespace zazi
