// Golden frames of a three-column table in plain test styles at scale 1 and 2: a head and two rows,
// the columns aligned left, centred and right, a long word wrapping inside its cell.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "headless/components/table/table.h"
#include "zazi/elements/component.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/window_test_support.h"

namespace headless {
namespace {

using geometry::px;

// The 300 px table behind 10 px of padding ends at x = 310, which leaves 10 px of background to
// its right.
constexpr float kWidth = 320;
constexpr float kHeight = 190;

const zazi::Hsla kRule{0.0f, 0.0f, 0.6f, 1.0f};

// Sets only the bottom rule of a row. The cells draw their right edge and the table its top and
// left, so neighbouring boxes do not double a line.
zazi::StyleRefinement ruled(float lightness) {
  zazi::StyleRefinement s;
  s.background = zazi::Fill(zazi::Hsla{0.3f, 0.3f, lightness, 1.0f});
  s.border_widths.bottom = zazi::FixedLength(px(1));
  s.border_color = kRule;
  return s;
}

// texts[0] becomes the head and the other entries become rows. The inner array's length must agree
// with the aligns and with the column count given to the cells.
zazi::AnyElement table_of(const std::array<std::array<const char*, 3>, 3>& texts) {
  const ColumnAlignment aligns[] = {ColumnAlignment::Left, ColumnAlignment::Center, ColumnAlignment::Right};
  zazi::StyleRefinement cell_style;
  cell_style.padding.left = cell_style.padding.right = zazi::DefiniteLength(px(6));
  cell_style.padding.top = cell_style.padding.bottom = zazi::DefiniteLength(px(4));
  cell_style.border_widths.right = zazi::FixedLength(px(1));
  cell_style.border_color = kRule;
  // Captures by reference, which holds because it is called only inside this function, while
  // aligns and cell_style are alive.
  auto row_of = [&](const std::array<const char*, 3>& words) {
    zazi::Children cells;
    for (std::size_t i = 0; i < 3; ++i) {
      TableCell cell = TableCell{}.column_count(3).alignment(aligns[i]);
      // Copied, not moved: the same style serves the nine cells.
      cell.style = cell_style;
      cell.children.push_back(zazi::into_element(std::string(words[i])));
      cells.push_back(zazi::component(std::move(cell)));
    }
    return cells;
  };
  Table table;
  // The inner braces fill the TableElement base, children first and then style. The lower
  // lightness, 0.8 against 0.97, sets the head apart from the rows.
  table.children.push_back(zazi::component(TableHead{{row_of(texts[0]), ruled(0.8f)}}));
  for (std::size_t r = 1; r < texts.size(); ++r) table.children.push_back(zazi::component(TableRow{{row_of(texts[r]), ruled(0.97f)}}));
  // The first call creates the style and the later ones return that same object, so the settings
  // add up.
  table.style_or_default().border_widths.top = zazi::FixedLength(px(1));
  table.style_or_default().border_widths.left = zazi::FixedLength(px(1));
  table.style_or_default().border_color = kRule;
  table.style_or_default().size.width = geometry::Length(px(300));
  return zazi::component(std::move(table));
}

// The name serves twice, as the golden frame's file name and as the test's suffix, so it must be
// unique and hold only letters, digits and underscores.
struct GoldenCase {
  std::string name;
  float scale;
};

class TableGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(TableGolden, ThreeAlignedColumnsAndALongWord) {
  const GoldenCase& c = GetParam();
  zazi::WindowTestApp app;
  app.open(
      [](zazi::Window&, zazi::App&) {
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(px(kWidth));
                                        s.size.height = geometry::Length(px(kHeight));
                                        s.background = zazi::Fill(zazi::Hsla{0.0f, 0.0f, 1.0f, 1.0f});
                                        s.padding.left = s.padding.top = zazi::DefiniteLength(px(10));
                                        // The table sets no colour or font size of its own, so its
                                        // text takes both from this root.
                                        zazi::TextStyleRefinement text;
                                        text.color = zazi::Hsla{0.0f, 0.0f, 0.1f, 1.0f};
                                        text.font_size = zazi::FixedLength(px(13));
                                        s.text = text;
                                      })
                                      .child(table_of({{{"Name", "Count", "Price"},
                                                        {"Tea", "12", "3.50"},
                                                        {"Pneumonoultramicroscopicsilicovolcanoconiosis", "1", "99.00"}}})));
      },
      kWidth, kHeight);
  zazi::HeadlessWindowControl& w = app.windows.last();
  // The scale has to change before the frame is requested, or the image read back would not be
  // drawn at it.
  if (c.scale != 1.0f) w.simulate_scale_factor(c.scale);
  w.request_frame();
  auto image = w.read_frame();
  // Stops the test here on failure, since the image is dereferenced below.
  ASSERT_TRUE(image) << image.error().debug_text();
  // The pixels have been read out by now, and nothing after this line touches an element.
  zazi::element_arena_clear();
  auto checked = zazi::check_golden(*image, zazi::golden_frame_path(c.name), 2);
  EXPECT_TRUE(checked) << checked.error().debug_text();
}

INSTANTIATE_TEST_SUITE_P(Frames, TableGolden,
                         ::testing::Values(GoldenCase{"headless_table", 1.0f}, GoldenCase{"headless_table_2x", 2.0f}),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace headless
