#pragma once
// The rich-text markup list: what markdown (and the HTML inside it) becomes before it is laid out.
// One flat list of tags that open and close blocks, spans that open and close inline styles, text
// runs, breaks and rules. Every markup ties itself to two coordinates: a byte of the markdown
// source (`utf8_ix`) and a position of the rich-text index space (`rich_text_ix`), where displayed
// text counts its bytes and each break, rule and end of a paragraph, heading, code block, list or
// list item counts one.
//
// Texts are given by their source range. Where the parser displays something else than the source
// bytes (an entity decoded, typographic punctuation, code without its delimiters or container
// prefixes), the markup carries the displayed text as well, and its rich-text length is that
// text's length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "headless/components/rich_text/code_block_layout.h"
#include "headless/components/rich_text/column_alignment.h"
#include "xstd/chunked_store.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/element_id.h"
#include "zazi/elements/img.h"
#include "zazi/elements/span.h"
#include "zazi/style/style.h"

namespace headless {

using xstd::SharedString;

// A text that is there or not, in a shared pointer's room (std::optional<SharedString> takes 40
// bytes): every text markup and piece of a long reply has the field, few have a text in it. Copies
// share the text.
class ShownText {
 public:
  ShownText() = default;
  ShownText(std::nullopt_t) noexcept {}  // NOLINT: as an optional converts
  ShownText(SharedString text) : text_(std::make_shared<const SharedString>(std::move(text))) {}  // NOLINT
  ShownText(std::optional<SharedString> text)  // NOLINT
      : text_(text ? std::make_shared<const SharedString>(std::move(*text)) : nullptr) {}
  explicit operator std::optional<SharedString>() const {
    return text_ ? std::optional<SharedString>(*text_) : std::nullopt;
  }

  bool has_value() const noexcept { return text_ != nullptr; }
  explicit operator bool() const noexcept { return has_value(); }
  const SharedString& operator*() const noexcept { return *text_; }
  const SharedString* operator->() const noexcept { return text_.get(); }
  const SharedString& value() const {
    if (!text_) throw std::bad_optional_access();
    return *text_;
  }
  void reset() noexcept { text_.reset(); }

  friend bool operator==(const ShownText& a, const ShownText& b) noexcept {
    return a.text_ == b.text_ || (a.text_ && b.text_ && *a.text_ == *b.text_);
  }
  friend bool operator==(const ShownText& a, std::nullopt_t) noexcept { return !a.text_; }

 private:
  std::shared_ptr<const SharedString> text_;
};

struct RichTextIx {
  std::uint64_t utf8_ix = 0;
  std::uint64_t rich_text_ix = 0;
  friend bool operator==(const RichTextIx&, const RichTextIx&) = default;
};

struct RichTextRange {
  RichTextIx start;
  RichTextIx end;
  friend bool operator==(const RichTextRange&, const RichTextRange&) = default;
};

// A half-open byte range of the markdown source.
struct Utf8Range {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const Utf8Range&, const Utf8Range&) = default;
};

struct LinkTag {
  zazi::ElementId element_id;  // the integer id of the link's first source byte
  SharedString url;
  std::optional<SharedString> title;
  Utf8Range utf8_range;  // the link's visible text; 0..0 until a text of it is seen
  RichTextIx rich_text_ix;
  friend bool operator==(const LinkTag&, const LinkTag&) = default;
};

struct CodeBlockTag {
  std::optional<SharedString> syntax_name;  // the fence's info string; none for an indented block
  RichTextIx rich_text_ix;
  RichTextRange text_rich_text_range;  // (0, 0)..(0, 0) until the first text arrives
  // The code's layout, made and filled when the block is built; every copy of the markup shares it.
  CodeBlockLayout span_layout;
  // The code as the parser gives it, where that is not the source range (container prefixes and
  // indentation stripped).
  std::optional<SharedString> text;
  // The layout handle is a cache of the drawing, not part of the value.
  friend bool operator==(const CodeBlockTag& a, const CodeBlockTag& b) {
    return a.syntax_name == b.syntax_name && a.rich_text_ix == b.rich_text_ix &&
           a.text_rich_text_range == b.text_rich_text_range && a.text == b.text;
  }
};

struct ListTag {
  std::uint64_t list_level = 0;
  std::optional<std::uint64_t> start_ix;  // present exactly for ordered lists
  RichTextIx rich_text_ix;
  friend bool operator==(const ListTag&, const ListTag&) = default;
};

struct TableTag {
  std::vector<ColumnAlignment> column_alignments;
  std::uint64_t row_count = 0;  // the number of body rows (at least 1), set when the table ends
  RichTextIx rich_text_ix;
  friend bool operator==(const TableTag&, const TableTag&) = default;
};

struct TableHeadTag {
  RichTextIx rich_text_ix;
  std::uint64_t head_ix = 0;
  friend bool operator==(const TableHeadTag&, const TableHeadTag&) = default;
};

struct TableRowTag {
  RichTextIx rich_text_ix;
  std::uint64_t row_ix = 0;
  friend bool operator==(const TableRowTag&, const TableRowTag&) = default;
};

struct TableCellTag {
  RichTextIx rich_text_ix;
  std::uint64_t row_ix = 0;  // the body row; 0 for head cells and the first row's cells alike
  std::uint64_t column_ix = 0;
  friend bool operator==(const TableCellTag&, const TableCellTag&) = default;
};

struct DivTag {
  RichTextIx rich_text_ix;
  zazi::StyleRefinement style;
  std::optional<SharedString> class_name;
  friend bool operator==(const DivTag&, const DivTag&) = default;
};

struct ImageTag {
  SharedString url;
  std::optional<SharedString> title;
  std::optional<SharedString> alt_text;
  RichTextIx rich_text_ix;
  zazi::StyleRefinement style;
  zazi::ImageStyle image_style;  // only the fit and the grayscale flag are set here
  std::optional<SharedString> class_name;
  friend bool operator==(const ImageTag& a, const ImageTag& b) {
    return a.url == b.url && a.title == b.title && a.alt_text == b.alt_text && a.rich_text_ix == b.rich_text_ix &&
           a.style == b.style && a.image_style.object_fit == b.image_style.object_fit &&
           a.image_style.grayscale == b.image_style.grayscale && a.class_name == b.class_name;
  }
};

struct AudioTag {
  std::vector<SharedString> tracks;
  RichTextIx rich_text_ix;
  friend bool operator==(const AudioTag&, const AudioTag&) = default;
};

struct EmbedTag {
  RichTextIx rich_text_ix;
  std::optional<SharedString> name;
  SharedString url;
  std::optional<SharedString> mine_type;  // the element's "type" attribute
  zazi::StyleRefinement style;
  friend bool operator==(const EmbedTag&, const EmbedTag&) = default;
};

enum class MetadataBlockKind : std::uint8_t { YamlStyle, PlusesStyle };

// Shared records compare by value.
template <class T>
struct Shared {
  std::shared_ptr<const T> value;
  const T& operator*() const { return *value; }
  const T* operator->() const { return value.get(); }
  friend bool operator==(const Shared& a, const Shared& b) { return a.value == b.value || *a.value == *b.value; }
};
template <class T>
Shared<T> make_shared_tag(T value) {
  return Shared<T>{std::make_shared<const T>(std::move(value))};
}

// A large payload held apart, so that every markup is not as large as the largest: copies share
// it, and the first change through a copy gives that copy its own.
template <class T>
class Boxed {
 public:
  Boxed(T value) : value_(std::make_shared<T>(std::move(value))) {}  // NOLINT: a payload converts
  const T& operator*() const { return *value_; }
  const T* get() const { return value_.get(); }
  T* get_mut() {
    if (value_.use_count() != 1) value_ = std::make_shared<T>(*value_);
    return value_.get();
  }
  friend bool operator==(const Boxed& a, const Boxed& b) { return a.value_ == b.value_ || *a.value_ == *b.value_; }

  // The payload boxed in `payload`, a variant; null where it holds another alternative.
  template <class Variant>
  static const T* in(const Variant& payload) {
    const auto* boxed = std::get_if<Boxed>(&payload);
    return boxed ? boxed->get() : nullptr;
  }
  template <class Variant>
  static T* in(Variant& payload) {
    auto* boxed = std::get_if<Boxed>(&payload);
    return boxed ? boxed->get_mut() : nullptr;
  }

 private:
  std::shared_ptr<T> value_;
};

enum class RichTextTagKind : std::uint8_t {
  Heading,
  Paragraph,
  Blockquote,
  CodeBlock,
  List,
  ListItem,
  FootnoteDefinition,
  Table,
  TableHead,
  TableRow,
  TableCell,
  Div,
  Image,
  Audio,
  Embed,
  MetadataBlock,
  DefinitionList,
  DefinitionListTitle,
  DefinitionListDefinition,
};

struct RichTextTag {
  struct Heading {
    std::uint8_t heading_level = 1;
    RichTextIx rich_text_ix;
    friend bool operator==(const Heading&, const Heading&) = default;
  };
  struct At {  // the tags whose payload is their position
    RichTextIx rich_text_ix;
    friend bool operator==(const At&, const At&) = default;
  };
  struct FootnoteDefinition {
    SharedString label;
    friend bool operator==(const FootnoteDefinition&, const FootnoteDefinition&) = default;
  };
  struct Metadata {
    MetadataBlockKind kind = MetadataBlockKind::YamlStyle;
    friend bool operator==(const Metadata&, const Metadata&) = default;
  };
  struct Bare {
    friend bool operator==(const Bare&, const Bare&) = default;
  };

  RichTextTagKind kind = RichTextTagKind::Paragraph;
  std::variant<Heading, At, Boxed<CodeBlockTag>, ListTag, FootnoteDefinition, TableTag, TableHeadTag, TableRowTag,
               TableCellTag, Shared<DivTag>, Shared<ImageTag>, AudioTag, Shared<EmbedTag>, Metadata, Bare>
      payload;

  static RichTextTag new_heading(std::uint8_t level, RichTextIx at) { return {RichTextTagKind::Heading, Heading{level, at}}; }
  static RichTextTag new_at(RichTextTagKind kind, RichTextIx ix) { return {kind, At{ix}}; }
  static RichTextTag new_code_block(CodeBlockTag tag) { return {RichTextTagKind::CodeBlock, std::move(tag)}; }
  static RichTextTag new_list(ListTag tag) { return {RichTextTagKind::List, std::move(tag)}; }
  static RichTextTag new_footnote_definition(SharedString label) {
    return {RichTextTagKind::FootnoteDefinition, FootnoteDefinition{std::move(label)}};
  }
  static RichTextTag new_table(TableTag tag) { return {RichTextTagKind::Table, std::move(tag)}; }
  static RichTextTag new_table_head(TableHeadTag tag) { return {RichTextTagKind::TableHead, tag}; }
  static RichTextTag new_table_row(TableRowTag tag) { return {RichTextTagKind::TableRow, tag}; }
  static RichTextTag new_table_cell(TableCellTag tag) { return {RichTextTagKind::TableCell, tag}; }
  static RichTextTag new_div(DivTag tag) { return {RichTextTagKind::Div, make_shared_tag(std::move(tag))}; }
  static RichTextTag new_image(ImageTag tag) { return {RichTextTagKind::Image, make_shared_tag(std::move(tag))}; }
  static RichTextTag new_audio(AudioTag tag) { return {RichTextTagKind::Audio, std::move(tag)}; }
  static RichTextTag new_embed(EmbedTag tag) { return {RichTextTagKind::Embed, make_shared_tag(std::move(tag))}; }
  static RichTextTag new_metadata_block(MetadataBlockKind kind) { return {RichTextTagKind::MetadataBlock, Metadata{kind}}; }
  static RichTextTag new_bare(RichTextTagKind kind) { return {kind, Bare{}}; }

  // The payload of its kind; null for another kind.
  const CodeBlockTag* code_block() const { return Boxed<CodeBlockTag>::in(payload); }
  CodeBlockTag* code_block() { return Boxed<CodeBlockTag>::in(payload); }
  const ListTag* list() const { return std::get_if<ListTag>(&payload); }
  const TableTag* table() const { return std::get_if<TableTag>(&payload); }
  TableTag* table() { return std::get_if<TableTag>(&payload); }
  const Heading* heading() const { return std::get_if<Heading>(&payload); }
  // Paragraph, Blockquote and ListItem.
  const At* at() const { return std::get_if<At>(&payload); }
  const ImageTag* image() const;
  const DivTag* div() const;
  const EmbedTag* embed() const;

  friend bool operator==(const RichTextTag&, const RichTextTag&) = default;
};

// Ends carry where they stand, except Blockquote, FootnoteDefinition and the definition lists,
// which carry nothing, and MetadataBlock, which repeats its kind.
struct RichTextTagEnd {
  RichTextTagKind kind = RichTextTagKind::Paragraph;
  RichTextIx rich_text_ix;
  MetadataBlockKind metadata = MetadataBlockKind::YamlStyle;
  bool has_position() const;
  friend bool operator==(const RichTextTagEnd&, const RichTextTagEnd&) = default;
};

enum class RichTextSpanKind : std::uint8_t { Code, Emphasis, Strong, Strikethrough, Link };

struct RichTextSpan {
  // Code: complete in itself (no end follows); its source between the outer delimiter characters.
  struct Code {
    RichTextRange rich_text_range;
    ShownText text;  // the code as shown, where it is not the source range
    friend bool operator==(const Code&, const Code&) = default;
  };
  RichTextSpanKind kind = RichTextSpanKind::Emphasis;
  std::variant<Code, RichTextIx, Boxed<LinkTag>> payload;  // RichTextIx: Emphasis, Strong, Strikethrough

  const Code* code() const { return std::get_if<Code>(&payload); }
  const LinkTag* link() const { return Boxed<LinkTag>::in(payload); }
  LinkTag* link() { return Boxed<LinkTag>::in(payload); }
  const RichTextIx* start() const { return std::get_if<RichTextIx>(&payload); }
  friend bool operator==(const RichTextSpan&, const RichTextSpan&) = default;
};

struct RichTextSpanEnd {
  RichTextSpanKind kind = RichTextSpanKind::Emphasis;  // never Code
  RichTextIx rich_text_ix;
  friend bool operator==(const RichTextSpanEnd&, const RichTextSpanEnd&) = default;
};

namespace markup {
struct FootnoteReference {
  friend bool operator==(const FootnoteReference&, const FootnoteReference&) = default;
};
struct HardBreak {
  RichTextIx at;
  friend bool operator==(const HardBreak&, const HardBreak&) = default;
};
struct Html {  // never produced
  friend bool operator==(const Html&, const Html&) = default;
};
struct InlineHtml {  // never produced
  friend bool operator==(const InlineHtml&, const InlineHtml&) = default;
};
struct Rule {
  RichTextRange range;
  friend bool operator==(const Rule&, const Rule&) = default;
};
struct SoftBreak {
  RichTextIx at;
  friend bool operator==(const SoftBreak&, const SoftBreak&) = default;
};
struct TaskListMarker {
  bool checked = false;
  friend bool operator==(const TaskListMarker&, const TaskListMarker&) = default;
};
struct Text {
  RichTextRange rich_text_range;
  ShownText text;  // the displayed text, where it is not the source range
  friend bool operator==(const Text&, const Text&) = default;
};
}  // namespace markup

using RichTextMarkup = std::variant<markup::FootnoteReference, markup::HardBreak, markup::Html, markup::InlineHtml,
                                    markup::Rule, markup::SoftBreak, RichTextTag, RichTextTagEnd, RichTextSpan,
                                    RichTextSpanEnd, markup::TaskListMarker, markup::Text>;

// The shown texts packed items refer to, by index: the short ones (typographic punctuation,
// entities) come again and again in a long reply and are kept once. Texts never move, so one writer
// may add while others read; the map of short texts is the writer's alone, and a fork starts
// without it.
class ShownTextTable {
 public:
  std::size_t size() const noexcept { return texts_.size(); }
  const ShownText& operator[](std::size_t k) const { return texts_[k]; }
  // The index of `text`, which is kept before the item that reads it is counted.
  std::uint32_t index_of(const ShownText& text);
  // A table sharing every text kept so far.
  ShownTextTable fork() const;

 private:
  xstd::ChunkedStore<ShownText, 256> texts_;
  std::unordered_map<std::string_view, std::uint32_t> interned_;
  static constexpr std::size_t kInternedBytes = 8, kInternedTexts = 4096;
};

// The store of a list's stable markups, packed: a long reply holds millions of markups, nearly all
// texts, breaks, plain tags and their ends, whose positions fit in 32 bits. Those take 12 bytes:
// a position as its source byte and how far its rich-text index lags it, told from the lag its
// chunk starts from in 16 bits (a text as its start and length, the same in the source and the
// rich text; a shown text kept beside, by index, its length giving where the markup's rich-text
// range ends and its source length a byte); a link or a code block keeps its record's box beside
// them (24 bytes); the few other kinds with a payload of their own (tables, images ...), a shown
// text of more than 255 source bytes, a lag that moved too far within a chunk and any position
// past 4 GiB are kept whole beside them.
// Items never move, so one writer may append while others read the prefix they were handed.
class RichTextMarkupStore {
 public:
  static constexpr std::size_t kChunk = 256;

  std::size_t size() const noexcept { return packed_.size(); }
  bool empty() const noexcept { return size() == 0; }
  // A copy, made from its packed form.
  RichTextMarkup operator[](std::size_t i) const;
  void push(const RichTextMarkup& m);
  // A store of the first `n` markups: full chunks shared, the rest copied.
  RichTextMarkupStore fork(std::size_t n) const;
  // The first tag end among markups [from, to) that closes `depth` tags opened before `from` and
  // not closed (0: the first end outside every tag opened on the way), read from the packed kinds
  // alone; `to` when there is none, `depth` then counting the tags still open.
  std::size_t find_end(std::size_t from, std::size_t to, std::size_t& depth) const;

  struct Packed {
    std::uint8_t form = 0;
    std::uint8_t kind = 0;  // or a byte of the form's own
    std::int16_t d = 0;     // a position's lag, told from its chunk's
    std::uint32_t w[2] = {};
  };
  static_assert(sizeof(Packed) == 12);
  // The kind of tag markup `i` is; none for a markup of another sort.
  std::optional<RichTextTagKind> tag_kind(std::size_t i) const;

 private:
  std::size_t find_end_in(std::size_t from, std::size_t to, std::size_t& depth) const;
  xstd::ChunkedStore<Packed, kChunk> packed_;
  // The lag each chunk's positions are told from (see chunk_base): the first chunk's, then the
  // others', made with the second (most messages take one chunk).
  std::uint32_t base_ = 0;
  std::unique_ptr<xstd::ChunkedStore<std::uint32_t, 64>> bases_;
  std::uint32_t lag_ = 0;  // the last position's
  std::uint32_t base_of(std::size_t i) const { return i < kChunk ? base_ : (*bases_)[i / kChunk - 1]; }
  xstd::ChunkedStore<RichTextMarkup, 64> whole_;
  // The record boxes of links and code blocks, made with the first (a store per message: most
  // have none).
  using RecordBox = std::variant<Boxed<LinkTag>, Boxed<CodeBlockTag>>;
  std::unique_ptr<xstd::ChunkedStore<RecordBox, 64>> boxes_;
  ShownTextTable shown_;
};

// Markups as a long conversion builds them: each full chunk packed as the next begins, the last
// one whole, so a long text is never held whole markup by whole markup. One that an event changes
// after its chunk was packed (a table's row count, a link's text) is held whole beside them.
class RichTextMarkupChunks {
 public:
  static constexpr std::size_t kChunk = RichTextMarkupStore::kChunk;

  std::size_t size() const noexcept { return packed_count_ + current_.size(); }
  bool empty() const noexcept { return size() == 0; }
  void push_back(RichTextMarkup m);
  // The markup to read or change in place; one of a packed chunk is unpacked beside it for good.
  RichTextMarkup& operator[](std::size_t i) const;
  // Markup `i` by value, moved out where it is held whole.
  RichTextMarkup take(std::size_t i);
  // Calls f with the first `count` markups in order, each chunk freed once read.
  void drain(std::size_t count, const std::function<void(RichTextMarkup&&)>& f) &&;

  struct Chunk {
    std::vector<RichTextMarkupStore::Packed> packed;
    std::vector<RichTextMarkup> whole;
    std::vector<ShownText> shown;
    std::uint32_t base = 0;  // the lag its positions are told from
    RichTextMarkup at(std::size_t i) const;
  };

 private:
  std::vector<std::unique_ptr<Chunk>> packed_;
  std::size_t packed_count_ = 0;
  std::uint32_t lag_ = 0;  // the last position's, which the next chunk starts from
  mutable std::vector<RichTextMarkup> current_;
  mutable std::map<std::size_t, RichTextMarkup> changed_;  // its items never move
};

// The list as a RichText keeps it: an append-only store of the markups that no later text can
// change (the blocks before the last one of a text that is still growing), shared by every list
// made from it, and the markups of the last block. A streamed reply is converted delta by delta
// without copying its whole list each time. What a list shows never changes once it is made.
//
// A code block still open at the end of a growing text changes by its end alone: its two markups
// are shared by the lists of every delta, each list knowing how far past them its block reaches,
// so a delta adds no markup and the block keeps one layout while it grows.
class RichTextMarkups {
 public:
  RichTextMarkups() = default;
  explicit RichTextMarkups(std::vector<RichTextMarkup> markups);
  // The markups of `chunks` in order, each chunk but the last kStoreChunk long, taken as the store
  // of a list that no later text changes.
  static constexpr std::size_t kStoreChunk = 256;
  static RichTextMarkups from_chunks(RichTextMarkupChunks chunks);
  RichTextMarkups(const RichTextMarkups&) = default;
  RichTextMarkups(RichTextMarkups&&) noexcept = default;
  RichTextMarkups& operator=(RichTextMarkups&&) noexcept = default;
  // A list of the same store and tail (the next delta of a growing code block) leaves their counts
  // alone: a delta touches no more than the list itself.
  RichTextMarkups& operator=(const RichTextMarkups& o) {
    if (stable_ != o.stable_) stable_ = o.stable_;
    stable_count_ = o.stable_count_;
    if (patches_ != o.patches_) patches_ = o.patches_;
    patch_count_ = o.patch_count_;
    if (open_patch_ != o.open_patch_) open_patch_ = o.open_patch_;
    if (tail_ != o.tail_) tail_ = o.tail_;
    grown_ = o.grown_;
    grown_end_ = o.grown_end_;
    return *this;
  }

  std::size_t size() const noexcept { return stable_count_ + (tail_ ? tail_->size() : 0); }
  bool empty() const noexcept { return size() == 0; }
  // A copy: the last block's markups of a grown list are made as they are read.
  RichTextMarkup operator[](std::size_t i) const;
  std::vector<RichTextMarkup> to_vector() const;

  template <class F>
  void for_each(F&& f) const {
    std::size_t p = 0;
    const std::size_t patches = patch_count();
    for (std::size_t i = 0; i < stable_count_; ++i) {
      if (p < patches && patch_at(p).first == i) [[unlikely]] {
        f(patch_at(p++).second);
        continue;
      }
      f(RichTextMarkup((*stable_)[i]));
    }
    if (!tail_) return;
    // One call of f for the tail, as for the store: a large f stays inlined in both.
    const std::size_t n = tail_->size(), grown_from = grown() ? n - 2 : n;
    RichTextMarkup grown;
    for (std::size_t i = 0; i < n; ++i) {
      const RichTextMarkup* m = &(*tail_)[i];
      if (i >= grown_from) [[unlikely]] {
        grown = grown_markup(i);
        m = &grown;
      }
      f(*m);
    }
  }

  // The index of the tag end that closes the tag at markup `first`, found without unpacking the
  // markups between (a long table's end, a row's); size() when the list ends before it. Given
  // `closed` (past `first`), the markup up to which every tag opened after `first` is known to
  // be closed (a row's end inside a table), the search starts after it.
  std::size_t tag_end(std::size_t first, std::size_t closed = 0) const;
  // The kind of tag markup `i` is, read without unpacking it; none for a markup of another sort.
  std::optional<RichTextTagKind> tag_kind(std::size_t i) const;

  // Calls f(markup, index) in order from the first markup; f answers the index of the next one it
  // wants (past its own): a stretch it skips is not read.
  template <class F>
  void for_each_skipping(F&& f) const {
    std::size_t p = 0;
    const std::size_t patches = patch_count();
    std::size_t i = 0;
    while (i < stable_count_) {
      while (p < patches && patch_at(p).first < i) ++p;
      if (p < patches && patch_at(p).first == i) [[unlikely]] {
        i = std::max(i + 1, static_cast<std::size_t>(f(patch_at(p).second, i)));
        continue;
      }
      const RichTextMarkup m = (*stable_)[i];
      i = std::max(i + 1, static_cast<std::size_t>(f(m, i)));
    }
    if (!tail_) return;
    const std::size_t n = tail_->size(), grown_from = grown() ? n - 2 : n;
    RichTextMarkup grown;
    while (i < stable_count_ + n) {
      const std::size_t t = i - stable_count_;
      const RichTextMarkup* m = &(*tail_)[t];
      if (t >= grown_from) [[unlikely]] {
        grown = grown_markup(t);
        m = &grown;
      }
      i = std::max(i + 1, static_cast<std::size_t>(f(*m, i)));
    }
  }
  // Calls f with the stable markups [from, to) in order, then, with `tail`, every markup after
  // the stable ones.
  template <class F>
  void for_each_stable(std::size_t from, std::size_t to, F&& f) const {
    to = std::min(to, stable_count_);
    std::size_t p = 0;
    const std::size_t patches = patch_count();
    while (p < patches && patch_at(p).first < from) ++p;
    for (std::size_t i = from; i < to; ++i) {
      if (p < patches && patch_at(p).first == i) [[unlikely]] {
        f(patch_at(p++).second);
        continue;
      }
      f(RichTextMarkup((*stable_)[i]));
    }
  }
  template <class F>
  void for_each_after_stable(F&& f) const {
    if (!tail_) return;
    const std::size_t n = tail_->size(), grown_from = grown() ? n - 2 : n;
    for (std::size_t i = 0; i < n; ++i) {
      if (i >= grown_from) [[unlikely]] {
        f(grown_markup(i));
        continue;
      }
      f((*tail_)[i]);
    }
  }
  // The stable markups read otherwise than stored (by index, in order), and whether two lists
  // read the same ones.
  using Patch = std::pair<std::size_t, RichTextMarkup>;
  std::size_t patch_count() const noexcept { return patch_count_ + (open_patch_ ? 1 : 0); }
  const Patch& patch_at(std::size_t k) const { return k < patch_count_ ? (*patches_)[k] : *open_patch_; }
  bool same_patches(const RichTextMarkups& o) const noexcept {
    return patches_ == o.patches_ && patch_count_ == o.patch_count_ && open_patch_ == o.open_patch_;
  }
  // The same as a list to index or walk in order.
  class PatchList {
   public:
    explicit PatchList(const RichTextMarkups& m) : m_(&m) {}
    std::size_t size() const noexcept { return m_->patch_count(); }
    bool empty() const noexcept { return size() == 0; }
    const Patch& operator[](std::size_t k) const { return m_->patch_at(k); }
    struct iterator {
      const RichTextMarkups* m;
      std::size_t k;
      const Patch& operator*() const { return m->patch_at(k); }
      iterator& operator++() {
        ++k;
        return *this;
      }
      bool operator==(const iterator&) const = default;
    };
    iterator begin() const { return {m_, 0}; }
    iterator end() const { return {m_, size()}; }

   private:
    const RichTextMarkups* m_;
  };
  PatchList patches() const noexcept { return PatchList(*this); }

  // The first `keep` markups of `base` (all of them stable in it) followed by `stable` (which no
  // later text changes) and `tail`.
  static RichTextMarkups extend(const RichTextMarkups& base, std::size_t keep, std::vector<RichTextMarkup> stable,
                                std::vector<RichTextMarkup> tail);
  // The same with a tail list that the caller keeps and may fill again once no list shares it.
  static RichTextMarkups extend(const RichTextMarkups& base, std::size_t keep, std::vector<RichTextMarkup> stable,
                                std::shared_ptr<const std::vector<RichTextMarkup>> tail);
  // The same, moving the stable markups out of the caller's list (no list of their own).
  static RichTextMarkups extend(const RichTextMarkups& base, std::size_t keep, std::span<RichTextMarkup> stable,
                                std::shared_ptr<const std::vector<RichTextMarkup>> tail);
  // The same, moving the first `count` markups of `chunks` (in order) into the store, each chunk
  // freed once its markups are there: a long stretch is never held twice.
  static RichTextMarkups extend(const RichTextMarkups& base, std::size_t keep, RichTextMarkupChunks stable,
                                std::size_t count, std::shared_ptr<const std::vector<RichTextMarkup>> tail);
  // extend(*this, keep, stable, tail) made in this list itself, when its store ends where its stable
  // markups do and `keep` is their count (a streamed delta whose point lies after them): the store
  // grows in place as that extend would grow it, and no list is made or dropped for it. Answers
  // false, changing nothing (`tail` included), otherwise.
  bool extend_in_place(std::size_t keep, std::span<RichTextMarkup> stable,
                       std::shared_ptr<const std::vector<RichTextMarkup>>& tail);
  // The list with its stable markup `index` read as `markup` instead: a table's tag, whose row
  // count is known once its rows have gone to the store.
  void patch(std::size_t index, RichTextMarkup markup);
  // Stable markup `index` as the list reads it (patched or stored).
  RichTextMarkup stable_markup(std::size_t index) const { return stable_at(index); }
  // Whether the list ends in a code block that has text, shown as its source runs: the tag and
  // its end, last.
  bool ends_in_growable_code_block() const;
  // Makes that code block `bytes` longer at its end (its source and its text alike), in this list
  // alone: its copies keep theirs. Fatal for a list that does not end in one.
  void grow_code_block(std::uint64_t bytes) {
    // Once grown, the list still ends in that block: a streamed delta reads no markup.
    if (grown_ == 0) check_growable_code_block();
    grown_ += bytes;
  }
  // Whether the list ends in a text shown as its source run and the end of the paragraph or
  // heading it closes: the last two.
  bool ends_in_growable_text() const;
  // Makes that text `text_bytes` longer and moves its block's end `source_bytes` on in the source
  // (blanks after the text belong to the block, not to the text), in this list alone. Fatal for a
  // list that does not end in one.
  void grow_text(std::uint64_t text_bytes, std::uint64_t source_bytes) {
    if (grown_end_ == 0) check_growable_text();
    grown_ += text_bytes;
    grown_end_ += source_bytes;
  }
  std::size_t stable_count() const noexcept { return stable_count_; }
  // Who holds the stable markups: two lists of one store agree on the markups both hold as stable.
  const void* stable_store() const noexcept { return stable_.get(); }
  // That store, whose markups [0, stable_count()) read as stored where no patch stands for them.
  std::shared_ptr<const RichTextMarkupStore> stable_markup_store() const noexcept { return stable_; }
  // Who holds the markups after the stable ones: a list of the same tail and stable count has the
  // same markups up to the tail's last two (the only ones a streamed delta grows in place).
  const void* tail_store() const noexcept { return tail_.get(); }
  std::size_t tail_size() const noexcept { return tail_ ? tail_->size() : 0; }
  // Whether both lists are made of the same stores, counts and growth: then they hold the same
  // markups, known without reading them.
  bool same_list(const RichTextMarkups& o) const noexcept {
    return stable_ == o.stable_ && stable_count_ == o.stable_count_ && same_patches(o) && tail_ == o.tail_ &&
           tail_size() == o.tail_size() && grown_ == o.grown_ && grown_end_ == o.grown_end_;
  }
  // The tail's markup `k` from its end (0: the last) as stored, in a list that has not grown;
  // null past the tail's start.
  const RichTextMarkup* stored_from_end(std::size_t k) const noexcept {
    if (grown() || !tail_ || k >= tail_->size()) return nullptr;
    return &(*tail_)[tail_->size() - 1 - k];
  }

  friend bool operator==(const RichTextMarkups& a, const RichTextMarkups& b);

 private:
  // The step every extend of a span ends with: `stable` pushed after the stored markups, and
  // `tail` (none when empty) read after them as it is.
  void append(std::span<RichTextMarkup> stable, std::shared_ptr<const std::vector<RichTextMarkup>> tail);

  // Markups never move in it, so those of a list stay where they are while the store grows.
  using Store = RichTextMarkupStore;
  static_assert(Store::kChunk == kStoreChunk);

  std::shared_ptr<Store> stable_;
  std::size_t stable_count_ = 0;
  // Stable markups read otherwise than stored, by index: the first `patch_count_` of an
  // append-only store that lists of one stream share (a patch no later text changes: a closed
  // table's tag), then the one a later delta may patch again (the open table's), last in index.
  // A stream's patches cost each table one entry, not a copy of every earlier table's.
  using Patches = xstd::ChunkedStore<Patch, 64>;
  std::shared_ptr<Patches> patches_;
  std::size_t patch_count_ = 0;
  std::shared_ptr<const Patch> open_patch_;
  RichTextMarkup stable_at(std::size_t i) const;
  // Markup `i` where it is kept, or made in `scratch` when it is packed or grew.
  const RichTextMarkup& at(std::size_t i, RichTextMarkup& scratch) const;
  std::shared_ptr<const std::vector<RichTextMarkup>> tail_;
  // How far the tail's last block reaches past its markups' end: its text, and for a grown text
  // (never for a code block, whose end moves as its text does) the source position of the block's
  // end, which a grown text always moves.
  std::uint64_t grown_ = 0;
  std::uint64_t grown_end_ = 0;

  // The first `keep` markups of `base` as the start of a list that its stable markups extend.
  static RichTextMarkups kept_prefix(const RichTextMarkups& base, std::size_t keep);
  bool grown() const noexcept { return (grown_ | grown_end_) != 0; }
  void check_growable_code_block() const;
  void check_growable_text() const;
  // The tail's markup `i`, one of its last two, moved on by what the block grew.
  RichTextMarkup grown_markup(std::size_t i) const;
  // Stable markup `i`'s patch, if it has one.
  const RichTextMarkup* patched(std::size_t i) const;
};

// How many markups this thread has unpacked from packed stores so far, and how many it has read
// the kind of alone (looking for a tag's end): what a walk reads of a long list (tests count them
// around a frame).
std::size_t rich_text_markups_unpacked() noexcept;
std::size_t rich_text_markup_kinds_read() noexcept;

// The debug forms: "(12, 7)", "(0, 0)..(5, 5)", "Tag(Paragraph((0, 0)))", "Text((0, 0)..(5, 5))".
std::string debug_string(const RichTextIx& ix);
std::string debug_string(const RichTextRange& range);
std::string debug_string(const RichTextTag& tag);
std::string debug_string(const RichTextTagEnd& end);
std::string debug_string(const RichTextSpan& span);
std::string debug_string(const RichTextSpanEnd& end);
std::string debug_string(const RichTextMarkup& markup);
std::string debug_string(const LinkTag& tag);
std::string debug_string(const CodeBlockTag& tag);
std::string debug_string(const ListTag& tag);
std::string debug_string(const TableTag& tag);
std::string debug_string(const TableHeadTag& tag);
std::string debug_string(const TableRowTag& tag);
std::string debug_string(const TableCellTag& tag);
std::string debug_string(const DivTag& tag);
std::string debug_string(const ImageTag& tag);
std::string debug_string(const AudioTag& tag);
std::string debug_string(const EmbedTag& tag);
std::string_view debug_name(RichTextTagKind kind);
std::string_view debug_name(ColumnAlignment alignment);
std::string_view debug_name(MetadataBlockKind kind);
// One markup per line.
std::string debug_string(std::span<const RichTextMarkup> markups);
std::string debug_string(const RichTextMarkups& markups);

}  // namespace headless
