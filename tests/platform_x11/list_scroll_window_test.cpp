// A list that moves its rows scrolled by the server's wheel in a real X11 window: each notch the
// window shows what the same frame drawn whole shows, up and down, with the row under the resting
// pointer changing as the rows move under it, and at the list's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "x11_paced_fixture.h"
#include "zazi/elements/div.h"
#include "zazi/elements/list.h"

namespace x11test {
namespace {

using geometry::Pixels;
using geometry::px;

constexpr int kWidth = 240, kHeight = 360, kRows = 16;

using ListScrollX11Test = X11PacedAppTest;

// Rows of different heights, each a tinted box with its text and a button that darkens under the
// pointer; a bar above the list stays in place.
zazi::AnyElement row(std::size_t ix) {
  const float height = 30.0f + static_cast<float>((ix * 37) % 5) * 15.0f;
  const float hue = static_cast<float>(ix % 7) / 7.0f;
  zazi::Div button = zazi::div()
                         .with_id(zazi::ElementId(static_cast<std::uint64_t>(1000 + ix)))
                         .style([](zazi::StyleRefinement& s) {
                           s.size = {geometry::Length(px(40)), geometry::Length(px(20))};
                           s.background = zazi::Fill(zazi::Hsla{0.6f, 0.5f, 0.7f, 1.0f});
                         })
                         .hover([](zazi::StyleRefinement& s) { s.background = zazi::Fill(zazi::Hsla{0.6f, 0.5f, 0.3f, 1.0f}); });
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId(static_cast<std::uint64_t>(ix)))
                                .style([hue, height](zazi::StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Row;
                                  s.justify_content = zazi::AlignContent::SpaceBetween;
                                  s.size = {geometry::fraction_length(1.0f), geometry::Length(px(height))};
                                  s.padding.left = s.padding.right = zazi::DefiniteLength(px(6));
                                  s.background = zazi::Fill(zazi::Hsla{hue, 0.5f, 0.85f, 1.0f});
                                  zazi::TextStyleRefinement t;
                                  t.font_family = xstd::SharedString("IBM Plex Sans");
                                  t.font_size = zazi::FixedLength(px(14));
                                  t.line_height = zazi::DefiniteLength(px(20));
                                  t.color = zazi::Hsla{0.0f, 0.0f, 0.1f, 1.0f};
                                  s.text = t;
                                })
                                .child(xstd::SharedString("Row " + std::to_string(ix) + " moves with the list"))
                                .child(std::move(button)));
}

TEST_F(ListScrollX11Test, EachNotchShowsTheFrameDrawnWholeUpDownWithHoverAndAtTheEnd) {
  zazi::ListState state = zazi::new_list_state(kRows, zazi::ListAlignment::Top, px(60));
  const zazi::AnyWindowHandle handle = open_view(
      [&](zazi::Window&, zazi::App&) {
        return zazi::into_element(
            zazi::div()
                .style([](zazi::StyleRefinement& s) {
                  s.display = zazi::Display::Flex;
                  s.size = {geometry::Length(px(kWidth)), geometry::Length(px(kHeight))};
                  s.padding.top = zazi::DefiniteLength(px(24));
                  s.background = zazi::Fill(zazi::Hsla{0.0f, 0.0f, 0.97f, 1.0f});
                })
                .child(zazi::list(state, [](std::size_t ix, zazi::Window&, zazi::App&) { return row(ix); })
                           .with_style([](zazi::StyleRefinement& s) { s.flex_grow = 1.0f; })
                           .with_reused_items(true)));
      },
      {{Pixels(0), Pixels(0)}, {Pixels(kWidth), Pixels(kHeight)}});
  const std::uint64_t raw = *in_window(handle, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
  // Over the rows' buttons: as the rows move, another row and another button come under it.
  xtest_move(*platform_, raw, 214, 110);
  settle(handle);
  auto notch = [&](unsigned button) {
    xtest_button(*platform_, button, true);
    xtest_button(*platform_, button, false);
    settle(handle);
  };
  // Once through the list and back: every row's glyphs are in the atlas, so the notches below move
  // what they can (a frame that adds glyphs is drawn whole).
  for (int i = 0; i < 14; ++i) notch(5);
  for (int i = 0; i < 14; ++i) notch(4);
  // Down past the end (it stops there), back up, and down again.
  std::vector<unsigned> notches(21, 5u);
  notches.insert(notches.end(), 7, 4u);
  notches.insert(notches.end(), 3, 5u);
  bool reached_end = false;
  std::size_t last_top = 0;
  for (std::size_t i = 0; i < notches.size(); ++i) {
    SCOPED_TRACE("notch " + std::to_string(i) + (notches[i] == 5u ? " down" : " up"));
    notch(notches[i]);
    const std::vector<std::uint32_t> shown = window_image(*platform_, raw, kWidth, kHeight);
    // The server drops the window's pixels: the window hands over the frame whole.
    expose_window(*platform_, raw);
    settle(handle);
    const std::vector<std::uint32_t> whole = window_image(*platform_, raw, kWidth, kHeight);
    ASSERT_EQ(shown.size(), whole.size());
    // One step of a channel: a row moved keeps the shade its program drew it with where it was.
    std::size_t differ = 0;
    for (std::size_t p = 0; p < shown.size(); ++p) {
      for (int shift : {16, 8, 0}) {
        if (std::abs(static_cast<int>((shown[p] >> shift) & 0xFF) - static_cast<int>((whole[p] >> shift) & 0xFF)) > 1) {
          ++differ;
          break;
        }
      }
    }
    EXPECT_EQ(differ, 0u) << "pixels unlike the frame drawn whole";
    const std::size_t top = state.logical_scroll_top().value_or(zazi::ListOffset{}).item_ix;
    reached_end |= i > 0 && notches[i] == 5u && notches[i - 1] == 5u && top == last_top;
    last_top = top;
  }
  EXPECT_TRUE(reached_end) << "a notch down met the list's end";
}

}  // namespace
}  // namespace x11test
