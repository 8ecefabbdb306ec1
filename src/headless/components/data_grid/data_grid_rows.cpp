// The body of the grid: the rows list, each row's pinned cells and its horizontal virtual list of
// unpinned cells, and the two scrollbars.
#include <utility>

#include "headless/child_list.h"
#include "headless/components/data_grid/data_grid.h"
#include "headless/style_builders.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/elements/scrollbar.h"

namespace headless {
namespace {

// Log target for the column ranges and slot lookups of the rows. Its level is checked before a
// message is put together, so the strings cost nothing while debug logging is off.
constexpr const char kRow[] = "headless::components::data_grid::xrender_row";

using geometry::fraction_length;

// Copies the columns and builds a table from unpinned slot to column index. With column 0 pinned
// and columns 1, 2 and 3 in slots 0, 1 and 2, the table is {1, 2, 3}. The result is shared, so the
// rows' list callbacks can hold on to it after this returns.
std::shared_ptr<const FrameColumns> frame_columns(const zazi::Entity<ColumnList>& columns, zazi::App& app) {
  auto out = std::make_shared<FrameColumns>();
  const ColumnList& list = columns.read(app);
  out->columns.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const Column& c = list[i].read(app);
    // Pinned columns are copied too, before the skip below, so an index in this vector equals the
    // index in the list and the table can store i directly.
    out->columns.push_back(c);
    // A pinned column never fills an unpinned slot, whatever index it kept from before.
    if (c.is_pinned || !c.non_pinned_ix) continue;
    const std::size_t slot = *c.non_pinned_ix;
    // Slots may turn up in any order. If slot 3 comes first, the table grows to four entries and
    // the first three stay empty until their columns are met.
    if (slot >= out->by_non_pinned_ix.size()) out->by_non_pinned_ix.resize(slot + 1);
    if (!out->by_non_pinned_ix[slot]) out->by_non_pinned_ix[slot] = i;  // the first in column order
  }
  return out;
}

// The unpinned slots: each column's width by the row height, in column order.
std::vector<Size<Pixels>> non_pinned_sizes(const FrameColumns& columns, Pixels row_height) {
  std::vector<Size<Pixels>> sizes;
  for (const Column& c : columns.columns) {
    // Items are counted by is_pinned while cells are looked up by non_pinned_ix. Widths and cells
    // match as long as non_pinned_ix numbers the unpinned columns from 0 in column order.
    if (!c.is_pinned) sizes.push_back({c.width, row_height});
  }
  return sizes;
}

// The column in an unpinned slot, if any.
const Column* non_pinned_column(std::size_t slot, const FrameColumns& columns) {
  const bool debug = xlog::enabled(xlog::Level::Debug, kRow);
  if (debug) XLOG_DEBUG(kRow, "columns=" + debug_string(columns.columns));
  // A slot past the table and a gap inside it both give null, and callers then build no cell.
  if (slot >= columns.by_non_pinned_ix.size() || !columns.by_non_pinned_ix[slot]) return nullptr;
  const Column& column = columns.columns[*columns.by_non_pinned_ix[slot]];
  if (debug) XLOG_DEBUG(kRow, "column=" + debug_string(column));
  // Points into the snapshot's own vector, so it is valid only while that FrameColumns is alive.
  return &column;
}

// Pinned and unpinned cells both come through here. The cell gets its width, then cell_style, and
// only then goes to render_cell, so that callback receives a styled cell and has the last word.
// render_cell has to be set.
zazi::Div cell_for(const DataGridState& state, const Column& column, std::size_t row, zazi::Window& window,
                   zazi::App& app) {
  zazi::Div cell = render_data_grid_cell(column.width);
  if (state.cell_style) zazi::refine_style(cell.interactivity.base_style, *state.cell_style);
  return (*state.render_cell)(std::move(cell), row, column, window, app);
}

}  // namespace

// Builds no rows itself: the list calls back with the range it needs, and store_visible_rows makes
// those rows inside an update of the grid.
zazi::UniformList render_data_grid_rows(const DataGridState& state, std::size_t row_count, zazi::Context<DataGrid>& cx) {
  zazi::UniformList list = zazi::uniform_list(
      zazi::ElementId("UniformList"), row_count,
      [grid = cx.entity(), columns = state.columns](std::size_t start, std::size_t end, zazi::Window& window,
                                                   zazi::App& app) {
        return app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>& gcx) {
          return store_visible_rows(g, {start, end}, window, gcx);
        });
      });
  return std::move(list)
      .with_sizing_behavior(zazi::ListSizingBehavior::Auto)
      .style([](zazi::StyleRefinement& s) {
        s.overflow.x = geometry::Overflow::Scroll;
        s.overflow.y = geometry::Overflow::Scroll;
        s.size.width = fraction_length(1.0f);
        s.size.height = fraction_length(1.0f);
      })
      .track_scroll(state.row_scroll_handle);
}

// Takes one snapshot of the columns and one size list for the whole range and gives both to every
// row, so all rows of a frame agree on columns and widths. It also records the range in
// visible_rows.
std::vector<zazi::AnyElement> store_visible_rows(const DataGrid& grid, ItemRange range, zazi::Window& window,
                                                 zazi::Context<DataGrid>& cx) {
  zazi::Entity<ColumnList> columns = grid.state->borrow()->columns;
  const std::shared_ptr<const FrameColumns> frame = frame_columns(columns, cx);
  ItemSizes sizes;
  {
    // This mutable borrow has to end with the block, before the shared borrow that the row loop
    // uses.
    auto s = grid.state->borrow_mut();
    std::vector<Size<Pixels>> now = non_pinned_sizes(*frame, data_grid_row_height(*s));
    // Kept across frames while nothing changed, so every row's list finds its offsets at once.
    if (!s->non_pinned_sizes || *s->non_pinned_sizes != now)
      s->non_pinned_sizes = std::make_shared<const std::vector<Size<Pixels>>>(std::move(now));
    // When a width goes from 90 to 120, the state gets a new vector and the old one is left
    // unaltered, so a list still holding the old pointer keeps consistent sizes.
    sizes = s->non_pinned_sizes;
    store_visible_range(s->visible_rows, range);
  }
  std::vector<zazi::AnyElement> rows;
  // The subtraction is unsigned, so an end below the start would wrap to a huge count. Such a
  // range reserves nothing and the loop builds no rows.
  rows.reserve(range.end > range.start ? range.end - range.start : 0);
  const auto s = grid.state->borrow();
  for (std::size_t r = range.start; r < range.end; ++r) rows.push_back(render_data_grid_row(*s, r, frame, sizes, window, cx));
  return rows;
}

zazi::AnyElement render_data_grid_row(const DataGridState& state, std::size_t r,
                                      const std::shared_ptr<const FrameColumns>& columns, const ItemSizes& sizes,
                                      zazi::Window& window, zazi::Context<DataGrid>& cx) {
  const Pixels height = data_grid_row_height(state);
  zazi::Div row = (*state.render_row)(r, window, cx);
  // The id is set after the callback returns and replaces any id chosen there, which keeps rows
  // distinct by their index.
  row.interactivity.element_id = zazi::ElementId::from(zazi::ElementIdNamedInteger{"Row", r});
  row = std::move(row).style([&](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.size.width = fraction_length(1.0f);
    s.size.height = geometry::Length(height);
    // Refined last, so row_style can override the layout values above, the height included.
    if (state.row_style) zazi::refine_style(s, *state.row_style);
  });
  zazi::Div pinned = zazi::div().style([](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.align_content = zazi::AlignContent::Center;
    s.position = zazi::Position::Relative;
    s.size.height = fraction_length(1.0f);
  });
  push_children(pinned.children, columns->columns, [&](const Column& c, std::size_t) -> std::optional<zazi::Div> {
    // Pinned cells are built for every row drawn, however far the grid is scrolled sideways. Only
    // unpinned cells go through the virtual list.
    if (!c.is_pinned) return std::nullopt;
    return cell_for(state, c, r, window, cx);
  });
  // The callback holds the snapshot by shared pointer, because the list asks for its cells after
  // this function has returned.
  VirtualList cells = virtual_list(r, Axis::Horizontal, sizes,
                                   [grid = cx.entity(), columns, r](std::size_t start, std::size_t end,
                                                                    zazi::Window& w, zazi::App& app) {
                                     return app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>& gcx) {
                                       return store_visible_columns(g, *columns, r, {start, end}, w, gcx);
                                     });
                                   });
  // The pinned group sits outside the scrolling list and so stays put. Every row's list tracks the
  // same horizontal handle as the head's, which keeps cells under their heads.
  return zazi::into_element(std::move(row)
                                .child(std::move(pinned))
                                .child(std::move(cells)
                                           .track_scroll(state.horizontal_scroll_handle)
                                           // Only sideways: a vertical wheel over the cells is the rows
                                           // list's, even where a cell stands taller than its row.
                                           .style([](zazi::StyleRefinement& s) {
                                             s.overflow.y = geometry::Overflow::Hidden;
                                             s.restrict_scroll_to_axis = true;
                                           })));
}

ListItems store_visible_columns(const DataGrid& grid, const FrameColumns& columns, std::size_t row, ItemRange range,
                                zazi::Window& window, zazi::Context<DataGrid>& cx) {
  if (xlog::enabled(xlog::Level::Debug, kRow)) XLOG_DEBUG(kRow, xstd::str("range=", range.start, "..", range.end));
  // Runs once for each row's list, so the last row to ask sets visible_columns. The mutable borrow
  // ends with this statement, before the shared one below begins.
  store_visible_range(grid.state->borrow_mut()->visible_columns, range);
  ListItems cells;
  const auto s = grid.state->borrow();
  // The range is half open: 2 to 5 asks for slots 2, 3 and 4.
  for (std::size_t slot = range.start; slot < range.end; ++slot) {
    // Straight into the element: a Div is large, and an optional on the way moves it once more.
    if (const Column* column = non_pinned_column(slot, columns))
      cells.push_back(zazi::into_element(cell_for(*s, *column, row, window, cx)));
  }
  return cells;
}

// Builds a single slot's cell with the same lookup and styling as store_visible_columns, and gives
// nullopt where the slot has no column.
std::optional<zazi::Div> render_non_pinned_cell(std::size_t slot, const FrameColumns& columns, std::size_t row,
                                                const DataGridState& state, zazi::Window& window, zazi::App& app) {
  const Column* column = non_pinned_column(slot, columns);
  if (!column) return std::nullopt;
  return cell_for(state, *column, row, window, app);
}

// The left inset is the pinned cells' width, so the bar runs only under the part that scrolls:
// with 40 px pinned, it starts 40 px in. Being absolute, it takes no room from the rows.
zazi::Div render_data_grid_horizontal_scrollbar(Pixels pinned_width, const zazi::ScrollbarState& bar) {
  return pin_to_bottom_edge(zazi::div().style([](zazi::StyleRefinement& s) { s.position = zazi::Position::Absolute; }))
      .style([pinned_width](zazi::StyleRefinement& s) { s.inset.left = geometry::Length(pinned_width); })
      .child(zazi::new_scrollbar(bar, geometry::Axis::Horizontal));
}

// The head is one row height tall, so this top inset starts the bar level with the first body row.
zazi::Div render_data_grid_vertical_scrollbar(Pixels row_height, const zazi::ScrollbarState& bar) {
  return pin_to_right_edge(zazi::div().style([](zazi::StyleRefinement& s) { s.position = zazi::Position::Absolute; }))
      .style([row_height](zazi::StyleRefinement& s) { s.inset.top = geometry::Length(row_height); })
      .child(zazi::new_scrollbar(bar, geometry::Axis::Vertical));
}

}  // namespace headless
