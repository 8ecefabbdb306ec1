/*
 * Installs the theme globals and answers family-dependent questions from them. kit_init stores the
 * radix and shadcn themes twice, as globals of their own and as copies inside the kit Theme, so a
 * later change has to reach both places, as change_theme_mode does for the appearance.
 */
#include "tovana_ui/xtheme/theme.h"

#include <string>

#include "headless/headless_init.h"
#include "radix_themes/notice.h"
#include "tovana_ui/components/window_notices.h"
#include "tovana_ui/components/tooltip.h"
#include "xstd/fatal.h"

namespace tovana_ui {
namespace {

[[noreturn]] void fatal_at(std::string_view message, const std::source_location& where) {
  xstd::fatal(std::string(message) + " at " + where.file_name() + ":" + std::to_string(where.line()));
}

}  // namespace

const std::array<float, 9>& kit_space_scale(const Theme& theme) {
  if (theme.family == ThemeFamily::ShadcnUi) return shadcn_ui::shadcn_theme_space_scale(theme.shadcn);
  return radix_themes::theme_space_scale(theme.radix, radix_themes::SpacingMode::Theme);
}

// The default argument is evaluated at the call site, so passing `where` on keeps the caller's
// file and line in the message.
void fatal_not_yet_implemented(std::source_location where) { fatal_at("not yet implemented", where); }
void fatal_not_implemented(std::source_location where) { fatal_at("not implemented", where); }

void kit_init(zazi::App& app) {
  radix_themes::Theme radix =
      radix_themes::theme_with_radius(radix_themes::radix_default_theme(), radix_themes::RadiusKind::Medium, 0.0f);
  // Passed without a move because the kit theme below still needs the value.
  app.set_global(radix);
  shadcn_ui::Theme shadcn = shadcn_ui::shadcn_theme_with_spacing(shadcn_ui::shadcn_theme_new(), false);
  app.set_global(shadcn);
  app.set_global(Theme{std::move(shadcn), std::move(radix), ThemeFamily::RadixThemes});
  headless::headless_init(app);
  tooltip_init(app);
  // The themed components' notices (a code block's failed Copy) become toasts of their window.
  radix_themes::set_notice_hook(app, kit_show_window_notice);
}

}  // namespace tovana_ui
