// The public parser and the walk over the block tree that yields events: a block's start, its
// content (inline events, code lines, HTML lines) or children, then its end. The walk keeps no
// stack: parent links lead back up, so nesting depth costs nothing.
#include "xcommonmark/parser.h"

#include <algorithm>
#include <cstring>

#include "xcommonmark/chars.h"
#include "xcommonmark/internal.h"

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
      chunks.push_back({std::make_unique<char[]>(size), size});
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

void Parser::Impl::reset(std::string_view new_text, Options new_options, std::size_t start, const Definitions* before) {
  text = new_text;
  options = new_options;
  begin = std::min(start, text.size());
  chunk_index = 0;
  chunk_used = 0;
  if (chunks.size() > 4) chunks.resize(4);
  nodes.clear();
  lines.clear();
  open.clear();
  dirty.clear();
  link_definitions.clear();
  link_order.clear();
  footnote_labels.clear();
  table_alignments.clear();
  heading_classes.clear();
  heading_attributes.clear();
  heading_info.clear();
  carried_links = carried_footnotes = 0;
  if (before) {
    for (const Definitions::Link& l : before->links) {
      std::string_view key = own(l.label);
      if (key.empty() || link_definitions.count(key)) continue;
      link_definitions.emplace(key, LinkDefinition{own(l.destination), own(l.title)});
      link_order.push_back(key);
    }
    for (const std::string& f : before->footnotes) footnote_labels.push_back(own(f));
    carried_links = link_order.size();
    carried_footnotes = footnote_labels.size();
  }
  parse_blocks();
  current = nodes[0].first_child;
  phase = current == kNone ? Phase::Done : Phase::Enter;
}

bool Parser::Impl::tight_paragraph(std::uint32_t n) const {
  const Node& x = nodes[n];
  if (x.type != Block::Paragraph || x.parent == kNone) return false;
  const Node& p = nodes[x.parent];
  if (p.type == Block::Item || p.type == Block::DefinitionListDefinition) return !nodes[p.parent].loose;
  return false;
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

Tag Parser::Impl::block_tag(std::uint32_t n) const {
  const Node& x = nodes[n];
  Tag t;
  switch (x.type) {
    case Block::Paragraph:
      t.kind = TagKind::Paragraph;
      break;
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
      t.code_block = x.fenced ? CodeBlockKind::Fenced : CodeBlockKind::Indented;
      if (x.fenced) t.info = text.substr(x.info_start, x.info_end - x.info_start);
      break;
    case Block::HtmlBlock:
      t.kind = TagKind::HtmlBlock;
      break;
    case Block::List:
      t.kind = TagKind::List;
      if (x.ordered) t.first_number = x.number;
      break;
    case Block::Item:
      t.kind = TagKind::Item;
      break;
    case Block::FootnoteDefinition:
      t.kind = TagKind::FootnoteDefinition;
      t.label = text.substr(x.info_start, x.info_end - x.info_start);
      break;
    case Block::Table:
      t.kind = TagKind::Table;
      t.alignments = table_alignments[x.number];
      break;
    case Block::TableHead:
      t.kind = TagKind::TableHead;
      break;
    case Block::TableRow:
      t.kind = TagKind::TableRow;
      break;
    case Block::TableCell:
      t.kind = TagKind::TableCell;
      break;
    case Block::Metadata:
      t.kind = TagKind::MetadataBlock;
      t.metadata = x.metadata;
      break;
    case Block::DefinitionList:
      t.kind = TagKind::DefinitionList;
      break;
    case Block::DefinitionListTitle:
      t.kind = TagKind::DefinitionListTitle;
      break;
    case Block::DefinitionListDefinition:
      t.kind = TagKind::DefinitionListDefinition;
      break;
    default:
      break;
  }
  return t;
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
      content_cursor = inline_head;
      return content_cursor != kNone;
    case Block::CodeBlock:
    case Block::HtmlBlock:
    case Block::Metadata:
      content_cursor = x.first_line;
      content_line_end = x.first_line + x.line_count;
      content_spaces_done = false;
      return x.line_count > 0;
    default:
      return false;
  }
}

Event Parser::Impl::inline_event(std::uint32_t& cursor) {
  const Inline& x = inlines[cursor];
  Event e;
  switch (x.kind) {
    case InlineKind::Text:
    case InlineKind::Delimiter: {
      // Plain neighbours that touch are one event.
      std::size_t s = x.start, end = x.end;
      std::uint32_t k = x.next;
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
      e.kind = EventKind::Text;
      e.start = leaf.source(s);
      e.end = e.start + (end - s);
      e.payload.text = text.substr(e.start, end - s);
      return e;
    }
    case InlineKind::Own:
      e.kind = EventKind::Text;
      e.payload.text = x.text;
      break;
    case InlineKind::Start:
    case InlineKind::End: {
      e.kind = x.kind == InlineKind::Start ? EventKind::Start : EventKind::End;
      e.payload.tag.kind = x.tag;
      if (x.link != kNone) {
        const LinkInfo& l = links[x.link];
        e.payload.tag.link_type = l.type;
        e.payload.tag.destination = l.destination;
        e.payload.tag.title = l.title;
        e.payload.tag.label = l.label;
      }
      break;
    }
    case InlineKind::Code:
      e.kind = EventKind::Code;
      e.payload.text = x.text;
      break;
    case InlineKind::InlineMath:
      e.kind = EventKind::InlineMath;
      e.payload.text = x.text;
      break;
    case InlineKind::DisplayMath:
      e.kind = EventKind::DisplayMath;
      e.payload.text = x.text;
      break;
    case InlineKind::InlineHtml:
      e.kind = EventKind::InlineHtml;
      e.payload.text = x.text;
      break;
    case InlineKind::FootnoteReference:
      e.kind = EventKind::FootnoteReference;
      e.payload.text = x.text;
      break;
    case InlineKind::SoftBreak:
    case InlineKind::HardBreak: {
      e.kind = x.kind == InlineKind::SoftBreak ? EventKind::SoftBreak : EventKind::HardBreak;
      // The break covers the line ending (and, for a hard break, what stands before it).
      std::size_t nl = x.start;
      while (nl < x.end && !is_line_end(leaf.buf[nl])) ++nl;
      auto [a, b] = leaf.line_end(nl);
      e.start = nl > x.start ? leaf.source(x.start) : a;
      e.end = b;
      cursor = x.next;
      return e;
    }
    case InlineKind::TaskListMarker:
      e.kind = EventKind::TaskListMarker;
      e.payload.checked = x.checked;
      break;
    case InlineKind::Removed:
      break;
  }
  e.start = leaf.source(x.start);
  e.end = leaf.source(x.end);
  if (e.end < e.start) e.end = e.start;
  cursor = x.next;
  return e;
}

std::optional<Event> Parser::Impl::content_event(std::uint32_t n) {
  const Node& x = nodes[n];
  if (x.type == Block::CodeBlock || x.type == Block::HtmlBlock || x.type == Block::Metadata) {
    while (content_cursor < content_line_end) {
      const Line& l = lines[content_cursor];
      Event e;
      e.kind = x.type == Block::HtmlBlock ? EventKind::Html : EventKind::Text;
      if (l.spaces > 0 && !content_spaces_done) {
        // The columns left of a tab that the indentation used in part, as spaces.
        content_spaces_done = true;
        e.start = l.start - 1;
        e.end = l.start;
        e.payload.text = kSpaces.substr(0, std::min<std::size_t>(l.spaces, 4));
        return e;
      }
      content_spaces_done = false;
      ++content_cursor;
      std::size_t end = x.type == Block::Metadata ? l.end : l.eol_end;
      if (end <= l.start) continue;
      e.start = l.start;
      e.end = end;
      e.payload.text = text.substr(l.start, end - l.start);
      return e;
    }
    return std::nullopt;
  }
  while (content_cursor != kNone && inlines[content_cursor].kind == InlineKind::Removed) {
    content_cursor = inlines[content_cursor].next;
  }
  if (content_cursor == kNone) return std::nullopt;
  Event e = inline_event(content_cursor);
  if (e.kind == EventKind::Text && e.start == e.end) return content_event(n);
  return e;
}

std::optional<Event> Parser::Impl::next() {
  while (phase != Phase::Done) {
    std::uint32_t n = current;
    Node& x = nodes[n];
    switch (phase) {
      case Phase::Enter: {
        if (x.type == Block::ThematicBreak) {
          Event e;
          e.kind = EventKind::Rule;
          e.start = x.start;
          e.end = x.end;
          phase = Phase::Exit;
          skip_end_ = true;
          return e;
        }
        if (x.type == Block::Heading && options.heading_attributes && !heading_info.count(n) && x.line_count > 0) {
          ParsedAttributes parsed;
          Line& last = lines[x.first_line + x.line_count - 1];
          std::size_t e = heading_attribute_group(text, last.start, last.end, parsed);
          if (e != last.end) {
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
        }
        bool has_children = x.first_child != kNone;
        bool skip = tight_paragraph(n);
        if (has_children) {
          current = x.first_child;
        } else {
          phase = enter_content(n) ? Phase::Content : Phase::Exit;
        }
        if (!skip) {
          Event e;
          e.kind = EventKind::Start;
          e.start = x.start;
          e.end = std::max(x.start, x.end);
          e.payload.tag = block_tag(n);
          return e;
        }
        break;
      }
      case Phase::Content: {
        if (auto e = content_event(n)) return e;
        phase = Phase::Exit;
        break;
      }
      case Phase::Exit: {
        bool skip = skip_end_ || tight_paragraph(n);
        skip_end_ = false;
        if (x.next != kNone) {
          current = x.next;
          phase = Phase::Enter;
        } else if (x.parent != kNone && x.parent != 0) {
          current = x.parent;
        } else {
          phase = Phase::Done;
        }
        if (!skip) {
          Event e;
          e.kind = EventKind::End;
          e.start = x.start;
          e.end = std::max(x.start, x.end);
          e.payload.tag = block_tag(n);
          return e;
        }
        break;
      }
      case Phase::Done:
        break;
    }
  }
  return std::nullopt;
}

Parser::Parser() : impl_(std::make_unique<Impl>()) { impl_->reset({}, Options{}, 0, nullptr); }

Parser::Parser(std::string_view text, Options options) : impl_(std::make_unique<Impl>()) {
  impl_->reset(text, options, 0, nullptr);
}

Parser::~Parser() = default;
Parser::Parser(Parser&&) noexcept = default;
Parser& Parser::operator=(Parser&&) noexcept = default;

void Parser::reset(std::string_view text, Options options) { impl_->reset(text, options, 0, nullptr); }

void Parser::reset(std::string_view text, Options options, std::size_t start, const Definitions& before) {
  impl_->reset(text, options, start, &before);
}

std::optional<Event> Parser::next() { return impl_->next(); }

Definitions Parser::definitions() const {
  Definitions d;
  for (std::string_view label : impl_->link_order) {
    const LinkDefinition& l = impl_->link_definitions.at(label);
    d.links.push_back({std::string(label), std::string(l.destination), std::string(l.title)});
  }
  for (std::string_view f : impl_->footnote_labels) d.footnotes.emplace_back(f);
  return d;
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
