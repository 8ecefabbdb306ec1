#pragma once
// The kit's tooltip frame, installed once over the headless default so that every tooltip of the
// application is drawn through the kit's family.
#include "zazi/elements/div.h"

namespace tovana_ui {

// The radix tooltip frame; under ShadcnUi fatal "not yet implemented".
zazi::Div kit_tooltip_render(zazi::Window& window, zazi::App& app);

// Replaces the renderer of the TooltipElements global (which headless_init installs; without it
// the writable lookup is fatal) with kit_tooltip_render.
void tooltip_init(zazi::App& app);

}  // namespace tovana_ui
