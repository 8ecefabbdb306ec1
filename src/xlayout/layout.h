#pragma once

// A box layout solver for block, flex and grid containers. Lengths are device pixels; the caller
// converts its own units before building nodes. Sizes always include padding and border
// (border-box sizing).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace xlayout {

enum class Display : std::uint8_t { Block, Flex, Grid, None };
enum class Position : std::uint8_t { Relative, Absolute };
enum class Overflow : std::uint8_t { Visible, Clip, Hidden, Scroll };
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

template <typename T>
struct Size {
  T width{};
  T height{};
  bool operator==(const Size&) const = default;
};

template <typename T>
struct Edges {
  T top{};
  T right{};
  T bottom{};
  T left{};
  bool operator==(const Edges&) const = default;
};

struct Point {
  float x = 0;
  float y = 0;
  bool operator==(const Point&) const = default;
};

// A length or a fraction of the containing block (1.0 is all of it).
struct LengthPercentage {
  enum class Kind : std::uint8_t { Length, Percent };
  Kind kind = Kind::Length;
  float value = 0;

  static constexpr LengthPercentage length(float v) { return {Kind::Length, v}; }
  static constexpr LengthPercentage percent(float fraction) { return {Kind::Percent, fraction}; }
  bool operator==(const LengthPercentage&) const = default;
};

struct Dimension {
  enum class Kind : std::uint8_t { Auto, Length, Percent };
  Kind kind = Kind::Auto;
  float value = 0;

  static constexpr Dimension automatic() { return {Kind::Auto, 0}; }
  static constexpr Dimension length(float v) { return {Kind::Length, v}; }
  static constexpr Dimension percent(float fraction) { return {Kind::Percent, fraction}; }
  bool is_auto() const { return kind == Kind::Auto; }
  bool operator==(const Dimension&) const = default;
};

struct GridPlacement {
  enum class Kind : std::uint8_t { Line, Span, Auto };
  Kind kind = Kind::Auto;
  std::int16_t value = 0;  // line number (negative counts from the end) or span count

  static constexpr GridPlacement line(std::int16_t n) { return {Kind::Line, n}; }
  static constexpr GridPlacement span(std::uint16_t n) {
    return {Kind::Span, static_cast<std::int16_t>(n)};
  }
  static constexpr GridPlacement automatic() { return {Kind::Auto, 0}; }
  bool operator==(const GridPlacement&) const = default;
};

struct GridLine {
  GridPlacement start;
  GridPlacement end;
  bool operator==(const GridLine&) const = default;
};

struct Style {
  Display display = Display::Block;
  Position position = Position::Relative;
  Overflow overflow_x = Overflow::Visible;
  Overflow overflow_y = Overflow::Visible;
  float scrollbar_width = 0;
  Edges<Dimension> inset{};  // all auto
  Size<Dimension> size{};
  Size<Dimension> min_size{};
  Size<Dimension> max_size{};
  std::optional<float> aspect_ratio;  // width / height
  Edges<Dimension> margin{Dimension::length(0), Dimension::length(0), Dimension::length(0),
                          Dimension::length(0)};
  Edges<LengthPercentage> padding{};
  Edges<LengthPercentage> border{};
  std::optional<AlignItems> align_items;
  std::optional<AlignItems> align_self;
  std::optional<AlignContent> align_content;
  std::optional<AlignContent> justify_content;
  Size<LengthPercentage> gap{};  // width: column gap, height: row gap
  FlexDirection flex_direction = FlexDirection::Row;
  FlexWrap flex_wrap = FlexWrap::NoWrap;
  Dimension flex_basis = Dimension::automatic();
  float flex_grow = 0;
  float flex_shrink = 1;
  // 0: no template. n: n tracks of minmax(0, 1fr).
  std::uint16_t grid_template_rows = 0;
  std::uint16_t grid_template_columns = 0;
  GridLine grid_row{};
  GridLine grid_column{};
};

struct AvailableSpace {
  enum class Kind : std::uint8_t { Definite, MinContent, MaxContent };
  Kind kind = Kind::MaxContent;
  float value = 0;

  static constexpr AvailableSpace definite(float v) { return {Kind::Definite, v}; }
  static constexpr AvailableSpace min_content() { return {Kind::MinContent, 0}; }
  static constexpr AvailableSpace max_content() { return {Kind::MaxContent, 0}; }
  bool is_definite() const { return kind == Kind::Definite; }
  bool operator==(const AvailableSpace&) const = default;
};

// Measures a leaf's content box. known: sizes the solver has already fixed; available: the space
// for the content box. Called as often as the algorithm needs, so callers cache expensive work.
using MeasureFunction = std::function<Size<float>(Size<std::optional<float>> known,
                                                  Size<AvailableSpace> available)>;

struct NodeId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const NodeId&) const = default;
};

struct Layout {
  Point location;  // relative to the parent's border box
  Size<float> size;
  bool operator==(const Layout&) const = default;
};

struct Error {
  std::string message;
};

class Tree {
 public:
  Tree();
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // A nonzero `style_tag` stands for the style's bytes: a caller that passes the same tag to this
  // tree again passes the same style, so a node made again in its slot compares the tags alone.
  NodeId new_leaf(const Style& style, std::uint64_t style_tag = 0);
  NodeId new_leaf_with_measure(Style style, MeasureFunction measure);
  // Fails when a child names no live node or already has a parent.
  std::variant<NodeId, Error> new_node(const Style& style, const std::vector<NodeId>& children,
                                       std::uint64_t style_tag = 0);
  std::optional<Error> add_child(NodeId parent, NodeId child);

  void set_style(NodeId id, Style style);
  void set_measure(NodeId id, MeasureFunction measure);
  // Drops cached results of the node and its ancestors; call after anything the measure
  // function depends on changed.
  void mark_dirty(NodeId id);

  bool contains(NodeId id) const;
  const Style& style(NodeId id) const;
  std::vector<NodeId> children(NodeId id) const;
  std::optional<NodeId> parent(NodeId id) const;
  std::size_t node_count() const;

  // Lays out the tree under root as a block in a containing block of the available size.
  void compute_layout(NodeId root, Size<AvailableSpace> available);
  // After compute_layout: the whole-pixel layout when rounding is on, otherwise the exact one.
  const Layout& layout(NodeId id) const;
  const Layout& unrounded_layout(NodeId id) const;
  void set_rounding(bool on);

  // Drops every node; ids handed out before become invalid.
  void clear();

  struct Impl;

 private:
  Impl* impl_;
};

}  // namespace xlayout
