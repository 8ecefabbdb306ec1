/*
 * Checks geometry operations on pixel values: overlap, corners, conversion to device pixels, point
 * arithmetic, edge resolution, available space and debug text. The tests are independent of one
 * another, and two of them run their inputs through a local table of cases. Pixels compare equal
 * only when their bits match, so expectations must be exact, down to the sign of a zero. Lengths
 * in rems are resolved with a rem size of 16 pixels throughout.
 */
#include "geometry/geometry.h"

#include <gtest/gtest.h>

#include <limits>

namespace geometry {
namespace {

// The last two arguments are a size, not the far corner: rect(1, 2, 10, 20) ends at (11, 22).
Bounds<Pixels> rect(float x, float y, float w, float h) { return {{px(x), px(y)}, {px(w), px(h)}}; }

TEST(BoundsIntersects, StrictOverlapInTheTotalOrder) {
  struct Case {
    Bounds<Pixels> a, b;
    bool want;
  };
  float nan = std::numeric_limits<float>::quiet_NaN();
  // The wanted results follow from comparing each rectangle's start with the other's end, strictly
  // and on both axes. In the first case b starts at 10, just where a ends, so they do not meet;
  // the zero-width a at x = 5 still lies between 0 and 10.
  for (const Case& c : {
           Case{rect(0, 0, 10, 10), rect(10, 0, 10, 10), false},  // shared edge
           Case{rect(0, 0, 10, 10), rect(0, 10, 10, 10), false},
           Case{rect(0, 0, 10, 10), rect(9.5f, 9.5f, 1, 1), true},
           Case{rect(5, 0, 0, 10), rect(0, 0, 10, 10), true},  // zero width, strictly inside in x
           Case{rect(0, 0, 10, 10), rect(20, 20, 1, 1), false},
           Case{rect(0, 0, 10, 10), rect(-5, -5, 30, 30), true},
           // −0 and +0 are distinct: a rectangle ending at −0 and one starting at +0 do not meet,
           // but one ending at +0 does pass one starting at −0.
           Case{rect(-10, 0, 10, 10), rect(0, 0, 10, 10), false},
           Case{rect(-10, 0, 10.0f, 10), rect(-0.0f, 0, 10, 10), true},
           // A positive NaN width reaches beyond everything.
           Case{rect(0, 0, nan, 10), rect(100, 0, 10, 10), true},
       }) {
    EXPECT_EQ(bounds_intersects(c.a, c.b), c.want) << c.a << " / " << c.b;
  }
}

TEST(Corners, IndexAndFlip) {
  // The four numbers all differ, so mixing up the axes or leaving out the size would change an
  // expected corner.
  Bounds<Pixels> b = rect(1, 2, 10, 20);
  EXPECT_EQ(bounds_corner(Corner::TopLeft, b), point(px(1), px(2)));
  EXPECT_EQ(bounds_corner(Corner::TopRight, b), point(px(11), px(2)));
  EXPECT_EQ(bounds_corner(Corner::BottomLeft, b), point(px(1), px(22)));
  EXPECT_EQ(bounds_corner(Corner::BottomRight, b), point(px(11), px(22)));
  struct Case {
    Corner in;
    Axis axis;
    Corner out;
  };
  // A vertical flip swaps top and bottom and keeps the side; a horizontal flip swaps left and
  // right and keeps the row.
  for (Case c : {Case{Corner::TopRight, Axis::Vertical, Corner::BottomRight},
                 Case{Corner::TopRight, Axis::Horizontal, Corner::TopLeft},
                 Case{Corner::TopLeft, Axis::Vertical, Corner::BottomLeft},
                 Case{Corner::BottomLeft, Axis::Horizontal, Corner::BottomRight},
                 Case{Corner::BottomRight, Axis::Vertical, Corner::TopRight}}) {
    EXPECT_EQ(corner_flip(c.in, c.axis), c.out);
  }
}

TEST(Bounds, ToDevicePixels) {
  // Halves go away from zero in both directions: 10.5 gives 11 and -0.5 gives -1, while 100.4
  // drops to 100.
  auto d = to_device_pixels(rect(10.5f, -0.5f, 100.4f, 2.5f), 1.0f);
  EXPECT_EQ(d.origin.x.value, 11);
  EXPECT_EQ(d.origin.y.value, -1);
  EXPECT_EQ(d.size.width.value, 100);
  EXPECT_EQ(d.size.height.value, 3);
  // Scaling comes before rounding: 3e9 × 2 leaves the 32-bit range and saturates, and 1.25 × 2
  // lands on a half. The NaN origin becomes 0 and leaves the width alone.
  auto big = to_device_pixels(rect(std::numeric_limits<float>::quiet_NaN(), 3e9f, -3e9f, 1.25f), 2.0f);
  EXPECT_EQ(big.origin.x.value, 0);
  EXPECT_EQ(big.origin.y.value, INT32_MAX);
  EXPECT_EQ(big.size.width.value, INT32_MIN);
  EXPECT_EQ(big.size.height.value, 3);  // 2.5 rounds away from zero
}

TEST(Points, NegationScaleMagnitude) {
  // Neither component is zero, because negating +0 gives −0, which would not equal px(0).
  EXPECT_EQ(-point(px(1), px(-2)), point(px(-1), px(2)));
  EXPECT_EQ(point(px(1), px(2)) * 3.0f, point(px(3), px(6)));
  EXPECT_EQ(size(px(1), px(2)) * 0.5f, size(px(0.5f), px(1)));
  EXPECT_DOUBLE_EQ(magnitude(point(px(3), px(4))), 5.0);
  // The squares are summed in 32-bit floats before the root.
  float x = 0.1f, y = 0.2f;
  float sum = x * x + y * y;
  // Exact equality matters here: squaring and adding in doubles would give a slightly different
  // root.
  EXPECT_EQ(magnitude(point(px(x), px(y))), std::sqrt(static_cast<double>(sum)));
  EXPECT_EQ(to_logical(Point<PhysicalPixels>{PhysicalPixels(3), PhysicalPixels(-4)}, 2.0f),
            point(px(1.5f), px(-2)));
}

TEST(Edges, ResolveAgainstBase) {
  // The first edge takes its fraction from the base height, 0.5 × (2 rem × 16) = 16, and the
  // second from the width, 0.25 × 200 = 50. The last two ignore the base.
  Edges<DefiniteLength> e{DefiniteLength::fraction(0.5f), DefiniteLength::fraction(0.25f),
                          DefiniteLength(rems(1.0f)), DefiniteLength(px(3.0f))};
  Size<FixedLength> base{FixedLength(px(200.0f)), FixedLength(rems(2.0f))};
  auto r = resolve_edges(e, base, px(16.0f));
  EXPECT_EQ(r, (Edges<Pixels>{px(16.0f), px(50.0f), px(16.0f), px(3.0f)}));
  Edges<FixedLength> widths{FixedLength(rems(0.5f)), FixedLength(px(1.0f)), FixedLength(px(2.0f)),
                            FixedLength(rems(0.25f))};
  EXPECT_EQ(to_pixels(widths, px(16.0f)), (Edges<Pixels>{px(8), px(1), px(2), px(4)}));
  EXPECT_EQ(Edges<Pixels>::all(px(2)) * 2.0f, Edges<Pixels>::all(px(4)));
  // Length equality includes the unit, so these edges must be zero pixels, not zero rems or auto.
  EXPECT_EQ(zero_edges<Length>(), Edges<Length>::all(pixels_length(0.0f)));
  EXPECT_EQ(auto_size().width, auto_length());
}

TEST(Corners, LargestUsesTheTotalOrder) {
  EXPECT_EQ(largest_corner({px(1), px(4), px(2), px(3)}), px(4));
  // Only the second corner is +0, and it must win over the three −0 corners.
  auto c = largest_corner({px(-0.0f), px(0.0f), px(-0.0f), px(-0.0f)});
  EXPECT_EQ(std::bit_cast<std::uint32_t>(c.value), 0u);
  Corners<FixedLength> radii = Corners<FixedLength>::all(FixedLength(rems(0.5f)));
  EXPECT_EQ(to_pixels(radii, px(16.0f)), Corners<Pixels>::all(px(8)));
}

TEST(Space, AvailableSpace) {
  auto s = available_space_from_size(px(10), px(20));
  EXPECT_EQ(s.width, AvailableSpace::definite(px(10)));
  EXPECT_EQ(s.height, AvailableSpace::definite(px(20)));
  EXPECT_EQ(min_content_space().width.kind, AvailableSpace::Kind::MinContent);
  EXPECT_EQ(min_content_space().height.kind, AvailableSpace::Kind::MinContent);
}

TEST(DebugForms, PointSizeBounds) {
  EXPECT_EQ(debug_string(point(px(10), px(20))), "Point { x: 10 px, y: 20 px }");
  EXPECT_EQ(debug_string(size(px(800), px(600))), "Size { 800 px \u00d7 600 px }");
  EXPECT_EQ(debug_string(rect(0, 0, 800, 600)),
            "Bounds { origin: Point { x: 0 px, y: 0 px }, size: Size { 800 px \u00d7 600 px } }");
  // The point form takes in its component's own text, so a type that is not a length appears by
  // name, without a unit.
  EXPECT_EQ(debug_string(Point<Overflow>{Overflow::Visible, Overflow::Hidden}), "Point { x: Visible, y: Hidden }");
}

}  // namespace
}  // namespace geometry
