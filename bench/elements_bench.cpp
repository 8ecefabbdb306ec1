// Element frames on a bare window: (1) a uniform list scrolled by 50 frames, 100,000 rows against
// 100 rows (the same rows in view, so the difference is what the row count costs); (2) the same for
// a variable-height List (overdraw 1024 px, as the chat thread's); (3) a frame of a 10,000-element
// Div tree. Runs interleaved, several repetitions, min and median per frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "zazi/app/test_app.h"
#include "zazi/elements/div.h"
#include "zazi/elements/list.h"
#include "zazi/elements/test_window.h"
#include "zazi/elements/uniform_list.h"

using namespace zazi;
using geometry::px;

namespace {


// The callback builds only rows s up to but not including e, so the list decides how many rows
// exist in a frame. The element keeps the raw pointer `rows_laid_out`, so the counter must outlive
// it. The count is added rather than assigned, which covers several callback calls in one frame;
// the caller resets it.
AnyElement list_of(std::size_t count, std::size_t* rows_laid_out) {
  UniformList list = uniform_list(ElementId("rows"), count, [rows_laid_out](std::size_t s, std::size_t e, Window&, App&) {
    std::vector<AnyElement> rows;
    for (std::size_t i = s; i < e; ++i) {
      rows.push_back(into_element(div().style([i](StyleRefinement& st) {
        st.size.width = geometry::Length(px(400));
        st.size.height = geometry::Length(px(20));
        // The hue repeats after 360 rows: row 450 gives 90 / 360 = 0.25.
        st.background = Fill(Hsla{static_cast<float>(i % 360) / 360.0f, 0.5f, 0.5f, 1});
      })));
    }
    *rows_laid_out += e - s;
    return rows;
  });
  // A fixed 600 px height shows about 30 rows of 20 px whatever the count.
  list = std::move(list).style([](StyleRefinement& st) {
    st.size.width = geometry::Length(px(400));
    st.size.height = geometry::Length(px(600));
  });
  return into_element(std::move(list));
}

// 50 frames, each after a wheel step; per-frame milliseconds into `stats`, rows into `rows`.
void scroll_run(App& app, std::size_t count, Stats& stats, std::size_t& rows) {
  test::ElementTestWindow tw;
  std::size_t laid_out = 0;
  // This first draw is untimed. It puts the list in the window before the first wheel event
  // arrives and keeps the first frame's cost out of `stats`.
  tw.draw(app, [&] { return list_of(count, &laid_out); });
  for (int frame = 0; frame < 50; ++frame) {
    ScrollWheelEvent e;
    e.position = {px(10), px(10)};
    // 100 rows are 2,000 px tall, which leaves 1,400 px to scroll behind a 600 px view: two steps
    // of 700 would use that up, while fifty of 1 px use 50. With 100,000 rows, fifty steps of 700
    // px cover 35,000 of 2,000,000 px, so the end is never reached.
    e.delta = ScrollDelta{geometry::Point<Pixels>{px(0), px(count > 1000 ? -700.0f : -1.0f)}};
    tw.dispatch(app, e);
    // Reset after the dispatch, so that the count covers the timed draw alone; the event handling
    // is outside the clock too.
    laid_out = 0;
    auto t0 = std::chrono::steady_clock::now();
    tw.draw(app, [&] { return list_of(count, &laid_out); });
    stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    // Overwritten each frame, so the caller is left with the last frame's count.
    rows = laid_out;
  }
}

// A List of items 20, 30 or 40 px tall; `rendered` counts the items rendered (laid out or measured).
AnyElement variable_list(const ListState& state, std::size_t* rendered) {
  return into_element(list(state, [rendered](std::size_t i, Window&, App&) {
                        ++*rendered;
                        return into_element(div().style([i](StyleRefinement& st) {
                          st.size.width = geometry::Length(px(400));
                          // Items 0, 1 and 2 are 20, 30 and 40 px tall, then the cycle repeats: 90
                          // px for three items, so about 20 fill the 600 px view.
                          st.size.height = geometry::Length(px(20.0f + 10.0f * static_cast<float>(i % 3)));
                          st.background = Fill(Hsla{static_cast<float>(i % 360) / 360.0f, 0.5f, 0.5f, 1});
                        }));
                      }).with_style([](StyleRefinement& st) {
    st.size.width = geometry::Length(px(400));
    st.size.height = geometry::Length(px(600));
  }));
}

// Follows the steps of scroll_run, but records a rendered count for each frame instead of keeping
// the last one, since the number can vary with the item heights.
void list_scroll_run(App& app, std::size_t count, Stats& stats, Stats& rendered_per_frame) {
  test::ElementTestWindow tw;
  ListState state = new_list_state(count, ListAlignment::Top, px(1024));
  std::size_t rendered = 0;
  tw.draw(app, [&] { return variable_list(state, &rendered); });
  for (int frame = 0; frame < 50; ++frame) {
    ScrollWheelEvent e;
    e.position = {px(10), px(10)};
    // 100 items come to 33 * 90 + 20 = 2,990 px, so steps of 1 px stay far from the end here as
    // well.
    e.delta = ScrollDelta{geometry::Point<Pixels>{px(0), px(count > 1000 ? -700.0f : -1.0f)}};
    tw.dispatch(app, e);
    rendered = 0;
    auto t0 = std::chrono::steady_clock::now();
    tw.draw(app, [&] { return variable_list(state, &rendered); });
    stats.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    rendered_per_frame.add(static_cast<double>(rendered));
  }
}

// One root, 100 rows and 100 * 99 cells make 10,001 elements. The cells of a row take 990 of the
// root's 1,000 px, and 100 rows of 6 px take 600.
AnyElement div_tree() {
  Div root = div().style([](StyleRefinement& st) {
    st.size.width = geometry::Length(px(1000));
    st.flex_direction = FlexDirection::Column;
  });
  for (int r = 0; r < 100; ++r) {
    Div row = div().style([](StyleRefinement& st) { st.flex_direction = FlexDirection::Row; });
    for (int c = 0; c < 99; ++c)
      row = std::move(row).child(div().style([r, c](StyleRefinement& st) {
        st.size.width = geometry::Length(px(10));
        st.size.height = geometry::Length(px(6));
        // r + c is at most 99 + 98 = 197, so cells on the same diagonal share a hue and the modulo
        // never wraps.
        st.background = Fill(Hsla{static_cast<float>((r + c) % 360) / 360.0f, 0.5f, 0.5f, 1});
      }));
    root = std::move(root).child(std::move(row));
  }
  return into_element(std::move(root));
}

}  // namespace

int main() {
  TestApp t;
  t.with_app([](App& app) {
    Stats big, small, tree, list_big, list_small, list_big_items, list_small_items;
    std::size_t big_rows = 0, small_rows = 0;
    // Each repetition runs every case once, so a slow spell of the machine is spread over all of
    // them.
    for (int rep = 0; rep < 5; ++rep) {
      scroll_run(app, 100'000, big, big_rows);
      scroll_run(app, 100, small, small_rows);
      list_scroll_run(app, 100'000, list_big, list_big_items);
      list_scroll_run(app, 100, list_small, list_small_items);
      test::ElementTestWindow tw({px(1000), px(700)});
      // Four draws in each of five repetitions give the 20 samples of the printout; the window's
      // first draw is timed too, unlike in the list runs.
      for (int i = 0; i < 4; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        tw.draw(app, div_tree);
        tree.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      }
    }
    std::printf("uniform list 100,000 rows, 50 scrolled frames x5: frame min %.3f ms median %.3f ms, rows laid out per frame %zu\n",
                big.min(), big.median(), big_rows);
    std::printf("uniform list 100 rows,     50 scrolled frames x5: frame min %.3f ms median %.3f ms, rows laid out per frame %zu\n",
                small.min(), small.median(), small_rows);
    std::printf("List 100,000 items,        50 scrolled frames x5: frame min %.3f ms median %.3f ms, items rendered per frame min %.0f median %.0f\n",
                list_big.min(), list_big.median(), list_big_items.min(), list_big_items.median());
    std::printf("List 100 items,            50 scrolled frames x5: frame min %.3f ms median %.3f ms, items rendered per frame min %.0f median %.0f\n",
                list_small.min(), list_small.median(), list_small_items.min(), list_small_items.median());
    std::printf("Div tree of 10,001 elements (layout, prepaint, paint, scene), x20: frame min %.3f ms median %.3f ms\n",
                tree.min(), tree.median());
  });
}
