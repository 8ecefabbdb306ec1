/*
 * Lays out, scrolls and draws a list by building a slice of its rows. request_layout gives the
 * list its box, prepaint measures one row, settles the scroll offset, builds and places the rows
 * in view, and paint draws the rows that prepaint left in Prepainted. The offset lives in a cell
 * owned through interactivity: prepaint reads it, corrects it for a shrunken list or a scroll
 * request, and writes the result back. The render callback therefore runs for measuring as well as
 * for drawing, so one row may be built more than once in a frame.
 */
#include "zazi/elements/uniform_list.h"

namespace zazi {
namespace {

using AS = geometry::AvailableSpace;

// Sizes an inferred list from a row measured beforehand, so measure needs neither the window nor
// the app. Ten rows of 20 px ask for 200 px, but a definite available height of 50 caps that at
// 50.
class InferredListSize final : public MeasureContext {
 public:
  InferredListSize(Size<Pixels> row, std::size_t count) : row_(row), count_(count) {}
  Size<Pixels> measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window*, App*) override {
    // A width fixed by the layout wins, then the definite space on offer; the measured row's own
    // width is the fallback when the space is not definite.
    Pixels width = known.width ? *known.width
                   : available.width.kind == AS::Kind::Definite ? available.width.value
                                                                : row_.width;
    Pixels height = geometry::pixels_times_count(row_.height, count_);
    // A known height replaces the rows' total even when it is larger, while available height can
    // only lower it: three rows of 20 px in 100 px stay at 60.
    if (known.height)
      height = *known.height;
    else if (available.height.kind == AS::Kind::Definite)
      height = geometry::min(height, available.height.value);
    return {width, height};
  }

 private:
  Size<Pixels> row_;
  std::size_t count_;
};

// The ancestors' clip in logical pixels.
geometry::Bounds<Pixels> content_mask_pixels(const Window& window) {
  const ContentMask mask = window.content_mask();
  return {{Pixels(mask.bounds.origin.x.value), Pixels(mask.bounds.origin.y.value)},
          {Pixels(mask.bounds.size.width.value), Pixels(mask.bounds.size.height.value)}};
}

}  // namespace

UniformList uniform_list(ElementId id, std::size_t item_count, UniformList::RenderItems render_items) {
  UniformList list;
  list.interactivity.element_id = std::move(id);
  // Set on the base style before the caller sees the list, so a later style() call can still
  // override it.
  list.interactivity.base_style.overflow.y = Overflow::Scroll;
  list.item_count = item_count;
  // Held by shared pointer, so copies of the list share one callback and its captured state.
  list.render_items = std::make_shared<UniformList::RenderItems>(std::move(render_items));
  return list;
}

Size<Pixels> UniformList::measure_item(Window& window, App& app) const {
  // An empty list must leave here: item_count - 1 below would wrap around to a huge index.
  if (item_count == 0) return {};
  // An index past the end falls back to the last row, so 12 in a list of 10 measures row 9.
  const std::size_t index = std::min(item_count - 1, item_to_measure_index);
  std::vector<AnyElement> rows = (*render_items)(index, index + 1, window, app);
  if (rows.empty()) return {};
  return measure_element(rows.back(), {AS::min_content(), AS::min_content()}, window, app);
}

std::pair<LayoutId, std::monostate> UniformList::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                                App& app) {
  // Only an inferred size needs a row measured here; prepaint measures one for the offsets anyway.
  const Size<Pixels> row = sizing_behavior == ListSizingBehavior::Auto ? Size<Pixels>{} : measure_item(window, app);
  LayoutId id = interactivity_request_layout(interactivity, window, app, [&](const Style& style, Window& w) {
    if (sizing_behavior == ListSizingBehavior::Auto) return w.request_layout(style, {});
    // The row size and the count are copied into the context, so it holds no reference to this
    // list.
    return w.request_measured_layout(style, std::make_unique<InferredListSize>(row, item_count));
  });
  return {id, {}};
}

UniformList::Prepainted UniformList::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds,
                                              std::monostate&, Window& window, App& app) {
  Prepainted out;
  const Style style = compute_style(interactivity, nullptr, nullptr, window, app);
  const auto border = geometry::to_pixels(style.border_widths, window.rem_size());
  const geometry::Size<geometry::FixedLength> base{geometry::FixedLength(bounds.size.width),
                                                   geometry::FixedLength(bounds.size.height)};
  const auto padding = geometry::resolve_edges(style.padding, base, window.rem_size());
  // Side padding is taken out of this area, but top and bottom padding are not. Those two are
  // added to the content height and the top one to each row's position, so they scroll along with
  // the rows.
  const Bounds<Pixels> padded{{bounds.origin.x + border.left + padding.left, bounds.origin.y + border.top},
                              {bounds.size.width - border.left - padding.left - border.right - padding.right,
                               bounds.size.height - border.top - border.bottom}};
  const Size<Pixels> row = measure_item(window, app);
  const Pixels h = row.height;
  // Ten rows of 20 px with 5 px of padding above and below make 210 px of content.
  const Size<Pixels> content{scrolls_horizontally ? geometry::max(padded.size.width, row.width) : padded.size.width,
                             geometry::pixels_times_count(h, item_count) + padding.top + padding.bottom};
  // The closure below reads and writes the offset through this cell, so a missing one stops the
  // program before a pending request is taken.
  if (!interactivity.scroll_offset) xstd::fatal("called `Option::unwrap()` on a `None` value: scroll offset");
  std::optional<UniformListScrollRequest> request;
  bool y_flipped = false;
  if (scroll_handle) {
    // This borrow ends with the block, before the rows in view are built, so it is not held while
    // that callback runs.
    auto s = (*scroll_handle)->borrow_mut();
    // The item field receives the size of the padded area, not the size of one row.
    s->last_item_size = UniformListScrollState::LastSize{padded.size, content};
    // Taking the request out makes it act once; left in place, it would pull the list back on the
    // next frame after the user scrolled away.
    request = std::exchange(s->pending_request, std::nullopt);
    y_flipped = s->y_flipped;
  }
  OffsetCell cell = interactivity.scroll_offset;
  out.hitbox = interactivity_prepaint(
      interactivity, bounds, content, window, app,
      [&](const Style&, Point<Pixels> offset, const std::optional<Hitbox>&, Window& w) {
        if (item_count == 0) return;
        Pixels x = offset.x, y = offset.y;
        // The offset at which the end of the content meets the bottom of the area: 50 px over 200
        // px of content gives -150. If rows were removed while the offset was -180, it is pulled
        // back to -150 and stored.
        const Pixels min = padded.size.height - content.height;
        if (!y.is_zero() && y < min) {
          y = min;
          cell->borrow_mut()->y = y;
        }
        if (scrolls_horizontally && !x.is_zero() &&
            content.width + padding.left + padding.right <= padded.size.width) {
          x = Pixels(0.0f);
          cell->borrow_mut()->x = x;
        }
        // Runs after the corrections above, so the request starts from the adjusted offset. Both
        // coordinates are then read back, because the range and the row origins below use the
        // local copies.
        if (request) {
          cell->borrow_mut()->y = uniform_scroll_to_row(*request, y_flipped, item_count, y, h, padding.top,
                                                        padding.bottom, padded.size.height, content.height);
          x = cell->borrow()->x;
          y = cell->borrow()->y;
        }
        const geometry::Bounds<Pixels> clip = content_mask_pixels(w);
        // First cut by the scroll offset, then by the ancestors' clip, which is shifted from
        // window coordinates to the top of the padded area. A 50 px list in a 30 px window goes
        // from rows 0 to 3 down to 0 to 2.
        const RowRange visible = uniform_rows_in_band(
            uniform_visible_rows(y, h, padding.top, padded.size.height, item_count), y, h, padding.top,
            clip.origin.y - padded.origin.y, clip.origin.y + clip.size.height - padded.origin.y);
        // Flipped, slot 0 shows the last item. For slots 0 to 3 of 10 the callback is asked for 7
        // to 10, and the reversal puts item 9 on top, so out.rows[k] belongs to slot visible.start
        // + k in both branches.
        if (y_flipped) {
          const RowRange asked = uniform_flipped_rows(visible, item_count);
          out.rows = (*render_items)(asked.start, asked.end, w, app);
          std::reverse(out.rows.begin(), out.rows.end());
        } else {
          out.rows = (*render_items)(visible.start, visible.end, w, app);
        }
        const Pixels extra_x = scrolls_horizontally ? padding.left : Pixels(0.0f);
        // A row moved left by the scroll is widened by the same distance so that it still spans
        // the view: 100 px scrolled by -30 gives 130.
        const Pixels row_width = scrolls_horizontally ? padded.size.width + x.abs() : padded.size.width;
        // The mask is the outer bounds rather than the padded area, so rows passing through the
        // top or bottom padding are still drawn.
        w.with_content_mask(ContentMask{bounds}, [&](Window& inner) {
          // Runs over the rows actually returned, so a callback that gives fewer than asked leaves
          // the remaining slots blank.
          for (std::size_t k = 0; k < out.rows.size(); ++k) {
            // Each position comes from the slot number, not from the row before it: slot 1 at
            // offset -30 with 20 px rows starts at -10.
            const Point<Pixels> origin{padded.origin.x + x + extra_x,
                                       padded.origin.y + geometry::pixels_times_count(h, visible.start + k) + y +
                                           padding.top};
            measure_element(out.rows[k], {AS::definite(row_width), AS::definite(h)}, inner, app);
            out.rows[k].prepaint_at(origin, inner, app);
          }
        });
      });
  return out;
}

void UniformList::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                        Prepainted& state, Window& window, App& app) {
  // The rows were placed in prepaint, so they are drawn as they stand, from the top slot down.
  interactivity_paint(interactivity, bounds, state.hitbox, window, app, [&](const Style&, Window& w) {
    for (AnyElement& row : state.rows) row.paint(w, app);
  });
}

}  // namespace zazi
