#include "headless/components/rich_text/xmarkdown/markdown.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>
#include <string>
#include <utility>

#include "headless/components/rich_text/xmarkdown/xhtml/compute_html.h"
#include "xcommonmark/event_text.h"
#include "xlinkify/linkify.h"
#include "xlog/log.h"
#include "xstd/work_count.h"

namespace headless {

namespace {

using xcommonmark::EventKind;
using xcommonmark::TagKind;

constexpr std::string_view kTarget = "headless::components::rich_text::xmarkdown::markdown";

const xcommonmark::Options kOptions = xcommonmark::Options::all();

std::uint64_t before_end(std::uint64_t e) { return e == 0 ? 0 : e - 1; }

RichTextTagEnd tag_end(RichTextTagKind kind, RichTextIx at) { return RichTextTagEnd{kind, at, {}}; }

ColumnAlignment alignment(xcommonmark::Alignment a) {
  switch (a) {
    case xcommonmark::Alignment::Left: return ColumnAlignment::Left;
    case xcommonmark::Alignment::Center: return ColumnAlignment::Center;
    case xcommonmark::Alignment::Right: return ColumnAlignment::Right;
    case xcommonmark::Alignment::None: break;
  }
  return ColumnAlignment::None;
}

// The start of the line holding `at` when only blanks stand before it there, else none.
std::optional<std::size_t> line_start_before(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i > 0 && (text[i - 1] == ' ' || text[i - 1] == '\t')) --i;
  if (i > 0 && text[i - 1] != '\n' && text[i - 1] != '\r') return std::nullopt;
  return i;
}

// The end of the line that starts at `at`, before its line ending (a line feed, CR LF or a CR
// alone), and the start of the next line (the text's size when the line has no ending).
std::pair<std::size_t, std::size_t> line_at(std::string_view text, std::size_t at) {
  const std::size_t eol = text.find_first_of("\r\n", at);
  if (eol == std::string_view::npos) return {text.size(), text.size()};
  const bool crlf = text[eol] == '\r' && eol + 1 < text.size() && text[eol + 1] == '\n';
  return {eol, eol + (crlf ? 2 : 1)};
}

// A line that closes a fence of `length` `fence` characters: up to three spaces, at least as many
// fence characters, then only blanks.
bool is_closing_fence(std::string_view line, char fence, std::size_t length) {
  std::size_t i = 0;
  while (i < line.size() && i < 3 && line[i] == ' ') ++i;
  std::size_t n = 0;
  while (i < line.size() && line[i] == fence) ++i, ++n;
  if (n < length) return false;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\n')) ++i;
  return i == line.size();
}

// Whether the text opens front matter (a line of three hyphens or plus signs) that later lines
// may still close: not when a hyphen fence is followed by a blank line.
bool may_open_metadata(std::string_view text) {
  const std::size_t nl = text.find('\n');
  if (nl == std::string_view::npos) return false;
  std::string_view first = text.substr(0, nl);
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  const char c = first.empty() ? 0 : first[0];
  if ((c != '-' && c != '+') || first.size() < 3 || first[1] != c || first[2] != c) return false;
  if (first.substr(3).find_first_not_of(" \t") != std::string_view::npos) return false;
  if (c == '-') {
    const std::size_t second_end = text.find('\n', nl + 1);
    if (second_end != std::string_view::npos &&
        text.substr(nl + 1, second_end - nl - 1).find_first_not_of(" \t\r") == std::string_view::npos) {
      return false;
    }
  }
  return true;
}

// Where a conversion puts its markups: the caller's list, or chunks of the markups store's size,
// each packed once full. A whole conversion of a long text fills chunks: a list grown by doubling
// copies every markup about twice more and, once past the heap's mmap threshold, each copy lands in
// pages the kernel must fault in afresh, and its end trim copies the whole list again; whole
// markups of a 10 MB table would take some 240 MB until they reach the store.
class MarkupOut {
 public:
  MarkupOut(std::vector<RichTextMarkup>& list) : list_(&list) {}  // NOLINT: the streamed conversions pass their list
  MarkupOut() : chunks_(std::in_place) {}

  std::size_t size() const noexcept { return list_ ? list_->size() : chunks_->size(); }
  bool empty() const noexcept { return size() == 0; }
  RichTextMarkup& operator[](std::size_t i) { return list_ ? (*list_)[i] : (*chunks_)[i]; }
  const RichTextMarkup& operator[](std::size_t i) const { return list_ ? (*list_)[i] : (*chunks_)[i]; }
  RichTextMarkup& back() { return (*this)[size() - 1]; }
  const RichTextMarkup& back() const { return (*this)[size() - 1]; }
  // A markup's alternative (as Converter::push passes it) is made in its place in the list: no
  // markup is moved or destroyed through its variant's tables on the way.
  template <class T>
  void emplace_back(T&& m) {
    if (list_) {
      list_->emplace_back(std::forward<T>(m));
      return;
    }
    chunks_->push_back(RichTextMarkup(std::forward<T>(m)));
  }
  // Markup `i` moved out (of chunks: without unpacking it for good).
  RichTextMarkup take(std::size_t i) { return list_ ? std::move((*list_)[i]) : chunks_->take(i); }
  RichTextMarkupChunks take_chunks() && { return std::move(*chunks_); }

 private:
  std::vector<RichTextMarkup>* list_ = nullptr;
  // Only when built in chunks: a delta's conversion into its list makes and frees none.
  std::optional<RichTextMarkupChunks> chunks_;
};

// One conversion over a run of events: the markups of a region of the text (indices into them are
// local), the running rich-text index, and the top-level blocks met.
class Converter {
 public:
  using State = MarkdownConversion::ConverterState;
  // Where a marked resume point fell: the first markup after it (in the whole list), the running
  // index there, and what goes on across it.
  struct Point {
    std::size_t markup_ix;
    std::uint64_t rich_text_ix;
    State state;
    // Marked on a text that holds addresses: after each one that a blank ends (which no later
    // byte changes), the same three as they stand there, a later start for the text's point.
    struct AfterAddress {
      std::size_t end;
      std::size_t markup_ix;
      std::uint64_t rich_text_ix;
    };
    std::vector<AfterAddress> after_addresses;
  };
  struct Fence {
    std::size_t start;
    char fence;
    std::size_t length;
    std::size_t content_start;
    std::optional<SharedString> info;
    bool closed = false;
  };

  // `from_start`: the events begin at the start of the text; otherwise at a resume point, after
  // the `base` markups of the whole list `before` (its first ones, when it is longer), in `state`.
  // `inline_from`: the point's place in a paragraph's inline content, when it has one.
  Converter(std::string_view source, std::uint64_t rich_text_ix, bool from_start, MarkupOut into,
            std::size_t base = 0, const State* state = nullptr, const RichTextMarkups* before = nullptr,
            std::size_t inline_from = SIZE_MAX)
      : out(std::move(into)), source_(source), rich_text_ix_(rich_text_ix), debug_(xlog::enabled(xlog::Level::Debug, kTarget)),
        base_(base), before_list_(base > 0 ? before : nullptr) {
    // Front matter that has not closed yet may still turn the blocks after its fence into its
    // body: nothing after it is a place to resume until it closes.
    if (from_start) metadata_open_ = may_open_metadata(source);
    if (state) {
      depth_ = state->depth;
      list_level_ = state->list_level;
      table_ix_ = state->table_ix;
      head_counter_ = state->head_counter;
      row_counter_ = state->row_counter;
      column_counter_ = state->column_counter;
      if (inline_from != SIZE_MAX && state->text_from < inline_from) {
        text_from_ = state->text_from;
        text_at_ = inline_from;
        text_plain_to_ = state->text_plain_to;
      }
    }
  }

  void event(const xcommonmark::Event& e);
  // After the last event: the points that lie after every event.
  void finish(const xcommonmark::Parser& parser) {
    if (metadata_open_) return;
    if (parser.resume_at_end(xcommonmark::kResumeDeep)) deep = point();
    if (parser.resume_at_end(xcommonmark::kResumeTop)) top = point();
  }
  // Resumed inside a text whose event did not come back as the first one from the point: the
  // events are not those of the whole text.
  bool mismatch = false;

  MarkupOut out;
  std::vector<RichTextMarkup> html_scratch_;  // an HTML run's markups, before they go to `out`
  std::optional<Point> deep, top;
  // A table whose tag lies before `base` ended: its tag's index and row count.
  std::optional<std::pair<std::size_t, std::uint64_t>> table_patch;
  std::optional<Fence> last_fence;  // when the last top-level block is a fence at a line start
  std::uint64_t rich_text_ix() const { return rich_text_ix_; }
  bool has_code_block() const { return code_block_ix_.has_value(); }

 private:
  // The alternative, not a markup made of it: a markup would move (a visit of its variant) and be
  // destroyed (another) on its way into the list, two indirect calls a markup on a delta's path.
  template <class T>
  void push(T&& m) {
    out.emplace_back(std::forward<T>(m));
    if (debug_) [[unlikely]] XLOG_DEBUG(kTarget, "rich_text_markup=" + debug_string(out.back()));
  }
  void start(const xcommonmark::Event& e);
  void end(const xcommonmark::Event& e);
  void text(const xcommonmark::Event& e);
  void code(const xcommonmark::Event& e);
  // A text or code over source [start, end) belongs to every link still open (most texts are in
  // none: no call then).
  void cover_links(std::uint64_t start, std::uint64_t end) {
    if (!open_links_.empty()) cover_open_links(start, end);
  }
  void cover_open_links(std::uint64_t start, std::uint64_t end);
  void top_level(const xcommonmark::Event& e);
  // The rare events' work, out of line: a few events of a delta's hundred mark a point and most
  // replies hold no HTML, and inlined here they would spread every event's common path over
  // more code lines than it runs.
  [[gnu::noinline]] void mark_points(const xcommonmark::Event& e);
  [[gnu::noinline, gnu::cold]] void html(const xcommonmark::Event& e);
  // A text's rarer cases, out of line for the same reason: an image's description, a code
  // block's text, and the addresses found in a plain text (returns where the text after the last
  // one starts).
  [[gnu::noinline, gnu::cold]] void image_alt_text(RichTextTag& last_tag, std::string_view t);
  [[gnu::noinline]] void code_block_text(CodeBlockTag* block, const xcommonmark::Event& e);
  [[gnu::noinline]] std::uint64_t push_found_links(const xcommonmark::Event& e, std::string_view s, bool marked);

  Point point(std::size_t text_from = SIZE_MAX) const {
    return Point{base_ + out.size(), rich_text_ix_,
                 State{depth_, list_level_, table_ix_, head_counter_, row_counter_, column_counter_, text_from}, {}};
  }
  // The markup before the next one: the last of `out`, or the one before the events began.
  // Read from the list only when asked, which an end right at the point alone does: the store
  // keeps it packed.
  const RichTextMarkup* last_markup() {
    if (!out.empty()) return &out.back();
    if (!before_list_) return nullptr;
    if (!before_) before_.emplace((*before_list_)[base_ - 1]);
    return &*before_;
  }

  std::string_view source_;
  std::uint64_t rich_text_ix_;
  bool debug_;
  std::size_t base_ = 0;
  const RichTextMarkups* before_list_ = nullptr;
  std::optional<RichTextMarkup> before_;
  bool metadata_open_ = false;
  // Resumed inside a text: its event, expected first at `text_at_`, starts at `text_from_`; the
  // event from that start (a member: every other event would set one up for nothing).
  std::size_t text_from_ = SIZE_MAX, text_at_ = SIZE_MAX;
  xcommonmark::Event whole_;
  // Of that text: the source before this holds no address (State::text_plain_to).
  std::size_t text_plain_to_ = 0;
  std::size_t depth_ = 0;
  // ConverterState
  std::optional<std::size_t> table_ix_;  // in the whole list
  std::optional<std::uint64_t> head_counter_, row_counter_, column_counter_;
  std::uint64_t list_level_ = 0;
  // Links opened and not yet ended, innermost last: the markup and whether a text was seen.
  struct OpenLink {
    std::size_t markup_ix;
    bool seen = false;
  };
  std::vector<OpenLink> open_links_;
  // The code block being read: the code as shown when it is not one contiguous source range.
  std::optional<std::size_t> code_block_ix_;
  std::uint64_t code_next_ = 0;
  bool code_differs_ = false;
  std::string code_text_;
  std::optional<SharedString> syntax_name_;  // the last fenced block's
};

void Converter::top_level(const xcommonmark::Event& e) {
  if (depth_ != 0) return;
  last_fence.reset();
  if (metadata_open_ || e.kind != EventKind::Start || e.tag().kind != TagKind::CodeBlock ||
      e.tag().code_block != xcommonmark::CodeBlockKind::Fenced) {
    return;
  }
  const std::optional<std::size_t> line = line_start_before(source_, e.start);
  if (!line || *line != e.start) return;
  const char f = source_[e.start];
  std::size_t n = 0;
  while (e.start + n < source_.size() && source_[e.start + n] == f) ++n;
  // The code starts after the fence's line ending: a line feed, CR LF or a CR alone.
  last_fence = Fence{e.start, f, n, line_at(source_, e.start).second, SharedString(e.tag().info), false};
}

void Converter::event(const xcommonmark::Event& in) {
  if (debug_) [[unlikely]] XLOG_DEBUG(kTarget, "event=" + xcommonmark::event_text(in));
  const xcommonmark::Event* ep = &in;
  if (text_from_ != SIZE_MAX) [[unlikely]] {
    // The first event from a point inside a text: that text from its own start, as one
    // conversion of the whole text reads it.
    const std::size_t from = std::exchange(text_from_, SIZE_MAX);
    if (in.kind != EventKind::Text || in.start != text_at_ || in.text().data() != source_.data() + in.start) {
      mismatch = true;
    } else {
      whole_ = in;
      whole_.start = from;
      whole_.payload.text = source_.substr(from, in.end - from);
      ep = &whole_;
    }
  }
  const xcommonmark::Event& e = *ep;
  if (e.kind == EventKind::Start && e.tag().kind == TagKind::MetadataBlock) metadata_open_ = false;
  if (e.resume != 0 && !metadata_open_) mark_points(e);
  switch (e.kind) {
    case EventKind::Start:
      top_level(e);
      ++depth_;
      start(e);
      break;
    case EventKind::End:
      if (depth_ > 0) --depth_;
      end(e);
      break;
    case EventKind::Text: text(e); break;
    case EventKind::Code: code(e); break;
    case EventKind::InlineMath:
    case EventKind::DisplayMath: {
      // Shown as written, delimiters included.
      const std::uint64_t r = rich_text_ix_, n = e.end - e.start;
      cover_links(e.start, e.end);
      push(markup::Text{{{e.start, r}, {e.end, r + n}}, std::nullopt});
      rich_text_ix_ = r + n;
      break;
    }
    case EventKind::Html:
    case EventKind::InlineHtml: html(e); break;
    case EventKind::FootnoteReference: push(markup::FootnoteReference{}); break;
    case EventKind::SoftBreak:
      push(markup::SoftBreak{{e.start, rich_text_ix_}});
      ++rich_text_ix_;
      break;
    case EventKind::HardBreak:
      push(markup::HardBreak{{e.start, rich_text_ix_}});
      ++rich_text_ix_;
      break;
    case EventKind::Rule: {
      top_level(e);
      const std::uint64_t last = std::max<std::uint64_t>(before_end(e.end), e.start);
      push(markup::Rule{{{e.start, rich_text_ix_}, {last, rich_text_ix_}}});
      ++rich_text_ix_;
      break;
    }
    case EventKind::TaskListMarker: push(markup::TaskListMarker{e.payload.checked}); break;
  }
}

void Converter::mark_points(const xcommonmark::Event& e) {
  const std::size_t text_from = e.kind == EventKind::Text ? e.start : SIZE_MAX;
  if (e.resume & xcommonmark::kResumeDeep) deep = point(text_from);
  if (e.resume & xcommonmark::kResumeTop) top = point(text_from);
}

void Converter::html(const xcommonmark::Event& e) {
  std::vector<RichTextMarkup>& out_html = html_scratch_;
  out_html.clear();
  compute_html(e.start, e.end, rich_text_ix_, e.text(), out_html);
  for (RichTextMarkup& m : out_html) push(std::move(m));
}

void Converter::cover_open_links(std::uint64_t start, std::uint64_t end) {
  for (OpenLink& l : open_links_) {
    if (l.markup_ix >= out.size()) continue;
    auto* span = std::get_if<RichTextSpan>(&out[l.markup_ix]);
    LinkTag* link = span ? span->link() : nullptr;
    if (!link) continue;
    if (debug_) [[unlikely]] XLOG_DEBUG(kTarget, "link link_markup_ix=" + std::to_string(l.markup_ix));
    if (!l.seen) {
      link->utf8_range = {start, end};
      l.seen = true;
    } else {
      link->utf8_range.end = std::max(link->utf8_range.end, end);
    }
  }
}

void Converter::start(const xcommonmark::Event& e) {
  const xcommonmark::Tag& tag = e.tag();
  const RichTextIx at{e.start, rich_text_ix_};
  switch (tag.kind) {
    case TagKind::Paragraph: push(RichTextTag::new_at(RichTextTagKind::Paragraph, at)); break;
    case TagKind::Heading: push(RichTextTag::new_heading(tag.level, at)); break;
    case TagKind::BlockQuote: push(RichTextTag::new_at(RichTextTagKind::Blockquote, at)); break;
    case TagKind::CodeBlock: {
      CodeBlockTag block;
      if (tag.code_block == xcommonmark::CodeBlockKind::Fenced) {
        // A reply's blocks name a few languages over and over: one copy of each name in a row.
        if (!syntax_name_ || syntax_name_->view() != tag.info) syntax_name_ = SharedString(tag.info);
        block.syntax_name = syntax_name_;
      }
      block.rich_text_ix = at;
      code_block_ix_ = out.size();
      code_differs_ = false;
      code_text_.clear();
      push(RichTextTag::new_code_block(std::move(block)));
      break;
    }
    case TagKind::HtmlBlock: break;
    case TagKind::List:
      push(RichTextTag::new_list(ListTag{list_level_, tag.first_number, at}));
      ++list_level_;
      break;
    case TagKind::Item: push(RichTextTag::new_at(RichTextTagKind::ListItem, at)); break;
    case TagKind::FootnoteDefinition: push(RichTextTag::new_footnote_definition(SharedString(tag.label))); break;
    case TagKind::DefinitionList: push(RichTextTag::new_bare(RichTextTagKind::DefinitionList)); break;
    case TagKind::DefinitionListTitle: push(RichTextTag::new_bare(RichTextTagKind::DefinitionListTitle)); break;
    case TagKind::DefinitionListDefinition: push(RichTextTag::new_bare(RichTextTagKind::DefinitionListDefinition)); break;
    case TagKind::Table: {
      TableTag table;
      table.column_alignments.reserve(tag.alignments.size());
      for (xcommonmark::Alignment a : tag.alignments) table.column_alignments.push_back(alignment(a));
      table.rich_text_ix = at;
      table_ix_ = base_ + out.size();
      head_counter_.reset();
      row_counter_.reset();
      column_counter_.reset();
      push(RichTextTag::new_table(std::move(table)));
      break;
    }
    case TagKind::TableHead:
      head_counter_ = head_counter_ ? *head_counter_ + 1 : 0;
      column_counter_.reset();
      push(RichTextTag::new_table_head(TableHeadTag{at, *head_counter_}));
      break;
    case TagKind::TableRow:
      row_counter_ = row_counter_ ? *row_counter_ + 1 : 0;
      column_counter_.reset();
      push(RichTextTag::new_table_row(TableRowTag{at, *row_counter_}));
      break;
    case TagKind::TableCell:
      column_counter_ = column_counter_ ? *column_counter_ + 1 : 0;
      push(RichTextTag::new_table_cell(TableCellTag{at, row_counter_.value_or(0), *column_counter_}));
      break;
    case TagKind::Emphasis: push(RichTextSpan{RichTextSpanKind::Emphasis, at}); break;
    case TagKind::Strong: push(RichTextSpan{RichTextSpanKind::Strong, at}); break;
    case TagKind::Strikethrough: push(RichTextSpan{RichTextSpanKind::Strikethrough, at}); break;
    case TagKind::Link: {
      LinkTag link{zazi::ElementId(static_cast<std::uint64_t>(e.start)), SharedString(tag.destination), std::nullopt,
                   {0, 0}, at};
      open_links_.push_back({out.size(), false});
      push(RichTextSpan{RichTextSpanKind::Link, std::move(link)});
      break;
    }
    case TagKind::Image: {
      std::optional<SharedString> title;
      if (!tag.title.empty()) title = SharedString(tag.title);
      push(RichTextTag::new_image(image_tag_new(SharedString(tag.destination), std::move(title), at)));
      break;
    }
    case TagKind::MetadataBlock:
      push(RichTextTag::new_metadata_block(tag.metadata == xcommonmark::MetadataKind::Yaml
                                               ? MetadataBlockKind::YamlStyle
                                               : MetadataBlockKind::PlusesStyle));
      break;
  }
}

void Converter::end(const xcommonmark::Event& e) {
  const xcommonmark::Tag& tag = e.tag();
  const std::uint64_t r = rich_text_ix_;
  // Only a list's and an item's ends read the markup before them.
  const bool reads_prev = tag.kind == TagKind::List || tag.kind == TagKind::Item;
  const RichTextMarkup* prev = reads_prev ? last_markup() : nullptr;
  auto prev_end = [&](RichTextTagKind kind) -> const RichTextTagEnd* {
    const auto* p = prev ? std::get_if<RichTextTagEnd>(prev) : nullptr;
    return p && p->kind == kind ? p : nullptr;
  };
  switch (tag.kind) {
    case TagKind::Paragraph:
      push(tag_end(RichTextTagKind::Paragraph, {before_end(e.end), r}));
      ++rich_text_ix_;
      break;
    case TagKind::Heading:
      push(tag_end(RichTextTagKind::Heading, {before_end(e.end), r}));
      ++rich_text_ix_;
      break;
    case TagKind::BlockQuote: push(tag_end(RichTextTagKind::Blockquote, {})); break;
    case TagKind::CodeBlock: {
      if (code_block_ix_ && *code_block_ix_ < out.size() && code_differs_) {
        if (auto* t = std::get_if<RichTextTag>(&out[*code_block_ix_])) {
          if (CodeBlockTag* block = t->code_block()) block->text = SharedString(std::move(code_text_));
        }
      }
      code_block_ix_.reset();
      code_text_.clear();
      push(tag_end(RichTextTagKind::CodeBlock, {before_end(e.end), r}));
      ++rich_text_ix_;
      break;
    }
    case TagKind::HtmlBlock: break;
    case TagKind::List:
      if (const RichTextTagEnd* item = prev_end(RichTextTagKind::ListItem)) {
        push(tag_end(RichTextTagKind::List, item->rich_text_ix));
      } else {
        push(tag_end(RichTextTagKind::List, {before_end(e.end), r}));
        ++rich_text_ix_;
      }
      if (list_level_ > 0) --list_level_;
      break;
    case TagKind::Item:
      if (const RichTextTagEnd* list = prev_end(RichTextTagKind::List)) {
        push(tag_end(RichTextTagKind::ListItem, list->rich_text_ix));
      } else if (const auto* t = prev ? std::get_if<markup::Text>(prev) : nullptr) {
        const RichTextIx text_end = t->rich_text_range.end;
        if (debug_) [[unlikely]] XLOG_DEBUG(kTarget, "text_end_rich_text_ix=" + debug_string(text_end));
        push(tag_end(RichTextTagKind::ListItem, text_end));
        rich_text_ix_ = text_end.rich_text_ix + 1;
      } else {
        if (debug_) [[unlikely]] {
          XLOG_DEBUG(kTarget, "utf8_ix=" + std::to_string(e.end) + ", rich_text_ix=" +
                                  debug_string(RichTextIx{before_end(e.end), r}));
        }
        push(tag_end(RichTextTagKind::ListItem, {before_end(e.end), r}));
        ++rich_text_ix_;
      }
      break;
    case TagKind::FootnoteDefinition: push(tag_end(RichTextTagKind::FootnoteDefinition, {})); break;
    case TagKind::DefinitionList: push(tag_end(RichTextTagKind::DefinitionList, {})); break;
    case TagKind::DefinitionListTitle: push(tag_end(RichTextTagKind::DefinitionListTitle, {})); break;
    case TagKind::DefinitionListDefinition: push(tag_end(RichTextTagKind::DefinitionListDefinition, {})); break;
    case TagKind::Table: {
      const std::uint64_t rows = row_counter_ ? *row_counter_ + 1 : 1;
      if (table_ix_ && *table_ix_ >= base_ && *table_ix_ - base_ < out.size()) {
        if (auto* t = std::get_if<RichTextTag>(&out[*table_ix_ - base_])) {
          if (TableTag* table = t->table()) table->row_count = rows;
        }
      } else if (table_ix_ && *table_ix_ < base_) {
        table_patch = {*table_ix_, rows};
      }
      table_ix_.reset();
      push(tag_end(RichTextTagKind::Table, {e.end, r}));
      break;
    }
    case TagKind::TableHead: push(tag_end(RichTextTagKind::TableHead, {e.end, r})); break;
    case TagKind::TableRow: push(tag_end(RichTextTagKind::TableRow, {e.end, r})); break;
    case TagKind::TableCell: push(tag_end(RichTextTagKind::TableCell, {e.end, r})); break;
    case TagKind::Emphasis: push(RichTextSpanEnd{RichTextSpanKind::Emphasis, {e.end, r}}); break;
    case TagKind::Strong: push(RichTextSpanEnd{RichTextSpanKind::Strong, {e.end, r}}); break;
    case TagKind::Strikethrough: push(RichTextSpanEnd{RichTextSpanKind::Strikethrough, {e.end, r}}); break;
    case TagKind::Link:
      if (!open_links_.empty()) open_links_.pop_back();
      push(RichTextSpanEnd{RichTextSpanKind::Link, {e.end, r}});
      break;
    case TagKind::Image: push(tag_end(RichTextTagKind::Image, {e.end, r})); break;
    case TagKind::MetadataBlock: {
      RichTextTagEnd m = tag_end(RichTextTagKind::MetadataBlock, {});
      m.metadata = tag.metadata == xcommonmark::MetadataKind::Yaml ? MetadataBlockKind::YamlStyle
                                                                    : MetadataBlockKind::PlusesStyle;
      push(m);
      break;
    }
  }
}

void Converter::text(const xcommonmark::Event& e) {
  const std::string_view t = e.text();
  if (debug_) [[unlikely]] XLOG_DEBUG(kTarget, "event text=" + std::string(t) + ", text length=" + std::to_string(t.size()));
  const std::uint64_t r = rich_text_ix_;
  const std::string_view s = source_.substr(e.start, e.end - e.start);
  RichTextTag* last_tag = out.empty() ? nullptr : std::get_if<RichTextTag>(&out.back());
  if (last_tag && last_tag->kind == RichTextTagKind::Image) {
    image_alt_text(*last_tag, t);
    return;
  }
  if (CodeBlockTag* block = last_tag ? last_tag->code_block() : nullptr) {
    code_block_text(block, e);
    return;
  }
  cover_links(e.start, e.end);
  // A text that is its source range (most are) is known equal without reading it.
  if ((t.data() != s.data() || t.size() != s.size()) && t != s) {
    // An entity, an escape or typographic punctuation: shown as the parser gives it.
    push(markup::Text{{{e.start, r}, {e.end, r + t.size()}}, SharedString(t)});
    rich_text_ix_ = r + t.size();
    return;
  }
  std::uint64_t c = e.start;
  // Every address the finder reports holds a scheme's "://" or a mail "@": most texts have
  // neither, and need no search (nor its list). A ":" alone ("Note:") is no address. A text that
  // a point inside it resumed is searched from where the last search left it ("://" may begin
  // two bytes before).
  std::size_t plain = 0;
  if (&e == &whole_ && text_plain_to_ > e.start) plain = std::min<std::size_t>(text_plain_to_ - e.start, s.size());
  xstd::count_work(s.size() - plain);
  const bool may_link = s.find("://", plain < 2 ? 0 : plain - 2) != std::string_view::npos ||
                        s.find('@', plain) != std::string_view::npos;
  // A point marked on this text: how much of it the next conversion need not search again.
  const bool marked = deep && deep->state.text_from == e.start && deep->markup_ix == base_ + out.size();
  if (marked) deep->state.text_plain_to = may_link ? e.start : e.end;
  if (may_link) c = push_found_links(e, s, marked);
  if (c < e.end) push(markup::Text{{{c, r + (c - e.start)}, {e.end, r + t.size()}}, std::nullopt});
  rich_text_ix_ = r + t.size();
}

void Converter::image_alt_text(RichTextTag& last_tag, std::string_view t) {
  // The description right after an image's start is its alternative text.
  ImageTag image = *last_tag.image();
  image.alt_text = SharedString(t);
  last_tag = RichTextTag::new_image(std::move(image));
}

void Converter::code_block_text(CodeBlockTag* block, const xcommonmark::Event& e) {
  const std::string_view t = e.text();
  const std::uint64_t r = rich_text_ix_;
  const std::string_view s = source_.substr(e.start, e.end - e.start);
  RichTextRange& range = block->text_rich_text_range;
  const bool first = range.start.utf8_ix == 0;
  if (first) range.start = {e.start, r};
  if (!code_differs_ && (t != s || (!first && e.start != code_next_))) {
    // From here on the code is the parser's text, not one source range.
    code_differs_ = true;
    code_text_.assign(first ? std::string_view() : source_.substr(range.start.utf8_ix, code_next_ - range.start.utf8_ix));
  }
  if (code_differs_) code_text_.append(t);
  code_next_ = e.end;
  range.end = {e.end, r + t.size()};
  rich_text_ix_ = r + t.size();
}

std::uint64_t Converter::push_found_links(const xcommonmark::Event& e, std::string_view s, bool marked) {
  const std::uint64_t r = rich_text_ix_;
  std::uint64_t c = e.start;
  for (const xlinkify::Link& found : xlinkify::find_links(s)) {
    const std::uint64_t a = e.start + found.start, b = e.start + found.end;
    const std::uint64_t o = a - e.start;
    if (debug_) [[unlikely]] XLOG_DEBUG(kTarget, "link_utf8_range=" + std::to_string(a) + ".." + std::to_string(b));
    if (a > c) push(markup::Text{{{c, r + (c - e.start)}, {a, r + o}}, std::nullopt});
    push(RichTextSpan{RichTextSpanKind::Link,
                      LinkTag{zazi::ElementId(static_cast<std::uint64_t>(a)), SharedString(found.in(s)), std::nullopt,
                              {a, b}, {a, r + o}}});
    push(markup::Text{{{a, r + o}, {b, r + o + (b - a)}}, std::nullopt});
    push(RichTextSpanEnd{RichTextSpanKind::Link, {b, r + (b - e.start)}});
    c = b;
    if (marked && found.end < s.size() && (s[found.end] == ' ' || s[found.end] == '\t')) {
      deep->after_addresses.push_back({b, base_ + out.size(), r + (b - e.start)});
    }
  }
  return c;
}

void Converter::code(const xcommonmark::Event& e) {
  if (e.end < e.start + 2) return;
  const std::uint64_t start = e.start + 1, end = e.end - 1;
  const std::string_view t = e.text();
  if (t.empty()) return;
  const std::uint64_t r = rich_text_ix_;
  std::optional<SharedString> shown;
  if (t != source_.substr(start, end - start)) shown = SharedString(t);
  push(RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{{{start, r}, {end, r + t.size()}}, std::move(shown)}});
  rich_text_ix_ = r + t.size();
  cover_links(start, end);
}

// A text appended to in place (a streamed reply) keeps its start where it was, and the bytes a
// shorter copy sees are never written again: the same start is the same prefix, no compare needed.
bool same_start(const SharedString& a, const SharedString& b) { return a.data() == b.data(); }

bool extends(const SharedString& longer, const SharedString& shorter) {
  if (longer.size() <= shorter.size()) return false;
  return same_start(longer, shorter) || longer.view().substr(0, shorter.size()) == shorter.view();
}

bool same_text(const SharedString& a, const SharedString& b) {
  return a.size() == b.size() && (same_start(a, b) || a.view() == b.view());
}

using Links = std::span<const xcommonmark::Definitions::Link>;

// The links of the log after its first `links`.
Links links_after(const xcommonmark::Definitions& log, std::size_t links) {
  const std::size_t from = std::min(links, log.links.size());
  return Links(log.links.data() + from, log.links.size() - from);
}

// Whether a parse from a point added the definitions `added` that the log has after the point's
// `links` and `footnotes` (those of the last conversion).
bool same_definitions_after(const xcommonmark::Definitions& log, std::size_t links, std::size_t footnotes,
                            const xcommonmark::Definitions& added) {
  const Links was = links_after(log, links);
  const std::size_t from = std::min(footnotes, log.footnotes.size());
  return std::equal(was.begin(), was.end(), added.links.begin(), added.links.end()) &&
         std::equal(log.footnotes.begin() + static_cast<std::ptrdiff_t>(from), log.footnotes.end(),
                    added.footnotes.begin(), added.footnotes.end());
}

// Whether the link definitions after a point, `was` in the last conversion and `now` in this one,
// give each label in `unresolved` the same destination and title (every label, when unknown). The
// lists hold a label once each, so a label whose place lies in the common prefix of both means
// the same; only those after it can differ.
bool same_meaning_after(Links now, Links was, const std::vector<std::string>* unresolved) {
  std::size_t k = 0;
  while (k < now.size() && k < was.size() && now[k] == was[k]) ++k;
  if (k == now.size() && k == was.size()) return true;
  if (!unresolved) return false;
  auto read = [&](Links links) {
    for (std::size_t i = k; i < links.size(); ++i) {
      if (std::binary_search(unresolved->begin(), unresolved->end(), links[i].label)) return true;
    }
    return false;
  };
  return !read(now) && !read(was);
}

// Whether the fence that the last top-level block opened is still open at the end of `text`: no
// line after its own closes it.
bool fence_is_open(std::string_view text, const Converter::Fence& fence) {
  if (fence.content_start > text.size()) return false;
  for (std::size_t at = fence.content_start; at < text.size();) {
    const auto [end, next] = line_at(text, at);
    if (is_closing_fence(text.substr(at, end - at), fence.fence, fence.length)) return false;
    at = next;
  }
  return true;
}

// Sets a kept point `r` to the parser's point `p` and the converter's state `at` taken with it;
// what else `r` holds (its labels and definitions) stays for the caller.
template <class Kept, class Point>
void place_point(Kept& r, const Point& at, xcommonmark::ResumePoint&& p) {
  r.utf8_ix = p.start();
  r.read_from = p.read_from();
  r.markup_ix = at.markup_ix;
  r.rich_text_ix = at.rich_text_ix;
  r.valid = true;
  r.point = std::move(p);
  r.converter = at.state;
  // A point inside a text of many addresses goes on after the last one before its place: the
  // next delta then finds only the addresses after it, instead of every one in the text again.
  const std::size_t place = r.point.inline_from();
  if (place == SIZE_MAX || r.converter.text_from >= place) return;
  for (auto a = at.after_addresses.rbegin(); a != at.after_addresses.rend(); ++a) {
    if (a->end >= place) continue;
    r.markup_ix = a->markup_ix;
    r.rich_text_ix = a->rich_text_ix;
    r.converter.text_from = a->end;
    break;
  }
}

}  // namespace

template <class C>
MarkdownConversion::Found MarkdownConversion::found_points(const C& c, xcommonmark::Parser& parser) {
  Found found;
  // Made where they are kept: a point is moved once, into the conversion.
  auto take = [&](const std::optional<typename C::Point>& at, std::uint8_t which, std::optional<Resume>& into) {
    if (!at) return;
    xcommonmark::ResumePoint p = parser.take_resume_point(which);
    if (!p) return;
    place_point(into.emplace(), *at, std::move(p));
  };
  take(c.deep, xcommonmark::kResumeDeep, found.deep);
  take(c.top, xcommonmark::kResumeTop, found.top);
  return found;
}

void MarkdownConversion::add_unresolved(Found& found, std::size_t start,
                                        const std::shared_ptr<const std::vector<std::string>>& unresolved) const {
  if (found.deep) set_unresolved(*found.deep, start, unresolved);
  if (found.top) set_unresolved(*found.top, start, unresolved);
}

void MarkdownConversion::set_unresolved(Resume& r, std::size_t start,
                                        const std::shared_ptr<const std::vector<std::string>>& unresolved) const {
  if (r.read_from < start) {
    // Before the place the parse started (the last top-level block's start, kept from the
    // parse before): its own, when known. A point in the same line's content after that place
    // lies after what the parse read, and keeps the labels from before it.
    r.unresolved = top_.valid && top_.utf8_ix == r.utf8_ix ? top_.unresolved : nullptr;
    return;
  }
  // `unresolved` may be r's own (a point taken where it is kept): read before r's changes.
  r.unresolved = unresolved;
  // A point inside a paragraph's content keeps what came before its place there, past the line
  // start it reads from: a reference there that found no definition is as good as converted.
  if (!r.unresolved || !parser_.has_unresolved_labels(SIZE_MAX)) return;  // most deltas: no reference at all
  std::size_t before = r.read_from;
  if (r.point && r.point.inline_from() != SIZE_MAX) before = std::max(before, r.point.inline_from());
  if (!parser_.has_unresolved_labels(before)) return;
  std::vector<std::string> added;
  parser_.unresolved_labels(before, added);
  const std::vector<std::string>& had = *r.unresolved;
  std::erase_if(added, [&](const std::string& label) { return std::binary_search(had.begin(), had.end(), label); });
  // Most deltas re-read references whose labels the point has already.
  if (added.empty()) return;
  auto out = std::make_shared<std::vector<std::string>>(had);
  out->insert(out->end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  r.unresolved = std::move(out);
}

std::vector<RichTextMarkup> markdown_to_rich_text_list(std::string_view markdown) {
  xcommonmark::Parser parser(markdown, kOptions);
  std::vector<RichTextMarkup> out;
  Converter c(markdown, 0, true, out);
  while (auto e = parser.next()) c.event(*e);
  // The list is kept as long as the text is shown: without the room its growth left (up to as
  // much again, at some 180 bytes a markup).
  out.shrink_to_fit();
  return out;
}

RichTextMarkups markdown_to_rich_text(std::string_view markdown) {
  xcommonmark::Parser parser(markdown, kOptions);
  Converter c(markdown, 0, true, MarkupOut());
  while (auto e = parser.next()) c.event(*e);
  return RichTextMarkups::from_chunks(std::move(c.out).take_chunks());
}

const RichTextMarkups& MarkdownConversion::convert_other(const SharedString& markdown) {
  if (stopped()) {
    abandon();
    return markups_;
  }
  if (converted_ && same_text(markdown, markdown_)) {
    markdown_ = markdown;
    last_kind_ = Kind::Unchanged;
    return markups_;
  }
  fence_line_ = SIZE_MAX;
  if (!converted_ || !extends(markdown, markdown_)) line_scanned_ = 0;  // another text
  if (converted_ && extends(markdown, markdown_)) {
    if (grow_text(markdown)) return markups_;
    text_end_ = SIZE_MAX;
    const FenceStep fence = convert_fence_tail(markdown);
    if (fence == FenceStep::Grown) {
      last_kind_ = Kind::Fence;
      return markups_;
    }
    if (open_indented_) {
      if (grow_indented(markdown)) {
        last_kind_ = Kind::Fence;
        return markups_;
      }
      open_indented_.reset();
    }
    if (convert_tail(markdown)) {
      arm_text_growth();
      last_kind_ = Kind::Tail;
      return markups_;
    }
  }
  convert_full(markdown);
  arm_text_growth();
  last_kind_ = Kind::Full;
  return markups_;
}

std::size_t MarkdownConversion::last_line_start(std::string_view text) {
  // Read on from where the last call stopped: a text that extends the one before has its bytes.
  if (line_scanned_ > text.size()) line_scanned_ = 0;
  if (line_scanned_ == 0) {
    line_start_ = 0;
    last_cr_ = SIZE_MAX;
  }
  // Only the last of each counts: looked for from the end.
  if (line_scanned_ < text.size()) {
    const char* from = text.data() + line_scanned_;
    const std::size_t n = text.size() - line_scanned_;
    if (const void* nl = ::memrchr(from, '\n', n)) line_start_ = static_cast<const char*>(nl) - text.data() + 1;
    if (const void* cr = ::memrchr(from, '\r', n)) last_cr_ = static_cast<const char*>(cr) - text.data();
  }
  line_scanned_ = text.size();
  return line_start_;
}

void MarkdownConversion::arm_text_growth() {
  text_end_ = SIZE_MAX;
  const std::string_view text = markdown_.view();
  if (open_fence_ || text.empty() || !markups_.ends_in_growable_text()) return;
  // Read where they are stored: the list was just made, and has not grown.
  const markup::Text& t = std::get<markup::Text>(*markups_.stored_from_end(1));
  const RichTextTagEnd& block = std::get<RichTextTagEnd>(*markups_.stored_from_end(0));
  const bool heading = block.kind == RichTextTagKind::Heading;
  const std::size_t start = t.rich_text_range.start.utf8_ix, end = t.rich_text_range.end.utf8_ix;
  // The block reaches the end of the text, and the text reaches its last byte other than a space
  // (the parser leaves blanks at the end outside it; a tab or a line end may mean more).
  if (block.rich_text_ix.utf8_ix != text.size() - 1 || end <= start || end > text.size()) return;
  if (text.find_first_not_of(' ', end) != std::string_view::npos) return;
  // On the last line, a complete one of its own: no carriage return that a line feed may follow.
  const std::size_t line = last_line_start(text);
  if (start < line || (last_cr_ != SIZE_MAX && last_cr_ >= line)) return;
  // The text's last byte is inert too: a delimiter, a quote or a "$" before new bytes may open
  // or close differently than before the end of the line.
  const char last = text[end - 1];
  if (!inert(last) || (heading && last == '#')) return;
  // A line that starts with a letter stays a paragraph's whatever follows on it ("-", "1." or
  // "<div" might become a list item or HTML); a heading's starts with its "#" run.
  const char first = text[text.find_first_not_of(" \t", line)];
  if (heading ? first != '#' : !((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z'))) return;
  // The address finder reads the whole text: one with ":" or "@" may hold or become an address;
  // one right after an address it found may lengthen that address unless a space parts them.
  const std::string_view run = text.substr(start, end - start);
  if (run.find(':') != std::string_view::npos || run.find('@') != std::string_view::npos) return;
  if (text[start] != ' ') {
    // Before the tail's start, a block of its own: no address of this text.
    const RichTextMarkup* before = markups_.stored_from_end(2);
    const auto* link = before ? std::get_if<RichTextSpanEnd>(before) : nullptr;
    if (link && link->kind == RichTextSpanKind::Link && link->rich_text_ix.utf8_ix == start) return;
  }
  text_end_ = end;
  text_in_heading_ = heading;
}

void MarkdownConversion::convert_full(const SharedString& markdown) {
  const std::string_view text = markdown.view();
  parser_.set_track_resume(true);
  parser_.reset(text, kOptions);
  std::vector<RichTextMarkup> out;
  // A long text is built in packed chunks: as one list its whole markups would take up to twice
  // their room, and their split into the store and the last block's as much again.
  const bool chunked = text.size() > kChunkedStretchBytes;
  Converter c(text, 0, true, chunked ? MarkupOut() : MarkupOut(out));
  while (auto e = parser_.next()) {
    c.event(*e);
    if (stopped()) return abandon();
  }
  c.finish(parser_);
  parser_.definitions(defs_);

  Found found = found_points(c, parser_);
  resume_ = {};
  top_ = {};
  inner_ = {};
  static const auto kNoLabels = std::make_shared<const std::vector<std::string>>();
  add_unresolved(found, 0, kNoLabels);
  take_points(found);
  const std::size_t split = resume_.valid ? resume_.markup_ix : 0;
  if (chunked) {
    const std::size_t built = c.out.size();
    std::shared_ptr<std::vector<RichTextMarkup>> rest;
    if (split < built) {
      rest = std::make_shared<std::vector<RichTextMarkup>>();
      rest->reserve(built - split);
      for (std::size_t i = split; i < built; ++i) rest->push_back(c.out.take(i));
    }
    markups_ = RichTextMarkups::extend(RichTextMarkups(), 0, std::move(c.out).take_chunks(), std::min(split, built),
                                       std::shared_ptr<const std::vector<RichTextMarkup>>(std::move(rest)));
  } else {
    std::vector<RichTextMarkup> stable(std::make_move_iterator(out.begin()),
                                       std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(split)));
    std::vector<RichTextMarkup> tail(std::make_move_iterator(out.begin() + static_cast<std::ptrdiff_t>(split)),
                                     std::make_move_iterator(out.end()));
    markups_ = RichTextMarkups::extend(RichTextMarkups(), 0, std::move(stable), std::move(tail));
  }
  open_fence_.reset();
  if (c.last_fence && resume_.valid && resume_.utf8_ix == c.last_fence->start &&
      resume_.point.between_top_level_blocks() && fence_is_open(text, *c.last_fence)) {
    open_fence(*c.last_fence, text);
  }
  open_indented(text);
  markdown_ = markdown;
  converted_ = true;
  release_parser_room(text.size());
}

bool MarkdownConversion::may_define_read_label(std::string_view text, std::size_t from) const {
  const std::vector<std::string>* labels = resume_.unresolved.get();
  if (labels && labels->empty()) return false;  // most replies: no such reference
  // Past a few definitions before the point, whether one holds the label is not looked up.
  const bool look_before = resume_.links <= 64;
  std::string key;
  for (std::size_t at = text.find("]:", from); at != std::string_view::npos; at = text.find("]:", at + 2)) {
    // The label's opening bracket on the same line (a label over lines may be any).
    const std::size_t open = text.find_last_of("[\n\r", at);
    if (open == std::string_view::npos || text[open] != '[' || !labels) return true;
    if (open + 1 < text.size() && text[open + 1] == '^') continue;  // a footnote's reads no definition
    xcommonmark::normalize_link_label(text.substr(open + 1, at - open - 1), key);
    if (!std::binary_search(labels->begin(), labels->end(), key)) continue;
    // One before the point wins over it.
    const std::size_t before = std::min(resume_.links, defs_.links.size());
    if (look_before && std::any_of(defs_.links.begin(), defs_.links.begin() + static_cast<std::ptrdiff_t>(before),
                                   [&](const xcommonmark::Definitions::Link& l) { return l.label == key; })) {
      continue;
    }
    return true;
  }
  return false;
}

void MarkdownConversion::keep_inner_point() {
  // A term after a definition list reopens it, which the points after its close do not hold: the
  // text goes on from the last point inside it, rather than from the list's start.
  inner_ = resume_;
}

void MarkdownConversion::take_points(Found& found) {
  if (found.deep) {
    resume_ = std::move(*found.deep);
    count_definitions(resume_);
  }
  if (found.top) {
    top_ = std::move(*found.top);
    count_definitions(top_);
  }
}

void MarkdownConversion::count_definitions(Resume& r) {
  if (!r.point) return;  // kept as it was
  r.links = r.point.links();
  r.footnotes = r.point.footnotes();
}

void MarkdownConversion::keep_definitions(std::size_t links, std::size_t footnotes, const xcommonmark::Definitions* added) {
  // The log's entries after the point were the last conversion's: this one's take their place.
  if (links < defs_.links.size()) defs_.links.resize(links);
  if (footnotes < defs_.footnotes.size()) defs_.footnotes.resize(footnotes);
  if (!added) return;
  defs_.links.insert(defs_.links.end(), added->links.begin(), added->links.end());
  defs_.footnotes.insert(defs_.footnotes.end(), added->footnotes.begin(), added->footnotes.end());
}

std::shared_ptr<std::vector<RichTextMarkup>> MarkdownConversion::free_tail() {
  // A list that only this conversion holds any more: refilled, its buffer serves again.
  for (std::shared_ptr<std::vector<RichTextMarkup>>& t : tails_) {
    if (t.use_count() == 1) {
      // The last reader's release of its copy comes before this refill.
      std::atomic_thread_fence(std::memory_order_acquire);
      t->clear();
      // One that once held a long stretch (a reply's first landing) keeps none of that room.
      if (t->capacity() > kTailRoom) t->shrink_to_fit();
      return t;
    }
  }
  if (tails_.size() < kTails) return tails_.emplace_back(std::make_shared<std::vector<RichTextMarkup>>());
  // Every one is still shown: the oldest is left to its readers.
  std::rotate(tails_.begin(), tails_.begin() + 1, tails_.end());
  tails_.back() = std::make_shared<std::vector<RichTextMarkup>>();
  return tails_.back();
}

MarkdownConversion::FenceStep MarkdownConversion::convert_fence_tail(const SharedString& markdown) {
  if (!open_fence_) return FenceStep::Other;
  const std::string_view old_text = markdown_.view(), text = markdown.view();
  // The line being written when the last text ended: it and everything after it must leave the
  // fence open, and the fence's own line (its info string) must have been complete. A CR that
  // ended the last text ended its line, whatever follows.
  std::size_t line = old_text.find_last_of("\r\n");
  line = line == std::string_view::npos ? 0 : line + 1;
  if (line < open_fence_->content_start) return FenceStep::Other;
  const bool crlf_split = line == old_text.size() && line > 0 && old_text[line - 1] == '\r' && line < text.size() &&
                          text[line] == '\n';
  for (std::size_t at = crlf_split ? line + 1 : line; at < text.size();) {
    const auto [end, next] = line_at(text, at);
    if (is_closing_fence(text.substr(at, end - at), open_fence_->fence, open_fence_->fence_length)) {
      // A closing run on the unfinished last line may still become code ("```x"), and a block
      // whose code holds a CR ends by its lines' rules: converted whole.
      if (end == text.size() || open_fence_->has_cr || text.substr(line, next - line).find('\r') != std::string_view::npos) {
        return FenceStep::Other;
      }
      close_fence(at, next);
      return FenceStep::Closed;
    }
    at = next;
  }
  // The code before the last text's end was looked at before.
  if (!open_fence_->has_cr && text.find('\r', line) != std::string_view::npos) open_fence_->has_cr = true;
  if (open_fence_->has_cr) {
    grow_fence_code(text);
    markdown_ = markdown;
    return FenceStep::Grown;
  }
  if (markups_.ends_in_growable_code_block()) {
    // Only the block's end moves: every delta's list shares its markups and its layout. Its last
    // line starts after a line feed or a lone CR (the fence's own line may end in one).
    const std::size_t nl = text.find_last_of("\r\n");
    grow_fence(markdown, nl == std::string_view::npos ? 0 : nl + 1);
    return FenceStep::Grown;
  }
  // The block is the fence's line and every line after it, shown as written.
  end_in_open_fence(text, text.size() - open_fence_->content_start, std::nullopt);
  markdown_ = markdown;
  return FenceStep::Grown;
}

void MarkdownConversion::end_in_open_fence(std::string_view text, std::uint64_t len, std::optional<SharedString> code) {
  const std::uint64_t r0 = resume_.rich_text_ix;
  const std::size_t from = open_fence_->content_start;
  CodeBlockTag block;
  block.syntax_name = open_fence_->info;
  block.rich_text_ix = {resume_.utf8_ix, r0};
  if (len > 0) {
    block.text_rich_text_range = {{from, r0}, {text.size(), r0 + len}};
    block.text = std::move(code);
  }
  end_in_code_block(std::move(block), {text.size() - 1, r0 + len});
}

void MarkdownConversion::end_in_code_block(CodeBlockTag block, RichTextIx end) {
  if (block.text && markups_.size() >= 2) {
    // The block of the last delta, grown: its layout goes on, as a block grown in place keeps it.
    const RichTextMarkup last = markups_[markups_.size() - 2];
    const auto* tag = std::get_if<RichTextTag>(&last);
    const CodeBlockTag* before = tag ? tag->code_block() : nullptr;
    if (before && before->rich_text_ix == block.rich_text_ix &&
        before->text_rich_text_range.start.utf8_ix == block.text_rich_text_range.start.utf8_ix) {
      block.span_layout = before->span_layout;
    }
  }
  std::vector<RichTextMarkup> tail;
  tail.reserve(2);
  tail.emplace_back(RichTextTag::new_code_block(std::move(block)));
  tail.emplace_back(tag_end(RichTextTagKind::CodeBlock, end));
  markups_ = RichTextMarkups::extend(markups_, resume_.markup_ix, {}, std::move(tail));
}

template <class Fence>
void MarkdownConversion::open_fence(const Fence& fence, std::string_view text) {
  fence_code_from_ = SIZE_MAX;
  // A fence's line that a CR ends the text on may still end in CR LF: its code's start is not
  // known yet.
  if (fence.content_start == text.size() && fence.content_start > 0 && text[fence.content_start - 1] == '\r') return;
  open_fence_ = OpenFence{fence.fence, fence.length, fence.content_start, fence.info,
                          text.find('\r', fence.content_start) != std::string_view::npos};
}

void MarkdownConversion::grow_fence_code(std::string_view text) {
  // The code as the parser gives it: every line ending a line feed. It grows by what the text
  // adds, and a line feed right after a CR it took already is that CR's.
  const std::size_t from = open_fence_->content_start;
  if (fence_code_from_ != from) {
    fence_code_ = SharedString();
    fence_code_end_ = from;
    fence_code_from_ = from;
  }
  const std::size_t reserve = text.size() - std::min(fence_code_end_, text.size());
  std::size_t at = fence_code_end_;
  if (at > from && at < text.size() && text[at - 1] == '\r' && text[at] == '\n') ++at;
  std::string piece;
  piece.reserve(reserve);
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\r') {
      piece += '\n';
      if (at + 1 < text.size() && text[at + 1] == '\n') ++at;
    } else {
      piece += c;
    }
  }
  fence_code_.append(piece);
  fence_code_end_ = text.size();
  end_in_open_fence(text, fence_code_.size(), fence_code_);
}

void MarkdownConversion::close_fence(std::size_t close_start, std::size_t close_end) {
  // The block is every line between the fence's and the closing one, shown as written; no later
  // text reaches back past a closed fence, so its two markups are stable and the next block
  // starts after the closing line. A fence holds no definitions: those before it stay the ones
  // before the new place.
  const std::uint64_t r0 = resume_.rich_text_ix;
  const std::uint64_t len = close_start - open_fence_->content_start;
  CodeBlockTag block;
  block.syntax_name = open_fence_->info;
  block.rich_text_ix = {resume_.utf8_ix, r0};
  if (len > 0) block.text_rich_text_range = {{open_fence_->content_start, r0}, {close_start, r0 + len}};
  std::vector<RichTextMarkup> stable;
  stable.reserve(2);
  stable.emplace_back(RichTextTag::new_code_block(std::move(block)));
  // The block's source ends before the closing line's line feed.
  stable.emplace_back(tag_end(RichTextTagKind::CodeBlock, {before_end(close_end - 1), r0 + len}));
  Resume next;
  next.utf8_ix = next.read_from = close_end;
  next.markup_ix = resume_.markup_ix + 2;
  next.rich_text_ix = r0 + len + 1;
  next.valid = true;
  next.links = resume_.links;
  next.footnotes = resume_.footnotes;
  next.unresolved = resume_.unresolved;  // a code block holds no reference
  markups_ = RichTextMarkups::extend(markups_, resume_.markup_ix, std::move(stable), std::vector<RichTextMarkup>());
  resume_ = next;
  top_ = std::move(next);
  open_fence_.reset();
}

bool MarkdownConversion::convert_tail(const SharedString& markdown) {
  if (!resume_.valid) return false;
  if (convert_from(markdown, resume_)) return true;
  // What the text added reached back past the last point: from the last top-level block's start,
  // or from the last point inside the definition list before it (a term that reopens it), the
  // later first.
  Resume* first = top_.valid ? &top_ : nullptr;
  Resume* second = inner_.valid ? &inner_ : nullptr;
  if (first && second && second->read_from > first->read_from) std::swap(first, second);
  std::size_t tried = resume_.read_from;
  for (Resume* r : {first, second}) {
    if (!r || r->read_from >= tried) continue;
    if (convert_from(markdown, *r)) return true;
    tried = r->read_from;
  }
  return false;
}

bool MarkdownConversion::convert_from(const SharedString& markdown, const Resume& point) {
  const std::string_view text = markdown.view();
  parser_.set_track_resume(true);
  if (point.point) {
    parser_.reset(text, kOptions, point.point, defs_, point.links, point.footnotes);
  } else {
    parser_.reset(text, kOptions, point.utf8_ix, defs_, point.links, point.footnotes);
  }
  // The block pass has read every line by now: a text that reaches back past the point says so
  // before any event is read or converted.
  if (parser_.resume_failed()) return false;
  std::shared_ptr<std::vector<RichTextMarkup>> tail = free_tail();
  // The list itself: its reference goes on to the store as the rest, moved rather than copied.
  std::vector<RichTextMarkup>* const tail_list = tail.get();
  // A long stretch (a whole table landing at once) is built in chunks that go to the store one by
  // one: a list grown by doubling would hold up to twice its markups beside the store's copy.
  const bool chunked = text.size() - std::min<std::size_t>(point.read_from, text.size()) > kChunkedStretchBytes;
  Converter c(text, point.rich_text_ix, false, chunked ? MarkupOut() : MarkupOut(*tail_list), point.markup_ix,
              &point.converter, &markups_, point.point ? point.point.inline_from() : SIZE_MAX);
  while (auto e = parser_.next()) {
    c.event(*e);
    // The first event from a point inside a text was not that text: the rest does not count.
    if (c.mismatch) [[unlikely]] break;
    if (stopped()) [[unlikely]] {
      // Nothing to fall back to: the end leaves no markups.
      drop_list(*tail_list);
      abandon();
      return true;
    }
  }
  c.finish(parser_);
  if (parser_.resume_failed() || c.mismatch) return false;
  // A definition added or lost changes what references before the resume point read.
  if (parser_.added_definitions()) {
    // Filled again, not copied: a delta makes no lists of its own.
    parser_.definitions_added(defs_added_);
    if (!same_definitions_after(defs_, point.links, point.footnotes, defs_added_) &&
        !same_meaning_after(defs_added_.links, links_after(defs_, point.links), point.unresolved.get())) {
      return false;
    }
    keep_definitions(point.links, point.footnotes, &defs_added_);
  } else {
    // None added: those the text after the point had are gone, which matters only to a reference
    // that read them.
    const Links was = links_after(defs_, point.links);
    if (!was.empty() && !same_meaning_after({}, was, point.unresolved.get())) return false;
    keep_definitions(point.links, point.footnotes, nullptr);
  }

  // No later point (the text read ends in a block that has none yet): the same one serves again,
  // since what the text adds never reaches before it; it stays as it is.
  const bool from_last = &point == &resume_;
  const std::size_t base = point.markup_ix, read_from = point.read_from;
  if (from_last && c.deep && !c.top) [[likely]] {
    // Most deltas: a later deep point alone, made where the last one is kept (whose labels it
    // starts from) instead of beside it and moved there.
    if (xcommonmark::ResumePoint p = parser_.take_resume_point(xcommonmark::kResumeDeep)) {
      if (leaves_definition_list(p)) [[unlikely]] keep_inner_point();
      place_point(resume_, *c.deep, std::move(p));
      set_unresolved(resume_, read_from, resume_.unresolved);
      count_definitions(resume_);
    }
  } else {
    Found found = found_points(c, parser_);
    add_unresolved(found, read_from, point.unresolved);
    if (!found.deep && !from_last) found.deep = point;
    if (from_last && found.deep && leaves_definition_list(found.deep->point)) keep_inner_point();
    take_points(found);
    // A point after the one read from (the inner one, or the last block's start): its markups
    // were made again, and are no longer where it says. (The last point lies after every other.)
    if (!found.top && top_.valid && top_.read_from > read_from) top_ = {};
    if (inner_.valid && inner_.read_from > read_from) inner_ = {};
  }

  const std::size_t local = resume_.markup_ix - base;
  // The last block's markups: a list of their own when built in chunks; else they stay where they
  // were built, and the blocks that ended go to the store moved out of that list (no list of their
  // own to allocate).
  if (chunked) [[unlikely]] {
    store_chunked(c, base, local);
  } else {
    std::shared_ptr<std::vector<RichTextMarkup>> rest;
    if (local != tail_list->size()) {
      // The rest stays in the list it was built in, moved to its front once the stable markups went
      // to the store: a delta after a frame touches no second list (nor frees one's old markups).
      rest = std::move(tail);
    }
    if (c.has_code_block() && rest) [[unlikely]] forget_tail(rest);
    const bool rest_in_tail = rest.get() == tail_list;
    std::shared_ptr<const std::vector<RichTextMarkup>> rest_list(std::move(rest));
    const std::span<RichTextMarkup> stable(tail_list->data(), local);
    // Most deltas resume after every stored markup: the list grows where it is.
    if (!markups_.extend_in_place(base, stable, rest_list)) [[unlikely]] {
      markups_ = RichTextMarkups::extend(markups_, base, stable, std::move(rest_list));
    }
    if (rest_in_tail) {
      tail_list->erase(tail_list->begin(), tail_list->begin() + static_cast<std::ptrdiff_t>(local));
      if (tail_list->capacity() > tail_list->size() + kTailRoom) [[unlikely]] tail_list->shrink_to_fit();
    } else if (local != 0) {
      drop_list(*tail_list);
    }
  }
  if (c.table_patch) patch_table(c.table_patch->first, c.table_patch->second);
  open_fence_.reset();
  if (c.last_fence && resume_.utf8_ix == c.last_fence->start &&
      (!resume_.point || resume_.point.between_top_level_blocks()) && fence_is_open(text, *c.last_fence)) {
    open_fence(*c.last_fence, text);
  }
  // Any open one was left behind by convert_other before this conversion ran.
  if (resume_.converter.depth == 0) [[unlikely]] open_indented(text);
  markdown_ = markdown;
  release_parser_room(text.size() - std::min(read_from, text.size()));
  return true;
}

namespace {

// A line of an indented code block at the top level: the columns of its leading blanks, up to 4
// (tab stops fall on 4, so none reaches past), where its code starts, and whether it is blank.
struct IndentedLine {
  std::size_t columns = 0, code = 0;
  bool blank = true;
};

IndentedLine indented_line(std::string_view text, std::size_t at, std::size_t end) {
  IndentedLine l;
  std::size_t i = at;
  for (; i < end && l.columns < 4 && (text[i] == ' ' || text[i] == '\t'); ++i) {
    l.columns = text[i] == '\t' ? (l.columns / 4 + 1) * 4 : l.columns + 1;
  }
  l.code = i;
  for (; i < end; ++i) {
    if (text[i] != ' ' && text[i] != '\t') {
      l.blank = false;
      break;
    }
  }
  return l;
}

}  // namespace

void MarkdownConversion::open_indented(std::string_view text) {
  open_indented_.reset();
  // Most points lie inside a block: nothing to look at.
  if (!resume_.valid || resume_.converter.depth != 0 || (resume_.point && !resume_.point.between_top_level_blocks()) ||
      markups_.size() != resume_.markup_ix + 2) {
    return;
  }
  const RichTextMarkup last = markups_[markups_.size() - 2];
  const auto* tag = std::get_if<RichTextTag>(&last);
  const CodeBlockTag* block = tag ? tag->code_block() : nullptr;
  // A fence's block has a language, if an empty one; one line's code is a range of the text.
  if (!block || block->syntax_name || !block->text || resume_.utf8_ix >= text.size()) return;
  // The block starts on the point's line, as its code.
  const IndentedLine first = indented_line(text, resume_.utf8_ix, line_at(text, resume_.utf8_ix).first);
  if (first.columns < 4 || first.blank || first.code > block->text_rich_text_range.start.utf8_ix + 1) return;
  OpenIndented open;
  open.tag = *block;
  open.tag.text.reset();
  open.consumed = open.code_end = resume_.utf8_ix;
  open.shown = *block->text;
  open_indented_ = std::move(open);
}

bool MarkdownConversion::grow_indented(const SharedString& markdown) {
  OpenIndented& b = *open_indented_;
  const std::string_view text = markdown.view();
  // The code after the part taken: the lines taken now, then the last line's when it is code.
  std::string add;
  std::size_t taken = 0;  // of `add`, the lines taken now
  std::size_t end = b.code_end;
  for (std::size_t at = b.consumed; at < text.size();) {
    const auto [line_end, next] = line_at(text, at);
    const IndentedLine l = indented_line(text, at, line_end);
    // A line that starts less deep ends the block: the parser reads what follows.
    if (!l.blank && l.columns < 4) return false;
    // The parser's text stands in for a NUL.
    if (std::memchr(text.data() + l.code, '\0', line_end - l.code)) return false;
    // A CR that ends the text may still be followed by its line feed: that line is read again.
    const bool complete = next > line_end && !(next == text.size() && text[next - 1] == '\r');
    const std::string_view code = text.substr(l.code, line_end - l.code);
    if (!complete) {
      // Blanks that end the text stay outside the block.
      if (!l.blank) {
        add += b.blanks;
        add += code;
        if (next > line_end) add += '\n';
        end = next;
      }
      break;
    }
    if (l.blank) {
      b.blanks += code;
      b.blanks += '\n';
    } else {
      add += b.blanks;
      b.blanks.clear();
      add += code;
      add += '\n';
      taken = add.size();
      b.code_end = end = next;
    }
    b.consumed = at = next;
  }
  // What was shown after the part taken is where the code goes on: appended in place.
  const std::string_view shown_rest = b.shown.view().substr(std::min(b.committed, b.shown.size()));
  if (add.size() >= shown_rest.size() && std::string_view(add).substr(0, shown_rest.size()) == shown_rest) {
    b.shown.append(std::string_view(add).substr(shown_rest.size()));
  } else {
    std::string code(b.shown.view().substr(0, b.committed));
    code += add;
    b.shown = SharedString(code);
  }
  b.committed += taken;

  const std::uint64_t r0 = b.tag.text_rich_text_range.start.rich_text_ix;
  const std::uint64_t r_end = r0 + b.shown.size();
  CodeBlockTag block = b.tag;
  block.text_rich_text_range.end = {end, r_end};
  block.text = b.shown;
  end_in_code_block(std::move(block), {before_end(end), r_end});
  markdown_ = markdown;
  return true;
}

template <class C>
void MarkdownConversion::store_chunked(C& c, std::size_t base, std::size_t local) {
  std::shared_ptr<std::vector<RichTextMarkup>> rest;
  if (local < c.out.size()) {
    rest = free_tail();
    rest->reserve(c.out.size() - local);
    for (std::size_t i = local; i < c.out.size(); ++i) rest->push_back(c.out.take(i));
  }
  if (c.has_code_block() && rest) forget_tail(rest);
  // The rest to the store chunk by chunk.
  const std::size_t built = c.out.size();
  markups_ = RichTextMarkups::extend(markups_, base, std::move(c.out).take_chunks(), std::min(local, built),
                                     std::shared_ptr<const std::vector<RichTextMarkup>>(std::move(rest)));
}

void MarkdownConversion::forget_tail(const std::shared_ptr<std::vector<RichTextMarkup>>& list) {
  // A code block's markup holds its drawn layout: kept here, it would outlive the frames that
  // show it and be freed by the next refill instead of by its last reader.
  std::erase(tails_, list);
}

void MarkdownConversion::patch_table(std::size_t tag_ix, std::uint64_t row_count) {
  // The open table's tag went to the store before its last rows arrived: read with its count.
  // Most deltas add no row, and a patch copies the list's patches: none when the count holds.
  const RichTextMarkup stored_markup = markups_.stable_markup(tag_ix);
  const auto* stored = std::get_if<RichTextTag>(&stored_markup);
  const TableTag* stored_table = stored ? stored->table() : nullptr;
  if (!stored_table || stored_table->row_count != row_count) {
    RichTextMarkup tag = markups_[tag_ix];
    if (auto* t = std::get_if<RichTextTag>(&tag)) {
      if (TableTag* table = t->table()) table->row_count = row_count;
    }
    markups_.patch(tag_ix, std::move(tag));
  }
}

void MarkdownConversion::drop_list(std::vector<RichTextMarkup>& list) {
  list.clear();
  if (list.capacity() > kTailRoom) list.shrink_to_fit();
}

void MarkdownConversion::abandon() {
  // Nothing of a stopped conversion is kept: a later call would have no point to resume from.
  parser_ = xcommonmark::Parser();
  markups_ = RichTextMarkups();
  markdown_ = SharedString();
  converted_ = false;
  resume_ = {};
  top_ = {};
  inner_ = {};
  defs_ = {};
  open_fence_.reset();
  open_indented_.reset();
  fence_line_ = SIZE_MAX;
  text_end_ = SIZE_MAX;
  line_scanned_ = 0;
  last_kind_ = Kind::Full;
}

void MarkdownConversion::release_parser_room(std::size_t read) {
  // The parser's nodes of a long stretch (a whole table at a reply's first landing) would stay
  // as long as the text is shown; the next conversion starts from a resume point either way.
  if (read > kParserRoomBytes) parser_ = xcommonmark::Parser();
}

}  // namespace headless
