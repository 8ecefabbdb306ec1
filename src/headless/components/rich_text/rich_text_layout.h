#pragma once
// What one build of a rich-text element leaves to connect screen points, rich-text indices and
// markdown source bytes: the ranges of the markups (for copying source), the ranges of the shown
// pieces of text (for mapping and copying what is shown), the laid-out spans in document order and
// the links inside them. Every lookup is a halving search over lists in markup order, so their
// starts and ends never decrease.
//
// A bound that falls inside a replaced run (an entity shown as its character, typographic
// punctuation, code shown without its delimiters) snaps to the nearer end of the run, and one that
// falls inside a character to the nearer character boundary, so copies never split either.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "headless/components/rich_text/rich_text_markup.h"
#include "xstd/chunked_store.h"
#include "xstd/index_iterator.h"
#include "zazi/elements/span.h"
#include "zazi/elements/span_builder.h"

namespace headless {

// One entry of a range list: a range, and what it shows where that is not its source bytes.
struct RichTextPiece {
  RichTextRange range;
  ShownText shown;
  friend bool operator==(const RichTextPiece&, const RichTextPiece&) = default;
};

// The store of the pieces of stable markups: a long reply holds millions of pieces. Nearly each is
// that of one markup of the markups' own stable store, which never changes, so it is kept as that
// markup's index (4 bytes) and made again from it when read; the rest (a line break, whose shown
// text depends on the source; a markup of another store) are packed, their positions in 32 bits,
// in 20 bytes (a shown text kept beside, by index), and one with a position past 4 GiB is kept
// whole beside them. Items never move, so one writer may append while others read the prefix
// they were handed.
class RichTextPieceStore {
 public:
  static constexpr std::size_t kChunk = 4096;
  // Which of a markup's pieces the store holds.
  enum class List : std::uint8_t { Markup, Text };

  RichTextPieceStore() = default;
  // A store that keeps the pieces of `markups`' markups by their index (before anyone reads it).
  RichTextPieceStore(std::shared_ptr<const RichTextMarkupStore> markups, List list)
      : markups_(std::move(markups)), list_(list) {}

  std::size_t size() const noexcept { return refs_.size(); }
  bool empty() const noexcept { return size() == 0; }
  RichTextPiece operator[](std::size_t i) const;
  void push(const RichTextPiece& piece);
  // The piece of `m`, markup `index` of `markups` as stored there, when it has one in this list.
  void push_of(const RichTextMarkupStore* markups, std::size_t index, const RichTextMarkup& m, std::string_view source);
  // A store of the first `n` pieces: full chunks shared, the rest copied.
  RichTextPieceStore fork(std::size_t n) const;
  // Where piece `i` is kept: two stores that share it give the same.
  const void* stored_at(std::size_t i) const { return &refs_[i]; }

  struct Packed {
    std::uint32_t w[4] = {};
    std::uint32_t extra = 0;  // 0: shown as its source; 2k + 1: shown text k; 2k + 2: kept whole, k
  };

 private:
  std::shared_ptr<const RichTextMarkupStore> markups_;
  List list_ = List::Markup;
  // 2k: the piece of markup k of markups_; 2k + 1: packed piece k.
  xstd::ChunkedStore<std::uint32_t, kChunk> refs_;
  xstd::ChunkedStore<Packed, kChunk> packed_;
  ShownTextTable shown_;
  xstd::ChunkedStore<RichTextPiece, 64> whole_;
};

// A range list: the pieces of the markups stable in one markup store come first, in a store of
// pieces shared by the lists of every later list of those markups (a streamed reply's builds add
// only the pieces of what they added), then those of the rest. Pieces are read as copies.
class RichTextPieces {
 public:
  using Store = RichTextPieceStore;

  RichTextPieces() = default;
  explicit RichTextPieces(std::vector<RichTextPiece> pieces) : tail_(std::move(pieces)) {}
  // The first `count` pieces of `stable`, then `tail`.
  RichTextPieces(std::shared_ptr<const Store> stable, std::size_t count, std::vector<RichTextPiece> tail)
      : stable_(std::move(stable)), stable_count_(count), tail_(std::move(tail)) {}

  std::size_t size() const noexcept { return stable_count_ + tail_.size(); }
  bool empty() const noexcept { return size() == 0; }
  RichTextPiece operator[](std::size_t i) const {
    return i < stable_count_ ? (*stable_)[i] : tail_[i - stable_count_];
  }
  RichTextPiece back() const { return (*this)[size() - 1]; }
  // Where piece `i` is kept: two lists that share it give the same.
  const void* stored_at(std::size_t i) const {
    return i < stable_count_ ? stable_->stored_at(i) : static_cast<const void*>(&tail_[i - stable_count_]);
  }

  // Its items are copies, for the standard searches.
  using Iterator = xstd::IndexIterator<RichTextPieces, RichTextPiece, true>;
  Iterator begin() const { return {this, 0}; }
  Iterator end() const { return {this, size()}; }

  friend bool operator==(const RichTextPieces& a, const RichTextPieces& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!(a[i] == b[i])) return false;
    }
    return true;
  }

 private:
  std::shared_ptr<const Store> stable_;
  std::size_t stable_count_ = 0;
  std::vector<RichTextPiece> tail_;
};

struct RichTextSpanLayout {
  zazi::SpanLayout span_layout;
  RichTextRange rich_text_range;  // from the first text of the span to the end of its last
};

struct RichTextLayout {
  SharedString markdown;
  std::shared_ptr<const RichTextPieces> markup_ranges;
  std::shared_ptr<const RichTextPieces> rich_text_ranges;
  std::shared_ptr<const std::vector<RichTextSpanLayout>> rich_text_span_layouts;
  std::shared_ptr<const std::vector<zazi::SpanLink>> span_links;
};

enum class RichTextRangeBound : std::uint8_t { Start, End };
std::string_view debug_name(RichTextRangeBound bound);

// Every markup with a source extent or point, in markup order.
std::vector<RichTextPiece> rich_text_markup_ranges(const RichTextMarkups& markups);
// The shown pieces: texts, inline code, code blocks and breaks (a line feed each).
std::vector<RichTextPiece> rich_text_text_ranges(const RichTextMarkups& markups, std::string_view source);
// The pieces of one markup for each list (of a markup over `source`).
void rich_text_markup_pieces(const RichTextMarkup& m, std::vector<RichTextPiece>& out);
void rich_text_text_pieces(const RichTextMarkup& m, std::string_view source, std::vector<RichTextPiece>& out);
// The same: a markup has at most one piece in each list.
std::optional<RichTextPiece> rich_text_markup_piece(const RichTextMarkup& m);
std::optional<RichTextPiece> rich_text_text_piece(const RichTextMarkup& m, std::string_view source);

std::uint64_t rich_text_ix_to_utf8_ix(const RichTextPieces& ranges, std::uint64_t ix,
                                      RichTextRangeBound bound, std::string_view source);
std::uint64_t utf8_ix_to_rich_text_ix(const RichTextPieces& ranges, std::uint64_t utf8_ix,
                                      bool clamp_to_end);

// The markdown source of a range (its ends in either order), markup syntax between its texts
// included: what rich_text::Copy writes.
std::string rich_text_range_source_slice(const RichTextPieces& markup_ranges, std::string_view source,
                                         std::uint64_t a, std::uint64_t b);
// The shown text of a range, pieces joined without separators: what rich_text::CopyRichText writes.
std::string rich_text_range_to_source(const RichTextLayout& layout, std::string_view source, std::uint64_t start,
                                      std::uint64_t end);

std::uint64_t rich_text_ix_for_point(const RichTextLayout& layout, geometry::Point<geometry::Pixels> point);
zazi::PositionHeight rich_text_position_for_ix(const RichTextLayout& layout, std::uint64_t ix);
std::optional<zazi::SpanLink> rich_text_link_for_point(const RichTextLayout& layout,
                                                        geometry::Point<geometry::Pixels> point);

struct RichTextIndexRange {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  friend bool operator==(const RichTextIndexRange&, const RichTextIndexRange&) = default;
};
// The word (between spaces or line feeds of the source) and the line (between line feeds) around
// an index, as rich-text indices.
RichTextIndexRange rich_text_word_range(const RichTextLayout& layout, std::string_view source, std::uint64_t ix);
RichTextIndexRange rich_text_line_range(const RichTextLayout& layout, std::string_view source, std::uint64_t ix);

// The start-side and end-side source index of a rich-text index over the shown pieces: inside a
// gap between pieces the start side jumps to the next piece, the end side stays at the previous.
std::uint64_t rich_text_start_side_utf8_ix(const RichTextPieces& ranges, std::uint64_t ix,
                                           std::string_view source);
std::uint64_t rich_text_end_side_utf8_ix(const RichTextPieces& ranges, std::uint64_t ix,
                                         std::string_view source);

std::string debug_string(const RichTextSpanLayout& layout);

}  // namespace headless
