#pragma once
// The AI Providers tab: one subsection per provider (in the section's own order) with its
// description, the API base field of a local server or the API key field of a vendor, Save and
// Reset, and the mark of the last operation: a check while Completed, the danger-coloured alert
// while Failed (its toast is in the window's toaster). The operations are the subsection model's
// Save and Reset chains; a key never enters a field: while the provider holds one the key field is
// read-only and shows kApiKeyStoredText.
#include <optional>
#include <vector>

#include "headless/components/scroll_area/scroll_area.h"
#include "radix_themes/components/rich_text/rich_text.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/settings/settings_fields.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat::settings {

struct ProviderSubsectionView {
  ProviderSubsection model;
  zazi::Entity<radix_themes::RichText> description;
  std::optional<SettingsField> api_base_field;
  std::optional<SettingsField> api_key_field;
};

struct AIProvidersSection {
  zazi::StyleRefinement style;
  std::vector<ProviderSubsectionView> subsections;
  zazi::Entity<headless::ScrollArea> scroll_area;
  zazi::Entity<Toaster> toaster;
  float title_bar_height = 0;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<AIProvidersSection>& cx);
};

// The providers are read once: one added later shows when the window is opened again.
zazi::Entity<AIProvidersSection> new_ai_providers_section(zazi::App& app, float title_bar_height,
                                                          const zazi::Entity<AppState>& app_state,
                                                          zazi::Entity<Toaster> toaster, zazi::Window& window);

// The Save and Reset buttons' work, for the buttons and the tests.
void save_subsection(zazi::App& app, const ProviderSubsectionView& subsection, const zazi::Entity<Toaster>& toaster);
void reset_subsection(zazi::App& app, const ProviderSubsectionView& subsection, const zazi::Entity<Toaster>& toaster);

}  // namespace tovana_ai_chat::settings

XSTD_TYPE_NAME(tovana_ai_chat::settings::AIProvidersSection,
               "tovana_ai_chat::settings::ai_providers_section::AIProvidersSection");
