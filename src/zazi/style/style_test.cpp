/*
 * Exercises how partial styles are combined, resolved, blended and printed. A table with one row
 * per refinement field drives the two exhaustive tests: each row's setters are run on a blank
 * refinement, and the results go through refine, copy or move and are compared as whole values, so
 * a change leaking into another field also fails. The remaining tests build small refinements by
 * hand to pin rules the table cannot show, such as part-by-part geometry, replaced versus merged
 * text, and which fields an animation carries. No state is shared between tests except two
 * constant colours.
 */
#include "zazi/style/style.h"

#include <gtest/gtest.h>

#include <functional>

// Both headers in one unit: the style carries the platform's cursor style.
#include "zazi/platform/platform_window.h"

namespace zazi {
namespace {

using geometry::px;
using geometry::rems;

using Setter = std::function<void(StyleRefinement&)>;

// One table row. Both setters must write the same field, and for geometry the same part of it,
// because the tests expect the second value to hide the first completely.
struct FieldCase {
  const char* name;
  Setter first;   // one value of the field
  Setter second;  // another value of the same field
};

// Two different colours, so that each colour field has two values that compare unequal.
const Hsla kRed = color::red();
const Hsla kWhite = color::white();

// Every one of the 39 fields, two distinct values each.
std::vector<FieldCase> field_cases() {
  // The first value of each row must also differ from the resolved default, which is why
  // visibility starts with Hidden and border_style with Dashed: the test checks that applying it
  // changes a default style. The second value may equal the default, as Visible and Solid do. For
  // box_shadow the second value is a set but empty list, which is not the same as an unset field.
  return {
      {"display", [](auto& r) { r.display = Display::Flex; }, [](auto& r) { r.display = Display::Grid; }},
      {"visibility", [](auto& r) { r.visibility = Visibility::Hidden; },
       [](auto& r) { r.visibility = Visibility::Visible; }},
      {"overflow", [](auto& r) { r.overflow.x = Overflow::Hidden; }, [](auto& r) { r.overflow.x = Overflow::Scroll; }},
      {"scrollbar_width", [](auto& r) { r.scrollbar_width = FixedLength(px(4)); },
       [](auto& r) { r.scrollbar_width = FixedLength(rems(1)); }},
      {"allow_concurrent_scroll", [](auto& r) { r.allow_concurrent_scroll = true; },
       [](auto& r) { r.allow_concurrent_scroll = false; }},
      {"restrict_scroll_to_axis", [](auto& r) { r.restrict_scroll_to_axis = true; },
       [](auto& r) { r.restrict_scroll_to_axis = false; }},
      {"position", [](auto& r) { r.position = Position::Absolute; }, [](auto& r) { r.position = Position::Relative; }},
      {"inset", [](auto& r) { r.inset.left = Length(px(1)); }, [](auto& r) { r.inset.left = geometry::auto_length(); }},
      {"size", [](auto& r) { r.size.width = Length(px(10)); }, [](auto& r) { r.size.width = geometry::fraction_length(0.5f); }},
      {"min_size", [](auto& r) { r.min_size.height = Length(px(3)); }, [](auto& r) { r.min_size.height = Length(rems(2)); }},
      {"max_size", [](auto& r) { r.max_size.width = Length(px(3)); }, [](auto& r) { r.max_size.width = Length(px(4)); }},
      {"aspect_ratio", [](auto& r) { r.aspect_ratio = 1.5f; }, [](auto& r) { r.aspect_ratio = 2.0f; }},
      {"margin", [](auto& r) { r.margin.top = Length(px(1)); }, [](auto& r) { r.margin.top = geometry::auto_length(); }},
      {"padding", [](auto& r) { r.padding.bottom = DefiniteLength(px(2)); },
       [](auto& r) { r.padding.bottom = DefiniteLength::fraction(0.1f); }},
      {"border_widths", [](auto& r) { r.border_widths.right = FixedLength(px(1)); },
       [](auto& r) { r.border_widths.right = FixedLength(px(2)); }},
      {"outline_width", [](auto& r) { r.outline_width = FixedLength(px(1)); },
       [](auto& r) { r.outline_width = FixedLength(px(2)); }},
      {"outline_offset", [](auto& r) { r.outline_offset = FixedLength(px(1)); },
       [](auto& r) { r.outline_offset = FixedLength(px(-2)); }},
      {"align_items", [](auto& r) { r.align_items = AlignItems::Center; }, [](auto& r) { r.align_items = AlignItems::End; }},
      {"align_self", [](auto& r) { r.align_self = AlignItems::Stretch; }, [](auto& r) { r.align_self = AlignItems::Start; }},
      {"align_content", [](auto& r) { r.align_content = AlignContent::SpaceAround; },
       [](auto& r) { r.align_content = AlignContent::Center; }},
      {"justify_content", [](auto& r) { r.justify_content = AlignContent::SpaceBetween; },
       [](auto& r) { r.justify_content = AlignContent::FlexEnd; }},
      {"gap", [](auto& r) { r.gap.height = DefiniteLength(px(4)); }, [](auto& r) { r.gap.height = DefiniteLength(px(8)); }},
      {"flex_direction", [](auto& r) { r.flex_direction = FlexDirection::Column; },
       [](auto& r) { r.flex_direction = FlexDirection::RowReverse; }},
      {"flex_wrap", [](auto& r) { r.flex_wrap = FlexWrap::Wrap; }, [](auto& r) { r.flex_wrap = FlexWrap::WrapReverse; }},
      {"flex_basis", [](auto& r) { r.flex_basis = Length(px(5)); }, [](auto& r) { r.flex_basis = geometry::auto_length(); }},
      {"flex_grow", [](auto& r) { r.flex_grow = 1.0f; }, [](auto& r) { r.flex_grow = 2.0f; }},
      {"flex_shrink", [](auto& r) { r.flex_shrink = 0.0f; }, [](auto& r) { r.flex_shrink = 3.0f; }},
      {"background", [](auto& r) { r.background = Fill(kRed); },
       [](auto& r) { r.background = Fill(SlashPatternFill{kWhite, 2.0f}); }},
      {"border_color", [](auto& r) { r.border_color = kRed; }, [](auto& r) { r.border_color = kWhite; }},
      {"border_style", [](auto& r) { r.border_style = BorderStyle::Dashed; },
       [](auto& r) { r.border_style = BorderStyle::Solid; }},
      {"outline_color", [](auto& r) { r.outline_color = kRed; }, [](auto& r) { r.outline_color = kWhite; }},
      {"corner_radii", [](auto& r) { r.corner_radii.bottom_left = FixedLength(px(3)); },
       [](auto& r) { r.corner_radii.bottom_left = FixedLength(rems(0.5f)); }},
      {"box_shadow", [](auto& r) { r.box_shadow = std::vector<BoxShadow>{BoxShadow{px(2), kRed, false, {}, px(0)}}; },
       [](auto& r) { r.box_shadow = std::vector<BoxShadow>{}; }},
      {"text", [](auto& r) { r.text = TextStyleRefinement{.color = kRed}; },
       [](auto& r) { r.text = TextStyleRefinement{.color = kWhite}; }},
      {"mouse_cursor", [](auto& r) { r.mouse_cursor = CursorStyle::PointingHand; },
       [](auto& r) { r.mouse_cursor = CursorStyle::IBeam; }},
      {"opacity", [](auto& r) { r.opacity = 0.5f; }, [](auto& r) { r.opacity = 1.0f; }},
      {"grid_cols", [](auto& r) { r.grid_cols = 3; }, [](auto& r) { r.grid_cols = 4; }},
      {"grid_rows", [](auto& r) { r.grid_rows = 2; }, [](auto& r) { r.grid_rows = 5; }},
      {"grid_location",
       [](auto& r) { r.grid_location = GridLocation{{GridPlacement::line_at(2), GridPlacement::span_of(2)}, {}}; },
       [](auto& r) { r.grid_location = GridLocation{{}, {GridPlacement::line_at(-1), GridPlacement::automatic()}}; }},
  };
}

// Starts from a blank refinement, so the result holds exactly what the setter wrote and everything
// else is unset.
StyleRefinement make(const Setter& set) {
  StyleRefinement r;
  set(r);
  return r;
}

// Runs each row through three routes: plain refine, merging refine, and refine onto a resolved
// style. In all of them a set field overwrites and an unset one leaves the target alone.
TEST(StyleRefinement, EveryFieldLaterWinsAndAbsentKeeps) {
  const auto cases = field_cases();
  // Counts table rows, not struct members: a field added to the refinement needs its own row and a
  // higher number here.
  ASSERT_EQ(cases.size(), 39u);
  for (const FieldCase& c : cases) {
    const StyleRefinement a = make(c.first);
    const StyleRefinement b = make(c.second);
    // Guards the checks below. If both values compared equal, "the later value wins" would pass
    // even for a refine that did nothing.
    ASSERT_NE(a, b) << c.name;
    // Likewise, a value equal to the blank refinement would make the "unset field keeps" check
    // prove nothing.
    ASSERT_NE(a, StyleRefinement{}) << c.name;
    EXPECT_EQ(style_refinement_refined(a, b), b) << c.name << ": the later value wins";
    EXPECT_EQ(style_refinement_refined(a, StyleRefinement{}), a) << c.name << ": an unset field keeps";
    EXPECT_EQ(style_refinement_refined(StyleRefinement{}, a), a) << c.name;
    // Merging and replacing can only differ for text. Both text values of the table set just the
    // colour, so the merge leaves nothing of the first one and must equal b.
    StyleRefinement merged = a;
    refine_style(merged, b);
    EXPECT_EQ(merged, b) << c.name << ": the merging refine agrees when nothing is left to merge";

    // Onto a resolved style.
    Style from_a = style_default();
    // Applied to the default style first, to prove that the field is forwarded at all; a field
    // forgotten in style_refine would otherwise go unnoticed when both sides stay at the default.
    style_refine(from_a, a);
    EXPECT_NE(from_a, style_default()) << c.name << " reaches the style";
    style_refine(from_a, b);
    // Applying a and then b must give the same style as b alone, so no trace of the earlier value
    // may remain.
    Style from_b = style_default();
    style_refine(from_b, b);
    EXPECT_EQ(from_a, from_b) << c.name;
    Style kept = from_b;
    // An empty refinement must be a no-op even on a style that already differs from the default.
    style_refine(kept, StyleRefinement{});
    EXPECT_EQ(kept, from_b) << c.name;
  }
}

// The plain values travel as one block and the owning fields on their own: a copy, a move and
// both assignments over another value must each carry every field, and leave nothing of the old.
TEST(StyleRefinement, EveryFieldSurvivesCopyAndMove) {
  // The defaulted comparison also covers the filler bytes at the end of the value block. They
  // compare equal because their own initializer zeroes them, although the constructor does not
  // clear the object as a whole.
  EXPECT_EQ(StyleRefinement{}, StyleRefinement{});
  for (const FieldCase& c : field_cases()) {
    const StyleRefinement a = make(c.first);
    StyleRefinement copied(a);
    EXPECT_EQ(copied, a) << c.name;
    // From here on `copied` is moved-from and is not read again; the same holds for `moved` after
    // the move assignment below.
    StyleRefinement moved(std::move(copied));
    EXPECT_EQ(moved, a) << c.name;
    // The target starts with the other value of the field, so an assignment that skipped the field
    // would leave a visible remainder.
    StyleRefinement assigned = make(c.second);
    assigned = a;
    EXPECT_EQ(assigned, a) << c.name;
    StyleRefinement move_assigned = make(c.second);
    move_assigned = std::move(moved);
    EXPECT_EQ(move_assigned, a) << c.name;
    StyleRefinement cleared = a;
    // Assigning a blank refinement must unset the field again, including the two boxed ones, which
    // have to give up the value they hold.
    cleared = StyleRefinement{};
    EXPECT_EQ(cleared, StyleRefinement{}) << c.name;
  }
}

TEST(StyleRefinement, GeometryRefinesPartByPart) {
  StyleRefinement base;
  // Edges are given in the order top, right, bottom, left, so the four values are 1, 2, 3 and 4 px
  // and a mixed-up side would show in the checks below.
  base.inset = {Length(px(1)), Length(px(2)), Length(px(3)), Length(px(4))};
  base.size = {Length(px(10)), Length(px(20))};
  StyleRefinement only_left;
  only_left.inset.left = Length(px(9));
  // Auto is a value like any other: it replaces the 20 px height, whereas an unset height would
  // have kept it.
  only_left.size.height = geometry::auto_length();
  style_refinement_refine(base, only_left);
  EXPECT_EQ(base.inset.top, Length(px(1)));
  EXPECT_EQ(base.inset.right, Length(px(2)));
  EXPECT_EQ(base.inset.bottom, Length(px(3)));
  EXPECT_EQ(base.inset.left, Length(px(9)));
  EXPECT_EQ(base.size.width, Length(px(10)));
  EXPECT_EQ(base.size.height, geometry::auto_length());

  // On a resolved style the untouched parts keep their defaults, so top and width are still auto
  // while left becomes 9 px.
  Style style = style_default();
  style_refine(style, only_left);
  EXPECT_EQ(style.inset.left, Length(px(9)));
  EXPECT_EQ(style.inset.top, geometry::auto_length());
  EXPECT_EQ(style.size.width, geometry::auto_length());
}

// The base sets only a font size and the hover only a colour. Replacing leaves the colour alone,
// merging leaves both, which makes the two kinds of refine easy to tell apart.
TEST(StyleRefinement, TextReplacesInThePlainRefineAndMergesInTheMergingOne) {
  StyleRefinement base;
  base.text = TextStyleRefinement{.font_size = FixedLength(px(14))};
  StyleRefinement hover;
  hover.text = TextStyleRefinement{.color = kRed};

  StyleRefinement plain = style_refinement_refined(base, hover);
  EXPECT_EQ(plain.text, hover.text) << "the font size is lost";

  StyleRefinement merging = base;
  refine_style(merging, hover);
  ASSERT_TRUE(merging.text.has_value());
  EXPECT_EQ(merging.text->font_size, FixedLength(px(14)));
  EXPECT_EQ(merging.text->color, kRed);

  // With no text in the target there is nothing to merge into, so the result is the other side's
  // text unchanged.
  StyleRefinement no_text;
  refine_style(no_text, hover);
  EXPECT_EQ(no_text.text, hover.text);

  // The same contrast on resolved styles: style_refine drops the 14 px set by the first call,
  // style_refine_merging keeps it next to the red.
  Style replaced = style_default();
  style_refine(replaced, base);
  style_refine(replaced, hover);
  EXPECT_FALSE(replaced.text.font_size.has_value());
  Style merged = style_default();
  style_refine_merging(merged, base);
  style_refine_merging(merged, hover);
  EXPECT_EQ(merged.text.font_size, FixedLength(px(14)));
  EXPECT_EQ(merged.text.color, kRed);

  // An absent refinement must leave the base as it is, in both the returning and the in-place
  // form.
  EXPECT_EQ(style_refinement_refined_by(base, std::nullopt), base);
  StyleRefinement optional_target = base;
  style_refinement_refine_optional(optional_target, std::nullopt);
  EXPECT_EQ(optional_target, base);
}

TEST(Style, Defaults) {
  Style s = style_default();
  EXPECT_EQ(s.flex_shrink, 1.0f);
  EXPECT_EQ(s.flex_grow, 0.0f);
  EXPECT_FALSE(s.opacity.has_value());
  EXPECT_EQ(s.display, Display::Block);
  EXPECT_EQ(s.inset.top, geometry::auto_length());
  EXPECT_EQ(s.size.width, geometry::auto_length());
  // Margins start at zero, unlike inset, size and flex_basis, which start at auto.
  EXPECT_EQ(s.margin.left, Length(px(0)));
  EXPECT_EQ(s.flex_basis, geometry::auto_length());
  EXPECT_TRUE(s.text.is_empty());
  EXPECT_TRUE(s.box_shadow.empty());
  EXPECT_EQ(style_refinement_default(), StyleRefinement{});
}

// Each field pair below stands for one blending rule, and all are read at the midpoint. Opacity
// and gap are set on both sides to show that they are still left out of the result.
TEST(StyleInterpolate, OnlyTheAnimatedFieldsAndTheirRules) {
  StyleRefinement from;
  from.margin.top = Length(px(10));
  from.size.width = geometry::fraction_length(0.5f);
  from.size.height = Length(px(10));
  from.padding.left = DefiniteLength(px(4));
  from.corner_radii.top_left = FixedLength(px(8));
  from.inset.left = geometry::auto_length();
  from.opacity = 0.0f;
  from.gap.width = DefiniteLength(px(1));
  from.background = Fill(color::black());
  from.text = TextStyleRefinement{.color = color::black(), .font_size = FixedLength(px(12))};
  StyleRefinement to;
  // Mixed units end in the target's unit. The expected 1.3125 rem follows from 16 px to the rem:
  // 10 px is 0.625 rem, and halfway from 0.625 to 2 is 1.3125.
  to.margin.top = Length(rems(2));
  to.size.width = Length(px(100));
  to.padding.left = DefiniteLength(px(8));
  to.inset.left = Length(px(5));
  to.opacity = 1.0f;
  to.gap.width = DefiniteLength(px(3));
  to.background = Fill(color::white());
  to.text = TextStyleRefinement{.color = color::white(), .font_size = FixedLength(px(20))};

  StyleRefinement mid = interpolate_style(from, to, 0.5f);
  ASSERT_TRUE(mid.margin.top.has_value());
  EXPECT_EQ(mid.margin.top->tag, geometry::LengthTag::Rems);
  EXPECT_FLOAT_EQ(mid.margin.top->value, 1.3125f);
  EXPECT_EQ(mid.size.width, geometry::fraction_length(0.5f)) << "a fraction keeps from's value";
  EXPECT_EQ(mid.size.height, Length(px(10))) << "to unset: from's value";
  EXPECT_EQ(mid.padding.left, DefiniteLength(px(6)));
  EXPECT_EQ(mid.corner_radii.top_left, FixedLength(px(8)));
  EXPECT_FALSE(mid.corner_radii.top_right.has_value());
  // Auto cannot be blended with 5 px, so the starting value stays.
  EXPECT_EQ(mid.inset.left, geometry::auto_length());
  EXPECT_FALSE(mid.opacity.has_value()) << "never animated";
  EXPECT_FALSE(mid.gap.width.has_value());
  ASSERT_TRUE(mid.background.has_value());
  EXPECT_NEAR(std::get<Hsla>(*mid.background).l, 0.5f, 1e-5f);
  ASSERT_TRUE(mid.text.has_value());
  EXPECT_NEAR(mid.text->color->l, 0.5f, 1e-5f);
  EXPECT_EQ(mid.text->font_size, FixedLength(px(12))) << "other text fields are from's";

  // A solid colour and a gradient are not mixed. The step of 0.7 lies past the middle, which shows
  // that the start value is kept rather than the nearer one chosen.
  StyleRefinement gradient_to = to;
  gradient_to.background = Fill(LinearGradientFill{});
  EXPECT_EQ(interpolate_style(from, gradient_to, 0.7f).background, from.background);
  // The start decides what is present: a field set only in the target does not appear during the
  // blend.
  EXPECT_EQ(interpolate_style(StyleRefinement{}, to, 0.5f), StyleRefinement{}) << "nothing set in from";
}

TEST(StyleDebug, ListsSetFieldsInOrder) {
  EXPECT_EQ(debug_string(StyleRefinement{}), "StyleRefinement { .. }");
  StyleRefinement r;
  r.display = Display::Flex;
  r.size.width = Length(px(10));
  r.grid_cols = 3;
  // A partly set size is printed with both of its parts, the unset one as None. The closing ".."
  // stands for unset fields of the refinement itself.
  EXPECT_EQ(debug_string(r),
            "StyleRefinement { display: Flex, size: SizeRefinement { width: Some(10px), height: None }, "
            "grid_cols: 3, .. }");
  StyleRefinement slash;
  slash.background = Fill(SlashPatternFill{Hsla{0.5f, 0.25f, 0.75f, 1.0f}, 3.0f});
  // Hue 0.5 is printed as 180 degrees and saturation 0.25 as 25 percent. The pattern's number
  // comes before its colour, the reverse of the initializer order.
  EXPECT_EQ(debug_string(slash), "StyleRefinement { background: SlashPattern(3.0, hsla(180.00, 25.00%, 75.00%, 1.00)), .. }");
}

TEST(StyleFill, BackgroundRecordsFromFills) {
  EXPECT_EQ(background_from_fill(Fill(kRed)), background_solid(kRed));
  Background slash = background_from_fill(Fill(SlashPatternFill{kWhite, 3.0f}));
  EXPECT_EQ(slash.fill_type, FillType::SlashPattern);
  EXPECT_EQ(slash.color, kWhite);
  // The shape is set here and read back from the record, so the test covers the gradient's own
  // data as well as its type.
  RadialGradientFill radial;
  radial.shape = RadialShape::Circle;
  Background r = background_from_fill(Fill(radial));
  EXPECT_EQ(r.fill_type, FillType::RadialGradient);
  EXPECT_EQ(r.radial_gradient.shape, RadialShape::Circle);
}

}  // namespace
}  // namespace zazi
