/*
 * Gives the headless data grid its themed look and fills its cells. On each render the themed
 * entity computes five styles from the current theme, writes them into the state it shares with
 * the headless grid, and returns that grid as its child view. The cell functions work separately:
 * each takes a prepared div, adds alignment and content, and hands it back. Value cells are
 * dispatched by the column's declared type, and their text comes from cell_value_to_text.
 */
#include "radix_themes/components/xdata_grid/data_grid.h"

#include <string>

#include "radix_themes/components/checkbox/checkbox.h"
#include "radix_themes/components/xstyle.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"
#include "zazi/window/any_view.h"

namespace radix_themes {

using zazi::StyleRefinement;
using VT = headless::ValueType;

namespace {

constexpr std::string_view kIxCellTarget = "radix_themes::components::xdata_grid::cell::xrender_ix_cell";
constexpr std::string_view kCellTarget = "radix_themes::components::xdata_grid::cell::xrender_cell";
constexpr std::string_view kNumberTarget = "radix_themes::components::xdata_grid::cell::xrender_number_cell";
constexpr std::string_view kDateTimeTarget = "radix_themes::components::xdata_grid::cell::xrender_date_time_cell";

// The hairline along a row's bottom inside edge.
zazi::BoxShadow bottom_line(Hsla c) { return box_shadow(-1.0f, 0.0f, 0.0f, c, true); }

void grid_text(StyleRefinement& s, const Theme& theme) {
  set_text_color(s, theme_gray_scale(theme.colors).step(12));
  set_font_size(s, theme.font_sizes[2]);
  set_line_height(s, theme.line_heights[2]);
}

void right_border(StyleRefinement& s, const Theme& theme) {
  s.border_widths.right = zazi::FixedLength(geometry::Pixels(1.0f));
  s.border_color = theme_gray_scale(theme.colors).alpha(5);
}

// Reversing the row direction makes children start at the right end, and right alignment does the
// same for text inside the cell. The display mode is left alone, so a caller that needs a flex box
// sets it, as render_ix_cell does.
zazi::Div at_right_end(zazi::Div cell) {
  cell.interactivity.base_style.flex_direction = zazi::FlexDirection::RowReverse;
  text_of(cell.interactivity.base_style).text_align = zazi::TextAlign::Right;
  return cell;
}

// Without a text the cell comes back with no child added, which is how values that have no text
// form show as empty.
zazi::Div with_text(zazi::Div cell, std::optional<xstd::SharedString> text) {
  if (text) cell.children.push_back(zazi::into_element(std::move(*text)));
  return cell;
}

void log_cell(std::string_view target, std::string_view op, std::size_t row, std::size_t column) {
  // Runs for each such cell drawn, so the level is tested before any string is built.
  if (xlog::enabled(xlog::Level::Debug, target)) {
    XLOG_DEBUG(target, std::string(op) + ", row_ix=" + std::to_string(row) + ", column_ix=" + std::to_string(column));
  }
}

}  // namespace

DataGridStyles data_grid_styles(const Theme& theme) {
  const ThemeColorScale& g = theme_gray_scale(theme.colors);
  // Cell padding follows the theme's spacing mode, since it is read from the spacing scale and not
  // fixed in pixels.
  const float pad = theme_space_scale(theme, SpacingMode::Theme)[2];
  DataGridStyles out;
  border_widths_one_px(out.frame);
  set_corner_radii(out.frame, theme.radius_scale[3]);
  out.frame.border_color = g.step(5);

  // The line between rows is an inset shadow, not a border, so it takes no room in the row's
  // layout.
  set_shadows(out.row, {bottom_line(g.alpha(5))});
  grid_text(out.row, theme);

  set_padding_x(out.cell, pad);
  right_border(out.cell, theme);

  set_fill(out.head_row, g.step(2));
  set_shadows(out.head_row, {bottom_line(g.alpha(5))});
  // The head row has no border of its own; its bottom line is the shadow set above.
  border_widths_zero(out.head_row);
  grid_text(out.head_row, theme);
  text_of(out.head_row).font_weight = zazi::FontWeight{theme.font_weights[3]};

  // Head cells are padded on all four sides, body cells only left and right.
  set_padding(out.head_cell, pad);
  right_border(out.head_cell, theme);
  return out;
}

zazi::Entity<DataGrid> DataGrid::create(zazi::App& app, zazi::Entity<headless::DataGrid> grid) {
  // The state handle is taken before `grid` is moved into the new entity. Both members must refer
  // to the same grid, or the styles would be written where that grid does not read them.
  auto state = app.read_entity(grid).state;
  return app.new_entity<DataGrid>([&](zazi::Context<DataGrid>&) { return DataGrid{std::move(state), std::move(grid)}; });
}

zazi::AnyElement DataGrid::render(zazi::Window&, zazi::Context<DataGrid>& cx) {
  DataGridStyles styles = data_grid_styles(theme_of(cx));
  {
    // The inner block ends the mutable borrow before the headless grid, which works from this same
    // state, is handed on as the child. The five styles are replaced at each render, so values put
    // there by other code do not last.
    auto s = state->borrow_mut();
    s->style = std::move(styles.frame);
    s->row_style = std::move(styles.row);
    s->cell_style = std::move(styles.cell);
    s->head_row_style = std::move(styles.head_row);
    s->head_cell_style = std::move(styles.head_cell);
  }
  return zazi::AnyView::from(grid).into_element();
}

zazi::Div render_ix_cell(zazi::Div cell, std::size_t row) {
  if (xlog::enabled(xlog::Level::Debug, kIxCellTarget))
    XLOG_DEBUG(kIxCellTarget, "render_ix_cell, row_ix=" + std::to_string(row));
  cell.interactivity.base_style.display = zazi::Display::Flex;
  cell = at_right_end(std::move(cell));
  // Rows count from zero inside but from one on screen: row 0 shows "1", while the log line keeps
  // 0.
  return with_text(std::move(cell), xstd::SharedString(std::to_string(row + 1)));
}

zazi::Div render_value_cell(zazi::Div cell, std::size_t row, const headless::Column& column, const CellValue* value) {
  if (xlog::enabled(xlog::Level::Debug, kCellTarget)) {
    XLOG_DEBUG(kCellTarget, "cell, row_ix=" + std::to_string(row) + ", column_ix=" + std::to_string(column.ix) +
                                ", value=" + cell_value_debug(value));
  }
  // An absent value leaves the cell as it was passed in; the log above has already recorded it as
  // "None".
  if (!value) return cell;
  // The column's type decides, not the value's kind. An I32 value in a Text column is still shown
  // as its decimal text, left where text cells go, while a boolean there has no text and leaves
  // the cell empty.
  switch (column.value_type) {
    case VT::I16:
    case VT::I32:
    case VT::I64:
    case VT::F32:
    case VT::F64: return render_number_cell(std::move(cell), row, column.ix, *value);
    case VT::Date:
    case VT::Time:
    case VT::Timetz:
    case VT::Timestamp:
    case VT::Timestamptz: return render_date_time_cell(std::move(cell), row, column.ix, *value);
    case VT::Varchar:
    case VT::Text: return render_text_cell(std::move(cell), row, column.ix, *value);
    case VT::Boolean: return render_boolean_cell(std::move(cell), row, column.ix, *value);
    // These columns show nothing, even when a value is present.
    case VT::Uuid:
    case VT::Unknown: break;
  }
  return cell;
}

zazi::Div render_number_cell(zazi::Div cell, std::size_t row, std::size_t column, const CellValue& value) {
  log_cell(kNumberTarget, "render_number_cell", row, column);
  // The text holds the full decimal form, with no rounding or digit grouping added here.
  return with_text(at_right_end(std::move(cell)), cell_value_to_text(value));
}

zazi::Div render_date_time_cell(zazi::Div cell, std::size_t row, std::size_t column, const CellValue& value) {
  log_cell(kDateTimeTarget, "render_date_time_cell", row, column);
  return with_text(at_right_end(std::move(cell)), cell_value_to_text(value));
}

zazi::Div render_text_cell(zazi::Div cell, std::size_t, std::size_t, const CellValue& value) {
  std::optional<xstd::SharedString> text = cell_value_to_text(value);
  if (text) {
    const std::string_view view = text->view();
    const std::size_t feed = view.find('\n');
    // Only the first line is shown: "a\nb" becomes "a…", and a text that begins with a line feed
    // becomes just "…". The view points into `text`, so the part is copied into a new string
    // before `text` is replaced. A line feed byte never occurs inside a UTF-8 sequence, so the cut
    // cannot split a character.
    if (feed != std::string_view::npos) text = xstd::SharedString(std::string(view.substr(0, feed)) + "…");
  }
  return with_text(std::move(cell), std::move(text));
}

// Centres a checkbox in the cell. A value that is not a boolean gives nullopt from
// cell_value_as_bool and is drawn unchecked, the same as false.
zazi::Div render_boolean_cell(zazi::Div cell, std::size_t, std::size_t column, const CellValue& value) {
  StyleRefinement& s = cell.interactivity.base_style;
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.justify_content = zazi::AlignContent::Center;
  Checkbox box = checkbox_new_with_id(column);
  // The row's value, every frame: the cell keeps no state of its own and a click changes nothing.
  box.base.fixed_check =
      cell_value_as_bool(value).value_or(false) ? headless::CheckboxCheck::Checked : headless::CheckboxCheck::Unchecked;
  cell.children.push_back(zazi::component(std::move(box)));
  return cell;
}

}  // namespace radix_themes
