// The inline pass over one leaf: code spans, math, autolinks and HTML first by position, then
// emphasis and links by the delimiter and bracket stacks, each processed once (linear time).
#include <algorithm>
#include <array>
#include <cstring>

#include "xcommonmark/chars.h"
#include "xcommonmark/internal.h"
#include "xcommonmark/scan.h"
#include "xstd/work_count.h"

namespace xcommonmark {

using namespace detail;


namespace {

constexpr std::string_view kLeftSingle = "\xE2\x80\x98", kRightSingle = "\xE2\x80\x99";
constexpr std::string_view kLeftDouble = "\xE2\x80\x9C", kRightDouble = "\xE2\x80\x9D";
constexpr std::string_view kEnDash = "\xE2\x80\x93", kEmDash = "\xE2\x80\x94", kEllipsis = "\xE2\x80\xA6";
constexpr std::string_view kReplacementText = "\xEF\xBF\xBD";

// Whether `s` holds `a` or `b`, in one pass: find_first_of looks every byte up in its set with a
// call of its own, which costs more than the rest of a link's parse.
bool holds_either(std::string_view s, char a, char b) {
  for (char c : s) {
    if (c == a || c == b) return true;
  }
  return false;
}

// Whether s[from..] holds a closer of what the content before `from` left open (kOpen* bits in
// `open`), which a parse of the whole content would match across `from`.
bool closes_across(std::string_view s, std::size_t from, std::uint64_t open) {
  const std::uint64_t runs = open & ((std::uint64_t{1} << kOpenBacktickRuns) - 1);
  const std::size_t n = s.size();
  std::size_t q = from;
  // A run that the place cuts is one run to a closer's search (an escape before it counts not).
  if (q < n && (s[q] == '`' || s[q] == '$')) {
    while (q > 0 && s[q - 1] == s[from]) --q;
  }
  while (q < n) {
    const char c = s[q];
    if ((c == '`' && runs) || (c == '$' && (open & (kOpenDollar1 | kOpenDollar2)))) {
      std::size_t b = q;
      while (b < n && s[b] == c) ++b;
      const std::size_t len = b - q;
      if (c == '`' && len <= kOpenBacktickRuns && ((runs >> (len - 1)) & 1)) return true;
      // As a math span's closer: "$$", or a "$" after no blank and before no digit.
      if (c == '$' && len == 2 && (open & kOpenDollar2)) return true;
      if (c == '$' && len == 1 && (open & kOpenDollar1) &&
          (q == 0 || !(is_space_or_tab(s[q - 1]) || is_line_end(s[q - 1]))) && !(b < n && is_ascii_digit(s[b]))) {
        return true;
      }
      q = b;
      continue;
    }
    if (c == '>' && (open & kOpenAngle)) return true;
    if ((c == ')' || c == ']') && (open & kOpenLinkTail)) return true;
    ++q;
  }
  return false;
}

}  // namespace

std::string_view Parser::Impl::decode_escapes(std::string_view s) {
  if (!holds_either(s, '\\', '&')) return s;
  std::string& out = scratch_string();
  append_unescaped(s, out);
  return own(out);
}

void Parser::Impl::parse_inlines(std::uint32_t node) {
  if (!scratch) scratch = std::make_unique<InlineScratch>();
  InlineScratch& sc = *scratch;
  sc.clear();
  inlines.clear();
  links.clear();
  inline_head = inline_tail = kNone;
  const Node& leaf_node = nodes[node];
  sc.in_table = leaf_node.type == Block::TableCell;
  if (leaf_node.line_count == 0) return;
  // A paragraph that a resume point lies in goes on from the point's place: opened before the
  // point, its first line is the one above the point (not content).
  const bool resumed = (leaf_node.context || leaf_node.skip_start) && context_inline_from != SIZE_MAX;
  if (leaf_node.context && (!resumed || leaf_node.line_count < 2)) return;
  if (sc.in_table) {
    leaf.copied = false;
    leaf.base = leaf_node.start;
    leaf.buf = text.substr(leaf_node.start, leaf_node.end - leaf_node.start);
  } else if (leaf_node.context) {
    leaf_text(leaf_node.first_line + 1, leaf_node.line_count - 1, leaf);
  } else {
    leaf_text(leaf_node.first_line, leaf_node.line_count, leaf);
  }
  std::string_view s = leaf.buf;
  const std::size_t n = s.size();

  // This and the other helpers marked noinline are called at many places of the scan below (this
  // one at some thirty): one copy out of line, not one at each, or the scan's common path would
  // spread over that many more code lines.
  auto append = [&](InlineKind kind, std::size_t start, std::size_t end) __attribute__((noinline)) -> std::uint32_t {
    auto k = static_cast<std::uint32_t>(inlines.size());
    Inline& x = inlines.emplace_back();
    x.kind = kind;
    x.start = start;
    x.end = end;
    x.prev = inline_tail;
    if (inline_tail != kNone) {
      inlines[inline_tail].next = k;
    } else {
      inline_head = k;
    }
    inline_tail = k;
    return k;
  };
  auto link_in = [&](std::uint32_t k, std::uint32_t after) {
    // Puts node k (not yet linked) just after `after`.
    Inline& x = inlines[k];
    x.prev = after;
    x.next = inlines[after].next;
    if (x.next != kNone) {
      inlines[x.next].prev = k;
    } else {
      inline_tail = k;
    }
    inlines[after].next = k;
  };
  auto link_before = [&](std::uint32_t k, std::uint32_t before) {
    Inline& x = inlines[k];
    x.next = before;
    x.prev = inlines[before].prev;
    if (x.prev != kNone) {
      inlines[x.prev].next = k;
    } else {
      inline_head = k;
    }
    inlines[before].prev = k;
  };
  auto new_node = [&](InlineKind kind) -> std::uint32_t {
    auto k = static_cast<std::uint32_t>(inlines.size());
    inlines.emplace_back().kind = kind;
    return k;
  };
  auto own_text = [&](std::string_view t, std::size_t start, std::size_t end) __attribute__((noinline)) {
    std::uint32_t k = append(InlineKind::Own, start, end);
    inlines[k].text = t;
  };

  // Delimiter stack.
  auto push_delim = [&](std::uint32_t k, char c, std::size_t count, bool can_open, bool can_close) {
    auto d = static_cast<std::uint32_t>(sc.delims.size());
    sc.delims.push_back({k, c, static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(count), can_open,
                         can_close, sc.delim_tail, kNone});
    if (sc.delim_tail != kNone) {
      sc.delims[sc.delim_tail].next = d;
    } else {
      sc.delim_head = d;
    }
    sc.delim_tail = d;
    if (can_open) ++sc.open_delims;
    ++sc.live_delims;
    sc.unsettled = true;
  };
  auto remove_delim = [&](std::uint32_t d) {
    auto& x = sc.delims[d];
    if (x.can_open) --sc.open_delims;
    --sc.live_delims;
    if (x.prev != kNone) {
      sc.delims[x.prev].next = x.next;
    } else {
      sc.delim_head = x.next;
    }
    if (x.next != kNone) {
      sc.delims[x.next].prev = x.prev;
    } else {
      sc.delim_tail = x.prev;
    }
  };
  auto char_index = [](char c) {
    switch (c) {
      case '*': return 0;
      case '_': return 1;
      case '~': return 2;
      case '\'': return 3;
      default: return 4;
    }
  };
  // The place found so far (see `candidate` below), in the leaf's text, and what was left open
  // before it.
  std::size_t safe = SIZE_MAX;
  std::uint64_t safe_open = 0;
  // What the content before a resumed place left open. Of it, the delimiters that may open: a
  // closer that finds no opener after the place would have looked at them.
  const std::uint64_t open_at_resume = resumed ? from_inline_open : 0;
  // `keep_openers`: the openers left unmatched stay on the stack for later closers.
  auto process_emphasis = [&](std::uint32_t bottom, bool keep_openers = false) {
    std::uint32_t cur = bottom == kNone ? sc.delim_head : sc.delims[bottom].next;
    if (cur == kNone) return;  // most leaves have no delimiter at all
    // The lowest opener each kind of closer may still look at, as a position: delimiters are
    // numbered in text order, so a floor stays right when the delimiter it names is removed (a
    // floor kept by identity is passed over then, and the walk goes to the bottom every time).
    std::array<std::uint32_t, 30> openers_bottom;
    openers_bottom.fill(bottom);
    auto above = [](std::uint32_t o, std::uint32_t floor) { return floor == kNone || o > floor; };
    while (cur != kNone) {
      xstd::count_work();
      auto& c = sc.delims[cur];
      if (!c.can_close) {
        cur = c.next;
        continue;
      }
      std::size_t key = static_cast<std::size_t>(char_index(c.c)) * 6 + (c.orig % 3) * 2 + (c.can_open ? 1 : 0);
      std::uint32_t found = kNone;
      for (std::uint32_t o = c.prev; o != kNone && above(o, bottom) && above(o, openers_bottom[key]);
           o = sc.delims[o].prev) {
        xstd::count_work();
        auto& od = sc.delims[o];
        if (od.c != c.c || !od.can_open) continue;
        if (c.c == '*' || c.c == '_') {
          if ((od.can_close || c.can_open) && (od.orig + c.orig) % 3 == 0 && !(od.orig % 3 == 0 && c.orig % 3 == 0)) {
            continue;
          }
        }
        if (c.c == '~' && od.count != c.count) continue;
        found = o;
        break;
      }
      std::uint32_t next = c.next;
      if (found == kNone) {
        if (bottom == kNone && ((open_at_resume >> (kOpenDelimiterShift + char_index(c.c))) & 1)) {
          resume_broken = true;
        }
        if (c.c == '"') inlines[c.node].text = kRightDouble;
        openers_bottom[key] = c.prev;
        if (!c.can_open) remove_delim(cur);
        cur = next;
        continue;
      }
      auto& od = sc.delims[found];
      // A span around the place: its start, before the place, was not known there.
      if (safe != SIZE_MAX && inlines[od.node].start < safe && inlines[c.node].start >= safe) safe = SIZE_MAX;
      if (c.c == '\'' || c.c == '"') {
        inlines[od.node].text = c.c == '\'' ? kLeftSingle : kLeftDouble;
        inlines[c.node].text = c.c == '\'' ? kRightSingle : kRightDouble;
        remove_delim(found);
        remove_delim(cur);
        cur = next;
        continue;
      }
      std::uint32_t use = c.c == '~' ? c.count : (c.count >= 2 && od.count >= 2 ? 2 : 1);
      inlines[od.node].end -= use;
      std::size_t span_start = inlines[od.node].end, span_end = inlines[c.node].start + use;
      inlines[c.node].start += use;
      TagKind tag = c.c == '~' ? TagKind::Strikethrough : use == 2 ? TagKind::Strong : TagKind::Emphasis;
      std::uint32_t open_node = new_node(InlineKind::Start);
      std::uint32_t close_node = new_node(InlineKind::End);
      for (std::uint32_t k : {open_node, close_node}) {
        inlines[k].tag = tag;
        inlines[k].start = span_start;
        inlines[k].end = span_end;
      }
      link_in(open_node, od.node);
      link_before(close_node, c.node);
      for (std::uint32_t b = od.next; b != cur && b != kNone;) {
        std::uint32_t after = sc.delims[b].next;
        remove_delim(b);
        b = after;
      }
      od.count -= use;
      if (od.count == 0) {
        inlines[od.node].kind = InlineKind::Removed;
        remove_delim(found);
      }
      c.count -= use;
      if (c.count == 0) {
        inlines[c.node].kind = InlineKind::Removed;
        remove_delim(cur);
        cur = next;
      }
    }
    // What is left above the bottom is text.
    if (keep_openers) return;
    std::uint32_t d = bottom == kNone ? sc.delim_head : sc.delims[bottom].next;
    while (d != kNone) {
      std::uint32_t after = sc.delims[d].next;
      remove_delim(d);
      d = after;
    }
  };

  auto flanking = [&](std::size_t start, std::size_t end, bool& left, bool& right, bool& prev_punct,
                      bool& next_punct) __attribute__((noinline)) {
    char32_t before = start == 0 ? U'\n' : decode_before(s, start);
    std::size_t len = 0;
    char32_t after = end >= n ? U'\n' : decode_at(s, end, len);
    bool before_ws = is_unicode_whitespace(before), after_ws = is_unicode_whitespace(after);
    prev_punct = is_unicode_punctuation(before);
    next_punct = is_unicode_punctuation(after);
    left = !after_ws && (!next_punct || before_ws || prev_punct);
    right = !before_ws && (!prev_punct || after_ws || next_punct);
  };

  const bool footnotes = options.footnotes;
  std::size_t i = resumed ? scan_from(node) : 0, text_start = i;
  // A closer after the resumed place of what was open before it means the whole content reads
  // otherwise; the points taken here carry it on, with what this content leaves open.
  xstd::count_work(n - i);  // the content read, from the resumed place on
  std::uint64_t open_before = open_at_resume;
  if (open_before != 0 && closes_across(s, i, open_before)) resume_broken = true;
  // One past the newest opener left open here (0: none). A place soon after an opener is most
  // likely inside a construct still arriving (a link, a code span), whose closer would fail a
  // parse resumed there: a place is taken only once that opener lies some way back.
  std::size_t newest_open = 0;
  auto left_open = [&](std::uint64_t bits, std::size_t at) {
    open_before |= bits;
    newest_open = at + 1;
  };
  // The paragraph open at the text's end: the last place after which a longer text's inline
  // content reads the same as it would on its own, unless a later byte closes what was left open
  // before it (a bracket, a delimiter that may open, a code or math run, a "<"), which the place
  // carries for the parse resumed there to look for. A run longer than the place can carry
  // leaves none.
  const bool track = node == track_leaf;
  bool poisoned = false;
  const std::size_t lazy_from = track && node == lazy_tail_leaf ? leaf_offset(lazy_tail_start) : SIZE_MAX;
  // A construct that ends the text so far may still grow (a closing backtick run, a shortcut
  // reference that a "(" makes a link): only one that a byte follows.
  // With no bracket open, the closers so far may be matched now, as the pass at the end would: no
  // enclosing link can form around them any more.
  // With a bracket open, the closers are not matched early (a link may yet form around them), so
  // only a place where no delimiter may open is safe; the bracket is carried as open.
  const std::size_t first_place = i;
  auto candidate = [&](std::size_t at) __attribute__((noinline)) {
    if (!track || poisoned || at >= n || at >= lazy_from) return;
    const std::size_t last_place = safe == SIZE_MAX ? first_place : safe;
    const bool far = at >= last_place && at - last_place >= kFarPlace;
    if ((newest_open | sc.brackets.size()) != 0) [[unlikely]] {
      const std::size_t newest = std::max(newest_open, sc.brackets.empty() ? 0 : sc.brackets.back().pos + 1);
      if (at - (newest - 1) < kSettledOpener && !far) return;
    }
    // Many delimiters left open are matched only where the last place lies far back: each match
    // walks them all.
    const bool few = sc.live_delims <= 64;
    if (sc.open_delims != 0 && sc.unsettled && (few || far) && sc.brackets.empty()) {
      process_emphasis(kNone, true);
      sc.unsettled = false;
    }
    if (sc.open_delims == 0) {
      safe = at;
      safe_open = open_before | (sc.brackets.empty() ? 0 : kOpenBracket);
    } else if (sc.brackets.empty() && !sc.unsettled && (few || far)) [[unlikely]] {
      // Openers left unmatched once the closers so far are: a place some way after the newest of
      // them, which a later closer of their kind fails.
      std::uint64_t kinds = 0;
      std::size_t newest = 0;
      for (std::uint32_t d = sc.delim_tail; d != kNone; d = sc.delims[d].prev) {
        const auto& x = sc.delims[d];
        if (!x.can_open) continue;
        kinds |= std::uint64_t{1} << (kOpenDelimiterShift + char_index(x.c));
        newest = std::max(newest, inlines[x.node].start);
      }
      if (at - newest >= kSettledOpener || far) {
        safe = at;
        safe_open = open_before | kinds;
      }
    }
  };
  auto flush = [&](std::size_t end) {
    if (end > text_start) append(InlineKind::Text, text_start, end);
  };
  // Inside a run of plain text: its last byte, unless an entity's "&" before it may still take
  // the bytes up to it. A parse from there gives the text's event a later start, which the
  // converter takes back to the event's own.
  std::size_t plain_safe = SIZE_MAX;
  auto plain_candidate = [&](std::size_t end) {
    const std::size_t p = end - 1;
    std::size_t q = p;
    while (q > 0 && p - q < 40 && (is_ascii_alnum(s[q - 1]) || s[q - 1] == '#')) --q;
    if (q > 0 && s[q - 1] == '&') return;
    candidate(p);
    if (safe == p) plain_safe = p;
  };
  // A special byte run [from, to) read as plain text, which a byte after it confirms: a place at
  // its start, which a parse from there reads again as the same text. Without one, a paragraph of
  // such bytes alone ("!!!!", "]]]]") would be read again from its start at every delta.
  // No entity reaches over such a byte, so no "&" before it matters (as it may to plain text).
  auto literal_candidate = [&](std::size_t from, std::size_t to) {
    if (!track || to >= n) return;
    candidate(from);
    if (safe == from) plain_safe = from;
  };
  // Right after a bracket, only once the last place lies far back (a run of brackets): soon after
  // one, its closer most likely follows. Left unmatched, the bracket is text that the text after
  // it joins: the place lies inside that text. The same after a "]" that closed no link.
  auto after_bracket = [&](std::size_t at) {
    if (!track) return;
    candidate(at);
    if (safe == at) plain_safe = at;
  };
  // After a closing run that the openers before it use up whole: the span's end stands between
  // it and the text after it, which starts an event of its own.
  auto candidate_after_closer = [&](std::uint32_t k, std::size_t at) {
    if (!track || poisoned || at >= n || !sc.brackets.empty() || sc.open_delims == 0) return;
    if (sc.unsettled && sc.live_delims <= 64) {
      process_emphasis(kNone, true);
      sc.unsettled = false;
    }
    if (inlines[k].kind == InlineKind::Removed) candidate(at);
  };

  if (i == 0 && !leaf_node.context && options.task_lists && leaf_node.type == Block::Paragraph && leaf_node.parent != kNone &&
      nodes[leaf_node.parent].type == Block::Item && nodes[leaf_node.parent].first_child == node && n >= 4 &&
      s[0] == '[' && (s[1] == ' ' || s[1] == 'x' || s[1] == 'X') && s[2] == ']' && is_space_or_tab(s[3])) {
    std::uint32_t k = append(InlineKind::TaskListMarker, 0, 3);
    inlines[k].checked = s[1] != ' ';
    i = text_start = 3;
  }

  const std::array<bool, 256>& special = special_bytes;
  const auto* bytes = reinterpret_cast<const unsigned char*>(s.data());
  while (i < n) {
    const std::size_t run = i;
    // Plain text runs are most of the input: skip them four bytes at a time.
    while (i + 4 <= n && !special[bytes[i]] && !special[bytes[i + 1]] && !special[bytes[i + 2]] &&
           !special[bytes[i + 3]]) {
      i += 4;
    }
    while (i < n && !special[bytes[i]]) ++i;
    if (track && i > run) plain_candidate(i);
    if (i >= n) break;
    char c = s[i];
    switch (c) {
      case '\n':
      case '\r': {
        std::size_t k = i;
        while (k > text_start && s[k - 1] == ' ') --k;
        bool hard = i - k >= 2;
        flush(k);
        std::size_t after = i + (c == '\r' && i + 1 < n && s[i + 1] == '\n' ? 2 : 1);
        append(hard ? InlineKind::HardBreak : InlineKind::SoftBreak, hard ? k : i, after);
        i = after;
        while (i < n && is_space_or_tab(s[i])) ++i;
        text_start = i;
        candidate(i);
        break;
      }
      case '\\': {
        if (i + 1 < n && is_line_end(s[i + 1])) {
          flush(i);
          std::size_t after = i + 1 + (s[i + 1] == '\r' && i + 2 < n && s[i + 2] == '\n' ? 2 : 1);
          append(InlineKind::HardBreak, i, after);
          i = after;
          while (i < n && is_space_or_tab(s[i])) ++i;
          text_start = i;
          candidate(i);
        } else if (i + 1 < n && is_ascii_punctuation(static_cast<unsigned char>(s[i + 1]))) {
          flush(i);
          own_text(s.substr(i + 1, 1), i, i + 2);
          i += 2;
          text_start = i;
          // Text that stands for other text is an event of its own: the text after it starts
          // another, as a parse from here would.
          candidate(i);
        } else {
          literal_candidate(i, i + 1);
          ++i;
        }
        break;
      }
      case '`': {
        std::size_t j = i;
        while (j < n && s[j] == '`') ++j;
        std::size_t len = j - i;
        std::size_t close = std::string_view::npos;
        bool may = !sc.backticks_scanned || (len < sc.backtick_last.size() && sc.backtick_last[len] != 0 &&
                                             sc.backtick_last[len] >= j);
        if (may) {
          std::size_t p = j;
          while (p < n) {
            const void* hit = std::memchr(s.data() + p, '`', n - p);
            if (!hit) break;
            std::size_t a = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
            std::size_t b = a;
            while (b < n && s[b] == '`') ++b;
            if (b - a == len) {
              close = a;
              break;
            }
            p = b;
          }
          if (close == std::string_view::npos && !sc.backticks_scanned) {
            // Remember where each run length last occurs, so that no later opener searches again
            // in vain.
            sc.backticks_scanned = true;
            sc.backtick_last.assign(1, 0);
            for (std::size_t q = j; q < n;) {
              if (s[q] != '`') {
                ++q;
                continue;
              }
              std::size_t b = q;
              while (b < n && s[b] == '`') ++b;
              std::size_t l = b - q;
              if (l >= sc.backtick_last.size()) sc.backtick_last.resize(l + 1, 0);
              sc.backtick_last[l] = q;
              q = b;
            }
          }
        }
        if (close == std::string_view::npos) {
          if (len <= kOpenBacktickRuns) {
            left_open(std::uint64_t{1} << (len - 1), i);
          } else {
            poisoned = true;
          }
          i = j;
          break;
        }
        flush(i);
        std::string_view content = s.substr(j, close - j);
        bool needs_copy = holds_either(content, '\r', '\n') ||
                          (sc.in_table && content.find("\\|") != std::string_view::npos);
        if (needs_copy) {
          std::string& t = scratch_string();
          for (std::size_t q = 0; q < content.size(); ++q) {
            char ch = content[q];
            if (is_line_end(ch)) {
              if (ch == '\r' && q + 1 < content.size() && content[q + 1] == '\n') ++q;
              t += ' ';
              while (q + 1 < content.size() && is_space_or_tab(content[q + 1])) ++q;
            } else if (sc.in_table && ch == '\\' && q + 1 < content.size() && content[q + 1] == '|') {
              t += '|';
              ++q;
            } else {
              t += ch;
            }
          }
          content = own(t);
        }
        if (content.size() >= 2 && content.front() == ' ' && content.back() == ' ' &&
            content.find_first_not_of(' ') != std::string_view::npos) {
          content = content.substr(1, content.size() - 2);
        }
        std::uint32_t k = append(InlineKind::Code, i, close + len);
        inlines[k].text = content;
        i = text_start = close + len;
        candidate(i);
        break;
      }
      case '$': {
        std::size_t j = i;
        while (j < n && s[j] == '$') ++j;
        std::size_t len = j - i;
        if (len > 2 || j >= n || (len == 1 && is_space_or_tab(s[j])) || (len == 1 && is_line_end(s[j]))) {
          literal_candidate(i, j);
          i = j;
          break;
        }
        auto valid_closer = [&](std::size_t a, std::size_t b) {
          if (b - a != len) return false;
          if (len == 1) {
            if (a == 0 || is_space_or_tab(s[a - 1]) || is_line_end(s[a - 1])) return false;
            if (b < n && is_ascii_digit(s[b])) return false;
          }
          return true;
        };
        std::size_t close = std::string_view::npos;
        bool may = !sc.dollars_scanned || sc.dollar_last[len] >= j;
        if (may) {
          for (std::size_t p = j; p < n;) {
            const void* hit = std::memchr(s.data() + p, '$', n - p);
            if (!hit) break;
            std::size_t a = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
            std::size_t b = a;
            while (b < n && s[b] == '$') ++b;
            if (a > j && valid_closer(a, b)) {
              close = a;
              break;
            }
            p = b;
          }
          if (close == std::string_view::npos && !sc.dollars_scanned) {
            sc.dollars_scanned = true;
            sc.dollar_last = {0, 0, 0};
            for (std::size_t q = j; q < n;) {
              if (s[q] != '$') {
                ++q;
                continue;
              }
              std::size_t b = q;
              while (b < n && s[b] == '$') ++b;
              std::size_t l = b - q;
              if (l <= 2) {
                std::size_t saved = len;
                len = l;
                if (valid_closer(q, b)) sc.dollar_last[l] = q;
                len = saved;
              }
              q = b;
            }
          }
        }
        if (close == std::string_view::npos) {
          left_open(len == 1 ? kOpenDollar1 : kOpenDollar2, i);
          i = j;
          break;
        }
        flush(i);
        std::uint32_t k = append(len == 1 ? InlineKind::InlineMath : InlineKind::DisplayMath, i, close + len);
        inlines[k].text = s.substr(j, close - j);
        i = text_start = close + len;
        candidate(i);
        break;
      }
      case '*':
      case '_':
      case '~': {
        std::size_t j = i;
        while (j < n && s[j] == c) ++j;
        std::size_t len = j - i;
        if (c == '~' && len > 2) {
          literal_candidate(i, j);
          i = j;
          break;
        }
        bool left, right, prev_punct, next_punct;
        flanking(i, j, left, right, prev_punct, next_punct);
        bool can_open = left, can_close = right;
        if (c == '_') {
          can_open = left && (!right || prev_punct);
          can_close = right && (!left || next_punct);
        }
        flush(i);
        std::uint32_t k = append(InlineKind::Delimiter, i, j);
        if (can_open || can_close) push_delim(k, c, len, can_open, can_close);
        i = text_start = j;
        if (can_close) candidate_after_closer(k, j);
        break;
      }
      case '\'':
      case '"': {
        bool left, right, prev_punct, next_punct;
        flanking(i, i + 1, left, right, prev_punct, next_punct);
        flush(i);
        own_text(c == '\'' ? kRightSingle : kLeftDouble, i, i + 1);
        bool can_open = left && !right, can_close = right;
        if (can_open || can_close) push_delim(inline_tail, c, 1, can_open, can_close);
        i = text_start = i + 1;
        // Its flanking is known once a byte follows it: as after any text that stands for other
        // text, the next starts an event of its own.
        if (track) candidate(i);
        break;
      }
      case '.': {
        if (i + 2 < n && s[i + 1] == '.' && s[i + 2] == '.') {
          flush(i);
          own_text(kEllipsis, i, i + 3);
          i = text_start = i + 3;
          candidate(i);
        } else {
          if ((i + 1 < n && s[i + 1] != '.') || (i + 2 < n && s[i + 2] != '.')) literal_candidate(i, i + 1);
          ++i;
        }
        break;
      }
      case '-': {
        std::size_t j = i;
        while (j < n && s[j] == '-') ++j;
        std::size_t len = j - i;
        if (len < 2) {
          literal_candidate(i, j);
          i = j;
          break;
        }
        flush(i);
        std::size_t em = 0, en = 0;
        if (len % 3 == 0) {
          em = len / 3;
        } else if (len % 2 == 0) {
          en = len / 2;
        } else if (len % 3 == 2) {
          em = (len - 2) / 3;
          en = 1;
        } else {
          em = (len - 4) / 3;
          en = 2;
        }
        std::size_t p = i;
        for (std::size_t k = 0; k < em; ++k, p += 3) own_text(kEmDash, p, p + 3);
        for (std::size_t k = 0; k < en; ++k, p += 2) own_text(kEnDash, p, p + 2);
        i = text_start = j;
        candidate(i);
        break;
      }
      case '[': {
        if (footnotes && i + 1 < n && s[i + 1] == '^') {
          std::size_t j = i + 2;
          while (j < n && j - i < 1000 && s[j] != ']' && s[j] != '[' && !is_space_or_tab(s[j]) && !is_line_end(s[j])) {
            ++j;
          }
          // Cut off by the text's end: a later "]" may still make it one.
          if (j >= n) left_open(kOpenLinkTail, i);
          if (j < n && s[j] == ']' && j > i + 2) {
            flush(i);
            std::uint32_t k = append(InlineKind::FootnoteReference, i, j + 1);
            inlines[k].text = s.substr(i + 2, j - i - 2);
            i = text_start = j + 1;
            candidate(i);
            break;
          }
        }
        flush(i);
        std::uint32_t k = append(InlineKind::Text, i, i + 1);
        sc.brackets.push_back({k, false, sc.delim_tail, i, safe, plain_safe, safe_open});
        i = text_start = i + 1;
        after_bracket(i);
        break;
      }
      case '!': {
        if (i + 1 < n && s[i + 1] == '[') {
          flush(i);
          std::uint32_t k = append(InlineKind::Text, i, i + 2);
          sc.brackets.push_back({k, true, sc.delim_tail, i, safe, plain_safe, safe_open});
          i = text_start = i + 2;
          after_bracket(i);
        } else {
          literal_candidate(i, i + 1);
          ++i;
        }
        break;
      }
      case ']': {
        if (sc.brackets.empty()) {
          // It would close a bracket before the resumed place.
          if (open_before & kOpenBracket) resume_broken = true;
          literal_candidate(i, i + 1);
          ++i;
          break;
        }
        auto b = sc.brackets.back();
        if (!b.image && sc.brackets.size() - 1 < sc.link_floor) {
          sc.brackets.pop_back();
          sc.link_floor = std::min(sc.link_floor, sc.brackets.size());
          ++i;
          break;
        }
        std::size_t end = 0;
        LinkInfo info{};
        bool found = false;
        // Whether no later byte can make what follows the "]" a destination or a label.
        bool tail_final = false;
        std::size_t j = i + 1;
        if (j < n && s[j] == '(') {
          std::size_t p = skip_space_one_line(s, j + 1);
          std::size_t ds = p, de = p, after = p;
          bool ok = true;
          if (p < n && s[p] != ')') {
            bool cut_off = false;
            after = scan_link_destination(s, p, ds, de, &cut_off);
            ok = after != 0;
            tail_final = !ok && !cut_off;
          }
          if (ok) {
            std::size_t q = skip_space_one_line(s, after);
            std::size_t ts = 0, te = 0;
            bool title_failed = false;
            if (q > after && q < n && (s[q] == '"' || s[q] == '\'' || s[q] == '(')) {
              std::size_t t_end = scan_link_title(s, q, ts, te, sc.memo);
              if (t_end != 0) q = skip_space_one_line(s, t_end);
              title_failed = t_end == 0;
            }
            tail_final = !title_failed && q < n && s[q] != ')';
            if (q < n && s[q] == ')') {
              found = true;
              end = q + 1;
              info.type = LinkType::Inline;
              info.destination = decode_escapes(s.substr(ds, de - ds));
              info.title = te > ts ? decode_escapes(s.substr(ts, te - ts)) : std::string_view{};
            }
          }
        }
        if (!found && (!link_definitions.empty() || track_resume)) {
          std::size_t text_start_pos = b.pos + (b.image ? 2 : 1);
          std::string_view label;
          bool full = false;
          if (j < n && s[j] == '[') {
            if (j + 1 < n && s[j + 1] == ']') {
              label = s.substr(text_start_pos, i - text_start_pos);
              info.type = LinkType::Collapsed;
              end = j + 2;
              tail_final = true;
            } else {
              std::size_t k = scan_link_label(s, j);
              if (k != 0) {
                label = s.substr(j + 1, k - j - 2);
                info.type = LinkType::Reference;
                end = k;
                full = true;
                tail_final = true;
              }
            }
          }
          if (end == 0) {
            label = s.substr(text_start_pos, i - text_start_pos);
            info.type = LinkType::Shortcut;
            end = i + 1;
          }
          if ((label.size() <= 999 || full) && link_definitions.empty()) {
            // Nothing to find: kept as written, normalised only when a resume point asks.
            label_lookups.push_back({leaf.source(b.pos), own(label), true});
          } else if (label.size() <= 999 || full) {
            std::string& key = sc.tmp;
            normalize_label(label, key);
            auto it = link_definitions.find(key);
            if (it != link_definitions.end()) {
              found = true;
              info.destination = it->second.destination;
              info.title = it->second.title;
              info.label = label;
            }
            if (track_resume && !key.empty() && (!found || !it->second.carried)) {
              label_lookups.push_back({leaf.source(b.pos), own(key), false});
            }
          }
        }
        if (!found) {
          // Later bytes may still close a destination or label begun here.
          if (j >= n || ((s[j] == '(' || s[j] == '[') && !tail_final)) left_open(kOpenLinkTail, i);
          sc.brackets.pop_back();
          sc.link_floor = std::min(sc.link_floor, sc.brackets.size());
          ++i;
          // The pair is text now, which the text after it joins: without a place after it, a
          // paragraph of such pairs ("[a][b]") would be read again from its start at every delta.
          after_bracket(i);
          break;
        }
        // A shortcut whose inline destination or full label did not close may still become one.
        if (info.type == LinkType::Shortcut && j < n && (s[j] == '(' || s[j] == '[') && !tail_final) {
          left_open(kOpenLinkTail, i);
        }
        flush(i);
        auto li = static_cast<std::uint32_t>(links.size());
        links.push_back(info);
        Inline& open_node = inlines[b.node];
        open_node.kind = InlineKind::Start;
        open_node.tag = b.image ? TagKind::Image : TagKind::Link;
        open_node.start = b.pos;
        open_node.end = end;
        open_node.link = li;
        TagKind link_tag = open_node.tag;
        std::uint32_t close_node = append(InlineKind::End, b.pos, end);
        inlines[close_node].tag = link_tag;
        inlines[close_node].link = li;
        process_emphasis(b.delim_bottom);
        safe = b.safe_before;
        plain_safe = b.plain_before;
        safe_open = b.open_before;
        sc.brackets.pop_back();
        // A link makes the brackets below it inactive; a bracket opened later is not below it.
        sc.link_floor = b.image ? std::min(sc.link_floor, sc.brackets.size()) : sc.brackets.size();
        i = text_start = end;
        candidate(i);
        break;
      }
      case '<': {
        bool email = false, cut_off = false;
        std::size_t end = scan_autolink(s, i, email, &cut_off);
        if (end != 0) {
          flush(i);
          std::string_view target = s.substr(i + 1, end - i - 2);
          LinkInfo info{};
          info.type = email ? LinkType::Email : LinkType::Autolink;
          if (email) {
            std::string& t = scratch_string();
            t = "mailto:";
            t += target;
            info.destination = own(t);
          } else {
            info.destination = target;
          }
          auto li = static_cast<std::uint32_t>(links.size());
          links.push_back(info);
          std::uint32_t a = append(InlineKind::Start, i, end);
          inlines[a].tag = TagKind::Link;
          inlines[a].link = li;
          append(InlineKind::Text, i + 1, end - 1);
          std::uint32_t z = append(InlineKind::End, i, end);
          inlines[z].tag = TagKind::Link;
          inlines[z].link = li;
          i = text_start = end;
          candidate(i);
          break;
        }
        end = scan_html_tag(s, i, sc.memo, false, &cut_off);
        if (end != 0) {
          flush(i);
          std::uint32_t k = append(InlineKind::InlineHtml, i, end);
          inlines[k].text = s.substr(i, end - i);
          i = text_start = end;
          candidate(i);
          break;
        }
        // Neither yet: a later byte may still make it one only where the text's end cut it off.
        if (cut_off) {
          left_open(kOpenAngle, i);
        } else {
          literal_candidate(i, i + 1);
        }
        ++i;
        break;
      }
      case '&': {
        std::string& t = scratch_string();
        std::string_view named;
        std::size_t len = read_entity(s, i, t, &named);
        if (len == 0) {
          // Only a byte that no entity goes on with rules one out.
          if (i + 1 < n && !is_ascii_alnum(s[i + 1]) && s[i + 1] != '#') literal_candidate(i, i + 1);
          ++i;
          break;
        }
        flush(i);
        own_text(named.empty() ? own(t) : named, i, i + len);
        i = text_start = i + len;
        candidate(i);
        break;
      }
      case '\0': {
        flush(i);
        own_text(kReplacementText, i, i + 1);
        i = text_start = i + 1;
        break;
      }
      default:
        ++i;
        break;
    }
  }
  flush(n);
  if (sc.delim_head != kNone) process_emphasis(kNone);  // most leaves have no delimiter: no call
  if (track && safe != SIZE_MAX) {
    track_event_buf = safe;
    if (safe == plain_safe) {
      // The point lies inside a text event: the walk marks that event, from its first node.
      std::uint32_t k = inline_tail;
      while (k != kNone && !(inlines[k].kind == InlineKind::Text && inlines[k].start <= safe && safe < inlines[k].end)) {
        k = inlines[k].prev;
      }
      if (k == kNone) return;
      std::size_t from = inlines[k].start;
      for (std::uint32_t j = inlines[k].prev; j != kNone; j = inlines[j].prev) {
        const Inline& y = inlines[j];
        if (y.kind == InlineKind::Removed) continue;
        if ((y.kind != InlineKind::Text && y.kind != InlineKind::Delimiter) || y.end != from) break;
        from = y.start;
      }
      track_event_buf = from;
    }
    track_buf = safe;
    choose_inline_point(leaf.source(safe), safe_open);
  }
}

std::size_t Parser::Impl::scan_from(std::uint32_t) const { return leaf_offset(context_inline_from); }

std::size_t Parser::Impl::leaf_offset(std::size_t b) const {
  if (!leaf.copied) return b < leaf.base ? 0 : std::min(b - leaf.base, leaf.buf.size());
  std::size_t at = 0;
  for (const LeafText::Segment& seg : leaf.segments) {
    if (seg.src_start > b) break;
    at = seg.buf_start + std::min(b - seg.src_start, seg.length);
  }
  return std::min(at, leaf.buf.size());
}

}  // namespace xcommonmark
