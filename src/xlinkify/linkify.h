#pragma once
// Finds web addresses and e-mail addresses in plain text, left to right, as byte ranges of the text.
//
//   for (const auto& link : xlinkify::find_links(text, {.url_must_have_scheme = false})) ...
//
// A web address is a scheme ("https://", any letters then "://") followed by everything up to white
// space or one of < > " `; or, when no scheme is required, a host name with at least one dot and a
// top-level label of two or more letters, with an optional port, path, query and fragment.
// Trailing sentence punctuation and unbalanced closing brackets are not part of an address.
// International (non-ASCII) characters count as letters when allowed. An e-mail address is a local
// part, "@" and a host name with a dot.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace xlinkify {

enum class LinkKind : std::uint8_t { Url, Email };

struct Link {
  std::size_t start = 0;  // byte offsets into the text
  std::size_t end = 0;
  LinkKind kind = LinkKind::Url;

  std::string_view in(std::string_view text) const { return text.substr(start, end - start); }
  friend bool operator==(const Link&, const Link&) = default;
};

struct Options {
  bool urls = true;
  bool emails = true;
  bool url_must_have_scheme = true;
  bool international = true;
};

std::vector<Link> find_links(std::string_view text, Options options = {});

}  // namespace xlinkify
