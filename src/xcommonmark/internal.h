#pragma once
// The parser's state. The block pass reads the whole text into a tree of blocks (link reference
// definitions must be known before any inline content is read); next() then walks the tree and
// reads each leaf's inline content when it reaches it.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xcommonmark/parser.h"
#include "xcommonmark/scan.h"

namespace xcommonmark::detail {

inline constexpr std::uint32_t kNone = UINT32_MAX;

// What a paragraph's inline content left open before a resume point inside it that a later byte
// may still close across the point: a parse resumed there fails once the text after the point
// holds such a closer. Bits 0-47: a backtick run of that length plus one, never closed.
inline constexpr std::size_t kOpenBacktickRuns = 48;
inline constexpr std::uint64_t kOpenDollar1 = 1ull << 48, kOpenDollar2 = 1ull << 49;  // "$" or "$$" math
inline constexpr std::uint64_t kOpenBracket = 1ull << 50;   // a "[" or "![": a "]" may close it
inline constexpr std::uint64_t kOpenAngle = 1ull << 51;     // a "<": a ">" may end a tag or autolink
inline constexpr std::uint64_t kOpenLinkTail = 1ull << 52;  // "](" or "][": a ")" or "]" may end it
// Bits 53-57: a "*", "_", "~", "'" or '"' delimiter that may open, by that order, left unmatched
// once the closers before the point were matched.
inline constexpr unsigned kOpenDelimiterShift = 53;
// How far after such an opener a place must lie to be a resume point.
inline constexpr std::size_t kSettledOpener = 512;
// Unless the last place lies this far back: content where openers keep coming (a run of "[") would
// otherwise be read again from the last place at every delta. A closer of one of them fails the
// parse resumed there, which goes back to the block's start, as it would have gone anyway.
inline constexpr std::size_t kFarPlace = 256;

enum class Block : std::uint8_t {
  Document,
  BlockQuote,
  List,
  Item,
  FootnoteDefinition,
  DefinitionList,
  DefinitionListTitle,
  DefinitionListDefinition,
  Paragraph,
  Heading,
  ThematicBreak,
  CodeBlock,
  HtmlBlock,
  Table,
  TableHead,
  TableRow,
  TableCell,
  Metadata,
};

// One line of a leaf: its content start..end (end before the line ending) and the end of its line
// ending. `spaces` counts the columns of a tab that the block's indentation used only in part.
struct Line {
  Line(std::size_t s, std::size_t e, std::size_t eol, std::uint32_t sp)
      : start(s), end(e), eol_length(static_cast<std::uint32_t>(eol - e)), spaces(sp) {}
  std::size_t start;
  std::size_t end;
  std::uint32_t eol_length;  // from `end` to past the line ending
  std::uint32_t spaces;
  std::size_t eol_end() const { return end + eol_length; }
};

struct Node {
  Node() = default;
  Node(Block t, std::uint32_t parent_node, std::size_t start_at, std::size_t end_at, std::uint32_t line,
       std::uint32_t first)
      : type(t), parent(parent_node), first_line(first), opened_line(line), start(start_at), end(end_at),
        end_blank(end_at) {}
  Block type = Block::Document;
  bool open = true;
  bool blank_after = false;  // the last line that reached this block was blank
  bool loose = false;        // List, DefinitionList
  // A List of a resume point's chain: whether the events before the point showed it loose. That
  // may have come from a line after the point, which a resumed parse reads again, so the parse
  // starts from `loose` as it was at the point and is checked against this.
  bool shown_loose = false;
  bool settled_loose = false;  // DefinitionList: the looseness its last close gave its definitions
  bool fenced = false;       // CodeBlock
  bool hidden = false;       // a paragraph of a tight list item or definition: no events of its own
  bool ordered = false;      // List
  // Parsing from a resume point: opened before it (its start was read by the parse before), a
  // paragraph opened right at it whose start and first inline content were read before, the
  // children a context block had before the point (their last one's type and whether it ended with
  // a blank line).
  bool context = false;
  bool skip_start = false;
  bool prior_children = false;
  bool prior_last_blank = false;
  bool moved = false;  // a paragraph taken out of its parent as a definition list's terms
  Block prior_last_type = Block::Document;
  std::uint8_t level = 0;    // Heading; HtmlBlock: its start condition 1 to 7
  char marker = 0;           // List: bullet or delimiter; fenced CodeBlock: fence character
  AlertKind alert = AlertKind::None;
  MetadataKind metadata = MetadataKind::Yaml;
  std::uint32_t parent = kNone, prev = kNone, next = kNone, first_child = kNone, last_child = kNone;
  std::uint32_t first_line = 0, line_count = 0;
  std::uint32_t indent = 0;       // Item, Definition: content indent; fenced CodeBlock: fence indent
  std::uint32_t opened_line = 0;  // number of the line that opened the block
  // Ordered List: first number; fenced CodeBlock: fence length; Table: its alignments' index;
  // TableCell: column; DefinitionList: one past the last child its last close settled (0: none).
  std::uint32_t number = 0;
  // Fence info or footnote label, on the opening line: offset from `start`, length.
  std::uint32_t info_offset = 0, info_length = 0;
  std::uint32_t tag = kNone;  // its entry in the parser's tags, once made
  std::size_t start = 0, end = 0, end_blank = 0;

  std::string_view info(std::string_view text) const { return text.substr(start + info_offset, info_length); }
  void set_info(std::size_t from, std::size_t to) {
    info_offset = static_cast<std::uint32_t>(from - start);
    info_length = static_cast<std::uint32_t>(to - from);
  }
};

// A leaf's inline content as one contiguous text: a view of the source when only white space
// stands between its lines, else a copy with one '\n' between lines.
struct LeafText {
  std::string_view buf;
  bool copied = false;
  std::size_t base = 0;  // view: the source offset of buf[0]
  struct Segment {
    std::size_t buf_start, src_start, length, eol_end;
  };
  std::vector<Segment> segments;  // copy only

  // A copy's lookup stays out of line: a view is the common leaf, and the walk asks at a dozen
  // places of its hot path.
  std::size_t source(std::size_t p) const {
    if (!copied) [[likely]] return base + p;
    return copied_source(p);
  }
  [[gnu::noinline]] std::size_t copied_source(std::size_t p) const;
  // The source range of the line ending at buf[p].
  std::pair<std::size_t, std::size_t> line_end(std::size_t p) const;
  void clear_segments() {
    segments.clear();
    last_segment_ = hit_start_ = hit_end_ = 0;
  }

 private:
  // The segment that holds buf[p]; events ask in text order, so mostly the one asked last or the
  // one after it, whose buffer range is kept to be tried first.
  const Segment& segment_at(std::size_t p) const;
  mutable std::size_t last_segment_ = 0;
  mutable std::size_t hit_start_ = 0, hit_end_ = 0, hit_source_ = 0, hit_length_ = 0;
};

// What a parse needs to go on from a line start inside the last top-level block (see ResumePoint):
// the document and the blocks open there as they were, and what they hold that the next lines read.
struct ResumeState {
  enum class Kind : std::uint8_t { Invalid, Container, ClosedParagraph, ContinuedParagraph };
  std::size_t start = 0;
  std::vector<Node> chain;  // the document, then the open blocks, outermost first
  std::vector<std::uint8_t> dirty;  // per chain block: a blank line set its blank_after
  // An open paragraph at the tip: its last line before the point (a table's header row to be).
  Line paragraph_line{0, 0, 0, 0};
  std::vector<Alignment> alignments;  // an open table at the tip: its columns
  std::size_t links = 0, footnotes = 0;
  // Where the inline content of the paragraph that the point lies in goes on (SIZE_MAX: the
  // point is between blocks); `new_paragraph`: a paragraph that the line at `start` opens in the
  // tip, whose content starts at `paragraph_start`.
  std::size_t inline_from = SIZE_MAX;
  std::uint64_t inline_open = 0;  // what the content left open before that place (kOpen*)
  bool new_paragraph = false;
  std::size_t paragraph_start = 0;
  // Where the point's line may first end: the place in its content when that lies on the line
  // at `start` (no line ending before it), so that a long line is not searched again.
  std::size_t line_scan_from = 0;
  // A table's row on the line at `start`, the last line: its first cells that a pipe closed,
  // whose events come before the point.
  std::uint32_t cells_done = 0;
  std::size_t cells_from = 0;  // past the last of their pipes
  // With `new_paragraph`: the blocks the line at `start` opens around that paragraph ("- ", "> "),
  // outermost first, which hang from the tip.
  std::vector<Block> opened;
  // Of each of those blocks, what the events before the point showed of it that later lines may
  // still change: a list's looseness (bit 0), a quote's alert (above it).
  std::vector<std::uint8_t> opened_shown;

  // In the parse that found it.
  Kind kind = Kind::Invalid;
  bool definition_list = false;  // one is open at the point
  std::size_t nodes_before = 0;       // blocks made before the point
  std::uint32_t paragraph = kNone;    // the tip paragraph, or the one opened at the point
  std::uint32_t paragraph_lines = 0;  // its line count at the point
  std::uint32_t paragraph_line_ix = 0;  // ContinuedParagraph: the point's line in `lines`
  std::uint32_t table = kNone;
  // A paragraph that the line opens inside blocks it opens too (a list item's or a quote's first
  // line), the first `nested_cut` blocks of the chain being those they hang from: what a point in
  // its inline content keeps, and the last child that the line closed under the chain's last kept
  // block.
  std::uint32_t nested_paragraph = kNone;
  std::size_t nested_cut = 0, nested_start = 0;
  bool nested_prior_blank = false;
  Block nested_prior_type = Block::Document;

  // Member by member (a member added above belongs here too): a swap through a temporary moves
  // each list three times, with the code to free one each time, all of it fetched afresh by the
  // point a delta takes over.
  friend void swap(ResumeState& a, ResumeState& b) noexcept {
    using std::swap;
    swap(a.start, b.start);
    a.chain.swap(b.chain);
    a.dirty.swap(b.dirty);
    swap(a.paragraph_line, b.paragraph_line);
    a.alignments.swap(b.alignments);
    swap(a.links, b.links);
    swap(a.footnotes, b.footnotes);
    swap(a.inline_from, b.inline_from);
    swap(a.inline_open, b.inline_open);
    swap(a.new_paragraph, b.new_paragraph);
    swap(a.paragraph_start, b.paragraph_start);
    swap(a.line_scan_from, b.line_scan_from);
    swap(a.cells_done, b.cells_done);
    swap(a.cells_from, b.cells_from);
    a.opened.swap(b.opened);
    a.opened_shown.swap(b.opened_shown);
    swap(a.kind, b.kind);
    swap(a.definition_list, b.definition_list);
    swap(a.nodes_before, b.nodes_before);
    swap(a.paragraph, b.paragraph);
    swap(a.paragraph_lines, b.paragraph_lines);
    swap(a.paragraph_line_ix, b.paragraph_line_ix);
    swap(a.table, b.table);
    swap(a.nested_paragraph, b.nested_paragraph);
    swap(a.nested_cut, b.nested_cut);
    swap(a.nested_start, b.nested_start);
    swap(a.nested_prior_blank, b.nested_prior_blank);
    swap(a.nested_prior_type, b.nested_prior_type);
  }
};

struct LinkDefinition {
  std::string_view destination;
  std::string_view title;
  bool carried = false;  // handed in by reset: it lies before the place this parse starts at
};

// A link reference that found no definition handed in by reset: its label and where its opening
// bracket is in the source.
struct LabelLookup {
  std::size_t pos = 0;
  std::string_view label;
  bool as_written = false;  // not normalised yet
};

// Inline content of one leaf, as a doubly linked list that emphasis and links rearrange.
enum class InlineKind : std::uint8_t {
  Text,       // plain source text, merged with plain neighbours
  Own,        // text that stands for other source text: an event of its own
  Delimiter,  // a run of * _ ~ ' " still waiting for its match: plain text if it finds none
  Start,
  End,
  Code,
  InlineMath,
  DisplayMath,
  InlineHtml,
  FootnoteReference,
  SoftBreak,
  HardBreak,
  TaskListMarker,
  Removed,
};

struct Inline {
  InlineKind kind;
  TagKind tag = TagKind::Emphasis;
  bool checked = false;
  std::uint32_t prev = kNone, next = kNone;
  std::uint32_t link = kNone;  // Start and End of links and images: index into links_
  std::size_t start = 0, end = 0;  // buffer offsets
  std::string_view text;
};

// Storage whose elements keep their addresses, and whose memory is kept for the next text: a
// reset must not give memory back only to ask for it again (page faults on every parse).
template <class T>
class StableStore {
 public:
  void clear() { size_ = 0; }
  T& push() {
    if (size_ / kChunk == chunks_.size()) chunks_.push_back(std::make_unique<T[]>(kChunk));
    T& slot = chunks_[size_ / kChunk][size_ % kChunk];
    slot = T{};
    ++size_;
    return slot;
  }
  T& operator[](std::size_t i) { return chunks_[i / kChunk][i % kChunk]; }
  std::size_t size() const { return size_; }

 private:
  static constexpr std::size_t kChunk = 256;
  std::vector<std::unique_ptr<T[]>> chunks_;
  std::size_t size_ = 0;
};

struct LinkInfo {
  LinkType type;
  std::string_view destination, title, label;
  std::uint32_t tag = kNone;
};

}  // namespace xcommonmark::detail

namespace xcommonmark {

struct Parser::Impl {
  using Block = detail::Block;
  using Node = detail::Node;
  using Line = detail::Line;
  using Inline = detail::Inline;
  using InlineKind = detail::InlineKind;

  std::string_view text;
  Options options;
  std::size_t begin = 0;

  // Owned text lives in chunks that never move, so views into it stay valid until reset.
  struct Chunk {
    std::unique_ptr<char[]> data;
    std::size_t size;
  };
  std::vector<Chunk> chunks;
  std::size_t chunk_index = 0, chunk_used = 0;
  std::string scratch_text;
  std::string_view own(std::string_view s);
  // A cleared string to build one owned text in (one at a time).
  std::string& scratch_string();

  // ---- block pass ----
  std::vector<Node> nodes;
  std::vector<Line> lines;
  std::vector<std::uint32_t> open;  // the open blocks, document first
  std::vector<std::uint32_t> dirty;  // blocks whose blank_after a blank line set
  std::unordered_map<std::string_view, detail::LinkDefinition> link_definitions;
  std::vector<std::string_view> link_order;  // labels in document order
  std::vector<std::string_view> footnote_labels;
  std::size_t carried_links = 0, carried_footnotes = 0;
  // The definitions handed in by the last reset, which the table's carried entries view.
  Definitions carried;
  bool carried_known = false;
  void carry_definitions(const Definitions* before);
  // Handed in as the first entries of a log that grows from parse to parse (a stream's): the log,
  // and the entries of it copied so far, where the table's carried entries view them.
  const Definitions* carried_log = nullptr;
  struct LoggedLink {
    Definitions::Link link;
    bool in_table = false;  // not a label an entry before it had
  };
  std::deque<LoggedLink> log_links;
  std::deque<std::string> log_footnotes;
  void carry_log(const Definitions& log, std::size_t links, std::size_t footnotes);
  void forget_log();
  // With resume points tracked: the references whose meaning a definition after a point may
  // still change.
  std::vector<detail::LabelLookup> label_lookups;

  // The line being read.
  std::size_t line_start = 0, line_end = 0, eol_end = 0;
  std::uint32_t line_number = 0;
  std::size_t pos = 0, col = 0;
  bool partial_tab = false;
  std::size_t nonspace = 0, nonspace_col = 0, indent = 0;
  std::size_t nonspace_pos = SIZE_MAX, nonspace_from_col = 0, nonspace_line = SIZE_MAX;
  bool blank = false;
  std::size_t matched = 0;
  bool fence_closed_ = false;
  char rule_fail_char = 0;
  std::size_t rule_fail_at = 0;
  detail::ScanMemo scan_memo_;

  // ---- resume points ----
  bool track_resume = false;
  const detail::ResumeState* from = nullptr;  // the point this parse started at, for the block pass
  std::shared_ptr<const detail::ResumeState> from_state;  // the same, kept for the walk
  bool resume_broken = false;
  static constexpr std::size_t kRing = 8;
  std::array<detail::ResumeState, kRing> ring;  // the last line starts' states
  std::size_t ring_count = 0;
  detail::ResumeState top;  // the last start of a top-level block
  bool has_top = false;
  std::shared_ptr<detail::ResumeState> deep_point, top_point;
  // The deep point's place in its paragraph's content and its line's first end (its state's own
  // unless `deep_moved`), and those of the point this parse started at.
  bool deep_moved = false;
  std::size_t deep_inline_from = SIZE_MAX, deep_line_scan_from = 0;
  std::size_t from_inline_from = SIZE_MAX, from_line_scan_from = 0;
  std::uint64_t deep_inline_open = 0, from_inline_open = 0;  // what each left open before it (kOpen*)
  // Copies of points that no caller holds any more are filled again rather than made anew.
  std::vector<std::shared_ptr<detail::ResumeState>> point_pool;
  // The ring entry (by its capture count) that the deep point is a copy of, untouched since: an
  // inline point made from the same entry takes that copy over instead of making another.
  std::size_t deep_from_ring = SIZE_MAX;
  std::shared_ptr<detail::ResumeState> new_point(const detail::ResumeState& r);
  // The same for a ring entry that no later step reads: its state is swapped in, not copied.
  std::shared_ptr<detail::ResumeState> take_point(detail::ResumeState& r);
  // The walk's place against the points: each one's first event is marked once.
  bool deep_passed = false, top_passed = false;
  std::uint32_t track_leaf = detail::kNone;  // the paragraph open at the text's end
  // Its last line when that line is a lazy continuation that the text's end cuts off and that
  // does not start with a letter: where it starts. More bytes may make it a block of its own ("12"
  // of "12. item"), which ends the paragraph before it, so no place on it is a point.
  std::uint32_t lazy_tail_leaf = detail::kNone;
  std::size_t lazy_tail_start = 0;
  std::size_t track_buf = SIZE_MAX;  // its last safe inline place, in its leaf text
  std::size_t track_event_buf = SIZE_MAX;  // where the event that holds that place starts
  bool leaf_done = false;            // the walk has left that paragraph's content
  std::size_t context_inline_from = SIZE_MAX;  // the point's place in a paragraph's inline content
  void capture(std::size_t at);
  void settle_capture(detail::ResumeState& r, bool complete);
  void settle_nested(detail::ResumeState& r);
  bool still_valid(const detail::ResumeState& r) const;
  void choose_points();
  void table_row_point(detail::ResumeState& r);
  void choose_inline_point(std::size_t source_pos, std::uint64_t open);
  bool may_become_delimiter_row(const Line& line) const;
  std::size_t scan_from(std::uint32_t node) const;
  // The offset in the leaf's inline content of source position `src`.
  std::size_t leaf_offset(std::size_t src) const;
  void build_context();
  void check_context();
  bool before_point(const detail::ResumeState& r, const Event& e, std::uint32_t node, bool inline_event,
                    std::size_t inline_start) const;
  // Most parses have no points: an event's resume stays 0 without a call.
  void mark(Event& e, std::uint32_t node, bool inline_event, std::size_t inline_start) {
    if ((deep_point && !deep_passed) || (top_point && !top_passed)) mark_points(e, node, inline_event, inline_start);
  }
  void mark_points(Event& e, std::uint32_t node, bool inline_event, std::size_t inline_start);

  void parse_blocks();
  bool parse_metadata();
  void process_line();
  void find_nonspace();
  // The scan itself, out of line: find_nonspace is asked at a dozen places of a line's pass, mostly
  // answered by its memo, and a copy of the loop at each would crowd the pass's hot code.
  [[gnu::noinline]] void scan_nonspace();
  void advance(std::size_t count, bool columns);
  void advance_to_nonspace();
  std::uint32_t add_block(Block type, std::size_t start);
  void close_unmatched();
  void close_block(std::uint32_t n);
  void close_paragraph(std::uint32_t n);
  void close_table(std::uint32_t n);
  // Row `line` of table n and its cells, made at node `at` (the end of the nodes, or the row there
  // that the walk has left); `first_row`: the table's first (its head, or the row a resumed parse
  // starts in).
  std::uint32_t table_row(std::uint32_t n, std::uint32_t line, bool first_row, std::uint32_t at);
  // Makes the next row of a table over its row `row`, which the walk has left; false when none.
  bool next_table_row(std::uint32_t row);
  // A closed table's rows after its first, by table: the walk makes each in its turn.
  struct TableRows {
    std::uint32_t next = 0, end = 0;  // lines
  };
  std::unordered_map<std::uint32_t, TableRows> table_rows;
  bool more_table_rows(std::uint32_t row) const {
    auto it = table_rows.find(nodes[row].parent);
    return it != table_rows.end() && it->second.next < it->second.end;
  }
  bool refill_row = false;  // the walk enters the next row of the table over the row it left
  void close_list(std::uint32_t n);
  void hide_paragraphs(std::uint32_t container, bool hidden);
  bool ends_with_blank(std::uint32_t n) const;
  void add_line(std::uint32_t n, std::size_t start, std::uint32_t spaces);
  bool container_continues(std::uint32_t n);
  bool try_block_starts(std::uint32_t& container, bool& leaf_started);
  std::size_t extract_definitions(std::uint32_t paragraph);
  bool delimiter_row(std::size_t from, std::size_t to, std::vector<Alignment>* alignments);
  std::size_t count_cells(std::size_t from, std::size_t to);
  void add_definition(std::string_view label, std::string_view destination, std::string_view title);

  // Leaf text, shared by definitions and inline content.
  void leaf_text(std::uint32_t first_line, std::uint32_t count, detail::LeafText& out);

  // ---- inline pass ----
  std::vector<Inline> inlines;
  std::uint32_t inline_head = kNone_, inline_tail = kNone_;
  std::vector<detail::LinkInfo> links;
  detail::LeafText leaf;
  struct InlineScratch;
  std::unique_ptr<InlineScratch> scratch;  // defined below
  std::array<bool, 256> special_bytes{};   // the bytes that may start an inline construct
  int special_bytes_for = -1;  // the options it was filled for (none yet)
  void parse_inlines(std::uint32_t node);
  std::string_view decode_escapes(std::string_view s);  // backslash escapes and entities

  // ---- walk ----
  std::uint32_t current = kNone_;
  enum class Phase : std::uint8_t { Enter, Content, Exit, Done } phase = Phase::Done;
  std::uint32_t content_cursor = kNone_;  // inline node, or line index for code and HTML
  std::uint32_t content_line_end = 0;
  bool content_spaces_done = false;
  std::deque<std::vector<std::string_view>> heading_classes;
  std::deque<std::vector<Attribute>> heading_attributes;
  // Every table's column alignments one after another (a table's node number indexes its run): a
  // text parsed again refills the same two lists.
  std::vector<Alignment> alignment_list;
  std::vector<std::pair<std::size_t, std::size_t>> table_alignments;  // start and count in it
  std::vector<Alignment> alignment_scratch;
  struct HeadingAttributes {
    std::optional<std::string_view> id;
    std::span<const std::string_view> classes;
    std::span<const Attribute> attributes;
  };
  std::unordered_map<std::uint32_t, HeadingAttributes> heading_info;

  // `log_links` and `log_footnotes` (unless SIZE_MAX): `before` is a log, of which those first entries
  // lie before the place the parse starts at.
  void reset(std::string_view text, Options options, std::size_t start, const Definitions* before,
             const detail::ResumeState* context, std::size_t log_links = SIZE_MAX, std::size_t log_footnotes = SIZE_MAX);
  // The tables' rows and the headings' attributes of the last text, out of a reset's way.
  [[gnu::cold, gnu::noinline]] void clear_rare_blocks();
  std::optional<Event> next();

  // Tags with data live here (addresses stay put); tags without data are shared constants.
  detail::StableStore<Tag> tags;
  const Tag* block_tag(std::uint32_t n);
  [[gnu::noinline]] const Tag* make_block_tag(std::uint32_t n);  // the rare tag with data, kept out of the walk
  std::vector<std::pair<std::size_t, std::size_t>> cells_scratch;
  bool enter_content(std::uint32_t n);
  bool inline_event(std::uint32_t& cursor, Event& e);
  bool line_event(Event& e);
  void prepare_heading(std::uint32_t n);
  bool content_inline = false;

  static constexpr std::uint32_t kNone_ = detail::kNone;
};

// What the inline pass reuses from leaf to leaf.
struct Parser::Impl::InlineScratch {
  struct Delim {
    std::uint32_t node;
    char c;
    std::uint32_t count, orig;
    bool can_open, can_close;
    std::uint32_t prev, next;
  };
  std::vector<Delim> delims;
  std::uint32_t delim_head = detail::kNone, delim_tail = detail::kNone;
  struct Bracket {
    std::uint32_t node;
    bool image;
    std::uint32_t delim_bottom;
    std::size_t pos;
    // The resume place before it, which a link it opens takes back to: the link's start is
    // known only at its end, and a place inside it is no place where the text reads the same.
    std::size_t safe_before, plain_before;
    std::uint64_t open_before;
  };
  std::vector<Bracket> brackets;
  std::size_t link_floor = 0;
  detail::ScanMemo memo;
  // After a failed search for a closing run: the last start of a run of each length.
  std::vector<std::size_t> backtick_last;
  bool backticks_scanned = false;
  std::array<std::size_t, 3> dollar_last{};
  bool dollars_scanned = false;
  std::string tmp;
  bool in_table = false;
  std::size_t open_delims = 0;  // delimiters on the stack that may open
  std::size_t live_delims = 0;  // delimiters on the stack
  bool unsettled = false;       // a delimiter came since the closers were last matched

  void clear() {
    delims.clear();
    delim_head = delim_tail = detail::kNone;
    brackets.clear();
    link_floor = 0;
    memo.clear();
    backticks_scanned = false;
    dollars_scanned = false;
    open_delims = live_delims = 0;
    unsettled = false;
  }
};

}  // namespace xcommonmark
