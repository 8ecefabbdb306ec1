// The six box-shadow levels of each appearance. Level 1 is the only inset level; levels 2 to 6 start
// with a one-pixel ring.
#include "radix_themes/theme.h"

namespace radix_themes {

namespace {

using geometry::Pixels;

// One shadow, in pixels. There is no x because level() sets it to 0; inset comes last so that
// outer shadows can leave it out.
struct Row {
  float y, blur, spread;
  Hsla color;
  bool inset = false;
};

// Keeps the rows in the order written. BoxShadow is filled by position, blur first and spread
// last, which differs from the order in Row.
std::vector<zazi::BoxShadow> level(std::initializer_list<Row> rows) {
  std::vector<zazi::BoxShadow> out;
  out.reserve(rows.size());
  for (const Row& r : rows) {
    out.push_back(zazi::BoxShadow{Pixels(r.blur), r.color, r.inset, {Pixels(0.0f), Pixels(r.y)}, Pixels(r.spread)});
  }
  return out;
}

}  // namespace

// Uses the translucent gray and black steps of the given colours. A row such as {2, 1, -1, b(1)}
// is 2 down, blur 1, spread -1, in black A1. Colours are copied into the result, so it does not
// follow later changes to the theme.
ShadowSet light_shadows(const ThemeColors& colors) {
  const ThemeColorScale& g = theme_gray_scale(colors);
  auto b = [&](std::size_t n) { return colors.black(n); };
  return ShadowSet{{
      level({{0, 0, 1, g.alpha(5), true}, {1.5f, 2, 0, g.alpha(2), true}, {1.5f, 2, 0, b(2), true}}),
      level({{0, 0, 1, g.alpha(3)}, {0, 0, 0.5f, b(1)}, {1, 1, 0, g.alpha(2)}, {2, 1, -1, b(1)}, {1, 3, 0, b(1)}}),
      level({{0, 0, 1, g.alpha(3)}, {2, 3, -2, g.alpha(3)}, {3, 12, -4, b(2)}, {4, 16, -8, b(2)}}),
      level({{0, 0, 1, g.alpha(3)}, {8, 40, 0, b(1)}, {12, 32, -16, g.alpha(3)}}),
      level({{0, 0, 1, g.alpha(3)}, {12, 60, 0, b(3)}, {12, 32, -16, g.alpha(5)}}),
      level({{0, 0, 1, g.alpha(3)}, {12, 60, 0, b(3)}, {16, 64, 0, g.alpha(2)}, {16, 36, -20, g.alpha(7)}}),
  }};
}

// Does not check the appearance itself: the gray steps come from whichever set is passed, so it
// expects a dark one.
ShadowSet dark_shadows(const ThemeColors& colors) {
  const ThemeColorScale& g = theme_gray_scale(colors);
  auto b = [&](std::size_t n) { return colors.black(n); };
  return ShadowSet{{
      level({{0, 0, 1, g.alpha(3), true},
             {1.5f, 2, 0, g.alpha(3), true},
             {1.5f, 2, 0, b(5), true},
             {0, 0, 1, g.alpha(4), true}}),
      level({{0, 0, 1, g.alpha(6)}, {0, 0, 0.5f, b(3)}, {1, 1, 0, b(6)}, {2, 1, -1, b(6)}, {1, 3, 0, b(5)}}),
      level({{0, 0, 1, g.alpha(6)}, {2, 3, -2, b(3)}, {3, 12, -4, b(6)}, {4, 16, -8, b(7)}}),
      level({{0, 0, 1, g.alpha(6)}, {8, 40, 0, b(3)}, {12, 32, -16, b(5)}}),
      level({{0, 0, 1, g.alpha(6)}, {12, 60, 0, b(5)}, {12, 32, -16, b(7)}}),
      level({{0, 0, 1, g.alpha(6)}, {12, 60, 0, b(4)}, {16, 64, 0, b(6)}, {16, 36, -20, b(11)}}),
  }};
}

// The appearance stored in the colours decides, which keeps the shadow table and the gray steps it
// reads from the same appearance.
ShadowSet theme_shadows(const ThemeColors& colors) {
  return colors.appearance == Appearance::Dark ? dark_shadows(colors) : light_shadows(colors);
}

}  // namespace radix_themes
