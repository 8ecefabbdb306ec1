#pragma once
// The kit's table: the headless data grid drawn by the radix grid, the state shared by the three,
// and the grid's DataGridEvents (the widths after a column resize) emitted again from the kit
// entity. The owner supplies the columns, a row-count function, a cell function and a style
// function; the kit gives the two cells that draw through the family (row number, value) and the
// prompt table's cell function.
//
//   auto grid = new_kit_data_grid(app);
//   app.update_entity(grid, [&](DataGrid& g, auto&) {
//     kit_data_grid_set_row_count(g, [store](App& a) { return store.read(a).rows.size(); });
//     kit_data_grid_set_cell_renderer(g, [](Div cell, std::size_t row, const Column& c, Window& w, App& a) {...});
//   });
//   kit_data_grid_set_columns(grid.read(app), app, columns);
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "headless/components/data_grid/data_grid.h"
#include "headless/components/popper/popper_root.h"
#include "radix_themes/components/xdata_grid/cell_value.h"
#include "radix_themes/components/xdata_grid/data_grid.h"
#include "xstd/type_name.h"

namespace tovana_ui {

struct DataGrid {
  zazi::SharedCell<headless::DataGridState> state;
  zazi::Entity<radix_themes::DataGrid> themed;
  zazi::Subscription subscription;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<DataGrid>& cx);
};

zazi::Entity<DataGrid> new_kit_data_grid(zazi::App& app);

inline xstd::Ref<headless::DataGridState> kit_data_grid_state(const DataGrid& g) { return g.state->borrow(); }
inline xstd::RefMut<headless::DataGridState> kit_data_grid_state_mut(const DataGrid& g) { return g.state->borrow_mut(); }

// Each replaces (and releases) the function set before.
void kit_data_grid_set_row_count(DataGrid& grid, headless::RowCount row_count);
void kit_data_grid_set_cell_renderer(DataGrid& grid, headless::RenderCell render_cell);
// Applied to the grid's sized element at every render.
void kit_data_grid_set_style(DataGrid& grid, std::function<void(zazi::StyleRefinement&)> style);
// Replaces the columns (the headless grid numbers them when the list notifies).
void kit_data_grid_set_columns(const DataGrid& grid, zazi::App& app, std::vector<zazi::Entity<headless::Column>> columns);

// The radix grid; ShadcnUi has none ("not yet implemented").
zazi::AnyElement kit_data_grid_render(DataGrid& grid, zazi::Window& window, zazi::App& app);

// The row number counted from 1 under RadixThemes; an empty Div under ShadcnUi.
zazi::Div xrender_ix_cell(zazi::Div cell, std::size_t row, const zazi::App& app);
// The value by the column's value type under RadixThemes (no value: an empty cell); an empty Div
// under ShadcnUi.
zazi::Div xrender_cell(zazi::Div cell, std::size_t row, const headless::Column& column,
                       const radix_themes::CellValue* value, const zazi::App& app);

// ---- the prompt table ------------------------------------------------------------------------

// One row as the prompt table shows it: the prompt's id and one value per column, found by the
// column's place (a column past the values, or an empty value, shows an empty cell).
struct TableRow {
  std::int64_t id = 0;
  std::vector<std::optional<radix_themes::CellValue>> values;
};

// The two buttons of a row's "actions" cell for that row's prompt, edit first, then delete (the
// settings window makes them with edit_prompt_trigger and delete_prompt_trigger).
using PromptRowActions = std::function<std::vector<zazi::AnyElement>(std::int64_t prompt_id, zazi::Window&, zazi::App&)>;

// A row at or past the end: the cell unchanged. The row-number column: xrender_ix_cell. The
// "actions" column: the row's actions, centred. Any other: xrender_cell with the row's value, on one
// line that ends with "…" where the column cuts it.
zazi::Div prompt_table_cell(zazi::Div cell, std::size_t row, const headless::Column& column,
                            std::span<const TableRow> rows, const PromptRowActions& actions, zazi::Window& window,
                            zazi::App& app);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::DataGrid, "tovana_ui::components::data_grid::data_grid::DataGrid");
