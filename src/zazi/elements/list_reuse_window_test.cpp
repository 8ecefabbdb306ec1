// A list that reuses its items: scrolled, it moves the work of items drawn before instead of
// drawing them again, and what it shows, what its items' listeners receive and which items draw
// again are what a list drawing every item gives.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zazi/elements/div.h"
#include "zazi/elements/list.h"
#include "zazi/elements/test_events.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/text/line_box_state_cache.h"
#include "zazi/window/headless/window_test_support.h"

namespace zazi {
namespace {

using geometry::px;

struct Label {
  std::string text;
};

}  // namespace
}  // namespace zazi

XSTD_TYPE_NAME(zazi::Label, "zazi::elements::list_reuse_window_test::Label");

namespace zazi {
namespace {

constexpr float kWidth = 220, kHeight = 200;

// A window of one list of rows: each row a tinted box with its label (an entity the row reads),
// and a button that turns darker under the pointer and counts its clicks. Row 1 can be made to
// ask for a frame at every paint, as an animation does.
struct Rows {
  WindowTestApp w;
  ListState state = new_list_state(40, ListAlignment::Top, px(60));
  std::vector<Entity<Label>> labels;
  std::map<std::size_t, int> renders;
  std::map<std::size_t, int> clicks;
  std::vector<std::pair<std::size_t, geometry::Point<Pixels>>> presses;
  bool animate_row_1 = false;
  // Each row a group whose box turns darker while the pointer is over the row.
  bool group_hover = false;
  // Read by the window's root beside the list, as a composer beside a thread: its length sets the
  // width of a bar over the list.
  std::optional<Entity<Label>> beside;
  // Drawn after the list while its text is not empty: a box that shows nothing and takes the
  // mouse over the buttons' column, as an overlay would.
  std::optional<Entity<Label>> cover;
  AnyWindowHandle handle;

  explicit Rows(bool reuse) {
    w.t.update([&](App& app) {
      for (int i = 0; i < 40; ++i) {
        labels.push_back(app.new_entity<Label>([i](auto&) { return Label{"Row " + std::to_string(i)}; }));
      }
    });
    handle = w.open([this, reuse](Window&, App& app) { return build(reuse, app); }, kWidth, kHeight);
    control().request_frame();
  }

  HeadlessWindowControl& control() { return w.windows.last(); }

  AnyElement row(std::size_t ix, App& app) {
    ++renders[ix];
    const std::string text = labels[ix].read(app).text;
    const float height = 30.0f + static_cast<float>((ix * 37) % 5) * 15.0f;
    Div button = div()
                     .with_id(ElementId(static_cast<std::uint64_t>(1000 + ix)))
                     .style([](StyleRefinement& s) {
                       s.size = {geometry::Length(px(40)), geometry::Length(px(20))};
                       s.background = Fill(Hsla{0.6f, 0.5f, 0.7f, 1.0f});
                     })
                     .hover([](StyleRefinement& s) { s.background = Fill(Hsla{0.6f, 0.5f, 0.3f, 1.0f}); })
                     .on_click([this, ix](const ClickEvent&, Window&, App&) { ++clicks[ix]; });
    // As text does with its layout: a press is placed from the bounds its listener captured.
    TestBox pad;
    pad.style = sized_style(40, 20);
    pad.on_mouse = [this, ix](const InputEvent& event, DispatchPhase phase, const Hitbox& hitbox, Window&, App&) {
      const auto* press = std::get_if<MouseDownEvent>(&event);
      if (!press || phase != DispatchPhase::Bubble) return;
      const geometry::Point<Pixels> at = press->position - hitbox.bounds.origin;
      if (at.x.value >= 0 && at.y.value >= 0 && at.x.value < 40 && at.y.value < 20) presses.emplace_back(ix, at);
    };
    button = std::move(button).child(AnyElement::make(std::move(pad)));
    Div box = div()
                  .style([ix, height](StyleRefinement& s) {
                    s.display = Display::Flex;
                    s.flex_direction = FlexDirection::Row;
                    s.justify_content = AlignContent::SpaceBetween;
                    s.size = {geometry::fraction_length(1.0f), geometry::Length(px(height))};
                    s.padding.left = s.padding.right = DefiniteLength(px(6));
                    s.background = Fill(Hsla{static_cast<float>(ix % 7) / 7.0f, 0.5f, 0.85f, 1.0f});
                    TextStyleRefinement t;
                    t.font_family = xstd::SharedString("IBM Plex Sans");
                    t.font_size = FixedLength(px(14));
                    t.line_height = DefiniteLength(px(20));
                    t.color = Hsla{0.0f, 0.0f, 0.1f, 1.0f};
                    s.text = t;
                  })
                  .child(xstd::SharedString(text))
                  .child(std::move(button));
    if (ix == 1 && animate_row_1) {
      TestBox ticker;
      ticker.style = sized_style(4, 4);
      ticker.on_paint = [](Window& window, App&) { window.on_next_frame([](Window&, App&) {}); };
      box = std::move(box).child(AnyElement::make(std::move(ticker)));
    }
    if (group_hover) {
      box = std::move(box).group_hover("Row", [](StyleRefinement& s) { s.background = Fill(Hsla{0.0f, 0.0f, 0.4f, 1.0f}); });
      return into_element(div().group("Row").child(std::move(box)));
    }
    return into_element(std::move(box));
  }

  AnyElement build(bool reuse, App& app) {
    Div root = div()
                   .style([](StyleRefinement& s) {
                     s.display = Display::Flex;
                     s.size = {geometry::Length(px(kWidth)), geometry::Length(px(kHeight))};
                     s.padding.top = DefiniteLength(px(20));
                     s.background = Fill(Hsla{0.0f, 0.0f, 0.97f, 1.0f});
                   })
                   .child(list(state, [this](std::size_t ix, Window&, App& a) { return row(ix, a); })
                              .with_style([](StyleRefinement& s) { s.flex_grow = 1.0f; })
                              .with_reused_items(reuse));
    if (beside) {
      const float width = 10.0f * static_cast<float>(beside->read(app).text.size());
      root = std::move(root).child(div().style([width](StyleRefinement& s) {
        s.position = Position::Absolute;
        s.inset.top = s.inset.left = geometry::Length(px(2));
        s.size = {geometry::Length(px(width)), geometry::Length(px(12))};
        s.background = Fill(Hsla{0.3f, 0.6f, 0.5f, 1.0f});
      }));
    }
    if (cover && !cover->read(app).text.empty()) {
      root = std::move(root).child(div().block_mouse().style([](StyleRefinement& s) {
        s.position = Position::Absolute;
        s.inset.top = geometry::Length(px(40));
        s.inset.left = geometry::Length(px(40));
        s.size = {geometry::Length(px(60)), geometry::Length(px(40))};
      }));
    }
    return into_element(std::move(root));
  }

  void send(InputEvent event) {
    control().simulate_input(std::move(event));
    control().request_frame();
  }
  RgbaImage frame() {
    auto image = control().read_frame();
    if (!image) ADD_FAILURE() << image.error().debug_text();
    return image ? std::move(*image) : RgbaImage{};
  }
  // The top of the row the pointer's height `y` falls in, and its index.
  std::pair<std::size_t, float> row_at(float y) const {
    const ListOffset top = state.logical_scroll_top().value_or(ListOffset{});
    float at = 20.0f - top.offset_in_item.value;
    std::size_t ix = top.item_ix;
    while (at + row_height(ix) < y) at += row_height(ix++);
    return {ix, at};
  }
  static float row_height(std::size_t ix) { return 30.0f + static_cast<float>((ix * 37) % 5) * 15.0f; }
  std::uint64_t frames_drawn() {
    return *w.update_window(handle, [](Window& window, App&) { return window.frame_index(); });
  }
  int total_renders() const {
    int n = 0;
    for (const auto& [_, k] : renders) n += k;
    return n;
  }
};

void expect_same(Rows& a, Rows& b, const std::string& where) {
  // One step of a channel: moved work can fall into other batches of the renderer, whose
  // programs round a shade apart.
  const ImageDifference d = compare_images(a.frame(), b.frame(), 1);
  EXPECT_TRUE(d.same_size) << where;
  EXPECT_EQ(d.pixels_over_tolerance, 0u) << where << ": largest channel difference " << d.max_channel_difference;
}

// The pointer at x 60 lies over the rows' labels, never over a button (x 174..214).
TEST(ListReuse, ScrolledUpAndDownItShowsWhatDrawingEveryItemShowsAndDrawsFewerItems) {
  Rows reused(true), every(false);
  for (int step = 0; step < 24; ++step) {
    const float dy = step < 16 ? -20.0f : 40.0f;
    reused.send(test::wheel_pixels(60, 100, dy));
    every.send(test::wheel_pixels(60, 100, dy));
    expect_same(reused, every, "step " + std::to_string(step));
  }
  EXPECT_EQ(reused.state.logical_scroll_top(), every.state.logical_scroll_top());
  EXPECT_LT(reused.total_renders() * 2, every.total_renders()) << "most rows in view were moved, not drawn";
  // Only the rows of the last frame keep what they drew.
  auto inner = reused.state.inner().borrow();
  std::size_t holding = 0;
  for (std::size_t i = 0; i < inner->items.count(); ++i) holding += inner->items[i].record != nullptr;
  EXPECT_GT(holding, 0u);
  EXPECT_EQ(holding, inner->recorded.size());
  EXPECT_LE(holding, 8u);
}

// A frame where only what lies beside the list changed: the rows in view are moved as groups of
// the scene, none inserted primitive by primitive or sorted again, and the frame shows what a list
// drawing every row shows.
TEST(ListReuse, AFrameWhereOnlyWhatIsBesideTheListChangedInsertsAndSortsNoneOfTheRows) {
  Rows reused(true), every(false);
  for (Rows* r : {&reused, &every}) {
    r->w.t.update([&](App& app) { r->beside = app.new_entity<Label>([](auto&) { return Label{"ab"}; }); });
    (void)r->w.update_window(r->handle, [](Window& window, App&) { window.refresh(); });
    r->control().request_frame();
    r->send(test::wheel_pixels(60, 100, -20));
  }
  const int renders = reused.total_renders();
  for (int step = 0; step < 3; ++step) {
    for (Rows* r : {&reused, &every}) {
      r->w.t.update([&](App& app) {
        r->beside->update(app, [](Label& l, Context<Label>& cx) {
          l.text += "c";
          cx.notify();
        });
      });
      r->control().request_frame();
    }
    expect_same(reused, every, "step " + std::to_string(step));
    const SceneWork work = *reused.w.update_window(reused.handle, [](Window& window, App&) {
      return window.rendered_frame().scene.work();
    });
    const std::size_t drawn = *reused.w.update_window(reused.handle, [](Window& window, App&) {
      const Scene& scene = window.rendered_frame().scene;
      return scene.quads().size() + scene.monochrome_sprites().size();
    });
    EXPECT_GT(drawn, 15u) << "the rows in view, their labels and buttons";
    EXPECT_LE(work.inserted, 3u) << "the root's background and the bar, step " << step;
    EXPECT_EQ(work.sorted, 0u) << step;
    EXPECT_GE(work.grouped + work.inserted, drawn) << step;
  }
  EXPECT_EQ(reused.total_renders(), renders) << "no row drew again";
}

TEST(ListReuse, AClickOnAMovedRowsButtonReachesThatRow) {
  Rows rows(true);
  for (int i = 0; i < 6; ++i) rows.send(test::wheel_pixels(60, 100, -20));
  // Every row now in view was drawn before the last scroll: their buttons are where the list
  // moved them, and so are their listeners.
  const int renders = rows.total_renders();
  rows.send(test::wheel_pixels(60, 100, -20));
  ASSERT_LE(rows.total_renders() - renders, 2) << "only rows showing more of themselves at the bottom were drawn";
  const std::optional<ListOffset> top = rows.state.logical_scroll_top();
  ASSERT_TRUE(top);
  // The second row in view: its button's middle, from the heights the rows have.
  const std::size_t first = top->item_ix;
  auto height = [](std::size_t ix) { return 30.0f + static_cast<float>((ix * 37) % 5) * 15.0f; };
  const float second_top = 20.0f + height(first) - top->offset_in_item.value;
  const float y = second_top + 10.0f;
  // No pointer move first: that would hover the button and draw every row again.
  rows.control().simulate_input(test::press_at(190, y));
  rows.control().simulate_input(test::release_at(190, y));
  EXPECT_EQ(rows.clicks[first + 1], 1) << "row " << first + 1;
  EXPECT_EQ(rows.clicks.size(), 1u);
  ASSERT_EQ(rows.presses.size(), 1u);
  EXPECT_EQ(rows.presses[0].first, first + 1);
  EXPECT_NEAR(rows.presses[0].second.x.value, 190 - 174, 0.01);
  EXPECT_NEAR(rows.presses[0].second.y.value, 10, 0.01);
}

TEST(ListReuse, ANotifiedRowAHoveredRowAndAnAnimatedRowDrawAgain) {
  Rows reused(true), every(false);
  reused.animate_row_1 = every.animate_row_1 = true;
  for (Rows* r : {&reused, &every}) {
    (void)r->w.update_window(r->handle, [](Window& window, App&) { window.refresh(); });
    r->control().request_frame();
  }
  // Row 1 asks for a frame at every paint: while in view it draws at every frame.
  const int animated = reused.renders[1];
  for (int i = 0; i < 3; ++i) {
    reused.send(test::wheel_pixels(60, 100, -20));
    every.send(test::wheel_pixels(60, 100, -20));
    expect_same(reused, every, "animated, step " + std::to_string(i));
  }
  EXPECT_GE(reused.renders[1] - animated, 3);
  const std::size_t first = reused.state.logical_scroll_top()->item_ix;
  // A label changes: that row shows it at the next frame.
  for (Rows* r : {&reused, &every}) {
    r->w.t.update([&](App& app) {
      r->labels[first + 1].update(app, [](Label& l, Context<Label>& cx) {
        l.text = "Changed";
        cx.notify();
      });
    });
  }
  const int before = reused.renders[first + 1];
  reused.send(test::wheel_pixels(60, 100, -20));
  every.send(test::wheel_pixels(60, 100, -20));
  EXPECT_GT(reused.renders[first + 1], before);
  expect_same(reused, every, "after the label changed");
  // The pointer still over the buttons' column while the rows move under it: each frame shows the
  // button under it hovered, and the one it left plain.
  for (Rows* r : {&reused, &every}) r->send(test::move_to(190, 60));
  for (int i = 0; i < 12; ++i) {
    reused.send(test::wheel_pixels(190, 60, -10));
    every.send(test::wheel_pixels(190, 60, -10));
    expect_same(reused, every, "hovered, step " + std::to_string(i));
  }
}

// The pointer rests on a button's edges too: the window's hit test takes a box's right and bottom
// edges as inside it, and so must the list when it judges whether a moved row is hovered.
TEST(ListReuse, ARowMovedUnderThePointerOnAButtonsEdgeShowsTheButtonHovered) {
  struct Case {
    const char* where;
    float x;
  };
  for (const Case c : {Case{"left edge", 174}, Case{"middle", 190}, Case{"right edge", 214}}) {
    Rows reused(true), every(false);
    for (Rows* r : {&reused, &every}) r->send(test::move_to(c.x, 60));
    for (int i = 0; i < 12; ++i) {
      reused.send(test::wheel_pixels(c.x, 60, -10));
      every.send(test::wheel_pixels(c.x, 60, -10));
      expect_same(reused, every, std::string(c.where) + ", step " + std::to_string(i));
    }
  }
}

// A row whose button stays under the pointer while the list scrolls keeps it hovered: it is moved,
// not drawn again, and each frame shows what a list drawing every row shows.
TEST(ListReuse, ARowThatStaysHoveredIsMovedNotDrawnAgain) {
  Rows reused(true), every(false);
  for (Rows* r : {&reused, &every}) r->send(test::move_to(190, 60));
  int kept = 0;
  for (int i = 0; i < 16; ++i) {
    // Hovered before and after the step: the button's top 10 px or less above the pointer.
    const auto [row, top] = reused.row_at(60);
    const bool stays = top <= 60.0f && top >= 50.0f;
    const int renders = reused.renders[row];
    reused.send(test::wheel_pixels(190, 60, -10));
    every.send(test::wheel_pixels(190, 60, -10));
    expect_same(reused, every, "step " + std::to_string(i));
    if (!stays || i == 0) continue;
    ++kept;
    EXPECT_EQ(reused.renders[row], renders) << "row " << row << ", step " << i;
  }
  EXPECT_GE(kept, 2);
}

// What is drawn after the list may come over the pointer in the very frame that moves a hovered
// row: that row is then not hovered, and the frame shows it as a list drawing every row does (the
// list finds it out once the frame's hit test is made, and the frame is drawn once more).
TEST(ListReuse, ACoverThatComesOverTheHoveredRowAsItMovesShowsItPlain) {
  Rows reused(true), every(false);
  for (Rows* r : {&reused, &every}) {
    r->group_hover = true;
    r->w.t.update([&](App& app) { r->cover = app.new_entity<Label>([](auto&) { return Label{}; }); });
    (void)r->w.update_window(r->handle, [](Window& window, App&) { window.refresh(); });
    r->send(test::move_to(60, 60));
  }
  auto set_cover = [](Rows& r, const char* text) {
    r.w.t.update([&](App& app) {
      r.cover->update(app, [text](Label& l, Context<Label>& cx) {
        l.text = text;
        cx.notify();
      });
    });
  };
  int twice = 0, covered = 0;
  for (int i = 0; i < 16; ++i) {
    // The cover comes with a scroll that leaves the hovered row under the pointer, and goes again
    // in a frame of its own (the wheel over it would not reach the list).
    const auto [row, top] = reused.row_at(60);
    const bool stays = top + Rows::row_height(row) - 10.0f >= 60.0f;
    covered += stays;
    const std::uint64_t before = reused.frames_drawn();
    for (Rows* r : {&reused, &every}) {
      set_cover(*r, stays ? "cover" : "");
      r->send(test::wheel_pixels(60, 60, -10));
    }
    expect_same(reused, every, "covered, step " + std::to_string(i));
    twice += reused.frames_drawn() - before == 2;
    for (Rows* r : {&reused, &every}) {
      set_cover(*r, "");
      r->control().request_frame();
    }
    expect_same(reused, every, "uncovered, step " + std::to_string(i));
  }
  EXPECT_GE(covered, 2);
  EXPECT_EQ(twice, covered) << "each time a moved row was found covered";
}

// A row keeps the lines it laid out while it stays near the view: measured beyond it and then come
// into view, or drawn again as the pointer comes over it and leaves, it lays none out again, even
// in windows whose line cache lets lines go two frames after their last use; and it shows what
// drawing every row shows. A jump away lets go of what the rows left behind held.
TEST(ListReuse, RowsNearTheViewLayTheirLinesOutOnce) {
  Rows reused(true), every(false);
  for (Rows* r : {&reused, &every}) {
    r->group_hover = true;
    r->renders.clear();
    (void)r->w.update_window(r->handle, [](Window& window, App&) {
      window.line_box_cache_ =
          std::make_unique<LineBoxStateCache>(window.text_system()->platform(), LineCacheSpareBound{0, 0});
      window.refresh();
    });
    r->send(test::move_to(60, 100));
  }
  auto shaped = [](Rows& r) {
    return *r.w.update_window(r.handle, [](Window& window, App&) { return window.line_box_cache().shaped(); });
  };
  // The steps that laid out more lines than rows drawn for the first time (the window drawing every
  // row looks each up at every frame, and its cache keeps them).
  std::map<Rows*, int> laid_out_again;
  int redrawn_under_pointer = 0;
  for (int step = 0; step < 40; ++step) {
    for (Rows* r : {&reused, &every}) {
      const std::map<std::size_t, int> before = r->renders;
      const std::size_t shaped_before = shaped(*r);
      r->send(test::wheel_pixels(60, 100, -10));
      std::size_t first_drawn = 0;
      for (const auto& [ix, n] : r->renders) {
        first_drawn += !before.contains(ix);
        if (r == &reused) redrawn_under_pointer += before.contains(ix) && before.at(ix) < n;
      }
      laid_out_again[r] += shaped(*r) - shaped_before > first_drawn;
    }
    expect_same(reused, every, "step " + std::to_string(step));
  }
  EXPECT_GT(redrawn_under_pointer, 4) << "rows were drawn again as the pointer came over them";
  EXPECT_EQ(laid_out_again[&reused], 0);

  // What a held row shows follows what it reads: labels changed below the view.
  auto label_rows_below = [](Rows& r) {
    const std::size_t top = r.state.logical_scroll_top().value_or(ListOffset{}).item_ix;
    r.w.t.update([&](App& app) {
      for (std::size_t ix = top + 2; ix < top + 10 && ix < r.labels.size(); ++ix) {
        r.labels[ix].update(app, [ix](Label& l, Context<Label>& cx) {
          l.text = "Changed " + std::to_string(ix);
          cx.notify();
        });
      }
    });
  };
  for (int step = 0; step < 16; ++step) {
    for (Rows* r : {&reused, &every}) {
      if (step == 0) label_rows_below(*r);
      r->send(test::wheel_pixels(60, 100, -10));
    }
    expect_same(reused, every, "after the change, step " + std::to_string(step));
  }

  reused.send(test::wheel_pixels(60, 100, 1e6f));
  auto inner = reused.state.inner().borrow();
  std::size_t bytes = 0;
  for (const ListStateInner::HeldLines& held : inner->held_lines) {
    EXPECT_LT(held.index, 8u) << "held beyond the list's reach from its top";
    bytes += held.bytes;
  }
  EXPECT_EQ(inner->held_line_bytes, bytes);
}

}  // namespace
}  // namespace zazi
