#pragma once
// The release endpoint's answer: {"appVersion": "<semantic version>", "url": "<installer>"}, each
// key once, other keys ignored, nothing after the object.
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "xjson/json.h"
#include "xupdate/semver.h"

namespace xupdate {

struct Release {
  SemVer app_version;
  std::string url;
  friend bool operator==(const Release&, const Release&) = default;
};

tl::expected<Release, xjson::Error> parse_release(std::string_view body);

// Bytes as text, each invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace xupdate
