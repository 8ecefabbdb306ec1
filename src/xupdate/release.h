#pragma once
// The release endpoint's answer: {"appVersion": "<semantic version>", "url": "<installer>"}, each
// key once, other keys ignored, nothing after the object.
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "xstd/utf8.h"

#include "xjson/json.h"
#include "xupdate/semver.h"

namespace xupdate {

struct Release {
  SemVer app_version;
  std::string url;
  friend bool operator==(const Release&, const Release&) = default;
};

tl::expected<Release, xjson::Error> parse_release(std::string_view body);

using xstd::utf8_lossy;

}  // namespace xupdate
