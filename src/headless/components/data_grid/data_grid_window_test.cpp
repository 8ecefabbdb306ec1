// The data grid in a headless window: what a frame builds of 100,000 rows, scrolling by wheel and by
// both bars, the pinned columns staying put while the rest moves sideways, a column resized by its
// border and reported on release, two grids side by side, and the empty content.
#include <gmock/gmock.h>

#include <optional>
#include <string>
#include <vector>

#include "color/color.h"
#include "headless/components/data_grid/data_grid.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using geometry::px;
using namespace zazi::test;
using ::testing::ElementsAre;

constexpr float kWidth = 400;
constexpr float kHeight = 300;

// Column ix's colour: head cells dark, body cells light, so a pixel tells which column and part it is.
zazi::Hsla column_color(std::size_t ix, bool head) {
  return zazi::Hsla{static_cast<float>(ix) / 10.0f, 1.0f, head ? 0.3f : 0.7f, 1.0f};
}
Rgb rgb_of(zazi::Hsla c) {
  const color::Rgba r = color::hsla_to_rgba(c);
  return {static_cast<int>(r.r * 255.0f + 0.5f), static_cast<int>(r.g * 255.0f + 0.5f),
          static_cast<int>(r.b * 255.0f + 0.5f)};
}

// Ten columns: the index column (50 px) and "p" (80 px) pinned, then eight of 100 px.
std::vector<Column> ten_columns() {
  std::vector<Column> out{index_column(),
                          new_column(xstd::SharedString("p"), xstd::SharedString("P")).with_width(px(80)).pinned(true)};
  for (int i = 0; i < 8; ++i) {
    const std::string id = "v" + std::to_string(i);
    out.push_back(new_column(xstd::SharedString(id), xstd::SharedString(id)).with_width(px(100)).resizable(true));
  }
  return out;
}

// One grid: counts what its callbacks build and what it reports.
struct CountedGrid {
  zazi::Entity<DataGrid> grid;
  std::vector<zazi::Entity<Column>> columns;
  std::size_t rows = 0, pinned_cells = 0, non_pinned_cells = 0, head_cells = 0;
  std::vector<std::vector<Pixels>> reported;
  zazi::Subscription events;

  CountedGrid(zazi::App& app, std::size_t row_count, std::vector<Column> records) : grid(new_data_grid(app)) {
    {
      auto s = data_grid_state_mut(grid.read(app));
      s->row_count = row_count_of([row_count](zazi::App&) { return row_count; });
      s->render_row = render_row_of([this](std::size_t, zazi::Window&, zazi::App&) {
        ++rows;
        return zazi::div();
      });
      s->render_head_cell = render_head_cell_of([this](zazi::Div cell, const Column& c, zazi::Window&, zazi::App&) {
        ++head_cells;
        return std::move(cell).style([ix = c.ix](zazi::StyleRefinement& r) { r.background = zazi::Fill(column_color(ix, true)); });
      });
      s->render_cell = render_cell_of([this](zazi::Div cell, std::size_t, const Column& c, zazi::Window&, zazi::App&) {
        ++(c.is_pinned ? pinned_cells : non_pinned_cells);
        return std::move(cell).style([ix = c.ix](zazi::StyleRefinement& r) { r.background = zazi::Fill(column_color(ix, false)); });
      });
    }
    for (Column& c : records) columns.push_back(app.new_entity<Column>([&](zazi::Context<Column>&) { return std::move(c); }));
    set_data_grid_columns(grid.read(app), app, columns);
    events = app.subscribe_to<DataGridEvent>(grid, [this](const DataGridEvent& e, zazi::App&) {
      reported.push_back(e.column_widths);
    });
  }
  void reset_counts() { rows = pinned_cells = non_pinned_cells = head_cells = 0; }
  DataGridState& state(zazi::App& app) { return *data_grid_state_mut(grid.read(app)); }
};

zazi::AnyElement sized(float width, float height, zazi::Div content) {
  return zazi::into_element(std::move(content).style([=](zazi::StyleRefinement& s) {
    s.size.width = geometry::Length(px(width));
    s.size.height = geometry::Length(px(height));
    s.flex_shrink = 0.0f;
  }));
}

// A window of one grid filling it.
class DataGridWindow : public ::testing::Test {
 protected:
  explicit DataGridWindow(std::size_t row_count = 100'000)
      : w([this, row_count](zazi::Window&, zazi::App& app) {
          if (!g) g.emplace(app, row_count, ten_columns());
          return sized(kWidth, kHeight, zazi::div().child(g->grid));
        }, kWidth, kHeight) {
    redraw();  // the bars and the virtual lists read what the first prepaint left
    w.move(200, 150);
  }
  void redraw() {
    w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
    w.frame();
  }
  Rgb at(float x, float y) { return w.rgb_at(x, y); }
  zazi::Point<Pixels> row_offset() {
    return w.app.t.update([&](zazi::App& app) { return g->state(app).row_scroll_handle->borrow()->base_handle.offset(); });
  }
  zazi::Point<Pixels> column_offset() {
    return w.app.t.update([&](zazi::App& app) { return g->state(app).horizontal_scroll_handle.offset(); });
  }
  Pixels width_of(std::size_t ix) { return w.app.t.read(g->columns[ix]).width; }
  void wheel(float x, float y, float dx, float dy) {
    zazi::ScrollWheelEvent e;
    e.position = {px(x), px(y)};
    e.delta = zazi::ScrollDelta{zazi::Point<Pixels>{px(dx), px(dy)}};
    w.send(e);
  }

  std::optional<CountedGrid> g;
  HeadlessElementWindow w;
};

// The body spans y 32..300: ten rows of 32 px at most in view (nine at a whole row's offset); the
// unpinned part x 130..400 shows at most four columns of 100 px.
constexpr std::size_t kVisibleRows = 10;
constexpr std::size_t kVisibleColumns = 4;

TEST_F(DataGridWindow, AFrameBuildsOnlyTheRowsAndCellsInView) {
  struct Step {
    const char* name;
    float dx, dy;
  };
  const Step steps[] = {{"at rest", 0, 0}, {"a wheel down", 0, -1000}, {"half a row", 0, -16}, {"sideways", -150, 0},
                        {"sideways by a part of a column", -37, 0}};
  for (const Step& s : steps) {
    if (s.dx != 0 || s.dy != 0) wheel(200, 150, s.dx, s.dy);
    g->reset_counts();
    redraw();
    SCOPED_TRACE(s.name);
    EXPECT_GE(g->rows, kVisibleRows - 1);
    EXPECT_LE(g->rows, kVisibleRows + 2);
    EXPECT_EQ(g->pinned_cells, 2 * g->rows) << "both pinned cells of every row built";
    EXPECT_GE(g->non_pinned_cells, g->rows * 3);
    EXPECT_LE(g->non_pinned_cells, g->rows * (kVisibleColumns + 2));
    EXPECT_GE(g->head_cells, 2 + 3) << "the pinned head cells and the unpinned ones in view";
    EXPECT_LE(g->head_cells, 2 + kVisibleColumns + 2);
  }
  EXPECT_EQ(row_offset().y, px(-1016));
  EXPECT_EQ(column_offset().x, px(-187));
  const ItemRange rows = w.app.t.update([&](zazi::App& app) { return g->state(app).visible_rows; });
  EXPECT_EQ(rows.start, 31u) << "1016 px down: row 31 at the top";
}

TEST_F(DataGridWindow, ScrollingSidewaysMovesTheHeadAndEveryRowButNotThePinnedCells) {
  // Before: column 2 at x 130..230 in the head (dark) and in the rows (light).
  const float ys[] = {45, 150, 280};
  EXPECT_TRUE(near(at(140, 10), rgb_of(column_color(2, true)))) << at(140, 10);
  for (float y : ys) EXPECT_TRUE(near(at(140, y), rgb_of(column_color(2, false)))) << y;
  wheel(200, 150, -100, 0);  // one column, over one row
  EXPECT_EQ(column_offset().x, px(-100));
  EXPECT_EQ(row_offset().y, px(0)) << "a sideways wheel leaves the rows where they were";
  EXPECT_TRUE(near(at(140, 10), rgb_of(column_color(3, true)))) << "the head's NonPinned group moved";
  for (float y : ys) EXPECT_TRUE(near(at(140, y), rgb_of(column_color(3, false)))) << "every row moved: " << y;
  for (float y : ys) {
    EXPECT_TRUE(near(at(20, y), rgb_of(column_color(0, false)))) << "the index column stays: " << y;
    EXPECT_TRUE(near(at(100, y), rgb_of(column_color(1, false)))) << "the pinned column stays: " << y;
  }
  EXPECT_TRUE(near(at(100, 10), rgb_of(column_color(1, true))));
  wheel(200, 10, 1000, 0);  // over the head, back past the start
  EXPECT_EQ(column_offset().x, px(0));
  EXPECT_TRUE(near(at(140, 150), rgb_of(column_color(2, false))));
}

TEST_F(DataGridWindow, TheLastColumnScrolledIntoViewShowsItsHeadCellThatTakesClicksAndResizes) {
  std::vector<std::size_t> clicked;
  w.app.t.update([&](zazi::App& app) {
    g->state(app).render_head_cell =
        render_head_cell_of([&clicked](zazi::Div cell, const Column& c, zazi::Window&, zazi::App&) {
          return std::move(cell)
              .with_id(zazi::ElementId("Sort"))
              .style([ix = c.ix](zazi::StyleRefinement& r) { r.background = zazi::Fill(column_color(ix, true)); })
              .on_click([&clicked, ix = c.ix](const zazi::ClickEvent&, zazi::Window&, zazi::App&) { clicked.push_back(ix); });
        });
  });
  redraw();
  wheel(200, 10, -1000, 0);  // over the head, past the far end
  EXPECT_EQ(column_offset().x, px(-530)) << "800 px of columns in 270";
  // The last column, v7, now spans x 300..400 in the head and in the rows.
  EXPECT_TRUE(near(at(350, 10), rgb_of(column_color(9, true)))) << at(350, 10);
  EXPECT_TRUE(near(at(350, 150), rgb_of(column_color(9, false)))) << at(350, 150);
  EXPECT_TRUE(near(at(290, 10), rgb_of(column_color(8, true)))) << at(290, 10);
  w.press(350, 16);
  w.release(350, 16);
  EXPECT_THAT(clicked, ElementsAre(9u));
  // Its bounds are where it is drawn, so a drag of its border (x 394..397) measures from x 300.
  EXPECT_EQ(w.app.t.read(g->columns[9]).bounds.origin.x, px(300));
  w.move(395, 16);
  w.press(395, 16);
  w.send(move_to(370, 16, zazi::MouseButton::Left));  // the drag starts
  w.send(move_to(383, 16, zazi::MouseButton::Left));
  w.release(383, 16);
  EXPECT_EQ(width_of(9), px(80)) << "383 − 3 − 300";
  EXPECT_THAT(clicked, ElementsAre(9u)) << "a press on the handle is no click on the cell";
  ASSERT_EQ(g->reported.size(), 1u);
  EXPECT_EQ(g->reported[0][9], px(80));
}

TEST_F(DataGridWindow, EveryHeadCellReportsWhereItIsDrawnInViewOrNot) {
  // The unpinned columns start at x 130, 100 px each; the head is 31 px high above its border.
  struct Case {
    const char* name;
    float dx;
    float v0_x;  // where column v0 (ix 2) starts
  };
  const Case cases[] = {{"at rest", 0, 130}, {"sideways by a part of a column", -37, 93}, {"to the far end", -1000, -400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.dx != 0) wheel(200, 10, c.dx, 0);
    redraw();
    EXPECT_EQ(w.app.t.read(g->columns[0]).bounds, (Bounds<Pixels>{{px(0), px(0)}, {px(50), px(31)}}));
    EXPECT_EQ(w.app.t.read(g->columns[1]).bounds, (Bounds<Pixels>{{px(50), px(0)}, {px(80), px(31)}}));
    for (std::size_t ix = 2; ix < 10; ++ix) {
      const float x = c.v0_x + 100.0f * static_cast<float>(ix - 2);
      EXPECT_EQ(w.app.t.read(g->columns[ix]).bounds, (Bounds<Pixels>{{px(x), px(0)}, {px(100), px(31)}})) << ix;
    }
  }
}

TEST_F(DataGridWindow, BothScrollbarsMoveTheirAxis) {
  // The vertical bar: x 388..400 from below the head; its thumb sits at the top of the track.
  w.press(394, 40);
  w.send(move_to(394, 166, zazi::MouseButton::Left));
  w.release(394, 166);
  const Pixels down = -row_offset().y;
  EXPECT_GT(down, px(1'000'000)) << "half the track is about half of 3.2 million px";
  EXPECT_LT(down, px(2'200'000));
  EXPECT_EQ(column_offset().x, px(0));
  // The horizontal bar: y 288..300 from the end of the pinned columns (x 130); 800 px of columns
  // in 270 px.
  w.press(140, 294);
  w.send(move_to(190, 294, zazi::MouseButton::Left));
  w.release(190, 294);
  EXPECT_LT(column_offset().x, px(-100));
  EXPECT_GT(column_offset().x, px(-200));
  EXPECT_EQ(-row_offset().y, down) << "the sideways bar leaves the rows where they were";
  g->reset_counts();
  redraw();
  EXPECT_LE(g->rows, kVisibleRows + 2) << "deep in the rows, still only what is in view";
  EXPECT_LE(g->non_pinned_cells, g->rows * (kVisibleColumns + 2));
}

TEST_F(DataGridWindow, TheResizeHandleResizesOnDragAndReportsOnRelease) {
  // Column v0 spans x 130..230 in the head; its handle is x 224..227.
  w.move(225, 16);
  EXPECT_EQ(w.app.t.platform().cursor_styles().back(), zazi::CursorStyle::ResizeColumn);
  w.press(225, 16);
  w.send(move_to(260, 16, zazi::MouseButton::Left));
  w.send(move_to(283, 16, zazi::MouseButton::Left));
  EXPECT_EQ(width_of(2), px(150)) << "283 − 3 − 130";
  EXPECT_TRUE(g->reported.empty()) << "nothing until the release";
  EXPECT_TRUE(near(at(270, 150), rgb_of(column_color(2, false)))) << "the rows follow the new width";
  EXPECT_TRUE(near(at(290, 150), rgb_of(column_color(3, false))));
  EXPECT_TRUE(near(at(270, 10), rgb_of(column_color(2, true)))) << "and so does the head";
  w.release(283, 16);
  ASSERT_EQ(g->reported.size(), 1u);
  EXPECT_EQ(g->reported[0].size(), 10u);
  EXPECT_EQ(g->reported[0][2], px(150));
  EXPECT_EQ(g->reported[0][0], px(50));
  w.press(300, 150);
  w.release(300, 150);
  EXPECT_EQ(g->reported.size(), 1u) << "a release without a resize reports nothing";
}

class EmptyDataGridWindow : public DataGridWindow {
 protected:
  EmptyDataGridWindow() : DataGridWindow(0) {}
};

TEST_F(EmptyDataGridWindow, NoRowsShowsTheEmptyContent) {
  EXPECT_EQ(g->rows, 0u);
  EXPECT_EQ(g->pinned_cells + g->non_pinned_cells, 0u);
  w.app.t.update([&](zazi::App& app) {
    g->state(app).render_empty = render_empty_of([](zazi::Window&, zazi::App&) {
      return zazi::div().style([](zazi::StyleRefinement& s) { box(s, 60, 40, kRed); });
    });
  });
  redraw();
  EXPECT_TRUE(near(at(20, 50), kRedRgb)) << "under the head: " << at(20, 50);
  EXPECT_TRUE(near(at(140, 10), rgb_of(column_color(2, true)))) << "the head stays";
}

TEST(TwoDataGrids, ADragInOneNeverResizesTheOther) {
  std::optional<CountedGrid> left, right;
  HeadlessElementWindow w(
      [&](zazi::Window&, zazi::App& app) {
        if (!left) {
          left.emplace(app, 50, ten_columns());
          right.emplace(app, 50, ten_columns());
        }
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.display = zazi::Display::Flex;
                                        s.flex_direction = zazi::FlexDirection::Row;
                                      })
                                      .child(sized(300, 200, zazi::div().child(left->grid)))
                                      .child(sized(300, 200, zazi::div().child(right->grid))));
      },
      600, 200);
  w.frame();
  // The left grid's v0 handle at x 224..227; the right grid's at 524..527.
  w.press(225, 16);
  w.send(move_to(260, 16, zazi::MouseButton::Left));  // the drag starts
  w.send(move_to(400, 16, zazi::MouseButton::Left));  // over the other grid
  w.release(400, 16);
  EXPECT_EQ(w.app.t.read(left->columns[2]).width, px(267));
  EXPECT_EQ(w.app.t.read(right->columns[2]).width, px(100));
  EXPECT_EQ(left->reported.size(), 1u);
  EXPECT_TRUE(right->reported.empty());
  w.move(525, 16);
  w.press(525, 16);
  w.send(move_to(540, 16, zazi::MouseButton::Left));  // the drag starts
  w.send(move_to(560, 16, zazi::MouseButton::Left));
  w.release(560, 16);
  EXPECT_EQ(w.app.t.read(right->columns[2]).width, px(127)) << "560 − 3 − 430";
  EXPECT_EQ(w.app.t.read(left->columns[2]).width, px(267));
  EXPECT_EQ(left->reported.size(), 1u);
  EXPECT_THAT(right->reported, ElementsAre(::testing::Contains(px(127))));
}

}  // namespace
}  // namespace headless
