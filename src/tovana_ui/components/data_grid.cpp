/*
 * Joins three layers into one kit grid: a headless grid that owns the behaviour, a radix grid that
 * draws it, and the DataGrid entity that callers hold. The row count, cell and style functions are
 * written straight into the state cell shared with the headless grid, while columns are handed to
 * the headless grid itself. Rendering only wraps the radix grid's view. The cell functions at the
 * end are separate from the entity and are meant to be called from a cell renderer.
 */
#include "tovana_ui/components/data_grid.h"

#include <memory>
#include <utility>

#include "radix_themes/components/xstyle.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/window/any_view.h"

namespace tovana_ui {

zazi::Entity<DataGrid> new_kit_data_grid(zazi::App& app) {
  return app.new_entity<DataGrid>([&](zazi::Context<DataGrid>& cx) {
    // The headless grid comes first, since the state, the radix grid and the event forwarding are
    // all taken from it.
    zazi::Entity<headless::DataGrid> inner = headless::new_data_grid(app);
    zazi::SharedCell<headless::DataGridState> state = app.read_entity(inner).state;
    zazi::Entity<radix_themes::DataGrid> themed = radix_themes::DataGrid::create(app, inner);
    zazi::Subscription forward = app.forward_event<headless::DataGridEvent>(inner, cx.entity());
    return DataGrid{std::move(state), std::move(themed), std::move(forward)};
  });
}

void kit_data_grid_set_row_count(DataGrid& grid, headless::RowCount row_count) {
  // The borrowed state is a temporary that ends with this statement, so no mutable borrow is left
  // open for a later reader.
  kit_data_grid_state_mut(grid)->row_count = std::make_shared<const headless::RowCount>(std::move(row_count));
}

void kit_data_grid_set_cell_renderer(DataGrid& grid, headless::RenderCell render_cell) {
  kit_data_grid_state_mut(grid)->render_cell = std::make_shared<const headless::RenderCell>(std::move(render_cell));
}

void kit_data_grid_set_style(DataGrid& grid, std::function<void(zazi::StyleRefinement&)> style) {
  kit_data_grid_state_mut(grid)->style_fn =
      std::make_shared<const std::function<void(zazi::StyleRefinement&)>>(std::move(style));
}

void kit_data_grid_set_columns(const DataGrid& grid, zazi::App& app, std::vector<zazi::Entity<headless::Column>> columns) {
  // DataGrid keeps no handle to the headless grid, so it is reached through the radix grid that
  // wraps it.
  const zazi::Entity<headless::DataGrid> inner = app.read_entity(grid.themed).grid;
  headless::set_data_grid_columns(app.read_entity(inner), app, std::move(columns));
}

zazi::AnyElement kit_data_grid_render(DataGrid& grid, zazi::Window&, zazi::App& app) {
  if (is_shadcn(app)) fatal_not_yet_implemented();
  return zazi::AnyView::from(grid.themed).into_element();
}

zazi::AnyElement DataGrid::render(zazi::Window& window, zazi::Context<DataGrid>& cx) {
  return kit_data_grid_render(*this, window, cx);
}

zazi::Div xrender_ix_cell(zazi::Div cell, std::size_t row, const zazi::App& app) {
  // The cell passed in is dropped here, with its children and style; a caller cannot count on
  // getting its own cell back.
  if (is_shadcn(app)) return zazi::div();
  return radix_themes::render_ix_cell(std::move(cell), row);
}

zazi::Div xrender_cell(zazi::Div cell, std::size_t row, const headless::Column& column,
                       const radix_themes::CellValue* value, const zazi::App& app) {
  if (is_shadcn(app)) return zazi::div();
  return radix_themes::render_value_cell(std::move(cell), row, column, value);
}

zazi::Div prompt_table_cell(zazi::Div cell, std::size_t row, const headless::Column& column,
                            std::span<const TableRow> rows, const PromptRowActions& actions, zazi::Window& window,
                            zazi::App& app) {
  // With 3 rows, row 3 already returns here, which keeps the indexing below in range.
  if (row >= rows.size()) return cell;
  if (column.column_type == headless::ColumnType::Index) return xrender_ix_cell(std::move(cell), row, app);
  const TableRow& r = rows[row];
  if (column.id.view() == "actions") {
    // Set even when no actions function is given, so the column is aligned alike with or without
    // buttons.
    cell.interactivity.base_style.justify_content = zazi::AlignContent::Center;
    if (actions) {
      for (zazi::AnyElement& e : actions(r.id, window, app)) cell.children.push_back(std::move(e));
    }
    return cell;
  }
  // Null both for a column past the values and for an empty one: a row with two values gives null
  // for column 2.
  const radix_themes::CellValue* value =
      column.ix < r.values.size() && r.values[column.ix] ? &*r.values[column.ix] : nullptr;
  if (!value) return xrender_cell(std::move(cell), row, column, value, app);
  // A name or a content longer than its column ends with "…" at the column's edge: the text sits
  // in a box of the cell's width that may not grow with it.
  zazi::Div line = zazi::div().style([](zazi::StyleRefinement& s) {
    radix_themes::truncate_text_style(s);
    s.size.width = geometry::fraction_length(1.0f);
    // A minimum width of 0 lets the box shrink below the width of its text; otherwise the text
    // could hold it open and never be cut.
    s.min_size.width = geometry::Length(geometry::Pixels(0));
  });
  line = xrender_cell(std::move(line), row, column, value, app);
  // A value that draws nothing adds no line box, so the cell stays without children, as it does
  // for a missing value.
  if (!line.children.empty()) cell.children.push_back(zazi::into_element(std::move(line)));
  return cell;
}

}  // namespace tovana_ui
