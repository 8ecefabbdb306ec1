#include "xlinkify/linkify.h"

#include <algorithm>
#include <array>
#include <optional>

#include "xstd/work_count.h"

namespace xlinkify {

namespace {

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_alnum(char c) { return ascii_alpha(c) || ascii_digit(c); }
bool non_ascii(char c) { return static_cast<unsigned char>(c) >= 0x80; }
bool blank(char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; }

class Finder {
 public:
  Finder(std::string_view text, Options options) : s_(text), o_(options) {}

  std::vector<Link> run() {
    std::vector<Link> out;
    std::size_t i = 0;
    while (i < s_.size()) {
      if (boundary(i)) {
        if (auto link = at(i)) {
          out.push_back(*link);
          i = link->end;
          continue;
        }
      }
      ++i;
    }
    return out;
  }

 private:
  bool letter(char c) const { return ascii_alnum(c) || (o_.international && non_ascii(c)); }

  // An address never starts in the middle of a word or right after "@" or ".".
  bool boundary(std::size_t i) const {
    if (i == 0) return true;
    char p = s_[i - 1];
    return !letter(p) && p != '@' && p != '.' && p != '-' && p != '_' && p != '+' && p != '/';
  }

  std::optional<Link> at(std::size_t i) const {
    if (o_.urls) {
      if (auto end = scheme_url(i)) return Link{i, *end, LinkKind::Url};
    }
    if (o_.emails) {
      if (auto end = email(i)) return Link{i, *end, LinkKind::Email};
    }
    if (o_.urls && !o_.url_must_have_scheme) {
      if (auto end = bare_url(i)) return Link{i, *end, LinkKind::Url};
    }
    return std::nullopt;
  }

  std::optional<std::size_t> scheme_url(std::size_t i) const {
    if (!ascii_alpha(s_[i])) return std::nullopt;
    std::size_t j = i + 1;
    while (j < s_.size() && (ascii_alnum(s_[j]) || s_[j] == '+' || s_[j] == '-' || s_[j] == '.')) ++j;
    if (s_.substr(j, 3) != "://") return std::nullopt;
    std::size_t body = j + 3;
    std::size_t end = path_end(body);
    if (end <= body) return std::nullopt;
    return end;
  }

  // The end of an address's path from `j`: up to white space or a delimiter, then trimmed.
  std::size_t path_end(std::size_t j) const {
    std::size_t e = j;
    while (e < s_.size()) {
      char c = s_[e];
      if (blank(c) || c == '<' || c == '>' || c == '"' || c == '`') break;
      if (non_ascii(c) && !o_.international) break;
      ++e;
    }
    return trim_end(j, e);
  }

  std::size_t trim_end(std::size_t start, std::size_t e) const {
    // Opening minus closing brackets of each kind in start..e, counted once: a trimmed closer
    // only raises its own kind's balance by one.
    std::array<std::ptrdiff_t, 3> balance{};
    for (std::size_t k = start; k < e; ++k) {
      xstd::count_work();
      switch (s_[k]) {
        case '(': ++balance[0]; break;
        case ')': --balance[0]; break;
        case '[': ++balance[1]; break;
        case ']': --balance[1]; break;
        case '{': ++balance[2]; break;
        case '}': --balance[2]; break;
        default: break;
      }
    }
    for (;;) {
      xstd::count_work();
      if (e <= start) return e;
      char c = s_[e - 1];
      if (c == '.' || c == ',' || c == ':' || c == ';' || c == '!' || c == '?' || c == '\'' || c == '*') {
        --e;
        continue;
      }
      const int kind = c == ')' ? 0 : c == ']' ? 1 : c == '}' ? 2 : -1;
      if (kind >= 0 && balance[static_cast<std::size_t>(kind)] < 0) {
        ++balance[static_cast<std::size_t>(kind)];
        --e;
        continue;
      }
      return e;
    }
  }

  // A host name from `i`: labels of letters, digits and "-" joined by single dots; the end of the
  // host and whether its last label is a top-level domain.
  struct Host {
    std::size_t end = 0;
    int labels = 0;
    bool tld = false;
  };
  Host host(std::size_t i) const {
    Host h;
    std::size_t j = i;
    for (;;) {
      std::size_t label = j;
      bool all_alpha = true, has_non_ascii = false;
      while (j < s_.size() && (letter(s_[j]) || s_[j] == '-')) {
        if (!ascii_alpha(s_[j])) all_alpha = false;
        if (non_ascii(s_[j])) has_non_ascii = true;
        ++j;
      }
      std::size_t len = j - label;
      if (len == 0 || s_[label] == '-' || s_[j - 1] == '-') {
        // An empty or malformed label ends the host at the previous dot.
        if (len != 0 && h.labels == 0) h.labels = 0;
        return h;
      }
      ++h.labels;
      h.end = j;
      h.tld = (all_alpha && len >= 2) || has_non_ascii;
      if (j + 1 < s_.size() && s_[j] == '.' && letter(s_[j + 1])) {
        ++j;
        continue;
      }
      return h;
    }
  }

  std::optional<std::size_t> email(std::size_t i) const {
    auto local_char = [&](char c) {
      return ascii_alnum(c) || (o_.international && non_ascii(c)) || c == '.' || c == '!' || c == '#' || c == '$' ||
             c == '%' || c == '&' || c == '\'' || c == '*' || c == '+' || c == '/' || c == '=' || c == '?' ||
             c == '^' || c == '_' || c == '{' || c == '|' || c == '}' || c == '~' || c == '-';
    };
    if (i >= local_from_ && i < local_end_) {
      // Inside the local part scanned before: it ends at the same place, with the same host.
      if (s_[i] == '.' || !local_ok_) return std::nullopt;
      return local_host_end_;
    }
    std::size_t j = i;
    while (j < s_.size() && local_char(s_[j])) {
      xstd::count_work();
      ++j;
    }
    if (j == i) return std::nullopt;
    local_from_ = i;
    local_end_ = j;
    local_ok_ = false;
    if (j < s_.size() && s_[j] == '@' && s_[j - 1] != '.') {
      Host h = host(j + 1);
      local_ok_ = h.labels >= 2;
      local_host_end_ = h.end;
    }
    if (s_[i] == '.' || !local_ok_) return std::nullopt;
    return local_host_end_;
  }

  std::optional<std::size_t> bare_url(std::size_t i) const {
    if (!letter(s_[i])) return std::nullopt;
    Host h = host(i);
    if (h.labels < 2 || !h.tld) return std::nullopt;
    std::size_t j = h.end;
    if (j < s_.size()) {
      char c = s_[j];
      if (c == '@') return std::nullopt;  // the local part of an e-mail address
      if (c == ':' && j + 1 < s_.size() && ascii_digit(s_[j + 1])) {
        ++j;
        while (j < s_.size() && ascii_digit(s_[j])) ++j;
      }
    }
    if (j < s_.size() && (s_[j] == '/' || s_[j] == '?' || s_[j] == '#')) return std::max(path_end(j), j);
    return j;
  }

  std::string_view s_;
  Options o_;
  // The last local part of an e-mail address scanned, local_from_..local_end_: every boundary
  // inside it reads the same run to the same "@" or its absence ("!" x 100,000 scanned once, not
  // once per "!"), and whether the host after it holds.
  mutable std::size_t local_from_ = 0, local_end_ = 0, local_host_end_ = 0;
  mutable bool local_ok_ = false;
};

}  // namespace

std::vector<Link> find_links(std::string_view text, Options options) { return Finder(text, options).run(); }

}  // namespace xlinkify
