// The radix data grid: the texts and debug forms of cell values, the cells each value type gets,
// the five looks written over whatever the grid held, and the slider's looks.
#include "radix_themes/components/xdata_grid/data_grid.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

#include "radix_themes/components/slider/slider.h"
#include "radix_themes/test_support.h"
#include "xlog/test_capture.h"
#include "zazi/elements/text_element.h"

namespace radix_themes {
namespace {

using test::fill_of;
using test::px;
using zazi::StyleRefinement;

// Takes plain ints so the tables below need no casts. Each part except the year and `ns` is
// narrowed to a byte, so it must lie in 0 to 255. `ns` is passed on unchanged and may exceed one
// second, which the leap-second row relies on.
NaiveDateTime at(std::int32_t y, int mo, int d, int h, int mi, int s, std::uint32_t ns = 0) {
  return {y, static_cast<std::uint8_t>(mo), static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(h),
          static_cast<std::uint8_t>(mi), static_cast<std::uint8_t>(s), ns};
}

// Each row pairs a value with the text a cell would show; `nullopt` stands for a kind without a
// text form, here booleans and UUIDs.
TEST(CellValue, Texts) {
  struct Case {
    CellValue value;
    std::optional<std::string> text;
  };
  // Floats print the fewest digits that read back to the same number, at their own width: 0.1f
  // gives "0.1", not the longer digits of its double. They have no exponent and no ".0". Years
  // past 9999 or below 0 carry a sign. Fractions of a second come in groups of three digits, so
  // 250,000,000 ns is ".250" and 1,000 ns is ".000001". Second 59 with 1,500,000,000 ns is a leap
  // second and reads "60.500".
  const Case cases[] = {
      {cell_value_f64(1.0), "1"},
      {cell_value_f64(0.30000000000000004), "0.30000000000000004"},
      {cell_value_f32(0.1f), "0.1"},
      {cell_value_f64(1e21), "1000000000000000000000"},
      {cell_value_f64(-0.0), "-0"},
      {cell_value_f64(std::nan("")), "NaN"},
      {cell_value_f64(-std::numeric_limits<double>::infinity()), "-inf"},
      {cell_value_i64(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {cell_value_i16(-32768), "-32768"},
      {cell_value_i32(1), "1"},
      {cell_value_timestamptz({at(2024, 3, 5, 14, 7, 9)}), "2024-03-05 14:07:09 UTC"},
      {cell_value_date(at(2024, 3, 5, 0, 0, 0)), "2024-03-05 00:00:00"},
      {cell_value_timestamp(at(10000, 1, 2, 3, 4, 5)), "+10000-01-02 03:04:05"},
      {cell_value_timestamp(at(-1, 1, 2, 3, 4, 5)), "-0001-01-02 03:04:05"},
      {cell_value_time(at(2024, 3, 5, 14, 7, 9, 250'000'000)), "2024-03-05 14:07:09.250"},
      {cell_value_time(at(2024, 3, 5, 14, 7, 9, 1'000)), "2024-03-05 14:07:09.000001"},
      {cell_value_time(at(2024, 3, 5, 14, 7, 9, 123'456'789)), "2024-03-05 14:07:09.123456789"},
      {cell_value_timestamp(at(2016, 12, 31, 23, 59, 59, 1'500'000'000)), "2016-12-31 23:59:60.500"},
      {cell_value_text(xstd::SharedString("first\nsecond")), "first\nsecond"},
      {cell_value_bool(true), std::nullopt},
      {cell_value_uuid({}), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto text = cell_value_to_text(c.value);
    // Both sides become optional strings, so a missing text compares equal only to `nullopt` and
    // never to an empty string. The debug form names the failing row.
    EXPECT_EQ(text ? std::optional<std::string>(std::string(text->view())) : std::nullopt, c.text)
        << cell_value_debug(c.value);
  }
  EXPECT_EQ(cell_value_as_bool(cell_value_bool(true)), true);
  // Reading a boolean goes by the kind of the value; a text that spells "true" is not parsed.
  EXPECT_EQ(cell_value_as_bool(cell_value_text(xstd::SharedString("true"))), std::nullopt);
}

TEST(CellValue, DebugForms) {
  Uuid u;
  // Multiplying by 17 doubles the hex digit: byte 1 is 0x11, byte 10 is 0xaa and byte 15 is 255,
  // which still fits. A swapped or dropped byte would show in the expected string.
  for (std::size_t i = 0; i < 16; ++i) u.bytes[i] = static_cast<std::uint8_t>(i * 17);
  struct Case {
    CellValue value;
    std::string debug;
  };
  // Unlike the cell texts, the debug forms keep ".0" on whole floats and turn to an exponent for
  // very large or small ones: 1e16 and 1.5e-7 have one, 0.0001 does not. Date-times join their
  // halves with "T", the UTC kind ends in "Z", and quotes inside a text are escaped.
  const Case cases[] = {
      {cell_value_i32(7), "I32(7)"},
      {cell_value_f64(1.0), "F64(1.0)"},
      {cell_value_f64(1e16), "F64(1e16)"},
      {cell_value_f64(1.5e-7), "F64(1.5e-7)"},
      {cell_value_f64(0.0001), "F64(0.0001)"},
      {cell_value_f32(0.1f), "F32(0.1)"},
      {cell_value_bool(false), "Boolean(false)"},
      {cell_value_uuid(u), "Uuid(00112233-4455-6677-8899-aabbccddeeff)"},
      {cell_value_date(at(2024, 3, 5, 0, 0, 0)), "Date(2024-03-05T00:00:00)"},
      {cell_value_timestamptz({at(2024, 3, 5, 14, 7, 9)}), "Timestamptz(2024-03-05T14:07:09Z)"},
      {cell_value_text(xstd::SharedString("a\"b")), "Text(\"a\\\"b\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_value_debug(c.value), c.debug);
  // The pointer form covers a cell that may have no value: null gives "None", and a value is
  // wrapped in "Some(...)".
  EXPECT_EQ(cell_value_debug(nullptr), "None");
  const CellValue one = cell_value_i32(1);
  EXPECT_EQ(cell_value_debug(&one), "Some(I32(1))");
}

// The text child of a filled cell, or nothing.
std::optional<std::string> text_of_cell(const zazi::Div& d) {
  if (d.children.empty()) return std::nullopt;
  // Only the last child is looked at. A child of another kind yields a marker string, so it cannot
  // pass for an empty cell in the checks below.
  auto* t = dynamic_cast<zazi::WindowElement<zazi::SharedText>*>(&d.children.back().object());
  if (!t) return "<not text>";
  return std::string(t->element().text.view());
}

TEST(RadixDataGridCells, EachValueTypeGetsItsCell) {
  headless::Column column = headless::new_column(xstd::SharedString("c"), xstd::SharedString("C"));
  column.ix = 2;
  // Rewrites the type of the one shared column before each call, so a case may pair any column
  // type with any value.
  auto cell = [&](headless::ValueType type, const CellValue* v) {
    column.value_type = type;
    return render_value_cell(zazi::div(), 0, column, v);
  };
  const CellValue number = cell_value_f64(2.5);
  const CellValue text = cell_value_text(xstd::SharedString("first\nsecond"));
  // With nothing before its line feed, this text must shrink to the ellipsis alone.
  const CellValue line = cell_value_text(xstd::SharedString("\nonly"));
  const CellValue flag = cell_value_bool(true);
  const CellValue when = cell_value_timestamptz({at(2024, 3, 5, 14, 7, 9)});

  const zazi::Div n = cell(headless::ValueType::F64, &number);
  EXPECT_EQ(text_of_cell(n), "2.5");
  // A reversed row puts the only child at the right end; the text alignment is checked separately
  // on the next line.
  EXPECT_EQ(n.interactivity.base_style.flex_direction, zazi::FlexDirection::RowReverse);
  EXPECT_EQ(n.interactivity.base_style.text->text_align, zazi::TextAlign::Right);
  EXPECT_EQ(text_of_cell(cell(headless::ValueType::Timestamptz, &when)), "2024-03-05 14:07:09 UTC");
  const zazi::Div t = cell(headless::ValueType::Text, &text);
  EXPECT_EQ(text_of_cell(t), "first…");
  // A text cell leaves the direction unset, so whatever the caller's div had stays in force.
  EXPECT_FALSE(t.interactivity.base_style.flex_direction);
  EXPECT_EQ(text_of_cell(cell(headless::ValueType::Varchar, &line)), "…");
  // A value of another kind in a number column shows nothing, but the cell is still aligned.
  const zazi::Div mismatch = cell(headless::ValueType::I32, &flag);
  EXPECT_EQ(text_of_cell(mismatch), std::nullopt);
  EXPECT_EQ(mismatch.interactivity.base_style.text->text_align, zazi::TextAlign::Right);
  const zazi::Div box = cell(headless::ValueType::Boolean, &flag);
  // Stops the test here if the checkbox is missing; a boolean has no text, so the child count is
  // what shows that something was drawn.
  ASSERT_EQ(box.children.size(), 1u);
  EXPECT_EQ(box.interactivity.base_style.justify_content, zazi::AlignContent::Center);
  // The value is a valid number, yet the cell stays empty: the column's type picks the renderer,
  // not the kind of the value.
  EXPECT_TRUE(cell(headless::ValueType::Uuid, &number).children.empty());
  EXPECT_TRUE(cell(headless::ValueType::Unknown, &number).children.empty());
  EXPECT_TRUE(cell(headless::ValueType::F64, nullptr).children.empty());
  const zazi::Div ix = render_ix_cell(zazi::div(), 0);
  EXPECT_EQ(text_of_cell(ix), "1");
  EXPECT_EQ(ix.interactivity.base_style.flex_direction, zazi::FlexDirection::RowReverse);
}

TEST(RadixDataGridCells, DebugRecords) {
  // Must be in place before the two render calls, whose debug records it collects.
  xlog::testing::LogCapture capture("radix_themes=debug");
  headless::Column column = headless::new_column(xstd::SharedString("c"), xstd::SharedString("C"));
  column.ix = 4;
  column.value_type = headless::ValueType::I32;
  const CellValue v = cell_value_i32(9);
  (void)render_value_cell(zazi::div(), 3, column, &v);
  (void)render_ix_cell(zazi::div(), 3);
  // Records keep the row counted from 0, although the row number cell shows 4 for this row. The
  // value at the end tells this record from the number cell's own, which shares the row and column
  // part.
  EXPECT_EQ(capture.count("cell, row_ix=3, column_ix=4, value=Some(I32(9))"), 1u) << capture.all();
  EXPECT_EQ(capture.count("render_number_cell, row_ix=3, column_ix=4"), 1u) << capture.all();
  EXPECT_EQ(capture.count("render_ix_cell, row_ix=3"), 1u) << capture.all();
}

TEST(RadixDataGrid, TheFiveLooks) {
  const Theme theme = radix_default_theme();
  const ThemeColorScale& slate = theme.colors.slot(ColorSlot::Slate);
  const DataGridStyles s = data_grid_styles(theme);
  EXPECT_EQ(px(s.frame.border_widths.left), 1);
  EXPECT_EQ(px(s.frame.corner_radii.top_left), 8);
  EXPECT_EQ(*s.frame.border_color, slate.step(5));
  // An assertion rather than an expectation, because the lines below index the first shadow.
  ASSERT_EQ(s.row.box_shadow->size(), 1u);
  EXPECT_TRUE(s.row.box_shadow->at(0).inset);
  // An inset shadow moved up by 1 px shows as a line along the bottom edge, so the hairline takes
  // no room in the layout as a border would.
  EXPECT_EQ(s.row.box_shadow->at(0).offset.y, geometry::Pixels(-1));
  EXPECT_EQ(s.row.box_shadow->at(0).color, slate.alpha(5));
  EXPECT_EQ(px(s.row.text->font_size), 16);
  EXPECT_EQ(px(s.cell.padding.left), 12);
  EXPECT_EQ(px(s.cell.border_widths.right), 1);
  EXPECT_EQ(fill_of(s.head_row), slate.step(2));
  // The head row's line does not come from a bottom border, so that width has to be zero.
  EXPECT_EQ(px(s.head_row.border_widths.bottom), 0);
  EXPECT_EQ(s.head_row.text->font_weight->value, 600);
  EXPECT_EQ(px(s.head_cell.padding.top), 12);
  Theme compact = theme;
  compact.spacing = SpacingMode::Compact;
  // Compact spacing takes the side padding from 12 to 9.9 px. The comparison allows for rounding
  // because 9.9 has no exact float form.
  EXPECT_FLOAT_EQ(px(data_grid_styles(compact).cell.padding.right), 9.9f);
}

TEST(RadixDataGrid, TheRenderReplacesWhatTheGridHeld) {
  std::optional<zazi::Entity<DataGrid>> themed;
  auto w = test::themed_window(
      [&](zazi::Window&, zazi::App& app) {
        // The builder may run for more than one frame, so the entity is made once and kept outside
        // the lambda, where the checks can reach it.
        if (!themed) {
          auto grid = headless::new_data_grid(app);
          auto s = headless::data_grid_state_mut(grid.read(app));
          // Plants a black head row and a growth factor that the theme never sets, both before the
          // first themed render.
          s->head_row_style.emplace().background = zazi::Fill(color::black());
          s->style.flex_grow = 1.0f;
          themed = DataGrid::create(app, grid);
        }
        return zazi::AnyView::from(*themed).into_element();
      },
      200, 100);
  const Theme theme = radix_default_theme();
  w->app.t.update([&](zazi::App& app) {
    const DataGrid& g = app.read_entity(*themed);
    // Both entities must hold the same state cell, not equal copies; otherwise the looks written
    // by the themed grid would not reach the headless one.
    EXPECT_EQ(g.state.get(), app.read_entity(g.grid).state.get());
    auto s = g.state->borrow();
    EXPECT_EQ(fill_of(*s->head_row_style), theme_gray_scale(theme.colors).step(2));
    // Merging the frame over the old style would have kept the 1.0. Its absence shows that the
    // style is replaced as a whole.
    EXPECT_FALSE(s->style.flex_grow);
    EXPECT_EQ(s->style, data_grid_styles(theme).frame);
  });
}

TEST(RadixSlider, LooksInNormalAndCompactSpacing) {
  headless::SliderState state;
  // The range's width follows from the measured track: 400 px at 0.25 gives the 100 px expected
  // below.
  state.track_bounds = {{geometry::Pixels(0), geometry::Pixels(0)}, {geometry::Pixels(400), geometry::Pixels(8)}};
  state.percentage = 0.25f;
  const Theme normal = radix_default_theme();
  const ThemeColorScale& g = theme_gray_scale(normal.colors);
  const SliderStyles s = slider_styles(state, normal);
  EXPECT_EQ(px(s.root.size.height), 12);
  EXPECT_EQ(px(s.track.size.height), 8);
  EXPECT_EQ(px(s.thumb.size.width), 18);
  EXPECT_EQ(px(s.range.size.width), 100);
  EXPECT_EQ(px(s.range.inset.left), 0);
  EXPECT_EQ(fill_of(s.track), g.alpha(3));
  EXPECT_EQ(s.track.box_shadow->at(0).color, g.alpha(5));
  EXPECT_TRUE(s.track.box_shadow->at(0).inset);
  EXPECT_EQ(fill_of(s.thumb), color::white());
  EXPECT_FALSE(s.thumb.box_shadow->at(0).inset);
  EXPECT_EQ(s.thumb.box_shadow->at(0).color, normal.colors.black(4));
  EXPECT_EQ(fill_of(s.range), g.track());
  // The changes to `state` add up from here on: the later checks, compact ones included, also run
  // inverted.
  state.inverted = true;
  EXPECT_EQ(px(slider_styles(state, normal).range.inset.right), 0);
  state.theme_color_kind = static_cast<std::uint8_t>(ColorRole::Accent);
  EXPECT_EQ(fill_of(slider_styles(state, normal).range), theme_color_scale(normal.colors, ColorRole::Accent).track());
  // The accent role is still set, so this shows that a named colour wins over a role.
  state.theme_color = static_cast<std::uint8_t>(RadixColor::Ruby);
  EXPECT_EQ(fill_of(slider_styles(state, normal).range), normal.colors.slot(ColorSlot::Ruby).track());
  Theme compact = normal;
  compact.spacing = SpacingMode::Compact;
  const SliderStyles c = slider_styles(state, compact);
  EXPECT_FLOAT_EQ(px(c.root.size.height), 9.9f);
  EXPECT_FLOAT_EQ(px(c.track.size.height), 6.6f);
  // Root and track shrink by the factor 0.825 (12 to 9.9, 8 to 6.6), but the thumb stays 6 px
  // larger than the root's height: 18 against 12, and 15.9 against 9.9.
  EXPECT_FLOAT_EQ(px(c.thumb.size.width), 15.9f);
}

}  // namespace
}  // namespace radix_themes
