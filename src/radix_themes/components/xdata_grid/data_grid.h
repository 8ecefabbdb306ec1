#pragma once
// The radix data grid: an entity over the headless grid that writes the theme's five looks into
// its state on every render (a bordered, rounded frame; a tinted head row; hairlines under the head
// and each row; cell borders and paddings) and shows it; and the cell contents the kit fills its
// cells with: the row number and a value by the column's value type.
#include <cstddef>

#include "headless/components/data_grid/data_grid.h"
#include "radix_themes/components/xdata_grid/cell_value.h"
#include "radix_themes/theme.h"
#include "xstd/type_name.h"

namespace radix_themes {

struct DataGridStyles {
  zazi::StyleRefinement frame, row, cell, head_row, head_cell;
};
DataGridStyles data_grid_styles(const Theme& theme);

struct DataGrid {
  zazi::SharedCell<headless::DataGridState> state;
  zazi::Entity<headless::DataGrid> grid;

  static zazi::Entity<DataGrid> create(zazi::App& app, zazi::Entity<headless::DataGrid> grid);
  zazi::AnyElement render(zazi::Window& window, zazi::Context<DataGrid>& cx);
};

// The row number counted from 1, at the right end.
zazi::Div render_ix_cell(zazi::Div cell, std::size_t row);
// By the column's value type: numbers and date-times at the right end, the first line of a text,
// a checkbox for a boolean (showing the row's value, ignoring clicks); a UUID, an unknown type or
// no value leaves the cell empty.
zazi::Div render_value_cell(zazi::Div cell, std::size_t row, const headless::Column& column, const CellValue* value);

zazi::Div render_number_cell(zazi::Div cell, std::size_t row, std::size_t column, const CellValue& value);
zazi::Div render_date_time_cell(zazi::Div cell, std::size_t row, std::size_t column, const CellValue& value);
// Up to the first line feed, then "…".
zazi::Div render_text_cell(zazi::Div cell, std::size_t row, std::size_t column, const CellValue& value);
zazi::Div render_boolean_cell(zazi::Div cell, std::size_t row, std::size_t column, const CellValue& value);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::DataGrid, "radix_themes::components::xdata_grid::data_grid::data_grid::DataGrid");
