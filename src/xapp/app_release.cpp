/*
 * Turns the build's constant texts into one AppRelease and formats it for display. Parsing is
 * strict in app_channel_from_str, and app_channel_or_stable drops its error in favour of STABLE,
 * so building the release cannot fail on a bad channel text.
 */
#include "xapp/app_release.h"

#include "xstd/str.h"

namespace xapp {

tl::expected<AppChannel, zazi::Error> app_channel_from_str(std::string_view text) {
  if (text == "STABLE") return AppChannel::STABLE;
  if (text == "BETA") return AppChannel::BETA;
  return tl::unexpected(zazi::Error(xstd::str("invalid app channel: ", text)));
}

std::string_view app_channel_text(AppChannel channel) { return channel == AppChannel::BETA ? "BETA" : "STABLE"; }

AppChannel app_channel_or_stable(std::string_view text) {
  return app_channel_from_str(text).value_or(AppChannel::STABLE);
}

AppChannel build_app_channel() {
  static const AppChannel channel = app_channel_or_stable(kAppChannelText);
  return channel;
}

const AppRelease& app_release() {
  // Built once, in the field order of AppRelease; callers may keep the reference until the program
  // exits.
  static const AppRelease release{std::string(kAppName), std::string(kAppVersionText), std::string(kAppTagline),
                                  build_app_channel()};
  return release;
}

std::string about_message(const AppRelease& release) {
  return xstd::str(release.name, " ", app_channel_text(release.channel), " v", release.version);
}

}  // namespace xapp
