#pragma once
// Semantic versions (major.minor.patch, optional "-" pre-release and "+" build metadata) and the
// order in which releases are compared: precedence first (numbers numerically, a version without
// pre-release above the same version with one, pre-release identifiers pair by pair), then, for
// equal precedence, the build metadata: identifiers pair by pair (numeric ones by value and below
// alphanumeric ones, alphanumeric ones in ASCII order), a shorter list below a longer one it
// begins, and no metadata at all lowest. 1.2.0-beta.1 < 1.2.0 < 1.2.0+b.
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace xupdate {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;
  std::vector<std::string> build;

  friend bool operator==(const SemVer&, const SemVer&) = default;
};

// Strict parse: no leading zeros in numbers or numeric pre-release identifiers, no empty
// identifiers, identifiers of [0-9A-Za-z-] only, nothing around the version.
tl::expected<SemVer, zazi::Error> parse_semver(std::string_view text);

// "1.2.3-beta.1+b.7"
std::string to_string(const SemVer& v);

// Precedence alone (build metadata ignored).
std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b);
// Precedence, then build metadata: the order releases are compared in.
std::strong_ordering compare_release(const SemVer& a, const SemVer& b);

}  // namespace xupdate
