#include "tovana_ai_chat/settings/settings_fields.h"

namespace tovana_ai_chat::settings {

// The kit's text inputs are not in this tree yet: the sections draw without their fields.
std::optional<SettingsField> new_settings_text_field(zazi::Window&, zazi::App&, std::string_view) { return std::nullopt; }
std::optional<SettingsField> new_settings_text_area(zazi::Window&, zazi::App&, std::string_view) { return std::nullopt; }

}  // namespace tovana_ai_chat::settings
