#pragma once
// The kit theme: one App global holding copies of the two themed families' theme records and the
// family byte that decides, at every render, which of them draws a kit component. The program
// always runs with RadixThemes; ShadcnUi draws only the buttons and selects and stops on the rest.
//
//   kit_init(app);                                   // once, before the first window
//   if (theme_family(kit_theme_of(app)) == ThemeFamily::ShadcnUi) ...
#include <array>
#include <cstdint>
#include <source_location>
#include <string_view>

#include "radix_themes/theme.h"
#include "shadcn_ui/theme.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"

namespace tovana_ui {

enum class ThemeFamily : std::uint8_t { RadixThemes = 0, ShadcnUi = 1 };

struct Theme {
  shadcn_ui::Theme shadcn;
  radix_themes::Theme radix;
  ThemeFamily family = ThemeFamily::RadixThemes;
};

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::Theme, "tovana_ui::xtheme::theme::Theme");

namespace tovana_ui {

inline ThemeFamily theme_family(const Theme& theme) { return theme.family; }

// The installed kit theme; a missing one is fatal with "no global of type
// tovana_ui::xtheme::theme::Theme exists".
inline const Theme& kit_theme_of(const zazi::App& app) { return app.global<Theme>(); }
inline bool is_shadcn(const zazi::App& app) { return kit_theme_of(app).family == ThemeFamily::ShadcnUi; }

// The nine-step space scale of the family: the shadcn part's (× 0.875 unless its spacing is normal)
// or the radix part's own choice (× 0.825 when compact).
const std::array<float, 9>& kit_space_scale(const Theme& theme);

// The stop of a component the family has no form for: "not yet implemented" (the toast's is "not
// implemented"), with the place of the render that stopped.
[[noreturn]] void fatal_not_yet_implemented(std::source_location where = std::source_location::current());
[[noreturn]] void fatal_not_implemented(std::source_location where = std::source_location::current());

// The kit's set-up, in this order: the radix theme (Medium radius), the shadcn theme (compact), the
// kit theme over copies of both (RadixThemes), the headless components' globals and bindings, and
// the kit's tooltip renderer. Start-up runs it once before the first window opens.
void kit_init(zazi::App& app);

}  // namespace tovana_ui

