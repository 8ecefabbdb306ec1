/*
 * Packs rich-text markups into small fixed-size records and unpacks them again by value when read.
 * Markups gathered in chunks can be drained into a store; a list then lays patches over the first
 * part of a store and follows it with a plain tail vector. Lists may share one store and one patch
 * store, so each list goes by its own counts, not by the store's size. Positions are packed
 * against a base kept per chunk, which has to be set before the chunk's markups are packed. The
 * last part renders markups as debug text.
 */
#include "headless/components/rich_text/rich_text_markup.h"

#include <algorithm>

#include "headless/debug_quoted.h"
#include "xstd/fatal.h"
#include "zazi/elements/unique_element_id.h"

namespace headless {

namespace {

std::string quoted(std::string_view s) { return debug_quoted(s); }

// The wrapper keeps a present but empty text, shown as Some(...), apart from an absent one, shown
// as None.
std::string optional_text(const std::optional<SharedString>& s) { return s ? "Some(" + quoted(*s) + ")" : "None"; }

std::string utf8_range(const Utf8Range& r) { return std::to_string(r.start) + ".." + std::to_string(r.end); }

// Adds the text to a still open head, so the caller appends the closing bracket itself.
std::string with_text(std::string head, const ShownText& text) {
  if (text) head += ", " + quoted(*text);
  return head;
}

}  // namespace

// Null when the payload holds another type. The pointer is borrowed from the record the payload
// holds, so it must not outlive that record; the two accessors below work the same way.
const ImageTag* RichTextTag::image() const {
  const auto* p = std::get_if<Shared<ImageTag>>(&payload);
  return p ? p->value.get() : nullptr;
}
const DivTag* RichTextTag::div() const {
  const auto* p = std::get_if<Shared<DivTag>>(&payload);
  return p ? p->value.get() : nullptr;
}
const EmbedTag* RichTextTag::embed() const {
  const auto* p = std::get_if<Shared<EmbedTag>>(&payload);
  return p ? p->value.get() : nullptr;
}

// Tells whether the end's rich_text_ix means anything. A kind added later falls to the default and
// counts as having a position, so one without must be listed here.
bool RichTextTagEnd::has_position() const {
  switch (kind) {
    case RichTextTagKind::Blockquote:
    case RichTextTagKind::FootnoteDefinition:
    case RichTextTagKind::DefinitionList:
    case RichTextTagKind::DefinitionListTitle:
    case RichTextTagKind::DefinitionListDefinition:
    case RichTextTagKind::MetadataBlock: return false;
    default: return true;
  }
}

// Such a list is all tail and has no store. An empty vector leaves tail_ null, so that no list
// holds an empty tail made here.
RichTextMarkups::RichTextMarkups(std::vector<RichTextMarkup> markups) {
  if (!markups.empty()) tail_ = std::make_shared<const std::vector<RichTextMarkup>>(std::move(markups));
}

// The result is all stable markups and no tail. Empty input returns before a store is made, which
// leaves stable_ null; extend_in_place and kept_prefix test for that.
RichTextMarkups RichTextMarkups::from_chunks(RichTextMarkupChunks chunks) {
  RichTextMarkups out;
  if (chunks.empty()) return out;
  out.stable_ = std::make_shared<Store>();
  const std::size_t n = chunks.size();
  std::move(chunks).drain(n, [&](RichTextMarkup&& m) { out.stable_->push(m); });
  out.stable_count_ = out.stable_->size();
  return out;
}

// Finds the patch laid over markup i, or null. The open patch is tried first, then a binary search
// runs over the first patch_count_ entries. The shared store may hold more entries, pushed by a
// longer list, so its own size must not be the bound. With patches at 3, 8 and 20 and i = 8, the
// range shrinks from [0, 3) to [0, 1) to [1, 1), and entry 1 matches.
const RichTextMarkup* RichTextMarkups::patched(std::size_t i) const {
  if (open_patch_ && open_patch_->first == i) return &open_patch_->second;
  std::size_t lo = 0, hi = patch_count_;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if ((*patches_)[mid].first < i) lo = mid + 1;
    else hi = mid;
  }
  if (lo < patch_count_ && (*patches_)[lo].first == i) return &(*patches_)[lo].second;
  return nullptr;
}

// A patch wins over the store, which still holds the markup as it was first pushed.
RichTextMarkup RichTextMarkups::stable_at(std::size_t i) const {
  if (const RichTextMarkup* m = patched(i)) return *m;
  return (*stable_)[i];
}

// ---- the packed store --------------------------------------------------------------------------

namespace {

// Work counters, one pair per thread: markups unpacked by the store's operator[], and markups
// passed over by find_end.
thread_local std::size_t t_unpacked = 0, t_kinds_read = 0;

// The order matters: is_tag_form tests the range kTagAt to kTagBare, so a new tag form belongs
// inside it and any other form outside, as kTagEnd is. Forms with a position keep its source byte
// in w[0] and the lag difference in d, which leaves w[1] and the kind byte for the rest.
enum PackedForm : std::uint8_t {
  kWhole,  // w[0]: the index of the markup kept whole
  kFootnoteReference,
  kHardBreak,
  kHtml,
  kInlineHtml,
  kRule,  // w[1]: its source length; kind: its rich-text length
  kSoftBreak,
  kTagAt,
  kTagHeading,    // kind: the level
  kTagTableHead,  // w[1]: the head's index
  kTagTableRow,   // w[1]: the row's index
  kTagTableCell,  // w[1]: the row (24 bits) and the column's high byte; kind: its low byte
  kTagList,       // kind: the level
  kTagListOrdered,  // the same, w[1]: the start number
  kTagMetadata,   // w[0]: the block's kind
  kTagCodeBlock,  // w[0]: the index of its record's box (the kind CodeBlock)
  kTagBare,
  kTagEnd,  // w[1]: the metadata block's kind
  kSpanStart,  // Emphasis, Strong, Strikethrough
  kSpanCode,   // w[1]: its length
  kSpanEnd,
  kTaskListMarker,  // kind: checked
  kText,       // w[1]: its length
  kSpanLink,   // w[0]: the index of its record's box (the kind Link)
  kTextShown,  // w[1]: the shown text's index; kind: its source length
  kSpanCodeShown,
};

// The first value that no longer fits in 32 bits.
constexpr std::uint64_t kNarrow = std::uint64_t{1} << 32;

bool narrow(const RichTextIx& ix) { return ix.utf8_ix < kNarrow && ix.rich_text_ix < kNarrow; }
bool narrow(std::uint64_t v) { return v < kNarrow; }

// How far a position's rich-text index lags its source byte, in 32 bits. It moves by a few bytes
// a markup (syntax left out, a break or a block's end counted), so a chunk keeps one and each of
// its markups the difference to it in 16 bits.
std::uint32_t lag_of(const RichTextIx& ix) { return static_cast<std::uint32_t>(ix.utf8_ix - ix.rich_text_ix); }

using Packed = RichTextMarkupStore::Packed;

// Rebuilds a position from its source byte and lag. With w[0] = 100, base = 10 and d = -3 the lag
// is 7 and the rich-text index 93. The sums wrap in 32 bits, so a rich-text index ahead of its
// source works too: (5, 8) has the lag 2^32 - 3, and 5 minus that wraps back to 8.
RichTextIx ix_of(const Packed& p, std::uint32_t base) {
  const std::uint32_t lag = base + static_cast<std::uint32_t>(static_cast<std::int32_t>(p.d));
  return {p.w[0], static_cast<std::uint32_t>(p.w[0] - lag)};
}

// The packed form of `m`, false where it is kept whole. `base` is the lag its chunk's positions
// are told from; `lag` takes the lag of a position met, for the next chunk's base. A text's range
// is its start and its length, the same in the source and the rich text; a shown text's is its
// start, its index (taken by `shown`) and its source length.
template <class Shown>
bool pack(const RichTextMarkup& m, Packed& p, std::uint32_t base, std::uint32_t& lag, Shown&& shown) {
  // Packs the position, and is the last test that can fail for the forms that have one. The lag is
  // handed out before the distance is tested: a position too far from this chunk's base is kept
  // whole, yet still moves the base that a later chunk may start from.
  auto at = [&](const RichTextIx& ix, PackedForm form) {
    if (!narrow(ix)) return false;
    lag = lag_of(ix);
    // The difference is taken unsigned and then read as signed, so a lag just below zero stays
    // close to one just above: a lag of 2^32 - 1 against a base of 1 gives -2.
    const auto d = static_cast<std::int32_t>(lag - base);
    if (d < INT16_MIN || d > INT16_MAX) return false;
    p.form = form;
    p.d = static_cast<std::int16_t>(d);
    p.w[0] = static_cast<std::uint32_t>(ix.utf8_ix);
    return true;
  };
  auto shown_range = [&](const RichTextRange& r, const ShownText& text, PackedForm plain, PackedForm with_shown) {
    // The ends are compared first because the lengths below are unsigned and would wrap for a
    // reversed range.
    if (!narrow(r.start) || r.end.utf8_ix < r.start.utf8_ix || r.end.rich_text_ix < r.start.rich_text_ix) return false;
    const std::uint64_t source = r.end.utf8_ix - r.start.utf8_ix, rich = r.end.rich_text_ix - r.start.rich_text_ix;
    if (!text) {
      // One length is stored for both sides, so they must agree: (10, 8) to (15, 13) packs with
      // w[1] = 5, while a range with 5 source bytes and 4 rich-text ones is kept whole.
      if (source != rich || !narrow(source) || !at(r.start, plain)) return false;
      p.w[1] = static_cast<std::uint32_t>(source);
      return true;
    }
    // The rich-text length is not stored but read back from the text's size, so the two must
    // match. The position is packed before the text is handed to `shown`, so a markup that ends up
    // whole leaves no text behind in the table.
    if (rich != text->size() || source > 0xff || !at(r.start, with_shown)) return false;
    p.kind = static_cast<std::uint8_t>(source);
    p.w[1] = shown(text);
    return true;
  };
  if (const auto* t = std::get_if<markup::Text>(&m)) return shown_range(t->rich_text_range, t->text, kText, kTextShown);
  if (const auto* tag = std::get_if<RichTextTag>(&m)) {
    const RichTextTagKind kind = tag->kind;
    if (const auto* a = std::get_if<RichTextTag::At>(&tag->payload)) {
      // This form serves several kinds, so the kind itself goes into the byte.
      p.kind = static_cast<std::uint8_t>(kind);
      return at(a->rich_text_ix, kTagAt);
    }
    if (const auto* h = std::get_if<RichTextTag::Heading>(&tag->payload)) {
      // The form alone stands for the kind when it is unpacked. A payload under a different kind
      // would come back changed, so it is refused here, as in the branches below.
      if (kind != RichTextTagKind::Heading) return false;
      p.kind = h->heading_level;
      return at(h->rich_text_ix, kTagHeading);
    }
    if (const auto* c = std::get_if<TableCellTag>(&tag->payload)) {
      // The limits are what 24 bits of row and 16 bits of column can hold. Row 5, column 300
      // (0x12c) gives kind = 0x2c and w[1] = 5 | 1 << 24; unpack masks out row 5 and joins 0x2c
      // with 1 << 8 to get 300 again.
      if (kind != RichTextTagKind::TableCell || c->row_ix >= (std::uint64_t{1} << 24) || c->column_ix > 0xffff) return false;
      p.kind = static_cast<std::uint8_t>(c->column_ix & 0xff);
      p.w[1] = static_cast<std::uint32_t>(c->row_ix | (c->column_ix >> 8) << 24);
      return at(c->rich_text_ix, kTagTableCell);
    }
    if (const auto* r = std::get_if<TableRowTag>(&tag->payload)) {
      if (kind != RichTextTagKind::TableRow || !narrow(r->row_ix)) return false;
      p.w[1] = static_cast<std::uint32_t>(r->row_ix);
      return at(r->rich_text_ix, kTagTableRow);
    }
    if (const auto* h = std::get_if<TableHeadTag>(&tag->payload)) {
      if (kind != RichTextTagKind::TableHead || !narrow(h->head_ix)) return false;
      p.w[1] = static_cast<std::uint32_t>(h->head_ix);
      return at(h->rich_text_ix, kTagTableHead);
    }
    if (const auto* l = std::get_if<ListTag>(&tag->payload)) {
      // A reply's lists come by the thousand, each one a tag, nearly all of them a few levels deep.
      if (kind != RichTextTagKind::List || l->list_level > 0xff || (l->start_ix && !narrow(*l->start_ix))) return false;
      p.kind = static_cast<std::uint8_t>(l->list_level);
      // A missing start and a start of 0 both store 0 here; the form chosen in the next line keeps
      // them apart.
      p.w[1] = l->start_ix ? static_cast<std::uint32_t>(*l->start_ix) : 0;
      return at(l->rich_text_ix, l->start_ix ? kTagListOrdered : kTagList);
    }
    // Has no position, so w[0] is free for the block's kind and the running lag stays as it was.
    if (const auto* meta = std::get_if<RichTextTag::Metadata>(&tag->payload)) {
      p.form = kTagMetadata;
      p.kind = static_cast<std::uint8_t>(kind);
      p.w[0] = static_cast<std::uint32_t>(meta->kind);
      return true;
    }
    if (std::holds_alternative<RichTextTag::Bare>(tag->payload)) {
      p.form = kTagBare;
      p.kind = static_cast<std::uint8_t>(kind);
      return true;
    }
    // Any other payload does not fit a record. The store's push then tries to keep a code block's
    // box, and otherwise keeps the whole markup.
    return false;
  }
  if (const auto* end = std::get_if<RichTextTagEnd>(&m)) {
    p.kind = static_cast<std::uint8_t>(end->kind);
    // Stored for ends of every kind, so that an unpacked end equals the one packed.
    p.w[1] = static_cast<std::uint32_t>(end->metadata);
    return at(end->rich_text_ix, kTagEnd);
  }
  if (const auto* span = std::get_if<RichTextSpan>(&m)) {
    p.kind = static_cast<std::uint8_t>(span->kind);
    if (const auto* ix = span->start()) return at(*ix, kSpanStart);
    // The kind is checked along with the payload, since unpack always gives this form the kind
    // Code.
    if (const auto* code = span->code(); code && span->kind == RichTextSpanKind::Code) {
      return shown_range(code->rich_text_range, code->text, kSpanCode, kSpanCodeShown);
    }
    // Links end up here; the store's push keeps their box instead.
    return false;
  }
  if (const auto* end = std::get_if<RichTextSpanEnd>(&m)) {
    p.kind = static_cast<std::uint8_t>(end->kind);
    return at(end->rich_text_ix, kSpanEnd);
  }
  if (const auto* b = std::get_if<markup::SoftBreak>(&m)) return at(b->at, kSoftBreak);
  if (const auto* b = std::get_if<markup::HardBreak>(&m)) return at(b->at, kHardBreak);
  if (const auto* r = std::get_if<markup::Rule>(&m)) {
    // Its source length, and its rich-text one (a position) beside.
    const RichTextRange& range = r->range;
    // The source length has 32 bits of room and the rich-text length one byte. The order of the
    // ends is tested first, as the unsigned differences would wrap otherwise.
    if (range.end.utf8_ix < range.start.utf8_ix || range.end.rich_text_ix < range.start.rich_text_ix ||
        !narrow(range.end.utf8_ix - range.start.utf8_ix) || range.end.rich_text_ix - range.start.rich_text_ix > 0xff) {
      return false;
    }
    p.w[1] = static_cast<std::uint32_t>(range.end.utf8_ix - range.start.utf8_ix);
    p.kind = static_cast<std::uint8_t>(range.end.rich_text_ix - range.start.rich_text_ix);
    return at(range.start, kRule);
  }
  if (const auto* t = std::get_if<markup::TaskListMarker>(&m)) {
    // The marker has no position, so `at` is not called and the form is set directly.
    p.form = kTaskListMarker;
    p.kind = t->checked ? 1 : 0;
    return true;
  }
  // For these three the form is all there is to keep; the comma sets it before true is returned.
  if (std::holds_alternative<markup::FootnoteReference>(m)) return p.form = kFootnoteReference, true;
  if (std::holds_alternative<markup::Html>(m)) return p.form = kHtml, true;
  if (std::holds_alternative<markup::InlineHtml>(m)) return p.form = kInlineHtml, true;
  return false;
}

// The lag a chunk that starts with `m` is told from: m's own where it has a position (a text far
// from its source's start then packs from the first chunk on), else `last`.
std::uint32_t chunk_base(const RichTextMarkup& m, std::uint32_t last) {
  // A trial pack, run for the lag it reports; its record and result are dropped. This also works
  // where packing fails on distance: with last = 0 and a position at (50000, 10) the difference
  // 49990 is too large, but the lag is already set, and against that new base the same markup
  // packs with d = 0. The callback returns a dummy index so that no shown text is registered.
  Packed probe;
  std::uint32_t lag = last;
  pack(m, probe, last, lag, [](const ShownText&) { return std::uint32_t{0}; });
  return lag;
}

// A markup kept whole may be a tag as well, so callers have to look at kWhole on their own.
bool is_tag_form(std::uint8_t form) { return form >= kTagAt && form <= kTagBare; }

// The kind of a packed tag (is_tag_form).
RichTextTagKind packed_tag_kind(const Packed& p) {
  // Also called by unpack for forms that are not tags, where the result goes unused.
  switch (static_cast<PackedForm>(p.form)) {
    case kTagHeading: return RichTextTagKind::Heading;
    case kTagTableHead: return RichTextTagKind::TableHead;
    case kTagTableRow: return RichTextTagKind::TableRow;
    case kTagTableCell: return RichTextTagKind::TableCell;
    case kTagList:
    case kTagListOrdered: return RichTextTagKind::List;
    // The forms left, kTagAt, kTagMetadata, kTagCodeBlock and kTagBare, carry the kind in the
    // byte.
    default: return static_cast<RichTextTagKind>(p.kind);
  }
}

}  // namespace

// Gives the index of a stored text. A short text that was interned returns its earlier index, so a
// shown character that recurs many times takes one entry; longer texts get a new entry each time.
std::uint32_t ShownTextTable::index_of(const ShownText& text) {
  const std::string_view view = text->view();
  const bool short_text = view.size() <= kInternedBytes;
  if (short_text) {
    if (auto it = interned_.find(view); it != interned_.end()) return it->second;
  }
  const auto k = static_cast<std::uint32_t>(texts_.size());
  const ShownText& kept = texts_.emplace(text);
  // The key is taken from the copy kept in the table, not from the argument, which may go away
  // after the call. Once kInternedTexts is reached, further new texts are still stored but no
  // longer found again.
  if (short_text && interned_.size() < kInternedTexts) interned_.emplace(kept->view(), k);
  return k;
}

ShownTextTable ShownTextTable::fork() const {
  ShownTextTable out;
  // The texts keep their indexes, so records packed before the fork still resolve. The intern map
  // starts empty: a short text seen earlier may get a second entry in the fork, which costs room
  // but changes no result.
  out.texts_ = texts_.fork(texts_.size());
  return out;
}

void RichTextMarkupStore::push(const RichTextMarkup& m) {
  // The first markup of a chunk fixes the base for the whole chunk, so this must run before it is
  // packed. The first chunk's base sits in base_ and that of chunk c in bases_ at c - 1, which
  // spares a short list the allocation.
  if (const std::size_t n = packed_.size(); n % kChunk == 0) {
    const std::uint32_t base = chunk_base(m, lag_);
    if (n == 0) {
      base_ = base;
    } else {
      if (!bases_) bases_ = std::make_unique<xstd::ChunkedStore<std::uint32_t, 64>>();
      bases_->push(base);
    }
  }
  Packed p;
  // Leaves room for one more shown text whose index still fits in 32 bits. When the table is that
  // full, markups skip packing and go the way of those that do not fit.
  if (shown_.size() < kNarrow - 1 &&
      pack(m, p, base_of(packed_.size()), lag_, [&](const ShownText& t) { return shown_.index_of(t); })) {
    packed_.push(p);
    return;
  }
  // A reply's links and code blocks come by the thousand: each keeps its record's box (shared with
  // every copy of the markup), not a whole markup's room.
  auto box = [&](RecordBox b, PackedForm form, std::uint8_t kind) {
    // Made on first use, since many lists hold neither links nor code blocks.
    if (!boxes_) boxes_ = std::make_unique<xstd::ChunkedStore<RecordBox, 64>>();
    if (!narrow(boxes_->size())) return false;
    // A failed pack may already have written kind or w[1], so the record starts afresh.
    p = Packed();
    p.form = form;
    p.kind = kind;
    p.w[0] = static_cast<std::uint32_t>(boxes_->size());
    boxes_->push(std::move(b));
    packed_.push(p);
    return true;
  };
  // Reached only after pack has refused the markup. If the box cannot be indexed, the code falls
  // through and keeps the link whole.
  if (const auto* span = std::get_if<RichTextSpan>(&m); span && span->kind == RichTextSpanKind::Link) {
    if (const auto* link = std::get_if<Boxed<LinkTag>>(&span->payload);
        link && box(*link, kSpanLink, static_cast<std::uint8_t>(RichTextSpanKind::Link))) {
      return;
    }
  }
  if (const auto* tag = std::get_if<RichTextTag>(&m); tag && tag->kind == RichTextTagKind::CodeBlock) {
    if (const auto* code = std::get_if<Boxed<CodeBlockTag>>(&tag->payload);
        code && box(*code, kTagCodeBlock, static_cast<std::uint8_t>(RichTextTagKind::CodeBlock))) {
      return;
    }
  }
  // An index that wrapped would silently refer to another markup, so the program stops instead.
  if (!narrow(whole_.size())) xstd::fatal("rich text markup store full");
  p = Packed();
  p.form = kWhole;
  // The index is the size before the push, so this line has to come first.
  p.w[0] = static_cast<std::uint32_t>(whole_.size());
  whole_.push(m);
  packed_.push(p);
}

namespace {

// `boxed(p)` reads the forms that keep a record's box (the store's alone); `base` is the lag of
// the chunk's positions.
template <class Whole, class Shown, class Boxes>
RichTextMarkup unpack(const Packed& p, std::uint32_t base, const Whole& whole, const Shown& shown_at, const Boxes& boxed) {
  // The inverse of pack: each case reads exactly the fields that pack, or the store's push, wrote
  // for that form. A change to one side needs the same change on the other.
  const std::uint32_t* w = p.w;
  // Worked out for every form, though it means something only for those with a position.
  const RichTextIx start = ix_of(p, base);
  // A text or code span: its start and length, or with a shown text its index and source length,
  // the text's length its rich-text one.
  auto plain_range = [&]() -> RichTextRange { return {start, {start.utf8_ix + w[1], start.rich_text_ix + w[1]}}; };
  auto shown_range = [&]() -> std::pair<RichTextRange, ShownText> {
    ShownText text = shown_at(w[1]);
    // With a start of (20, 18), a source length of 5 and a one-byte text, the end is (25, 19).
    const RichTextIx end{start.utf8_ix + p.kind, start.rich_text_ix + text->size()};
    return {{start, end}, std::move(text)};
  };
  const auto tag_kind = packed_tag_kind(p);
  // Read before the form is known; only the span cases use it.
  const auto span_kind = static_cast<RichTextSpanKind>(p.kind);
  switch (static_cast<PackedForm>(p.form)) {
    case kWhole: return whole(w[0]);
    case kFootnoteReference: return markup::FootnoteReference{};
    case kHardBreak: return markup::HardBreak{start};
    case kHtml: return markup::Html{};
    case kInlineHtml: return markup::InlineHtml{};
    case kRule: return markup::Rule{{start, {start.utf8_ix + w[1], start.rich_text_ix + p.kind}}};
    case kSoftBreak: return markup::SoftBreak{start};
    case kTagAt: return RichTextTag::new_at(tag_kind, start);
    case kTagHeading: return RichTextTag{tag_kind, RichTextTag::Heading{p.kind, start}};
    case kTagTableHead: return RichTextTag{tag_kind, TableHeadTag{start, w[1]}};
    case kTagTableRow: return RichTextTag{tag_kind, TableRowTag{start, w[1]}};
    case kTagTableCell:
      return RichTextTag{tag_kind, TableCellTag{start, w[1] & 0xffffff, std::uint64_t{p.kind} | std::uint64_t{w[1] >> 24} << 8}};
    case kTagList: return RichTextTag{tag_kind, ListTag{p.kind, std::nullopt, start}};
    case kTagListOrdered: return RichTextTag{tag_kind, ListTag{p.kind, std::uint64_t{w[1]}, start}};
    case kTagMetadata: return RichTextTag{tag_kind, RichTextTag::Metadata{static_cast<MetadataBlockKind>(w[0])}};
    case kTagCodeBlock:
    // The two forms that pack never makes; they come from the store's push.
    case kSpanLink: return boxed(p);
    case kTagBare: return RichTextTag::new_bare(tag_kind);
    case kTagEnd: return RichTextTagEnd{static_cast<RichTextTagKind>(p.kind), start, static_cast<MetadataBlockKind>(w[1])};
    case kSpanStart: return RichTextSpan{span_kind, start};
    // An empty shown text says that the text is the source range itself.
    case kSpanCode: return RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{plain_range(), ShownText()}};
    case kSpanCodeShown: {
      auto [r, text] = shown_range();
      return RichTextSpan{RichTextSpanKind::Code, RichTextSpan::Code{r, std::move(text)}};
    }
    case kSpanEnd: return RichTextSpanEnd{span_kind, start};
    case kTaskListMarker: return markup::TaskListMarker{p.kind != 0};
    case kText: return markup::Text{plain_range(), ShownText()};
    case kTextShown: {
      auto [r, text] = shown_range();
      return markup::Text{r, std::move(text)};
    }
  }
  // The switch has no default, so a compiler can warn when a new form lacks a case. Only a form
  // byte outside the enum gets here.
  xstd::fatal("rich text markup store: unknown packed form");
}

}  // namespace

// Both counters cover the calling thread alone and grow from its start; nothing here resets them.
std::size_t rich_text_markups_unpacked() noexcept { return t_unpacked; }
std::size_t rich_text_markup_kinds_read() noexcept { return t_kinds_read; }

// Builds a new markup on every call, so a caller that needs just the kind is better served by
// tag_kind, which neither unpacks nor counts.
RichTextMarkup RichTextMarkupStore::operator[](std::size_t i) const {
  ++t_unpacked;
  return unpack(
      packed_[i], base_of(i), [this](std::uint32_t k) -> const RichTextMarkup& { return whole_[k]; },
      [this](std::uint32_t k) -> const ShownText& { return shown_[k]; },
      [this](const Packed& p) -> RichTextMarkup {
        // The box's type tells the two forms apart: a link's box makes a span, otherwise it must
        // be a code block's.
        const RecordBox& b = (*boxes_)[p.w[0]];
        if (const auto* link = std::get_if<Boxed<LinkTag>>(&b)) return RichTextSpan{RichTextSpanKind::Link, *link};
        return RichTextTag{RichTextTagKind::CodeBlock, std::get<Boxed<CodeBlockTag>>(b)};
      });
}

// Here i counts within the chunk. A chunk is filled by pack alone, which makes no boxed form, so
// its links and code blocks lie in `whole` and the last callback is fatal.
RichTextMarkup RichTextMarkupChunks::Chunk::at(std::size_t i) const {
  return unpack(
      packed[i], base, [this](std::uint32_t k) -> const RichTextMarkup& { return whole[k]; },
      [this](std::uint32_t k) -> const ShownText& { return shown[k]; },
      [](const Packed&) -> RichTextMarkup { xstd::fatal("rich text markup chunk: a store's form"); });
}

void RichTextMarkupChunks::push_back(RichTextMarkup m) {
  // A full chunk is packed when the next markup arrives, not when it fills up. The most recent
  // markups, up to kChunk of them, therefore stay unpacked and can be edited in place.
  if (current_.size() == kChunk) {
    auto chunk = std::make_unique<Chunk>();
    chunk->packed.resize(kChunk);
    // Has to come before the loop, because packing moves lag_ on to later markups.
    chunk->base = chunk_base(current_[0], lag_);
    for (std::size_t i = 0; i < kChunk; ++i) {
      Packed& p = chunk->packed[i];
      const bool packed = pack(current_[i], p, chunk->base, lag_, [&](const ShownText& t) {
        chunk->shown.push_back(t);
        // Chunks do not intern: each shown text gets its own place in the chunk, and the store
        // interns it when the chunk is drained.
        return static_cast<std::uint32_t>(chunk->shown.size() - 1);
      });
      if (!packed) {
        // Clears what a failed pack may have left in the record.
        p = Packed();
        p.form = kWhole;
        p.w[0] = static_cast<std::uint32_t>(chunk->whole.size());
        // The markup can be moved from, as current_ is cleared once the chunk is done.
        chunk->whole.push_back(std::move(current_[i]));
      }
    }
    chunk->whole.shrink_to_fit();
    chunk->shown.shrink_to_fit();
    packed_.push_back(std::move(chunk));
    packed_count_ += kChunk;
    current_.clear();
  }
  // Reserves once, on first use; clear() keeps the capacity for the chunks that follow.
  if (current_.capacity() == 0) current_.reserve(kChunk);
  current_.push_back(std::move(m));
}

// Returns a reference that can be written through. A packed markup is unpacked into changed_ on
// first access, and later reads find it there, so edits last; even a plain read leaves an entry. A
// reference to an unpacked markup does not survive the push_back that packs its chunk.
RichTextMarkup& RichTextMarkupChunks::operator[](std::size_t i) const {
  if (i >= packed_count_) return current_[i - packed_count_];
  auto it = changed_.find(i);
  if (it == changed_.end()) it = changed_.emplace(i, packed_[i / kChunk]->at(i % kChunk)).first;
  return it->second;
}

// Unlike operator[], adds no entry to changed_. A markup held in current_ or changed_ is moved
// out, so an index is good for one take.
RichTextMarkup RichTextMarkupChunks::take(std::size_t i) {
  if (i >= packed_count_) return std::move(current_[i - packed_count_]);
  if (auto it = changed_.find(i); it != changed_.end()) return std::move(it->second);
  return packed_[i / kChunk]->at(i % kChunk);
}

// Hands the first `count` markups to f in order and leaves the object empty, so any markups past
// `count` are dropped.
void RichTextMarkupChunks::drain(std::size_t count, const std::function<void(RichTextMarkup&&)>& f) && {
  count = std::min(count, size());
  // Walked in step with i instead of looked up each time, which relies on changed_ being ordered
  // by index.
  auto changed = changed_.begin();
  for (std::size_t i = 0; i < count; ++i) {
    while (changed != changed_.end() && changed->first < i) ++changed;
    if (changed != changed_.end() && changed->first == i) {
      f(std::move(changed->second));
    } else if (i < packed_count_) {
      f(packed_[i / kChunk]->at(i % kChunk));
    } else {
      f(std::move(current_[i - packed_count_]));
    }
    // Frees each packed chunk after its last markup is handed on, so the source shrinks while the
    // receiving store grows.
    if (i % kChunk == kChunk - 1 && i < packed_count_) packed_[i / kChunk].reset();
  }
  *this = RichTextMarkupChunks();
}

namespace {

// +1 for a tag, -1 for a tag's end, 0 for any other markup.
int nesting_step(const RichTextMarkup& m) {
  if (std::holds_alternative<RichTextTag>(m)) return 1;
  return std::holds_alternative<RichTextTagEnd>(m) ? -1 : 0;
}

// Takes one markup's step inside `depth` open tags: whether it is the end that closes none of them
// (the end looked for).
bool closes_outside(int step, std::size_t& depth) {
  // With depth starting at 0, the steps +1, -1, -1 take it to 1, back to 0, and then return true:
  // the last end closes the tag around the stretch.
  if (step > 0) ++depth;
  else if (step < 0) {
    if (depth == 0) return true;
    --depth;
  }
  return false;
}

}  // namespace

// Returns the index of the end looked for, or `to` (cut to the store's size) when there is none.
// The depth is carried through the reference, so a caller can go on with the next stretch.
std::size_t RichTextMarkupStore::find_end(std::size_t from, std::size_t to, std::size_t& depth) const {
  to = std::min(to, size());
  const std::size_t end = find_end_in(from, to, depth);
  // When `from` lies past `to`, the result is smaller than `from`; the min makes the count 0 there
  // instead of letting it wrap.
  t_kinds_read += end - std::min(from, end);
  return end;
}

std::size_t RichTextMarkupStore::find_end_in(std::size_t from, std::size_t to, std::size_t& depth) const {
  // A chunk at a time: its packed items lie side by side, read for their form byte alone.
  for (std::size_t i = from; i < to;) {
    const Packed* chunk = &packed_[i];
    // Goes to the end of the current chunk or to `to`, whichever is nearer, since the pointer is
    // good only inside one chunk. If a chunk held 64 markups, i = 70 and to = 200 would give
    // min(200, 128) - 70 = 58.
    const std::size_t n = std::min(to, (i / kChunk + 1) * kChunk) - i;
    for (std::size_t k = 0; k < n; ++k) {
      const Packed& p = chunk[k];
      int step = 0;
      if (is_tag_form(p.form)) step = 1;
      else if (p.form == kTagEnd) step = -1;
      else if (p.form == kWhole) [[unlikely]] step = nesting_step(whole_[p.w[0]]);
      if (closes_outside(step, depth)) return i + k;
    }
    i += n;
  }
  return to;
}

// Reads the kind from the record without building the markup; empty for anything but a tag.
std::optional<RichTextTagKind> RichTextMarkupStore::tag_kind(std::size_t i) const {
  const Packed& p = packed_[i];
  if (is_tag_form(p.form)) return packed_tag_kind(p);
  if (p.form == kWhole) {
    if (const auto* tag = std::get_if<RichTextTag>(&whole_[p.w[0]])) return tag->kind;
  }
  return std::nullopt;
}

// Finds the index of the end that closes the tag at `first`, or size() when it is still open. The
// search starts after the later of the two indexes with depth 0, so at `closed` every tag opened
// since `first` must have ended again, as at the end of its last finished child.
std::size_t RichTextMarkups::tag_end(std::size_t first, std::size_t closed) const {
  std::size_t depth = 0;
  std::size_t i = std::max(first, closed) + 1;
  // The stable markups in stretches between the patched ones, which are read as they are.
  const std::size_t patches = patch_count();
  std::size_t p = 0;
  while (p < patches && patch_at(p).first < i) ++p;
  while (i < stable_count_) {
    // With i = 5, 20 stable markups and a patch at 9, the store is searched from 5 to 8, the patch
    // is read for 9, and the store again from 10 to 19.
    const std::size_t to = p < patches ? std::min(patch_at(p).first, stable_count_) : stable_count_;
    // A result of `to` means not found in this stretch; the depth carries over into the next.
    if (const std::size_t end = stable_->find_end(i, to, depth); end < to) return end;
    i = to;
    // No patch lies at stable_count_ or beyond, since patch() refuses such an index.
    if (i == stable_count_) break;
    if (closes_outside(nesting_step(patch_at(p++).second), depth)) return i;
    ++i;
  }
  // A tail that grew reads otherwise only in its positions.
  const std::size_t n = tail_size();
  // When the search began inside the tail, the loop above did not run and i already points there.
  for (std::size_t t = i - stable_count_; t < n; ++t) {
    if (closes_outside(nesting_step((*tail_)[t]), depth)) return stable_count_ + t;
  }
  return size();
}

// Empty for a markup that is not a tag and also for an index past the end, where operator[] is
// fatal.
std::optional<RichTextTagKind> RichTextMarkups::tag_kind(std::size_t i) const {
  if (i < stable_count_) {
    if (const RichTextMarkup* m = patched(i)) {
      const auto* tag = std::get_if<RichTextTag>(m);
      return tag ? std::optional(tag->kind) : std::nullopt;
    }
    return stable_->tag_kind(i);
  }
  const std::size_t t = i - stable_count_;
  if (t >= tail_size()) return std::nullopt;
  const auto* tag = std::get_if<RichTextTag>(&(*tail_)[t]);
  return tag ? std::optional(tag->kind) : std::nullopt;
}

RichTextMarkupStore RichTextMarkupStore::fork(std::size_t n) const {
  RichTextMarkupStore out;
  out.packed_ = packed_.fork(n);
  out.base_ = base_;
  // The number of chunks that n markups touch, rounded up; the first one's base is in base_. If a
  // chunk held 64, n = 130 would touch 3 chunks and take 2 bases. Copying more would be wrong: the
  // next push appends its base, which must land right after those in use.
  if (const std::size_t chunks = (std::min(n, size()) + kChunk - 1) / kChunk; chunks > 1) {
    out.bases_ = std::make_unique<xstd::ChunkedStore<std::uint32_t, 64>>(bases_->fork(chunks - 1));
  }
  // Used only when the next chunk starts with a markup that reports no position of its own.
  out.lag_ = lag_;
  // What the packed markups refer to is shared whole: the markups past `n` that it also holds are
  // never read through the fork.
  out.whole_ = whole_.fork(whole_.size());
  if (boxes_) out.boxes_ = std::make_unique<xstd::ChunkedStore<RecordBox, 64>>(boxes_->fork(boxes_->size()));
  out.shown_ = shown_.fork();
  return out;
}

void RichTextMarkups::patch(std::size_t index, RichTextMarkup markup) {
  // Patches lie over the store alone; the tail is replaced as a whole by extend.
  if (index >= stable_count_) xstd::fatal("rich text markup patch out of range");
  // The open patch again (the open table's next row): only it is made anew.
  if (open_patch_ && open_patch_->first == index) {
    // A new object and not a write in place, because copies of this list may share the old one.
    open_patch_ = std::make_shared<const Patch>(index, std::move(markup));
    return;
  }
  // Decides only when no patch is open, as after kept_prefix has cut the list behind its closed
  // patches.
  const bool after = patch_count_ == 0 || (*patches_)[patch_count_ - 1].first < index;
  if (open_patch_ ? open_patch_->first < index : after) {
    // A later index: the open patch stays as it is, one entry more of the shared store, which
    // grows in place where this list reads all of it (readers of a shorter list see their prefix).
    if (open_patch_) {
      // A different size means another list has already pushed past this one's prefix, and a push
      // here would land behind its entries. If this list reads 3 entries and a copy of it added a
      // fourth, the first 3 are copied to a new store before going on.
      if (!patches_ || patches_->size() != patch_count_) {
        auto copy = std::make_shared<Patches>();
        for (std::size_t k = 0; k < patch_count_; ++k) copy->push((*patches_)[k]);
        patches_ = std::move(copy);
      }
      patches_->push(*open_patch_);
      ++patch_count_;
    }
    open_patch_ = std::make_shared<const Patch>(index, std::move(markup));
    return;
  }
  // An earlier index (not made by a stream): every patch into a store of its own, in order.
  std::vector<Patch> all;
  for (std::size_t k = 0; k < patch_count(); ++k) all.push_back(patch_at(k));
  // Keeps the list sorted, which the binary search in patched() needs, and replaces a patch at the
  // same index so that none appears twice.
  auto it = std::lower_bound(all.begin(), all.end(), index, [](const Patch& p, std::size_t v) { return p.first < v; });
  if (it != all.end() && it->first == index) {
    it->second = std::move(markup);
  } else {
    all.insert(it, {index, std::move(markup)});
  }
  auto store = std::make_shared<Patches>();
  // The last patch is held back to become the open one. Patches at 3, 8 and an open 20, patched at
  // 5, give a store of 3, 5, 8 with 20 open again.
  for (std::size_t k = 0; k + 1 < all.size(); ++k) store->push(std::move(all[k]));
  patch_count_ = all.size() - 1;
  patches_ = patch_count_ > 0 ? std::move(store) : nullptr;
  open_patch_ = std::make_shared<const Patch>(std::move(all.back()));
}

// Reads through all layers: a patch or the store for a stable index, then the tail, whose last two
// markups get the growth added. Past the end it is fatal.
RichTextMarkup RichTextMarkups::operator[](std::size_t i) const {
  if (i < stable_count_) return stable_at(i);
  const std::size_t t = i - stable_count_;
  if (!tail_ || t >= tail_->size()) xstd::fatal("rich text markup index out of range");
  if (grown() && t + 2 >= tail_->size()) return grown_markup(t);
  return (*tail_)[t];
}

bool RichTextMarkups::ends_in_growable_code_block() const {
  // The two counters tell what has grown: grown_end_ is set for a text, and grown_ alone for a
  // code block.
  if (grown_end_ != 0) return false;  // a grown text
  if (grown_ != 0) return true;  // it was when it first grew, and its last markups are the same
  if (!tail_ || tail_->size() < 2) return false;
  // The block's text lies in the tag itself, so the tag and its end have to be the last two
  // markups.
  const auto* tag = std::get_if<RichTextTag>(&(*tail_)[tail_->size() - 2]);
  const CodeBlockTag* block = tag ? tag->code_block() : nullptr;
  const auto* end = std::get_if<RichTextTagEnd>(&tail_->back());
  // A block without text has no range to grow; one whose text is the parser's has no source run.
  return block && !block->text && block->text_rich_text_range.start.utf8_ix != 0 && end &&
         end->kind == RichTextTagKind::CodeBlock;
}

void RichTextMarkups::check_growable_code_block() const {
  if (!ends_in_growable_code_block()) xstd::fatal("rich text markups do not end in a code block to grow");
}

// The same test for a plain text just before the end of its paragraph or heading. A text with a
// shown text is refused, because growth adds one amount to both the source and the rich-text
// index.
bool RichTextMarkups::ends_in_growable_text() const {
  if (grown_end_ != 0) return true;
  if (grown_ != 0 || !tail_ || tail_->size() < 2) return false;
  const auto* text = std::get_if<markup::Text>(&(*tail_)[tail_->size() - 2]);
  const auto* end = std::get_if<RichTextTagEnd>(&tail_->back());
  return text && !text->text && end &&
         (end->kind == RichTextTagKind::Paragraph || end->kind == RichTextTagKind::Heading);
}

void RichTextMarkups::check_growable_text() const {
  if (!ends_in_growable_text()) xstd::fatal("rich text markups do not end in a text to grow");
}

// Returns a copy with the growth added and leaves the tail as it is, since other lists may share
// it. The index must be that of one of the last two tail markups, the only ones whose positions
// move.
RichTextMarkup RichTextMarkups::grown_markup(std::size_t i) const {
  RichTextMarkup m = (*tail_)[i];
  auto grow = [this](RichTextIx& ix) {
    ix.utf8_ix += grown_;
    ix.rich_text_ix += grown_;
  };
  if (auto* tag = std::get_if<RichTextTag>(&m)) {
    grow(tag->code_block()->text_rich_text_range.end);
  } else if (auto* text = std::get_if<markup::Text>(&m)) {
    grow(text->rich_text_range.end);
  } else {
    RichTextIx& ix = std::get<RichTextTagEnd>(m).rich_text_ix;
    // A text's end may move further in the source than the text does. With grown_ = 4 and
    // grown_end_ = 5, a text ending at (30, 25) reads as (34, 29), and a tag end at (30, 25) as
    // (35, 29). For a code block grown_end_ is 0 and both move by grown_.
    ix.utf8_ix += grown_end_ != 0 ? grown_end_ : grown_;
    ix.rich_text_ix += grown_;
  }
  return m;
}

RichTextMarkups RichTextMarkups::extend(const RichTextMarkups& base, std::size_t keep,
                                        std::vector<RichTextMarkup> stable, std::vector<RichTextMarkup> tail) {
  std::shared_ptr<const std::vector<RichTextMarkup>> t;
  if (!tail.empty()) t = std::make_shared<const std::vector<RichTextMarkup>>(std::move(tail));
  // The span views the by-value parameter, which lives until this call returns.
  return extend(base, keep, std::span<RichTextMarkup>(stable), std::move(t));
}

RichTextMarkups RichTextMarkups::extend(const RichTextMarkups& base, std::size_t keep,
                                        std::vector<RichTextMarkup> stable,
                                        std::shared_ptr<const std::vector<RichTextMarkup>> tail) {
  return extend(base, keep, std::span<RichTextMarkup>(stable), std::move(tail));
}

// Makes a new list from the first `keep` markups of base, then the new stable ones, then the tail.
// Base keeps reading the same markups even when the store is shared, because it stops at its own
// stable_count_.
RichTextMarkups RichTextMarkups::extend(const RichTextMarkups& base, std::size_t keep, std::span<RichTextMarkup> stable,
                                        std::shared_ptr<const std::vector<RichTextMarkup>> tail) {
  RichTextMarkups out = kept_prefix(base, keep);
  out.append(stable, std::move(tail));
  return out;
}

// Needs a store that ends where this list's stable markups do; both callers see to that. Otherwise
// the new count would take in markups pushed by another list.
void RichTextMarkups::append(std::span<RichTextMarkup> stable, std::shared_ptr<const std::vector<RichTextMarkup>> tail) {
  for (RichTextMarkup& m : stable) stable_->push(std::move(m));
  stable_count_ = stable_->size();
  if (tail && !tail->empty()) {
    tail_ = std::move(tail);
  } else {
    tail_.reset();
  }
  // Growth belongs to the tail just replaced; carried over, it would shift the new tail's last two
  // positions.
  grown_ = grown_end_ = 0;
}

// Does what extend does without making a new list. On false nothing has changed and `tail` has not
// been moved from, so the caller can still pass it to extend.
bool RichTextMarkups::extend_in_place(std::size_t keep, std::span<RichTextMarkup> stable,
                                      std::shared_ptr<const std::vector<RichTextMarkup>>& tail) {
  // Past the stable markups (inside the tail) the prefix kept would take tail markups into a
  // store of its own; before their end, a fork: extend's work.
  if (!stable_ || keep != stable_count_ || stable_->size() != keep) return false;
  // Every patch lies before `keep`: all of them stay, as extend keeps them.
  append(stable, std::move(tail));
  return true;
}

// Takes the first `count` markups of `stable`; drain drops the rest. The list starts without
// growth, so only the tail is left to set.
RichTextMarkups RichTextMarkups::extend(const RichTextMarkups& base, std::size_t keep, RichTextMarkupChunks stable,
                                        std::size_t count, std::shared_ptr<const std::vector<RichTextMarkup>> tail) {
  RichTextMarkups out = kept_prefix(base, keep);
  std::move(stable).drain(count, [&](RichTextMarkup&& m) { out.stable_->push(m); });
  out.stable_count_ = out.stable_->size();
  if (tail && !tail->empty()) out.tail_ = std::move(tail);
  return out;
}

// Shares, forks or rebuilds the store, depending on where `keep` falls. The result has no tail,
// and its stable_count_ is not set here: the caller sets it once it has pushed its own markups.
RichTextMarkups RichTextMarkups::kept_prefix(const RichTextMarkups& base, std::size_t keep) {
  RichTextMarkups out;
  keep = std::min(keep, base.size());
  // The size test keeps two lists from growing one store. If base has 100 stable markups but a
  // later list has taken the store to 120, keep = 100 goes to the fork below.
  if (base.stable_ && keep <= base.stable_count_ && base.stable_->size() == keep) {
    out.stable_ = base.stable_;  // the store ends where this list does: it grows in place
  } else if (base.stable_ && keep <= base.stable_count_) {
    // A shorter prefix of the store (a stream gone back to an earlier place): its full chunks
    // are shared.
    out.stable_ = std::make_shared<Store>(base.stable_->fork(keep));
  } else {
    out.stable_ = std::make_shared<Store>();
    // Read through base's operator[], so patches and growth are already worked into what is
    // pushed.
    for (std::size_t i = 0; i < keep; ++i) out.stable_->push(base[i]);
  }
  // The patches of the markups kept; a new store holds them as read.
  const bool same_items = base.stable_ && keep <= base.stable_count_;  // the store or a fork of it
  const std::size_t patches = base.patch_count();
  if (patches > 0 && same_items) {
    // The patches are sorted by index, so if the last lies before `keep`, all of them do.
    if (base.patch_at(patches - 1).first < keep) {
      out.patches_ = base.patches_;
      out.patch_count_ = base.patch_count_;
      out.open_patch_ = base.open_patch_;
    } else {
      // Those before `keep`: a prefix of the shared store, and the open one when it is before.
      std::size_t n = 0;
      while (n < base.patch_count_ && (*base.patches_)[n].first < keep) ++n;
      if (n > 0) {
        out.patches_ = base.patches_;
        out.patch_count_ = n;
      }
      if (n == base.patch_count_ && base.open_patch_ && base.open_patch_->first < keep) out.open_patch_ = base.open_patch_;
    }
  }
  return out;
}

std::vector<RichTextMarkup> RichTextMarkups::to_vector() const {
  std::vector<RichTextMarkup> out;
  out.reserve(size());
  for_each([&](const RichTextMarkup& m) { out.push_back(m); });
  return out;
}

// Avoids a copy for plain tail markups: the result refers either into the tail or to `scratch`,
// and in the latter case holds until scratch is next written. The index is not checked and must be
// below size().
const RichTextMarkup& RichTextMarkups::at(std::size_t i, RichTextMarkup& scratch) const {
  if (i < stable_count_) return scratch = stable_at(i);
  const std::size_t t = i - stable_count_;
  if (grown() && t + 2 >= tail_->size()) return scratch = grown_markup(t);
  return (*tail_)[t];
}

bool operator==(const RichTextMarkups& a, const RichTextMarkups& b) {
  if (a.size() != b.size()) return false;
  // One scratch for each side, as both references are alive during the comparison. Markups are
  // compared as read, so two lists can be equal even if they split them differently between store,
  // patches and tail.
  RichTextMarkup x, y;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!(a.at(i, x) == b.at(i, y))) return false;
  }
  return true;
}

std::string debug_string(const RichTextIx& ix) {
  return "(" + std::to_string(ix.utf8_ix) + ", " + std::to_string(ix.rich_text_ix) + ")";
}

std::string debug_string(const RichTextRange& range) { return debug_string(range.start) + ".." + debug_string(range.end); }

std::string_view debug_name(RichTextTagKind kind) {
  switch (kind) {
    case RichTextTagKind::Heading: return "Heading";
    case RichTextTagKind::Paragraph: return "Paragraph";
    case RichTextTagKind::Blockquote: return "Blockquote";
    case RichTextTagKind::CodeBlock: return "CodeBlock";
    case RichTextTagKind::List: return "List";
    case RichTextTagKind::ListItem: return "ListItem";
    case RichTextTagKind::FootnoteDefinition: return "FootnoteDefinition";
    case RichTextTagKind::Table: return "Table";
    case RichTextTagKind::TableHead: return "TableHead";
    case RichTextTagKind::TableRow: return "TableRow";
    case RichTextTagKind::TableCell: return "TableCell";
    case RichTextTagKind::Div: return "Div";
    case RichTextTagKind::Image: return "Image";
    case RichTextTagKind::Audio: return "Audio";
    case RichTextTagKind::Embed: return "Embed";
    case RichTextTagKind::MetadataBlock: return "MetadataBlock";
    case RichTextTagKind::DefinitionList: return "DefinitionList";
    case RichTextTagKind::DefinitionListTitle: return "DefinitionListTitle";
    case RichTextTagKind::DefinitionListDefinition: return "DefinitionListDefinition";
  }
  // Reached only by a value outside the enum, since the switch names its kinds without a default.
  return "?";
}

std::string_view debug_name(ColumnAlignment alignment) {
  switch (alignment) {
    case ColumnAlignment::None: return "None";
    case ColumnAlignment::Left: return "Left";
    case ColumnAlignment::Center: return "Center";
    case ColumnAlignment::Right: return "Right";
  }
  return "?";
}

std::string_view debug_name(MetadataBlockKind kind) {
  // Any kind other than YamlStyle prints as PlusesStyle.
  return kind == MetadataBlockKind::YamlStyle ? "YamlStyle" : "PlusesStyle";
}

std::string debug_string(const LinkTag& tag) {
  return "LinkTag { element_id: " + zazi::debug_string(tag.element_id) + ", url: " + quoted(tag.url) +
         ", title: " + optional_text(tag.title) + ", utf8_range: " + utf8_range(tag.utf8_range) +
         ", rich_text_ix: " + debug_string(tag.rich_text_ix) + " }";
}

std::string debug_string(const CodeBlockTag& tag) {
  std::string out = "CodeBlockTag { syntax_name: " + optional_text(tag.syntax_name) +
                    ", rich_text_ix: " + debug_string(tag.rich_text_ix) +
                    ", text_rich_text_range: " + debug_string(tag.text_rich_text_range) +
                    ", span_layout: " + debug_string(tag.span_layout);
  // Printed only when the block has a text of its own; otherwise its range alone describes it.
  if (tag.text) out += ", text: " + quoted(*tag.text);
  return out + " }";
}

std::string debug_string(const ListTag& tag) {
  return "ListTag { list_level: " + std::to_string(tag.list_level) +
         ", start_ix: " + (tag.start_ix ? "Some(" + std::to_string(*tag.start_ix) + ")" : std::string("None")) +
         ", rich_text_ix: " + debug_string(tag.rich_text_ix) + " }";
}

std::string debug_string(const TableTag& tag) {
  std::string alignments = "[";
  for (std::size_t i = 0; i < tag.column_alignments.size(); ++i) {
    // The separator goes before each item but the first, so an empty list prints as [].
    if (i) alignments += ", ";
    alignments += debug_name(tag.column_alignments[i]);
  }
  alignments += "]";
  return "TableTag { column_alignments: " + alignments + ", row_count: " + std::to_string(tag.row_count) +
         ", rich_text_ix: " + debug_string(tag.rich_text_ix) + " }";
}

std::string debug_string(const TableHeadTag& tag) {
  return "TableHeadTag { rich_text_ix: " + debug_string(tag.rich_text_ix) + ", head_ix: " + std::to_string(tag.head_ix) +
         " }";
}

std::string debug_string(const TableRowTag& tag) {
  return "TableRowTag { rich_text_ix: " + debug_string(tag.rich_text_ix) + ", row_ix: " + std::to_string(tag.row_ix) +
         " }";
}

std::string debug_string(const TableCellTag& tag) {
  return "TableCellTag { rich_text_ix: " + debug_string(tag.rich_text_ix) + ", row_ix: " + std::to_string(tag.row_ix) +
         ", column_ix: " + std::to_string(tag.column_ix) + " }";
}

std::string debug_string(const DivTag& tag) {
  return "DivTag { rich_text_ix: " + debug_string(tag.rich_text_ix) + ", style: " + zazi::debug_string(tag.style) +
         ", class: " + optional_text(tag.class_name) + " }";
}

std::string debug_string(const ImageTag& tag) {
  return "ImageTag { url: " + quoted(tag.url) + ", title: " + optional_text(tag.title) +
         ", alt_text: " + optional_text(tag.alt_text) + ", rich_text_ix: " + debug_string(tag.rich_text_ix) +
         ", style: " + zazi::debug_string(tag.style) + ", image_style: " + zazi::debug_string(tag.image_style) +
         ", class: " + optional_text(tag.class_name) + " }";
}

std::string debug_string(const AudioTag& tag) {
  std::string tracks = "[";
  for (std::size_t i = 0; i < tag.tracks.size(); ++i) {
    if (i) tracks += ", ";
    tracks += quoted(tag.tracks[i]);
  }
  return "AudioTag { tracks: " + tracks + "], rich_text_ix: " + debug_string(tag.rich_text_ix) + " }";
}

std::string debug_string(const EmbedTag& tag) {
  return "EmbedTag { rich_text_ix: " + debug_string(tag.rich_text_ix) + ", name: " + optional_text(tag.name) +
         ", url: " + quoted(tag.url) + ", mine_type: " + optional_text(tag.mine_type) +
         ", style: " + zazi::debug_string(tag.style) + " }";
}

std::string debug_string(const RichTextTag& tag) {
  const std::string name(debug_name(tag.kind));
  // The name comes from the kind and the rest from the payload's type. The types named first have
  // no text form of their own here; the two general branches at the end handle the other records.
  return std::visit(
      [&](const auto& p) -> std::string {
        using P = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<P, RichTextTag::Heading>) {
          return name + " { heading_level: H" + std::to_string(p.heading_level) +
                 ", rich_text_ix: " + debug_string(p.rich_text_ix) + " }";
        } else if constexpr (std::is_same_v<P, RichTextTag::At>) {
          return name + "(" + debug_string(p.rich_text_ix) + ")";
        } else if constexpr (std::is_same_v<P, RichTextTag::FootnoteDefinition>) {
          return name + "(" + quoted(p.label) + ")";
        } else if constexpr (std::is_same_v<P, RichTextTag::Metadata>) {
          return name + "(" + std::string(debug_name(p.kind)) + ")";
        } else if constexpr (std::is_same_v<P, RichTextTag::Bare>) {
          return name;
        } else if constexpr (requires { *p; }) {
          // A payload that can be dereferenced prints the record it holds, not the holder.
          return name + "(" + debug_string(*p) + ")";
        } else {
          // A payload type added later lands here and needs its own debug_string overload to
          // compile.
          return name + "(" + debug_string(p) + ")";
        }
      },
      tag.payload);
}

// There are four shapes: a table at (12, 10) gives Table(TableTagEnd { rich_text_ix: (12, 10) }),
// a paragraph Paragraph((12, 10)), a blockquote just Blockquote, and a metadata block its style.
std::string debug_string(const RichTextTagEnd& end) {
  const std::string name(debug_name(end.kind));
  switch (end.kind) {
    case RichTextTagKind::MetadataBlock: return name + "(" + std::string(debug_name(end.metadata)) + ")";
    case RichTextTagKind::Table:
    case RichTextTagKind::TableHead:
    case RichTextTagKind::TableRow:
    case RichTextTagKind::TableCell:
    case RichTextTagKind::Div:
    case RichTextTagKind::Audio:
      return name + "(" + name + "TagEnd { rich_text_ix: " + debug_string(end.rich_text_ix) + " })";
    default: return end.has_position() ? name + "(" + debug_string(end.rich_text_ix) + ")" : name;
  }
}

namespace {
std::string_view span_name(RichTextSpanKind kind) {
  switch (kind) {
    case RichTextSpanKind::Code: return "Code";
    case RichTextSpanKind::Emphasis: return "Emphasis";
    case RichTextSpanKind::Strong: return "Strong";
    case RichTextSpanKind::Strikethrough: return "Strikethrough";
    case RichTextSpanKind::Link: return "Link";
  }
  return "?";
}
}  // namespace

std::string debug_string(const RichTextSpan& span) {
  const std::string name(span_name(span.kind));
  if (const auto* code = span.code()) {
    std::string out = "Code { rich_text_range: " + debug_string(code->rich_text_range);
    if (code->text) out += ", text: " + quoted(*code->text);
    return out + " }";
  }
  if (const auto* link = span.link()) return name + "(" + debug_string(*link) + ")";
  // A span that is neither code nor a link must hold a start position, which is dereferenced
  // unchecked.
  return name + "(" + debug_string(*span.start()) + ")";
}

std::string debug_string(const RichTextSpanEnd& end) {
  return std::string(span_name(end.kind)) + "(" + debug_string(end.rich_text_ix) + ")";
}

std::string debug_string(const RichTextMarkup& markup) {
  return std::visit(
      [](const auto& m) -> std::string {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, markup::FootnoteReference>) {
          return "FootnoteReference";
        } else if constexpr (std::is_same_v<M, markup::HardBreak>) {
          return "HardBreak(" + debug_string(m.at) + ")";
        } else if constexpr (std::is_same_v<M, markup::Html>) {
          return "Html";
        } else if constexpr (std::is_same_v<M, markup::InlineHtml>) {
          return "InlineHtml";
        } else if constexpr (std::is_same_v<M, markup::Rule>) {
          return "Rule(" + debug_string(m.range) + ")";
        } else if constexpr (std::is_same_v<M, markup::SoftBreak>) {
          return "SoftBreak(" + debug_string(m.at) + ")";
        } else if constexpr (std::is_same_v<M, RichTextTag>) {
          return "Tag(" + debug_string(m) + ")";
        } else if constexpr (std::is_same_v<M, RichTextTagEnd>) {
          return "TagEnd(" + debug_string(m) + ")";
        } else if constexpr (std::is_same_v<M, RichTextSpan>) {
          return "Span(" + debug_string(m) + ")";
        } else if constexpr (std::is_same_v<M, RichTextSpanEnd>) {
          return "SpanEnd(" + debug_string(m) + ")";
        } else if constexpr (std::is_same_v<M, markup::TaskListMarker>) {
          return std::string("TaskListMarker(") + (m.checked ? "true" : "false") + ")";
        } else {
          // The remaining case is a text. A new markup type without a branch above would also come
          // here and compile only if it had the same fields.
          return with_text("Text(" + debug_string(m.rich_text_range), m.text) + ")";
        }
      },
      markup);
}

// One line for each markup, every one ended by a newline; an empty span gives an empty string.
std::string debug_string(std::span<const RichTextMarkup> markups) {
  std::string out;
  for (const RichTextMarkup& m : markups) out += debug_string(m) + "\n";
  return out;
}

std::string debug_string(const RichTextMarkups& markups) {
  std::string out;
  // Gives the same lines as the overload above, without copying the list into a vector first.
  markups.for_each([&](const RichTextMarkup& m) { out += debug_string(m) + "\n"; });
  return out;
}

}  // namespace headless
