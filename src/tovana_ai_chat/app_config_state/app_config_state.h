#pragma once
// The settings kept between runs: window placement, appearance, code themes and the addresses of
// the two local model servers, in app_config.json of the application's configuration folder.
//
// The file is one compact JSON object holding every key below, in this order, absent values as
// null. Reading is all or nothing: a repeated key, a wrong type, a display id outside u32, a bounds
// or appearance name that is not one of the known ones, or anything after the object makes the
// whole file unreadable, and the caller then starts from the all-absent record. Unknown keys are
// ignored (and dropped by the next write). A file over 1 MiB, or one that is not UTF-8 text or not a
// regular file, is not read. Writing goes through a temporary file in the same folder, flushed to
// disk and renamed over the old file, so an interrupted write never leaves a truncated file behind;
// when app_config.json is a symbolic link, the file it names is replaced and the link kept.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "geometry/pixels.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/future/error.h"
#include "zazi/platform/event_records.h"
#include "zizurez/appearance.h"

namespace tovana_ai_chat {

// Stored as "LIGHT", "DARK", "SYSTEM".
using AppThemeMode = zizurez::ThemeMode;

inline constexpr std::string_view kAppConfigFileName = "app_config.json";
// The application identifier of the configuration folder (and of the keychain service).
inline constexpr std::string_view kAppIdentifier = "tovana-ai-chat";
inline constexpr std::size_t kMaxAppConfigFileBytes = 1 << 20;
// A longer local server address is no address: the setting counts as absent.
inline constexpr std::size_t kMaxApiBaseBytes = 2048;

struct AppConfigState {
  std::optional<zazi::DisplayId> ai_chat_window_display_id;
  std::optional<zazi::WindowBounds> ai_chat_window_bounds;
  std::optional<geometry::Pixels> ai_chat_sidebar_width;
  std::optional<zazi::WindowBounds> settings_window_bounds;
  std::optional<zazi::DisplayId> settings_window_display_id;
  std::optional<AppThemeMode> app_theme_mode;
  std::optional<xstd::SharedString> light_syntax_theme_name;
  std::optional<xstd::SharedString> dark_syntax_theme_name;
  std::optional<xstd::SharedString> ollama_api_base;
  std::optional<xstd::SharedString> lm_studio_api_base;

  friend bool operator==(const AppConfigState&, const AppConfigState&) = default;
};

// "LIGHT", "DARK", "SYSTEM"
std::string_view app_theme_mode_text(AppThemeMode mode);
std::optional<AppThemeMode> app_theme_mode_from_text(std::string_view text);

// The file's bytes for `state`.
std::string serialize_app_config_state(const AppConfigState& state);
// The record a file's bytes hold, or why they hold none.
tl::expected<AppConfigState, zazi::Error> parse_app_config_state(std::string_view bytes);

// AppConfigState { ai_chat_window_display_id: None, ai_chat_window_bounds: Some(Windowed(...)), ... }
std::string debug_string(const AppConfigState& state);

// app_config.json in the configuration folder of `app_id`.
std::filesystem::path app_config_state_path(std::string_view app_id);

tl::expected<AppConfigState, zazi::Error> read_app_config_file(const std::filesystem::path& path);
// Creates the folder when missing, then replaces the file atomically. On failure the old file is
// left as it was and no temporary file remains.
tl::expected<void, zazi::Error> write_app_config_file(const std::filesystem::path& path, const AppConfigState& state);

tl::expected<AppConfigState, zazi::Error> read_app_config_state(std::string_view app_id);
tl::expected<void, zazi::Error> write_app_config_state(std::string_view app_id, const AppConfigState& state);

// Removes the `.app_config.json.*.tmp` files in `folder` that interrupted writes left behind; ones
// younger than `min_age` may belong to a write under way and stay.
void remove_stale_app_config_temporaries(const std::filesystem::path& folder,
                                         std::chrono::seconds min_age = std::chrono::seconds(60));

// The record the start-up uses: stale temporaries removed first; a missing file gives the all-absent
// record silently, an unreadable one too, with its reason logged at warn level (the file is left
// untouched); a base URL over kMaxApiBaseBytes is dropped with a logged reason.
AppConfigState load_app_config_state(std::string_view app_id);

// The configuration of "tovana-ai-chat" as a new entity, from load_app_config_state.
zazi::Entity<AppConfigState> new_app_config_state_entity(zazi::App& app);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::AppConfigState, "tovana_ai_chat::app_config_state::app_config_state::AppConfigState");
