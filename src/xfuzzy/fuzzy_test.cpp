#include "xfuzzy/fuzzy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "xstd/work_count.h"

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

// Every alignment tried one by one, scored from the weights as the header describes them: the
// matcher's figure must be the best of them (it keeps only what can still complete a match).
std::optional<std::int64_t> best_alignment(const std::u32string& text, const std::u32string& query, const Weights& w,
                                           bool respect_case) {
  auto cls = [](char32_t c) {
    if (c >= 'a' && c <= 'z') return 1;
    if (c >= 'A' && c <= 'Z') return 2;
    if (c >= '0' && c <= '9') return 3;
    return c < 0x80 ? 0 : 4;
  };
  auto bonus = [&](std::size_t j) -> std::int64_t {
    if (j == 0) return w.head;
    const int p = cls(text[j - 1]), c = cls(text[j]);
    if (p == 0 && c != 0) return w.word_break;
    if (p == 1 && c == 2) return w.camel;
    if ((p == 1 || p == 2) && c == 3) return w.camel;
    return 0;
  };
  auto fold = [](char32_t c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
  std::optional<std::int64_t> best;
  std::vector<std::size_t> at(query.size());
  auto walk = [&](auto&& self, std::size_t i, std::size_t from, std::int64_t sum) -> void {
    if (i == query.size()) {
      if (!best || sum > *best) best = sum;
      return;
    }
    for (std::size_t j = from; j < text.size(); ++j) {
      const char32_t q = query[i], t = text[j];
      if (respect_case ? q != t : fold(q) != fold(t)) continue;
      std::int64_t s = w.match + (q != t ? w.case_mismatch : 0);
      if (i == 0) {
        s += bonus(j) * w.first_char_multiplier;
      } else {
        s += bonus(j);
        const std::size_t gap = j - at[i - 1] - 1;
        s += gap == 0 ? w.consecutive : w.gap_start + w.gap_extension * static_cast<std::int64_t>(gap - 1);
      }
      at[i] = j;
      self(self, i + 1, j + 1, sum + s);
    }
  };
  walk(walk, 0, 0, 0);
  return best;
}

std::u32string ascii32(const std::string& s) { return std::u32string(s.begin(), s.end()); }

TEST(FuzzyMatcher, ScoresTheBestOfEveryAlignment) {
  // Texts with repeats, separators, humps and digits, so that many alignments compete, and
  // queries of every length up to longer than the texts.
  std::mt19937 rng(7);
  const std::string alphabet = "aAbB-1 gG";
  std::vector<std::string> texts = {"OpenAI gpt-4o-mini-12", "gpt-4o-mini", "a-a-a-a-a", "aaaaab", "ggpgptt",
                                    "Anthropic claude-sonnet-3"};
  for (int i = 0; i < 300; ++i) {
    std::string t(1 + rng() % 11, ' ');
    for (char& c : t) c = alphabet[rng() % alphabet.size()];
    texts.push_back(t);
  }
  std::vector<std::string> queries = {"gpt", "gpt-4o-mini", "g-4", "oai", "aaa", "ab", "gP", "Gpt", "mini12"};
  for (int i = 0; i < 60; ++i) {
    std::string q(1 + rng() % 5, ' ');
    for (char& c : q) c = alphabet[rng() % alphabet.size()];
    queries.push_back(q);
  }
  const Matcher matcher;
  std::size_t matched = 0;
  for (const std::string& text : texts) {
    for (const std::string& query : queries) {
      const bool upper = query.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") != std::string::npos;
      const auto expected = best_alignment(ascii32(text), ascii32(query), Weights{}, upper);
      ASSERT_EQ(matcher.score(text, query), expected) << '"' << query << "\" in \"" << text << '"';
      matched += expected ? 1 : 0;
    }
  }
  EXPECT_GT(matched, 1000u) << "enough pairs match for the comparison to mean something";
}

// A query of several characters after a multi-byte one, and malformed bytes (each stands for
// itself), through the same buffers as the calls before.
TEST(FuzzyMatcher, DecodesEachTextAnew) {
  const Matcher matcher;
  EXPECT_EQ(matcher.score("é b", "éb"), 16 + 2 * 8 + 16 + 7 - 3);
  EXPECT_EQ(matcher.score("ab", "ab"), 16 + 2 * 8 + 16 + 4) << "after a longer text";
  EXPECT_EQ(matcher.score("a\xC3", "\xC3"), 16);
  EXPECT_FALSE(matcher.score("a\xC3\xA9", "\xC3")) << "the whole character is not the lone byte";
}

TEST(FuzzyMatcher, ALongerQueryNarrowsOnlyByWholeCharacters) {
  struct Case {
    const char* shorter;
    const char* longer;
    bool narrows;
  };
  const Case cases[] = {
      {"", "gpt", true},          {"gp", "gpt", true},      {"gpt", "gpt", true},
      {"gpt", "gp", false},       {"gpt", "xgpt", false},   {"gp", "gP", false},
      {"gp", "gpT", true},        {"\xC3", "\xC3\xA9", false}, {"\xC3\xA9", "\xC3\xA9" "b", true},
      {"a\xE2\x82", "a\xE2\x82x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(query_narrows(c.shorter, c.longer), c.narrows) << c.shorter << " / " << c.longer;

  // What narrowing promises: a text the longer query matches, the shorter one matches too, with
  // smart case turning on along the way.
  std::mt19937 rng(11);
  const std::string alphabet = "abAB -\xC3\xA9";
  auto random_text = [&](std::size_t max) {
    std::string t(1 + rng() % max, ' ');
    for (char& c : t) c = alphabet[rng() % alphabet.size()];
    return t;
  };
  const Matcher matcher;
  std::size_t checked = 0;
  for (int i = 0; i < 3000; ++i) {
    const std::string text = random_text(10), shorter = random_text(3), longer = shorter + random_text(3);
    if (!query_narrows(shorter, longer) || !matcher.score(text, longer)) continue;
    ++checked;
    EXPECT_TRUE(matcher.score(text, shorter)) << '"' << shorter << "\" / \"" << longer << "\" in \"" << text << '"';
  }
  EXPECT_GT(checked, 100u);
}

// A pasted query or a long row costs at most a bounded table: the first kScoredCharacters of each
// are scored, the rest is not read.
TEST(FuzzyMatcher, ScoresTheFirstCharactersOfALongTextOrQuery) {
  const Matcher matcher;
  const std::string head(kScoredCharacters, 'x');
  EXPECT_FALSE(matcher.score(head + "gpt", "gpt")) << "a match past the scored characters is none";
  EXPECT_TRUE(matcher.score(head.substr(1) + "gpt", "g"));
  EXPECT_FALSE(matcher.score(head.substr(1) + "gpt", "gp"));
  const std::string a(kScoredCharacters, 'a');
  EXPECT_EQ(matcher.score(a + "b", a + "zzz"), matcher.score(a, a));
  // Whole characters are counted: one fewer "é" fits before the match than bytes would say.
  std::string wide;
  for (std::size_t i = 0; i + 1 < kScoredCharacters; ++i) wide += "\xC3\xA9";
  EXPECT_TRUE(matcher.score(wide + "g", "g"));
  EXPECT_FALSE(matcher.score(wide + "xg", "g"));
}

// Work counted, not timed (a Debug build counts the scoring table's cells): text x query of "a"
// runs cost no more at 200 KB than the bound, nor than at 20 KB; and so do the files that took
// seconds.
TEST(FuzzyMatcher, WorkIsBoundedByTheScoredCharacters) {
  ASSERT_TRUE(xstd::kWorkCounted) << "the test build counts the matcher's steps";
  const std::uint64_t bound = kScoredCharacters * kScoredCharacters;
  const Matcher matcher;
  for (std::size_t n : {20000u, 200000u}) {
    xstd::work_count_reset();
    EXPECT_TRUE(matcher.score(std::string(n, 'a'), std::string(n / 2, 'a')));
    ASSERT_LE(xstd::work_count(), bound) << n;
    xstd::work_count_reset();
    EXPECT_TRUE(matcher.score(std::string(n, 'a'), "aaaa"));
    ASSERT_LE(xstd::work_count(), 4 * kScoredCharacters) << n;
  }
  const std::filesystem::path dir = std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/hostile-text";
  auto read = [&](const char* name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const std::string text = read("fuzzy-text-a-100KB.txt"), query = read("fuzzy-query-a-50KB.txt");
  ASSERT_EQ(text.size(), 100000u);
  ASSERT_EQ(query.size(), 50000u);
  xstd::work_count_reset();
  EXPECT_TRUE(matcher.score(text, query));
  EXPECT_LE(xstd::work_count(), bound);
}

}  // namespace
}  // namespace xfuzzy
