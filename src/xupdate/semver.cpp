/*
 * Parses semantic versions, prints them back and orders them. Parsing cuts the text into core,
 * pre-release and build parts, splits these at the dots and checks every piece before it is
 * stored, so the comparisons can work on identifiers known to be well formed. Both orderings share
 * one identifier comparison; release order falls back on build metadata once precedence is equal.
 */
#include "xupdate/semver.h"

#include <charconv>

#include "xstd/str.h"

namespace xupdate {

namespace {

bool is_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_identifier(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// `what` names the component in the message. The digit check comes first, so a sign, a space or an
// empty piece never reaches the conversion.
tl::expected<std::uint64_t, std::string> parse_number(std::string_view s, std::string_view what) {
  if (!is_digits(s)) return tl::unexpected(xstd::str("invalid ", what, " version number"));
  if (s.size() > 1 && s[0] == '0') return tl::unexpected(xstd::str("invalid leading zero in ", what, " version number"));
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  // With digits alone in the input, what can still fail is the range: 18446744073709551615 fits,
  // one more does not.
  if (ec != std::errc() || end != s.data() + s.size()) {
    return tl::unexpected(xstd::str("value of ", what, " version number exceeds u64::MAX"));
  }
  return value;
}

// Empty pieces are kept so that callers can reject them: `a..b` gives `a`, an empty piece and `b`,
// and an empty text gives one empty piece. The views point into the text behind `s`, which must
// outlive them.
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t dot = s.find('.', start);
    if (dot == std::string_view::npos) {
      out.push_back(s.substr(start));
      return out;
    }
    out.push_back(s.substr(start, dot - start));
    start = dot + 1;
  }
}

// Numeric identifiers compare by value (any length), below alphanumeric ones.
std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  bool an = is_digits(a);
  bool bn = is_digits(b);
  if (an && bn) {
    std::string_view av = a, bv = b;
    while (av.size() > 1 && av[0] == '0') av.remove_prefix(1);
    while (bv.size() > 1 && bv[0] == '0') bv.remove_prefix(1);
    // Without leading zeros the longer number is the larger, and numbers of equal length order as
    // text. So 2 is below 11 by length, and no value is too long to compare, since nothing is
    // converted to an integer.
    if (av.size() != bv.size()) return av.size() <=> bv.size();
    return av.compare(bv) <=> 0;
  }
  if (an) return std::strong_ordering::less;
  if (bn) return std::strong_ordering::greater;
  return a.compare(b) <=> 0;
}

std::strong_ordering compare_identifiers(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (auto c = compare_identifier(a[i], b[i]); c != 0) return c;
  }
  // Reached when the shared positions are all equal: the shorter list is lower, and an empty one
  // lowest.
  return a.size() <=> b.size();
}

}  // namespace

tl::expected<SemVer, zazi::Error> parse_semver(std::string_view text) {
  auto fail = [&](std::string why) {
    return tl::unexpected(zazi::Error(xstd::str("invalid semantic version \"", text, "\": ", why)));
  };
  if (text.empty()) return fail("empty string, expected a semver version");
  std::string_view rest = text;
  std::string_view build_text;
  // The flag tells `1.2.3+`, whose empty build part must be refused, from `1.2.3`, which has none.
  // `has_pre` does the same for the dash.
  bool has_build = false;
  // The build part has to come off before the dash is looked for, because its identifiers may
  // contain dashes: in `1.2.3+b-1` the dash starts no pre-release.
  if (auto plus = rest.find('+'); plus != std::string_view::npos) {
    build_text = rest.substr(plus + 1);
    rest = rest.substr(0, plus);
    has_build = true;
  }
  std::string_view pre_text;
  bool has_pre = false;
  // The first dash is the separator and later ones belong to the identifiers: `1.2.3-x-y` has the
  // single pre-release identifier `x-y`.
  if (auto dash = rest.find('-'); dash != std::string_view::npos) {
    pre_text = rest.substr(dash + 1);
    rest = rest.substr(0, dash);
    has_pre = true;
  }
  auto core = split_dots(rest);
  if (core.size() != 3) return fail("expected major.minor.patch");
  SemVer v;
  const char* names[] = {"major", "minor", "patch"};
  std::uint64_t* slots[] = {&v.major, &v.minor, &v.patch};
  for (int i = 0; i < 3; ++i) {
    auto n = parse_number(core[i], names[i]);
    if (!n) return fail(n.error());
    *slots[i] = *n;
  }
  if (has_pre) {
    for (std::string_view id : split_dots(pre_text)) {
      if (!is_identifier(id)) return fail("invalid pre-release identifier");
      if (is_digits(id) && id.size() > 1 && id[0] == '0') return fail("invalid leading zero in pre-release identifier");
      v.pre.emplace_back(id);
    }
  }
  if (has_build) {
    for (std::string_view id : split_dots(build_text)) {
      // Leading zeros are allowed here, unlike in a pre-release: `+007` is kept as written.
      if (!is_identifier(id)) return fail("invalid build metadata identifier");
      v.build.emplace_back(id);
    }
  }
  return v;
}

std::string to_string(const SemVer& v) {
  std::string out = xstd::str(v.major, ".", v.minor, ".", v.patch);
  for (std::size_t i = 0; i < v.pre.size(); ++i) out += (i == 0 ? "-" : ".") + v.pre[i];
  for (std::size_t i = 0; i < v.build.size(); ++i) out += (i == 0 ? "+" : ".") + v.build[i];
  return out;
}

std::strong_ordering compare_precedence(const SemVer& a, const SemVer& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // An empty list would sort lowest in `compare_identifiers`, but a version without pre-release
  // ranks above one with it, so that case is settled first.
  if (a.pre.empty() != b.pre.empty()) return a.pre.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  return compare_identifiers(a.pre, b.pre);
}

std::strong_ordering compare_release(const SemVer& a, const SemVer& b) {
  if (auto c = compare_precedence(a, b); c != 0) return c;
  return compare_identifiers(a.build, b.build);
}

}  // namespace xupdate
