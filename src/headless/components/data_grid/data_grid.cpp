// The grid's creation, its render (head, rows or the empty content, the bounds reporter, the two
// scrollbars over everything) and the updates that store what its frames report.
#include "headless/components/data_grid/data_grid.h"

#include <algorithm>
#include <utility>

#include "headless/style_builders.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/elements/callback_element.h"
#include "zazi/window/drag.h"

namespace headless {
namespace {

// Shared by the level test and the log call in render, so both refer to the same target.
constexpr const char kDataGrid[] = "headless::components::data_grid::data_grid";

using geometry::fraction_length;

void fill_parent(zazi::StyleRefinement& s) {
  s.size.width = fraction_length(1.0f);
  s.size.height = fraction_length(1.0f);
}

// The callbacks a new grid starts with.
std::shared_ptr<const RenderEmpty> default_render_empty() {
  return render_empty_of([](zazi::Window&, zazi::App&) { return center_row(zazi::div().style(fill_parent)); });
}
std::shared_ptr<const RenderRow> default_render_row() {
  // The row number is part of the element id, which keeps the ids of sibling rows distinct.
  return render_row_of([](std::size_t row, zazi::Window&, zazi::App&) {
    return zazi::div().with_id(zazi::ElementId::from(zazi::ElementIdNamedInteger{"Row", row}));
  });
}
std::shared_ptr<const RenderHeadCell> default_render_head_cell() {
  return render_head_cell_of(
      [](zazi::Div cell, const Column& column, zazi::Window&, zazi::App&) { return std::move(cell).child(column.name); });
}
std::shared_ptr<const RenderCell> default_render_cell() {
  // Hands the prepared box back unchanged, so body cells stay blank until the owner sets
  // render_cell.
  return render_cell_of([](zazi::Div cell, std::size_t, const Column&, zazi::Window&, zazi::App&) { return cell; });
}

// Every column's record, in column order.
std::vector<Column> read_columns(const zazi::Entity<ColumnList>& columns, zazi::App& app) {
  // Copies the records rather than keeping references, so a column updated later in the frame does
  // not change what the frame is built from.
  std::vector<Column> out;
  const ColumnList& list = columns.read(app);
  out.reserve(list.size());
  for (const zazi::Entity<Column>& column : list) out.push_back(column.read(app));
  return out;
}

}  // namespace

Pixels data_grid_row_height(const DataGridState& state) {
  switch (state.size) {
    case 1:
      return Pixels(30.0f);
    case 2:
      return Pixels(32.0f);
    case 3:
      return Pixels(40.0f);
    default:
      return Pixels(26.0f);
  }
}

zazi::Div render_data_grid_cell(Pixels width) {
  // Styled in place: a Div is large, and every visible cell of every frame starts here.
  zazi::Div cell;
  zazi::StyleRefinement& s = cell.interactivity.base_style;
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.size.width = geometry::Length(width);
  s.size.height = fraction_length(1.0f);
  s.overflow.x = geometry::Overflow::Hidden;
  s.overflow.y = geometry::Overflow::Hidden;
  // The text refinement is optional and is created only when absent, since emplace would replace
  // one that is already there.
  if (!s.text) s.text.emplace();
  s.text->white_space = zazi::WhiteSpace::Nowrap;
  return cell;
}

// Fills the state completely before moving it into the shared cell, then attaches the observer
// that numbers columns. The columns start as an empty list, so nothing is numbered until
// set_data_grid_columns replaces it and notifies.
zazi::Entity<DataGrid> new_data_grid(zazi::App& app) {
  return app.new_entity<DataGrid>([&](zazi::Context<DataGrid>& cx) {
    DataGridState s(zazi::new_focus_handle(app));
    s.columns = app.new_entity<ColumnList>([](zazi::Context<ColumnList>&) { return ColumnList{}; });
    s.row_scroll_handle = zazi::new_uniform_list_scroll_handle();
    // The vertical bar follows the row list's own scroll handle, while the horizontal one follows
    // the handle shared by the head and the rows. The row handle must therefore exist before this
    // line.
    s.vertical_scrollbar = zazi::new_scrollbar_state(s.row_scroll_handle->borrow()->base_handle.as_source());
    s.vertical_scrollbar.entity = cx.entity_id();
    s.horizontal_scrollbar = zazi::new_scrollbar_state(s.horizontal_scroll_handle.as_source());
    s.horizontal_scrollbar.entity = cx.entity_id();
    s.render_empty = default_render_empty();
    // Zero rows sends render down its empty-content branch until the owner supplies a count.
    s.row_count = row_count_of([](zazi::App&) { return std::size_t{0}; });
    s.render_row = default_render_row();
    s.render_head_cell = default_render_head_cell();
    s.render_cell = default_render_cell();
    zazi::SharedCell<DataGridState> cell = zazi::new_cell(std::move(s));
    // The subscription is stored in this same state, so a strong pointer captured by its callback
    // could keep the state alive through its own observer.
    std::weak_ptr<xstd::RefCell<DataGridState>> weak_state = cell;
    // Copies the handle out so that the shared borrow ends here, before the next statement borrows
    // the state mutably.
    zazi::Entity<ColumnList> columns = cell->borrow()->columns;
    cell->borrow_mut()->columns_subscription =
        app.observe_entity_id(columns.entity_id(), [weak = columns.downgrade(), weak_state](zazi::App& a) -> bool {
          auto list = weak.upgrade();
          auto state = weak_state.lock();
          if (!list || !state) return false;
          reindex_columns(list->read(a), a);
          // The right side is evaluated first, so the mutable borrow begins only after the list
          // has been read. The assignment replaces the subscriptions of the previous list, which
          // may name columns no longer shown.
          state->borrow_mut()->column_subscriptions = observe_column_pins(*list, a);
          return true;
        });
    return DataGrid{std::move(cell)};
  });
}

// Callers must have released any borrow from data_grid_state_mut, because this borrows the state
// and the list's observer later borrows it mutably.
void set_data_grid_columns(const DataGrid& grid, zazi::App& app, std::vector<zazi::Entity<Column>> columns) {
  zazi::Entity<ColumnList> list = grid.state->borrow()->columns;
  list.update(app, [&](ColumnList& l, zazi::Context<ColumnList>& cx) {
    l = std::move(columns);
    // This wakes the observer set up in new_data_grid; without it the new columns would keep their
    // old numbers and have no pin observers.
    cx.notify();
  });
}

void set_column_width_range(DataGridState& state, Pixels min, Pixels max) {
  // Checked before either limit is stored. Equal limits pass and leave a single permitted width.
  if (min > max) xstd::fatal("assertion failed: min <= max");
  state.min_column_width = min;
  state.max_column_width = max;
}

// For a pinned column followed by two unpinned ones, ix becomes 0, 1, 2 and non_pinned_ix becomes
// none, 0, 1. A column listed twice keeps the numbers of its last position.
void reindex_columns(const ColumnList& columns, zazi::App& app) {
  const ColumnList handles = columns;  // the list may change while its columns update
  std::size_t unpinned = 0;
  for (std::size_t n = 0; n < handles.size(); ++n) {
    handles[n].update(app, [&](Column& c, zazi::Context<Column>&) {
      c.ix = n;
      // The counter advances only in the unpinned branch, so the slots have no gaps. The update
      // sends no notify of its own, so numbering does not itself call for another round of pin
      // observers.
      c.non_pinned_ix = c.is_pinned ? std::nullopt : std::optional<std::size_t>(unpinned++);
    });
  }
}

// The callbacks hold weak handles, so observing a column keeps neither it nor the list alive. The
// caller must keep the returned subscriptions; new_data_grid's observer stores them in the grid
// state.
std::vector<zazi::Subscription> observe_column_pins(const zazi::Entity<ColumnList>& list, zazi::App& app) {
  std::vector<zazi::Subscription> out;
  for (const zazi::Entity<Column>& column : list.read(app)) {
    out.push_back(app.observe_entity_id(
        column.entity_id(), [weak_list = list.downgrade(), weak = column.downgrade()](zazi::App& a) -> bool {
          auto l = weak_list.upgrade();
          auto c = weak.upgrade();
          if (!l || !c) return false;
          // Numbered while unpinned and pinned since, or the other way round.
          const Column& now = c->read(a);
          // A correctly numbered column is either pinned or has a slot, so equal values mean stale
          // numbers: pinned with slot 2 gives true == true. Numbering makes the two differ again,
          // so a notification about anything else, such as a width, skips the work.
          if (now.is_pinned == now.non_pinned_ix.has_value()) reindex_columns(l->read(a), a);
          return true;
        }));
  }
  return out;
}

void report_column_widths(const DataGrid& grid, zazi::Context<DataGrid>& cx) {
  if (!grid.state->borrow()->widths_pending) return;
  // Cleared before the event goes out, so one resize is reported once and a later plain click
  // emits nothing. Each borrow ends with its statement, which leaves the state free when the event
  // is emitted.
  grid.state->borrow_mut()->widths_pending = false;
  const zazi::Entity<ColumnList> columns = grid.state->borrow()->columns;
  DataGridEvent event;
  for (const zazi::Entity<Column>& column : columns.read(cx)) event.column_widths.push_back(column.read(cx).width);
  cx.emit(std::move(event));
  cx.notify();
}

void store_visible_range(ItemRange& stored, ItemRange range) {
  // Tests the order before subtracting, as an unsigned difference would wrap for a reversed range.
  // With 0 to 10 stored, a report of 4 to 5 has length 1 and is dropped, while 4 to 12 replaces
  // it.
  const std::size_t length = range.end > range.start ? range.end - range.start : 0;
  if (length >= 2 && !(range == stored)) stored = range;
}

// Stores without notifying: render's callback element calls this every frame, and a notify here
// could ask for yet another frame each time.
void store_grid_bounds(const DataGrid& grid, Bounds<Pixels> bounds) { grid.state->borrow_mut()->bounds = bounds; }

void store_head_bounds(const DataGrid& grid, Bounds<Pixels> bounds) { grid.state->borrow_mut()->head_bounds = bounds; }

void store_column_bounds(const DataGrid& grid, std::size_t ix, Bounds<Pixels> bounds, zazi::App& app) {
  const zazi::Entity<ColumnList> columns = grid.state->borrow()->columns;
  const ColumnList& list = columns.read(app);
  // The index comes from the caller and the list may have shrunk since it was taken.
  if (ix >= list.size()) return;
  // Copies the handle out of the list, so the update does not depend on a reference into the list
  // entity.
  const zazi::Entity<Column> column = list[ix];
  column.update(app, [&](Column& c, zazi::Context<Column>&) { c.bounds = bounds; });
}

void store_columns_bounds(const DataGrid& grid, const std::vector<std::size_t>& ixs,
                          const std::vector<Bounds<Pixels>>& bounds, zazi::App& app) {
  const zazi::Entity<ColumnList> columns = grid.state->borrow()->columns;
  const ColumnList list = columns.read(app);  // the handles, as the list may change while its columns update
  const std::size_t n = std::min(ixs.size(), bounds.size());
  for (std::size_t k = 0; k < n; ++k) {
    // Skips just this pair, so later ones are still stored. With three columns and ixs of 1, 7 and
    // 2, columns 1 and 2 get their bounds and 7 is passed over.
    if (ixs[k] >= list.size()) continue;
    list[ixs[k]].update(app, [&](Column& c, zazi::Context<Column>&) { c.bounds = bounds[k]; });
  }
}

zazi::AnyElement ColumnResizeDrag::render(zazi::Window&, zazi::Context<ColumnResizeDrag>&) {
  return zazi::into_element(zazi::Empty{});
}

// The shared borrow taken first lasts until the return, so the callbacks run from here, such as
// row_count, style_fn and render_empty, must not borrow the grid state mutably. Updates that do so
// are placed in closures that run after the tree is built.
zazi::AnyElement DataGrid::render(zazi::Window& window, zazi::Context<DataGrid>& cx) {
  const auto s = state->borrow();
  const std::size_t row_count = (*s->row_count)(cx);
  // Works on a copy, so what style_fn changes does not pile up from frame to frame.
  zazi::StyleRefinement style = s->style;
  if (s->style_fn) (*s->style_fn)(style);
  // These copies are what the whole frame uses.
  const auto columns = std::make_shared<const std::vector<Column>>(read_columns(s->columns, cx));
  // Negative zero leaves every float unchanged when added to it, its sign included. Pinned widths
  // of 50 and 120 give 170; with no pinned column the sum stays -0.0, which compares equal to
  // zero.
  Pixels pinned_width(-0.0f);
  for (const Column& c : *columns) {
    if (c.is_pinned) pinned_width += c.width;
  }
  // The level is tested first so that the message is not put together on frames where debug
  // logging is off.
  if (xlog::enabled(xlog::Level::Debug, kDataGrid)) {
    XLOG_DEBUG(kDataGrid, xstd::str("row_count=", row_count, ", column_count=", columns->size(),
                                    " pinned_width=", geometry::to_string(pinned_width)));
  }
  const Pixels row_height = data_grid_row_height(*s);
  // Captured by the drag handler instead of a strong handle, so the element tree does not keep the
  // grid alive through it.
  const zazi::WeakEntity<DataGrid> weak = cx.weak_entity();

  // A flex column, so that the rows take what the head leaves of the grid's height.
  zazi::Div root = zazi::div()
                       .style([](zazi::StyleRefinement& r) {
                         // These defaults come before the grid's own style is refined over them,
                         // so a field set in that style wins.
                         fill_parent(r);
                         r.overflow.x = geometry::Overflow::Hidden;
                         r.overflow.y = geometry::Overflow::Hidden;
                         r.display = zazi::Display::Flex;
                         r.flex_direction = zazi::FlexDirection::Column;
                       })
                       .style([&](zazi::StyleRefinement& r) { zazi::refine_style(r, style); })
                       .key_context("DataGrid")
                       .with_id("DataGrid")
                       .track_focus(s->focus_handle)
                       .on_drag_move<ColumnResizeDrag>([weak](const zazi::DragMoveEvent& e, zazi::Window&, zazi::App& app) {
                         auto grid = weak.upgrade();
                         if (!grid) return;
                         app.update_entity(*grid, [&](DataGrid& g, zazi::Context<DataGrid>& gcx) {
                           on_column_resize_drag_move(g, e, gcx);
                         });
                       });
  // The head must be added before the rows, since the order of children in a flex column is their
  // order from top to bottom.
  root = std::move(root).child(render_data_grid_head_row(*s, columns, window, cx));
  if (row_count != 0) {
    root = std::move(root).child(render_data_grid_rows(*s, row_count, cx));
  } else {
    root = std::move(root).child(zazi::div().child((*s->render_empty)(window, cx)));
  }
  // Reports the grid's bounds each frame and ends a resize at the left release, wherever it is.
  root = std::move(root).child(zazi::callback_element(
      zazi::StyleRefinement{},
      [grid = cx.entity()](Bounds<Pixels> bounds, zazi::Window&, zazi::App& app) {
        app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>&) { store_grid_bounds(g, bounds); });
        // The second callback receives this as weak_grid, so the mouse listener it registers holds
        // no strong reference to the grid.
        return grid.downgrade();
      },
      [](Bounds<Pixels>, zazi::WeakEntity<DataGrid>& weak_grid, zazi::Window& w, zazi::App&) {
        w.on_mouse_event<zazi::MouseUpEvent>([weak_grid](const zazi::MouseUpEvent& e, zazi::DispatchPhase phase,
                                                         zazi::Window&, zazi::App& app) {
          // A listener is called in both dispatch phases; taking only the capture phase handles a
          // release once, and before elements that might stop it while it bubbles.
          if (phase != zazi::DispatchPhase::Capture || e.button != zazi::MouseButton::Left) return;
          auto grid = weak_grid.upgrade();
          if (!grid) return;
          // Runs for every left release in the window, but report_column_widths returns at once
          // unless a resize has left widths pending.
          app.update_entity(*grid, [](DataGrid& g, zazi::Context<DataGrid>& gcx) { report_column_widths(g, gcx); });
        });
      }));
  // Added last so that the scrollbars lie over the head and rows. Absolute positioning takes the
  // layer out of the flex column, so it uses none of the height the rows need.
  root = std::move(root).child(zazi::div()
                                   .style([](zazi::StyleRefinement& o) {
                                     o.position = zazi::Position::Absolute;
                                     o.inset.top = geometry::Length(Pixels(0.0f));
                                     o.inset.left = geometry::Length(Pixels(0.0f));
                                     fill_parent(o);
                                   })
                                   .child(render_data_grid_horizontal_scrollbar(pinned_width, s->horizontal_scrollbar))
                                   .child(render_data_grid_vertical_scrollbar(row_height, s->vertical_scrollbar)));
  return zazi::into_element(std::move(root));
}

}  // namespace headless
