#pragma once
// KeyContext: what kind of region an element is ("ConversationInput") with optional key=value
// facts ("mode=full"). The dispatch tree stacks the contexts of the focused element's ancestors;
// binding predicates choose bindings over that stack.
//
//   key_context_parse("a b = c")  -> [a, b=c]
//   key_context_parse("a a=x")    -> [a]        the first entry for a key stays
//   key_context_parse("mode=")    -> [mode=""]  an empty value differs from no value
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "xstd/shared_string.h"

namespace zazi {

struct ContextEntry {
  xstd::SharedString key;
  std::optional<xstd::SharedString> value;  // none: an identifier entry
  friend bool operator==(const ContextEntry&, const ContextEntry&) = default;
};

class KeyContext {
 public:
  KeyContext() = default;

  // Both append only when no entry has the key yet.
  void add(xstd::SharedString identifier);
  void set(xstd::SharedString key, xstd::SharedString value);

  bool contains(std::string_view key) const noexcept;
  // The value of the key's entry; none when the key is missing or names an identifier.
  std::optional<xstd::SharedString> get(std::string_view key) const;

  const std::vector<ContextEntry>& entries() const noexcept { return entries_; }
  bool empty() const noexcept { return entries_.empty(); }
  friend bool operator==(const KeyContext&, const KeyContext&) = default;

 private:
  const ContextEntry* find(std::string_view key) const noexcept;
  std::vector<ContextEntry> entries_;
};

// Never fails. A character that is neither an identifier character, whitespace nor "=" (such as
// "!" or ".") is skipped, so the parse always ends.
KeyContext key_context_parse(std::string_view text);

// [a, b=c]
std::string debug_string(const KeyContext& context);

// Root first, the focused element's context last.
using ContextStack = std::span<const KeyContext>;

}  // namespace zazi
