#pragma once
// What the FreeType and HarfBuzz text system exposes beyond the platform interface: the HarfBuzz font
// behind a font id, for measuring shaping on its own (benchmarks).
#include <hb.h>

#include "zazi/text/platform_text_system.h"

namespace zazi {

// Null when `system` is not the Linux text system. The font is scaled to design units.
hb_font_t* linux_text_system_harfbuzz_font(PlatformTextSystem& system, FontId font_id);

}  // namespace zazi
