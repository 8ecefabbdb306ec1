#pragma once
// What the program says of itself: name, version, tagline and release channel, built once per
// process from the build's texts and kept as the App's AppRelease global by xapp_init.
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "xstd/type_name.h"
#include "zazi/future/error.h"

namespace xapp {

// Stored as one byte: STABLE 0, BETA 1.
enum class AppChannel : std::uint8_t { STABLE = 0, BETA = 1 };

// "STABLE" or "BETA", exactly; any other text (other letter cases included) is an error.
tl::expected<AppChannel, zazi::Error> app_channel_from_str(std::string_view text);
// "STABLE", "BETA"
std::string_view app_channel_text(AppChannel channel);
inline std::ostream& operator<<(std::ostream& os, AppChannel c) { return os << app_channel_text(c); }

// The build's identity.
inline constexpr std::string_view kAppName = "Tovana AI Chat";
inline constexpr std::string_view kAppVersionText = "0.9.4";
inline constexpr std::string_view kAppChannelText = "STABLE";
inline constexpr std::string_view kAppTagline = "Chat with many language and image models side by side.";
// The application identifier sent to the release endpoint.
inline constexpr std::string_view kAppId = "4f0c7a52-9d3e-4b8a-a61f-2c5e8d9b7e13";

// The channel of a channel text; a text that names no channel gives STABLE.
AppChannel app_channel_or_stable(std::string_view text);
// The channel of this build, parsed once.
AppChannel build_app_channel();

struct AppRelease {
  std::string name;
  std::string version;
  std::string tagline;
  AppChannel channel = AppChannel::STABLE;
  friend bool operator==(const AppRelease&, const AppRelease&) = default;
};

// The release of this build, built on first use.
const AppRelease& app_release();

// "{name} {channel} v{version}": the About message.
std::string about_message(const AppRelease& release);

}  // namespace xapp

XSTD_TYPE_NAME(xapp::AppRelease, "xapp::app_release::AppRelease");
