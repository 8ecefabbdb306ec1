#pragma once
// Element styles: `Style` is what an element lays out and paints with, `StyleRefinement` the partial
// form builders, themes, hover and focus states and animations produce. An element starts from the
// default style and applies its refinements in order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "color/color.h"
#include "geometry/geometry.h"
#include "zazi/scene/primitives.h"
#include "zazi/style/boxed_optional.h"
#include "zazi/style/text_style.h"

namespace zazi {

// Declared with the platform window; only carried here.
enum class CursorStyle : std::uint8_t;
std::string_view debug_name(CursorStyle style);

using geometry::Corners;
using geometry::CornersRefinement;
using geometry::Edges;
using geometry::EdgesRefinement;
using geometry::Length;
using geometry::Overflow;
using geometry::Point;
using geometry::Size;

template <class T>
struct PointRefinement {
  std::optional<T> x, y;
  friend constexpr bool operator==(const PointRefinement&, const PointRefinement&) = default;
};

template <class T>
struct SizeRefinement {
  std::optional<T> width, height;
  friend constexpr bool operator==(const SizeRefinement&, const SizeRefinement&) = default;
};

// The numeric order of every enumeration is the layout solver's.
enum class Display : std::uint8_t { Block, Flex, Grid, None };
enum class Visibility : std::uint8_t { Visible, Hidden };
enum class Position : std::uint8_t { Relative, Absolute };
enum class FlexDirection : std::uint8_t { Row, Column, RowReverse, ColumnReverse };
enum class FlexWrap : std::uint8_t { NoWrap, Wrap, WrapReverse };
enum class AlignItems : std::uint8_t { Start, End, FlexStart, FlexEnd, Center, Baseline, Stretch };
enum class AlignContent : std::uint8_t {
  Start,
  End,
  FlexStart,
  FlexEnd,
  Center,
  Stretch,
  SpaceBetween,
  SpaceEvenly,
  SpaceAround,
};

// Where a grid item starts or ends: a line (negative counts from the end), a span of tracks, or auto.
struct GridPlacement {
  enum class Kind : std::uint8_t { Line, Span, Auto };
  Kind kind = Kind::Auto;
  std::int16_t line = 0;
  std::uint16_t span = 0;
  static constexpr GridPlacement line_at(std::int16_t n) { return {Kind::Line, n, 0}; }
  static constexpr GridPlacement span_of(std::uint16_t n) { return {Kind::Span, 0, n}; }
  static constexpr GridPlacement automatic() { return {}; }
  friend constexpr bool operator==(GridPlacement, GridPlacement) = default;
};

struct GridRange {
  GridPlacement start;
  GridPlacement end;
  friend constexpr bool operator==(GridRange, GridRange) = default;
};

struct GridLocation {
  GridRange row;
  GridRange column;
  friend constexpr bool operator==(GridLocation, GridLocation) = default;
};

// The background value; alternative i is the scene fill type i (Solid, LinearGradientFill,
// RadialGradientFill, SlashPatternFill).
using Fill = std::variant<Hsla, LinearGradientFill, RadialGradientFill, SlashPatternFill>;
// The scene's fill record for a style's background.
Background background_from_fill(const Fill& fill);

struct BoxShadow {
  Pixels blur_radius;
  Hsla color;
  bool inset = false;
  Point<Pixels> offset;
  Pixels spread_radius;
  friend bool operator==(const BoxShadow&, const BoxShadow&) = default;
};

// The fields of a refinement that are plain values. Apart from the two that own storage they copy and
// move as one block of bytes: every element moves its refinement into the frame, and field by field
// that was a hundred and more small copies.
struct StyleRefinementValues {
  std::optional<Display> display;
  std::optional<Visibility> visibility;
  PointRefinement<Overflow> overflow;
  std::optional<FixedLength> scrollbar_width;
  std::optional<bool> allow_concurrent_scroll;
  std::optional<bool> restrict_scroll_to_axis;
  std::optional<Position> position;
  EdgesRefinement<Length> inset;
  SizeRefinement<Length> size;
  SizeRefinement<Length> min_size;
  SizeRefinement<Length> max_size;
  std::optional<float> aspect_ratio;
  EdgesRefinement<Length> margin;
  EdgesRefinement<DefiniteLength> padding;
  EdgesRefinement<FixedLength> border_widths;
  std::optional<FixedLength> outline_width;
  std::optional<FixedLength> outline_offset;
  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  SizeRefinement<DefiniteLength> gap;
  std::optional<FlexDirection> flex_direction;
  std::optional<FlexWrap> flex_wrap;
  std::optional<Length> flex_basis;
  std::optional<float> flex_grow;
  std::optional<float> flex_shrink;
  std::optional<Fill> background;
  std::optional<Hsla> border_color;
  std::optional<BorderStyle> border_style;
  std::optional<Hsla> outline_color;
  CornersRefinement<FixedLength> corner_radii;
  std::optional<CursorStyle> mouse_cursor;
  std::optional<float> opacity;
  std::optional<std::uint16_t> grid_cols;
  std::optional<std::uint16_t> grid_rows;
  std::optional<GridLocation> grid_location;
  // Fills the block to a whole number of words, tail padding included: the compiler then copies a
  // refinement's values straight across instead of through a temporary.
  std::uint8_t unused_[6]{};

  friend bool operator==(const StyleRefinementValues&, const StyleRefinementValues&) = default;
};
static_assert(std::is_trivially_copyable_v<StyleRefinementValues>);
static_assert(offsetof(StyleRefinementValues, unused_) + sizeof(StyleRefinementValues::unused_) ==
                  sizeof(StyleRefinementValues) &&
              sizeof(StyleRefinementValues) % 8 == 0);

struct StyleRefinement : StyleRefinementValues {
  // Provided, so that `StyleRefinement{}` and an emplaced one are not zeroed whole before each
  // field starts unset.
  StyleRefinement() {}

  // Boxed, as text is: few elements cast a shadow.
  BoxedOptional<std::vector<BoxShadow>> box_shadow;
  // Boxed: most elements set no text style, and the refinement is a third of the whole.
  BoxedOptional<TextStyleRefinement> text;

  friend bool operator==(const StyleRefinement&, const StyleRefinement&) = default;
};

struct Style {
  Display display = Display::Block;
  Visibility visibility = Visibility::Visible;
  Point<Overflow> overflow{Overflow::Visible, Overflow::Visible};
  FixedLength scrollbar_width;
  bool allow_concurrent_scroll = false;
  bool restrict_scroll_to_axis = false;
  Position position = Position::Relative;
  Edges<Length> inset = geometry::auto_edges();
  Size<Length> size = geometry::auto_size();
  Size<Length> min_size = geometry::auto_size();
  Size<Length> max_size = geometry::auto_size();
  std::optional<float> aspect_ratio;
  Edges<Length> margin = geometry::zero_edges<Length>();
  Edges<DefiniteLength> padding = geometry::zero_edges<DefiniteLength>();
  Edges<FixedLength> border_widths = geometry::zero_edges<FixedLength>();
  std::optional<FixedLength> outline_width;
  std::optional<FixedLength> outline_offset;
  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  Size<DefiniteLength> gap;
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  Length flex_basis = geometry::auto_length();
  float flex_grow = 0.0f;
  float flex_shrink = 1.0f;
  std::optional<Fill> background;
  std::optional<Hsla> border_color;
  BorderStyle border_style = BorderStyle::Solid;
  std::optional<Hsla> outline_color;
  Corners<FixedLength> corner_radii;
  std::vector<BoxShadow> box_shadow;
  TextStyleRefinement text;
  std::optional<CursorStyle> mouse_cursor;
  std::optional<float> opacity;
  std::optional<std::uint16_t> grid_cols;
  std::optional<std::uint16_t> grid_rows;
  std::optional<GridLocation> grid_location;

  friend bool operator==(const Style&, const Style&) = default;
};

Style style_default();
// The text refinement a style hands its children, none when it sets nothing.
std::optional<TextStyleRefinement> style_text_refinement(const Style& style);
StyleRefinement style_refinement_default();

// Plain overwrite: every field `other` sets replaces the target's (geometry part by part); a set
// text refinement replaces the target's whole.
void style_refinement_refine(StyleRefinement& target, const StyleRefinement& other);
StyleRefinement style_refinement_refined(StyleRefinement target, const StyleRefinement& other);
StyleRefinement style_refinement_refined_by(const StyleRefinement& base, const std::optional<StyleRefinement>& other);
// The merging form builders and components use: text refinements are merged field by field.
void refine_style(StyleRefinement& target, const StyleRefinement& other);
void style_refinement_refine_optional(StyleRefinement& target, const std::optional<StyleRefinement>& other);

// Applies a refinement to a resolved style; text is replaced whole.
void style_refine(Style& style, const StyleRefinement& refinement);
// As style_refine, but the style's text refinement is merged with the refinement's.
void style_refine_merging(Style& style, const StyleRefinement& refinement);

// The animation blend: only background, text, margin, size, inset, padding and corner radii are
// ever set in the result. t is not clamped.
StyleRefinement interpolate_style(const StyleRefinement& from, const StyleRefinement& to, float t);

// "StyleRefinement { display: Flex, size: …, .. }": the set fields in declaration order, ".." when
// any field is unset.
std::string debug_string(const StyleRefinement& refinement);

}  // namespace zazi
