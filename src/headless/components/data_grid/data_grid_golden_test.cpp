// Golden frames of the data grid in plain test styles at scale 1 and 2: an index column and eight
// value columns scrolled 10 rows down and 100 px sideways with both bars, at size 2, 0 and 3 from
// top to bottom. The second value column's text is longer than its cell and is cut at its edge.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "headless/components/data_grid/data_grid.h"
#include "zazi/elements/component.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"

namespace headless {
namespace {

using geometry::px;

// The grid fills a box as large as the window. Its eight 90 px value columns come to 720 px, 300
// px more than this width, so the 100 px sideways offset stays inside the scroll range.
constexpr float kWidth = 420;
constexpr float kHeight = 200;

const zazi::Hsla kInk{0.0f, 0.0f, 0.1f, 1.0f};
const zazi::Hsla kRule{0.0f, 0.0f, 0.8f, 1.0f};

void test_text(zazi::StyleRefinement& s) {
  zazi::TextStyleRefinement text;
  text.color = kInk;
  text.font_size = zazi::FixedLength(px(13));
  s.text = text;
}

// Head and body cells differ only in the lightness passed in, 0.85 against 0.97. The right border
// marks the cell's edge, which shows where the long text has to stop.
zazi::StyleRefinement cell_style(float lightness) {
  zazi::StyleRefinement s;
  s.background = zazi::Fill(zazi::Hsla{0.6f, 0.3f, lightness, 1.0f});
  s.border_widths.right = zazi::FixedLength(px(1));
  s.border_color = kRule;
  s.padding.left = zazi::DefiniteLength(px(4));
  return s;
}

// Each call opens an app and a grid of its own, so no scroll offset or width carries over from one
// size to the next. A frame that can't be read is recorded as a test failure and comes back as an
// empty image.
zazi::RgbaImage frame(std::uint8_t size, float scale) {
  zazi::WindowTestApp app;
  std::optional<zazi::Entity<DataGrid>> grid;
  const zazi::AnyWindowHandle handle = app.open(
      [&](zazi::Window&, zazi::App& a) {
        // The grid lives outside this closure and is built only once. A new grid on a later run
        // would lose the layout that the second frame depends on.
        if (!grid) {
          grid = new_data_grid(a);
          {
            // The mutable borrow of the state ends with this block, before set_data_grid_columns
            // is given the same grid.
            auto s = data_grid_state_mut(grid->read(a));
            s->size = size;
            s->style.background = zazi::Fill(zazi::Hsla{0.0f, 0.0f, 1.0f, 1.0f});
            test_text(s->style);
            s->head_row_style = zazi::StyleRefinement{};
            s->head_row_style->background = zazi::Fill(zazi::Hsla{0.6f, 0.2f, 0.85f, 1.0f});
            s->head_cell_style = cell_style(0.85f);
            s->row_style = zazi::StyleRefinement{};
            s->row_style->border_widths.bottom = zazi::FixedLength(px(1));
            s->row_style->border_color = kRule;
            s->cell_style = cell_style(0.97f);
            s->row_count = row_count_of([](zazi::App&) { return std::size_t{1000}; });
            s->render_cell = render_cell_of([](zazi::Div cell, std::size_t row, const Column& c, zazi::Window&, zazi::App&) {
              // Rows count from 0 while the index column shows them from 1, so row 10 reads "11".
              if (c.column_type == ColumnType::Index) return std::move(cell).child(std::to_string(row + 1));
              // The index column is pushed first and takes position 0, so ix 2 is the column named
              // "Value 2".
              if (c.ix == 2) return std::move(cell).child("a value far longer than its cell " + std::to_string(row));
              return std::move(cell).child("r" + std::to_string(row) + " c" + std::to_string(c.ix));
            });
            // Offsets are negative when scrolled. Ten row heights put row 10 at the top of the
            // body, and the height is read from the state as set so far, so this has to stay below
            // the size assignment.
            s->row_scroll_handle->borrow()->base_handle.set_offset({px(0), px(-10.0f * data_grid_row_height(*s).value)});
            s->horizontal_scroll_handle.set_offset({px(-100), px(0)});
          }
          std::vector<zazi::Entity<Column>> columns{a.new_entity<Column>([](auto&) { return index_column(); })};
          for (int i = 0; i < 8; ++i) {
            const std::string name = "Value " + std::to_string(i + 1);
            columns.push_back(a.new_entity<Column>([&](auto&) {
              return new_column(xstd::SharedString(name), xstd::SharedString(name)).with_width(px(90)).resizable(true);
            }));
          }
          set_data_grid_columns(grid->read(a), a, std::move(columns));
        }
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(px(kWidth));
                                        s.size.height = geometry::Length(px(kHeight));
                                      })
                                      .child(*grid));
      },
      kWidth, kHeight);
  zazi::HeadlessWindowControl& w = app.windows.last();
  if (scale != 1.0f) w.simulate_scale_factor(scale);
  w.request_frame();
  // The bars and the rows' lists read what the first frame laid out.
  app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
  w.request_frame();
  auto image = w.read_frame();
  if (!image) ADD_FAILURE() << image.error().debug_text();
  // A failed read doesn't return early, so the arena is cleared on that path too.
  zazi::element_arena_clear();
  return image ? std::move(*image) : zazi::RgbaImage{};
}

struct GoldenCase {
  // Picks the golden file and also becomes the test's name suffix, so it has to be unique in the
  // suite and free of characters such as dots or hyphens.
  std::string name;
  float scale;
};

class DataGridGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(DataGridGolden, ScrolledGridAtThreeSizes) {
  const GoldenCase& c = GetParam();
  zazi::RgbaImage out;
  for (std::uint8_t size : {2, 0, 3}) {
    zazi::RgbaImage one = frame(size, c.scale);
    // Empty pixels mean that nothing has been kept yet, so the first frame is moved in whole and
    // sets the width for the others.
    if (out.pixels.empty()) {
      out = std::move(one);
      continue;
    }
    // Appending pixels stacks the frames only if their rows are equally long. Three frames of
    // height h then make one image 3h high.
    ASSERT_EQ(one.width, out.width);
    out.height += one.height;
    out.pixels.insert(out.pixels.end(), one.pixels.begin(), one.pixels.end());
  }
  auto checked = zazi::check_golden(out, zazi::golden_frame_path(c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, DataGridGolden,
                         ::testing::Values(GoldenCase{"headless_data_grid", 1.0f},
                                           GoldenCase{"headless_data_grid_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace headless
