/*
 * Checks the mask and radius calculations as plain values, and the two painters by the quads they
 * leave in a window's scene. Styles come from bordered() or the default style, boxes from
 * bounds(), and PaintWindow supplies a window that can be painted into without drawing a frame.
 * Recorded quads are in scaled pixels, while the inputs are logical, so expectations are
 * multiplied by the scale where it is not 1. Most tests are tables whose rows carry a name that is
 * printed on failure.
 */
#include "zazi/window/style_paint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/window/window.h"

namespace zazi {
namespace {

using geometry::px;

// Bounds reduced to four floats, so that a whole rectangle can be compared and printed in one
// expectation.
struct Rect {
  float x, y, w, h;
  friend bool operator==(const Rect&, const Rect&) = default;
};
// Found by the test library through the argument's namespace, so failures show coordinates instead
// of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
Rect rect(const ScaledBounds& b) {
  return {b.origin.x.value, b.origin.y.value, b.size.width.value, b.size.height.value};
}
geometry::Bounds<Pixels> bounds(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

// The two colours differ only in alpha. That isolates the visibility rule, and lets kClear stand
// for the fill expected under a kBlue outline.
const Hsla kBlue{0.6f, 1.0f, 0.5f, 1.0f};
const Hsla kClear{0.6f, 1.0f, 0.5f, 0.0f};

// A window record with nothing behind it: paint operations land in its next frame's scene.
struct PaintWindow {
  Window window;
  // The viewport is larger than any box painted here, so its edge cuts none of them.
  explicit PaintWindow(float scale = 1.0f) {
    window.viewport_size_ = {px(400), px(300)};
    window.scale_factor_ = scale;
  }
  const std::vector<Quad>& quads() const { return window.next_frame_.scene.quads(); }
};

// One radius for all four corners; overflow, border style and outline keep their defaults until a
// test sets them.
Style bordered(Edges<FixedLength> widths, std::optional<Hsla> color, float radius) {
  Style style = style_default();
  style.border_widths = widths;
  style.border_color = color;
  style.corner_radii = {FixedLength(px(radius)), FixedLength(px(radius)), FixedLength(px(radius)),
                        FixedLength(px(radius))};
  return style;
}
Edges<FixedLength> all(FixedLength w) { return {w, w, w, w}; }

// The box starts at 10, 10 and is 100 by 50. A border of 2 moves a clipped edge to 12 and leaves
// 96 by 46; 0.25 rem at 16 is 4, giving 14 and 92 by 42. Zeros on a visible axis are fillers that
// are never compared. Hidden, Scroll and Clip all have to clip alike.
TEST(StyleOverflowMask, ClipsEachClippedAxisInsideAVisibleBorder) {
  const Pixels rem(16);
  struct Case {
    const char* name;
    Overflow x, y;
    std::optional<Hsla> border;
    FixedLength width;
    std::optional<Rect> clipped;  // the mask on the clipped axes; the visible axis is checked unbounded
  } cases[] = {
      {"both visible: no mask", Overflow::Visible, Overflow::Visible, kBlue, px(2), std::nullopt},
      {"x hidden", Overflow::Hidden, Overflow::Visible, kBlue, px(2), Rect{12, 0, 96, 0}},
      {"y scroll", Overflow::Visible, Overflow::Scroll, kBlue, px(2), Rect{0, 12, 0, 46}},
      {"both clip", Overflow::Clip, Overflow::Hidden, kBlue, px(2), Rect{12, 12, 96, 46}},
      {"transparent border: not inset", Overflow::Hidden, Overflow::Hidden, kClear, px(2), Rect{10, 10, 100, 50}},
      {"no border colour: not inset", Overflow::Hidden, Overflow::Hidden, std::nullopt, px(2), Rect{10, 10, 100, 50}},
      {"rem widths", Overflow::Hidden, Overflow::Hidden, kBlue, geometry::Rems(0.25f), Rect{14, 14, 92, 42}},
  };
  for (const Case& c : cases) {
    Style style = bordered(all(c.width), c.border, 0);
    style.overflow = {c.x, c.y};
    std::optional<ContentMask> mask = style_overflow_mask(style, bounds(10, 10, 100, 50), rem);
    // Fatal on a mismatch, so past the next line both the mask and the expected rectangle exist.
    ASSERT_EQ(mask.has_value(), c.clipped.has_value()) << c.name;
    if (!mask) continue;
    Rect got = rect(mask->bounds);
    // The limit is well inside the mask's real extent, so the test asks for a mask beyond any
    // window without fixing its exact size.
    auto unbounded = [](float origin, float size) { return origin < -1.0e6f && origin + size > 1.0e6f; };
    if (c.x != Overflow::Visible) {
      EXPECT_EQ(got.x, c.clipped->x) << c.name;
      EXPECT_EQ(got.w, c.clipped->w) << c.name;
    } else {
      EXPECT_TRUE(unbounded(got.x, got.w)) << c.name << ": a visible axis is not clipped, got " << got;
    }
    if (c.y != Overflow::Visible) {
      EXPECT_EQ(got.y, c.clipped->y) << c.name;
      EXPECT_EQ(got.h, c.clipped->h) << c.name;
    } else {
      EXPECT_TRUE(unbounded(got.y, got.h)) << c.name << ": a visible axis is not clipped, got " << got;
    }
  }
}

// Half the shorter side of a 40 by 20 box is 10: a radius above it is cut, one below it is kept,
// and one equal to it is unchanged.
TEST(StyleCornerRadii, ClampedToHalfTheShorterSide) {
  struct Case {
    float radius;
    float expected;
  } cases[] = {{50, 10}, {4, 4}, {10, 10}};
  for (const Case& c : cases) {
    // No border widths and no colour, since the radii must not depend on the border.
    auto radii = style_corner_radii(bordered({}, std::nullopt, c.radius), bounds(0, 0, 40, 20), px(16));
    EXPECT_EQ(radii.top_left.value, c.expected) << c.radius;
    EXPECT_EQ(radii.bottom_right.value, c.expected) << c.radius;
  }
  Style rems = style_default();
  // A single corner in rems: 0.5 * 16 = 8, under the limit of 20 for this box.
  rems.corner_radii.top_right = FixedLength(geometry::Rems(0.5f));
  EXPECT_EQ(style_corner_radii(rems, bounds(0, 0, 40, 40), px(16)).top_right.value, 8.0f);
}

// Square corners stay zero on every box that is not turned inside out; a box of negative extent
// pulls every corner down to half its shorter side, and a radius given in rems is no square corner.
TEST(StyleCornerRadii, SquareCornersFollowTheBox) {
  // The expected value applies to all four corners. A width of -10 beside a height of 20 makes -10
  // the shorter side, hence -5; a height of -4 gives -2.
  struct Case {
    const char* name;
    geometry::Bounds<Pixels> box;
    float expected;
  } cases[] = {
      {"wide", bounds(0, 0, 40, 20), 0.0f},
      {"empty", bounds(5, 5, 0, 0), 0.0f},
      {"negative zero width", bounds(0, 0, -0.0f, 20), -0.0f},
      {"negative width", bounds(0, 0, -10, 20), -5.0f},
      {"negative height", bounds(0, 0, 10, -4), -2.0f},
  };
  Style square = style_default();
  for (const Case& c : cases) {
    const auto radii = style_corner_radii(square, c.box, px(16));
    for (Pixels r : {radii.top_left, radii.top_right, radii.bottom_right, radii.bottom_left})
      EXPECT_EQ(r, px(c.expected)) << c.name;
  }
  Style zero_rems = style_default();
  // One corner in rems is enough to send the whole box through the conversion and clamp.
  zero_rems.corner_radii.bottom_left = FixedLength(geometry::Rems(0.0f));
  EXPECT_EQ(style_corner_radii(zero_rems, bounds(0, 0, 40, 20), px(-16)).bottom_left, px(-0.0f))
      << "zero rems on a negative rem size is the product, not a square corner";
}

TEST(StylePaintBorder, PaintsOneQuadThroughFourSideBands) {
  for (float scale : {1.0f, 2.0f}) {
    PaintWindow pw(scale);
    Style style = bordered(all(px(1)), kBlue, 8);
    style.border_style = BorderStyle::Dashed;
    const auto b = bounds(0, 0, 100, 40);
    style_paint_border(style, b, style_corner_radii(style, b, px(16)), pw.window);
    ASSERT_EQ(pw.quads().size(), 4u) << scale;
    // In painting order: top, right, bottom, left. The radius of 8 exceeds the width of 1, so the
    // depth is 8, the sides are 40 - 16 = 24 high and the right band starts at 100 - 1 = 99.
    const Rect bands[] = {{0, 0, 100, 8}, {99, 8, 1, 24}, {0, 32, 100, 8}, {0, 8, 1, 24}};
    for (std::size_t i = 0; i < 4; ++i) {
      const Quad& q = pw.quads()[i];
      const Rect& e = bands[i];
      // The mask is scaled along with the quad: at scale 2 the right band is {198, 16, 2, 48}.
      EXPECT_EQ(rect(q.content_mask.bounds), (Rect{e.x * scale, e.y * scale, e.w * scale, e.h * scale}))
          << "band " << i << " at scale " << scale;
      // Each of the four quads keeps the full box; only its mask tells the sides apart.
      EXPECT_EQ(rect(q.bounds), (Rect{0, 0, 100 * scale, 40 * scale}));
      EXPECT_EQ(q.border_widths.left.value, scale);
      EXPECT_EQ(q.corner_radii.top_left.value, 8 * scale);
      EXPECT_EQ(q.border_color, kBlue);
      EXPECT_EQ(q.fill.color.a, 0.0f) << "the border quad has no fill";
      EXPECT_EQ(q.border_style, BorderStyle::Dashed);
    }
  }
}

TEST(StylePaintBorder, BandsStayInsideTheCurrentMaskAndUseTheWidestSide) {
  PaintWindow pw;
  // Widths go top, right, bottom, left, so only the right side is 6 wide, yet it sets the size of
  // every band.
  Style style = bordered({FixedLength(px(1)), FixedLength(px(6)), FixedLength(px(1)), FixedLength(px(1))}, kBlue, 2);
  const auto b = bounds(10, 10, 100, 40);
  // The mask ends at x = 60 and the box starts at 10, so 50 of the 100 pixels of width remain. The
  // right band would start at 110 - 6 = 104.
  pw.window.with_content_mask(ContentMask{bounds(0, 0, 60, 300)}, [&](Window& w) {
    style_paint_border(style, b, style_corner_radii(style, b, px(16)), w);
  });
  // The right band lies wholly outside the mask: the scene drops it.
  ASSERT_EQ(pw.quads().size(), 3u);
  EXPECT_EQ(rect(pw.quads()[0].content_mask.bounds), (Rect{10, 10, 50, 6})) << "depth = widest side (6) > radius (2)";
  // With the right band gone, index 1 is the bottom one: 10 + 40 - 6 = 44.
  EXPECT_EQ(rect(pw.quads()[1].content_mask.bounds), (Rect{10, 44, 50, 6}));
  // The left band starts below the top one, at 16, and is 40 - 12 = 28 high.
  EXPECT_EQ(rect(pw.quads()[2].content_mask.bounds), (Rect{10, 16, 6, 28})) << "the side band is the widest side wide";
  EXPECT_TRUE(pw.window.content_mask_stack_.empty()) << "every band's mask is popped";
}

TEST(StylePaint, PaintsNothingWithoutAVisibleColourOrWidth) {
  struct Case {
    const char* name;
    Style style;
  };
  std::vector<Case> cases;
  cases.push_back({"border: no colour", bordered(all(px(2)), std::nullopt, 0)});
  cases.push_back({"border: transparent colour, however wide", bordered(all(px(40)), kClear, 0)});
  cases.push_back({"border: zero widths in rems", bordered(all(geometry::Rems(0)), kBlue, 0)});
  // One style changed step by step; each push_back stores a copy as it stands at that moment.
  Style outline = style_default();
  outline.outline_color = kBlue;
  cases.push_back({"outline: no width", outline});
  outline.outline_width = FixedLength(px(0));
  cases.push_back({"outline: zero width", outline});
  outline.outline_width = FixedLength(px(2));
  outline.outline_color = kClear;
  cases.push_back({"outline: transparent colour", outline});
  outline.outline_color.reset();
  cases.push_back({"outline: no colour", outline});
  for (const Case& c : cases) {
    // A fresh window for each row, so a quad from one cannot be blamed on another. Both painters
    // run on every style, so the part a row does not name must stay silent too.
    PaintWindow pw;
    style_paint_border(c.style, bounds(0, 0, 50, 50), {}, pw.window);
    style_paint_outline(c.style, bounds(0, 0, 50, 50), {}, pw.window);
    EXPECT_TRUE(pw.quads().empty()) << c.name;
  }
}

TEST(StylePaintOutline, OneQuadOverTheBoundsAtTheRemSize) {
  PaintWindow pw;
  // Set by hand because the painter takes the rem size from the window: 2 rem become 32 pixels.
  pw.window.rem_size_ = px(16);
  Style style = style_default();
  style.outline_color = kBlue;
  style.outline_width = FixedLength(geometry::Rems(2));
  style.outline_offset = FixedLength(px(5));
  // The outline has no dash setting of its own here: it takes the border's style.
  style.border_style = BorderStyle::Dashed;
  geometry::Corners<Pixels> radii{px(3), px(3), px(3), px(3)};
  style_paint_outline(style, bounds(5, 5, 100, 80), radii, pw.window);
  ASSERT_EQ(pw.quads().size(), 1u);
  const Quad& q = pw.quads()[0];
  EXPECT_EQ(rect(q.bounds), (Rect{5, 5, 100, 80})) << "the offset plays no part";
  EXPECT_EQ(q.border_widths.top.value, 32.0f);
  EXPECT_EQ(q.border_widths.left.value, 32.0f);
  EXPECT_EQ(q.border_color, kBlue);
  // The outline's own colour at zero alpha, so the content below shows through.
  EXPECT_EQ(q.fill.color, kClear);
  EXPECT_EQ(q.corner_radii.bottom_left.value, 3.0f);
  EXPECT_EQ(q.border_style, BorderStyle::Dashed);
}

}  // namespace
}  // namespace zazi
