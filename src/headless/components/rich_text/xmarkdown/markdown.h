#pragma once
// Markdown to rich-text markups: one pass over the markdown parser's events (every extension on).
// Texts become ranges of the source, code blocks keep their text range in their tag, web and mail
// addresses in plain text become links, HTML goes through compute_html, and the running rich-text
// index counts the displayed bytes plus one position per break, rule and block end.
//
// A reply that streams in grows by small deltas; converting the whole text per delta costs the
// square of its length. MarkdownConversion keeps what it needs to convert only the end of a text
// that extends the one before: from the parser's last resume point, a line start inside the last
// top-level block (after a table's last complete row, at a list's last item, at a quote's last
// child), a place in a table's last row after the cells its pipes closed, or a place inside the
// inline content of the paragraph open at the end (one that a list item's or a quote's first line
// opens too, or one whose line closed the list before it) that nothing before it can reach past, inside a run of plain words too (the text's
// event then starts where it did); the blocks open there and the converter's own state go on
// from it.
// Where the added text changes what came before the point after all (a setext underline, a
// table's delimiter row, a definition list's ":", a list turned loose), the parser says so and the
// conversion goes back to the start of the last top-level block (or to the last point inside the
// definition list that a term reopens), or converts in full. While the
// last block is an open code fence, only the fence's last line is read. A text that adds, changes
// or drops a link reference definition after the point converts in full when a reference before
// the point looked up its label and found no definition before the point; footnote references
// read no definition.
// Bytes that only lengthen the text ending the last paragraph or heading
// (on its line, none that the parser or the address finder reads) move that text's end and
// convert nothing. Delta by delta, the markups equal one conversion of the whole text.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text_markup.h"
#include "xcommonmark/parser.h"

namespace headless {

// Converts the whole text.
RichTextMarkups markdown_to_rich_text(std::string_view markdown);
std::vector<RichTextMarkup> markdown_to_rich_text_list(std::string_view markdown);

class MarkdownConversion {
 public:
  // Fence: the code block ending the text grew (an open fence's, or an indented one's).
  // Text: the text ending the last paragraph or heading grew.
  enum class Kind : std::uint8_t { Unchanged, Full, Tail, Fence, Text };

  MarkdownConversion() = default;

  // The markups of `markdown` (which the conversion keeps): only its end is converted when it
  // extends the text of the last call.
  // A text grown in place by code lines of the open fence only moves the block's end; that path
  // is inlined into the caller, so that a delta after a frame fetches no code of its own.
  const RichTextMarkups& convert(const SharedString& markdown) {
    if (fence_line_ != SIZE_MAX && markdown.data() == markdown_.data() && markdown.size() > markdown_.size()) {
      const std::size_t line = fence_growth(markdown.view());
      if (line != SIZE_MAX) {
        grow_fence(markdown, line);
        last_kind_ = Kind::Fence;
        return markups_;
      }
    }
    // Words streamed into the open last paragraph: the same, for its last text.
    if (markdown.data() == markdown_.data() && markdown.size() > markdown_.size() && grow_text(markdown)) {
      return markups_;
    }
    return convert_other(markdown);
  }

  // About how many bytes of `markdown` a conversion reads: none for the text converted last, those
  // after the resume point for a text that extends it, all of them otherwise.
  std::size_t work_for(const SharedString& markdown) const {
    if (converted_ && markdown.size() == markdown_.size() && (markdown.data() == markdown_.data() || markdown.view() == markdown_.view())) {
      return 0;
    }
    const bool extended = converted_ && markdown.size() > markdown_.size() &&
                          (markdown.data() == markdown_.data() ||
                           markdown.view().substr(0, markdown_.size()) == markdown_.view());
    // Grown by what only lengthens the open fence's block or the last text: those bytes.
    if (extended && ((fence_line_ != SIZE_MAX && fence_growth(markdown.view()) != SIZE_MAX) ||
                     (text_end_ != SIZE_MAX && text_growth(markdown.view()) != SIZE_MAX))) {
      return markdown.size() - markdown_.size();
    }
    if (extended && open_indented_) return markdown.size() - std::min(open_indented_->consumed, markdown.size());
    if (extended && resume_.valid) {
      const std::size_t from = std::min(resume_.read_from, markdown.size());
      // A link definition after the point that a reference before it may read converts the
      // whole text (at each delta while the definition arrives): counted as that.
      if (may_define_read_label(markdown.view(), from)) return markdown.size();
      return markdown.size() - from;
    }
    return markdown.size();
  }

  // Asked from another thread when the program ends: a conversion running on a worker stops at its
  // parser's next event instead of holding the end until it is done; it and every later one leave
  // no markups and no text.
  void stop() noexcept { stopped_.store(true, std::memory_order_relaxed); }

  const RichTextMarkups& markups() const noexcept { return markups_; }
  const SharedString& markdown() const noexcept { return markdown_; }
  // How the last call converted.
  Kind last_kind() const noexcept { return last_kind_; }
  // Where the next conversion of a longer text starts (the source position of its point).
  std::size_t resume_utf8_ix() const noexcept { return resume_.utf8_ix; }
  // The lists of the last block's markups it keeps to refill: what a delta's markups are built in.
  std::size_t kept_tail_lists() const noexcept { return tails_.size(); }

  // What the converter carries across a resume point: the blocks and spans open there, the list
  // nesting and the open table.
  struct ConverterState {
    std::size_t depth = 0;
    std::uint64_t list_level = 0;
    std::optional<std::size_t> table_ix;  // the open table's tag, in the whole list
    std::optional<std::uint64_t> head_counter, row_counter;
    std::optional<std::uint64_t> column_counter;  // a point inside a table's row: its cells before it
    // A point inside a text: where that text's event starts (a parse from the point starts it later).
    std::size_t text_from = SIZE_MAX;
    // And how far from that start the text was found to hold no address ("://" or "@"), so that
    // a long text is not searched again from its start at every delta.
    std::size_t text_plain_to = 0;
  };

 private:
  struct Resume {
    std::size_t utf8_ix = 0;       // the point's line start (or its place in a paragraph)
    std::size_t read_from = 0;     // where a conversion from it first reads (its place in a paragraph)
    std::size_t markup_ix = 0;     // the first markup after it
    std::uint64_t rich_text_ix = 0;
    bool valid = false;
    // Empty for the line after a closed fence: a top-level block boundary with nothing open.
    xcommonmark::ResumePoint point;
    ConverterState converter;
    // The definitions before the point: the first links and footnotes of the log.
    std::size_t links = 0, footnotes = 0;
    // The labels (sorted) that link references before the point looked up and found no
    // definition before it: only a definition after the point of one of them changes what came
    // before. None (unknown): any change of those definitions converts again.
    std::shared_ptr<const std::vector<std::string>> unresolved;
  };
  // The points a conversion's events marked.
  struct Found {
    std::optional<Resume> deep, top;
  };
  template <class C>
  // Takes them out of the parser, which the next parse resets anyway.
  static Found found_points(const C& converter, xcommonmark::Parser& parser);
  // Sets the unresolved labels of the points a parse found: those of the place it started at
  // (`start`, with `unresolved`) and those its own references before each point added.
  void add_unresolved(Found& found, std::size_t start, const std::shared_ptr<const std::vector<std::string>>& unresolved) const;
  // The same for one point; `unresolved` may be the point's own.
  void set_unresolved(Resume& r, std::size_t start, const std::shared_ptr<const std::vector<std::string>>& unresolved) const;
  // The last top-level block when it is a code fence at the start of a line that is still open.
  struct OpenFence {
    char fence = '`';
    std::size_t fence_length = 3;
    std::size_t content_start = 0;  // after the fence's line
    std::optional<SharedString> info;
    bool has_cr = false;  // its code so far holds a CR: the parser's code is no range of the text
  };
  // Takes the converter's last fence as the open one of `text`.
  template <class Fence>
  void open_fence(const Fence& fence, std::string_view text);

  // What a delta did to an open fence: nothing it could take, grew it, or closed it on a complete
  // line (the text after that line is left to convert_tail).
  enum class FenceStep : std::uint8_t { Other, Grown, Closed };

  void convert_full(const SharedString& markdown);
  bool convert_from(const SharedString& markdown, const Resume& from);
  // Whether text[from..] may hold a link definition (a "]:" after a label that is no footnote's)
  // while a reference before the point found no definition before it (or that is unknown).
  bool may_define_read_label(std::string_view text, std::size_t from) const;
  // Whether `next`, to take the last point's place, lies outside the definition list it lies in:
  // then the last point is kept as the inner one.
  bool leaves_definition_list(const xcommonmark::ResumePoint& next) const {
    return resume_.point.in_definition_list() && !next.in_definition_list();
  }
  [[gnu::cold]] void keep_inner_point();
  // Takes the points found by a conversion, the log holding its definitions.
  void take_points(Found& found);
  // Sets how many of the log's definitions lie before a point.
  static void count_definitions(Resume& r);
  // The log after a conversion from a point with `links` and `footnotes` before it, which added
  // `added` (none: nullptr).
  void keep_definitions(std::size_t links, std::size_t footnotes, const xcommonmark::Definitions* added);
  FenceStep convert_fence_tail(const SharedString& markdown);
  // The last top-level block when it is an indented code block whose code is no range of the text
  // (two lines or more): its lines are read once each as they come, and its code grows in place,
  // instead of the block read again from its start at every delta. The point stays at its start.
  struct OpenIndented {
    CodeBlockTag tag;           // as the conversion made it: its start and its rich-text index
    std::size_t consumed = 0;   // the start of the first line not taken yet
    std::size_t code_end = 0;   // the end of the last code line taken, its line ending included
    std::size_t committed = 0;  // the length of the code through that line
    std::string blanks;         // the code of the blank lines taken after it
    SharedString shown;         // the code shown last: the code taken, then the last line's
  };
  // Takes the block ending the markups as the open indented one of `text`, when it is one.
  // Out of the way of a delta's common path, as the block is rare.
  [[gnu::cold]] void open_indented(std::string_view text);
  // Grows it by what `markdown` adds; false when that ends the block or needs the parser.
  [[gnu::cold]] bool grow_indented(const SharedString& markdown);
  // The open fence's block to the end of `text` when its code holds a CR: the code, its line
  // endings made line feeds, grown by the bytes the text added since the last call.
  void grow_fence_code(std::string_view text);
  // The open fence's block to the end of `text`: `len` bytes of rich text, `code` when it is no
  // range of the text (then the last delta's block, if it is this one, lends its layout).
  void end_in_open_fence(std::string_view text, std::uint64_t len, std::optional<SharedString> code);
  // Ends the markups in `block`, the last point's code block, with its end at `end`; grown from
  // the last delta's block, it keeps that block's layout.
  void end_in_code_block(CodeBlockTag block, RichTextIx end);
  // Ends the open fence's block at its closing line [close_start, close_end) and resumes after it.
  void close_fence(std::size_t close_start, std::size_t close_end);
  bool convert_tail(const SharedString& markdown);

  // The start of the last line of `text`, when what it adds to the last text only grows the open
  // fence's block; SIZE_MAX when that needs a closer look. Only a line whose first byte after up
  // to three spaces is the fence's may close it; one that may goes the long way, which knows.
  std::size_t fence_growth(std::string_view text) const {
    const char fence = open_fence_->fence;
    auto may_close = [&](std::size_t from) {
      std::size_t i = from;
      while (i < text.size() && i - from < 3 && text[i] == ' ') ++i;
      return i < text.size() && text[i] == fence;
    };
    std::size_t line = fence_line_;
    if (may_close(line)) return SIZE_MAX;
    for (std::size_t i = markdown_.size(); i < text.size(); ++i) {
      const char c = text[i];
      if (c == '\r') return SIZE_MAX;
      if (c == '\n') {
        line = i + 1;
        if (may_close(line)) return SIZE_MAX;
      }
    }
    return line;
  }
  // The list's open code block reaches to the end of `markdown`, whose last line starts at `line`.
  void grow_fence(const SharedString& markdown, std::size_t line) {
    markups_.grow_code_block(markdown.size() - markdown_.size());
    markdown_ = markdown;
    fence_line_ = line;
  }
  const RichTextMarkups& convert_other(const SharedString& markdown);

  // A byte that means nothing to the parser inside a line of a paragraph's text nor to the address
  // finder after a text without ":" or "@" (a "." or "-" only where the byte before is not the same:
  // two of them are punctuation the parser rewrites).
  static bool inert(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',' || c == '.' ||
           c == '-' || c == '?' || c == '/' || c == '%' || c == '+' || c == '=' || c == '#';
  }
  // Sets text_end_ when the list ends in a text that inert bytes after it on its line only lengthen.
  void arm_text_growth();
  // The start of the text's last line (after its last line feed), read from where the last call
  // left off; last_cr_: its last carriage return.
  std::size_t last_line_start(std::string_view text);
  std::size_t line_scanned_ = 0, line_start_ = 0, last_cr_ = SIZE_MAX;
  // The end of the last text once `text` grew, when what it adds to the last text are spaces and
  // inert bytes only; SIZE_MAX otherwise. Blanks at the end stay outside the text, as the parser
  // leaves them outside a paragraph's last line.
  std::size_t text_growth(std::string_view text) const {
    std::size_t end = text_end_;
    char prev = text[markdown_.size() - 1];
    for (std::size_t i = markdown_.size(); i < text.size(); ++i) {
      const char c = text[i];
      if (c != ' ') {
        if (!inert(c) || ((c == '.' || c == '-') && c == prev) || (c == '#' && text_in_heading_)) return SIZE_MAX;
        end = i + 1;
      }
      prev = c;
    }
    return end;
  }
  // Takes `markdown`, which extends the text, by growing the last text, when it may and the new
  // bytes allow it.
  bool grow_text(const SharedString& markdown) {
    if (text_end_ == SIZE_MAX) return false;
    const std::size_t end = text_growth(markdown.view());
    if (end == SIZE_MAX) return false;
    markups_.grow_text(end - text_end_, markdown.size() - markdown_.size());
    text_end_ = end;
    markdown_ = markdown;
    last_kind_ = Kind::Text;
    return true;
  }

  // What a delta of an open fence reads, together.
  SharedString markdown_;
  RichTextMarkups markups_;
  std::optional<OpenFence> open_fence_;
  // While the list ends in the open fence's grown block: the start of the text's last line.
  std::size_t fence_line_ = SIZE_MAX;
  // While the list ends in a text that inert bytes lengthen: where that text ends, and whether it
  // is a heading's (whose "#" may close it).
  std::size_t text_end_ = SIZE_MAX;
  bool text_in_heading_ = false;
  Kind last_kind_ = Kind::Unchanged;
  bool converted_ = false;
  Resume resume_;  // the last point
  Resume top_;     // the start of the last top-level block, when the last point fails
  // The link and footnote definitions of the text converted last, in order: a point's are the
  // first ones, so that the parses of a stream share them, each reading those after its point.
  xcommonmark::Definitions defs_;
  // The lists of the last block's markups, kept so that a delta refills one that no list of an
  // earlier text still shares instead of allocating (a frame between deltas leaves the allocator
  // many small free blocks to sort through on the next large request).
  static constexpr std::size_t kTails = 4;
  // The markups a kept tail buffer may have room for beside what it holds (some 288 KB): a 4 KiB
  // delta of a table builds up to that many, and the room of a longer stretch would stay with
  // the reply.
  static constexpr std::size_t kTailRoom = 4096;
  std::shared_ptr<std::vector<RichTextMarkup>> free_tail();
  std::vector<std::shared_ptr<std::vector<RichTextMarkup>>> tails_;
  // Past this many bytes to read, a conversion builds its markups in chunks instead of a list.
  static constexpr std::size_t kChunkedStretchBytes = 64 * 1024;
  xcommonmark::Parser parser_;
  // Past this many bytes read, a conversion leaves a fresh parser behind: the nodes of a stretch
  // of code blocks take some 17 bytes a byte, and a delta's reads (a 4 KiB one's from its point) stay
  // below it.
  static constexpr std::size_t kParserRoomBytes = 16 << 10;
  void release_parser_room(std::size_t read);
  std::atomic<bool> stopped_{false};
  // Last, away from what a delta of another block reads.
  std::optional<OpenIndented> open_indented_;
  bool stopped() const noexcept { return stopped_.load(std::memory_order_relaxed); }
  void abandon();
  // Out of line, so that a delta's common path through convert_from stays on few code lines: a
  // table's row count read again at a delta that may have added a row, and a list emptied of
  // what it held (beyond its small room, its buffer too).
  [[gnu::noinline]] void patch_table(std::size_t tag_ix, std::uint64_t row_count);
  [[gnu::noinline]] static void drop_list(std::vector<RichTextMarkup>& list);
  // A long stretch's markups (built in chunks) to the store; a list no longer kept to refill.
  template <class C>
  [[gnu::noinline, gnu::cold]] void store_chunked(C& converter, std::size_t base, std::size_t local);
  [[gnu::noinline, gnu::cold]] void forget_tail(const std::shared_ptr<std::vector<RichTextMarkup>>& list);
  // grow_fence_code's code so far; after the members a delta reads, whose places it leaves as they were.
  SharedString fence_code_;
  std::size_t fence_code_from_ = SIZE_MAX;  // the content start of the fence it is the code of
  std::size_t fence_code_end_ = 0;          // the end of the text it was made from
  xcommonmark::Definitions defs_added_;  // those a delta's parse added, refilled by the next
  // The last point inside a definition list, kept when a later point lies outside it: where a
  // text goes on whose term reopens the list.
  Resume inner_;
};

}  // namespace headless
