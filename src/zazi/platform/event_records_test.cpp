/*
 * Pins the exact JSON and debug text of the event records, and which inputs their decoders refuse.
 * The JSON tests are tables: each row runs under SCOPED_TRACE, so a failure names its input. Reads
 * go through xjson::from_json, which also exercises the Decode specializations in the header.
 */
#include "zazi/platform/event_records.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zazi {
namespace {

using geometry::Bounds;
using geometry::Pixels;

// Shared by the reordered-members test and the debug test, whose expected strings spell out these
// four numbers.
constexpr Bounds<Pixels> kBounds{{Pixels(100.0f), Pixels(80.0f)}, {Pixels(900.0f), Pixels(576.0f)}};

tl::expected<WindowBounds, xjson::Error> read_bounds(std::string_view text) {
  return xjson::from_json<WindowBounds>(text);
}

TEST(WindowBoundsJson, EachKindWritesItsTagFirstAndReadsBackEqual) {
  struct Case {
    WindowBounds bounds;
    const char* json;
  };
  // Whole numbers must keep their ".0", and the float 0.1 must print as 0.1 rather than as its
  // longer double expansion. The negative origin stands for a window left of the coordinate
  // origin.
  const Case cases[] = {
      {WindowBounds::windowed({{Pixels(0.0f), Pixels(0.0f)}, {Pixels(800.0f), Pixels(600.0f)}}),
       R"({"type":"windowed","origin":{"x":0.0,"y":0.0},"size":{"width":800.0,"height":600.0}})"},
      {WindowBounds::maximized(kBounds),
       R"({"type":"maximized","origin":{"x":100.0,"y":80.0},"size":{"width":900.0,"height":576.0}})"},
      {WindowBounds::fullscreen({{Pixels(-1920.5f), Pixels(0.1f)}, {Pixels(1.0f), Pixels(2.25f)}}),
       R"({"type":"fullscreen","origin":{"x":-1920.5,"y":0.1},"size":{"width":1.0,"height":2.25}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(to_json(c.bounds), c.json);
    auto back = read_bounds(c.json);
    // ASSERT rather than EXPECT, because the next line dereferences the result.
    ASSERT_TRUE(back.has_value()) << back.error().to_string();
    EXPECT_EQ(*back, c.bounds);
  }
}

TEST(WindowBoundsJson, ReadsMembersInAnyOrderAndIgnoresOthers) {
  // The tag comes last and the numbers have no fraction. Unknown members are present at both
  // levels, "extra" beside the tag and "depth" inside size.
  auto b = read_bounds(
      R"({"size":{"height":576,"width":900,"depth":3},"extra":[1],"origin":{"y":80,"x":100},"type":"maximized"})");
  ASSERT_TRUE(b.has_value()) << b.error().to_string();
  EXPECT_EQ(*b, WindowBounds::maximized(kBounds));
}

TEST(WindowBoundsJson, RejectsWhatNamesNoPlacement) {
  struct Case {
    const char* json;
    const char* message_part;
  };
  // The first six rows fail on the tag or on the outer shape: no tag, wrong letter case, an index,
  // null, an array, a bare string. The other rows have a valid tag and fail in the bounds, where a
  // quoted number or null is not converted to a number.
  const Case cases[] = {
      {R"({"origin":{"x":1,"y":2},"size":{"width":3,"height":4}})", "internally tagged enum WindowBounds"},
      {R"({"type":"Windowed","origin":{"x":1,"y":2},"size":{"width":3,"height":4}})",
       "internally tagged enum WindowBounds"},
      {R"({"type":0,"origin":{"x":1,"y":2},"size":{"width":3,"height":4}})", "internally tagged enum WindowBounds"},
      {R"({"type":null,"origin":{"x":1,"y":2},"size":{"width":3,"height":4}})",
       "internally tagged enum WindowBounds"},
      {R"(["windowed",{"x":1,"y":2},{"width":3,"height":4}])", "internally tagged enum WindowBounds"},
      {R"("windowed")", "internally tagged enum WindowBounds"},
      {R"({"type":"windowed","size":{"width":3,"height":4}})", "missing field `origin`"},
      {R"({"type":"windowed","origin":{"x":1,"y":2}})", "missing field `size`"},
      {R"({"type":"windowed","origin":{"x":1},"size":{"width":3,"height":4}})", "missing field `y`"},
      {R"({"type":"windowed","origin":{"x":1,"y":2},"size":{"width":"3","height":4}})", "invalid type"},
      {R"({"type":"windowed","origin":{"x":1,"y":2},"size":{"width":null,"height":4}})", "invalid type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto b = read_bounds(c.json);
    // Stops here on a successful decode, since error() may only be read from a failed one.
    ASSERT_FALSE(b.has_value());
    EXPECT_THAT(b.error().message, testing::HasSubstr(c.message_part));
  }
}

TEST(DisplayIdJson, TakesTheWholeUnsignedRangeOnly) {
  struct Case {
    const char* json;
    std::optional<std::uint32_t> value;
  };
  // nullopt marks input that must be refused. 4294967296 is one past the 32-bit maximum, and 1e2
  // is refused although it equals the whole number 100.
  const Case cases[] = {
      {"0", 0u},          {"4294967295", 4294967295u}, {"4294967296", std::nullopt}, {"-1", std::nullopt},
      {"1.5", std::nullopt}, {"1e2", std::nullopt},   {"\"1\"", std::nullopt},      {"null", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto id = xjson::from_json<DisplayId>(c.json);
    // Both sides must agree on success before id is dereferenced below.
    ASSERT_EQ(id.has_value(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(id->value, *c.value);
      xjson::Writer w;
      write_json(w, *id);
      // Accepted ids write back as the very digits they were read from.
      EXPECT_EQ(w.str(), c.json);
    }
  }
}

TEST(EventRecordDebug, PrintedForms) {
  EXPECT_EQ(debug_string(WindowBounds::maximized(kBounds)),
            "Maximized(Bounds { origin: Point { x: 100 px, y: 80 px }, size: Size { 900 px \u00d7 576 px } })");
  // Only the prefix is checked, since the bounds part is covered by the full string above:
  // "Windowed(" has 9 characters and "Fullscreen(" has 11.
  EXPECT_EQ(debug_string(WindowBounds::windowed(kBounds)).substr(0, 9), "Windowed(");
  EXPECT_EQ(debug_string(WindowBounds::fullscreen(kBounds)).substr(0, 11), "Fullscreen(");
  EXPECT_EQ(debug_string(DisplayId{4294967295u}), "DisplayId(4294967295)");
  EXPECT_EQ(debug_string(std::optional<DisplayId>()), "None");
  // Goes through the optional template, which wraps whatever the value's own debug_string returns.
  EXPECT_EQ(debug_string(std::optional<DisplayId>(DisplayId{3})), "Some(DisplayId(3))");
  EXPECT_EQ(debug_string(TouchPhase::Started), "Started");
  EXPECT_EQ(debug_string(TouchPhase::Moved), "Moved");
  EXPECT_EQ(debug_string(TouchPhase::Ended), "Ended");

  ScrollWheelEvent e;
  e.position = {Pixels(1.5f), Pixels(2.0f)};
  e.delta = ScrollDelta{geometry::Point<float>{0.0f, -3.0f}};
  e.modifiers.shift = true;
  e.touch_phase = TouchPhase::Ended;
  // The delta's text is taken from its own debug_string, so this checks where it stands in the
  // record, not how it is formatted. Setting only shift shows that the other modifiers print as
  // false.
  EXPECT_EQ(debug_string(e),
            "ScrollWheelEvent { position: Point { x: 1.5 px, y: 2 px }, delta: " + debug_string(e.delta) +
                ", modifiers: Modifiers { control: false, alt: false, shift: true, platform: false, function: false }"
                ", touch_phase: Ended }");
}

}  // namespace
}  // namespace zazi
