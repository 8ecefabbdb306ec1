#pragma once
// A CommonMark pull parser: `Parser p(text, options); while (auto e = p.next()) ...` yields the
// document as start/end/leaf events, each with the byte range of the source it covers.
//
// Strings in events view the source text, or storage the parser owns where the source had to be
// replaced (entities, escapes, smart punctuation, code spans over several lines, link destinations
// with escapes). Both, and the tags that events point to, stay valid until the parser is reset or
// destroyed; the source text must live as long.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace xcommonmark {

namespace detail {
struct ResumeState;
}

struct Options {
  bool tables = false;
  bool footnotes = false;
  bool strikethrough = false;
  bool task_lists = false;
  bool smart_punctuation = false;
  bool heading_attributes = false;
  bool yaml_metadata = false;
  bool plus_metadata = false;
  bool math = false;
  bool alerts = false;
  bool definition_lists = false;

  // Every extension on: what rich text asks for.
  static Options all();
};

enum class EventKind : std::uint8_t {
  Start,
  End,
  Text,
  Code,
  InlineMath,
  DisplayMath,
  Html,  // one line of an HTML block
  InlineHtml,
  FootnoteReference,
  SoftBreak,
  HardBreak,
  Rule,
  TaskListMarker,
};

enum class TagKind : std::uint8_t {
  Paragraph,
  Heading,
  BlockQuote,
  CodeBlock,
  HtmlBlock,
  List,
  Item,
  FootnoteDefinition,
  Table,
  TableHead,
  TableRow,
  TableCell,
  Emphasis,
  Strong,
  Strikethrough,
  Link,
  Image,
  MetadataBlock,
  DefinitionList,
  DefinitionListTitle,
  DefinitionListDefinition,
};

enum class Alignment : std::uint8_t { None, Left, Center, Right };
enum class AlertKind : std::uint8_t { None, Note, Tip, Important, Warning, Caution };
enum class CodeBlockKind : std::uint8_t { Indented, Fenced };
enum class LinkType : std::uint8_t { Inline, Reference, Collapsed, Shortcut, Autolink, Email };
enum class MetadataKind : std::uint8_t { Yaml, Pluses };

struct Attribute {
  std::string_view key;
  std::optional<std::string_view> value;
};

// The payload of a start or end event; only the fields of its kind are meaningful.
struct Tag {
  TagKind kind = TagKind::Paragraph;
  std::uint8_t level = 0;  // Heading: 1 to 6
  AlertKind alert = AlertKind::None;
  CodeBlockKind code_block = CodeBlockKind::Indented;
  LinkType link_type = LinkType::Inline;
  MetadataKind metadata = MetadataKind::Yaml;
  std::optional<std::uint64_t> first_number;  // List: present for ordered lists
  std::optional<std::string_view> id;         // Heading
  std::span<const std::string_view> classes;  // Heading
  std::span<const Attribute> attributes;      // Heading
  std::string_view info;                      // CodeBlock: the fenced block's info string as written
  std::string_view label;                     // FootnoteDefinition; Link and Image by reference
  std::string_view destination;               // Link, Image
  std::string_view title;                     // Link, Image
  std::span<const Alignment> alignments;      // Table
};

struct Event {
  EventKind kind = EventKind::Text;
  std::size_t start = 0;
  std::size_t end = 0;
  // Start and End: the tag (the parser holds it; an end repeats its start's tag). Text, Code,
  // InlineMath, DisplayMath, Html, InlineHtml: the text. FootnoteReference: the label.
  // TaskListMarker: whether the box is ticked.
  struct Payload {
    const Tag* tag = nullptr;
    std::string_view text;
    bool checked = false;
  } payload;
  // With resume points asked for: this event is the first that a parse resumed at the point
  // (kResumeDeep, kResumeTop) yields; the events before it are those of the text before the point.
  std::uint8_t resume = 0;

  const Tag& tag() const { return *payload.tag; }
  std::string_view text() const { return payload.text; }
};

// A link label as definitions hold it (case-folded, inner white space collapsed), into `out`.
void normalize_link_label(std::string_view label, std::string& out);

// Link reference and footnote definitions of a text, kept to parse a later part of it.
struct Definitions {
  struct Link {
    std::string label;  // normalised: case-folded, inner white space collapsed
    std::string destination;
    std::string title;
    bool operator==(const Link&) const = default;
  };
  std::vector<Link> links;           // in document order; the first of a label wins
  std::vector<std::string> footnotes;  // labels as written
};

inline constexpr std::uint8_t kResumeDeep = 1;  // the last point, as deep in the last block as it goes
inline constexpr std::uint8_t kResumeTop = 2;   // the start of the last top-level block

// A place inside a text from which a parse of a longer text that extends it may go on: a line start,
// the blocks open there (for a paragraph open there, also where its inline content goes on), and
// the definitions known before it. What the longer text adds can still change what stood before
// the point in a few ways (a setext underline, a table's delimiter row, a definition list's ":",
// a list turned loose, a closer of an opener that the paragraph's content left open before the
// point); a parse resumed there sees that and says so (Parser::resume_failed).
class ResumePoint {
 public:
  ResumePoint() = default;
  explicit operator bool() const noexcept { return state_ != nullptr; }
  std::size_t start() const noexcept;
  // Where a parse resumed from it first reads: its place in a paragraph's inline content, or past
  // the closed cells of a table's row that its line holds, when it has one, else its line start.
  std::size_t read_from() const noexcept;
  // Its place in a paragraph's inline content (SIZE_MAX: none). It may lie inside a text event
  // of the parse that found it, which a parse resumed there starts at this place instead.
  std::size_t inline_from() const noexcept;
  // The definitions known before the point: the first links and footnotes of the parse's.
  std::size_t links() const noexcept;
  std::size_t footnotes() const noexcept;
  // Whether nothing is open at the point: it starts a top-level block.
  bool between_top_level_blocks() const noexcept;
  // Whether a definition list is open at the point: a later term may reopen one that closes
  // after it, which no point after that close holds.
  bool in_definition_list() const noexcept;

 private:
  friend class Parser;
  std::shared_ptr<const detail::ResumeState> state_;
  // Its place in a paragraph's content and where its line may first end: the state's own, or a
  // later place in the same paragraph whose blocks are those of the state (shared, not copied).
  std::size_t inline_from_ = SIZE_MAX, line_scan_from_ = 0;
  std::uint64_t inline_open_ = 0;  // what the content left open before that place
};

class Parser {
 public:
  Parser();
  Parser(std::string_view text, Options options);
  ~Parser();
  Parser(Parser&&) noexcept;
  Parser& operator=(Parser&&) noexcept;

  // Parses a new text, keeping the buffers of the previous one.
  void reset(std::string_view text, Options options);
  // Parses text[start..] as a document of its own (start must be a top-level block boundary),
  // knowing the definitions of the text before it; ranges stay offsets into the whole text.
  void reset(std::string_view text, Options options, std::size_t start, const Definitions& before);
  // Parses the text from a resume point that a parse of a shorter text gave (`before`: the
  // definitions before it): the events are those that the whole text gives from the point's
  // event on, unless resume_failed() says otherwise once the events are read.
  void reset(std::string_view text, Options options, const ResumePoint& from, const Definitions& before);
  // The same two, where the definitions before the place are the first `links` links and
  // `footnotes` footnotes of `log`, a list that a stream's parses share: the entries of it that the
  // last such reset was handed, up to this one's counts, must be the same ones (the caller drops
  // or appends entries after them only), so that only the entries gained since are read.
  void reset(std::string_view text, Options options, std::size_t start, const Definitions& log, std::size_t links,
             std::size_t footnotes);
  void reset(std::string_view text, Options options, const ResumePoint& from, const Definitions& log, std::size_t links,
             std::size_t footnotes);
  // Whether this parse marks resume points on its events (kResumeDeep, kResumeTop) and keeps them:
  // set before reset.
  void set_track_resume(bool track);

  std::optional<Event> next();

  // After the last event: the resume points found (empty when none), whether a point lies after
  // every event (none of them marked), and whether a parse resumed from a point found that
  // the text after it changed what came before it (its events then do not count).
  ResumePoint resume_point(std::uint8_t which) const;
  // The same, moved out: the parser holds that point no more (its reference count is not touched).
  ResumePoint take_resume_point(std::uint8_t which);
  bool resume_at_end(std::uint8_t which) const;
  bool resume_failed() const;

  // The definitions known so far: those handed in by reset, then those of this text in order.
  Definitions definitions() const;
  // The same into `into`, whose strings and lists are refilled rather than made anew.
  void definitions(Definitions& into) const;
  // Those of this text only, after the ones handed in by reset, into `into` refilled.
  void definitions_added(Definitions& into) const;
  // With resume points tracked: appends to `into` the labels (normalised as definitions' are) that
  // link references opening before `before` looked up without finding a definition handed in by
  // reset, found or not among this text's own. A definition after a point changes what came
  // before it only through one of these (a footnote reference reads no definition).
  void unresolved_labels(std::size_t before, std::vector<std::string>& into) const;
  bool has_unresolved_labels(std::size_t before) const noexcept;
  // Whether the text parsed defined a link or footnote beyond those handed in by reset.
  bool added_definitions() const noexcept;

  struct Impl;

 private:
  // The parse to go on from `from`'s state and its place in a paragraph's content.
  void resume_from(const ResumePoint& from);
  // A point of `state` (kResumeDeep, kResumeTop: `which`) with its place in a paragraph's content.
  ResumePoint point_of(std::shared_ptr<const detail::ResumeState> state, std::uint8_t which) const;
  std::unique_ptr<Impl> impl_;
};

std::string_view tag_name(TagKind kind);
std::string_view event_kind_name(EventKind kind);

}  // namespace xcommonmark
