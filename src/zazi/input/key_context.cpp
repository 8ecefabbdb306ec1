/*
 * Reads context texts into a list of entries in which no key occurs twice, and answers lookups by
 * scanning that list. The parser goes through add and set like other callers, so the rule that the
 * first entry for a key stays is kept in those two methods, both resting on find.
 */
#include "zazi/input/key_context.h"

#include "zazi/input/context_text.h"

namespace zazi {

using context_text::first_char;
using context_text::is_identifier_char;
using context_text::skip_whitespace;
using context_text::take_while;

void KeyContext::add(xstd::SharedString identifier) {
  if (find(identifier.view())) return;
  entries_.push_back({std::move(identifier), std::nullopt});
}

void KeyContext::set(xstd::SharedString key, xstd::SharedString value) {
  if (find(key.view())) return;
  entries_.push_back({std::move(key), std::move(value)});
}

bool KeyContext::contains(std::string_view key) const noexcept { return find(key) != nullptr; }

// None covers both a missing key and an identifier entry; contains tells the two apart.
std::optional<xstd::SharedString> KeyContext::get(std::string_view key) const {
  const ContextEntry* entry = find(key);
  if (!entry) return std::nullopt;
  return entry->value;
}

// The pointer leads into entries_, so it is valid only until the next append.
const ContextEntry* KeyContext::find(std::string_view key) const noexcept {
  for (const ContextEntry& e : entries_) {
    if (e.key.view() == key) return &e;
  }
  return nullptr;
}

KeyContext key_context_parse(std::string_view text) {
  KeyContext context;
  text = skip_whitespace(text);
  while (!text.empty()) {
    // The key may be empty when the text stands at "=", as in "=v", which yields an entry with an
    // empty key. Each round consumes a key, an "=" or one other character, so the loop ends.
    std::string_view key = take_while(text, is_identifier_char);
    text = skip_whitespace(text.substr(key.size()));
    if (!text.empty() && text.front() == '=') {
      text = skip_whitespace(text.substr(1));
      std::string_view value = take_while(text, is_identifier_char);
      text = skip_whitespace(text.substr(value.size()));
      context.set(xstd::SharedString(key), xstd::SharedString(value));
    } else if (key.empty()) {
      // Nothing here can start an entry: step over the character.
      text = skip_whitespace(text.substr(first_char(text).length));
    } else {
      context.add(xstd::SharedString(key));
    }
  }
  return context;
}

std::string debug_string(const KeyContext& context) {
  std::string out = "[";
  bool first = true;
  for (const ContextEntry& e : context.entries()) {
    if (!first) out += ", ";
    first = false;
    out += e.key.view();
    if (e.value) {
      out += '=';
      out += e.value->view();
    }
  }
  out += ']';
  return out;
}

}  // namespace zazi
