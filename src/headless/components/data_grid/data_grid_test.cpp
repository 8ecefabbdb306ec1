// The data grid's updates on an App with a window layer (drags need one): row heights, the resize
// arithmetic and its limits, the edge auto-scroll, the numbering of the columns, the visible ranges
// and the report of the widths at the left release.
#include "headless/components/data_grid/data_grid.h"

#include <gmock/gmock.h>

#include <optional>
#include <vector>

#include "xlog/test_capture.h"
#include "zazi/window/drag.h"
#include "zazi/window/headless/window_test_support.h"

namespace headless {
namespace {

using geometry::px;
using ::testing::ElementsAre;

// The id doubles as the column's name. Columns are resizable unless a test says otherwise, so most
// drag tests need to give only a width.
Column value_column(const char* id, float width, bool pinned = false, bool resizable = true) {
  return new_column(xstd::SharedString(std::string_view(id)), xstd::SharedString(std::string_view(id))).with_width(px(width)).resizable(resizable).pinned(pinned);
}

// Holds one grid that starts without columns. The tests call the grid's update functions directly
// and write by hand the state those functions read, such as column bounds and the active drag.
class DataGridUpdates : public ::testing::Test {
 protected:
  DataGridUpdates() {
    grid = w.t.update([](zazi::App& app) { return new_data_grid(app); });
    w.t.update([&](zazi::App& app) {
      // The callbacks capture the fixture itself, so events land in `reported` and grid
      // notifications in `notified`. The observer is on the grid alone, so `notified` does not
      // count notifications of the column entities as such.
      events = app.subscribe_to<DataGridEvent>(*grid, [this](const DataGridEvent& e, zazi::App&) {
        reported.push_back(e.column_widths);
      });
      notifications = app.observe(*grid, [this](zazi::App&) { ++notified; });
    });
  }

  // Replaces the columns; the grid numbers them when the list notifies.
  void set_columns(std::vector<Column> records) {
    w.t.update([&](zazi::App& app) {
      columns.clear();
      // Each record is moved into its entity, which is why the list is taken by value: the
      // elements of `records` are spent after this loop.
      for (Column& c : records)
        columns.push_back(app.new_entity<Column>([&](zazi::Context<Column>&) { return std::move(c); }));
      set_data_grid_columns(grid->read(app), app, columns);
    });
  }
  // Returns a copy taken at the time of the call. Changing it does not touch the entity, and a
  // test has to call again to see a later update.
  Column column(std::size_t i) { return w.t.read(columns[i]); }
  void set_bounds(std::size_t i, float x, float width) {
    w.t.update([&](zazi::App& app) {
      // Writes the bounds without notifying, in place of a drawn frame. The drag arithmetic
      // measures from the left edge given here.
      columns[i].update(app, [&](Column& c, auto&) { c.bounds = {{px(x), px(0)}, {px(width), px(32)}}; });
    });
  }
  // The result of `f` passes out through both updates. The deduced return type drops references,
  // so the caller gets a value and not a reference into the grid.
  template <class F>
  auto with_grid(F f) {
    return w.t.update([&](zazi::App& app) {
      return grid->update(app, [&](DataGrid& g, zazi::Context<DataGrid>& cx) { return f(g, cx); });
    });
  }
  // A drag move of column i's border with the pointer at x, the drag started by `drag_grid`.
  void drag_move(std::size_t i, float x, std::optional<zazi::EntityId> drag_grid = std::nullopt) {
    // The drag carries a copy of the column as it is now, so each call acts as a new drag starting
    // from the current width. Without `drag_grid` the drag belongs to this fixture's grid.
    const ColumnResizeDrag drag{drag_grid.value_or(grid->entity_id()), column(i)};
    w.t.update([&](zazi::App& app) {
      auto view = app.new_entity<ColumnResizeDrag>([&](auto&) { return drag; });
      // The drag must be active before the move is delivered, because the handler requires a
      // stored drag of its own type.
      zazi::set_active_drag(app, zazi::ActiveDrag{zazi::AnyView::from(view), zazi::DragValue::of(drag), {}, {}});
    });
    zazi::DragMoveEvent e;
    e.event.position = {px(x), px(10)};
    with_grid([&](DataGrid& g, zazi::Context<DataGrid>& cx) { on_column_resize_drag_move(g, e, cx); });
  }

  // Declared first and so destroyed last: the entity handles and subscriptions below are released
  // while the app still exists.
  zazi::WindowTestApp w;
  std::optional<zazi::Entity<DataGrid>> grid;
  std::vector<zazi::Entity<Column>> columns;
  std::vector<std::vector<Pixels>> reported;
  int notified = 0;
  // Declared after the vector and the counter their callbacks write to, so the subscriptions are
  // destroyed before those members.
  zazi::Subscription events, notifications;
};

TEST_F(DataGridUpdates, RowAndHeadHeightsFollowTheSizeStep) {
  EXPECT_EQ(with_grid([](DataGrid& g, auto&) { return data_grid_row_height(*g.state->borrow()); }), px(32))
      << "a new grid";
  // Steps 0 to 3 have heights of their own; 7 stands for a step outside them and falls back to 26,
  // the height of step 0.
  const std::pair<std::uint8_t, float> cases[] = {{0, 26}, {1, 30}, {2, 32}, {3, 40}, {7, 26}};
  for (auto [size, height] : cases) {
    const Pixels h = with_grid([size](DataGrid& g, auto&) {
      // The mutable access is a temporary that ends with this statement, before the shared borrow
      // on the next line begins.
      data_grid_state_mut(g)->size = size;
      return data_grid_row_height(*g.state->borrow());
    });
    EXPECT_EQ(h, px(height)) << "size " << int(size);
  }
}

TEST_F(DataGridUpdates, ColumnsAreNumberedAmongAllAndAmongTheUnpinned) {
  // `ix` counts all four columns, while `non_pinned_ix` skips the pinned A and C: B gets 0 and D
  // gets 1.
  set_columns({value_column("A", 50, true), value_column("B", 50), value_column("C", 50, true), value_column("D", 50)});
  std::vector<std::size_t> ix;
  std::vector<std::optional<std::size_t>> non_pinned;
  for (std::size_t i = 0; i < 4; ++i) {
    ix.push_back(column(i).ix);
    non_pinned.push_back(column(i).non_pinned_ix);
  }
  EXPECT_THAT(ix, ElementsAre(0u, 1u, 2u, 3u));
  EXPECT_THAT(non_pinned, ElementsAre(std::nullopt, 0u, std::nullopt, 1u));
}

TEST_F(DataGridUpdates, AColumnWhosePinChangesThroughItsEntityIsNumberedAgain) {
  set_columns({value_column("A", 50), value_column("B", 50), value_column("C", 50, true), value_column("D", 50)});
  const std::optional<std::size_t> none;
  // The cases build on one another. C starts pinned; pinning B as well leaves A and D as 0 and 1,
  // then unpinning C makes it 1 and pushes D to 2.
  struct Case {
    std::size_t column;
    bool pinned;
    std::vector<std::optional<std::size_t>> expected;
  } cases[] = {
      {1, true, {0u, none, none, 1u}},
      {2, false, {0u, none, 1u, 2u}},
      {0, true, {none, none, 0u, 1u}},
      {1, false, {none, 0u, 1u, 2u}},
  };
  for (const Case& c : cases) {
    w.t.update([&](zazi::App& app) {
      columns[c.column].update(app, [&](Column& col, zazi::Context<Column>& cx) {
        col.is_pinned = c.pinned;
        // Announces the pin change. The numbers are read as soon as the update returns, so the
        // renumbering has to be finished by then.
        cx.notify();
      });
    });
    std::vector<std::optional<std::size_t>> non_pinned;
    for (std::size_t i = 0; i < 4; ++i) non_pinned.push_back(column(i).non_pinned_ix);
    EXPECT_EQ(non_pinned, c.expected) << "column " << c.column << (c.pinned ? " pinned" : " unpinned");
  }
}

TEST_F(DataGridUpdates, ADragMoveSetsTheFlooredClampedWidthFromTheColumnsLeftEdge) {
  set_columns({value_column("a", 80), value_column("fixed", 60, false, false)});
  set_bounds(0, 100, 80);
  struct Step {
    float pointer_x;
    float width;
    bool notifies;
  };
  // The width is the pointer's x less 3 and less the left edge 100, floored and held to 10..1200.
  // So 105.5 gives 2.5 and becomes 10, 2000 gives 1897 and becomes 1200, and 250.75 gives 147.75
  // and becomes 147.
  const Step steps[] = {
      {203, 100, true},     // 203 − 3 − 100
      {203, 100, false},    // the same width again: nothing
      {105.5f, 10, true},   // below the minimum
      {2000, 1200, true},   // above the maximum
      {250.75f, 147, true}, // a fraction is floored
      {183, 80, true},      // back to the width the drag started with
  };
  for (const Step& s : steps) {
    notified = 0;
    drag_move(0, s.pointer_x);
    // Lets pending work finish before the count is read, so a late notification would still fail
    // the step that expects none.
    w.t.run_until_parked();
    EXPECT_EQ(column(0).width, px(s.width)) << "pointer " << s.pointer_x;
    EXPECT_EQ(notified, s.notifies ? 1 : 0) << "pointer " << s.pointer_x;
  }
  // The pointer at 400 would give 400 − 3 − 180 = 217, well within the limits, so only the
  // `resizable` flag can keep the width at 60.
  set_bounds(1, 180, 60);
  drag_move(1, 400);
  EXPECT_EQ(column(1).width, px(60)) << "a column that is not resizable never changes";
}

TEST_F(DataGridUpdates, ADragOfAnotherGridMovesNoColumnHere) {
  set_columns({value_column("a", 80)});
  set_bounds(0, 0, 80);
  const auto other = w.t.update([](zazi::App& app) { return new_data_grid(app); });
  // With a matching grid id this move would set 150 − 3 − 0 = 147. The column is this grid's own,
  // so the id in the drag is all that stops it.
  drag_move(0, 150, other.entity_id());
  EXPECT_EQ(column(0).width, px(80));
}

TEST_F(DataGridUpdates, TheLimitsRefuseAMinimumAboveTheMaximum) {
  EXPECT_DEATH(with_grid([](DataGrid& g, auto&) { set_column_width_range(*data_grid_state_mut(g), px(300), px(200)); }),
               "assertion failed: min <= max");
}

TEST_F(DataGridUpdates, AMoveUnderADragOfAnotherTypeIsABrokenInvariant) {
  set_columns({value_column("a", 80)});
  // The view has the expected type and only the drag value, an int, differs. Both updates sit
  // inside the death statement because it runs in a child process, whose changes never reach this
  // one.
  EXPECT_DEATH(
      {
        w.t.update([](zazi::App& app) {
          auto view = app.new_entity<ColumnResizeDrag>([](auto&) { return ColumnResizeDrag{}; });
          zazi::set_active_drag(app, zazi::ActiveDrag{zazi::AnyView::from(view), zazi::DragValue::of(7), {}, {}});
        });
        with_grid([](DataGrid& g, zazi::Context<DataGrid>& cx) { on_column_resize_drag_move(g, zazi::DragMoveEvent{}, cx); });
      },
      "DragMoveEvent is only valid when the stored active drag is of the same type.");
}

TEST_F(DataGridUpdates, TheEdgeAutoScrollRevealsColumnsOnePixelAtATime) {
  struct Case {
    const char* name;
    float offset_before;
    float pointer_x;
    float column_right;  // the column's right edge; the grid spans 100..400
    float offset_after;
  };
  // The grid's left edge is 100, so the limit for the column's right edge is 120: 115 moves the
  // offset from -50 to -49, while 120 leaves it. Offsets run from 0 downwards, so -0.5 plus one
  // pixel stops at 0.
  const Case cases[] = {
      {"left of the grid, the column's edge within 20 px", -50, 90, 115, -49},
      {"the column's edge 20 px in or more", -50, 90, 120, -50},
      {"the pointer over the grid", -50, 150, 110, -50},
      {"the pointer right of the grid", -50, 500, 110, -50},
      {"never above the start", -0.5f, 90, 110, 0},
  };
  for (const Case& c : cases) {
    const float after = with_grid([&](DataGrid& g, auto&) {
      auto s = data_grid_state_mut(g);
      s->bounds = {{px(100), px(0)}, {px(300), px(200)}};
      // The y of -7 is a marker: the sideways scroll must write it back unchanged.
      s->horizontal_scroll_handle.set_offset({px(c.offset_before), px(-7)});
      resize_auto_scroll(*s, px(c.pointer_x), {{px(c.column_right - 40), px(0)}, {px(40), px(32)}});
      EXPECT_EQ(s->horizontal_scroll_handle.offset().y, px(-7)) << c.name;
      return s->horizontal_scroll_handle.offset().x.value;
    });
    EXPECT_EQ(after, c.offset_after) << c.name;
  }
}

TEST_F(DataGridUpdates, AVisibleRangeIsKeptOnlyWhenItHoldsTwoItemsAndDiffers) {
  ItemRange stored{0, 0};
  // {5, 5} holds no item and {5, 6} holds one, so neither replaces the stored range; {5, 9} holds
  // four and does.
  store_visible_range(stored, {5, 5});
  store_visible_range(stored, {5, 6});
  EXPECT_EQ(stored, (ItemRange{0, 0}));
  store_visible_range(stored, {5, 9});
  EXPECT_EQ(stored, (ItemRange{5, 9}));
  store_visible_range(stored, {9, 5});
  EXPECT_EQ(stored, (ItemRange{5, 9})) << "an end below the start holds nothing";
}

TEST_F(DataGridUpdates, TheLeftReleaseReportsEveryWidthOnceAfterAResize) {
  set_columns({value_column("a", 80), value_column("b", 140), value_column("c", 60)});
  // Cleared after the columns are set, so that only notifications from the reports are counted.
  notified = 0;
  with_grid([](DataGrid& g, zazi::Context<DataGrid>& cx) { report_column_widths(g, cx); });
  EXPECT_TRUE(reported.empty()) << "nothing pending";
  EXPECT_EQ(notified, 0);
  // A report needs this flag. The first report consumes it, so the second one finds nothing
  // pending and adds neither an event nor a notification.
  with_grid([](DataGrid& g, auto&) { data_grid_state_mut(g)->widths_pending = true; });
  with_grid([](DataGrid& g, zazi::Context<DataGrid>& cx) { report_column_widths(g, cx); });
  with_grid([](DataGrid& g, zazi::Context<DataGrid>& cx) { report_column_widths(g, cx); });
  EXPECT_THAT(reported, ElementsAre(ElementsAre(px(80), px(140), px(60))));
  EXPECT_EQ(notified, 1);
}

TEST_F(DataGridUpdates, ABoundsReportBeyondTheColumnsChangesNothing) {
  set_columns({value_column("a", 80), value_column("b", 80), value_column("c", 80)});
  const Bounds<Pixels> b{{px(5), px(6)}, {px(7), px(8)}};
  w.t.update([&](zazi::App& app) {
    // With three columns the valid indexes are 0 to 2, so 4 must be ignored, and the valid report
    // after it must still be stored.
    store_column_bounds(grid->read(app), 4, b, app);
    store_column_bounds(grid->read(app), 1, b, app);
  });
  EXPECT_EQ(column(1).bounds, b);
  EXPECT_EQ(column(2).bounds, (Bounds<Pixels>{}));
}

TEST_F(DataGridUpdates, AGroupsBoundsReportGivesEachListedColumnItsOwn) {
  set_columns({value_column("a", 80), value_column("b", 80), value_column("c", 80)});
  const Bounds<Pixels> first{{px(5), px(6)}, {px(7), px(8)}};
  const Bounds<Pixels> second{{px(15), px(6)}, {px(7), px(8)}};
  w.t.update([&](zazi::App& app) {
    // Column 7 is beyond the list; the third ix has no bounds to go with it.
    store_columns_bounds(grid->read(app), {2, 7, 0}, {first, second}, app);
  });
  // Indexes and bounds pair up by position: 2 takes `first`, 7 uses up `second` without storing
  // it, and 0 is left without a partner. A skipped index does not pass its bounds on to the next.
  EXPECT_EQ(column(2).bounds, first);
  EXPECT_EQ(column(0).bounds, (Bounds<Pixels>{})) << "no bounds of its own";
  EXPECT_EQ(column(1).bounds, (Bounds<Pixels>{}));
}

TEST_F(DataGridUpdates, TheColumnsDebugFormNamesEveryField) {
  // The quote in the id shows that strings are escaped, and the half pixel shows that the width
  // keeps its fraction.
  set_columns({value_column("a\"b", 80.5f)});
  EXPECT_EQ(debug_string(column(0)),
            "Column { ix: 0, non_pinned_ix: Some(0), id: \"a\\\"b\", name: \"a\\\"b\", column_type: Value, width: "
            "80.5px, bounds: Bounds { origin: Point { x: 0 px, y: 0 px }, size: Size { 0 px \u00d7 0 px } }, "
            "value_type: Text, column_sort: Default, is_sortable: false, is_movable: false, is_resizable: true, "
            "is_pinned: false }");
  const Column ix = index_column();
  EXPECT_EQ(ix.id.view(), "ix");
  EXPECT_EQ(ix.column_type, ColumnType::Index);
  EXPECT_EQ(ix.width, px(50));
  EXPECT_TRUE(ix.is_resizable && ix.is_pinned);
}

}  // namespace
}  // namespace headless
