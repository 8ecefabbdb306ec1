/*
 * Pins down font equality, the exact text of the printed forms, and the basic rules for element
 * ids. The font table starts from one base font and changes a single property per row, so a
 * failing row names the property at fault. The printed forms are compared as literals because
 * debug records show them verbatim.
 */
#include "zazi/app/value_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "zazi/app/element_id.h"

namespace zazi {
namespace {

// Each call makes a separate feature list, so two of these fonts are equal only if the lists are
// compared by content.
Font plex() {
  Font f;
  f.family = xstd::SharedString("IBM Plex Sans");
  return f;
}

TEST(FontTest, Equality) {
  struct Case {
    const char* what;
    Font a;
    Font b;
    bool equal;
  };
  Font counted = plex();
  Font literal = plex();
  literal.family = "IBM Plex Sans";
  Font no_fallbacks = plex();
  Font empty_fallbacks = plex();
  // The optional has a value here, an empty list, whereas `no_fallbacks` leaves it unset.
  empty_fallbacks.fallbacks = std::make_shared<const std::vector<xstd::SharedString>>();
  Font nan = plex();
  nan.weight.value = std::numeric_limits<float>::quiet_NaN();
  Font featured = plex();
  // Same tag as `featured_on` with 0 in place of 1, so only the value can tell the two apart.
  featured.features = std::make_shared<const std::vector<FontFeature>>(std::vector<FontFeature>{{"calt", 0}});
  Font featured_on = plex();
  featured_on.features = std::make_shared<const std::vector<FontFeature>>(std::vector<FontFeature>{{"calt", 1}});
  Font italic = plex();
  italic.style = FontStyle::Italic;
  const Case cases[] = {
      {"static and counted family", literal, counted, true},
      {"no fallbacks vs empty list", no_fallbacks, empty_fallbacks, false},
      {"NaN weight, even to itself", nan, nan, false},
      {"feature values differ", featured, featured_on, false},
      {"style differs", plex(), italic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the result with a bool lets one line check both equal and unequal rows.
    EXPECT_EQ(c.a == c.b, c.equal);
  }
}

TEST(ValueFormsTest, PrintedForms) {
  Modifiers shift;
  shift.shift = true;
  EXPECT_EQ(debug_string(shift), "Modifiers { control: false, alt: false, shift: true, platform: false, function: false }");
  EXPECT_EQ(debug_string(plex()),
            "Font { family: \"IBM Plex Sans\", features: [], fallbacks: None, weight: FontWeight(400.0), style: Normal }");
  // 1.0 checks that a whole number keeps its ".0".
  EXPECT_EQ(debug_string(ScrollDelta{geometry::Point<float>{1.0f, -2.5f}}), "Lines(Point { x: 1.0, y: -2.5 })");
  // rfind from position 0 can match only at the start, so this tests the prefix and leaves the
  // format of the pixel values open.
  EXPECT_EQ(debug_string(ScrollDelta{geometry::Point<geometry::Pixels>{}}).rfind("Pixels(Point { x: ", 0), 0u);
}

TEST(ElementIdTest, ConstructorsAndEquality) {
  // A default id is the integer 0, not a separate empty state.
  EXPECT_EQ(ElementId(), ElementId(std::uint64_t{0}));
  EXPECT_EQ(ElementId("send"), ElementId(std::string("send")));
  EXPECT_EQ(ElementId(EntityId{3, 1}), ElementId(EntityId{3, 1}));
  EXPECT_NE(ElementId(EntityId{3, 1}), ElementId(EntityId{3, 3}));
  // Text "3" and integer 3 are different variants.
  EXPECT_NE(ElementId("3"), ElementId(3));
  auto named = [](const char* name, std::uint64_t v) {
    return ElementId::from(ElementIdNamedInteger{xstd::SharedString(std::string_view(name)), v});
  };
  EXPECT_EQ(named("toast", 4), named("toast", 4));
  EXPECT_NE(named("toast", 4), named("other", 4)) << "same integer, another name";
  EXPECT_EQ(ElementId::named_child(ElementId("list"), "row"), ElementId::named_child(ElementId("list"), "row"));
  // The name is the same, so the difference has to come from the parent.
  EXPECT_NE(ElementId::named_child(ElementId("list"), "row"), ElementId::named_child(ElementId(1), "row"));
}

}  // namespace
}  // namespace zazi
