#include "headless/components/rich_text/rich_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <string>

#include "headless/actions.h"
#include "zazi/platform/clipboard.h"
#include "zazi/window/window.h"
#include "zazi/window/window_focus.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::rich_text::rich_text";
constexpr std::string_view kPaintTarget = "headless::components::rich_text::xpaint_mouse_callbacks";

bool debug_enabled(std::string_view target) { return xlog::enabled(xlog::Level::Debug, target); }

std::string text_of(bool b) { return b ? "true" : "false"; }

zizurez::TextSelectionIx selection_ix(const RichTextLayout& layout, std::uint64_t ix) {
  const zazi::PositionHeight p = rich_text_position_for_ix(layout, ix);
  return zizurez::TextSelectionIx{ix, p.position, p.height};
}

// Only web and mail links leave the program; the warning names the scheme, never the address.
bool may_open(std::string_view url) {
  std::size_t colon = url.find(':');
  const bool has_scheme = colon != std::string_view::npos && colon > 0 &&
                          std::isalpha(static_cast<unsigned char>(url[0])) &&
                          std::all_of(url.begin(), url.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
                            return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
                          });
  std::string scheme = has_scheme ? std::string(url.substr(0, colon)) : std::string();
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return true;
  XLOG_WARN(kTarget, has_scheme ? "not opening a link with the scheme \"" + scheme + "\""
                                : std::string("not opening a link without a scheme"));
  return false;
}

void copy_selection(const RichTextStateCell& cell, const RichTextLayout& layout, bool shown, zazi::App& app) {
  std::string text;
  {
    auto state = cell->borrow();
    // A selection made before the text stopped being selectable is not the user's to copy now.
    if (!state->selectable) return;
    const std::optional<zizurez::ByteRange> range = zizurez::text_selection_range(state->selection);
    // Nothing selected, or a collapsed selection: the clipboard keeps what it holds.
    if (!range || range->empty()) return;
    const std::string_view source = state->markdown.view();
    const std::uint64_t a = range->start, b = range->end;
    if (shown) {
      text = rich_text_range_to_source(layout, source, a, b);
      XLOG_DEBUG(kTarget, "rich_text=" + text);
    } else {
      text = rich_text_range_source_slice(*layout.markup_ranges, source, a, b);
      XLOG_DEBUG(kTarget, "text=" + text);
    }
  }
  app.platform()->write_to_clipboard(zazi::ClipboardItem::from_string(std::move(text)));
}

const zazi::KeyContext& rich_text_context() {
  static const zazi::KeyContext context = zazi::key_context_parse("RichText");
  return context;
}

}  // namespace

RichTextState new_rich_text_state(zazi::App& app, SharedString markdown, RichTextMarkups markups) {
  return RichTextState{std::move(markdown), std::move(markups), zizurez::text_selection_new(), std::nullopt, std::nullopt,
                       zazi::new_focus_handle(app), nullptr, nullptr, false, nullptr, nullptr};
}

void rich_text_state_set_markdown(RichTextState& state, SharedString markdown, RichTextMarkups markups) {
  state.markdown = std::move(markdown);
  state.rich_text_markups = std::move(markups);
}

std::string_view rich_text_shown(const ShownText& text, const RichTextRange& range, std::string_view markdown) {
  return text ? text->view() : rich_text_shown(std::optional<SharedString>(), range, markdown);
}

std::string_view rich_text_shown(const std::optional<SharedString>& text, const RichTextRange& range,
                                 std::string_view markdown) {
  if (text) return text->view();
  const std::uint64_t s = std::min<std::uint64_t>(range.start.utf8_ix, markdown.size());
  const std::uint64_t e = std::clamp<std::uint64_t>(range.end.utf8_ix, s, markdown.size());
  return markdown.substr(s, e - s);
}

SharedString rich_text_code_block_text(const CodeBlockTag& tag, std::string_view markdown) {
  const RichTextRange& range = tag.text_rich_text_range;
  if (range.start.utf8_ix == 0 && range.end.utf8_ix == 0) return SharedString();
  std::string_view code = rich_text_shown(tag.text, range, markdown);
  // The line feed before the closing fence; an open fence mid-stream keeps its last character.
  if (!code.empty() && code.back() == '\n') code.remove_suffix(1);
  return SharedString(code);
}

void rich_text_prepaint(const RichTextStateCell& cell, const RichTextLayout& layout,
                        geometry::Bounds<geometry::Pixels> bounds, zazi::Window& window) {
  std::optional<std::uint64_t> autoscroll;
  {
    auto state = cell->borrow_mut();
    zizurez::TextSelection& selection = state->selection;
    zizurez::text_selection_set_bounds(selection, bounds);
    // Both ends follow the text when it lays out anew (a resize, a longer reply).
    if (selection.range) {
      selection.range->start = selection_ix(layout, selection.range->start.utf8_ix);
      selection.range->end = selection_ix(layout, selection.range->end.utf8_ix);
    }
    autoscroll = std::exchange(state->autoscroll_utf8_ix, std::nullopt);
  }
  if (!autoscroll) return;
  XLOG_DEBUG(kTarget, "autoscroll, autoscroll_utf8_ix=" + std::to_string(*autoscroll));
  const zazi::PositionHeight p = rich_text_position_for_ix(layout, *autoscroll);
  // Two pixels wide, three lines above and below the caret's top.
  const geometry::Bounds<geometry::Pixels> rect{{p.position.x - geometry::Pixels(1), p.position.y - p.height * 3.0f},
                                                {geometry::Pixels(2), p.height * 6.0f}};
  XLOG_DEBUG(kTarget, "bounds=" + geometry::debug_string(rect));
  window.request_autoscroll(rect);
}

void rich_text_paint_listeners(const RichTextStateCell& cell, const RichTextLayout& layout,
                               const zazi::Hitbox& hitbox, zazi::EntityId entity, zazi::Window& window) {
  zazi::window_set_key_context(window, rich_text_context());
  zazi::window_on_action(window, zazi::type_id<rich_text::Copy>(),
                         std::make_shared<std::function<void(const zazi::Action&, zazi::DispatchPhase, zazi::Window&,
                                                             zazi::App&)>>(
                             [cell, layout](const zazi::Action&, zazi::DispatchPhase phase, zazi::Window&, zazi::App& a) {
                               if (phase == zazi::DispatchPhase::Bubble) copy_selection(cell, layout, false, a);
                             }));
  zazi::window_on_action(window, zazi::type_id<rich_text::CopyRichText>(),
                         std::make_shared<std::function<void(const zazi::Action&, zazi::DispatchPhase, zazi::Window&,
                                                             zazi::App&)>>(
                             [cell, layout](const zazi::Action&, zazi::DispatchPhase phase, zazi::Window&, zazi::App& a) {
                               if (phase == zazi::DispatchPhase::Bubble) copy_selection(cell, layout, true, a);
                             }));

  // Without links the pointer changes nothing drawn, and the text is not tied to where it is.
  const bool has_links = layout.span_links && !layout.span_links->empty();
  const bool hovered = has_links && window.is_hitbox_hovered(hitbox.id);
  bool link_hovered = false;
  if (hovered && !zizurez::text_selection_is_pending(cell->borrow()->selection)) {
    link_hovered = rich_text_link_for_point(layout, window.mouse_position()).has_value();
  }
  XLOG_DEBUG(kPaintTarget, "is_link_hovered=" + text_of(link_hovered));
  if (link_hovered) window.set_cursor_style(zazi::CursorStyle::PointingHand, hitbox);

  window.on_mouse_event<zazi::MouseDownEvent>([cell, layout, hitbox, entity](const zazi::MouseDownEvent& e,
                                                                              zazi::DispatchPhase phase,
                                                                              zazi::Window& w, zazi::App& a) {
    const bool is_hovered = w.is_hitbox_hovered(hitbox.id);
    XLOG_DEBUG(kTarget, "on_mouse_down, hitbox.is_hovered=" + text_of(is_hovered));
    if (!is_hovered) {
      if (phase != zazi::DispatchPhase::Capture) return;
      {
        auto state = cell->borrow_mut();
        zizurez::text_selection_reset(state->selection);
        state->pressed_link.reset();
      }
      a.notify(entity);
      return;
    }
    if (phase == zazi::DispatchPhase::Capture) {
      w.prevent_default();
      a.notify(entity);
      return;
    }
    std::optional<zazi::FocusId> focus;
    {
      auto state = cell->borrow_mut();
      if (std::optional<zazi::SpanLink> link = rich_text_link_for_point(layout, e.position)) {
        state->pressed_link = std::move(*link);
      } else {
        state->pressed_link.reset();
        if (!state->selectable) return;
        const std::uint64_t ix = rich_text_ix_for_point(layout, e.position);
        const std::string_view source = state->markdown.view();
        RichTextIndexRange range{ix, ix};
        if (e.click_count == 2) range = rich_text_word_range(layout, source, ix);
        else if (e.click_count == 3) range = rich_text_line_range(layout, source, ix);
        zizurez::text_selection_set_range(
            state->selection, zizurez::TextSelectionRange{selection_ix(layout, range.start), selection_ix(layout, range.end)});
        zizurez::text_selection_set_reversed(state->selection, false);
        zizurez::text_selection_set_pending(state->selection, true);
      }
      focus = state->focus_handle.id();
    }
    zazi::window_focus(w, *focus);
    w.prevent_default();
    a.notify(entity);
  });

  window.on_mouse_event<zazi::MouseMoveEvent>([cell, layout, hitbox, entity, link_hovered](
                                                  const zazi::MouseMoveEvent& e, zazi::DispatchPhase phase,
                                                  zazi::Window& w, zazi::App& a) {
    const bool pending = zizurez::text_selection_is_pending(cell->borrow()->selection);
    if (debug_enabled(kTarget)) {
      XLOG_DEBUG(kTarget, "on_mouse_move, is_link_hovered=" + text_of(link_hovered) + ", is_pending=" + text_of(pending));
    }
    if (phase == zazi::DispatchPhase::Capture) return;
    if (!pending) {
      if (w.is_hitbox_hovered(hitbox.id)) {
        // The next paint sets the cursor; a move along the same link draws nothing.
        if (rich_text_link_for_point(layout, e.position).has_value() != link_hovered) a.notify(entity);
      } else if (link_hovered) {
        a.notify(entity);
      }
      return;
    }
    {
      auto state = cell->borrow_mut();
      if (!state->selectable) return;
      const std::uint64_t ix = rich_text_ix_for_point(layout, e.position);
      XLOG_DEBUG(kTarget, "utf8_ix=" + std::to_string(ix));
      const zizurez::TextSelectionIx head = selection_ix(layout, ix);
      XLOG_DEBUG(kTarget, "text_selection_ix=" + zizurez::debug_string(head));
      zizurez::text_selection_select_to(state->selection, head);
      state->autoscroll_utf8_ix = ix;
    }
    a.notify(entity);
  });

  window.on_mouse_event<zazi::MouseUpEvent>([cell, layout, entity](const zazi::MouseUpEvent& e,
                                                                   zazi::DispatchPhase phase, zazi::Window& w,
                                                                   zazi::App& a) {
    if (phase == zazi::DispatchPhase::Capture) {
      bool changed = false;
      {
        auto state = cell->borrow_mut();
        if (zizurez::text_selection_is_pending(state->selection) && state->selectable) {
          zizurez::text_selection_set_pending(state->selection, false);
          changed = true;
        }
      }
      if (changed) a.notify(entity);
      return;
    }
    std::optional<zazi::SpanLink> pressed;
    RichTextLinkClick on_click;
    {
      auto state = cell->borrow_mut();
      // A press is answered by its own release only: the next release finds nothing pressed.
      pressed = std::exchange(state->pressed_link, std::nullopt);
      on_click = state->on_link_click;
    }
    if (!pressed) return;
    const std::optional<zazi::SpanLink> link = rich_text_link_for_point(layout, e.position);
    if (!link || !(*link == *pressed) || !may_open(link->url.view())) return;
    if (on_click) (*on_click)(link->url, w, a);
    else a.platform()->open_url(link->url.view());
  });
}

void rich_text_paint_selection(const RichTextStateCell& cell, zazi::Window& window) {
  zizurez::text_selection_paint(cell->borrow()->selection, window);
}

std::shared_ptr<const RichTextRangeLists> rich_text_range_lists(const RichTextMarkups& markups,
                                                                const SharedString& markdown,
                                                                std::shared_ptr<const RichTextRangeLists> last) {
  if (last && last->markups.same_list(markups) && last->markdown.data() == markdown.data() &&
      last->markdown.size() == markdown.size()) {
    return last;
  }
  const std::string_view source = markdown.view();
  const std::size_t stable = markups.stable_store() ? markups.stable_count() : 0;
  // The stores go on from the last lists' when they hold the pieces of a prefix of these stable
  // markups and nothing was added to them since; a patch of a markup they hold may only be a
  // table's tag, which has no piece.
  bool go_on = last && last->stores && markups.stable_store() == last->markups.stable_store() &&
               last->stores->covered == last->covered && last->covered <= stable;
  if (go_on && !markups.same_patches(last->markups)) {
    for (std::size_t k = 0; k < markups.patch_count(); ++k) {
      const auto& [i, m] = markups.patch_at(k);
      if (i >= last->covered) break;
      const auto* tag = std::get_if<RichTextTag>(&m);
      if (!tag || tag->kind != RichTextTagKind::Table) {
        go_on = false;
        break;
      }
    }
  }
  auto out = std::make_shared<RichTextRangeLists>();
  out->markups = markups;
  out->markdown = markdown;
  const std::shared_ptr<const RichTextMarkupStore> store = markups.stable_markup_store();
  if (go_on) {
    out->stores = last->stores;
  } else {
    out->stores = std::make_shared<RichTextPieceStores>();
    out->stores->markup = RichTextPieceStore(store, RichTextPieceStore::List::Markup);
    out->stores->text = RichTextPieceStore(store, RichTextPieceStore::List::Text);
  }
  RichTextPieceStores& stores = *out->stores;
  // A stable markup's pieces are kept by its index in the store; a patched one's as they are.
  const auto patches = markups.patches();
  std::size_t p = 0;
  while (p < patches.size() && patches[p].first < stores.covered) ++p;
  for (std::size_t i = stores.covered; i < std::min(stable, markups.stable_count()); ++i) {
    if (p < patches.size() && patches[p].first == i) {
      const RichTextMarkup& m = patches[p++].second;
      stores.markup.push_of(nullptr, i, m, source);
      stores.text.push_of(nullptr, i, m, source);
      continue;
    }
    const RichTextMarkup m = (*store)[i];
    stores.markup.push_of(store.get(), i, m, source);
    stores.text.push_of(store.get(), i, m, source);
  }
  stores.covered = std::max(stores.covered, stable);
  out->covered = stores.covered;
  std::vector<RichTextPiece> markup_tail, text_tail;
  markups.for_each_after_stable([&](const RichTextMarkup& m) {
    rich_text_markup_pieces(m, markup_tail);
    rich_text_text_pieces(m, source, text_tail);
  });
  const std::shared_ptr<const RichTextPieceStores> held = out->stores;
  out->markup_ranges = std::make_shared<const RichTextPieces>(
      std::shared_ptr<const RichTextPieces::Store>(held, &held->markup), stores.markup.size(), std::move(markup_tail));
  out->text_ranges = std::make_shared<const RichTextPieces>(
      std::shared_ptr<const RichTextPieces::Store>(held, &held->text), stores.text.size(), std::move(text_tail));
  return out;
}

std::shared_ptr<const RichTextRangeLists> rich_text_range_lists_fork(const std::shared_ptr<const RichTextRangeLists>& last) {
  if (!last || !last->stores || last->stores->covered != last->covered) return nullptr;
  auto stores = std::make_shared<RichTextPieceStores>();
  stores->markup = last->stores->markup.fork(last->stores->markup.size());
  stores->text = last->stores->text.fork(last->stores->text.size());
  stores->covered = last->covered;
  auto out = std::make_shared<RichTextRangeLists>(*last);
  out->stores = std::move(stores);
  return out;
}

// ---- blocks far from view ----------------------------------------------------------------------

namespace {

using geometry::Pixels;

bool g_build_every_block = false;

// A top-level block in a column box of its own (so its margins lie inside), or, with no child,
// the box of a run of left-out blocks at the height they had.
struct RichTextBlockBox {
  using RequestLayoutState = std::monostate;
  using PrepaintState = std::monostate;

  std::shared_ptr<RichTextBlocks> blocks;
  std::size_t first_record = 0, end_record = 0;
  bool rows = false;  // the records are a table's rows
  std::optional<zazi::AnyElement> child;
  Pixels height{0};

  RichTextBlockRecords& records() const { return rows ? blocks->rows : blocks->records; }

  std::optional<zazi::ElementId> id() const { return std::nullopt; }

  std::pair<zazi::LayoutId, std::monostate> request_layout(const std::optional<zazi::UniqueElementId>&,
                                                           zazi::Window& window, zazi::App& app) {
    zazi::Style style = zazi::style_default();
    style.display = zazi::Display::Flex;
    style.flex_direction = zazi::FlexDirection::Column;
    style.flex_shrink = 0.0f;
    zazi::LayoutId id;
    if (!child) {
      style.size.height = geometry::Length(height);
      id = window.request_layout(style, {});
    } else {
      const zazi::LayoutId child_id = child->request_layout(window, app);
      id = window.request_layout(style, std::span(&child_id, 1));
    }
    blocks->layouts.push_back({rows, first_record, end_record, id});
    return {id, {}};
  }
  std::monostate prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<Pixels> bounds,
                          std::monostate&, zazi::Window& window, zazi::App& app) {
    // Absolute here; the element's prepaint makes them offsets from its top.
    RichTextBlockRecords& records = this->records();
    if (child) {
      RichTextBlockRecord& r = records[first_record];
      r.top = bounds.origin.y;
      r.bottom = bounds.origin.y + bounds.size.height;
      child->prepaint(window, app);
    } else {
      // The run's records still hold the last frame's offsets: they keep them from the box's top.
      const Pixels from = records[first_record].top;
      for (std::size_t k = first_record; k < end_record; ++k) {
        RichTextBlockRecord& r = records[k];
        r.top = bounds.origin.y + (r.top - from);
        r.bottom = bounds.origin.y + (r.bottom - from);
      }
    }
    return {};
  }
  void paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<Pixels>, std::monostate&, std::monostate&,
             zazi::Window& window, zazi::App& app) {
    if (child) child->paint(window, app);
  }
};

}  // namespace

void rich_text_build_every_block(bool every) { g_build_every_block = every; }

bool rich_text_block_kind(RichTextTagKind kind) {
  switch (kind) {
    case RichTextTagKind::Paragraph:
    case RichTextTagKind::Heading:
    case RichTextTagKind::CodeBlock:
    case RichTextTagKind::List:
    case RichTextTagKind::Blockquote:
    case RichTextTagKind::Table: return true;
    default: return false;
  }
}

RichTextBlockPlan::RichTextBlockPlan(std::shared_ptr<const RichTextBlocks> last, const RichTextMarkups& markups,
                                     RichTextStyleCallback style, std::optional<RichTextBand> band,
                                     std::optional<Pixels> width)
    : blocks(std::make_shared<RichTextBlocks>()) {
  blocks->markups = markups;
  blocks->style = style;
  // Only a frame that placed its blocks, over markups known the same and the same style, tells
  // where they lie.
  if (g_build_every_block || !last || !last->placed || last->style != style) return;
  if (markups.size() > std::numeric_limits<std::uint32_t>::max()) return;
  width_ = width.value_or(last->width);
  resizing_ = width_ != last->width || last->width_changed;
  const RichTextMarkups& before = last->markups;
  std::size_t same = 0;  // the markups of both lists known the same
  if (before.stable_store() == markups.stable_store()) {
    if (markups.stable_store()) same = std::min(before.stable_count(), markups.stable_count());
    if (before.stable_count() == markups.stable_count() && markups.tail_store() &&
        before.tail_store() == markups.tail_store() && markups.tail_size() >= 2) {
      same = markups.stable_count() + markups.tail_size() - 2;
    }
  }
  // With no markup known the same nothing is left out at the height it had, but rows that no
  // frame laid out are still placed by guess from the last frame (a worker's first conversion).
  last_ = std::move(last);
  stable_limit_ = same;
  const RichTextBand around = band.value_or(RichTextBand{last_->visible_top, last_->visible_bottom});
  const Pixels margin = std::max(Pixels(1024.0f), around.bottom - around.top);
  low_ = block_low_ = around.top - margin;
  high_ = block_high_ = around.bottom + margin;
  for (const RichTextBlockRecord& r : last_->records) old_end_ = std::max(old_end_, r.bottom);
  // A guess for rows never laid out: what those laid out took on average, else a line's worth.
  Pixels rows_height{0};
  std::size_t measured = 0;
  for (const RichTextBlockRecord& r : last_->rows) {
    if (r.estimated) continue;
    rows_height = rows_height + (r.bottom - r.top);
    ++measured;
  }
  row_height_ = measured ? rows_height / static_cast<float>(measured) : Pixels(28.0f);
  // A guess for blocks never laid out: what a markup of those laid out took.
  double blocks_height = 0, blocks_markups = 0;
  for (const RichTextBlockRecord& r : last_->records) {
    if (r.estimated) continue;
    // Each height as it would be at this width (a line's height times lines scaling with 1/width).
    const double scale = r.width > Pixels(0) && width_ > Pixels(0) ? (r.width / width_) : 1.0;
    blocks_height += static_cast<double>((r.bottom - r.top).value) * scale;
    blocks_markups += static_cast<double>(r.last - r.first + 1);
  }
  markup_height_ = blocks_markups > 0 ? blocks_height / blocks_markups : 2.0;
  // The last frame showed the text's end, which a growing text's view follows (a reply in a
  // thread): what lies far above the new end is left out by guess too, since what the end shows
  // does not depend on the heights above it. Where each block ends, by the same guesses.
  const Pixels shown = last_->visible_bottom - last_->visible_top;
  // A build made again at prepaint for a frame whose layout showed the end keeps the guesses far
  // above the band: building them would change nothing the band shows, and cost the whole text.
  keep_guesses_above_ = band && last_->shows_end;
  if (band || old_end_ <= shown || last_->visible_bottom + Pixels(1.0f) < old_end_) return;
  const RichTextBlockRecords& records = last_->records;
  std::size_t cursor = 0;
  Pixels next{0};
  const std::size_t count = markups.size();
  markups.for_each_skipping([&](const RichTextMarkup& m, std::size_t i) -> std::size_t {
    const auto* tag = std::get_if<RichTextTag>(&m);
    if (!tag || !rich_text_block_kind(tag->kind)) return i + 1;
    while (cursor < records.size() && records[cursor].first < i) ++cursor;
    const bool known = cursor < records.size() && records[cursor].first == i;
    const Pixels top = known ? records[cursor].top : next;
    if (known && records[cursor].last < stable_limit_) {
      next = records[cursor].bottom;
      end_guesses_.push_back({i, next});
      return records[cursor].last + 1;
    }
    // A block's end from the markups' kinds: a long table's cells are not unpacked for it. A
    // table the last build recorded, still the same up to a row it recorded, is closed up to that
    // row's end: only what follows is read (a table growing at its end reads its new rows).
    std::size_t closed = i;
    if (known && !last_->rows.empty()) {
      const std::size_t limit = std::min<std::size_t>(stable_limit_, records[cursor].last);
      const auto row = std::partition_point(last_->rows.begin(), last_->rows.end(),
                                            [&](const RichTextBlockRecord& r) { return r.last < limit; });
      if (row != last_->rows.begin() && std::prev(row)->first > i) closed = std::prev(row)->last;
    }
    const std::size_t end = markups.tag_end(i, closed);
    if (end >= count) return count;  // a block still open at the end has no guess
    next = top + (known ? records[cursor].bottom - records[cursor].top : block_guess(i, end));
    end_guesses_.push_back({i, next});
    return end + 1;
  });
  follow_end_ = true;
  far_above_ = next - shown - margin;
  // The band the frame will show is the new end's (for blocks: a table's rows keep the last band's).
  block_low_ = far_above_;
  block_high_ = Pixels(std::numeric_limits<float>::infinity());
}

Pixels RichTextBlockPlan::block_guess(std::size_t first, std::size_t last) const {
  return Pixels(static_cast<float>(markup_height_ * static_cast<double>(last - first + 1)));
}

void RichTextBlockPlan::begin_table(std::size_t first) {
  if (!last_) return;
  // Where the table lay, or, new, where the text ended.
  next_row_top_ = old_end_;
  const RichTextBlockRecords& records = last_->records;
  if (cursor_ < records.size() && records[cursor_].first == first) next_row_top_ = records[cursor_].top;
}

bool RichTextBlockPlan::far_new_row() {
  if (!last_ || row_known_) return false;
  const Pixels top = next_row_top_, bottom = top + row_height_;
  next_row_top_ = bottom;
  return bottom < low_ || top > high_;
}

RichTextBlockRecord RichTextBlockPlan::estimate(std::size_t first, std::size_t last) {
  RichTextBlockRecord r = RichTextBlockRecord::of(first, last, next_row_top_ - row_height_, next_row_top_);
  r.width = width_;
  r.estimated = true;
  return r;
}

const RichTextBlockRecord* RichTextBlockPlan::far_block(std::size_t first) {
  if (!last_) return nullptr;
  const RichTextBlockRecord* far = far_in(last_->records, cursor_, first, true);
  const RichTextBlockRecords& records = last_->records;
  block_first_ = first;
  block_known_ = cursor_ < records.size() && records[cursor_].first == first;
  if (block_known_) {
    block_top_ = records[cursor_].top;
    block_height_ = records[cursor_].bottom - records[cursor_].top;
    block_width_ = records[cursor_].width;
    block_other_width_ = records[cursor_].scaled || records[cursor_].width != width_;
    next_block_top_ = records[cursor_].bottom;
  } else {
    block_top_ = next_block_top_;
  }
  return far;
}

bool RichTextBlockPlan::far_new_block() {
  if (!last_) return false;
  // The resizing rule first: only below the view while the width changes; a known height of
  // another width is laid out anew once it holds.
  if (resizing_) return block_top_ > high_;
  if (block_known_ && block_other_width_) return false;
  if (!follow_end_) return block_top_ > block_high_;
  while (guess_cursor_ < end_guesses_.size() && end_guesses_[guess_cursor_].first < block_first_) ++guess_cursor_;
  return guess_cursor_ < end_guesses_.size() && end_guesses_[guess_cursor_].first == block_first_ &&
         end_guesses_[guess_cursor_].second < far_above_;
}

RichTextBlockRecord RichTextBlockPlan::estimate_block(std::size_t first, std::size_t last) {
  Pixels height = block_known_ ? block_height_ : block_guess(first, last);
  bool scaled = block_known_ && block_other_width_;
  // A height of another width is scaled to this one, and kept marked so that it is laid out anew
  // once the width holds.
  if (block_known_ && width_ > Pixels(0) && block_width_ > Pixels(0) && block_width_ != width_) {
    height = (height * (block_width_ / width_)).round();
  }
  RichTextBlockRecord r = RichTextBlockRecord::of(first, last, block_top_, block_top_ + height);
  r.width = width_;
  r.scaled = scaled;
  r.estimated = true;
  next_block_top_ = r.bottom;
  return r;
}

void RichTextBlockPlan::built_block(std::size_t first, std::size_t last) {
  if (last_ && !block_known_) next_block_top_ = block_top_ + block_guess(first, last);
}

const RichTextBlockRecord* RichTextBlockPlan::far_row(std::size_t first) {
  row_known_ = false;
  if (!last_) return nullptr;
  const RichTextBlockRecords& rows = last_->rows;
  const RichTextBlockRecord* far = far_in(rows, row_cursor_, first, false);
  row_known_ = row_cursor_ < rows.size() && rows[row_cursor_].first == first;
  if (!row_known_) return far;
  const RichTextBlockRecord& r = rows[row_cursor_];
  // A guessed row whose markups may since have changed is guessed again where it lay (its end
  // found anew): its height never depended on them.
  if (!far && r.estimated && r.last >= stable_limit_) {
    row_known_ = false;
    next_row_top_ = r.top;
    return nullptr;
  }
  next_row_top_ = r.bottom;
  return far;
}

const RichTextBlockRecord* RichTextBlockPlan::far_in(const RichTextBlockRecords& records,
                                                     std::size_t& cursor, std::size_t first, bool block) const {
  while (cursor < records.size() && records[cursor].first < first) ++cursor;
  if (cursor == records.size() || records[cursor].first != first) return nullptr;
  const RichTextBlockRecord& r = records[cursor];
  if (r.last >= stable_limit_) return nullptr;
  // While the width changes only blocks below the view's margin are left out: above it, a height
  // of another width (also one of the last frame's, which a first build takes for this one's) would
  // move every block shown. Once the width holds, a height of another width is laid out anew.
  if (resizing_ || r.scaled || r.width != width_) return resizing_ && r.top > high_ ? &r : nullptr;
  const Pixels low = block ? block_low_ : low_, high = block ? block_high_ : high_;
  if (r.bottom >= low && r.top <= high) return nullptr;
  // A block's guessed height stays only below the band, or above a followed end: else it would
  // move what the band shows.
  if (block && r.estimated && r.top <= high && !follow_end_ && !keep_guesses_above_) return nullptr;
  return &r;
}

zazi::AnyElement rich_text_block_box(const std::shared_ptr<RichTextBlocks>& blocks, std::size_t record,
                                     zazi::AnyElement block, bool row) {
  RichTextBlockBox box;
  box.blocks = blocks;
  box.rows = row;
  box.first_record = record;
  box.end_record = record + 1;
  box.child = std::move(block);
  return zazi::into_element(std::move(box));
}

void RichTextLeftOutRun::add(const RichTextBlockRecord& r, Pixels width) {
  RichTextBlockRecords& records = rows_ ? blocks_->rows : blocks_->records;
  if (!open_) {
    open_ = true;
    first_record_ = records.size();
    top_ = at_ = last_bottom_ = r.top;
  }
  // Laid end to end from the run's top, each with the gap it had before it.
  RichTextBlockRecord copy = r;
  copy.left_out = true;
  Pixels height = r.bottom - r.top;
  if (width > Pixels(0) && r.width > Pixels(0) && r.width != width) {
    height = (height * (r.width / width)).round();
    copy.width = width;
    copy.scaled = true;
  }
  copy.top = at_ + (r.top - last_bottom_);
  copy.bottom = copy.top + height;
  last_bottom_ = r.bottom;
  at_ = copy.bottom;
  last_ = r.last;
  records.push_back(copy);
}

zazi::AnyElement RichTextLeftOutRun::take_box() {
  RichTextBlockBox box;
  box.blocks = blocks_;
  box.rows = rows_;
  box.first_record = first_record_;
  box.end_record = box.records().size();
  box.height = at_ - top_;
  open_ = false;
  return zazi::into_element(std::move(box));
}

RichTextBand rich_text_shown_band(geometry::Bounds<Pixels> bounds, const zazi::Window& window) {
  const Pixels top = bounds.origin.y;
  const geometry::Bounds<Pixels> mask = window.content_mask().bounds;
  const Pixels from = std::max(mask.origin.y, top) - top;
  const Pixels to = std::min(mask.origin.y + mask.size.height, top + bounds.size.height) - top;
  return {from, std::max(from, to)};
}

std::optional<Pixels> rich_text_width_guess(const RichTextStateCell& state, const zazi::Window& window) {
  const std::shared_ptr<const RichTextBlocks> last = state->borrow()->blocks;
  if (!last || !last->placed) return std::nullopt;
  return last->width + (window.viewport_size().width - last->viewport_width);
}

bool rich_text_band_shows_end(RichTextBand band, Pixels height) {
  return height > band.bottom - band.top && band.bottom + Pixels(1.0f) >= height;
}

Pixels rich_text_layout_height(zazi::LayoutId id, zazi::Window& window) {
  return window.layout_engine().layout_bounds(id, window.scale_factor()).size.height;
}

void rich_text_find_boxes(const std::shared_ptr<RichTextBlocks>& blocks, zazi::LayoutId root, Pixels width,
                          RichTextBand band, bool resizing, bool shows_end, zazi::Window& window) {
  if (!blocks) return;
  zazi::LayoutEngine& engine = window.layout_engine();
  const float scale = window.scale_factor();
  const Pixels top = engine.layout_bounds(root, scale).origin.y;
  for (const RichTextBlockLayout& l : blocks->layouts) {
    RichTextBlockRecords& records = l.rows ? blocks->rows : blocks->records;
    const geometry::Bounds<Pixels> b = engine.layout_bounds(l.id, scale);
    const Pixels at = b.origin.y - top;
    RichTextBlockRecord& first = records[l.first];
    if (!first.left_out) {
      first.top = at;
      first.bottom = at + b.size.height;
      first.width = width;
      first.scaled = false;
      continue;
    }
    // A run keeps its records' offsets from its top.
    const Pixels by = at - first.top;
    for (std::size_t k = l.first; k < l.end; ++k) {
      records[k].top = records[k].top + by;
      records[k].bottom = records[k].bottom + by;
    }
  }
  blocks->visible_top = band.top;
  blocks->visible_bottom = band.bottom;
  blocks->width = width;
  blocks->width_changed = resizing;
  blocks->shows_end = shows_end;
  blocks->placed = true;
}

bool rich_text_left_out_in(const std::shared_ptr<RichTextBlocks>& blocks, RichTextBand band, Pixels width) {
  if (!blocks) return false;
  for (const auto* records : {&blocks->records, &blocks->rows}) {
    for (const RichTextBlockRecord& r : *records) {
      if (!r.left_out || r.top >= band.bottom) continue;
      if (r.bottom > band.top || r.scaled || r.width != width) return true;
    }
  }
  return false;
}

void rich_text_place_blocks(const RichTextStateCell& state, const std::shared_ptr<RichTextBlocks>& blocks,
                            geometry::Bounds<geometry::Pixels> bounds, zazi::EntityId entity, zazi::Window& window) {
  if (!blocks) return;
  const Pixels top = bounds.origin.y;
  for (auto* records : {&blocks->records, &blocks->rows}) {
    for (RichTextBlockRecord& r : *records) {
      r.top = r.top - top;
      r.bottom = r.bottom - top;
    }
  }
  const RichTextBand shown = rich_text_shown_band(bounds, window);
  blocks->visible_top = shown.top;
  blocks->visible_bottom = shown.bottom;
  blocks->width = bounds.size.width;
  blocks->placed = true;
  bool left_out_in_view = false, other_width = false, again = false;
  for (const auto* records : {&blocks->records, &blocks->rows}) {
    for (const RichTextBlockRecord& r : *records) {
      if (!r.left_out) continue;
      left_out_in_view |= r.bottom > blocks->visible_top && r.top < blocks->visible_bottom;
      other_width |= r.scaled || r.width != blocks->width;
    }
  }
  blocks->viewport_width = window.viewport_size().width;
  {
    auto s = state->borrow_mut();
    blocks->width_changed = s->blocks && s->blocks->width != blocks->width;
    // Markups no frame placed before (a first build, a conversion that landed whole) are built
    // whole where their blocks lie far from the band: the next frame leaves those out, so that the
    // frames after, and the memory, pay only for what is near the view. (Left-out blocks of another
    // width need no rebuild of every block: they are scaled, and laid out anew once the width holds.)
    if (!blocks->width_changed && !(s->blocks && s->blocks->markups.same_list(blocks->markups))) {
      const Pixels margin = std::max(Pixels(1024.0f), blocks->visible_bottom - blocks->visible_top);
      for (const RichTextBlockRecord& r : blocks->records) {
        if (!r.left_out && (r.bottom < blocks->visible_top - margin || r.top > blocks->visible_bottom + margin)) {
          again = true;
          break;
        }
      }
    }
    s->blocks = blocks;
  }
  // A left-out block that came into view is built by the next frame, one of another width's height
  // by the second once the width holds.
  if (left_out_in_view || other_width || again) {
    window.on_next_frame([entity](zazi::Window&, zazi::App& app) { app.notify(entity); });
  }
}

}  // namespace headless
