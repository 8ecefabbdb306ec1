// The headless controls with the real pointer and keyboard of the X server (XTest): a boundary drag
// released outside the window still ends once, a thumb dragged past the window's edge stops at the
// slider's maximum, a column border dragged past the window's left edge keeps resizing and scrolls
// the grid, and a context menu opened near the corner keeps inside the window and closes on Escape.
#include <gmock/gmock.h>

#include <vector>

#include "headless/components/data_grid/data_grid.h"
#include "headless/components/menu/menu_content.h"
#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_backdrop.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/resizable/resizable.h"
#include "headless/components/slider/slider.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "headless/refine.h"
#include "x11_app_fixture.h"
#include "zazi/elements/window_root.h"
#include "zazi/input/keymap.h"
#include "zazi/window/window_focus.h"
#include "x11_readback.h"
#include "xtest_pointer.h"

namespace x11test {
namespace {

using namespace zazi;
using geometry::Pixels;

class HeadlessDragTest : public X11AppTest {
 protected:
  void SetUp() override {
    X11AppTest::SetUp();
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    // The thumb's tooltip comes up while the pointer rests on it.
    update([](App& app) {
      app.set_global(headless::TooltipElements{});
      app.set_global(headless::PopperElements());  // what headless_init installs
    });
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    X11AppTest::TearDown();
  }
  // A window at (20, 20) drawing `build` (400 × 100 unless said; inside a window root for
  // overlays); answers its handle once the first frame is on screen.
  AnyWindowHandle open(std::function<AnyElement(Window&, App&)> build, float width = 400, float height = 100,
                       bool window_root = false) {
    AnyWindowHandle handle =
        open_view(std::move(build), {{Pixels(20), Pixels(20)}, {Pixels(width), Pixels(height)}}, window_root);
    raw_ = *in_window(handle, [](Window& w, App&) { return w.platform_window().raw_handle(); });
    return handle;
  }
  void move(AnyWindowHandle handle, int x, int y) {
    xtest_move(*platform_, raw_, x, y);
    settle(handle);
  }
  void button(AnyWindowHandle handle, bool down, unsigned which = 1) {
    xtest_button(*platform_, which, down);
    settle(handle);
  }

  std::uint64_t raw_ = 0;
};

TEST_F(HeadlessDragTest, ABoundaryDragReleasedOutsideTheWindowEndsWithOneCompletion) {
  std::optional<Entity<headless::ResizableGroup>> group;
  std::vector<std::pair<std::size_t, float>> completed;
  Subscription sub;
  AnyWindowHandle handle = open([&](Window&, App& app) {
    if (!group) {
      group = headless::new_resizable_group(app, ElementId("Group"), headless::Axis::Horizontal);
      sub = app.subscribe(*group, [&](const headless::ResizableGroupEvent& e, App&) {
        completed.emplace_back(e.resizing_ix, e.size.value);
      });
    }
    group->update(app, [](headless::ResizableGroup& g, auto&) {
      headless::Resizable first = headless::resizable_panel_default();
      first.default_size = Pixels(150);
      headless::push_resizable(g, std::move(first));
      headless::push_resizable(g, headless::resizable_panel_default());
    });
    return into_element(*group);
  });
  move(handle, 150, 50);
  button(handle, true);
  move(handle, 156, 50);  // the drag starts
  move(handle, 220, 50);
  EXPECT_EQ(update([&](App& app) { return group->read(app).sizes[0]; }), Pixels(220));
  move(handle, 470, 50);  // beyond the window's right edge: panel 1 keeps its minimum
  button(handle, false);
  EXPECT_THAT(completed, ::testing::ElementsAre(std::pair<std::size_t, float>{0, 280.0f}));
  move(handle, 300, 50);
  EXPECT_EQ(completed.size(), 1u);
}

TEST_F(HeadlessDragTest, AThumbDraggedPastTheWindowsEdgeStopsAtTheMaximum) {
  std::optional<Entity<headless::Slider>> slider;
  AnyWindowHandle handle = open([&](Window&, App& app) {
    if (!slider) {
      slider = headless::new_slider(app);
      auto s = headless::slider_state_mut(slider->read(app));
      s->style.size.height = geometry::Length(Pixels(40));
      s->style.padding.left = s->style.padding.right = DefiniteLength(Pixels(20));
      s->track_style = headless::refine_slider_track({}, headless::Axis::Horizontal, {6, 10});
      s->thumb_style.size.width = s->thumb_style.size.height = geometry::Length(Pixels(16));
      s->thumb_style.background = Fill(Hsla{0.66f, 1, 0.5f, 1});
    }
    return into_element(div()
                            .style([](StyleRefinement& s) {
                              s.display = zazi::Display::Flex;
                              s.size.width = geometry::Length(Pixels(240));
                            })
                            .child(*slider));
  });
  auto value = [&] { return update([&](App& app) { return slider->read(app).state->borrow()->value; }); };
  move(handle, 20, 20);  // on the thumb at 0
  button(handle, true);
  move(handle, 26, 20);
  move(handle, 120, 20);
  EXPECT_EQ(value(), 50);
  move(handle, 600, 20);  // past the window's right edge
  EXPECT_EQ(value(), 100);
  button(handle, false);
  EXPECT_EQ(value(), 100);
}

// Eight columns of 100 px, none pinned, scrolled so that column 1 starts 1 px right of the grid's
// left edge (its border handle at x 95..98). Dragged past the window's left edge, the column stays
// at its minimum and every move scrolls the grid 1 px back, until the column's right edge is 20 px
// inside; the release outside the window reports the widths once.
TEST_F(HeadlessDragTest, AColumnBorderDraggedPastTheLeftEdgeKeepsResizingAndScrolls) {
  std::optional<Entity<headless::DataGrid>> grid;
  std::vector<Entity<headless::Column>> columns;
  std::vector<std::vector<Pixels>> reported;
  Subscription sub;
  AnyWindowHandle handle = open(
      [&](Window&, App& app) {
        if (!grid) {
          grid = headless::new_data_grid(app);
          headless::data_grid_state_mut(grid->read(app))->row_count =
              headless::row_count_of([](App&) { return std::size_t{20}; });
          for (int i = 0; i < 8; ++i) {
            const std::string id = "v" + std::to_string(i);
            columns.push_back(app.new_entity<headless::Column>([&](auto&) {
              return headless::new_column(xstd::SharedString(id), xstd::SharedString(id))
                  .with_width(Pixels(100))
                  .resizable(true);
            }));
          }
          headless::set_data_grid_columns(grid->read(app), app, columns);
          sub = app.subscribe_to<headless::DataGridEvent>(
              *grid, [&](const headless::DataGridEvent& e, App&) { reported.push_back(e.column_widths); });
          headless::data_grid_state_mut(grid->read(app))->horizontal_scroll_handle.set_offset({Pixels(-99), Pixels(0)});
        }
        return into_element(div()
                                .style([](StyleRefinement& s) {
                                  s.size.width = geometry::Length(Pixels(400));
                                  s.size.height = geometry::Length(Pixels(200));
                                })
                                .child(*grid));
      },
      400, 200);
  // The first frame lays the columns out; the next ones see where they are.
  in_window(handle, [](Window& w, App&) { w.refresh(); });
  settle(handle);
  auto width = [&] { return update([&](App& app) { return columns[1].read(app).width; }); };
  auto offset = [&] {
    return update([&](App& app) { return headless::data_grid_state_mut(grid->read(app))->horizontal_scroll_handle.offset().x; });
  };
  ASSERT_EQ(offset(), Pixels(-99));
  move(handle, 97, 16);
  button(handle, true);
  move(handle, 91, 16);  // the drag starts
  move(handle, 60, 16);
  EXPECT_EQ(width(), Pixels(56)) << "60 − 3 − 1";
  for (int x : {-5, -15, -25}) move(handle, x, 16);
  EXPECT_EQ(width(), Pixels(10));
  // The first move out narrows the column; the next two, finding it narrow, scroll a pixel each.
  EXPECT_EQ(offset(), Pixels(-97));
  for (int i = 0; i < 10; ++i) move(handle, -30 - i, 16);
  EXPECT_EQ(offset(), Pixels(-90)) << "until the column's right edge is 20 px inside";
  EXPECT_TRUE(reported.empty());
  button(handle, false);
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0][1], Pixels(10));
  EXPECT_EQ(reported[0][0], Pixels(100));
  move(handle, 200, 100);
  EXPECT_EQ(reported.size(), 1u);
}

// A right press 10 px from the bottom-right corner opens the context menu there, shifted in to keep
// 8 px from the window's edges; Escape closes it and the focus goes back where it was.
TEST_F(HeadlessDragTest, AContextMenuNearTheCornerKeepsInsideAndEscapeClosesIt) {
  using Menu = headless::MenuContent<headless::MenuItem>;
  const Hsla blue{2.0f / 3.0f, 1, 0.5f, 1};
  std::optional<FocusHandle> before;
  std::vector<WeakEntity<Menu>> menus;
  AnyWindowHandle handle = open(
      [&](Window&, App& app) {
        if (!before) before = new_focus_handle(app);
        auto root = headless::popper_root<Menu>("MenuRoot")
                        .anchor(headless::position_popper_anchor())
                        .trigger(div().style([](StyleRefinement& s) {
                          s.size.width = geometry::Length(Pixels(300));
                          s.size.height = geometry::Length(Pixels(200));
                          s.background = Fill(Hsla{0, 0, 0.9f, 1});
                        }))
                        .content([&, blue](Window&, App& a) -> std::optional<Entity<Menu>> {
                          Entity<Menu> menu = headless::new_menu_content<headless::MenuItem>(a);
                          auto s = a.read_entity(menu).state->borrow_mut();
                          for (int i = 0; i < 3; ++i) {
                            headless::MenuItem item;
                            item.style.size.width = geometry::Length(Pixels(80));
                            item.style.size.height = geometry::Length(Pixels(20));
                            item.style.background = Fill(blue);
                            s->entries.push_back({std::move(item)});
                          }
                          menus.push_back(menu.downgrade());
                          return menu;
                        });
        return into_element(div().track_focus(*before).child(std::move(root)));
      },
      300, 200, true);
  update([](App& app) { bind_keys(app, headless::overlay_key_bindings()); });
  in_window(handle, [&](Window& w, App&) {
    w.platform_window().activate();
    window_focus(w, before->id());
  });
  ASSERT_TRUE(pump_until([&] { return *in_window(handle, [](Window& w, App&) { return w.platform_window().is_active(); }); }));
  auto focused_before = [&] {
    return *in_window(handle, [&](Window& w, App&) { return window_is_focused(w, before->id()); });
  };
  move(handle, 290, 190);
  button(handle, true, 3);
  button(handle, false, 3);
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_FALSE(focused_before()) << "the menu took the focus";
  // 80 × 60 ending 8 px inside the right and bottom edges: x 212..292, y 132..192.
  const std::uint32_t menu_blue = 0x0000ff, page = 0xe6e6e6;
  EXPECT_TRUE(near_colour(window_pixel(*platform_, raw_, 213, 133), menu_blue));
  EXPECT_TRUE(near_colour(window_pixel(*platform_, raw_, 291, 191), menu_blue));
  EXPECT_TRUE(near_colour(window_pixel(*platform_, raw_, 295, 195), page));
  EXPECT_TRUE(near_colour(window_pixel(*platform_, raw_, 209, 133), page));

  xtest_key(*platform_, 0xff1b);  // Escape
  settle(handle);
  EXPECT_TRUE(pump_until([&] { return !menus[0].upgrade().has_value(); })) << "the closed menu is released";
  EXPECT_TRUE(focused_before());
  EXPECT_TRUE(near_colour(window_pixel(*platform_, raw_, 250, 160), page));
}

}  // namespace
}  // namespace x11test
