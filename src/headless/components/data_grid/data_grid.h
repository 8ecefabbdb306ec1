#pragma once
// DataGrid: the unstyled table of the components — a fixed head row, rows of one height of which
// only those in view are built, columns pinned at the left edge while the others scroll sideways
// (the head's "NonPinned" group and every row's cells follow one scroll handle), columns resized
// by dragging the border of their head cell, and two overlay scrollbars. It holds no data: the
// owner supplies the row count and the callbacks that fill rows and cells, a themed set the styles.
// When a drag has changed widths, the release of the left button emits one DataGridEvent with every
// column's width in column order.
//
//   auto grid = headless::new_data_grid(app);
//   {
//     auto s = headless::data_grid_state_mut(grid.read(app));
//     s->row_count = headless::row_count_of([](zazi::App&) { return std::size_t{100'000}; });
//     s->render_cell = headless::render_cell_of([](zazi::Div cell, std::size_t row, const headless::Column& c,
//                                                  zazi::Window&, zazi::App&) { return std::move(cell).child(...); });
//   }
//   headless::set_data_grid_columns(grid.read(app), app, {app.new_entity<headless::Column>(...), ...});
//   cx.subscribe(grid, [](Owner& o, auto, const headless::DataGridEvent& e, auto&) { o.save(e.column_widths); });
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/data_grid/column.h"
#include "headless/components/virtual_list/virtual_list.h"
#include "headless/events.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/elements/scrollbar_state.h"
#include "zazi/elements/uniform_list.h"
#include "zazi/input/focus.h"

namespace headless {

using RenderEmpty = std::function<zazi::Div(zazi::Window&, zazi::App&)>;
using RowCount = std::function<std::size_t(zazi::App&)>;
using RenderRow = std::function<zazi::Div(std::size_t row, zazi::Window&, zazi::App&)>;
using RenderHeadCell = std::function<zazi::Div(zazi::Div cell, const Column&, zazi::Window&, zazi::App&)>;
using RenderCell = std::function<zazi::Div(zazi::Div cell, std::size_t row, const Column&, zazi::Window&, zazi::App&)>;

template <class F>
std::shared_ptr<const RowCount> row_count_of(F f) {
  return std::make_shared<const RowCount>(std::move(f));
}
template <class F>
std::shared_ptr<const RenderCell> render_cell_of(F f) {
  return std::make_shared<const RenderCell>(std::move(f));
}
template <class F>
std::shared_ptr<const RenderHeadCell> render_head_cell_of(F f) {
  return std::make_shared<const RenderHeadCell>(std::move(f));
}
template <class F>
std::shared_ptr<const RenderRow> render_row_of(F f) {
  return std::make_shared<const RenderRow>(std::move(f));
}
template <class F>
std::shared_ptr<const RenderEmpty> render_empty_of(F f) {
  return std::make_shared<const RenderEmpty>(std::move(f));
}

// The frame's copies of the columns, shared by every row built from them, and for each unpinned
// slot the position of its column (none when no unpinned column carries that index).
struct FrameColumns {
  std::vector<Column> columns;
  std::vector<std::optional<std::size_t>> by_non_pinned_ix;
};

struct DataGridState {
  explicit DataGridState(zazi::FocusHandle focus) : focus_handle(std::move(focus)) {}

  bool widths_pending = false;  // a resize changed a width that the next left release reports
  zazi::StyleRefinement style;
  std::optional<zazi::StyleRefinement> head_row_style;
  std::optional<zazi::StyleRefinement> head_cell_style;
  std::optional<zazi::StyleRefinement> row_style;
  std::optional<zazi::StyleRefinement> cell_style;
  zazi::FocusHandle focus_handle;
  zazi::Entity<ColumnList> columns;
  zazi::ScrollbarState vertical_scrollbar;
  zazi::UniformListScrollHandle row_scroll_handle;
  zazi::ScrollbarState horizontal_scrollbar;
  zazi::ScrollHandle horizontal_scroll_handle;  // the head's unpinned group and every row's
  std::shared_ptr<const RenderEmpty> render_empty;
  std::shared_ptr<const RowCount> row_count;  // called once per render
  std::shared_ptr<const RenderRow> render_row;
  std::shared_ptr<const RenderHeadCell> render_head_cell;
  std::shared_ptr<const RenderCell> render_cell;
  Bounds<Pixels> bounds;  // the grid's, at the last prepaint
  ItemRange visible_rows;
  ItemRange visible_columns;  // unpinned slots
  Bounds<Pixels> head_bounds;
  std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>> style_fn;  // on a copy of style
  zazi::Subscription columns_subscription;
  std::vector<zazi::Subscription> column_subscriptions;  // one per listed column: its pin
  Pixels min_column_width{10.0f};  // set both through set_column_width_range
  Pixels max_column_width{1200.0f};
  std::uint8_t size = 2;  // row and head height: 26, 30, 32 or 40 px for 0 to 3, 26 for any other
  // The unpinned slot sizes of the last frame, kept while the widths and the height stay.
  ItemSizes non_pinned_sizes;
};

struct DataGrid {
  zazi::SharedCell<DataGridState> state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<DataGrid>& cx);
};

// The value of a column-resize drag: the grid whose head started it and the column as it was
// rendered then. Its view, drawn under the pointer, draws nothing.
struct ColumnResizeDrag {
  zazi::EntityId data_grid_id;
  Column column;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ColumnResizeDrag>& cx);
};

zazi::Entity<DataGrid> new_data_grid(zazi::App& app);

inline xstd::RefMut<DataGridState> data_grid_state_mut(const DataGrid& grid) { return grid.state->borrow_mut(); }

// Replaces the column list; the grid numbers the columns when the list entity notifies, and again
// whenever a listed column's pin changes.
void set_data_grid_columns(const DataGrid& grid, zazi::App& app, std::vector<zazi::Entity<Column>> columns);

// min > max stops the program ("assertion failed: min <= max").
void set_column_width_range(DataGridState& state, Pixels min, Pixels max);

Pixels data_grid_row_height(const DataGridState& state);

// The box around every head and body cell before its callback fills it: a centred flex row of
// `width`, full height, that hides what overflows and keeps its text on one line.
zazi::Div render_data_grid_cell(Pixels width);

// ---- the grid's updates (each runs inside an update of its entity) ----------------------------

// The left release: with widths pending, clears them, emits every column's width in column order
// and notifies; otherwise nothing.
void report_column_widths(const DataGrid& grid, zazi::Context<DataGrid>& cx);
// A visible range of rows or unpinned slots: kept when it holds two items or more and differs.
void store_visible_range(ItemRange& stored, ItemRange range);
void store_grid_bounds(const DataGrid& grid, Bounds<Pixels> bounds);
void store_head_bounds(const DataGrid& grid, Bounds<Pixels> bounds);
// The bounds of the head cell of column ix (nothing beyond the list).
void store_column_bounds(const DataGrid& grid, std::size_t ix, Bounds<Pixels> bounds, zazi::App& app);
// The same for several columns at once: column ixs[k] gets bounds[k] (pairs beyond either list, or
// beyond the columns, are left out).
void store_columns_bounds(const DataGrid& grid, const std::vector<std::size_t>& ixs,
                          const std::vector<Bounds<Pixels>>& bounds, zazi::App& app);
// Numbers the columns: ix from 0, non_pinned_ix counting the unpinned ones (none when pinned).
void reindex_columns(const ColumnList& columns, zazi::App& app);
// Observes each column of the list: one whose pin changed (through its entity) numbers them again.
std::vector<zazi::Subscription> observe_column_pins(const zazi::Entity<ColumnList>& list, zazi::App& app);

// A drag move: the proposed width is the pointer's x − 3 px − the column's current left edge;
// then the edge auto-scroll. A drag of another grid moves nothing.
void on_column_resize_drag_move(const DataGrid& grid, const zazi::DragMoveEvent& event, zazi::Context<DataGrid>& cx);
// Floors the width and clamps it to the grid's limits; a width other than the column's current one
// is stored, flags the widths as pending and notifies the grid. A column that is not resizable, or
// no longer in the list, never changes.
void resize_data_grid_column(const DataGrid& grid, const Column& dragged, Pixels width, zazi::Context<DataGrid>& cx);
// While the pointer is left of the grid and the column's right edge lies within 20 px of the
// grid's left edge, each move scrolls the unpinned columns 1 px toward their start (never past it).
void resize_auto_scroll(DataGridState& state, Pixels pointer_x, Bounds<Pixels> column_bounds);

// ---- the element tree ---------------------------------------------------------------------

// The frame's copies of the columns are shared with the list of unpinned head cells, which builds
// those in view at its prepaint.
zazi::Div render_data_grid_head_row(const DataGridState& state, const std::shared_ptr<const std::vector<Column>>& columns,
                                    zazi::Window& window, zazi::Context<DataGrid>& cx);
// One head cell; the group holding it records its bounds in the column (render_data_grid_head_row).
zazi::Div render_data_grid_head(const DataGridState& state, const Column& column, zazi::Window& window,
                                zazi::Context<DataGrid>& cx);
// The rows list: a uniform list over the row count that builds the rows of its visible range.
zazi::UniformList render_data_grid_rows(const DataGridState& state, std::size_t row_count, zazi::Context<DataGrid>& cx);
// The rows of a visible range, from one copy of the columns (kept as the visible rows when it
// holds two rows or more and differs).
std::vector<zazi::AnyElement> store_visible_rows(const DataGrid& grid, ItemRange range, zazi::Window& window,
                                                 zazi::Context<DataGrid>& cx);
zazi::AnyElement render_data_grid_row(const DataGridState& state, std::size_t row,
                                      const std::shared_ptr<const FrameColumns>& columns, const ItemSizes& sizes,
                                      zazi::Window& window, zazi::Context<DataGrid>& cx);
// The cells of one row for a range of unpinned slots (a slot without a column has none).
ListItems store_visible_columns(const DataGrid& grid, const FrameColumns& columns, std::size_t row, ItemRange range,
                                zazi::Window& window, zazi::Context<DataGrid>& cx);
std::optional<zazi::Div> render_non_pinned_cell(std::size_t slot, const FrameColumns& columns, std::size_t row,
                                                const DataGridState& state, zazi::Window& window, zazi::App& app);
zazi::Div render_data_grid_horizontal_scrollbar(Pixels pinned_width, const zazi::ScrollbarState& bar);
zazi::Div render_data_grid_vertical_scrollbar(Pixels row_height, const zazi::ScrollbarState& bar);

}  // namespace headless

XSTD_TYPE_NAME(headless::DataGrid, "headless::components::data_grid::data_grid::DataGrid");
XSTD_TYPE_NAME(headless::ColumnResizeDrag, "headless::components::data_grid::column_resize_drag::ColumnResizeDrag");
