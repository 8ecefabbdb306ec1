/*
 * Cleans a search-result href in a fixed order: trim, unwrap the redirect, cut at "&", then
 * complete the scheme. The order matters, because an unwrapped target goes through the same cut
 * and completion as a plain href.
 */
#include "ai/xmessage_content/normalize_web_search_url.h"

#include <cstdint>
#include <optional>

#include "xstd/text.h"
#include "xstd/utf8.h"

namespace ai {

namespace {

static_assert(kWebSearchRedirectPrefix.size() == 25);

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
    // The bound needs both digits inside the text: "%41" at the very end still decodes, "%4" is
    // copied as it is.
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = hex_value(s[i + 1]);
      int lo = hex_value(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>((hi << 4) | lo));
        // Skips the two digits; the loop's own step skips the "%".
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
  std::string url(xstd::trim(href));

  if (starts_with(url, kWebSearchRedirectPrefix)) {
    std::string decoded = percent_decode(std::string_view(url).substr(kWebSearchRedirectPrefix.size()));
    if (xstd::valid_utf8(decoded)) url = std::move(decoded);
  }

  // Cutting after decoding means a "%26" inside the target ends it too.
  if (std::size_t amp = url.find('&'); amp != std::string::npos) url.resize(amp);
  if (url.empty()) return url;

  // "//" must be tested first, since it also begins with "/" and would otherwise get the host put
  // in front.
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
