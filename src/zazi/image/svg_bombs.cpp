// The check made on a document from outside before anything parses it: internal entities that
// expand without bound, and text runs long enough for the SVG library's quadratic layout. A linear
// scan of the bytes as XML lays them out; it never fails on malformed input (the parser does that).
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "xstd/str.h"
#include "zazi/image/svg.h"

namespace zazi {

namespace {

// More than any document may use; sums stop growing here.
constexpr std::size_t kSaturated = std::size_t{1} << 40;

std::size_t add(std::size_t a, std::size_t b) { return std::min(a + b, kSaturated); }

bool is_name_char(char c) {
  auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == ':' || c == '-' || c == '.';
}
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

struct Entities {
  // Declared value of each general ("&") and parameter ("%") entity; the first declaration holds.
  std::map<std::string, std::string, std::less<>> general, parameter;
  std::map<std::string, std::size_t, std::less<>> general_size, parameter_size;
  bool cycle = false;

  // The expanded size of an entity, references inside it expanded too (a cycle saturates).
  std::size_t size(bool is_parameter, std::string_view name, int depth = 0) {
    auto& sizes = is_parameter ? parameter_size : general_size;
    auto& values = is_parameter ? parameter : general;
    if (auto it = sizes.find(name); it != sizes.end()) return it->second;
    auto value = values.find(name);
    if (value == values.end()) return name.size() + 2;  // left as it stands
    if (depth > 64) {
      cycle = true;
      return kSaturated;
    }
    sizes.emplace(std::string(name), kSaturated);  // seen while it is being sized: a cycle
    std::size_t total = expanded(value->second, depth + 1);
    sizes[std::string(name)] = total;
    return total;
  }

  // The size of a text with its entity references expanded.
  std::size_t expanded(std::string_view text, int depth) {
    std::size_t total = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c != '&' && c != '%') {
        total = add(total, 1);
        continue;
      }
      std::size_t end = i + 1;
      while (end < text.size() && is_name_char(text[end])) ++end;
      if (end == i + 1 || end >= text.size() || text[end] != ';' || text[i + 1] == '#') {
        total = add(total, 1);
        continue;
      }
      total = add(total, size(c == '%', text.substr(i + 1, end - i - 1), depth));
      i = end;
    }
    return total;
  }
};

// The <!ENTITY …> declarations of the internal subset that starts at `at` (after "["); returns
// where the subset ends.
std::size_t read_internal_subset(std::string_view doc, std::size_t at, Entities& entities) {
  std::size_t i = at;
  while (i < doc.size()) {
    char c = doc[i];
    if (c == ']') return i + 1;
    if (doc.substr(i, 4) == "<!--") {
      std::size_t end = doc.find("-->", i + 4);
      i = end == std::string_view::npos ? doc.size() : end + 3;
      continue;
    }
    if (doc.substr(i, 8) != "<!ENTITY") {
      if (c == '"' || c == '\'') {
        std::size_t end = doc.find(c, i + 1);
        i = end == std::string_view::npos ? doc.size() : end + 1;
      } else {
        ++i;
      }
      continue;
    }
    i += 8;
    while (i < doc.size() && is_space(doc[i])) ++i;
    bool is_parameter = i < doc.size() && doc[i] == '%';
    if (is_parameter) {
      ++i;
      while (i < doc.size() && is_space(doc[i])) ++i;
    }
    std::size_t name_start = i;
    while (i < doc.size() && is_name_char(doc[i])) ++i;
    std::string name(doc.substr(name_start, i - name_start));
    while (i < doc.size() && is_space(doc[i])) ++i;
    if (i >= doc.size() || (doc[i] != '"' && doc[i] != '\'')) continue;  // an external entity: never loaded
    char quote = doc[i];
    std::size_t end = doc.find(quote, i + 1);
    if (end == std::string_view::npos) return doc.size();
    auto& values = is_parameter ? entities.parameter : entities.general;
    values.emplace(std::move(name), std::string(doc.substr(i + 1, end - i - 1)));
    i = end + 1;
  }
  return doc.size();
}

// Whether the tag name at `at` (just after "<" or "</") is "text" with or without a prefix.
bool names_text(std::string_view doc, std::size_t at) {
  std::size_t end = at;
  while (end < doc.size() && is_name_char(doc[end])) ++end;
  std::string_view name = doc.substr(at, end - at);
  std::size_t colon = name.rfind(':');
  if (colon != std::string_view::npos) name.remove_prefix(colon + 1);
  return name == "text";
}

std::size_t characters(std::string_view text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

}  // namespace

std::optional<std::string> svg_bomb_refusal(std::span<const std::uint8_t> bytes) {
  std::string_view doc(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  Entities entities;
  std::size_t body = 0;
  if (std::size_t doctype = doc.find("<!DOCTYPE"); doctype != std::string_view::npos) {
    std::size_t i = doctype + 9;
    while (i < doc.size() && doc[i] != '[' && doc[i] != '>') ++i;
    if (i < doc.size() && doc[i] == '[') i = read_internal_subset(doc, i + 1, entities);
    body = i;
  }
  // Parameter entities expand inside the subset itself: their sizes count as used there.
  std::size_t expansion = 0;
  for (const auto& [name, value] : entities.parameter) expansion = add(expansion, entities.size(true, name));

  // The body: every general reference counts its expansion; character data inside a text element
  // counts towards that element's run.
  std::size_t depth = 0;  // open text elements
  std::size_t run = 0;
  std::size_t longest = 0;
  for (std::size_t i = body; i < doc.size();) {
    char c = doc[i];
    if (c == '<') {
      if (doc.substr(i, 4) == "<!--") {
        std::size_t end = doc.find("-->", i + 4);
        i = end == std::string_view::npos ? doc.size() : end + 3;
        continue;
      }
      if (doc.substr(i, 9) == "<![CDATA[") {
        std::size_t end = doc.find("]]>", i + 9);
        std::size_t stop = end == std::string_view::npos ? doc.size() : end;
        if (depth > 0) run = add(run, characters(doc.substr(i + 9, stop - i - 9)));
        i = end == std::string_view::npos ? doc.size() : end + 3;
        continue;
      }
      const bool closing = i + 1 < doc.size() && doc[i + 1] == '/';
      const bool is_text = names_text(doc, i + (closing ? 2 : 1));
      // The tag itself, its attribute values with the references in them.
      std::size_t j = i + 1;
      char quote = 0;
      while (j < doc.size() && (quote != 0 || doc[j] != '>')) {
        if (quote == 0 && (doc[j] == '"' || doc[j] == '\'')) {
          quote = doc[j];
        } else if (quote != 0 && doc[j] == quote) {
          quote = 0;
        } else if (doc[j] == '&') {
          std::size_t end = j + 1;
          while (end < doc.size() && is_name_char(doc[end])) ++end;
          if (end < doc.size() && doc[end] == ';' && entities.general.contains(doc.substr(j + 1, end - j - 1))) {
            expansion = add(expansion, entities.size(false, doc.substr(j + 1, end - j - 1)));
          }
        }
        ++j;
      }
      const bool self_closing = j > i && j < doc.size() && doc[j - 1] == '/';
      if (is_text && closing && depth > 0) {
        if (--depth == 0) {
          longest = std::max(longest, run);
          run = 0;
        }
      } else if (is_text && !closing && !self_closing) {
        ++depth;
      }
      i = j + 1;
      continue;
    }
    if (c == '&') {
      std::size_t end = i + 1;
      while (end < doc.size() && is_name_char(doc[end])) ++end;
      if (end < doc.size() && doc[end] == ';' && entities.general.contains(doc.substr(i + 1, end - i - 1))) {
        std::size_t size = entities.size(false, doc.substr(i + 1, end - i - 1));
        expansion = add(expansion, size);
        if (depth > 0) run = add(run, size);
        i = end + 1;
        continue;
      }
    }
    std::size_t next = doc.find_first_of("<&", i + 1);
    if (next == std::string_view::npos) next = doc.size();
    if (depth > 0) run = add(run, characters(doc.substr(i, next - i)));
    i = next;
  }
  longest = std::max(longest, run);

  if (entities.cycle || expansion > kSvgMaxEntityExpansion) {
    return xstd::str("SVG: the document's entities expand to more than ", kSvgMaxEntityExpansion, " bytes");
  }
  if (longest > kSvgMaxTextRun) {
    return xstd::str("SVG: a text element holds more than ", kSvgMaxTextRun, " characters");
  }
  return std::nullopt;
}

}  // namespace zazi
