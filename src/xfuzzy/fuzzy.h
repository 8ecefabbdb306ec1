#pragma once
// A fuzzy matcher for pickers: the query's characters must appear in the text in order; an
// alignment scores each matched character and the bonuses of where it lands (the text's start, a
// word after a separator, a camel-case hump, a run of consecutive matches) and pays for the gaps
// between matches. The best alignment's score is the text's score.
//
//   xfuzzy::Matcher matcher;                         // smart case, default weights
//   std::optional<std::int64_t> s = matcher.score("OpenAI gpt-4o", "gpt4");
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace xfuzzy {

struct Weights {
  std::int64_t match = 16;
  std::int64_t gap_start = -3;
  std::int64_t gap_extension = -1;
  // The first matched character's position bonus counts this many times.
  std::int64_t first_char_multiplier = 2;
  std::int64_t head = 8;         // the text's first character
  std::int64_t word_break = 7;   // a word character after a separator
  std::int64_t camel = 6;        // lower-to-upper or letter-to-digit
  std::int64_t consecutive = 4;  // right after the previous match
  std::int64_t case_mismatch = -2;
};

enum class CaseMode : std::uint8_t {
  // Case matters only when the query holds an upper-case letter.
  Smart,
  Ignore,
  Respect,
};

// A text or a query is scored on its first this many characters (code points): a pasted query or a
// long row costs at most this squared.
inline constexpr std::size_t kScoredCharacters = 1024;

class Matcher {
 public:
  explicit Matcher(Weights weights = {}, CaseMode case_mode = CaseMode::Smart)
      : weights_(weights), case_mode_(case_mode) {}

  // The best alignment's score of `query` in `text`; none when the query is not a subsequence of
  // the text. The empty query matches every text with score 0. Both are UTF-8; letters outside
  // ASCII match only themselves. Characters past the first kScoredCharacters of either are not
  // read.
  std::optional<std::int64_t> score(std::string_view text, std::string_view query) const;

 private:
  Weights weights_;
  CaseMode case_mode_;
};

// Whether every text `longer` matches is matched by `shorter` too, in every case mode: `longer`
// is `shorter` followed by whole characters (upper-case letters only ever join a query, so smart
// case never loosens). A filter may then score only the texts `shorter` kept.
bool query_narrows(std::string_view shorter, std::string_view longer) noexcept;

}  // namespace xfuzzy

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace xfuzzy {

struct Scored {
  std::size_t index;  // in the items filtered
  std::int64_t score;
};

// The items whose `text_of(item)` matches `query`, with their scores, best first; equal scores,
// and every item (scored 0) for the empty query, keep the items' order.
template <class Items, class TextOf>
std::vector<Scored> filter_scored(const Items& items, std::string_view query, TextOf&& text_of,
                                  const Matcher& matcher = Matcher()) {
  std::vector<Scored> kept;
  std::size_t i = 0;
  for (const auto& item : items) {
    if (query.empty()) {
      kept.push_back({i, 0});
    } else if (auto score = matcher.score(text_of(item), query)) {
      kept.push_back({i, *score});
    }
    ++i;
  }
  std::stable_sort(kept.begin(), kept.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  return kept;
}

// The positions of the items filter_scored keeps, in its order.
template <class Items, class TextOf>
std::vector<std::size_t> filter_positions(const Items& items, std::string_view query, TextOf&& text_of,
                                          const Matcher& matcher = Matcher()) {
  const std::vector<Scored> kept = filter_scored(items, query, std::forward<TextOf>(text_of), matcher);
  std::vector<std::size_t> out;
  out.reserve(kept.size());
  for (const Scored& k : kept) out.push_back(k.index);
  return out;
}

}  // namespace xfuzzy
