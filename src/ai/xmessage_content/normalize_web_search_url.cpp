#include "ai/xmessage_content/normalize_web_search_url.h"

#include <cstdint>
#include <optional>

namespace ai {

namespace {

static_assert(kWebSearchRedirectPrefix.size() == 25);

// Decodes one UTF-8 sequence starting at `i`; nullopt when it is not valid UTF-8.
std::optional<std::pair<char32_t, std::size_t>> decode_utf8(std::string_view s, std::size_t i) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) return std::pair<char32_t, std::size_t>{b0, 1};
  std::size_t len;
  char32_t cp;
  char32_t min;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return std::nullopt;
  }
  if (i + len > s.size()) return std::nullopt;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return std::pair<char32_t, std::size_t>{cp, len};
}

bool is_valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    auto decoded = decode_utf8(s, i);
    if (!decoded) return false;
    i += decoded->second;
  }
  return true;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Trims Unicode white space from both ends. Bytes that are not valid UTF-8 are never white space.
std::string_view trim(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    auto decoded = decode_utf8(s, begin);
    if (!decoded || !is_unicode_white_space(decoded->first)) break;
    begin += decoded->second;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // Find the start of the last character: step back over at most three continuation bytes.
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    auto decoded = decode_utf8(s, start);
    if (!decoded || start + decoded->second != end || !is_unicode_white_space(decoded->first)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hex digits become that byte; everything else, "+" included, stays as it is.
std::string percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]);
      int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>((hi << 4) | lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string normalize_web_search_url(std::string_view href) {
  std::string url(trim(href));

  if (starts_with(url, kWebSearchRedirectPrefix)) {
    std::string decoded = percent_decode(std::string_view(url).substr(kWebSearchRedirectPrefix.size()));
    if (is_valid_utf8(decoded)) url = std::move(decoded);
  }

  if (std::size_t amp = url.find('&'); amp != std::string::npos) url.resize(amp);
  if (url.empty()) return url;

  if (starts_with(url, "//")) {
    url.insert(0, "https:");
  } else if (starts_with(url, "/")) {
    url.insert(0, std::string("https://").append(kWebSearchHost));
  }
  if (!starts_with(url, "http://") && !starts_with(url, "https://") && starts_with(url, "www.")) {
    url.insert(0, "https://");
  }
  return url;
}

}  // namespace ai
