/*
 * Parses key binding predicates into a tree, evaluates the tree against a stack of contexts, and
 * prints it for debugging. Parsing is precedence climbing: parse_expr and parse_primary call each
 * other, and each hands back a predicate plus the text still unread. Evaluation walks the tree
 * with two views, the part of the stack under test and the whole that negation searches. The
 * parser caps both its own recursion and the height of the tree, which also bounds the recursive
 * walks over a parsed tree.
 */
#include "zazi/input/key_binding_context_predicate.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdio>

#include "zazi/input/context_text.h"

namespace zazi {

using Predicate = KeyBindingContextPredicate;
using context_text::first_char;
using context_text::is_identifier_char;
using context_text::skip_whitespace;

namespace {

constexpr const char* kTooDeep = "predicate nested deeper than 64 levels";
static_assert(kMaxPredicateNesting == 64, "the message names the limit");

// These extra characters may continue a name, so the > operator needs a space before it: "a > b"
// is a descendant test, while "a>b" is read as one identifier.
bool is_identifier_continue(char32_t c) noexcept {
  return is_identifier_char(c) || c == U'"' || c == U'<' || c == U'>' || c == U'~';
}

// Picks one to four bytes by the size of the code point. U+00E9 takes the two-byte branch: 0xC0 |
// 3 gives C3 and 0x80 | 0x29 gives A9. Surrogates are not refused here; quoted_char escapes them
// before it gets this far.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool is_printable(char32_t c) noexcept {
  // Must come before the switch, because the plain space is itself a U_SPACE_SEPARATOR and would
  // be reported as unprintable.
  if (c == U' ') return true;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

tl::unexpected<PredicateParseError> fail(std::string message) {
  return tl::unexpected(PredicateParseError{std::move(message)});
}

// Callers pass non-empty text, since the first character is decoded without a check here.
tl::unexpected<PredicateParseError> unexpected_character(std::string_view rest) {
  return fail("unexpected character '" + quoted_char(first_char(rest).code_point) + "'");
}

// rest is a view into the text being parsed, so that text must outlive it. On success its leading
// whitespace is already skipped, which lets callers test for an operator or a ')' directly.
struct Parsed {
  Predicate predicate;
  std::string_view rest;
};
using ParseResult = tl::expected<Parsed, PredicateParseError>;

// A higher precedence binds tighter. No operator text is a prefix of another, so the order of the
// table does not affect matching; a new operator such as a longer form of > would change that.
struct Operator {
  std::string_view text;
  std::size_t precedence;
  Predicate::Kind kind;
};
constexpr Operator kOperators[] = {
    {">", 1, Predicate::Kind::Descendant}, {"&&", 3, Predicate::Kind::And},   {"||", 2, Predicate::Kind::Or},
    {"==", 4, Predicate::Kind::Equal},     {"!=", 4, Predicate::Kind::NotEqual},
};
// Above every binary operator, so ! takes just the next primary: "!a && b" becomes And(Not(a), b).
// By the same rule "!a == b" fails, because the left side of == is then a Not.
constexpr std::size_t kNotPrecedence = 5;

ParseResult parse_expr(std::string_view text, std::size_t min_precedence, std::size_t nesting);

ParseResult parse_primary(std::string_view text, std::size_t nesting) {
  if (text.empty()) return fail("unexpected end");
  char lead = text.front();
  if (lead == '(') {
    // Parentheses restart at precedence 0 and leave no node behind, so "(a) == b" still has two
    // plain identifiers as operands.
    ParseResult inner = parse_expr(skip_whitespace(text.substr(1)), 0, nesting + 1);
    if (!inner) return inner;
    if (!inner->rest.starts_with(')')) return fail("expected a ')'");
    inner->rest = skip_whitespace(inner->rest.substr(1));
    return inner;
  }
  if (lead == '!') {
    ParseResult operand = parse_expr(skip_whitespace(text.substr(1)), kNotPrecedence, nesting + 1);
    if (!operand) return operand;
    // A node is one higher than its tallest child, so a child already at the limit has to be
    // refused before it is wrapped.
    if (operand->predicate.height() >= kMaxPredicateNesting) return fail(kTooDeep);
    return Parsed{Predicate::negation(std::move(operand->predicate)), operand->rest};
  }
  context_text::Char c = first_char(text);
  if (is_identifier_char(c.code_point)) {
    std::string_view name = context_text::take_while(text, is_identifier_continue);
    return Parsed{Predicate::identifier(xstd::SharedString(name)), skip_whitespace(text.substr(name.size()))};
  }
  // Reached when is_identifier_char refuses the character. Such a lead forms a one-character
  // identifier and does not pull in the text after it.
  if (lead == '"' || lead == '<' || lead == '>' || lead == '~') {
    return Parsed{Predicate::identifier(xstd::SharedString(text.substr(0, 1))), skip_whitespace(text.substr(1))};
  }
  return unexpected_character(text);
}

// Reads a primary, then folds in operators of at least min_precedence. For "a && b || c" the right
// side of && is parsed with minimum 4, so it stops at || and yields b; the loop then builds
// Or(And(a, b), c).
ParseResult parse_expr(std::string_view text, std::size_t min_precedence, std::size_t nesting) {
  // Bounds the recursion through parentheses, ! and right operands. It does not bound the tree,
  // because a chain such as "a && b && c" grows on the left in the loop without nesting deeper;
  // the height check below covers that.
  if (nesting > kMaxPredicateNesting) return fail(kTooDeep);
  ParseResult left = parse_primary(text, nesting);
  if (!left) return left;
  for (;;) {
    const Operator* op = nullptr;
    for (const Operator& candidate : kOperators) {
      if (left->rest.starts_with(candidate.text) && candidate.precedence >= min_precedence) {
        op = &candidate;
        break;
      }
    }
    if (!op) return left;
    // The + 1 makes equal operators group to the left: "a > b > c" becomes
    // Descendant(Descendant(a, b), c).
    ParseResult right = parse_expr(skip_whitespace(left->rest.substr(op->text.size())), op->precedence + 1, nesting + 1);
    if (!right) return right;
    if (std::max(left->predicate.height(), right->predicate.height()) >= kMaxPredicateNesting) return fail(kTooDeep);
    Predicate& l = left->predicate;
    Predicate& r = right->predicate;
    switch (op->kind) {
      case Predicate::Kind::Equal:
      case Predicate::Kind::NotEqual: {
        // This also rejects chains: in "a == b == c" the left side is already an Equal node when
        // the second == is reached.
        if (l.kind() != Predicate::Kind::Identifier || r.kind() != Predicate::Kind::Identifier) {
          return fail(op->kind == Predicate::Kind::Equal ? "operands of == must be identifiers"
                                                         : "operands of != must be identifiers");
        }
        Predicate combined = op->kind == Predicate::Kind::Equal ? Predicate::equal(l.name(), r.name())
                                                                : Predicate::not_equal(l.name(), r.name());
        left->predicate = std::move(combined);
        break;
      }
      case Predicate::Kind::Descendant:
        left->predicate = Predicate::descendant(std::move(l), std::move(r));
        break;
      case Predicate::Kind::And:
        left->predicate = Predicate::conjunction(std::move(l), std::move(r));
        break;
      default:
        left->predicate = Predicate::disjunction(std::move(l), std::move(r));
        break;
    }
    left->rest = right->rest;
  }
}

// Leaves look only at the innermost context of tested. whole matters to Not alone and is passed
// through unchanged, except where Descendant narrows it. An empty tested fails every kind, Not and
// NotEqual included.
bool eval(const Predicate& p, ContextStack tested, ContextStack whole) noexcept {
  if (tested.empty()) return false;
  switch (p.kind()) {
    case Predicate::Kind::Identifier:
      return tested.back().contains(p.name().view());
    case Predicate::Kind::Equal: {
      auto value = tested.back().get(p.name().view());
      return value && *value == p.value();
    }
    case Predicate::Kind::NotEqual: {
      auto value = tested.back().get(p.name().view());
      // A missing key counts as not equal.
      return !(value && *value == p.value());
    }
    case Predicate::Kind::Not:
      // Searches every prefix of whole, not of tested. With the stack [a, b], "!b" is false even
      // when only [a] is under test, since the prefix of length 2 matches b.
      for (std::size_t i = 1; i <= whole.size(); ++i) {
        if (eval(*p.left(), whole.first(i), whole)) return false;
      }
      return true;
    case Predicate::Kind::And:
      return eval(*p.left(), tested, whole) && eval(*p.right(), tested, whole);
    case Predicate::Kind::Or:
      return eval(*p.left(), tested, whole) || eval(*p.right(), tested, whole);
    case Predicate::Kind::Descendant:
      // Looks for the shortest prefix that satisfies the parent and leaves at least one context
      // for the child; that split alone decides the result. On [a, b, c], "a > c" splits after a,
      // and c matches the end of [b, c].
      for (std::size_t k = 1; k < tested.size(); ++k) {
        if (eval(*p.left(), tested.first(k), whole)) {
          ContextStack rest = tested.subspan(k);
          // The remainder also becomes the child's whole, so a Not inside the child ignores the
          // contexts up to the split: "a > !a" holds on [a, b].
          return eval(*p.right(), rest, rest);
        }
      }
      return false;
  }
  return false;
}

}  // namespace

Predicate Predicate::identifier(xstd::SharedString name) {
  Predicate p(Kind::Identifier);
  p.name_ = std::move(name);
  return p;
}

Predicate Predicate::equal(xstd::SharedString key, xstd::SharedString value) {
  Predicate p(Kind::Equal);
  p.name_ = std::move(key);
  p.value_ = std::move(value);
  return p;
}

Predicate Predicate::not_equal(xstd::SharedString key, xstd::SharedString value) {
  Predicate p = equal(std::move(key), std::move(value));
  p.kind_ = Kind::NotEqual;
  return p;
}

// Shared builder for inner nodes; right is null for Not. The height is computed before the
// children are moved away. Nothing is refused here, so the limit holds only for trees whose
// builder checks it first, as the parser does.
Predicate Predicate::node(Kind kind, Predicate left, std::unique_ptr<Predicate> right) {
  Predicate p(kind);
  p.height_ = 1 + std::max(left.height_, right ? right->height_ : 0);
  p.left_ = std::make_unique<Predicate>(std::move(left));
  p.right_ = std::move(right);
  return p;
}

Predicate Predicate::descendant(Predicate parent, Predicate child) {
  return node(Kind::Descendant, std::move(parent), std::make_unique<Predicate>(std::move(child)));
}
Predicate Predicate::negation(Predicate operand) { return node(Kind::Not, std::move(operand), nullptr); }
Predicate Predicate::conjunction(Predicate left, Predicate right) {
  return node(Kind::And, std::move(left), std::make_unique<Predicate>(std::move(right)));
}
Predicate Predicate::disjunction(Predicate left, Predicate right) {
  return node(Kind::Or, std::move(left), std::make_unique<Predicate>(std::move(right)));
}

// Compares structure and names recursively. Height is left out because it follows from the
// children. When either child pointer is null, the pointers are equal only if both are.
bool operator==(const Predicate& a, const Predicate& b) {
  if (a.kind_ != b.kind_ || a.name_ != b.name_ || a.value_ != b.value_) return false;
  auto same = [](const std::unique_ptr<Predicate>& x, const std::unique_ptr<Predicate>& y) {
    return x && y ? *x == *y : x == y;
  };
  return same(a.left_, b.left_) && same(a.right_, b.right_);
}

tl::expected<Predicate, PredicateParseError> key_binding_context_predicate_parse(std::string_view text) {
  ParseResult parsed = parse_expr(skip_whitespace(text), 0, 0);
  if (!parsed) return tl::unexpected(std::move(parsed.error()));
  // Text left after a full expression is an error: "a b" stops after a and reports b. Empty input
  // has failed earlier with "unexpected end".
  if (!parsed->rest.empty()) return unexpected_character(parsed->rest);
  return std::move(parsed->predicate);
}

bool key_binding_context_predicate_eval(const Predicate& predicate, ContextStack tested, ContextStack whole) noexcept {
  return eval(predicate, tested, whole);
}

// Tries prefixes from the longest down, so the result is the deepest match: for "b" on [a, b, c],
// length 3 fails at c and 2 is returned. The full stack stays the whole, so Not still sees
// contexts beyond the prefix. An empty stack gives none.
std::optional<std::size_t> key_binding_context_predicate_depth(const Predicate& predicate,
                                                               ContextStack stack) noexcept {
  for (std::size_t n = stack.size(); n >= 1; --n) {
    if (eval(predicate, stack.first(n), stack)) return n;
  }
  return std::nullopt;
}

// Writes inner nodes as calls, so grouping shows without parentheses in the source: "a && !b"
// prints as And(a, Not(b)).
std::string debug_string(const Predicate& p) {
  switch (p.kind()) {
    case Predicate::Kind::Identifier:
      return p.name().str();
    case Predicate::Kind::Equal:
      return "Equal(" + p.name().str() + ", " + p.value().str() + ")";
    case Predicate::Kind::NotEqual:
      return "NotEqual(" + p.name().str() + ", " + p.value().str() + ")";
    case Predicate::Kind::Not:
      return "Not(" + debug_string(*p.left()) + ")";
    case Predicate::Kind::Descendant:
      return "Descendant(" + debug_string(*p.left()) + ", " + debug_string(*p.right()) + ")";
    case Predicate::Kind::And:
      return "And(" + debug_string(*p.left()) + ", " + debug_string(*p.right()) + ")";
    case Predicate::Kind::Or:
      return "Or(" + debug_string(*p.left()) + ", " + debug_string(*p.right()) + ")";
  }
  return {};
}

std::string quoted_char(char32_t c) {
  std::string out = "'";
  switch (c) {
    case U'\t':
      out += "\\t";
      break;
    case U'\r':
      out += "\\r";
      break;
    case U'\n':
      out += "\\n";
      break;
    case U'\\':
      out += "\\\\";
      break;
    case U'\'':
      out += "\\'";
      break;
    case U'\0':
      out += "\\0";
      break;
    default:
      if (!is_printable(c) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND)) {
        // Enough for any 32-bit value: three lead characters, up to eight hex digits, the brace
        // and the terminator make 13.
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", static_cast<unsigned>(c));
        out += buf;
      } else {
        append_utf8(out, c);
      }
  }
  out += '\'';
  return out;
}

}  // namespace zazi
