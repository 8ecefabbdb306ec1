// The block pass: one walk over the lines, keeping the chain of open blocks, as CommonMark's
// block structure rules describe it; link reference definitions are taken out of paragraphs as
// the paragraphs close.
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

bool can_contain(Block parent, Block child) {
  switch (parent) {
    case Block::Document:
    case Block::BlockQuote:
    case Block::Item:
    case Block::FootnoteDefinition:
    case Block::DefinitionListDefinition:
      return child != Block::Item && child != Block::DefinitionListTitle &&
             child != Block::DefinitionListDefinition;
    case Block::List:
      return child == Block::Item;
    case Block::DefinitionList:
      return child == Block::DefinitionListTitle || child == Block::DefinitionListDefinition;
    default:
      return false;
  }
}

bool starts_with_ci(std::string_view s, std::size_t i, std::string_view what) {
  if (s.size() - i < what.size()) return false;
  for (std::size_t k = 0; k < what.size(); ++k) {
    if (ascii_lower(s[i + k]) != what[k]) return false;
  }
  return true;
}

bool contains_ci(std::string_view s, std::string_view what) {
  if (s.size() < what.size()) return false;
  for (std::size_t i = 0; i + what.size() <= s.size(); ++i) {
    if (starts_with_ci(s, i, what)) return true;
  }
  return false;
}

constexpr std::string_view kBlockTags[] = {
    "address", "article", "aside", "base", "basefont", "blockquote", "body", "caption", "center", "col",
    "colgroup", "dd", "details", "dialog", "dir", "div", "dl", "dt", "fieldset", "figcaption", "figure",
    "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header", "hr",
    "html", "iframe", "legend", "li", "link", "main", "menu", "menuitem", "nav", "noframes", "ol",
    "optgroup", "option", "p", "param", "search", "section", "summary", "table", "tbody", "td", "tfoot",
    "th", "thead", "title", "tr", "track", "ul"};

constexpr auto kMayStartBlock = [] {
  std::array<bool, 256> t{};
  for (unsigned char c : std::string_view(">#`~<=-*_+|:[0123456789")) t[c] = true;
  return t;
}();

}  // namespace

inline void Parser::Impl::find_nonspace() {
  // Asked again and again at the same place while a line's blocks are matched and started.
  if (pos == nonspace_pos && col == nonspace_from_col && line_start == nonspace_line) return;
  scan_nonspace();
}

void Parser::Impl::scan_nonspace() {
  nonspace_pos = pos;
  nonspace_from_col = col;
  nonspace_line = line_start;
  std::size_t i = pos, c = col;
  while (i < line_end) {
    char ch = text[i];
    if (ch == ' ') {
      ++i;
      ++c;
    } else if (ch == '\t') {
      c += 4 - (c % 4);
      ++i;
    } else {
      break;
    }
  }
  nonspace = i;
  nonspace_col = c;
  indent = c - col;
  blank = i == line_end;
}

void Parser::Impl::advance(std::size_t count, bool columns) {
  while (count > 0 && pos < line_end) {
    if (text[pos] == '\t') {
      std::size_t to_stop = 4 - (col % 4);
      if (columns && to_stop > count) {
        partial_tab = true;
        col += count;
        return;
      }
      partial_tab = false;
      col += to_stop;
      ++pos;
      count -= columns ? to_stop : 1;
    } else {
      partial_tab = false;
      ++pos;
      ++col;
      --count;
    }
  }
}

void Parser::Impl::advance_to_nonspace() {
  pos = nonspace;
  col = nonspace_col;
  partial_tab = false;
}

bool Parser::Impl::ends_with_blank(std::uint32_t n) const {
  while (n != kNone) {
    const Node& x = nodes[n];
    if (x.blank_after) return true;
    if (x.type != Block::List && x.type != Block::Item && x.type != Block::DefinitionList &&
        x.type != Block::DefinitionListDefinition) {
      return false;
    }
    // A block opened before the resume point knows how its children before it ended.
    if (x.last_child == kNone && x.prior_children) return x.prior_last_blank;
    n = x.last_child;
  }
  return false;
}

std::uint32_t Parser::Impl::add_block(Block type, std::size_t start) {
  while (!can_contain(nodes[open.back()].type, type)) {
    close_block(open.back());
    open.pop_back();
  }
  std::uint32_t parent = open.back();
  auto n = static_cast<std::uint32_t>(nodes.size());
  nodes.emplace_back(type, parent, start, eol_end, line_number, static_cast<std::uint32_t>(lines.size()));
  Node& x = nodes.back();
  Node& p = nodes[parent];
  std::uint32_t prev = p.last_child;
  if (prev != kNone) {
    if (p.blank_after || ends_with_blank(prev)) {
      if (p.type == Block::List || p.type == Block::DefinitionList) p.loose = true;
      if (p.type == Block::Item || p.type == Block::DefinitionListDefinition) nodes[p.parent].loose = true;
    }
    nodes[prev].next = n;
    x.prev = prev;
  } else {
    if (p.prior_children && (p.blank_after || p.prior_last_blank)) {
      if (p.type == Block::List || p.type == Block::DefinitionList) p.loose = true;
      if (p.type == Block::Item || p.type == Block::DefinitionListDefinition) nodes[p.parent].loose = true;
    }
    p.first_child = n;
  }
  p.last_child = n;
  open.push_back(n);
  return n;
}

void Parser::Impl::close_unmatched() {
  while (open.size() > matched) {
    close_block(open.back());
    open.pop_back();
  }
}

inline void Parser::Impl::add_line(std::uint32_t n, std::size_t start, std::uint32_t spaces) {
  lines.emplace_back(start, line_end, eol_end, spaces);
  Node& x = nodes[n];
  ++x.line_count;
  x.end = x.end_blank = eol_end;
}

void Parser::Impl::close_block(std::uint32_t n) {
  Node& x = nodes[n];
  x.open = false;
  switch (x.type) {
    case Block::Paragraph:
      close_paragraph(n);
      break;
    case Block::CodeBlock:
      if (!x.fenced) {
        while (x.line_count > 0) {
          const Line& l = lines[x.first_line + x.line_count - 1];
          bool all_space = true;
          for (std::size_t i = l.start; i < l.end; ++i) all_space = all_space && is_space_or_tab(text[i]);
          if (!all_space) break;
          --x.line_count;
        }
        if (x.line_count > 0) x.end = lines[x.first_line + x.line_count - 1].eol_end();
      }
      break;
    case Block::Table:
      close_table(n);
      break;
    case Block::List:
      close_list(n);
      break;
    case Block::DefinitionList: {
      // A list closed once may be reopened by a later term, and turn loose then. The definitions
      // an earlier close settled are walked again only then: a list that each term reopens would
      // walk all of them at each.
      std::uint32_t c = x.number != 0 && x.settled_loose == x.loose ? nodes[x.number - 1].next : x.first_child;
      for (; c != kNone; c = nodes[c].next) {
        if (nodes[c].type == Block::DefinitionListDefinition) hide_paragraphs(c, !x.loose);
        x.number = c + 1;
        xstd::count_work();
      }
      x.settled_loose = x.loose;
    }
      [[fallthrough]];
    case Block::BlockQuote:
    case Block::Item:
    case Block::FootnoteDefinition:
    case Block::DefinitionListDefinition:
      if (nodes[n].last_child != kNone) nodes[n].end = std::max(nodes[n].end, nodes[nodes[n].last_child].end);
      nodes[n].end_blank = std::max(nodes[n].end_blank, nodes[n].end);
      break;
    default:
      break;
  }
}

void Parser::Impl::close_list(std::uint32_t n) {
  Node& list = nodes[n];
  for (std::uint32_t item = list.first_child; item != kNone; item = nodes[item].next) {
    Node& it = nodes[item];
    if (list.loose) it.end = std::max(it.end, it.end_blank);
    list.end = it.end;
    if (!list.loose) hide_paragraphs(item, true);
  }
}

void Parser::Impl::hide_paragraphs(std::uint32_t item, bool hidden) {
  for (std::uint32_t c = nodes[item].first_child; c != kNone; c = nodes[c].next) {
    if (nodes[c].type == Block::Paragraph) nodes[c].hidden = hidden;
  }
}

void Parser::Impl::close_paragraph(std::uint32_t n) {
  // A paragraph opened before the resume point holds no definitions (or it would not be one).
  if (nodes[n].line_count > 0 && !nodes[n].context && text[lines[nodes[n].first_line].start] == '[') {
    std::size_t used = extract_definitions(n);
    nodes[n].first_line += static_cast<std::uint32_t>(used);
    nodes[n].line_count -= static_cast<std::uint32_t>(used);
  }
  Node& x = nodes[n];
  if (x.line_count == 0) {
    // Only definitions: the paragraph leaves the tree (it is its parent's last child).
    Node& p = nodes[x.parent];
    p.last_child = x.prev;
    if (x.prev != kNone) {
      nodes[x.prev].next = kNone;
    } else {
      p.first_child = kNone;
    }
    x.type = Block::Document;
    return;
  }
  x.start = lines[x.first_line].start;
  x.end = lines[x.first_line + x.line_count - 1].eol_end();
}

void Parser::Impl::add_definition(std::string_view label, std::string_view destination, std::string_view title) {
  std::string& key = scratch_string();
  normalize_label(label, key);
  if (key.empty() || link_definitions.count(key)) return;
  std::string_view k = own(key);
  link_definitions.emplace(k, LinkDefinition{decode_escapes(destination), decode_escapes(title)});
  link_order.push_back(k);
}

std::size_t Parser::Impl::extract_definitions(std::uint32_t paragraph) {
  const Node& x = nodes[paragraph];
  // A label that fails on the first line, or closes there without a ':' right after it, starts
  // no definition ("[x] a task", "[ ] a task"): told from the line alone, before the leaf's text is
  // made. Only a label still open at the line's end needs the lines after it.
  const Line& first_line = lines[x.first_line];
  bool ran_out = false;
  const std::size_t label_end = scan_link_label(text.substr(0, first_line.end), first_line.start, &ran_out);
  if (label_end == 0 ? !ran_out : label_end >= first_line.end || text[label_end] != ':') return 0;
  LeafText t;
  leaf_text(x.first_line, x.line_count, t);
  std::string_view b = t.buf;
  std::size_t p = 0, used = 0;
  std::uint32_t first = x.first_line, count = x.line_count;
  // Its failed searches hold for this leaf's text only, not for the whole text's.
  ScanMemo memo;
  while (p < b.size() && b[p] == '[') {
    LinkReferenceDefinition d;
    std::size_t after = scan_link_reference_definition(b, p, d, memo);
    if (after == 0) break;
    add_definition(d.label, d.destination, d.title);
    // Definitions end at line ends: skip to the first line that starts at or after `after`.
    while (used < count) {
      std::size_t line_buf = t.copied ? t.segments[used].buf_start : lines[first + used].start - t.base;
      if (line_buf >= after) break;
      ++used;
    }
    if (used == count) break;
    p = t.copied ? t.segments[used].buf_start : lines[first + used].start - t.base;
  }
  return used;
}

void Parser::Impl::leaf_text(std::uint32_t first_line, std::uint32_t count, LeafText& out) {
  out.clear_segments();
  out.copied = false;
  const Line& first = lines[first_line];
  const Line& last = lines[first_line + count - 1];
  bool contiguous = true;
  for (std::uint32_t k = first_line; k + 1 < first_line + count && contiguous; ++k) {
    for (std::size_t i = lines[k].eol_end(); i < lines[k + 1].start; ++i) {
      if (!is_space_or_tab(text[i])) {
        contiguous = false;
        break;
      }
    }
    if (lines[k + 1].start < lines[k].eol_end()) contiguous = false;
  }
  // The final spaces and tabs of a leaf are not its content.
  std::size_t end = last.end;
  while (end > last.start && is_space_or_tab(text[end - 1])) --end;
  if (contiguous) {
    out.base = first.start;
    out.buf = text.substr(first.start, end - first.start);
    return;
  }
  std::string& s = scratch_string();
  for (std::uint32_t k = first_line; k < first_line + count; ++k) {
    const Line& l = lines[k];
    if (k > first_line) s += '\n';
    std::size_t e = k + 1 == first_line + count ? end : l.end;
    out.segments.push_back({s.size(), l.start, e - l.start, l.eol_end()});
    s.append(text.substr(l.start, e - l.start));
  }
  out.copied = true;
  out.buf = own(s);
}

const LeafText::Segment& LeafText::segment_at(std::size_t p) const {
  // The last segment that starts at or before p.
  auto holds = [&](std::size_t k) {
    return segments[k].buf_start <= p && (k + 1 == segments.size() || segments[k + 1].buf_start > p);
  };
  std::size_t k = last_segment_;
  if (k >= segments.size() || !holds(k)) {
    if (k + 1 < segments.size() && holds(k + 1)) {
      ++k;
    } else {
      auto it = std::upper_bound(segments.begin(), segments.end(), p,
                                 [](std::size_t v, const Segment& s) { return v < s.buf_start; });
      k = static_cast<std::size_t>(it - segments.begin()) - 1;
    }
  }
  last_segment_ = k;
  hit_start_ = segments[k].buf_start;
  hit_end_ = k + 1 < segments.size() ? segments[k + 1].buf_start : SIZE_MAX;
  hit_source_ = segments[k].src_start;
  hit_length_ = segments[k].length;
  return segments[k];
}

std::size_t LeafText::copied_source(std::size_t p) const {
  if (p >= hit_start_ && p < hit_end_) return hit_source_ + std::min(p - hit_start_, hit_length_);
  const Segment& s = segment_at(p);
  return s.src_start + std::min(p - s.buf_start, s.length);
}

std::pair<std::size_t, std::size_t> LeafText::line_end(std::size_t p) const {
  if (!copied) {
    std::size_t n = buf[p] == '\r' && p + 1 < buf.size() && buf[p + 1] == '\n' ? 2 : 1;
    return {base + p, base + p + n};
  }
  const Segment& s = segment_at(p);
  return {s.src_start + s.length, s.eol_end};
}

std::size_t Parser::Impl::count_cells(std::size_t from, std::size_t to) {
  split_table_row(text, from, to, cells_scratch);
  return cells_scratch.size();
}

bool Parser::Impl::delimiter_row(std::size_t from, std::size_t to, std::vector<Alignment>* alignments) {
  bool pipe = false;
  for (std::size_t i = from; i < to; ++i) {
    char c = text[i];
    if (c == '|') {
      pipe = true;
    } else if (c != '-' && c != ':' && c != ' ' && c != '\t') {
      return false;
    }
  }
  if (!pipe) return false;
  std::vector<std::pair<std::size_t, std::size_t>>& cells = cells_scratch;
  split_table_row(text, from, to, cells);
  if (cells.empty()) return false;
  if (alignments) alignments->clear();
  for (auto [s, e] : cells) {
    if (s == e) return false;
    bool left = text[s] == ':', right = text[e - 1] == ':';
    std::size_t a = s + (left ? 1 : 0), b = e - (right && e - 1 > s ? 1 : 0);
    if (a >= b) return false;
    for (std::size_t i = a; i < b; ++i) {
      if (text[i] != '-') return false;
    }
    if (alignments) {
      alignments->push_back(left && right ? Alignment::Center : left ? Alignment::Left
                                                        : right ? Alignment::Right
                                                                : Alignment::None);
    }
  }
  return true;
}

namespace {

// The cells of the row text[from, to) that a pipe closes, as split_table_row splits them (at
// most `most`), and `after`: where the last of them ends, past its pipe.
std::uint32_t closed_cells(std::string_view text, std::size_t from, std::size_t to,
                           std::uint32_t most = UINT32_MAX, std::size_t* after = nullptr) {
  while (from < to && is_space_or_tab(text[from])) ++from;
  while (to > from && is_space_or_tab(text[to - 1])) --to;
  if (from < to && text[from] == '|') ++from;
  std::uint32_t closed = 0;
  for (std::size_t i = from; i < to && closed < most; ++i) {
    if (text[i] == '\\' && i + 1 < to) {
      ++i;
    } else if (text[i] == '|') {
      ++closed;
      if (after) *after = i + 1;
    }
  }
  return closed;
}

}  // namespace

void Parser::Impl::close_table(std::uint32_t n) {
  // The table's lines are its head row and its body rows; each row becomes a node and each cell a
  // leaf of one line, so that the walk treats cells like any other leaf. Only the first row is
  // made here: the walk makes each next one over the nodes of the row it has left, so a long
  // table holds the nodes of one row, not four or more a row.
  std::uint32_t first = nodes[n].first_line, count = nodes[n].line_count;
  std::size_t columns = table_alignments[nodes[n].number].second;
  std::vector<std::pair<std::size_t, std::size_t>>& cells = cells_scratch;
  // A row short of cells is padded with empty ones; a wide head over many short rows would make
  // columns x rows of them out of a few bytes. Once the padding passes a few cells per byte of
  // the table so far, the table ends before that row and the rows left read as a paragraph.
  // A row takes a byte at least, so a table of no more columns than that never passes it.
  constexpr std::size_t kPaddedCellsPerByte = 4;
  std::size_t padded = 0;
  std::uint32_t kept = count;
  // Resumed inside the row at the point's line (the first this parse reads): its first cells came
  // before the point, and must be there again.
  const std::uint32_t done = nodes[n].context && from ? from->cells_done : 0;
  if (count > 0 && done > 0 && closed_cells(text, lines[first].start, lines[first].end) < done) resume_broken = true;
  for (std::uint32_t k = 1; k < count && columns > kPaddedCellsPerByte; ++k) {
    Line row = lines[first + k];
    split_table_row(text, row.start, row.end, cells);
    if (cells.size() < columns) {
      padded += columns - cells.size();
      if (padded > kPaddedCellsPerByte * (row.eol_end() - nodes[n].start)) {
        kept = k;
        break;
      }
    }
  }
  if (count > 0) {
    const std::uint32_t r = table_row(n, first, true, static_cast<std::uint32_t>(nodes.size()));
    nodes[n].first_child = nodes[n].last_child = r;
    if (kept > 1) table_rows[n] = TableRows{first + 1, first + kept};
  }
  Node& t = nodes[n];
  t.line_count = 0;
  if (kept > 0) t.end = std::max(t.end, lines[first + kept - 1].eol_end());
  if (kept == count) return;
  // The rows cut off: a closed paragraph right after the table (its parent's last child, as the
  // table was), which then reads like any other.
  t.end = t.end_blank = lines[first + kept - 1].eol_end();
  auto p = static_cast<std::uint32_t>(nodes.size());
  nodes.emplace_back(Block::Paragraph, t.parent, lines[first + kept].start, lines[first + count - 1].eol_end(),
                     t.opened_line, first + kept);
  Node& para = nodes.back();
  Node& table = nodes[n];
  para.open = false;
  para.line_count = count - kept;
  para.blank_after = table.blank_after;
  para.prev = n;
  para.next = table.next;
  if (para.next != kNone) {
    nodes[para.next].prev = p;
  } else {
    nodes[para.parent].last_child = p;
  }
  table.next = p;
  close_paragraph(p);
}

std::uint32_t Parser::Impl::table_row(std::uint32_t n, std::uint32_t line, bool first_row, std::uint32_t at) {
  const Line row = lines[line];
  const std::size_t columns = table_alignments[nodes[n].number].second;
  std::vector<std::pair<std::size_t, std::size_t>>& cells = cells_scratch;
  split_table_row(text, row.start, row.end, cells);
  const std::uint32_t done = first_row && nodes[n].context && from ? from->cells_done : 0;
  // At the end: new nodes; else over the row and cells there, which the walk is done with.
  auto put = [&](std::uint32_t i, Node x) -> Node& {
    if (i == nodes.size()) return nodes.emplace_back(x);
    return nodes[i] = x;
  };
  Node& rn = put(at, Node(first_row && !nodes[n].context ? Block::TableHead : Block::TableRow, n, row.start,
                          row.eol_end(), 0, 0));
  rn.open = false;
  std::uint32_t prev_cell = kNone;
  for (std::size_t c = 0; c < columns; ++c) {
    std::size_t s = c < cells.size() ? cells[c].first : row.end;
    std::size_t e = c < cells.size() ? cells[c].second : row.end;
    if (c >= cells.size()) {
      // A missing cell sits at the end of the row's content, before its closing pipe.
      s = e = cells.empty() ? row.start : cells.back().second;
    }
    const auto cn = static_cast<std::uint32_t>(at + 1 + c);
    Node& cx = put(cn, Node(Block::TableCell, at, s, e, 0, static_cast<std::uint32_t>(lines.size())));
    cx.open = false;
    cx.prev = prev_cell;
    cx.number = static_cast<std::uint32_t>(c);
    cx.line_count = s < e ? 1 : 0;  // a cell's text is start..end itself, no line of its own
    if (c < done) {
      cx.context = cx.hidden = true;
      cx.line_count = 0;
      nodes[at].skip_start = true;
    }
    if (prev_cell == kNone) {
      nodes[at].first_child = cn;
    } else {
      nodes[prev_cell].next = cn;
    }
    nodes[at].last_child = cn;
    prev_cell = cn;
  }
  return at;
}

bool Parser::Impl::next_table_row(std::uint32_t row) {
  auto it = table_rows.find(nodes[row].parent);
  if (it == table_rows.end() || it->second.next == it->second.end) return false;
  table_row(nodes[row].parent, it->second.next++, false, row);
  return true;
}

inline bool Parser::Impl::container_continues(std::uint32_t n) {
  Node& x = nodes[n];
  switch (x.type) {
    case Block::Document:
    case Block::List:
    case Block::DefinitionList:
      return true;
    case Block::BlockQuote:
      find_nonspace();
      if (indent <= 3 && nonspace < line_end && text[nonspace] == '>') {
        advance_to_nonspace();
        advance(1, false);
        if (pos < line_end && is_space_or_tab(text[pos])) advance(1, true);
        x.end = x.end_blank = eol_end;
        return true;
      }
      return false;
    case Block::Item:
    case Block::DefinitionListDefinition:
      find_nonspace();
      if (blank) {
        if (x.first_child == kNone && !x.prior_children) return false;
        advance_to_nonspace();
        x.end_blank = eol_end;
        return true;
      }
      if (indent >= x.indent) {
        advance(x.indent, true);
        x.end = x.end_blank = eol_end;
        return true;
      }
      return false;
    case Block::FootnoteDefinition:
      find_nonspace();
      if (blank) {
        advance_to_nonspace();
        x.end_blank = eol_end;
        return true;
      }
      if (indent >= 4) {
        advance(4, true);
        x.end = x.end_blank = eol_end;
        return true;
      }
      return false;
    case Block::Paragraph:
    case Block::Table:
      find_nonspace();
      return !blank;
    case Block::CodeBlock:
      find_nonspace();
      if (x.fenced) {
        if (!blank && indent <= 3 && text[nonspace] == x.marker) {
          std::size_t i = nonspace;
          while (i < line_end && text[i] == x.marker) ++i;
          std::size_t run = i - nonspace;
          while (i < line_end && is_space_or_tab(text[i])) ++i;
          if (run >= x.number && i == line_end) {
            fence_closed_ = true;
            x.end = line_end;
            return true;
          }
        }
        for (std::size_t k = x.indent; k > 0 && pos < line_end && is_space_or_tab(text[pos]); --k) advance(1, true);
        return true;
      }
      if (indent >= 4) {
        advance(4, true);
        return true;
      }
      if (blank) {
        advance_to_nonspace();
        return true;
      }
      return false;
    case Block::HtmlBlock:
      find_nonspace();
      return !(blank && (x.level == 6 || x.level == 7));
    default:
      return false;
  }
}

namespace {

// The start condition (1 to 7) of an HTML block at s[i] == '<', or 0.
int html_block_start(std::string_view s, std::size_t i, std::size_t end, bool may_be_seven, ScanMemo& memo) {
  std::string_view line = s.substr(0, end);
  std::size_t j = i + 1;
  for (std::string_view tag : {"script", "pre", "style", "textarea"}) {
    if (starts_with_ci(line, j, tag)) {
      std::size_t k = j + tag.size();
      if (k == end || line[k] == ' ' || line[k] == '\t' || line[k] == '>') return 1;
    }
  }
  if (line.substr(i).starts_with("<!--")) return 2;
  if (line.substr(i).starts_with("<?")) return 3;
  if (j + 1 < end && line[j] == '!' && is_ascii_alpha(line[j + 1])) return 4;
  if (line.substr(i).starts_with("<![CDATA[")) return 5;
  std::size_t k = j;
  if (k < end && line[k] == '/') ++k;
  std::size_t name_start = k;
  while (k < end && is_ascii_alnum(line[k])) ++k;
  if (k > name_start) {
    std::string_view name = line.substr(name_start, k - name_start);
    for (std::string_view tag : kBlockTags) {
      if (name.size() == tag.size() && starts_with_ci(name, 0, tag)) {
        if (k == end || line[k] == ' ' || line[k] == '\t' || line[k] == '>' ||
            (line[k] == '/' && k + 1 < end && line[k + 1] == '>')) {
          return 6;
        }
        break;
      }
    }
  }
  if (may_be_seven) {
    std::size_t after = scan_html_tag(line, i, memo, true);
    if (after != 0) {
      while (after < end && is_space_or_tab(line[after])) ++after;
      if (after == end) return 7;
    }
  }
  return 0;
}

bool html_block_ends(std::string_view line, int type) {
  switch (type) {
    case 1:
      return contains_ci(line, "</script>") || contains_ci(line, "</pre>") || contains_ci(line, "</style>") ||
             contains_ci(line, "</textarea>");
    case 2:
      return line.find("-->") != std::string_view::npos;
    case 3:
      return line.find("?>") != std::string_view::npos;
    case 4:
      return line.find('>') != std::string_view::npos;
    case 5:
      return line.find("]]>") != std::string_view::npos;
    default:
      return false;
  }
}

AlertKind alert_kind(std::string_view s) {
  std::size_t e = s.size();
  while (e > 0 && is_space_or_tab(s[e - 1])) --e;
  s = s.substr(0, e);
  if (s.size() < 4 || s[0] != '[' || s[1] != '!' || s.back() != ']') return AlertKind::None;
  std::string_view name = s.substr(2, s.size() - 3);
  struct Kind {
    std::string_view name;
    AlertKind kind;
  };
  for (Kind k : {Kind{"note", AlertKind::Note}, Kind{"tip", AlertKind::Tip}, Kind{"important", AlertKind::Important},
                 Kind{"warning", AlertKind::Warning}, Kind{"caution", AlertKind::Caution}}) {
    if (name.size() == k.name.size() && starts_with_ci(name, 0, k.name)) return k.kind;
  }
  return AlertKind::None;
}

}  // namespace

void Parser::Impl::process_line() {
  pos = line_start;
  col = 0;
  partial_tab = false;
  fence_closed_ = false;
  rule_fail_char = 0;
  rule_fail_at = 0;
  matched = 1;
  bool all_matched = true;
  for (std::size_t k = 1; k < open.size(); ++k) {
    if (!container_continues(open[k])) {
      all_matched = false;
      break;
    }
    matched = k + 1;
    if (fence_closed_) {
      // The closing fence ends the code block and the line.
      std::uint32_t code = open[k];
      close_unmatched();
      (void)code;
      close_block(open.back());
      open.pop_back();
      return;
    }
  }
  std::uint32_t container = open[matched - 1];
  std::uint32_t tip = open.back();
  bool tip_paragraph = nodes[tip].type == Block::Paragraph;
  bool closed = false;
  auto close_once = [&] {
    if (!closed) {
      close_unmatched();
      closed = true;
    }
  };
  bool started = false, consumed = false;
  while (true) {
    Block ct = nodes[container].type;
    if (ct == Block::CodeBlock || ct == Block::HtmlBlock) break;
    std::size_t cont_col = col;
    find_nonspace();
    if (blank) break;
    bool indented = indent >= 4;
    char c = text[nonspace];
    // Most lines start with a letter: nothing can start there.
    if (!indented && !kMayStartBlock[static_cast<unsigned char>(c)]) break;
    bool matched_paragraph = ct == Block::Paragraph;
    if (!indented && c == '>') {
      std::size_t at = nonspace;
      advance_to_nonspace();
      advance(1, false);
      if (pos < line_end && is_space_or_tab(text[pos])) advance(1, true);
      close_once();
      container = add_block(Block::BlockQuote, at);
      started = true;
      if (options.alerts) {
        AlertKind kind = alert_kind(text.substr(pos, line_end - pos));
        if (kind != AlertKind::None) {
          nodes[container].alert = kind;
          consumed = true;
          break;
        }
      }
      continue;
    }
    if (!indented && c == '#') {
      std::size_t i = nonspace, hashes = 0;
      while (i < line_end && text[i] == '#' && hashes < 7) {
        ++i;
        ++hashes;
      }
      if (hashes <= 6 && (i == line_end || is_space_or_tab(text[i]))) {
        std::size_t s = i;
        while (s < line_end && is_space_or_tab(text[s])) ++s;
        std::size_t e = line_end;
        while (e > s && is_space_or_tab(text[e - 1])) --e;
        std::size_t h = e;
        while (h > s && text[h - 1] == '#') --h;
        if (h < e && (h == s || is_space_or_tab(text[h - 1]))) {
          e = h;
          while (e > s && is_space_or_tab(text[e - 1])) --e;
        }
        close_once();
        std::uint32_t n = add_block(Block::Heading, nonspace);
        nodes[n].level = static_cast<std::uint8_t>(hashes);
        lines.emplace_back(s, e, eol_end, 0);
        nodes[n].line_count = 1;
        close_block(n);
        open.pop_back();
        started = consumed = true;
        break;
      }
    }
    if (!indented && (c == '`' || c == '~')) {
      std::size_t i = nonspace;
      while (i < line_end && text[i] == c) ++i;
      std::size_t run = i - nonspace;
      if (run >= 3) {
        std::size_t s = i;
        while (s < line_end && is_space_or_tab(text[s])) ++s;
        std::size_t e = line_end;
        while (e > s && is_space_or_tab(text[e - 1])) --e;
        bool ok = c == '~' || std::memchr(text.data() + s, '`', e - s) == nullptr;
        if (ok) {
          close_once();
          std::uint32_t n = add_block(Block::CodeBlock, nonspace);
          Node& x = nodes[n];
          x.fenced = true;
          x.marker = c;
          x.number = static_cast<std::uint32_t>(run);
          x.indent = static_cast<std::uint32_t>(indent);
          x.set_info(s, e);
          started = consumed = true;
          break;
        }
      }
    }
    if (!indented && c == '<') {
      int type = html_block_start(text, nonspace, line_end, !tip_paragraph, scan_memo_);
      if (type != 0) {
        close_once();
        std::uint32_t n = add_block(Block::HtmlBlock, nonspace);
        nodes[n].level = static_cast<std::uint8_t>(type);
        started = true;
        break;
      }
    }
    if (!indented && matched_paragraph && (c == '=' || c == '-')) {
      std::size_t i = nonspace;
      while (i < line_end && text[i] == c) ++i;
      while (i < line_end && is_space_or_tab(text[i])) ++i;
      if (i == line_end) {
        std::uint32_t para = container;
        if (text[lines[nodes[para].first_line].start] == '[') {
          std::size_t used = extract_definitions(para);
          nodes[para].first_line += static_cast<std::uint32_t>(used);
          nodes[para].line_count -= static_cast<std::uint32_t>(used);
        }
        if (nodes[para].line_count > 0) {
          close_once();
          Node& x = nodes[para];
          x.type = Block::Heading;
          x.level = c == '=' ? 1 : 2;
          x.start = lines[x.first_line].start;
          x.end = x.end_blank = eol_end;
          x.open = false;
          open.pop_back();
          started = consumed = true;
          break;
        }
        // Nothing but definitions: the paragraph is gone and this line stands on its own.
        close_once();
        nodes[para].line_count = 0;
        close_block(para);
        open.pop_back();
        container = open.back();
        matched_paragraph = false;
        tip_paragraph = false;
      }
    }
    if (options.tables && !indented && matched_paragraph && (c == '|' || c == '-' || c == ':') &&
        std::memchr(text.data() + nonspace, '|', line_end - nonspace) != nullptr) {
      std::vector<Alignment>& alignments = alignment_scratch;
      const Line& header = lines[nodes[container].first_line + nodes[container].line_count - 1];
      if (delimiter_row(nonspace, line_end, &alignments) &&
          count_cells(header.start, header.end) == alignments.size()) {
        close_once();
        std::uint32_t para = container;
        std::uint32_t header_line = nodes[para].first_line + nodes[para].line_count - 1;
        std::uint32_t table;
        if (nodes[para].line_count > 1) {
          --nodes[para].line_count;
          close_block(para);
          open.pop_back();
          table = add_block(Block::Table, lines[header_line].start);
          nodes[table].first_line = header_line;
          nodes[table].line_count = 1;
        } else {
          table = para;
          nodes[table].type = Block::Table;
          nodes[table].start = lines[header_line].start;
        }
        nodes[table].end = nodes[table].end_blank = eol_end;
        nodes[table].number = static_cast<std::uint32_t>(table_alignments.size());
        table_alignments.emplace_back(alignment_list.size(), alignments.size());
        alignment_list.insert(alignment_list.end(), alignments.begin(), alignments.end());
        started = consumed = true;
        break;
      }
    }
    if (!indented && (c == '*' || c == '-' || c == '_') && !(c == rule_fail_char && nonspace < rule_fail_at)) {
      std::size_t i = nonspace, count = 0;
      bool ok = true;
      for (; i < line_end; ++i) {
        if (text[i] == c) {
          ++count;
        } else if (!is_space_or_tab(text[i])) {
          ok = false;
          break;
        }
      }
      if (!ok) {
        // Every later start on this line up to i fails at i too ("- - - ... x").
        rule_fail_char = c;
        rule_fail_at = i;
      }
      if (ok && count >= 3) {
        close_once();
        std::uint32_t n = add_block(Block::ThematicBreak, nonspace);
        close_block(n);
        open.pop_back();
        started = consumed = true;
        break;
      }
    }
    if (options.footnotes && !indented && c == '[' && !tip_paragraph && nonspace + 2 < line_end &&
        text[nonspace + 1] == '^') {
      std::size_t i = nonspace + 2;
      while (i < line_end && i - nonspace < 1000 && text[i] != ']' && text[i] != '[' && text[i] != ' ' &&
             text[i] != '\t') {
        ++i;
      }
      if (i > nonspace + 2 && i + 1 < line_end + 1 && i < line_end && text[i] == ']' && i + 1 < line_end &&
          text[i + 1] == ':') {
        std::size_t at = nonspace;
        close_once();
        std::uint32_t n = add_block(Block::FootnoteDefinition, at);
        nodes[n].set_info(nonspace + 2, i);
        footnote_labels.push_back(text.substr(nonspace + 2, i - nonspace - 2));
        pos = i + 2;
        col = nonspace_col + (i + 2 - nonspace);
        partial_tab = false;
        find_nonspace();
        advance_to_nonspace();
        container = n;
        started = true;
        continue;
      }
    }
    if (options.definition_lists && !indented && c == ':' && nonspace + 1 < line_end &&
        is_space_or_tab(text[nonspace + 1])) {
      std::uint32_t term = kNone;
      bool reopen_blank = false;
      if (matched_paragraph) {
        term = container;
      } else if (ct == Block::DefinitionList) {
        term = kNone;
      } else {
        std::uint32_t last = nodes[container].last_child;
        // A paragraph before the resume point that this line would make a term.
        if (last == kNone && nodes[container].prior_children && nodes[container].prior_last_type == Block::Paragraph) {
          resume_broken = true;
        }
        if (last != kNone && nodes[last].type == Block::Paragraph && !nodes[last].open && nodes[container].blank_after &&
            open.back() == container) {
          term = last;
          reopen_blank = true;
        }
      }
      if (term != kNone || ct == Block::DefinitionList) {
        std::size_t at = nonspace;
        close_once();
        std::uint32_t dl;
        if (term != kNone) {
          Node& p = nodes[term];
          if (p.context) resume_broken = true;
          p.moved = true;
          std::uint32_t parent = p.parent;
          if (p.open) {
            p.open = false;
            open.pop_back();
          }
          // The term paragraph leaves its parent; its lines become titles.
          Node& par = nodes[parent];
          par.last_child = p.prev;
          if (p.prev != kNone) {
            nodes[p.prev].next = kNone;
          } else {
            par.first_child = kNone;
          }
          std::uint32_t before = nodes[parent].last_child;
          if (before == kNone && nodes[parent].prior_children &&
              nodes[parent].prior_last_type == Block::DefinitionList) {
            resume_broken = true;
          }
          bool blank_between = nodes[parent].blank_after;
          if (before != kNone && nodes[before].type == Block::DefinitionList) {
            dl = before;
            nodes[dl].open = true;
            open.push_back(dl);
            if (blank_between || ends_with_blank(nodes[dl].last_child)) nodes[dl].loose = true;
          } else {
            nodes[parent].blank_after = false;
            dl = add_block(Block::DefinitionList, nodes[term].start);
          }
          std::uint32_t tl = nodes[term].first_line, tc = nodes[term].line_count;
          for (std::uint32_t k = 0; k < tc; ++k) {
            nodes[dl].blank_after = false;
            std::uint32_t t = add_block(Block::DefinitionListTitle, lines[tl + k].start);
            nodes[t].first_line = tl + k;
            nodes[t].line_count = 1;
            nodes[t].end = nodes[t].end_blank = lines[tl + k].eol_end();
            nodes[t].open = false;
            open.pop_back();
          }
          if (reopen_blank) nodes[dl].loose = true;
        } else {
          dl = container;
        }
        std::uint32_t d = add_block(Block::DefinitionListDefinition, at);
        nodes[d].indent = static_cast<std::uint32_t>(nonspace_col - cont_col + 2);
        advance_to_nonspace();
        advance(2, true);
        container = d;
        started = true;
        continue;
      }
    }
    // List items.
    {
      std::size_t i = nonspace;
      bool ordered = false, ok = false;
      char marker = 0;
      std::uint64_t number = 0;
      if (c == '-' || c == '+' || c == '*') {
        marker = c;
        ++i;
        ok = true;
      } else if (is_ascii_digit(c)) {
        std::size_t digits = 0;
        while (i < line_end && is_ascii_digit(text[i]) && digits < 10) {
          number = number * 10 + static_cast<std::uint64_t>(text[i] - '0');
          ++i;
          ++digits;
        }
        if (digits <= 9 && i < line_end && (text[i] == '.' || text[i] == ')')) {
          marker = text[i];
          ordered = true;
          ++i;
          ok = true;
        }
      }
      if (indented) ok = false;
      if (ok && i < line_end && !is_space_or_tab(text[i])) ok = false;
      if (ok) {
        std::size_t marker_start = nonspace, marker_col = nonspace_col;
        std::size_t width = i - nonspace;
        std::size_t save_pos = pos, save_col = col;
        bool save_partial = partial_tab;
        pos = i;
        col = marker_col + width;
        partial_tab = false;
        find_nonspace();
        bool empty = blank;
        if (matched_paragraph && (empty || (ordered && number != 1))) {
          pos = save_pos;
          col = save_col;
          partial_tab = save_partial;
          ok = false;
        } else {
          std::size_t spaces;
          if (empty) {
            spaces = 1;
            advance_to_nonspace();
          } else if (indent >= 5) {
            spaces = 1;
            advance(1, true);
          } else {
            spaces = indent;
            advance_to_nonspace();
          }
          close_once();
          std::uint32_t top = open.back();
          const Node& t = nodes[top];
          if (!(t.type == Block::List && t.ordered == ordered && t.marker == marker)) {
            std::uint32_t list = add_block(Block::List, marker_start);
            nodes[list].ordered = ordered;
            nodes[list].marker = marker;
            nodes[list].number = static_cast<std::uint32_t>(number);
          }
          std::uint32_t item = add_block(Block::Item, marker_start);
          nodes[item].indent = static_cast<std::uint32_t>(marker_col - cont_col + width + spaces);
          container = item;
          started = true;
          continue;
        }
      }
    }
    if (indented && !tip_paragraph && nodes[tip].type != Block::Table) {
      advance(4, true);
      close_once();
      add_block(Block::CodeBlock, nonspace);
      started = true;
      break;
    }
    break;
  }
  find_nonspace();
  if (!started && !all_matched && tip_paragraph && !blank) {
    // A lazy continuation line: the unmatched blocks stay open.
    add_line(tip, nonspace, 0);
    // One that starts with a letter stays the paragraph's whatever follows on it.
    if (lines.back().eol_length == 0 && !is_ascii_alpha(text[nonspace])) {
      lazy_tail_leaf = tip;
      lazy_tail_start = lines.back().start;
    }
    return;
  }
  close_once();
  if (consumed) {
    for (std::uint32_t n : dirty) {
      if (nodes[n].open) nodes[n].blank_after = false;
    }
    dirty.clear();
    return;
  }
  tip = open.back();
  Node& t = nodes[tip];
  if (blank) {
    if (t.type == Block::CodeBlock) {
      add_line(tip, pos, partial_tab ? static_cast<std::uint32_t>(4 - (col % 4)) : 0);
      if (partial_tab) lines.back().start = pos + 1;
    } else if (t.type == Block::HtmlBlock) {
      add_line(tip, pos, 0);
    }
    Node& x = nodes[open.back()];
    bool opened_here = x.opened_line == line_number && x.type == Block::Item;
    if (!opened_here && x.type != Block::BlockQuote && !(x.type == Block::CodeBlock && x.fenced)) {
      if (x.type != Block::CodeBlock || x.line_count > 0) {
        x.blank_after = true;
        dirty.push_back(open.back());
      }
    }
    return;
  }
  switch (t.type) {
    case Block::CodeBlock: {
      std::uint32_t spaces = partial_tab ? static_cast<std::uint32_t>(4 - (col % 4)) : 0;
      add_line(tip, partial_tab ? pos + 1 : pos, spaces);
      break;
    }
    case Block::HtmlBlock: {
      add_line(tip, pos, 0);
      if (html_block_ends(text.substr(pos, line_end - pos), nodes[tip].level)) {
        close_block(tip);
        open.pop_back();
      }
      break;
    }
    case Block::Paragraph:
    case Block::Table:
      add_line(tip, nonspace, 0);
      break;
    default: {
      std::uint32_t n = add_block(Block::Paragraph, nonspace);
      add_line(n, nonspace, 0);
      break;
    }
  }
  for (std::uint32_t n : dirty) {
    if (nodes[n].open) nodes[n].blank_after = false;
  }
  dirty.clear();
}

bool Parser::Impl::parse_metadata() {
  // Front matter: at byte 0 only, a fence line, then a body closed by its fence; unclosed, the
  // text is read as markdown.
  auto line_at = [&](std::size_t at, std::size_t& end, std::size_t& next) {
    const char* nl = static_cast<const char*>(std::memchr(text.data() + at, '\n', text.size() - at));
    next = nl ? static_cast<std::size_t>(nl - text.data()) + 1 : text.size();
    end = nl ? next - 1 : text.size();
    if (end > at && text[end - 1] == '\r') --end;
  };
  auto is_fence = [&](std::size_t at, std::size_t end, char c) {
    if (end - at < 3 || text[at] != c || text[at + 1] != c || text[at + 2] != c) return false;
    for (std::size_t i = at + 3; i < end; ++i) {
      if (!is_space_or_tab(text[i])) return false;
    }
    return true;
  };
  std::size_t end = 0, next = 0;
  line_at(0, end, next);
  char fence = 0;
  if (options.yaml_metadata && is_fence(0, end, '-')) fence = '-';
  if (options.plus_metadata && is_fence(0, end, '+')) fence = '+';
  if (fence == 0 || next >= text.size()) return false;
  std::size_t body = next;
  std::size_t second_end = 0, second_next = 0;
  line_at(body, second_end, second_next);
  if (fence == '-') {
    bool nonblank = false;
    for (std::size_t i = body; i < second_end; ++i) nonblank = nonblank || !is_space_or_tab(text[i]);
    if (!nonblank) return false;
  }
  for (std::size_t at = body; at < text.size();) {
    line_at(at, end, next);
    if (is_fence(at, end, fence) || (fence == '-' && is_fence(at, end, '.'))) {
      auto n = static_cast<std::uint32_t>(nodes.size());
      nodes.emplace_back();
      Node& x = nodes.back();
      x.type = Block::Metadata;
      x.open = false;
      x.parent = 0;
      x.metadata = fence == '-' ? MetadataKind::Yaml : MetadataKind::Pluses;
      x.start = 0;
      x.end = x.end_blank = next;
      x.first_line = static_cast<std::uint32_t>(lines.size());
      x.line_count = at > body ? 1 : 0;
      if (at > body) lines.emplace_back(body, at, at, 0);
      nodes[0].first_child = nodes[0].last_child = n;
      begin = next;
      return true;
    }
    at = next;
  }
  return false;
}

void Parser::Impl::parse_blocks() {
  nodes.emplace_back();
  nodes[0].type = Block::Document;
  nodes[0].start = begin;
  open.push_back(0);
  if (from) {
    build_context();
  } else if (begin == 0 && (options.yaml_metadata || options.plus_metadata) && !text.empty()) {
    parse_metadata();
  }
  const char* data = text.data();
  std::size_t size = text.size();
  std::size_t at = begin;
  // Resumed inside a long line's content: no line ending stands before that place.
  std::size_t skip = from ? std::clamp(from_line_scan_from, at, size) : at;
  // Most texts have no carriage return at all: then one search per line finds its end.
  const bool any_cr = skip < size && std::memchr(data + skip, '\r', size - skip) != nullptr;
  // The first line feed at or after the last search's start (`size`: none), kept while lines of
  // lone CRs end before it: searched again per line, a text of them would be read once a line.
  std::size_t next_nl = 0;
  bool nl_known = false;
  while (at < size) {
    // A line ends at "\n", "\r\n" or a lone "\r".
    const std::size_t look = std::max(at, skip);
    if (!nl_known || next_nl < look) {
      const char* nl = static_cast<const char*>(std::memchr(data + look, '\n', size - look));
      next_nl = nl ? static_cast<std::size_t>(nl - data) : size;
      nl_known = true;
      xstd::count_work(next_nl - look);
    }
    const std::size_t stop = next_nl;
    const void* cr = any_cr ? std::memchr(data + look, '\r', stop - look) : nullptr;
    if (any_cr) xstd::count_work((cr ? static_cast<const char*>(cr) - data : stop) - look);
    if (cr) {
      std::size_t r = static_cast<std::size_t>(static_cast<const char*>(cr) - data);
      line_end = r;
      eol_end = r + 1 < size && data[r + 1] == '\n' ? r + 2 : r + 1;
    } else {
      line_end = stop;
      eol_end = stop < size ? stop + 1 : size;
    }
    line_start = at;
    const std::size_t captured = ring_count;
    if (track_resume) capture(at);
    process_line();
    // A carriage return that ends the text may still be followed by its line feed.
    if (ring_count != captured) settle_capture(ring[captured % kRing], eol_end > line_end && data[eol_end - 1] == '\n');
    ++line_number;
    at = eol_end;
  }
  if (track_resume) {
    // After a last complete line, the next line's start is a point too.
    if (size > begin && data[size - 1] == '\n') {
      const std::size_t captured = ring_count;
      capture(size);
      if (ring_count != captured) settle_capture(ring[captured % kRing], true);
    }
    if (nodes[open.back()].type == Block::Paragraph) track_leaf = open.back();
  }
  while (open.size() > 1) {
    close_block(open.back());
    open.pop_back();
  }
  if (from) check_context();
  if (track_resume) choose_points();
}

// ---- resume points ----

namespace {

// The longest paragraph line that is read again per delta rather than hold a point while it may
// still become a table's head.
constexpr std::size_t kHeadLineBytes = 512;

// Whether the paragraph whose text starts at `at` may still begin with a link reference
// definition: it starts with "[" and the label's end is not yet followed by anything but ":".
bool may_define(std::string_view text, std::size_t at) {
  if (at >= text.size() || text[at] != '[') return false;
  for (std::size_t i = at + 1; i < text.size() && i - at <= 1001; ++i) {
    const char c = text[i];
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      return false;
    } else if (c == ']') {
      return i + 1 >= text.size() || text[i + 1] == ':';
    }
  }
  return at + 1001 >= text.size();
}

}  // namespace

void Parser::Impl::capture(std::size_t at) {
  // Deep nesting is left to the points around it; the text's start is no point where front
  // matter may open there (it is read there alone): a fence's first two bytes are the same.
  if (open.size() > 33 ||
      (at == 0 && !text.empty() && (text[0] == '-' || text[0] == '+') && (text.size() < 2 || text[1] == text[0]))) {
    return;
  }
  // Resumed inside a paragraph's content: a point before that place is behind this parse.
  if (from && from_inline_from != SIZE_MAX && at <= from_inline_from) return;
  bool definition_list = false;
  for (std::size_t k = 1; k < open.size(); ++k) {
    const Block t = nodes[open[k]].type;
    const bool tip = k + 1 == open.size();
    if (t == Block::BlockQuote || t == Block::List || t == Block::Item || t == Block::FootnoteDefinition ||
        t == Block::DefinitionListDefinition) {
      continue;
    }
    if (t == Block::DefinitionList) {
      definition_list = true;
      continue;
    }
    // An HTML block's lines are read one by one: a later line only adds to it or ends it.
    if (tip && (t == Block::Paragraph || t == Block::Table || t == Block::HtmlBlock)) continue;
    return;
  }
  ResumeState& r = ring[ring_count % kRing];
  ++ring_count;
  r.kind = ResumeState::Kind::Invalid;
  r.start = at;
  r.definition_list = definition_list;
  r.chain.clear();
  r.dirty.clear();
  r.alignments.clear();
  r.links = link_order.size();
  r.footnotes = footnote_labels.size();
  r.inline_from = SIZE_MAX;
  r.inline_open = 0;
  r.new_paragraph = false;
  r.paragraph_start = 0;
  r.line_scan_from = at;
  r.opened.clear();
  r.opened_shown.clear();
  r.nested_paragraph = kNone;
  r.cells_done = 0;
  r.cells_from = at;
  r.nodes_before = nodes.size();
  r.paragraph = r.table = kNone;
  for (std::uint32_t n : open) {
    const std::size_t k = r.chain.size();
    Node& x = r.chain.emplace_back(nodes[n]);
    if (x.last_child != kNone && (k + 1 == open.size() || open[k + 1] != x.last_child)) {
      x.prior_children = true;
      x.prior_last_blank = ends_with_blank(x.last_child);
      x.prior_last_type = nodes[x.last_child].type;
      // A container ends where its last child does; a resumed parse no longer has the children
      // before the point (a lazy line may have taken a paragraph past the container's own end).
      if (x.type == Block::BlockQuote || x.type == Block::Item || x.type == Block::FootnoteDefinition ||
          x.type == Block::DefinitionList || x.type == Block::DefinitionListDefinition) {
        x.end = std::max(x.end, nodes[x.last_child].end);
      }
    }
    // The original's place in this parse, to tell its events apart.
    x.tag = n;
    r.dirty.push_back(std::find(dirty.begin(), dirty.end(), n) != dirty.end() ? 1 : 0);
  }
  const std::uint32_t tip = open.back();
  const Node& t = nodes[tip];
  if (t.type == Block::Paragraph) {
    r.paragraph = tip;
    r.paragraph_lines = t.line_count;
    r.paragraph_line = lines[t.first_line + t.line_count - 1];
    // A paragraph resumed at a point starts before its first line here, and held no definition.
    if (!t.context && may_define(text, lines[t.first_line].start)) r.paragraph = kNone;  // stays Invalid
    r.kind = ResumeState::Kind::Invalid;  // settled once the line is read
  } else if (t.type == Block::Table) {
    r.table = tip;
    const auto [first, count] = table_alignments[t.number];
    r.alignments.assign(alignment_list.begin() + static_cast<std::ptrdiff_t>(first),
                        alignment_list.begin() + static_cast<std::ptrdiff_t>(first + count));
    r.kind = ResumeState::Kind::Container;
  } else {
    r.kind = ResumeState::Kind::Container;
  }
}

void Parser::Impl::settle_capture(ResumeState& r, bool complete) {
  const std::uint32_t tip = r.chain.back().tag;
  if (r.kind == ResumeState::Kind::Container) {
    // A paragraph that this line opens right in the tip may hold the point of its inline content.
    if (nodes.size() > r.nodes_before && nodes[r.nodes_before].type == Block::Paragraph &&
        nodes[r.nodes_before].parent == tip && nodes[r.nodes_before].line_count > 0) {
      r.paragraph = static_cast<std::uint32_t>(r.nodes_before);
      r.paragraph_start = lines[nodes[r.paragraph].first_line].start;
    }
  } else if (r.paragraph != kNone) {
    const Node& p = nodes[r.paragraph];
    if (p.type != Block::Paragraph || p.moved) {
      r.paragraph = kNone;
    } else if (p.line_count == r.paragraph_lines + 1 && lines[p.first_line + p.line_count - 1].eol_end() == eol_end) {
      r.kind = ResumeState::Kind::ContinuedParagraph;
      r.paragraph_line_ix = p.first_line + p.line_count - 1;
    } else if (p.line_count == r.paragraph_lines && !p.open && (complete || nodes.size() > r.nodes_before)) {
      // Closed by this line: a complete one, or one that opened a block (an item's marker), which
      // more bytes of it do not undo; should they, the parse resumed here sees the paragraph
      // gain the line.
      r.kind = ResumeState::Kind::ClosedParagraph;
    }
  }
  if (r.kind == ResumeState::Kind::Container || r.kind == ResumeState::Kind::ClosedParagraph) settle_nested(r);
  if (r.kind != ResumeState::Kind::Invalid &&
      (r.chain.size() == 1 || (r.chain.size() == 2 && r.kind == ResumeState::Kind::ClosedParagraph))) {
    top = r;
    has_top = true;
  }
}

namespace {

// Whether a block's looseness hides its items' paragraphs: the events before a point show it as
// it was there, which a later line may change.
bool shows_looseness(Block t) { return t == Block::List || t == Block::DefinitionList; }

// What the events of a block that a point's line opened show that later lines may change.
std::uint8_t shown(const Node& x) {
  return static_cast<std::uint8_t>((x.type == Block::List && x.loose ? 1 : 0) | (static_cast<unsigned>(x.alert) << 1));
}

}  // namespace

void Parser::Impl::settle_nested(ResumeState& r) {
  // The blocks this line made: quotes, lists and items, each inside the one before, around the
  // paragraph that is made last and stays open; the first hangs from a block of the chain, and
  // those of the chain after it were closed by this line.
  // A paragraph alone may hang from a block before the tip too: a line that closes a list after
  // a blank (a paragraph after the list) opens nothing else.
  const std::size_t first = r.nodes_before;
  if (nodes.size() < first + 1) return;
  const auto last = static_cast<std::uint32_t>(nodes.size() - 1);
  const Node& p = nodes[last];
  if (p.type != Block::Paragraph || !p.open || p.line_count != 1 || open.back() != last) return;
  for (std::size_t k = first; k < last; ++k) {
    const Block t = nodes[k].type;
    if (t != Block::BlockQuote && t != Block::List && t != Block::Item) return;
    if (nodes[k + 1].parent != k) return;
  }
  std::size_t cut = 0;
  while (cut < r.chain.size() && r.chain[cut].tag != nodes[first].parent) ++cut;
  if (cut == r.chain.size()) return;
  ++cut;
  // A paragraph alone in the tip is the Container point's own.
  if (first == last && cut == r.chain.size()) return;
  r.nested_paragraph = last;
  r.nested_cut = cut;
  r.nested_start = lines[p.first_line].start;
  for (std::size_t k = first; k < last; ++k) r.opened.push_back(nodes[k].type);
  if (cut < r.chain.size()) {
    const std::uint32_t closed = r.chain[cut].tag;
    r.nested_prior_blank = ends_with_blank(closed);
    r.nested_prior_type = nodes[closed].type;
  }
}

bool Parser::Impl::still_valid(const ResumeState& r) const {
  switch (r.kind) {
    case ResumeState::Kind::Invalid: return false;
    case ResumeState::Kind::Container: return true;
    case ResumeState::Kind::ClosedParagraph:
    case ResumeState::Kind::ContinuedParagraph: {
      const Node& p = nodes[r.paragraph];
      if (p.type != Block::Paragraph || p.moved) return false;
      if (r.kind == ResumeState::Kind::ClosedParagraph) return p.line_count == r.paragraph_lines;
      return r.paragraph_line_ix >= p.first_line && r.paragraph_line_ix < p.first_line + p.line_count;
    }
  }
  return false;
}

std::shared_ptr<ResumeState> Parser::Impl::new_point(const ResumeState& r) {
  for (std::shared_ptr<ResumeState>& p : point_pool) {
    if (p.use_count() == 1) {
      *p = r;
      return p;
    }
  }
  auto p = std::make_shared<ResumeState>(r);
  if (point_pool.size() < 8) point_pool.push_back(p);
  return p;
}

std::shared_ptr<ResumeState> Parser::Impl::take_point(ResumeState& r) {
  for (std::shared_ptr<ResumeState>& p : point_pool) {
    if (p.use_count() == 1) {
      // The entry keeps the lists of the copy it leaves, to be filled again by a later line.
      swap(*p, r);
      return p;
    }
  }
  return new_point(r);
}

void Parser::Impl::choose_points() {
  auto point = [&](const ResumeState& r) {
    auto out = new_point(r);
    // The lists as the events before the point show them.
    for (Node& x : out->chain) {
      if (shows_looseness(x.type)) x.shown_loose = nodes[x.tag].loose;
    }
    return out;
  };
  deep_point.reset();
  top_point.reset();
  deep_moved = false;
  deep_from_ring = SIZE_MAX;
  for (std::size_t k = 0; k < std::min(ring_count, kRing); ++k) {
    ResumeState& r = ring[(ring_count - 1 - k) % kRing];
    if (r.kind != ResumeState::Kind::ContinuedParagraph && still_valid(r)) {
      // A table's point may still gain its row's cells below: only one of no table is kept as is,
      // and stands for its ring entry from here on (which it takes over instead of copying).
      if (r.table != kNone) {
        deep_point = point(r);
        break;
      }
      deep_from_ring = ring_count - 1 - k;
      deep_point = take_point(r);
      for (Node& x : deep_point->chain) {
        if (shows_looseness(x.type)) x.shown_loose = nodes[x.tag].loose;
      }
      break;
    }
  }
  if (has_top && still_valid(top)) top_point = point(top);
  if (!deep_point) deep_point = top_point;
  if (deep_point && deep_point != top_point) table_row_point(*deep_point);
  // Resumed after the first cells of a table's last row, whose events this parse does not make
  // again: a point at that row's start with fewer of them (its line has ended since) lies behind
  // the parse. The point it resumed from serves on.
  if (deep_point && from && from->cells_done > 0 && deep_point->start == from->start &&
      deep_point->cells_done < from->cells_done) {
    deep_point.reset();
    deep_from_ring = SIZE_MAX;
  }
}

void Parser::Impl::table_row_point(ResumeState& r) {
  // A row still arriving on the text's last line: the cells its pipes closed are what they will
  // stay (a later byte only reads after the pipe), each a leaf of its own.
  if (r.table == kNone || r.inline_from != SIZE_MAX || nodes[r.table].type != Block::Table) return;
  const Node& t = nodes[r.table];
  if (t.last_child == kNone) return;
  // The last row: made by the walk later, as the rows after the first.
  std::size_t row_start = nodes[t.last_child].start, row_end = nodes[t.last_child].end;
  if (auto it = table_rows.find(r.table); it != table_rows.end()) {
    row_start = lines[it->second.end - 1].start;
    row_end = lines[it->second.end - 1].eol_end();
  }
  if (row_start < r.start || row_end != text.size()) return;
  std::size_t i = row_start, end = text.size();
  if (std::memchr(text.data() + r.start, '\n', end - r.start) || std::memchr(text.data() + r.start, '\r', end - r.start)) {
    return;
  }
  r.cells_done = closed_cells(text, i, end, static_cast<std::uint32_t>(table_alignments[t.number].second), &r.cells_from);
}

bool Parser::Impl::may_become_delimiter_row(const Line& line) const {
  // A line still arriving after a paragraph's line may yet make that line a table's head: a point
  // on it would only fail once the row is complete.
  if (!options.tables || line.end != text.size()) return false;
  for (std::size_t i = line.start; i < line.end; ++i) {
    const char c = text[i];
    if (c != '|' && c != '-' && c != ':' && c != ' ' && c != '\t') return false;
  }
  return true;
}

void Parser::Impl::choose_inline_point(std::size_t b, std::uint64_t open) {
  const Node& p = nodes[track_leaf];
  if (p.type != Block::Paragraph || p.moved || (!p.context && may_define(text, lines[p.first_line].start))) return;
  // A place on a last line that may still become a delimiter row: the line before it would be a
  // table's head, and the paragraph would end before it.
  const Line& last = lines[p.first_line + p.line_count - 1];
  if (p.line_count > 1 && b >= last.start && may_become_delimiter_row(last)) return;
  // A paragraph's only line, short and with a pipe: most likely a table's head, once a delimiter
  // row follows. A point in it would fail then, after the markups before it went to the store; the
  // point before the line costs a re-read of it only.
  if (options.tables && p.line_count == 1) {
    const Line& head = lines[p.first_line];
    if (head.end - head.start <= kHeadLineBytes && std::memchr(text.data() + head.start, '|', head.end - head.start)) {
      return;
    }
  }
  for (std::size_t k = 0; k < std::min(ring_count, kRing); ++k) {
    // The entry the deep point took over is read there.
    const ResumeState& r =
        ring_count - 1 - k == deep_from_ring && deep_point ? *deep_point : ring[(ring_count - 1 - k) % kRing];
    if (deep_point && r.start < deep_point->start) break;
    bool fits = false, nested = false;
    if (r.kind == ResumeState::Kind::ContinuedParagraph && r.paragraph == track_leaf && still_valid(r)) {
      fits = b >= lines[r.paragraph_line_ix].start;
    } else if (r.kind == ResumeState::Kind::Container && r.paragraph == track_leaf) {
      fits = b > r.paragraph_start && lines[p.first_line].start == r.paragraph_start;
    } else if (r.nested_paragraph == track_leaf) {
      fits = nested = b > r.nested_start && lines[p.first_line].start == r.nested_start;
    }
    if (!fits) continue;
    // The deep point copied this same entry and no one else holds it yet (only the pool may): filled
    // over, not copied again.
    const bool same_copy = ring_count - 1 - k == deep_from_ring && deep_point && deep_point != top_point &&
                           deep_point.use_count() ==
                               1 + std::count(point_pool.begin(), point_pool.end(), deep_point);
    // Read before `out` changes: it may be the state `r` is.
    const std::size_t chain_size = r.chain.size();
    auto out = same_copy ? deep_point : new_point(r);
    deep_from_ring = SIZE_MAX;
    if (nested) {
      // Only the blocks that the paragraph's own blocks hang from go on; the line makes the rest
      // again, and a parse from it tells whether they are still the same.
      out->chain.resize(r.nested_cut);
      out->dirty.resize(r.nested_cut);
      if (out->definition_list) {
        out->definition_list = std::any_of(out->chain.begin(), out->chain.end(),
                                           [](const Node& x) { return x.type == Block::DefinitionList; });
      }
      if (r.nested_cut < chain_size) {
        Node& tip = out->chain.back();
        tip.prior_children = true;
        tip.prior_last_blank = r.nested_prior_blank;
        tip.prior_last_type = r.nested_prior_type;
      }
      out->opened_shown.clear();
      for (std::size_t k = r.nodes_before; k < r.nested_paragraph; ++k) out->opened_shown.push_back(shown(nodes[k]));
      out->kind = ResumeState::Kind::Container;
      out->paragraph = out->table = kNone;
      out->alignments.clear();
      out->paragraph_start = r.nested_start;
    } else {
      out->opened.clear();
      out->opened_shown.clear();
    }
    for (Node& x : out->chain) {
      if (shows_looseness(x.type)) x.shown_loose = nodes[x.tag].loose;
    }
    out->inline_from = b;
    out->inline_open = open;
    out->new_paragraph = nested || r.kind == ResumeState::Kind::Container;
    const Line& line = lines[out->new_paragraph ? p.first_line : r.paragraph_line_ix];
    out->line_scan_from = b <= line.end ? b : r.start;
    deep_point = std::move(out);
    deep_moved = false;
    deep_passed = false;
    return;
  }
  // Resumed inside this paragraph's content: the same blocks, a later place in it.
  // The point shares that point's state (its blocks are the same), with its own place: a delta in a
  // long paragraph copies no state. Nothing writes to a state once a parse has handed it out.
  const ResumeState* f = from_state.get();
  if (!f || from_inline_from == SIZE_MAX || b <= from_inline_from || (deep_point && deep_point->start > f->start)) {
    return;
  }
  const std::uint32_t expected =
      static_cast<std::uint32_t>(f->new_paragraph ? f->chain.size() + f->opened.size() : f->chain.size() - 1);
  if (track_leaf != expected) return;
  // The same line as before when the last place was on it and this one is too.
  std::size_t line_scan_from = from_line_scan_from;
  if (line_scan_from != f->start) {
    const Line& line = lines[f->new_paragraph ? nodes[track_leaf].first_line : nodes[track_leaf].first_line + 1];
    line_scan_from = b <= line.end ? b : f->start;
  }
  deep_point = std::const_pointer_cast<ResumeState>(from_state);
  deep_from_ring = SIZE_MAX;
  deep_moved = true;
  deep_inline_from = b;
  deep_line_scan_from = line_scan_from;
  deep_inline_open = open;
  deep_passed = false;
}

void Parser::Impl::build_context() {
  const ResumeState& r = *from;
  Node& doc = nodes[0];
  doc.blank_after = r.chain[0].blank_after;
  doc.prior_children = r.chain[0].prior_children;
  doc.prior_last_blank = r.chain[0].prior_last_blank;
  doc.prior_last_type = r.chain[0].prior_last_type;
  doc.context = true;
  if (r.dirty[0]) dirty.push_back(0);
  for (std::size_t k = 1; k < r.chain.size(); ++k) {
    const auto n = static_cast<std::uint32_t>(nodes.size());
    // Copied once, where it stays, and set up there.
    Node& x = nodes.emplace_back(r.chain[k]);
    x.parent = n - 1;
    x.prev = x.next = x.first_child = x.last_child = kNone;
    x.tag = kNone;
    x.context = true;
    x.skip_start = x.moved = x.hidden = false;
    x.open = true;
    x.opened_line = UINT32_MAX;
    x.first_line = static_cast<std::uint32_t>(lines.size());
    x.line_count = 0;
    if (x.type == Block::Paragraph) {
      lines.push_back(r.paragraph_line);
      x.line_count = 1;
    } else if (x.type == Block::DefinitionList) {
      x.number = 0;  // its children before the point are not this parse's
    } else if (x.type == Block::Table) {
      x.number = static_cast<std::uint32_t>(table_alignments.size());
      table_alignments.emplace_back(alignment_list.size(), r.alignments.size());
      alignment_list.insert(alignment_list.end(), r.alignments.begin(), r.alignments.end());
    }
    if (k + 1 < r.chain.size()) {
      // Its last child is the next open block: what it had before that reads as nothing.
      x.prior_children = false;
    }
    nodes[n - 1].first_child = nodes[n - 1].last_child = n;
    open.push_back(n);
    if (r.dirty[k]) dirty.push_back(n);
  }
}

void Parser::Impl::check_context() {
  const ResumeState& r = *from;
  for (std::size_t k = 1; k < r.chain.size(); ++k) {
    if (shows_looseness(r.chain[k].type) && nodes[k].loose != r.chain[k].shown_loose) resume_broken = true;
  }
  const auto tip = static_cast<std::uint32_t>(r.chain.size() - 1);
  const bool paragraph_tip = r.chain.back().type == Block::Paragraph;
  if (paragraph_tip) {
    const Node& p = nodes[tip];
    if (p.type != Block::Paragraph || p.moved) {
      resume_broken = true;
    } else if (from_inline_from == SIZE_MAX) {
      if (p.line_count != 1) resume_broken = true;
    } else if (p.line_count < 2 || from_inline_from < lines[p.first_line + 1].start ||
               from_inline_from > lines[p.first_line + p.line_count - 1].eol_end()) {
      resume_broken = true;
    }
  }
  if (from_inline_from != SIZE_MAX && r.new_paragraph) {
    // The blocks the point's line opened around its paragraph, made again by this parse: the
    // same ones, their starts read before the point.
    std::uint32_t parent = tip, first = tip + 1;
    bool same = true;
    for (std::size_t k = 0; k < r.opened.size(); ++k) {
      if (first >= nodes.size() || nodes[first].type != r.opened[k] || nodes[first].parent != parent ||
          shown(nodes[first]) != r.opened_shown[k]) {
        same = false;
        break;
      }
      parent = first++;
    }
    if (!same || paragraph_tip || first >= nodes.size() || nodes[first].type != Block::Paragraph || nodes[first].moved ||
        nodes[first].parent != parent || nodes[first].line_count == 0 ||
        lines[nodes[first].first_line].start != r.paragraph_start ||
        from_inline_from > lines[nodes[first].first_line + nodes[first].line_count - 1].eol_end()) {
      resume_broken = true;
    } else {
      for (std::uint32_t k = tip + 1; k <= first; ++k) nodes[k].skip_start = true;
    }
  }
}

}  // namespace xcommonmark
