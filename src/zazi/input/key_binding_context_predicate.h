#pragma once
// Predicates over a context stack that limit a key binding to parts of the interface:
//   "TextInput", "mode == full", "mode != full", "DialogContent > TextInput", "!RichText",
//   "a && b", "a || b", with parentheses. Loosest to tightest: ">", "||", "&&", "==" and "!=",
//   prefix "!"; infix operators associate to the left. "a>b" without spaces is one identifier.
//
// Parse errors are values with these messages: "unexpected end", "expected a ')'",
// "operands of == must be identifiers", "operands of != must be identifiers",
// "unexpected character '<quoted>'" and, for a text nested deeper than kMaxPredicateNesting,
// "predicate nested deeper than 64 levels".
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "xstd/shared_string.h"
#include "zazi/input/key_context.h"

namespace zazi {

// Deeper texts are refused, so evaluating and destroying a predicate never recurses further.
inline constexpr std::size_t kMaxPredicateNesting = 64;

struct PredicateParseError {
  std::string message;
  friend bool operator==(const PredicateParseError&, const PredicateParseError&) = default;
};

class KeyBindingContextPredicate {
 public:
  enum class Kind : std::uint8_t { Identifier, Equal, NotEqual, Descendant, Not, And, Or };

  static KeyBindingContextPredicate identifier(xstd::SharedString name);
  static KeyBindingContextPredicate equal(xstd::SharedString key, xstd::SharedString value);
  static KeyBindingContextPredicate not_equal(xstd::SharedString key, xstd::SharedString value);
  static KeyBindingContextPredicate descendant(KeyBindingContextPredicate parent, KeyBindingContextPredicate child);
  static KeyBindingContextPredicate negation(KeyBindingContextPredicate operand);
  static KeyBindingContextPredicate conjunction(KeyBindingContextPredicate left, KeyBindingContextPredicate right);
  static KeyBindingContextPredicate disjunction(KeyBindingContextPredicate left, KeyBindingContextPredicate right);

  Kind kind() const noexcept { return kind_; }
  // Identifier: the name; Equal and NotEqual: the key.
  const xstd::SharedString& name() const noexcept { return name_; }
  // Equal and NotEqual: the value.
  const xstd::SharedString& value() const noexcept { return value_; }
  // Descendant: parent; Not: the operand; And and Or: the left operand.
  const KeyBindingContextPredicate* left() const noexcept { return left_.get(); }
  // Descendant: child; And and Or: the right operand.
  const KeyBindingContextPredicate* right() const noexcept { return right_.get(); }
  // 1 for a leaf.
  std::size_t height() const noexcept { return height_; }

  friend bool operator==(const KeyBindingContextPredicate& a, const KeyBindingContextPredicate& b);

 private:
  KeyBindingContextPredicate(Kind kind) : kind_(kind) {}
  static KeyBindingContextPredicate node(Kind kind, KeyBindingContextPredicate left,
                                         std::unique_ptr<KeyBindingContextPredicate> right);

  Kind kind_;
  std::size_t height_ = 1;
  xstd::SharedString name_;
  xstd::SharedString value_;
  std::unique_ptr<KeyBindingContextPredicate> left_;
  std::unique_ptr<KeyBindingContextPredicate> right_;
};

tl::expected<KeyBindingContextPredicate, PredicateParseError> key_binding_context_predicate_parse(
    std::string_view text);

// `tested` is a prefix (or, inside a descendant, a remainder) of a stack; `whole` is the stack that
// negations are judged against. Allocates nothing.
bool key_binding_context_predicate_eval(const KeyBindingContextPredicate& predicate, ContextStack tested,
                                        ContextStack whole) noexcept;

// The largest n for which the predicate holds on the first n contexts of the stack; none when it
// holds on no prefix (always none for an empty stack).
std::optional<std::size_t> key_binding_context_predicate_depth(const KeyBindingContextPredicate& predicate,
                                                               ContextStack stack) noexcept;

// The tree in constructor form: Or(And(a, b), c), Equal(mode, full), Not(a), Descendant(a, b).
std::string debug_string(const KeyBindingContextPredicate& predicate);

// A character as the messages quote it: 'x', '\n', '\'', '\u{301}'.
std::string quoted_char(char32_t c);

}  // namespace zazi
