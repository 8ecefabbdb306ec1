// The public parser and the walk over the block tree that yields events: a block's start, its
// content (inline events, code lines, HTML lines) or children, then its end. The walk keeps no
// stack: parent links lead back up, so nesting depth costs nothing.
#include "xcommonmark/parser.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "xcommonmark/chars.h"
#include "xcommonmark/internal.h"
#include "xstd/work_count.h"

namespace xcommonmark {

using namespace detail;

Options Options::all() {
  Options o;
  o.tables = o.footnotes = o.strikethrough = o.task_lists = o.smart_punctuation = o.heading_attributes = true;
  o.yaml_metadata = o.plus_metadata = o.math = o.alerts = o.definition_lists = true;
  return o;
}

namespace {
constexpr std::size_t kChunk = 64 * 1024;
constexpr std::string_view kSpaces = "    ";
}  // namespace

std::string_view Parser::Impl::own(std::string_view s) {
  if (s.empty()) return {};
  if (chunks.empty() || chunk_used + s.size() > chunks[chunk_index].size) {
    // The next chunk that fits, or a new one; chunks never move, so views stay valid.
    ++chunk_index;
    if (chunks.empty()) chunk_index = 0;
    while (chunk_index < chunks.size() && chunks[chunk_index].size < s.size()) ++chunk_index;
    if (chunk_index >= chunks.size()) {
      std::size_t size = std::max(kChunk, s.size());
      chunks.push_back({std::make_unique_for_overwrite<char[]>(size), size});
      chunk_index = chunks.size() - 1;
    }
    chunk_used = 0;
  }
  char* at = chunks[chunk_index].data.get() + chunk_used;
  std::memcpy(at, s.data(), s.size());
  chunk_used += s.size();
  return {at, s.size()};
}

std::string& Parser::Impl::scratch_string() {
  scratch_text.clear();
  return scratch_text;
}

void Parser::Impl::reset(std::string_view new_text, Options new_options, std::size_t start, const Definitions* before,
                         const ResumeState* context, std::size_t log_links, std::size_t log_footnotes) {
  text = new_text;
  options = new_options;
  from = context;
  if (context) start = context->start;
  begin = std::min(start, text.size());
  resume_broken = false;
  ring_count = 0;
  has_top = false;
  deep_point.reset();
  top_point.reset();
  deep_moved = false;
  deep_passed = top_passed = false;
  track_leaf = kNone;
  lazy_tail_leaf = kNone;
  track_buf = track_event_buf = SIZE_MAX;
  leaf_done = false;
  if (!context) {
    from_inline_from = SIZE_MAX;
    from_inline_open = 0;
  }
  context_inline_from = from_inline_from;
  chunk_index = 0;
  chunk_used = 0;
  nodes.clear();
  refill_row = false;
  lines.clear();
  open.clear();
  dirty.clear();
  table_alignments.clear();
  alignment_list.clear();
  // Most texts left none of these: a stream's parses then walk none of their clearing code.
  if (!table_rows.empty() || !heading_classes.empty() || !heading_attributes.empty() || !heading_info.empty()) {
    [[unlikely]] clear_rare_blocks();
  }
  tags.clear();
  label_lookups.clear();
  line_number = 0;
  nonspace_pos = nonspace_line = SIZE_MAX;
  // Its positions are those of the last text: a failed scan there says nothing of this one.
  scan_memo_.clear();
  if (log_links != SIZE_MAX) {
    carry_log(*before, log_links, log_footnotes);
  } else {
    carry_definitions(before);
  }
  // The table depends on three options only: a stream's parses, all with the same ones, fill it once.
  const int special_for = (options.strikethrough ? 1 : 0) | (options.math ? 2 : 0) | (options.smart_punctuation ? 4 : 0);
  if (special_for != special_bytes_for) {
    special_bytes_for = special_for;
    special_bytes.fill(false);
    for (unsigned char c : std::string_view("\n\r\\`*_[]!<&", 11)) special_bytes[c] = true;
    special_bytes[0] = true;
    if (options.strikethrough) special_bytes['~'] = true;
    if (options.math) special_bytes['$'] = true;
    if (options.smart_punctuation) {
      for (unsigned char c : std::string_view("'\".-")) special_bytes[c] = true;
    }
  }
  parse_blocks();
  from = nullptr;  // the caller's: read by the block pass alone
  current = nodes[0].first_child;
  phase = current == kNone ? Phase::Done : Phase::Enter;
}

void Parser::Impl::clear_rare_blocks() {
  table_rows.clear();
  heading_classes.clear();
  heading_attributes.clear();
  heading_info.clear();
}

void Parser::Impl::carry_definitions(const Definitions* before) {
  if (carried_log) [[unlikely]] forget_log();
  // None handed in and none left from the last text (most texts): nothing to keep or drop.
  if ((!before || (before->links.empty() && before->footnotes.empty())) && link_order.empty() &&
      footnote_labels.empty()) {
    carried_links = carried_footnotes = 0;
    carried_known = false;
    return;
  }
  // The same definitions as the last parse was handed (a stream's deltas after its last
  // definition): the table keeps them, and drops only the ones that text added itself. Its keys
  // still view that text's storage here, before anything is written to it again.
  if (before && carried_known) xstd::count_work(before->links.size() + before->footnotes.size());  // compared
  if (before && carried_known && before->footnotes == carried.footnotes && before->links == carried.links) {
    for (std::size_t i = carried_links; i < link_order.size(); ++i) link_definitions.erase(link_order[i]);
    link_order.resize(carried_links);
    footnote_labels.resize(carried_footnotes);
    return;
  }
  link_definitions.clear();
  link_order.clear();
  footnote_labels.clear();
  carried_links = carried_footnotes = 0;
  carried_known = before != nullptr;
  if (!before) return;
  // Copied once into storage of their own, which later parses of the same set read too.
  carried = *before;
  xstd::count_work(carried.links.size() + carried.footnotes.size());
  for (const Definitions::Link& l : carried.links) {
    std::string_view key = l.label;
    if (key.empty() || link_definitions.count(key)) continue;
    link_definitions.emplace(key, LinkDefinition{l.destination, l.title, true});
    link_order.push_back(key);
  }
  for (const std::string& f : carried.footnotes) footnote_labels.push_back(f);
  carried_links = link_order.size();
  carried_footnotes = footnote_labels.size();
}

void Parser::Impl::forget_log() {
  link_definitions.clear();
  link_order.clear();
  footnote_labels.clear();
  log_links.clear();
  log_footnotes.clear();
  carried_log = nullptr;
  carried_known = false;
  carried_links = carried_footnotes = 0;
}

void Parser::Impl::carry_log(const Definitions& log, std::size_t links, std::size_t footnotes) {
  links = std::min(links, log.links.size());
  footnotes = std::min(footnotes, log.footnotes.size());
  if (carried_log != &log) {
    // Another log, or definitions handed in otherwise: the table is read from the log's start.
    forget_log();
    carried_log = &log;
  } else {
    // The same log: its entries copied before are the same. Those the last text added go.
    for (std::size_t i = carried_links; i < link_order.size(); ++i) link_definitions.erase(link_order[i]);
    link_order.resize(carried_links);
    footnote_labels.resize(carried_footnotes);
  }
  // Back to the entries before this place, then on through those the log gained since.
  while (log_links.size() > links) {
    if (log_links.back().in_table) {
      link_definitions.erase(link_order.back());
      link_order.pop_back();
    }
    log_links.pop_back();
  }
  while (log_links.size() < links) {
    LoggedLink& l = log_links.emplace_back(LoggedLink{log.links[log_links.size()]});
    const std::string_view key = l.link.label;
    if (!key.empty() && link_definitions.emplace(key, LinkDefinition{l.link.destination, l.link.title, true}).second) {
      link_order.push_back(key);
      l.in_table = true;
    }
    xstd::count_work();
  }
  while (log_footnotes.size() > footnotes) {
    log_footnotes.pop_back();
    footnote_labels.pop_back();
  }
  while (log_footnotes.size() < footnotes) {
    footnote_labels.push_back(log_footnotes.emplace_back(log.footnotes[log_footnotes.size()]));
    xstd::count_work();
  }
  carried_links = link_order.size();
  carried_footnotes = footnote_labels.size();
}

namespace {

// The trailing {#id .class key=value} of a heading's last line: sets `attrs` and returns the new
// end of the heading's text, or `end` when there is no complete brace group.
struct ParsedAttributes {
  std::optional<std::string_view> id;
  std::vector<std::string_view> classes;
  std::vector<Attribute> attributes;
};

std::size_t heading_attribute_group(std::string_view text, std::size_t start, std::size_t end, ParsedAttributes& out) {
  std::size_t e = end;
  while (e > start && is_space_or_tab(text[e - 1])) --e;
  if (e == start || text[e - 1] != '}') return end;
  std::size_t open = text.rfind('{', e - 1);
  if (open == std::string_view::npos || open < start) return end;
  std::string_view body = text.substr(open + 1, e - 1 - open - 1);
  std::size_t i = 0;
  while (i < body.size()) {
    while (i < body.size() && is_space_or_tab(body[i])) ++i;
    if (i >= body.size()) break;
    std::size_t t = i;
    char quote = 0;
    while (i < body.size() && (quote || !is_space_or_tab(body[i]))) {
      if (quote && body[i] == quote) {
        quote = 0;
      } else if (!quote && (body[i] == '"' || body[i] == '\'')) {
        quote = body[i];
      }
      ++i;
    }
    std::string_view token = body.substr(t, i - t);
    if (token[0] == '#' && token.size() > 1) {
      out.id = token.substr(1);
    } else if (token[0] == '.' && token.size() > 1) {
      out.classes.push_back(token.substr(1));
    } else if (std::size_t eq = token.find('='); eq != std::string_view::npos && eq > 0) {
      std::string_view value = token.substr(eq + 1);
      if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
        value = value.substr(1, value.size() - 2);
      }
      out.attributes.push_back({token.substr(0, eq), value});
    } else {
      out.attributes.push_back({token, std::nullopt});
    }
  }
  std::size_t new_end = open;
  while (new_end > start && is_space_or_tab(text[new_end - 1])) --new_end;
  return new_end;
}

}  // namespace

namespace {

// Constant, so that no call asks whether it is made yet.
constexpr auto kPlainTags = [] {
  std::array<Tag, 21> t{};
  for (std::size_t i = 0; i < t.size(); ++i) t[i].kind = static_cast<TagKind>(i);
  return t;
}();

const Tag* plain_tag(TagKind kind) { return &kPlainTags[static_cast<std::size_t>(kind)]; }

// Each block's tag when it carries no data (by Block, in its order); `kAlwaysData`: the blocks
// whose tag always does. A look-up instead of a switch: the walk's blocks come in no order a jump
// table's branch could learn.
constexpr TagKind kBlockTagKind[] = {
    TagKind::Paragraph, TagKind::BlockQuote, TagKind::List, TagKind::Item, TagKind::FootnoteDefinition,
    TagKind::DefinitionList, TagKind::DefinitionListTitle, TagKind::DefinitionListDefinition, TagKind::Paragraph,
    TagKind::Heading, TagKind::Paragraph, TagKind::CodeBlock, TagKind::HtmlBlock, TagKind::Table,
    TagKind::TableHead, TagKind::TableRow, TagKind::TableCell, TagKind::MetadataBlock,
};
constexpr bool kAlwaysData[] = {false, false, false, false, true,  false, false, false, false,
                                true,  false, false, false, true,  false, false, false, true};
static_assert(std::size(kBlockTagKind) == static_cast<std::size_t>(Block::Metadata) + 1);
static_assert(std::size(kAlwaysData) == std::size(kBlockTagKind));

}  // namespace

inline const Tag* Parser::Impl::block_tag(std::uint32_t n) {
  Node& x = nodes[n];
  if (x.tag != kNone) return &tags[x.tag];
  const auto type = static_cast<std::size_t>(x.type);
  const bool data = kAlwaysData[type] || (x.type == Block::BlockQuote && x.alert != AlertKind::None) ||
                    (x.type == Block::CodeBlock && x.fenced) || (x.type == Block::List && x.ordered);
  if (!data) return plain_tag(kBlockTagKind[type]);
  return make_block_tag(n);
}

const Tag* Parser::Impl::make_block_tag(std::uint32_t n) {
  Node& x = nodes[n];
  // Only tags with data are made, once per block.
  x.tag = static_cast<std::uint32_t>(tags.size());
  Tag& t = tags.push();
  switch (x.type) {
    case Block::Heading: {
      t.kind = TagKind::Heading;
      t.level = x.level;
      auto it = heading_info.find(n);
      if (it != heading_info.end()) {
        t.id = it->second.id;
        t.classes = it->second.classes;
        t.attributes = it->second.attributes;
      }
      break;
    }
    case Block::BlockQuote:
      t.kind = TagKind::BlockQuote;
      t.alert = x.alert;
      break;
    case Block::CodeBlock:
      t.kind = TagKind::CodeBlock;
      t.code_block = CodeBlockKind::Fenced;
      t.info = x.info(text);
      break;
    case Block::List:
      t.kind = TagKind::List;
      t.first_number = x.number;
      break;
    case Block::FootnoteDefinition:
      t.kind = TagKind::FootnoteDefinition;
      t.label = x.info(text);
      break;
    case Block::Table:
      t.kind = TagKind::Table;
      t.alignments = std::span<const Alignment>(alignment_list)
                         .subspan(table_alignments[x.number].first, table_alignments[x.number].second);
      break;
    case Block::Metadata:
      t.kind = TagKind::MetadataBlock;
      t.metadata = x.metadata;
      break;
    default:
      break;
  }
  return &t;
}

// Prepares the content of leaf n; false when it has none.
bool Parser::Impl::enter_content(std::uint32_t n) {
  Node& x = nodes[n];
  switch (x.type) {
    case Block::Paragraph:
    case Block::Heading:
    case Block::TableCell:
    case Block::DefinitionListTitle:
      parse_inlines(n);
      content_inline = true;
      content_cursor = inline_head;
      return content_cursor != kNone;
    case Block::CodeBlock:
    case Block::HtmlBlock:
    case Block::Metadata:
      content_inline = false;
      content_cursor = x.first_line;
      content_line_end = x.first_line + x.line_count;
      content_spaces_done = false;
      return x.line_count > 0;
    default:
      return false;
  }
}

namespace {

// The event of an inline node that carries only a text.
EventKind text_event_kind(InlineKind k) {
  switch (k) {
    case InlineKind::Code: return EventKind::Code;
    case InlineKind::InlineMath: return EventKind::InlineMath;
    case InlineKind::DisplayMath: return EventKind::DisplayMath;
    case InlineKind::InlineHtml: return EventKind::InlineHtml;
    case InlineKind::FootnoteReference: return EventKind::FootnoteReference;
    default: return EventKind::Text;
  }
}

}  // namespace

// The event of the inline node at `cursor`, moving the cursor past what it used; false when the
// node yields none (removed, or text left empty by emphasis).
inline bool Parser::Impl::inline_event(std::uint32_t& cursor, Event& e) {
  const Inline& x = inlines[cursor];
  cursor = x.next;
  switch (x.kind) {
    case InlineKind::Text:
    case InlineKind::Delimiter: {
      // Plain neighbours that touch are one event.
      std::size_t s = x.start, end = x.end;
      std::uint32_t k = cursor;
      while (k != kNone) {
        const Inline& y = inlines[k];
        if (y.kind == InlineKind::Removed) {
          k = y.next;
          continue;
        }
        if ((y.kind != InlineKind::Text && y.kind != InlineKind::Delimiter) || y.start != end) break;
        end = y.end;
        k = y.next;
      }
      cursor = k;
      if (end == s) return false;
      e.kind = EventKind::Text;
      e.start = leaf.source(s);
      e.end = e.start + (end - s);
      e.payload.text = text.substr(e.start, end - s);
      return true;
    }
    case InlineKind::Removed:
      return false;
    case InlineKind::Own:
    case InlineKind::Code:
    case InlineKind::InlineMath:
    case InlineKind::DisplayMath:
    case InlineKind::InlineHtml:
    case InlineKind::FootnoteReference:
      e.kind = text_event_kind(x.kind);
      e.payload.text = x.text;
      break;
    case InlineKind::Start:
    case InlineKind::End: {
      e.kind = x.kind == InlineKind::Start ? EventKind::Start : EventKind::End;
      if (x.link == kNone) {
        e.payload.tag = plain_tag(x.tag);
        break;
      }
      LinkInfo& l = links[x.link];
      if (l.tag == kNone) {
        l.tag = static_cast<std::uint32_t>(tags.size());
        Tag& t = tags.push();
        t.kind = x.tag;
        t.link_type = l.type;
        t.destination = l.destination;
        t.title = l.title;
        t.label = l.label;
      }
      e.payload.tag = &tags[l.tag];
      break;
    }
    case InlineKind::SoftBreak:
    case InlineKind::HardBreak: {
      e.kind = x.kind == InlineKind::SoftBreak ? EventKind::SoftBreak : EventKind::HardBreak;
      // The break covers the line ending (and, for a hard break, what stands before it).
      std::size_t nl = x.start;
      while (nl < x.end && !is_line_end(leaf.buf[nl])) ++nl;
      auto [a, b] = leaf.line_end(nl);
      e.start = nl > x.start ? leaf.source(x.start) : a;
      e.end = b;
      return true;
    }
    case InlineKind::TaskListMarker:
      e.kind = EventKind::TaskListMarker;
      e.payload.checked = x.checked;
      break;
  }
  e.start = leaf.source(x.start);
  e.end = std::max(e.start, leaf.source(x.end));
  return true;
}

// The next line event of a code block, HTML block or metadata block.
bool Parser::Impl::line_event(Event& e) {
  const Node& x = nodes[current];
  while (content_cursor < content_line_end) {
    const Line& l = lines[content_cursor];
    e.kind = x.type == Block::HtmlBlock ? EventKind::Html : EventKind::Text;
    if (l.spaces > 0 && !content_spaces_done) {
      // The columns left of a tab that the indentation used in part, as spaces.
      content_spaces_done = true;
      e.start = l.start - 1;
      e.end = l.start;
      e.payload.text = kSpaces.substr(0, std::min<std::size_t>(l.spaces, 4));
      return true;
    }
    content_spaces_done = false;
    ++content_cursor;
    std::size_t end = x.type == Block::Metadata ? l.end : l.eol_end();
    if (end <= l.start) continue;
    e.start = l.start;
    e.end = end;
    e.payload.text = text.substr(l.start, end - l.start);
    if (x.type == Block::CodeBlock && l.eol_length > 0 && text[l.end] == '\r') {
      // A code line ends in a line feed, whatever ended it in the source.
      std::string& t = scratch_string();
      t.assign(text.substr(l.start, l.end - l.start));
      t += '\n';
      e.payload.text = own(t);
    }
    return true;
  }
  return false;
}

void Parser::Impl::prepare_heading(std::uint32_t n) {
  Node& x = nodes[n];
  ParsedAttributes parsed;
  Line& last = lines[x.first_line + x.line_count - 1];
  std::size_t e = heading_attribute_group(text, last.start, last.end, parsed);
  if (e == last.end) return;
  last.end = e;
  HeadingAttributes h;
  h.id = parsed.id;
  heading_classes.push_back(std::move(parsed.classes));
  heading_attributes.push_back(std::move(parsed.attributes));
  h.classes = heading_classes.back();
  h.attributes = heading_attributes.back();
  heading_info.emplace(n, h);
  if (last.end == last.start && x.line_count == 1) x.line_count = 0;
}

// Inline in Parser::next, its one caller: a call more per event costs more than the walk's step.
inline std::optional<Event> Parser::Impl::next() {
  // Filled in place and returned by name: an event built on the stack and copied out is read back
  // as wide loads over narrow stores, which stalls on every event.
  std::optional<Event> out(std::in_place);
  Event& e = *out;
  while (true) {
    switch (phase) {
      case Phase::Content:
        if (content_inline) {
          while (content_cursor != kNone) {
            const std::size_t at = inlines[content_cursor].start;
            if (inline_event(content_cursor, e)) {
              mark(e, current, true, at);
              return out;
            }
          }
        } else if (line_event(e)) {
          mark(e, current, false, 0);
          return out;
        }
        if (current == track_leaf) leaf_done = true;
        phase = Phase::Exit;
        break;
      case Phase::Enter: {
        std::uint32_t n = current;
        if (refill_row) [[unlikely]] {
          refill_row = false;
          next_table_row(n);
        }
        Node& x = nodes[n];
        if (x.type == Block::ThematicBreak) {
          e.kind = EventKind::Rule;
          e.start = x.start;
          e.end = x.end;
          phase = Phase::Exit;
          mark(e, n, false, 0);
          return out;
        }
        if (x.type == Block::Heading && options.heading_attributes && x.line_count > 0) prepare_heading(n);
        if (x.first_child != kNone) {
          current = x.first_child;
        } else {
          phase = enter_content(n) ? Phase::Content : Phase::Exit;
        }
        if (!x.hidden && !x.context && !x.skip_start) {
          e.kind = EventKind::Start;
          e.start = x.start;
          e.end = std::max(x.start, x.end);
          e.payload.tag = block_tag(n);
          mark(e, n, false, 0);
          return out;
        }
        break;
      }
      case Phase::Exit: {
        std::uint32_t n = current;
        Node& x = nodes[n];
        if (x.next != kNone) {
          current = x.next;
          phase = Phase::Enter;
        } else if ((x.type == Block::TableRow || x.type == Block::TableHead) && !table_rows.empty() &&
                   more_table_rows(n)) {
          // The next row is made over this one once its end is out.
          phase = Phase::Enter;
          refill_row = true;
        } else if (x.parent != kNone && x.parent != 0) {
          current = x.parent;
        } else {
          phase = Phase::Done;
        }
        if (!x.hidden && x.type != Block::ThematicBreak) {
          e.kind = EventKind::End;
          e.start = x.start;
          e.end = std::max(x.start, x.end);
          e.payload.tag = block_tag(n);
          mark(e, n, false, 0);
          return out;
        }
        break;
      }
      case Phase::Done:
        out.reset();
        return out;
    }
  }
}

bool Parser::Impl::before_point(const ResumeState& r, const Event& e, std::uint32_t node, bool inline_event,
                                std::size_t inline_start) const {
  if (r.inline_from != SIZE_MAX) {
    // Inside the paragraph's inline content: what starts before the place in its leaf text.
    if (leaf_done) return false;
    if (inline_event && node == track_leaf) return inline_start < track_event_buf;
    return true;
  }
  if (e.kind == EventKind::End && !inline_event) {
    for (const Node& x : r.chain) {
      if (x.tag == node) return false;  // open at the point: it ends after it
    }
  }
  // A table's rows are made when it closes: the rows before the point are those above it.
  const Node& x = nodes[node];
  // An HTML block open at the point: its lines above it.
  if (x.type == Block::HtmlBlock && e.kind == EventKind::Html) return e.start < r.start;
  // A point inside the last row: its start and its first cells come before it.
  if (x.type == Block::TableCell) return nodes[x.parent].start < r.start || x.number < r.cells_done;
  if (x.type == Block::TableRow || x.type == Block::TableHead) {
    return x.start < r.start || (r.cells_done > 0 && e.kind == EventKind::Start);
  }
  return node < r.nodes_before;
}

void Parser::Impl::mark_points(Event& e, std::uint32_t node, bool inline_event, std::size_t inline_start) {
  e.resume = 0;
  if (deep_point && !deep_passed && !before_point(*deep_point, e, node, inline_event, inline_start)) {
    e.resume |= kResumeDeep;
    deep_passed = true;
  }
  if (top_point && !top_passed && !before_point(*top_point, e, node, inline_event, inline_start)) {
    e.resume |= kResumeTop;
    top_passed = true;
  }
}

Parser::Parser() : impl_(std::make_unique<Impl>()) { impl_->reset({}, Options{}, 0, nullptr, nullptr); }

Parser::Parser(std::string_view text, Options options) : impl_(std::make_unique<Impl>()) {
  impl_->reset(text, options, 0, nullptr, nullptr);
}

Parser::~Parser() = default;
Parser::Parser(Parser&&) noexcept = default;
Parser& Parser::operator=(Parser&&) noexcept = default;

void Parser::reset(std::string_view text, Options options) {
  impl_->from_state.reset();
  impl_->reset(text, options, 0, nullptr, nullptr);
}

void Parser::reset(std::string_view text, Options options, std::size_t start, const Definitions& before) {
  impl_->from_state.reset();
  impl_->reset(text, options, start, &before, nullptr);
}

void Parser::resume_from(const ResumePoint& from) {
  impl_->from_state = from.state_;
  impl_->from_inline_from = from.inline_from_;
  impl_->from_line_scan_from = from.line_scan_from_;
  impl_->from_inline_open = from.inline_open_;
}

void Parser::reset(std::string_view text, Options options, const ResumePoint& from, const Definitions& before) {
  resume_from(from);
  impl_->reset(text, options, 0, &before, from.state_.get());
}

void Parser::reset(std::string_view text, Options options, std::size_t start, const Definitions& log, std::size_t links,
                   std::size_t footnotes) {
  impl_->from_state.reset();
  impl_->reset(text, options, start, &log, nullptr, links, footnotes);
}

void Parser::reset(std::string_view text, Options options, const ResumePoint& from, const Definitions& log,
                   std::size_t links, std::size_t footnotes) {
  resume_from(from);
  impl_->reset(text, options, 0, &log, from.state_.get(), links, footnotes);
}

void Parser::set_track_resume(bool track) { impl_->track_resume = track; }

ResumePoint Parser::point_of(std::shared_ptr<const detail::ResumeState> state, std::uint8_t which) const {
  ResumePoint p;
  p.state_ = std::move(state);
  if (!p.state_) return p;
  const bool moved = which != kResumeTop && impl_->deep_moved;
  p.inline_from_ = moved ? impl_->deep_inline_from : p.state_->inline_from;
  p.line_scan_from_ = moved ? impl_->deep_line_scan_from : p.state_->line_scan_from;
  p.inline_open_ = moved ? impl_->deep_inline_open : p.state_->inline_open;
  return p;
}

ResumePoint Parser::resume_point(std::uint8_t which) const {
  return point_of(which == kResumeTop ? impl_->top_point : impl_->deep_point, which);
}

ResumePoint Parser::take_resume_point(std::uint8_t which) {
  return point_of(std::move(which == kResumeTop ? impl_->top_point : impl_->deep_point), which);
}

bool Parser::resume_at_end(std::uint8_t which) const {
  return which == kResumeTop ? impl_->top_point && !impl_->top_passed : impl_->deep_point && !impl_->deep_passed;
}

bool Parser::resume_failed() const { return impl_->resume_broken; }

std::size_t ResumePoint::start() const noexcept { return state_ ? state_->start : 0; }
std::size_t ResumePoint::read_from() const noexcept {
  if (!state_) return 0;
  // The block pass reads the point's line from where its end is still to be found.
  if (state_->cells_done > 0) return state_->cells_from;
  if (inline_from_ == SIZE_MAX) return state_->start;
  return std::min(inline_from_, std::max(state_->start, line_scan_from_));
}
std::size_t ResumePoint::inline_from() const noexcept { return state_ ? inline_from_ : SIZE_MAX; }
std::size_t ResumePoint::links() const noexcept { return state_ ? state_->links : 0; }
std::size_t ResumePoint::footnotes() const noexcept { return state_ ? state_->footnotes : 0; }
bool ResumePoint::in_definition_list() const noexcept { return state_ && state_->definition_list; }
bool ResumePoint::between_top_level_blocks() const noexcept {
  return state_ && state_->chain.size() == 1 && inline_from_ == SIZE_MAX;
}

std::optional<Event> Parser::next() { return impl_->next(); }

void normalize_link_label(std::string_view label, std::string& out) { normalize_label(label, out); }

Definitions Parser::definitions() const {
  Definitions d;
  definitions(d);
  return d;
}

namespace {

// The definitions of the parser's table from its `links`-th link and `footnotes`-th footnote on.
void fill_definitions(const Parser::Impl& impl, std::size_t links, std::size_t footnotes, Definitions& into) {
  links = std::min(links, impl.link_order.size());
  footnotes = std::min(footnotes, impl.footnote_labels.size());
  xstd::count_work(impl.link_order.size() - links + impl.footnote_labels.size() - footnotes);
  into.links.resize(impl.link_order.size() - links);
  for (std::size_t i = 0; i < into.links.size(); ++i) {
    const std::string_view label = impl.link_order[links + i];
    const LinkDefinition& l = impl.link_definitions.at(label);
    into.links[i].label.assign(label);
    into.links[i].destination.assign(l.destination);
    into.links[i].title.assign(l.title);
  }
  into.footnotes.resize(impl.footnote_labels.size() - footnotes);
  for (std::size_t i = 0; i < into.footnotes.size(); ++i) into.footnotes[i].assign(impl.footnote_labels[footnotes + i]);
}

}  // namespace

void Parser::definitions(Definitions& into) const { fill_definitions(*impl_, 0, 0, into); }

void Parser::definitions_added(Definitions& into) const {
  fill_definitions(*impl_, impl_->carried_links, impl_->carried_footnotes, into);
}

void Parser::unresolved_labels(std::size_t before, std::vector<std::string>& into) const {
  for (const detail::LabelLookup& l : impl_->label_lookups) {
    if (l.pos >= before) continue;
    if (!l.as_written) {
      into.emplace_back(l.label);
      continue;
    }
    std::string key;
    normalize_label(l.label, key);
    if (!key.empty()) into.push_back(std::move(key));
  }
}

bool Parser::has_unresolved_labels(std::size_t before) const noexcept {
  for (const detail::LabelLookup& l : impl_->label_lookups) {
    if (l.pos < before) return true;
  }
  return false;
}

bool Parser::added_definitions() const noexcept {
  return impl_->link_order.size() != impl_->carried_links || impl_->footnote_labels.size() != impl_->carried_footnotes;
}

std::string_view tag_name(TagKind kind) {
  switch (kind) {
    case TagKind::Paragraph: return "Paragraph";
    case TagKind::Heading: return "Heading";
    case TagKind::BlockQuote: return "BlockQuote";
    case TagKind::CodeBlock: return "CodeBlock";
    case TagKind::HtmlBlock: return "HtmlBlock";
    case TagKind::List: return "List";
    case TagKind::Item: return "Item";
    case TagKind::FootnoteDefinition: return "FootnoteDefinition";
    case TagKind::Table: return "Table";
    case TagKind::TableHead: return "TableHead";
    case TagKind::TableRow: return "TableRow";
    case TagKind::TableCell: return "TableCell";
    case TagKind::Emphasis: return "Emphasis";
    case TagKind::Strong: return "Strong";
    case TagKind::Strikethrough: return "Strikethrough";
    case TagKind::Link: return "Link";
    case TagKind::Image: return "Image";
    case TagKind::MetadataBlock: return "MetadataBlock";
    case TagKind::DefinitionList: return "DefinitionList";
    case TagKind::DefinitionListTitle: return "DefinitionListTitle";
    case TagKind::DefinitionListDefinition: return "DefinitionListDefinition";
  }
  return "?";
}

std::string_view event_kind_name(EventKind kind) {
  switch (kind) {
    case EventKind::Start: return "Start";
    case EventKind::End: return "End";
    case EventKind::Text: return "Text";
    case EventKind::Code: return "Code";
    case EventKind::InlineMath: return "InlineMath";
    case EventKind::DisplayMath: return "DisplayMath";
    case EventKind::Html: return "Html";
    case EventKind::InlineHtml: return "InlineHtml";
    case EventKind::FootnoteReference: return "FootnoteReference";
    case EventKind::SoftBreak: return "SoftBreak";
    case EventKind::HardBreak: return "HardBreak";
    case EventKind::Rule: return "Rule";
    case EventKind::TaskListMarker: return "TaskListMarker";
  }
  return "?";
}

}  // namespace xcommonmark
