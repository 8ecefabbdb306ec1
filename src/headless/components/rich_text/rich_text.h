#pragma once
// RichText: one markdown text shown as selectable rich text through a component set's renderers.
// The set decides what a paragraph, heading, list, table, quote or code block looks like; the
// rich text decides the structure, the text spans, the mapping between screen, rich text and
// source, selection, links and copying.
//
// Every frame the element walks the markup list once: block tags open nodes, their ends close
// them, texts go into spans with a stack of text styles, rules and embeds are leaves. The same
// walk makes the frame's RichTextLayout, which the pointer handling and the two copy actions
// (rich_text::Copy, the markdown source; rich_text::CopyRichText, the displayed text) read.
//
// C is the component set: `using Node = …;` and `static void push_child(Node&, zazi::AnyElement)`,
// `static zazi::AnyElement into_element(Node)`, `static void refine_style(Node&, const
// RichTextStyleCallback&)` (node kinds without a style ignore it). The headless set over plain
// nodes is rich_text_node.h.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "headless/components/rich_text/rich_text_component_builder.h"
#include "headless/components/rich_text/rich_text_layout.h"
#include "headless/components/rich_text/rich_text_markup.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "xlog/log.h"
#include "xstd/cell.h"
#include "xstd/thread_heaps.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/input/focus.h"
#include "zazi/window/window_focus.h"
#include "zizurez/xtext/text_selection.h"

namespace headless {

inline constexpr std::string_view kRichTextElementTarget = "headless::components::rich_text::rich_text_element";

using RichTextStyleCallback = std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>>;
using RichTextLinkClick = std::shared_ptr<const std::function<void(SharedString url, zazi::Window&, zazi::App&)>>;

// The top-level blocks of one build in markup order, and (once prepainted) where their boxes lie
// and what of the element was visible: the next build leaves out the blocks far from that.
// A long table keeps one for each row in every build: 24 bytes (no build leaves out blocks of a
// text of 2^32 markups or more).
struct RichTextBlockRecord {
  std::uint32_t first = 0;  // the markup of its tag
  std::uint32_t last = 0;   // the markup of its tag's end
  geometry::Pixels top{0}, bottom{0};  // its box (its margins inside), from the element's top
  // The element's width its height is for: laid out at it, or (`scaled`) guessed from another's.
  geometry::Pixels width{0};
  bool left_out = false;
  bool estimated = false;  // a block or row never laid out: its height a guess, whatever its markups
  bool scaled = false;

  static RichTextBlockRecord of(std::size_t first, std::size_t last, geometry::Pixels top = geometry::Pixels(0),
                                geometry::Pixels bottom = geometry::Pixels(0)) {
    return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last), top, bottom};
  }
};
// In blocks of their own: a build adds one for each row of a long table, and a vector would hold
// the last build's, its own and, as it grows, the block it outgrows at once.
using RichTextBlockRecords = std::deque<RichTextBlockRecord>;
// The layout node of a block's box or of a run's (records [first, end) of the blocks or rows):
// where this frame's layout put them is known before the boxes are prepainted.
struct RichTextBlockLayout {
  bool rows = false;
  std::size_t first = 0, end = 0;
  zazi::LayoutId id;
};
struct RichTextBlocks {
  RichTextBlockRecords records;
  // The rows of top-level tables, in order: a long table's rows far from view are left out alone.
  RichTextBlockRecords rows;
  // The markups built (held, so that their stores outlive the comparison with a later list's).
  RichTextMarkups markups;
  RichTextStyleCallback style;
  std::vector<RichTextBlockLayout> layouts;  // of this build's boxes, as they requested layout
  bool placed = false;  // the boxes, the width and the visible band are set (a prepaint, or their layout)
  geometry::Pixels width{0};
  bool width_changed = false;  // another width than the frame's before (a resize goes on)
  geometry::Pixels viewport_width{0};  // the window's, at the prepaint
  geometry::Pixels visible_top{0}, visible_bottom{0};
  // The frame's layout showed the element's end (a view that follows a growing text's end): a
  // build made again for it keeps the guesses far above.
  bool shows_end = false;
};

// The pieces of the stable markups of one markup store (those of [0, covered)), for both lists:
// the lists of every later build over that store share them and add only the rest.
struct RichTextPieceStores {
  RichTextPieces::Store markup, text;
  std::size_t covered = 0;
};

// The range lists of one list of markups over one text, kept for the next build of the same.
struct RichTextRangeLists {
  RichTextMarkups markups;
  SharedString markdown;
  std::shared_ptr<const RichTextPieces> markup_ranges, text_ranges;
  std::shared_ptr<RichTextPieceStores> stores;
  std::size_t covered = 0;  // the stable markups whose pieces these lists take from the stores
};

// The range lists of `markups` over `markdown`: those of `last` (an earlier build's) when they are
// of the same markups and text; else the pieces of the stable markups that `last`'s stores hold are
// shared, and only those of the markups after them are made.
std::shared_ptr<const RichTextRangeLists> rich_text_range_lists(const RichTextMarkups& markups,
                                                                const SharedString& markdown,
                                                                std::shared_ptr<const RichTextRangeLists> last);
// `last` with stores of its own, for lists made on another thread while frames add to the ones
// shown: the full chunks of its stores are shared (none of their pieces changes again), the rest
// copied. None when there is nothing to go on from, or its stores went on past its lists.
std::shared_ptr<const RichTextRangeLists> rich_text_range_lists_fork(const std::shared_ptr<const RichTextRangeLists>& last);

struct RichTextState {
  SharedString markdown;
  RichTextMarkups rich_text_markups;  // beside the text: a streamed delta sets both
  zizurez::TextSelection selection;  // over rich-text indices
  std::optional<std::uint64_t> autoscroll_utf8_ix;
  std::optional<zazi::SpanLink> pressed_link;
  zazi::FocusHandle focus_handle;
  RichTextStyleCallback style;  // applied to the root node's style
  RichTextLinkClick on_link_click;  // replaces opening the link's url
  bool selectable = false;
  std::shared_ptr<const RichTextBlocks> blocks;  // of the last build prepainted
  std::shared_ptr<const RichTextRangeLists> range_lists;  // of the last build
};

using RichTextStateCell = std::shared_ptr<xstd::RefCell<RichTextState>>;

template <class Node>
struct RichTextRenderers {
  template <class... A>
  using Render = std::shared_ptr<const std::function<Node(A..., zazi::App&)>>;
  template <class... A>
  using StyleRender = std::shared_ptr<const std::function<zazi::TextStyleRefinement(A..., zazi::App&)>>;

  Render<> root;
  Render<const DivTag&> div;
  Render<const ImageTag&> image;
  Render<const EmbedTag&> embed;
  Render<> paragraph;
  Render<> blockquote;
  Render<SharedString, const CodeBlockTag&> code_block;  // the code text, the tag
  Render<const TableTag&> table;
  Render<> table_head;
  Render<const TableRowTag&, const TableTag&> table_row;
  Render<const TableCellTag&, const TableTag&> table_cell;
  StyleRender<SharedString> code;
  StyleRender<> link;
  StyleRender<> strikethrough;
  StyleRender<> emphasis;
  StyleRender<> strong;
  Render<std::uint8_t> heading;
  Render<const ListTag&> list;
  Render<> list_item;
  Render<> rule;
};

// A conversion that reads more than this many bytes runs on a worker thread (a stored
// conversation's long reply, a text that is not the one before grown): a frame's budget holds
// about that much of the slowest shape, a table (some 0.45 ms a KB in a Release build).
inline constexpr std::size_t kRichTextConvertInFrameBytes = 32 * 1024;

// A conversion running on a worker, and the newest text asked for meanwhile.
struct RichTextConversionInFlight {
  bool running = false;
  std::optional<SharedString> wanted;
  // While it runs: the program's end stops it (a long text's parse would hold the end).
  zazi::Subscription stop_at_quit;
};

inline zazi::Future<void> rich_text_nothing_to_await() { co_return; }

template <class C>
struct RichText {
  using Node = typename C::Node;
  RichTextStateCell state;
  std::shared_ptr<xstd::RefCell<RichTextRenderers<Node>>> renderers;
  // Converts a text that grows from where the last one stopped changing.
  std::shared_ptr<MarkdownConversion> conversion = std::make_shared<MarkdownConversion>();
  std::shared_ptr<RichTextConversionInFlight> in_flight = std::make_shared<RichTextConversionInFlight>();

  zazi::Div render(zazi::Window& window, zazi::Context<RichText>& cx);
};

// Not selectable, no selection, link handler or style callback.
RichTextState new_rich_text_state(zazi::App& app, SharedString markdown, RichTextMarkups markups);

template <class C>
zazi::Entity<RichText<C>> new_rich_text(zazi::App& app, SharedString markdown, RichTextMarkups markups,
                                        RichTextRenderers<typename C::Node> renderers) {
  return app.new_entity<RichText<C>>([&](zazi::Context<RichText<C>>&) {
    return RichText<C>{std::make_shared<xstd::RefCell<RichTextState>>(
                           new_rich_text_state(app, std::move(markdown), std::move(markups))),
                       std::make_shared<xstd::RefCell<RichTextRenderers<typename C::Node>>>(std::move(renderers))};
  });
}

template <class C>
SharedString rich_text_markdown(const RichText<C>& rich_text) {
  return rich_text.state->borrow()->markdown;
}

// Replaces both together (the caller converted the text).
void rich_text_state_set_markdown(RichTextState& state, SharedString markdown, RichTextMarkups markups);

template <class C>
void rich_text_set_markdown_and_markups(RichText<C>& rich_text, SharedString markdown, RichTextMarkups markups) {
  rich_text_state_set_markdown(*rich_text.state->borrow_mut(), std::move(markdown), std::move(markups));
}

// Converts and stores `markdown` when it differs from the text shown; a text that extends the one
// before converts only from its last block. Answers whether it changed.
template <class C>
bool rich_text_set_markdown(RichText<C>& rich_text, const SharedString& markdown) {
  // A worker converts for it now: the text waits for that conversion to land.
  if (rich_text.in_flight->running) {
    rich_text.in_flight->wanted = markdown;
    return false;
  }
  if (rich_text.state->borrow()->markdown == markdown) return false;
  const RichTextMarkups& markups = rich_text.conversion->convert(markdown);
  auto state = rich_text.state->borrow_mut();
  // Assigned from the caller's text: a longer view of the buffer shown moves no reference count.
  state->markdown = markdown;
  // Assigned, not copied and moved: a list that shares the one shown touches nothing else.
  state->rich_text_markups = markups;
  return true;
}

// What a worker's conversion lands with: the markups, and their range lists made there too (a
// long text's would hold the next frame as long as its parse).
struct RichTextConverted {
  RichTextMarkups markups;
  std::shared_ptr<const RichTextRangeLists> range_lists;
};

// The conversion as a worker runs it: the converter reads the text alone (no App state). The lists
// go on from `from`, a fork of the ones shown (which frames may still read and add to meanwhile):
// each landing makes the pieces of what it added, not of the whole text again, and the pieces
// before stay where they are instead of a new copy in this worker's heap.
inline zazi::Future<RichTextConverted> rich_text_convert_off_thread(std::shared_ptr<MarkdownConversion> conversion,
                                                                     SharedString markdown,
                                                                     std::shared_ptr<const RichTextRangeLists> from) {
  RichTextMarkups markups = conversion->convert(markdown);
  std::shared_ptr<const RichTextRangeLists> lists = rich_text_range_lists(markups, markdown, std::move(from));
  co_return RichTextConverted{std::move(markups), std::move(lists)};
}

template <class C>
bool rich_text_set_markdown(RichText<C>& rich_text, const SharedString& markdown, zazi::Context<RichText<C>>& cx);

template <class C>
zazi::Future<void> rich_text_land_conversion(zazi::WeakEntity<RichText<C>> self, zazi::AsyncApp cx,
                                             zazi::Task<RichTextConverted> task, SharedString markdown) {
  RichTextConverted converted = co_await task;
  (void)self.update(cx, [&](RichText<C>& r, zazi::Context<RichText<C>>& ecx) {
    r.in_flight->running = false;
    r.in_flight->stop_at_quit = {};
    rich_text_set_markdown_and_markups(r, std::move(markdown), std::move(converted.markups));
    r.state->borrow_mut()->range_lists = std::move(converted.range_lists);
    ecx.notify();
    // The newest text asked for while it ran goes on from it.
    if (std::optional<SharedString> wanted = std::exchange(r.in_flight->wanted, std::nullopt)) {
      rich_text_set_markdown(r, *wanted, ecx);
    }
  });
  // What the worker freed stays resident in its heap until a give-back: the next rest gives back.
  xstd::ask_give_back();
}

// The same, where a conversion too large for a frame runs on a worker thread: the text and the
// markups shown stay the last finished ones until it lands, and the view is notified then. A text
// asked for while one runs waits for it (a newer one replaces it) and converts from its result.
// Answers whether the markups changed now.
template <class C>
bool rich_text_set_markdown(RichText<C>& rich_text, const SharedString& markdown, zazi::Context<RichText<C>>& cx) {
  RichTextConversionInFlight& flight = *rich_text.in_flight;
  if (flight.running) {
    flight.wanted = markdown;
    return false;
  }
  if (rich_text.state->borrow()->markdown == markdown) return false;
  if (rich_text.conversion->work_for(markdown) <= kRichTextConvertInFrameBytes) {
    return rich_text_set_markdown(rich_text, markdown);
  }
  flight.running = true;
  flight.stop_at_quit = cx.app().on_app_quit([conversion = rich_text.conversion](zazi::App&) {
    conversion->stop();
    return rich_text_nothing_to_await();
  });
  // The worker has the conversion to itself: nothing here converts until it lands.
  zazi::Task<RichTextConverted> task = cx.app().background_executor().spawn(rich_text_convert_off_thread(
      rich_text.conversion, markdown, rich_text_range_lists_fork(rich_text.state->borrow()->range_lists)));
  cx.spawn([task = std::move(task), markdown](zazi::WeakEntity<RichText<C>> self, zazi::AsyncApp& app) mutable {
      return rich_text_land_conversion<C>(std::move(self), app, std::move(task), std::move(markdown));
    })
      .detach();
  return false;
}

template <class C>
void rich_text_set_embed_renderer(RichText<C>& rich_text,
                                  typename RichTextRenderers<typename C::Node>::template Render<const EmbedTag&> render) {
  rich_text.renderers->borrow_mut()->embed = std::move(render);
}

// ---- the element's phases outside the build (rich_text.cpp) ---------------------------------------
// After the child's prepaint: the selection takes the element's bounds and its ends' positions
// from the layout, then a pending autoscroll is requested.
void rich_text_prepaint(const RichTextStateCell& state, const RichTextLayout& layout,
                        geometry::Bounds<geometry::Pixels> bounds, zazi::Window& window);
// The copy actions under the key context "RichText", the mouse listeners and the link cursor.
void rich_text_paint_listeners(const RichTextStateCell& state, const RichTextLayout& layout,
                               const zazi::Hitbox& hitbox, zazi::EntityId entity, zazi::Window& window);
void rich_text_paint_selection(const RichTextStateCell& state, zazi::Window& window);
// The code text of a block: its source (or the parser's text) less a last line feed.
SharedString rich_text_code_block_text(const CodeBlockTag& tag, std::string_view markdown);
// The displayed text of a text or code markup.
std::string_view rich_text_shown(const std::optional<SharedString>& text, const RichTextRange& range,
                                 std::string_view markdown);
std::string_view rich_text_shown(const ShownText& text, const RichTextRange& range,
                                 std::string_view markdown);

// A band of the element from its top: what a frame shows of it.
struct RichTextBand {
  geometry::Pixels top{0}, bottom{0};
};

// Which blocks of a build are left out: those whose markups are unchanged since the last frame
// placed them (stable in the same store, the same style) and whose boxes then lay more than a
// margin away from what was visible, or from `band` when given (what this frame shows). While the
// width changes (`width`, when given, else the last frame's, differs from the last frame's, or that
// from the one's before) only blocks below that margin are left out; once it holds, a block whose
// height is for another width is built.
class RichTextBlockPlan {
 public:
  RichTextBlockPlan(std::shared_ptr<const RichTextBlocks> last, const RichTextMarkups& markups,
                    RichTextStyleCallback style, std::optional<RichTextBand> band = std::nullopt,
                    std::optional<geometry::Pixels> width = std::nullopt);
  // The last frame's record of the block whose tag is markup `first` when it is to be left out.
  // Called in markup order, for every top-level block.
  const RichTextBlockRecord* far_block(std::size_t first);
  // Whether the block `far_block` last answered none for is to be left out all the same: it lies
  // (where it lay, or, new, where the blocks before it end) far below the band, or far above the
  // end of a text whose end the last frame showed, where a guessed height changes nothing shown;
  // then `estimate_block` makes its record once its end is known.
  bool far_new_block();
  RichTextBlockRecord estimate_block(std::size_t first, std::size_t last);
  // A block built now, whose tag and end are markups `first` and `last`.
  void built_block(std::size_t first, std::size_t last);
  // The same for a row of a top-level table, whose tag is markup `first`.
  const RichTextBlockRecord* far_row(std::size_t first);
  // A top-level table built now, whose tag is markup `first`: its rows that no frame laid out are
  // placed after the last one known, at the rows' mean height.
  void begin_table(std::size_t first);
  // Whether a row that no frame laid out (`far_row` found no record of it) falls far from view
  // where it is guessed to lie; then `estimate` makes its record once its end is known.
  bool far_new_row();
  RichTextBlockRecord estimate(std::size_t first, std::size_t last);
  // The width the blocks are built for (their left-out boxes' heights guessed for it).
  geometry::Pixels width() const { return width_; }
  std::shared_ptr<RichTextBlocks> blocks;  // this build's

 private:
  std::shared_ptr<const RichTextBlocks> last_;
  std::size_t stable_limit_ = 0;
  std::size_t cursor_ = 0, row_cursor_ = 0;
  geometry::Pixels old_end_{0}, row_height_{0}, next_row_top_{0}, width_{0};
  bool row_known_ = false;
  geometry::Pixels block_top_{0}, next_block_top_{0};  // where the block asked about lies; where the next would
  geometry::Pixels block_height_{0};                  // the height its record had, when it has one
  geometry::Pixels block_width_{0};                   // and the width that height is for
  bool block_other_width_ = false;                    // that width not this one's (or scaled)
  bool resizing_ = false;                             // the width changes: leave out only below
  bool block_known_ = false;
  double markup_height_ = 0;  // what a markup of the blocks laid out took on average
  std::size_t block_first_ = 0;
  bool follow_end_ = false;  // the last frame showed the end: the view follows it
  bool keep_guesses_above_ = false;  // made again for a band at the end: guesses far above stay
  std::vector<std::pair<std::size_t, geometry::Pixels>> end_guesses_;  // each block's tag and guessed bottom
  std::size_t guess_cursor_ = 0;
  geometry::Pixels far_above_{0};  // a block ending above this is far above the followed end
  geometry::Pixels block_guess(std::size_t first, std::size_t last) const;
  const RichTextBlockRecord* far_in(const RichTextBlockRecords& records, std::size_t& cursor,
                                    std::size_t first, bool block) const;
  geometry::Pixels low_{0}, high_{0};              // the band with its margins, for rows
  geometry::Pixels block_low_{0}, block_high_{0};  // and for blocks
};
// Whether a tag of this kind at the top level starts a block that may be left out.
bool rich_text_block_kind(RichTextTagKind kind);
// A top-level block's element in a box of its own, which records where it lies.
// A row's (`row`) records itself among the rows.
zazi::AnyElement rich_text_block_box(const std::shared_ptr<RichTextBlocks>& blocks, std::size_t record,
                                     zazi::AnyElement block, bool row = false);
// A run of left-out blocks (or rows) of the last frame, consecutive, laid end to end in a box of
// the height they had. Each is copied into this build's records as it is added, nothing kept
// beside: a run may be every row of a long table. A height of another width than `width` is
// scaled to it (a paragraph's lines are about as many fewer as it is wider), a guess kept until
// the block is built again.
class RichTextLeftOutRun {
 public:
  RichTextLeftOutRun(const std::shared_ptr<RichTextBlocks>& blocks, bool rows) : blocks_(blocks), rows_(rows) {}
  bool empty() const { return !open_; }
  // The markup of the last one's end.
  std::size_t last() const { return last_; }
  void add(const RichTextBlockRecord& r, geometry::Pixels width);
  // The run's box; the next one added starts another run.
  zazi::AnyElement take_box();

 private:
  const std::shared_ptr<RichTextBlocks>& blocks_;
  bool rows_ = false;
  bool open_ = false;
  std::size_t first_record_ = 0, last_ = 0;
  geometry::Pixels top_{0}, at_{0}, last_bottom_{0};  // the run's top, its end so far, the last one's old bottom
};
// What the frame shows of the element: the content mask's band over its bounds, from its top.
RichTextBand rich_text_shown_band(geometry::Bounds<geometry::Pixels> bounds, const zazi::Window& window);
// After the layout and before the prepaint: every box's record is set where the layout put it,
// from the top of `root` (the element's child), and the build is marked placed at `width` and
// `band`, `resizing` when this frame's width or the last's was new, for a build made again from it.
void rich_text_find_boxes(const std::shared_ptr<RichTextBlocks>& blocks, zazi::LayoutId root, geometry::Pixels width,
                          RichTextBand band, bool resizing, bool shows_end, zazi::Window& window);
// Whether `band` of an element `height` tall shows its end, the element being taller than the band.
bool rich_text_band_shows_end(RichTextBand band, geometry::Pixels height);
// The height the layout gave node `id`.
geometry::Pixels rich_text_layout_height(zazi::LayoutId id, zazi::Window& window);
// Whether a block the build left out lies in the band (the view jumped since the last frame), or
// one whose height is for another width than `width` lies above the band's end (every block shown
// stands where blocks of that width would put it).
bool rich_text_left_out_in(const std::shared_ptr<RichTextBlocks>& blocks, RichTextBand band, geometry::Pixels width);
// After the child's prepaint: the boxes become offsets from the element's top, the visible band is
// taken, and the build is kept for the next; a left-out block still visible, or one whose height
// is for another width, asks for another frame, which builds it (the second, once the width holds).
void rich_text_place_blocks(const RichTextStateCell& state, const std::shared_ptr<RichTextBlocks>& blocks,
                            geometry::Bounds<geometry::Pixels> bounds, zazi::EntityId entity, zazi::Window& window);
// Tests compare with the build of every block.
void rich_text_build_every_block(bool every);

// Where a build's blocks are to lie: a build made again at prepaint knows the band this frame shows
// and the width it lays out at, and leaves out from `last` (the build before, its boxes where this
// frame's layout put them; none: every block is built); a first build only guesses the width.
struct RichTextBuildAt {
  std::optional<RichTextBand> band;
  std::optional<geometry::Pixels> width;
  std::optional<std::shared_ptr<const RichTextBlocks>> last;
};

// This frame's width as the last frame's, moved as much as the window's width since (an element as
// wide as the window but for fixed parts follows it): a scroller holding the text's end in view
// places it by the heights of this build, before a build made again at prepaint could mend them.
std::optional<geometry::Pixels> rich_text_width_guess(const RichTextStateCell& state, const zazi::Window& window);

// The tree and layout of one build.
template <class C>
std::pair<zazi::AnyElement, RichTextLayout> build_rich_text(const RichTextStateCell& state_cell,
                                                            const RichTextRenderers<typename C::Node>& r,
                                                            zazi::App& app,
                                                            std::shared_ptr<RichTextBlocks>* built_blocks = nullptr,
                                                            const RichTextBuildAt& at = {}) {
  SharedString markdown;
  RichTextMarkups markups;
  RichTextStyleCallback style;
  std::shared_ptr<const RichTextBlocks> last_blocks;
  std::shared_ptr<const RichTextRangeLists> lists;
  {
    auto state = state_cell->borrow();
    markdown = state->markdown;
    markups = state->rich_text_markups;
    style = state->style;
    last_blocks = state->blocks;
    lists = state->range_lists;
  }
  // Each list reads every markup: a build of the markups built before (a second build of one
  // frame, a frame that changed something else) takes those of that build.
  if (std::shared_ptr<const RichTextRangeLists> made = rich_text_range_lists(markups, markdown, lists); made != lists) {
    lists = std::move(made);
    state_cell->borrow_mut()->range_lists = lists;
  }
  // Blocks get boxes only for an element.
  const bool boxes = built_blocks != nullptr;
  if (at.last) last_blocks = *at.last;
  RichTextBlockPlan plan(boxes ? std::move(last_blocks) : nullptr, markups, style, at.band, at.width);
  if (!r.root) xstd::fatal("rich text components should not be empty");
  typename C::Node root = (*r.root)(app);
  if (style) C::refine_style(root, style);

  const std::string_view source = markdown.view();
  RichTextComponentBuilder<C> builder(std::in_place, std::move(root), markdown, lists->markup_ranges, lists->text_ranges);
  if (xlog::enabled(xlog::Level::Debug, kRichTextElementTarget)) {
    XLOG_DEBUG(kRichTextElementTarget, "rich_text_markups=" + debug_string(markups));
  }

  TableTag table;
  auto push_break = [&](RichTextIx p) { builder.push_text("\n", {p, {p.utf8_ix + 1, p.rich_text_ix + 1}}); };
  auto open = [&](const auto& render, auto&&... args) {
    if (render) builder.push_node((*render)(args..., app));
  };
  auto close = [&](const auto& render) {
    if (render) builder.pop_node();
  };
  // Where the walk is among the markups: a top-level block opens at depth 0 outside any span.
  std::size_t depth = 0, span_depth = 0;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t block_tag = kNone;   // the tag of the top-level block being built in a box
  std::size_t row_tag = kNone;     // the tag of a top-level table's row being built in a box
  bool in_table = false;           // the top-level block being built is a table
  RichTextLeftOutRun run(plan.blocks, false);     // left-out blocks not yet given their box
  RichTextLeftOutRun row_run(plan.blocks, true);  // the same for rows of a table
  auto flush_run = [&] {
    if (!row_run.empty()) builder.push_element(row_run.take_box());
    if (!run.empty()) builder.push_element(run.take_box());
  };
  const std::size_t markup_count = markups.size();
  // The rows from markup `j` on that are left out too, each after the one before, added to the run
  // in one step: their tags are read by kind alone. Answers the markup after them; one that is to
  // be built is marked, so that the walk builds it without asking the plan again.
  std::size_t row_to_build = kNone;
  auto far_rows_from = [&](std::size_t j) -> std::size_t {
    while (j < markup_count) {
      // A row the last build recorded from here on is known to be one: no kind to read.
      if (const RichTextBlockRecord* far = plan.far_row(j)) {
        row_run.add(*far, plan.width());
        j = far->last + 1;
        continue;
      }
      if (markups.tag_kind(j) != RichTextTagKind::TableRow) return j;
      if (!plan.far_new_row()) {
        row_to_build = j;
        return j;
      }
      const std::size_t end = markups.tag_end(j);
      if (end >= markup_count) return markup_count;
      row_run.add(plan.estimate(j, end), plan.width());
      j = end + 1;
    }
    return j;
  };
  // A block or row left out is skipped whole: the walk reads none of its markups, and one never
  // laid out finds its end from the markups' kinds. A block or row still open at the end of the
  // markups has no end to give its record: nothing after it is built.
  markups.for_each_skipping([&](const RichTextMarkup& m, const std::size_t i) -> std::size_t {
    const std::size_t next = i + 1;
    const auto* block = depth == 0 && span_depth == 0 ? std::get_if<RichTextTag>(&m) : nullptr;
    if (block && rich_text_block_kind(block->kind)) {
      if (const RichTextBlockRecord* far = plan.far_block(i)) {
        builder.finish_span();  // text before the block stays before its box
        if (!run.empty() && run.last() + 1 != i) flush_run();
        run.add(*far, plan.width());
        return far->last + 1;
      }
      if (plan.far_new_block()) {
        builder.finish_span();
        if (!run.empty() && run.last() + 1 != i) flush_run();
        const std::size_t end = markups.tag_end(i);
        if (end >= markup_count) return markup_count;
        run.add(plan.estimate_block(i, end), plan.width());
        return end + 1;
      }
      block_tag = i;
      in_table = block->kind == RichTextTagKind::Table;
      if (in_table && boxes) plan.begin_table(i);
    }
    // A table's row lies in its box as a block does in the element's.
    const auto* row = in_table && boxes && depth == 1 && span_depth == 0 ? std::get_if<RichTextTag>(&m) : nullptr;
    if (row && row->kind == RichTextTagKind::TableRow) {
      // A row the run of far rows stopped at is built: the plan has answered for it.
      if (row_to_build != i) {
        if (const RichTextBlockRecord* far = plan.far_row(i)) {
          builder.finish_span();
          if (!row_run.empty() && row_run.last() + 1 != i) flush_run();
          row_run.add(*far, plan.width());
          return far_rows_from(far->last + 1);
        }
        if (plan.far_new_row()) {
          builder.finish_span();
          if (!row_run.empty() && row_run.last() + 1 != i) flush_run();
          const std::size_t end = markups.tag_end(i);
          if (end >= markup_count) return markup_count;
          row_run.add(plan.estimate(i, end), plan.width());
          return far_rows_from(end + 1);
        }
      }
      row_tag = i;
    }
    flush_run();
    if (std::holds_alternative<RichTextTag>(m)) ++depth;
    if (std::holds_alternative<RichTextTagEnd>(m) && depth > 0) --depth;
    if (const auto* sp = std::get_if<RichTextSpan>(&m); sp && sp->kind != RichTextSpanKind::Code) ++span_depth;
    if (std::holds_alternative<RichTextSpanEnd>(m) && span_depth > 0) --span_depth;
    // The block's own node closes into a box of its own; one whose tag opened no node has none.
    auto close_block = [&](const auto& render) {
      if (!render) return;
      if (!boxes || block_tag == kNone || depth != 0 || builder.open_nodes() != 2) {
        builder.pop_node();
        return;
      }
      const std::size_t record = plan.blocks->records.size();
      plan.blocks->records.push_back(RichTextBlockRecord::of(block_tag, i));
      builder.pop_node([&](zazi::AnyElement e) { return rich_text_block_box(plan.blocks, record, std::move(e)); });
    };
    auto close_row = [&](const auto& render) {
      if (!render) return;
      if (row_tag == kNone || depth != 1 || builder.open_nodes() != 3) {
        builder.pop_node();
        return;
      }
      const std::size_t record = plan.blocks->rows.size();
      plan.blocks->rows.push_back(RichTextBlockRecord::of(row_tag, i));
      row_tag = kNone;
      builder.pop_node([&](zazi::AnyElement e) { return rich_text_block_box(plan.blocks, record, std::move(e), true); });
    };
    if (const auto* t = std::get_if<markup::Text>(&m)) {
      builder.push_text(rich_text_shown(t->text, t->rich_text_range, source), t->rich_text_range);
    } else if (const auto* soft = std::get_if<markup::SoftBreak>(&m)) {
      push_break(soft->at);
    } else if (const auto* hard = std::get_if<markup::HardBreak>(&m)) {
      push_break(hard->at);
    } else if (std::holds_alternative<markup::Rule>(m)) {
      if (r.rule) builder.push_child((*r.rule)(app));
    } else if (const auto* tag = std::get_if<RichTextTag>(&m)) {
      builder.finish_span();
      switch (tag->kind) {
        case RichTextTagKind::Heading: open(r.heading, tag->heading()->heading_level); break;
        case RichTextTagKind::Paragraph: open(r.paragraph); break;
        case RichTextTagKind::Blockquote: open(r.blockquote); break;
        case RichTextTagKind::ListItem: open(r.list_item); break;
        case RichTextTagKind::TableHead: open(r.table_head); break;
        case RichTextTagKind::CodeBlock:
          if (r.code_block) {
            const CodeBlockTag& block = *tag->code_block();
            builder.push_node((*r.code_block)(rich_text_code_block_text(block, source), block, app));
            // An empty block has no text to hit, and its (0, 0) range would break the order.
            if (block.text_rich_text_range.start.utf8_ix != 0) {
              builder.spans().push_span_layout({block.span_layout, block.text_rich_text_range});
            }
          }
          break;
        case RichTextTagKind::List: open(r.list, *tag->list()); break;
        case RichTextTagKind::Table:
          if (r.table) {
            table = *tag->table();
            builder.push_node((*r.table)(table, app));
          }
          break;
        case RichTextTagKind::TableRow: open(r.table_row, std::get<TableRowTag>(tag->payload), table); break;
        case RichTextTagKind::TableCell: open(r.table_cell, std::get<TableCellTag>(tag->payload), table); break;
        case RichTextTagKind::Div: open(r.div, *tag->div()); break;
        case RichTextTagKind::Image: open(r.image, *tag->image()); break;
        case RichTextTagKind::Embed:
          if (r.embed) builder.push_child((*r.embed)(*tag->embed(), app));
          break;
        default: break;
      }
    } else if (const auto* end = std::get_if<RichTextTagEnd>(&m)) {
      builder.finish_span();
      switch (end->kind) {
        case RichTextTagKind::Heading: close_block(r.heading); break;
        case RichTextTagKind::Paragraph: close_block(r.paragraph); break;
        case RichTextTagKind::Blockquote: close_block(r.blockquote); break;
        case RichTextTagKind::CodeBlock: close_block(r.code_block); break;
        case RichTextTagKind::List: close_block(r.list); break;
        case RichTextTagKind::ListItem: close(r.list_item); break;
        case RichTextTagKind::Table: close_block(r.table); break;
        case RichTextTagKind::TableHead: close(r.table_head); break;
        case RichTextTagKind::TableRow: close_row(r.table_row); break;
        case RichTextTagKind::TableCell: close(r.table_cell); break;
        case RichTextTagKind::Div: close(r.div); break;
        case RichTextTagKind::Image: close(r.image); break;
        default: break;
      }
    } else if (const auto* span = std::get_if<RichTextSpan>(&m)) {
      zazi::SpanBuilder& spans = builder.spans().span_builder();
      switch (span->kind) {
        case RichTextSpanKind::Emphasis:
          if (r.emphasis) spans.push_text_style((*r.emphasis)(app));
          break;
        case RichTextSpanKind::Strong:
          if (r.strong) spans.push_text_style((*r.strong)(app));
          break;
        case RichTextSpanKind::Strikethrough:
          if (r.strikethrough) spans.push_text_style((*r.strikethrough)(app));
          break;
        case RichTextSpanKind::Link:
          if (r.link) {
            spans.push_text_style((*r.link)(app));
            const LinkTag& link = *span->link();
            builder.push_link({link.url, {link.utf8_range.start, link.utf8_range.end}});
          }
          break;
        case RichTextSpanKind::Code:
          if (r.code) {
            const RichTextSpan::Code& code = *span->code();
            const std::string_view t = rich_text_shown(code.text, code.rich_text_range, source);
            spans.push_text_style((*r.code)(SharedString(t), app));
            builder.push_text(t, code.rich_text_range);
            builder.spans().span_builder().pop_text_style();
          }
          break;
      }
    } else if (const auto* span_end = std::get_if<RichTextSpanEnd>(&m)) {
      const bool styled = (span_end->kind == RichTextSpanKind::Emphasis && r.emphasis) ||
                          (span_end->kind == RichTextSpanKind::Strong && r.strong) ||
                          (span_end->kind == RichTextSpanKind::Strikethrough && r.strikethrough) ||
                          (span_end->kind == RichTextSpanKind::Link && r.link);
      if (styled) builder.spans().span_builder().pop_text_style();
    }
    if (depth == 0) {
      if (block_tag != kNone) plan.built_block(block_tag, i);
      block_tag = kNone;
      in_table = false;
    }
    return next;
  });
  flush_run();
  if (built_blocks) *built_blocks = std::move(plan.blocks);
  return std::move(builder).build();
}

// The element a RichText view renders: built anew in every request_layout, but for the blocks far
// from what the last frame showed of it, whose boxes keep their heights (a long reply costs a frame
// what its part in view costs); built again at prepaint when the frame shows one of those.
template <class C>
struct RichTextElement {
  struct Built {
    zazi::AnyElement child;
    RichTextLayout layout;
    std::shared_ptr<RichTextBlocks> blocks;
    zazi::LayoutId child_id;
  };
  using RequestLayoutState = Built;
  using PrepaintState = zazi::Hitbox;

  RichTextStateCell state;
  std::shared_ptr<xstd::RefCell<RichTextRenderers<typename C::Node>>> renderers;
  zazi::EntityId entity;

  std::optional<zazi::ElementId> id() const { return std::nullopt; }

  std::pair<zazi::LayoutId, Built> request_layout(const std::optional<zazi::UniqueElementId>&, zazi::Window& window,
                                                  zazi::App& app) {
    // The renderers are copied out so that none of them runs with the cell borrowed.
    const RichTextRenderers<typename C::Node> r = *renderers->borrow();
    std::shared_ptr<RichTextBlocks> blocks;
    auto [child, layout] = build_rich_text<C>(state, r, app, &blocks, {{}, rich_text_width_guess(state, window), {}});
    const zazi::LayoutId child_id = child.request_layout(window, app);
    const zazi::LayoutId id = window.request_layout(zazi::style_default(), std::span(&child_id, 1));
    return {id, Built{std::move(child), std::move(layout), std::move(blocks), child_id}};
  }
  zazi::Hitbox prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels> bounds,
                        Built& built, zazi::Window& window, zazi::App& app) {
    zazi::Hitbox hitbox = window.insert_hitbox(bounds);
    zazi::window_make_focusable(window, state->borrow()->focus_handle.id());
    // The view jumped onto blocks the build left out (they lay far from the last frame's band), or
    // a new width put blocks left out at another width's heights above what is shown: built again
    // for the band this frame shows, at its width, from where this layout put the boxes, and laid
    // out in the place the first build's child has, so that no frame shows a block empty or moved.
    // Blocks built again change the heights above the later ones: a few more rounds settle it, and
    // the last builds every block.
    const RichTextBand band = rich_text_shown_band(bounds, window);
    const geometry::Pixels width = bounds.size.width;
    bool resizing = false;
    if (const std::shared_ptr<const RichTextBlocks> last = state->borrow()->blocks) {
      resizing = last->width != width || last->width_changed;
    }
    // A frame that shows the end (a view following a growing reply) shows it also when a build
    // made again is of another height: that build is placed and looked at from its end, so that
    // guesses far above the band, which change nothing it shows, need no building.
    const bool shows_end = rich_text_band_shows_end(band, bounds.size.height);
    rich_text_find_boxes(built.blocks, built.child_id, width, band, resizing, shows_end, window);
    bool again = false;
    RichTextBand at_band = band;
    geometry::Pixels shift{0};  // the build's top above the element's
    for (int round = 0; rich_text_left_out_in(built.blocks, at_band, width); ++round) {
      const RichTextRenderers<typename C::Node> r = *renderers->borrow();
      std::shared_ptr<RichTextBlocks> blocks;
      const RichTextBuildAt at{at_band, width, round < 3 ? built.blocks : nullptr};
      auto [child, layout] = build_rich_text<C>(state, r, app, &blocks, at);
      using AS = geometry::AvailableSpace;
      const zazi::LayoutId child_id = child.request_layout(window, app);
      window.compute_layout(child_id, {AS::definite(width), AS::min_content()}, app);
      built = Built{std::move(child), std::move(layout), std::move(blocks), child_id};
      if (shows_end) {
        shift = rich_text_layout_height(child_id, window) - bounds.size.height;
        at_band = {band.top + shift, band.bottom + shift};
      }
      rich_text_find_boxes(built.blocks, built.child_id, width, at_band, resizing, shows_end, window);
      again = true;
    }
    if (again) built.child.prepaint_at({bounds.origin.x, bounds.origin.y - shift}, window, app);
    else built.child.prepaint(window, app);
    rich_text_place_blocks(state, built.blocks, bounds, entity, window);
    rich_text_prepaint(state, built.layout, bounds, window);
    return hitbox;
  }
  void paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>, Built& built,
             zazi::Hitbox& hitbox, zazi::Window& window, zazi::App& app) {
    rich_text_paint_listeners(state, built.layout, hitbox, entity, window);
    built.child.paint(window, app);
    rich_text_paint_selection(state, window);
  }
};

template <class C>
zazi::Div RichText<C>::render(zazi::Window&, zazi::Context<RichText>& cx) {
  return zazi::div().child(RichTextElement<C>{state, renderers, cx.entity_id()});
}

}  // namespace headless

template <class C>
struct xstd::TypeName<headless::RichText<C>> {
  static constexpr std::string_view value = "headless::components::rich_text::rich_text::RichText";
};
