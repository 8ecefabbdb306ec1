#include "xfuzzy/fuzzy.h"

#include <algorithm>
#include <limits>

#include "xstd/work_count.h"
#include <vector>

namespace xfuzzy {
namespace {

constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min() / 4;

enum class CharClass : std::uint8_t { Separator, Lower, Upper, Digit, Other };

// The first kScoredCharacters code points of a UTF-8 text into `out`; a malformed byte stands for
// itself. ASCII bytes are their own code points, so an ASCII text needs no decoding.
void decode(std::string_view s, std::vector<char32_t>& out) {
  out.clear();
  out.reserve(std::min(s.size(), kScoredCharacters));
  for (std::size_t i = 0; i < s.size() && out.size() < kScoredCharacters;) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    }
    std::size_t extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    if (i + extra >= s.size()) extra = 0;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) {
        extra = 0;
        break;
      }
      cp = (cp << 6) | (c & 0x3F);
    }
    out.push_back(extra == 0 ? char32_t{b} : cp);
    i += extra + 1;
  }
}

// A picker scores every row at each keystroke: the buffers of one call are kept for the next.
struct Scratch {
  std::vector<char32_t> text, query;
  std::vector<std::int64_t> bonus, prev, row;
  std::vector<std::size_t> lo, hi;
};

CharClass classify(char32_t c) {
  if (c >= 'a' && c <= 'z') return CharClass::Lower;
  if (c >= 'A' && c <= 'Z') return CharClass::Upper;
  if (c >= '0' && c <= '9') return CharClass::Digit;
  if (c < 0x80) return CharClass::Separator;  // spaces and ASCII punctuation
  return CharClass::Other;
}

char32_t fold(char32_t c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

bool is_word(CharClass c) { return c != CharClass::Separator; }

std::int64_t position_bonus(const Weights& w, std::optional<CharClass> prev, CharClass cur) {
  if (!prev) return w.head;
  if (!is_word(*prev) && is_word(cur)) return w.word_break;
  if (*prev == CharClass::Lower && cur == CharClass::Upper) return w.camel;
  if ((*prev == CharClass::Lower || *prev == CharClass::Upper) && cur == CharClass::Digit) return w.camel;
  return 0;
}

}  // namespace

std::optional<std::int64_t> Matcher::score(std::string_view text_utf8, std::string_view query_utf8) const {
  if (query_utf8.empty()) return 0;
  thread_local Scratch scratch;
  std::vector<char32_t>& text = scratch.text;
  std::vector<char32_t>& query = scratch.query;
  decode(text_utf8, text);
  decode(query_utf8, query);
  const std::size_t n = text.size();
  const std::size_t m = query.size();
  if (m > n) return std::nullopt;

  bool respect_case = case_mode_ == CaseMode::Respect;
  if (case_mode_ == CaseMode::Smart) {
    respect_case = std::any_of(query.begin(), query.end(), [](char32_t c) { return classify(c) == CharClass::Upper; });
  }
  auto same = [respect_case](char32_t q, char32_t t) { return respect_case ? q == t : fold(q) == fold(t); };

  // The earliest place of each query character in a greedy walk forwards, and the latest in one
  // backwards. Most texts fail the forward walk and cost nothing more. A match of query[i] after
  // hi[i] leaves no room for the rest of the query, so no complete alignment passes through it:
  // the rows below are filled between lo[i] and hi[i] only, which keeps the best score.
  std::vector<std::size_t>& lo = scratch.lo;
  std::vector<std::size_t>& hi = scratch.hi;
  lo.resize(m);
  hi.resize(m);
  for (std::size_t i = 0, j = 0; i < m; ++i, ++j) {
    while (j < n && !same(query[i], text[j])) ++j;
    if (j == n) return std::nullopt;
    lo[i] = j;
  }
  for (std::size_t i = m, j = n; i-- > 0;) {
    do --j;
    while (!same(query[i], text[j]));
    hi[i] = j;
  }

  std::vector<std::int64_t>& bonus = scratch.bonus;
  bonus.resize(n);
  for (std::size_t j = 0; j < n; ++j) {
    bonus[j] = position_bonus(weights_, j == 0 ? std::nullopt : std::optional(classify(text[j - 1])), classify(text[j]));
  }
  // The score of matching query[i] at text[j] alone, or none when the characters differ.
  auto pair_score = [&](std::size_t i, std::size_t j) -> std::int64_t {
    const char32_t q = query[i];
    const char32_t t = text[j];
    if (respect_case) return q == t ? weights_.match : kNone;
    if (fold(q) != fold(t)) return kNone;
    return weights_.match + (q != t ? weights_.case_mismatch : 0);
  };

  // row[j]: the best score of the query's first i+1 characters with the last at text[j].
  std::vector<std::int64_t>& prev = scratch.prev;
  std::vector<std::int64_t>& row = scratch.row;
  prev.assign(n, kNone);
  row.resize(n);
  for (std::size_t j = lo[0]; j <= hi[0]; ++j) {
    const std::int64_t s = pair_score(0, j);
    if (s != kNone) prev[j] = s + bonus[j] * weights_.first_char_multiplier;
  }
  for (std::size_t i = 1; i < m; ++i) {
    // gapped: the best previous match at least two back, already paying for the gap up to j - 1.
    // The previous row is none before lo[i - 1], so the walk starts right after it.
    std::int64_t gapped = kNone;
    std::fill(row.begin(), row.end(), kNone);
    xstd::count_work(n);  // the fill, and the walk within it
    for (std::size_t j = lo[i - 1] + 1; j <= hi[i]; ++j) {
      if (gapped != kNone) gapped += weights_.gap_extension;
      if (j >= 2 && prev[j - 2] != kNone) gapped = std::max(gapped, prev[j - 2] + weights_.gap_start);
      if (j < lo[i]) continue;
      const std::int64_t s = pair_score(i, j);
      if (s == kNone) continue;
      std::int64_t best = gapped;
      if (prev[j - 1] != kNone) best = std::max(best, prev[j - 1] + weights_.consecutive);
      if (best == kNone) continue;
      row[j] = best + s + bonus[j];
    }
    std::swap(prev, row);
  }
  const std::int64_t best =
      *std::max_element(prev.begin() + static_cast<std::ptrdiff_t>(lo[m - 1]), prev.begin() + static_cast<std::ptrdiff_t>(hi[m - 1]) + 1);
  if (best == kNone) return std::nullopt;
  return best;
}

bool query_narrows(std::string_view shorter, std::string_view longer) noexcept {
  if (!longer.starts_with(shorter)) return false;
  // A continuation byte next would finish a character `shorter` ends with, which then matched
  // as its lone bytes.
  return longer.size() == shorter.size() || (static_cast<unsigned char>(longer[shorter.size()]) & 0xC0) != 0x80;
}

}  // namespace xfuzzy
