/*
 * Checks the predicate parser through the printed form of its trees and messages, then evaluates
 * parsed predicates on small context stacks. The parser tests compare one string per case, so each
 * table row shows how the operators grouped or which message came back. The PredicateEval tests
 * build their stacks with key_context_parse and compare the largest prefix length on which a
 * predicate holds.
 */
#include "zazi/input/key_binding_context_predicate.h"

#include <gtest/gtest.h>

#include <vector>

namespace zazi {
namespace {

// Folds both outcomes into one string, so one table form serves trees and errors; the "error: "
// prefix keeps a message from passing for a tree.
std::string parsed(std::string_view text) {
  auto p = key_binding_context_predicate_parse(text);
  return p ? debug_string(*p) : "error: " + p.error().message;
}

// The tree field holds the expected debug_string or, in the error table, the bare message, to
// which that test adds the prefix.
struct Case {
  std::string_view text;
  std::string_view tree;
};

// Spacing decides how ">" is read: "a>b" is one identifier, while in "(a)>b" the parenthesis has
// already ended the identifier, so ">" becomes the operator. Parentheses leave no node behind,
// which is why "(mode) == full" still has an identifier as its left operand.
TEST(PredicateParse, PrecedenceAndAssociativity) {
  const Case cases[] = {
      {"a", "a"},
      {"a && b || c", "Or(And(a, b), c)"},
      {"a || b && c", "Or(a, And(b, c))"},
      {"a > b && c", "Descendant(a, And(b, c))"},
      {"a && b > c", "Descendant(And(a, b), c)"},
      {"a || b || c", "Or(Or(a, b), c)"},
      {"a > b > c", "Descendant(Descendant(a, b), c)"},
      {"!a && b", "And(Not(a), b)"},
      {"!(a && b)", "Not(And(a, b))"},
      {"!!a", "Not(Not(a))"},
      {"! a", "Not(a)"},
      {"mode == full", "Equal(mode, full)"},
      {"mode==full", "Equal(mode, full)"},
      {"(mode) == full", "Equal(mode, full)"},
      {"mode != full && x", "And(NotEqual(mode, full), x)"},
      {"a>b", "a>b"},
      {"a > b", "Descendant(a, b)"},
      {"(a)>b", "Descendant(a, b)"},
      {">", ">"},
      {"~ > <", "Descendant(~, <)"},
      {"-x_1", "-x_1"},
      {"a\"b~", "a\"b~"},
      {"  DialogContent > TextInput  ", "Descendant(DialogContent, TextInput)"},
      {"\u00c4rger", "\u00c4rger"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.tree) << c.text;
}

// "a == b == c" fails because it groups to the left, making Equal(a, b) the left operand of the
// second "==". A text that stops where an operand is due gives "unexpected end", but "(a" already
// has its operand and lacks only the parenthesis. The doubled quotes arise because the message
// puts quotes around a quoted_char result that has its own.
TEST(PredicateParse, ErrorsCarryTheirMessages) {
  const Case cases[] = {
      {"", "unexpected end"},
      {"   ", "unexpected end"},
      {"a &&", "unexpected end"},
      {"a ||", "unexpected end"},
      {"a >", "unexpected end"},
      {"!", "unexpected end"},
      {"(", "unexpected end"},
      {"(a", "expected a ')'"},
      {"(a b)", "expected a ')'"},
      {"a == b == c", "operands of == must be identifiers"},
      {"!a == b", "operands of == must be identifiers"},
      {"a != (b && c)", "operands of != must be identifiers"},
      {"a b", "unexpected character ''b''"},
      {"a)", "unexpected character '')''"},
      {"$", "unexpected character ''$''"},
      {"a && && b", "unexpected character ''&''"},
      {"a = b", "unexpected character ''=''"},
      {"\\", "unexpected character ''\\\\''"},
      {"a '", "unexpected character ''\\'''"},
      {"\u0301", "unexpected character ''\\u{301}''"},  // a combining mark is written as its code
      {"\u200b", "unexpected character ''\\u{200b}''"},  // so is an invisible format character
      {"\x01", "unexpected character ''\\u{1}''"},
      {"\u2603", "unexpected character ''\u2603''"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text), std::string("error: ") + std::string(c.tree)) << c.text;
}

// The texts with 100000 levels show that the limit takes effect while parsing, before recursion
// could use up the call stack.
TEST(PredicateParse, NestingIsLimitedAndAlwaysAnError) {
  auto nested = [](std::string open, std::string close, std::size_t n) {
    std::string s;
    for (std::size_t i = 0; i < n; ++i) s += open;
    s += "a";
    for (std::size_t i = 0; i < n; ++i) s += close;
    return s;
  };
  const std::string too_deep = "error: predicate nested deeper than 64 levels";
  EXPECT_NE(parsed(nested("(", ")", 40)), too_deep);
  EXPECT_EQ(parsed(nested("(", ")", 100000)), too_deep);
  EXPECT_EQ(parsed(nested("!", "", 100000)), too_deep);
  // Neither kind of nesting escapes the limit by being mixed: 70 negations alone would already
  // exceed 64 levels.
  EXPECT_EQ(parsed(nested("!(", ")", 70)), too_deep);
  // A long chain nests no parentheses but builds a deep tree.
  std::string chain = "a";
  for (int i = 0; i < 100000; ++i) chain += " || a";
  EXPECT_EQ(parsed(chain), too_deep);
  std::string fine = "a";
  for (int i = 0; i < 40; ++i) fine += " && a";
  auto p = key_binding_context_predicate_parse(fine);
  ASSERT_TRUE(p.has_value());
  // A leaf has height 1 and, with grouping to the left, each of the 40 "&&" puts one more node on
  // top, giving 41.
  EXPECT_EQ(p->height(), 41u);
}

class PredicateEval : public ::testing::Test {
 protected:
  std::optional<std::size_t> depth(std::string_view text, const std::vector<KeyContext>& stack) {
    auto p = key_binding_context_predicate_parse(text);
    EXPECT_TRUE(p.has_value()) << text;
    return key_binding_context_predicate_depth(*p, stack);
  }
  // Each text becomes one context, root first, so a depth of n means that the context at index n -
  // 1 is the last one in the matching prefix.
  std::vector<KeyContext> stack(std::initializer_list<std::string_view> texts) {
    std::vector<KeyContext> s;
    for (auto t : texts) s.push_back(key_context_parse(t));
    return s;
  }
};

// A plain identifier or comparison looks at the last context of the prefix, so "Y && Z" never
// holds: no single context has both. "!Y" has no depth even though the prefix X lacks Y, because
// the negation is judged against the whole stack. "mode != full" reaches 3 since Z has no mode.
TEST_F(PredicateEval, DepthsOnAThreeDeepStack) {
  auto xyz = stack({"X", "Y mode=full", "Z"});
  struct DepthCase {
    std::string_view text;
    std::optional<std::size_t> depth;
  };
  const DepthCase cases[] = {
      {"Z", 3},
      {"Y", 2},
      {"X", 1},
      {"W", std::nullopt},
      {"X > Z", 3},
      {"X > Y", 2},
      {"Z > X", std::nullopt},
      {"X > Y > Z", 3},
      {"!W", 3},
      {"!Y", std::nullopt},
      {"mode == full", 2},
      {"mode == half", std::nullopt},
      {"mode != full", 3},
      {"Y && Z", std::nullopt},
      {"Y || Z", 3},
      {"Y && mode == full", 2},
      {"X > !W", 3},
      {"(X || Y) > Z", 3},
  };
  for (const DepthCase& c : cases) EXPECT_EQ(depth(c.text, xyz), c.depth) << c.text;
}

// For "A > !A" on A, A, B the parent is satisfied by the first A, leaving A, B, where the negation
// fails. The longer parent prefix A, A would leave only B and succeed, but it is not tried.
TEST_F(PredicateEval, DescendantTriesOnlyTheShortestParentPrefix) {
  auto aab = stack({"A", "A", "B"});
  EXPECT_EQ(depth("A > !A", aab), std::nullopt);
  EXPECT_EQ(depth("A > B", aab), 3u);
  // The child is judged on the remainder alone: negations inside it do not see the parent.
  auto ab = stack({"A", "B"});
  EXPECT_EQ(depth("A > !A", ab), 2u);
  EXPECT_EQ(depth("!A", ab), std::nullopt);
}

TEST_F(PredicateEval, EveryPredicateIsFalseOnAnEmptyStack) {
  for (std::string_view text : {"a", "!a", "a != b", "!a || !b", "a > b"}) {
    EXPECT_EQ(depth(text, {}), std::nullopt) << text;
    auto p = key_binding_context_predicate_parse(text);
    // An empty stack offers no prefix for the depth search to try, so the evaluation is also asked
    // directly.
    EXPECT_FALSE(key_binding_context_predicate_eval(*p, {}, {}));
  }
}

// The context "mode" has the key but no value: "==" finds nothing to compare, whereas "!=" holds.
// A bare identifier asks only for the key, so "mode=" with its empty value satisfies it too.
TEST_F(PredicateEval, EqualNeedsAValueWhereNotEqualTakesItsAbsence) {
  auto s = stack({"mode"});
  EXPECT_EQ(depth("mode == mode", s), std::nullopt);
  EXPECT_EQ(depth("mode != full", s), 1u);
  auto empty_value = stack({"mode="});
  EXPECT_EQ(depth("mode", empty_value), 1u);
}

}  // namespace
}  // namespace zazi
