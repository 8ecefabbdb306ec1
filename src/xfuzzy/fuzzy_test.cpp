#include "xfuzzy/fuzzy.h"

#include <gtest/gtest.h>

namespace xfuzzy {
namespace {

struct ScoreCase {
  const char* text;
  const char* query;
  std::optional<std::int64_t> score;
};

// Each figure is the sum of its weights, so a changed weight or a lost bonus shows here.
TEST(FuzzyMatcher, ScoresAddUpTheWeights) {
  const ScoreCase cases[] = {
      {"anything", "", 0},
      {"", "a", std::nullopt},
      {"a", "a", 16 + 2 * 8},                      // head, doubled as the first character
      {"ab", "ab", 16 + 2 * 8 + 16 + 4},           // consecutive
      {"abc", "ac", 16 + 2 * 8 - 3 + 16},          // gap of one
      {"abcd", "ad", 16 + 2 * 8 - 3 - 1 + 16},     // gap of two
      {"x b", "b", 16 + 2 * 7},                    // after a separator
      {"xB", "B", 16 + 2 * 6},                     // camel hump (case respected: upper-case query)
      {"x9", "9", 16 + 2 * 6},                     // letter to digit
      {"xb", "b", 16},                             // middle of a word
      {"A", "a", 16 - 2 + 2 * 8},                  // smart case ignores case, with the penalty
      {"a", "A", std::nullopt},                    // an upper-case query respects case
      {"ab", "ba", std::nullopt},                  // order matters
      {"ab", "abc", std::nullopt},
      {"é b", "b", 16 + 2 * 7},                    // multi-byte text counts one character
      {"é", "é", 16 + 2 * 8},
      {"ABC", "ac", 16 - 2 + 2 * 8 - 3 + 16 - 2},  // folded on both sides, across a gap
      {"aXbc", "abc", 16 + 2 * 8 - 3 + 16 + 16 + 4},
      {"éa", "aé", std::nullopt},
      {"abab", "bb", 16 - 3 + 16},                 // the first b to the last, over one gap
      {"ab", "bb", std::nullopt},                  // one text character matches once
  };
  const Matcher matcher;
  for (const ScoreCase& c : cases) {
    EXPECT_EQ(matcher.score(c.text, c.query), c.score) << '"' << c.query << "\" in \"" << c.text << '"';
  }
  // The buffers a score reuses carry nothing over: the same figures backwards, longest text first.
  for (auto c = std::rbegin(cases); c != std::rend(cases); ++c) {
    EXPECT_EQ(matcher.score(c->text, c->query), c->score) << '"' << c->query << "\" in \"" << c->text << '"';
  }
}

TEST(FuzzyMatcher, PrefersTheBestAlignment) {
  const Matcher matcher;
  // A word start beats the same letters inside a word; consecutive letters beat letters apart.
  EXPECT_GT(*matcher.score("xx gpt", "gpt"), *matcher.score("xxgpt", "gpt"));
  EXPECT_GT(*matcher.score("OpenAI gpt-4o", "gpt"), *matcher.score("OpenAI gxpxt", "gpt"));
  // The best of several alignments: the later run of "ab" wins over the split one.
  EXPECT_EQ(matcher.score("a-xb ab", "ab"), 16 + 2 * 7 + 16 + 4);
  EXPECT_FALSE(matcher.score("OpenAIgpt-4o", "OpenAI gpt"));
}

TEST(FuzzyMatcher, CaseModes) {
  EXPECT_EQ(Matcher({}, CaseMode::Ignore).score("a", "A"), 16 - 2 + 2 * 8);
  EXPECT_FALSE(Matcher({}, CaseMode::Respect).score("A", "a"));
  Weights w;
  w.case_mismatch = 0;
  EXPECT_EQ(Matcher(w).score("A", "a"), 16 + 2 * 8);
}

}  // namespace
}  // namespace xfuzzy
