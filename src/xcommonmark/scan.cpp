/*
 * Reads Markdown constructs by walking forward from an offset and returning the offset past them,
 * or 0. The reference definition scanner chains the label, destination and title scanners, while
 * the HTML tag scanner sends its searches for terminators through find_from. Title and tag scans
 * share a ScanMemo, which holds offsets into one text, so it has to be cleared before another text
 * is scanned. Apart from scan_link_label, which resets ran_out first, the scanners only ever set
 * that flag to true, so the caller must start it at false.
 */
#include "xcommonmark/scan.h"

#include <array>
#include <cstring>

#include "xcommonmark/chars.h"

namespace xcommonmark::detail {

namespace {

// A failed scan that the text's end cut off, which a longer text may still finish.
std::size_t cut_off(bool* ran_out) {
  if (ran_out) *ran_out = true;
  return 0;
}

}  // namespace

std::size_t scan_link_label(std::string_view s, std::size_t i, bool* ran_out) {
  std::size_t j = i + 1, n = s.size();
  bool content = false;
  if (ran_out) *ran_out = false;
  // The bound keeps the text between the brackets to 999 bytes: a ']' at j == i + 1000 is the last
  // one that can close the label. Leaving the loop by this bound with text still left is a final
  // failure, so ran_out stays false.
  while (j < n && j - i <= 1000) {
    char c = s[j];
    if (c == ']') {
      if (!content || j - i - 1 > 999) return 0;
      return j + 1;
    }
    if (c == '[') return 0;
    // Stepping over both bytes keeps an escaped bracket from reaching the tests above. In "[a\]b]"
    // the scan goes from 2 to 4 and closes at 5, returning 6.
    if (c == '\\' && j + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(s[j + 1]))) {
      content = true;
      j += 2;
      continue;
    }
    if (!is_space_or_tab(c) && !is_line_end(c)) content = true;
    ++j;
  }
  if (ran_out) *ran_out = j >= n;
  return 0;
}

namespace {

// The bytes at which a destination without angle brackets ends or needs a look: controls, space,
// DEL, a backslash and parentheses.
constexpr auto kDestinationStops = [] {
  std::array<bool, 256> t{};
  for (int c = 0; c <= 0x20; ++c) t[static_cast<std::size_t>(c)] = true;
  t[0x7F] = t['\\'] = t['('] = t[')'] = true;
  return t;
}();

}  // namespace

// On failure start and end are left as they were. The bare form treats the end of the text as a
// valid end, so it can succeed there without setting ran_out.
std::size_t scan_link_destination(std::string_view s, std::size_t i, std::size_t& start, std::size_t& end,
                                  bool* ran_out) {
  std::size_t n = s.size();
  if (i < n && s[i] == '<') {
    for (std::size_t j = i + 1; j < n; ++j) {
      char c = s[j];
      if (c == '>') {
        // For "<>" start equals end: an empty destination that still returns a nonzero offset.
        start = i + 1;
        end = j;
        return j + 1;
      }
      if (c == '<' || is_line_end(c)) return 0;
      // Skips an escaped '<' or '>', which would otherwise end the scan; the loop's own step then
      // passes the second byte.
      if (c == '\\' && j + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(s[j + 1]))) ++j;
    }
    return cut_off(ran_out);
  }
  int depth = 0;
  std::size_t j = i;
  while (j < n) {
    // The unsigned type is needed for the table index and the control test: a byte of 0x80 or more
    // could be negative as a plain char. Such bytes are not stops, so UTF-8 text passes through.
    auto c = static_cast<unsigned char>(s[j]);
    // Most bytes of a destination are none of those below: one look-up each.
    if (!kDestinationStops[c]) {
      ++j;
      continue;
    }
    if (c <= 0x20 || c == 0x7F) break;
    if (c == '\\' && j + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(s[j + 1]))) {
      j += 2;
      continue;
    }
    if (c == '(') {
      // Nesting deeper than 32 open parentheses is refused.
      if (++depth > 32) return 0;
    } else if (c == ')') {
      // An unmatched ')' belongs to whatever encloses the destination. In "foo(bar))" the one at 7
      // closes the inner pair and the one at 8 ends the scan, which returns 8.
      if (depth == 0) break;
      --depth;
    }
    ++j;
  }
  // An unclosed '(' or an empty run is final if a byte stopped the scan, but more text could still
  // mend it if the end of the text did.
  if (depth != 0 || j == i) return j >= n ? cut_off(ran_out) : 0;
  start = i;
  end = j;
  return j;
}

std::size_t scan_link_title(std::string_view s, std::size_t i, std::size_t& start, std::size_t& end, ScanMemo& memo) {
  std::size_t n = s.size();
  if (i >= n) return 0;
  char open = s[i];
  char close = open == '(' ? ')' : open;
  std::size_t* failed = open == '"' ? &memo.double_quote : open == '\'' ? &memo.single_quote
                        : open == '('  ? &memo.paren_title
                                       : nullptr;
  if (!failed) return 0;
  if (*failed != ScanMemo::kNever && i >= *failed) return 0;
  for (std::size_t j = i + 1; j < n; ++j) {
    char c = s[j];
    if (c == '\\' && j + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(s[j + 1]))) {
      ++j;
      continue;
    }
    if (c == close) {
      start = i + 1;
      end = j;
      return j + 1;
    }
    // A title in parentheses may hold another '(' only when it is escaped.
    if (open == '(' && c == '(') return 0;
  }
  // Any later quote of this kind was passed over here as escaped. A scan starting from it would
  // step through the same bytes in the same way, so it would fail too.
  if (open != '(') *failed = i;
  return 0;
}

std::size_t skip_space_one_line(std::string_view s, std::size_t i, bool* had_line_end) {
  std::size_t n = s.size();
  while (i < n && is_space_or_tab(s[i])) ++i;
  if (had_line_end) *had_line_end = false;
  if (i < n && is_line_end(s[i])) {
    if (had_line_end) *had_line_end = true;
    // "\r\n" counts as one line ending. A second line ending is left in place, so after a blank
    // line the caller finds a line end where it wanted the next part.
    i += s[i] == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
    while (i < n && is_space_or_tab(s[i])) ++i;
  }
  return i;
}

namespace {

// Spaces and tabs up to the end of the line: the offset past its line ending, or 0 when something
// else stands there.
std::size_t rest_of_line_blank(std::string_view s, std::size_t i) {
  std::size_t n = s.size();
  while (i < n && is_space_or_tab(s[i])) ++i;
  // The end of the text counts as the end of the line. Callers pass an offset past something
  // already read, so n is not 0 here and can't be mistaken for failure.
  if (i == n) return n;
  if (!is_line_end(s[i])) return 0;
  return i + (s[i] == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1);
}

}  // namespace

// The views in out point into s and live no longer than its bytes. They are filled before the rest
// of the line is checked, so out means something only when the result is nonzero.
std::size_t scan_link_reference_definition(std::string_view s, std::size_t i, LinkReferenceDefinition& out,
                                           ScanMemo& memo) {
  std::size_t label_end = scan_link_label(s, i);
  if (label_end == 0 || label_end >= s.size() || s[label_end] != ':') return 0;
  std::size_t p = skip_space_one_line(s, label_end + 1);
  std::size_t ds = 0, de = 0;
  std::size_t after = scan_link_destination(s, p, ds, de);
  if (after == 0) return 0;
  // label_end is one past ']', so for "[foo]: /url" with i = 0 it is 5 and the length is 3.
  out.label = s.substr(i + 1, label_end - 1 - i - 1);
  out.destination = s.substr(ds, de - ds);
  out.title = {};
  // The end of the definition if it turns out to have no title, or 0 if something follows the
  // destination on its line.
  std::size_t plain_end = rest_of_line_blank(s, after);
  std::size_t t = skip_space_one_line(s, after);
  // A title needs white space before it, hence t > after.
  if (t > after && t < s.size()) {
    std::size_t ts = 0, te = 0;
    std::size_t title_end = scan_link_title(s, t, ts, te, memo);
    if (title_end != 0) {
      std::size_t line_end = rest_of_line_blank(s, title_end);
      if (line_end != 0) {
        out.title = s.substr(ts, te - ts);
        return line_end;
      }
    }
  }
  // A title with text after it is dropped, not fatal, if it began on a line of its own: "[a]: /u",
  // then "\"t\" x", is a definition that ends after the first line. On the same line as the
  // destination, plain_end is 0 and the whole definition fails.
  return plain_end;
}

namespace {

std::size_t scan_tag_name(std::string_view s, std::size_t i) {
  if (i >= s.size() || !is_ascii_alpha(s[i])) return 0;
  ++i;
  while (i < s.size() && (is_ascii_alnum(s[i]) || s[i] == '-')) ++i;
  return i;
}

// Spaces, tabs and at most one line ending.
std::size_t skip_tag_space(std::string_view s, std::size_t i) { return skip_space_one_line(s, i); }

// Records where a search failed. After a miss from 40, a search from 50 returns at once, while one
// from 30 still runs and lowers the memo if it misses too. Each memo must therefore serve a single
// terminator.
std::size_t find_from(std::string_view s, std::size_t i, std::string_view what, std::size_t& memo) {
  if (memo != ScanMemo::kNever && i >= memo) return std::string_view::npos;
  std::size_t at = s.find(what, i);
  if (at == std::string_view::npos) memo = i;
  return at;
}

}  // namespace

std::size_t scan_html_tag(std::string_view s, std::size_t i, ScanMemo& memo, bool tags_only, bool* ran_out) {
  std::size_t n = s.size();
  std::size_t j = i + 1;
  if (j >= n) return cut_off(ran_out);
  char c = s[j];
  if (c == '/') {
    std::size_t k = scan_tag_name(s, j + 1);
    if (k == 0) return j + 1 >= n ? cut_off(ran_out) : 0;
    // A closing tag takes no attributes: only white space may stand before '>'.
    k = skip_tag_space(s, k);
    if (k >= n) return cut_off(ran_out);
    return s[k] == '>' ? k + 1 : 0;
  }
  if (is_ascii_alpha(c)) {
    std::size_t k = scan_tag_name(s, j);
    while (true) {
      std::size_t w = skip_tag_space(s, k);
      if (w >= n) return cut_off(ran_out);
      if (s[w] == '>') return w + 1;
      if (s[w] == '/') {
        if (w + 1 >= n) return cut_off(ran_out);
        return s[w + 1] == '>' ? w + 2 : 0;
      }
      if (w == k) return 0;  // an attribute needs white space before it
      char a = s[w];
      if (!(is_ascii_alpha(a) || a == '_' || a == ':')) return 0;
      std::size_t e = w + 1;
      while (e < n && (is_ascii_alnum(s[e]) || s[e] == '_' || s[e] == '.' || s[e] == ':' || s[e] == '-')) ++e;
      // Without a value the attribute ends at its name, not after the space behind it. The next
      // round skips that space again and so sees w > k, as in "<a b c>".
      k = e;
      std::size_t v = skip_tag_space(s, e);
      if (v < n && s[v] == '=') {
        v = skip_tag_space(s, v + 1);
        if (v >= n) return cut_off(ran_out);
        char q = s[v];
        if (q == '"' || q == '\'') {
          // Attribute values have no backslash escapes, so the next quote of the same kind closes
          // the value, even on a later line.
          std::size_t& failed = q == '"' ? memo.double_quote : memo.single_quote;
          std::size_t close = find_from(s, v + 1, std::string_view(&q, 1), failed);
          if (close == std::string_view::npos) return cut_off(ran_out);
          k = close + 1;
        } else {
          std::size_t u = v;
          while (u < n) {
            char x = s[u];
            if (x == ' ' || x == '\t' || is_line_end(x) || x == '"' || x == '\'' || x == '=' || x == '<' ||
                x == '>' || x == '`') {
              break;
            }
            ++u;
          }
          // An unquoted value needs at least one byte. One that runs to the end of the text is
          // caught by the w >= n test of the next round.
          if (u == v) return 0;
          k = u;
        }
      }
    }
  }
  if (tags_only) return 0;
  if (c == '!') {
    std::string_view rest = s.substr(j + 1);
    if (rest.starts_with("--")) {
      // <!--> and <!---> are complete comments.
      if (rest.substr(2).starts_with(">")) return j + 4;
      if (rest.substr(2).starts_with("->")) return j + 5;
      std::size_t at = find_from(s, j + 3, "-->", memo.comment);
      return at == std::string_view::npos ? cut_off(ran_out) : at + 3;
    }
    if (rest.starts_with("[CDATA[")) {
      std::size_t at = find_from(s, j + 8, "]]>", memo.cdata);
      return at == std::string_view::npos ? cut_off(ran_out) : at + 3;
    }
    if (!rest.empty() && is_ascii_alpha(rest[0])) {
      std::size_t at = find_from(s, j + 1, ">", memo.declaration);
      return at == std::string_view::npos ? cut_off(ran_out) : at + 1;
    }
    // The start of "<!--" or "<![CDATA[" so far.
    if (std::string_view("--").starts_with(rest) || std::string_view("[CDATA[").starts_with(rest)) return cut_off(ran_out);
    return 0;
  }
  if (c == '?') {
    // The search starts after the opening '?', so "<?>" is not complete by itself.
    std::size_t at = find_from(s, j + 1, "?>", memo.instruction);
    return at == std::string_view::npos ? cut_off(ran_out) : at + 2;
  }
  return 0;
}

std::size_t scan_autolink(std::string_view s, std::size_t i, bool& email, bool* ran_out) {
  std::size_t n = s.size();
  std::size_t j = i + 1;
  if (j >= n) return cut_off(ran_out);
  // A URI: a scheme of 2 to 32 characters, ':', then no white space, controls, '<' or '>'.
  if (is_ascii_alpha(s[j])) {
    std::size_t k = j + 1;
    while (k < n && k - j < 33 && (is_ascii_alnum(s[k]) || s[k] == '+' || s[k] == '.' || s[k] == '-')) ++k;
    if (k >= n) {
      cut_off(ran_out);
    } else if (s[k] == ':' && k - j >= 2 && k - j <= 32) {
      std::size_t e = k + 1;
      while (e < n) {
        auto c = static_cast<unsigned char>(s[e]);
        if (c == '>' || c == '<' || c <= 0x20 || c == 0x7F) break;
        ++e;
      }
      if (e >= n) cut_off(ran_out);
      if (e < n && s[e] == '>') {
        email = false;
        return e + 1;
      }
    }
  }
  // An e-mail address.
  std::size_t k = j;
  auto local = [](char c) {
    return is_ascii_alnum(c) || (c != 0 && std::string_view(".!#$%&'*+/=?^_`{|}~-").find(c) != std::string_view::npos);
  };
  while (k < n && local(s[k])) ++k;
  if (k >= n) return cut_off(ran_out);
  if (k == j || s[k] != '@') return 0;
  ++k;
  // One round for each domain label: it starts with a letter or digit, has at most 63 bytes and
  // doesn't end in '-'. After 63 bytes a further letter is neither '.' nor '>', so a longer label
  // fails.
  while (true) {
    std::size_t label = k;
    if (k >= n) return cut_off(ran_out);
    if (!is_ascii_alnum(s[k])) return 0;
    while (k < n && k - label < 63 && (is_ascii_alnum(s[k]) || s[k] == '-')) ++k;
    if (k >= n) return cut_off(ran_out);
    if (s[k - 1] == '-') return 0;
    if (s[k] == '.') {
      ++k;
      continue;
    }
    if (s[k] == '>') {
      email = true;
      return k + 1;
    }
    return 0;
  }
}

// The pairs are offsets into the whole text, not relative to from. Earlier contents of cells are
// discarded.
void split_table_row(std::string_view text, std::size_t from, std::size_t to,
                     std::vector<std::pair<std::size_t, std::size_t>>& cells) {
  cells.clear();
  while (from < to && is_space_or_tab(text[from])) ++from;
  while (to > from && is_space_or_tab(text[to - 1])) --to;
  if (from < to && text[from] == '|') ++from;
  std::size_t cell = from;
  bool trailing_pipe = false;
  // From pipe to pipe: a pipe after an odd run of backslashes (from `from` on) is escaped, as a
  // scan that lets each backslash take the byte after it finds.
  const char* data = text.data();
  for (std::size_t i = from; i < to;) {
    const void* hit = std::memchr(data + i, '|', to - i);
    if (!hit) break;
    const auto p = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    std::size_t k = p;
    while (k > from && data[k - 1] == '\\') --k;
    i = p + 1;
    // In "a\|b|c" the pipe at 2 follows one backslash and is skipped, so the cells are 0..4 and
    // 5..6. Two backslashes would let it split. The backslashes stay within the cell's range.
    if ((p - k) % 2 == 1) continue;
    cells.emplace_back(cell, p);
    cell = p + 1;
    trailing_pipe = p + 1 == to;
  }
  // After a closing pipe no further cell is added, so "|a|b|" gives two. A row with nothing left
  // after trimming still gives one empty cell.
  if (!trailing_pipe && (cell < to || cells.empty())) cells.emplace_back(cell, to);
  for (auto& [s, e] : cells) {
    while (s < e && is_space_or_tab(text[s])) ++s;
    while (e > s && is_space_or_tab(text[e - 1])) --e;
  }
}

}  // namespace xcommonmark::detail
