#pragma once
// The kit text inputs as the settings views hold them: the view to place, the text as the Save and
// Reset chains read and set it, and the read-only switch of the key field.
#include <functional>
#include <optional>
#include <string_view>

#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat::settings {

struct SettingsField {
  zazi::AnyView view;
  SubsectionField access;
  std::function<void(zazi::App&, bool read_only)> set_read_only;
  // callback(app, text) after each edit of the text (not after set_text).
  std::function<zazi::Subscription(zazi::App&, std::function<void(zazi::App&, std::string)>)> on_change;
};

// A one-line field with the placeholder.
std::optional<SettingsField> new_settings_text_field(zazi::Window& window, zazi::App& app, std::string_view placeholder);
// A one-line field for a secret: masked (one "*" per byte, no copy or cut) while it is editable;
// read-only, it shows the program's own text as it is.
std::optional<SettingsField> new_settings_secret_field(zazi::Window& window, zazi::App& app, std::string_view placeholder);
// A multi-line area of five rows with the placeholder.
std::optional<SettingsField> new_settings_text_area(zazi::Window& window, zazi::App& app, std::string_view placeholder);

}  // namespace tovana_ai_chat::settings
