#include "xupdate/release.h"

#include "xjson/decode.h"
#include "xstd/utf8.h"

namespace xupdate {

namespace {

tl::expected<SemVer, xjson::Error> decode_version(const xjson::Value& v) {
  if (!v.is_string()) return tl::unexpected(xjson::invalid_type(v, "a semver version as a string"));
  auto parsed = parse_semver(v.as_string());
  if (!parsed) return tl::unexpected(xjson::error_at(parsed.error().message(), v));
  return *parsed;
}

}  // namespace

tl::expected<Release, xjson::Error> parse_release(std::string_view body) {
  auto value = xjson::parse(body);
  if (!value) return tl::unexpected(std::move(value.error()));
  if (!value->is_object()) return tl::unexpected(xjson::invalid_type(*value, "struct Release"));
  xjson::ObjectReader r(*value, "struct Release", xjson::ObjectReader::Form::ObjectOnly);
  Release release;
  release.app_version = r.required<SemVer>("appVersion", &decode_version);
  release.url = r.required<std::string>("url");
  return r.finish(std::move(release));
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t n = s.size(), i = 0;
  static constexpr const char* kReplacement = "\xEF\xBF\xBD";
  while (i < n) {
    unsigned char c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    std::size_t len = xstd::utf8_sequence_length(c);
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // The second byte's range also rules out overlong forms, surrogates and values above U+10FFFF.
    unsigned char lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    // The longest valid prefix of a broken sequence is replaced once.
    std::size_t j = 1;
    for (; j < len && i + j < n; ++j) {
      unsigned char b = p[i + j];
      unsigned char l = j == 1 ? lo : 0x80, h = j == 1 ? hi : 0xBF;
      if (b < l || b > h) break;
    }
    if (j == len) {
      out.append(s.substr(i, len));
    } else {
      out += kReplacement;
    }
    i += j;
  }
  return out;
}

}  // namespace xupdate
