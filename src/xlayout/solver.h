#pragma once

// Internal to the solver: node storage, the per-node inputs and outputs of a layout pass, and the
// helpers shared by the block, flex and grid algorithms.

#include <array>
#include <bit>
#include <cstddef>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "xlayout/layout.h"

namespace xlayout::detail {

// Whether two styles are the same in every field.
bool same_style(const Style& a, const Style& b);

// Nodes made on this thread that kept the results of the node before them in their slot (a node
// that lost them again in the same generation no longer counts): for tests and benchmarks.
std::size_t kept_node_total();
extern thread_local std::size_t kept_nodes;

using OptF = std::optional<float>;
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr std::uint32_t kNoNode = 0xffffffffu;

enum class Mode : std::uint8_t { Size, Layout };

struct Inputs {
  Size<OptF> known;              // border-box sizes fixed by the parent
  Size<OptF> parent;             // percentage base (the containing block's content size)
  Size<AvailableSpace> available;  // space for the border box (margins already taken off)
  Mode mode = Mode::Size;
  bool content_sizing = false;  // ignore the node's own size, min and max properties
  bool in_block_flow = false;   // a block child of a block: its margins may collapse with ours
  bool need_baseline = false;
  bool width_only = false;  // the caller reads only the width (size mode)
  // The known height is the result of layout, not a definite size: percentages of the children
  // against it behave as auto (a flex item that is not stretched, or in an auto-height column).
  bool height_indefinite = false;
  bool operator==(const Inputs&) const = default;
};

// Collapsed vertical margins: the largest positive and the most negative part.
struct MarginPair {
  float positive = 0;
  float negative = 0;
  void add(float m) {
    if (m > 0) {
      positive = std::max(positive, m);
    } else {
      negative = std::min(negative, m);
    }
  }
  void add(const MarginPair& o) {
    positive = std::max(positive, o.positive);
    negative = std::min(negative, o.negative);
  }
  float value() const { return positive + negative; }
};

struct Output {
  Size<float> size;
  OptF baseline;  // first baseline from the border-box top
  // Margins of the first and last child that escaped through this box (block flow only).
  MarginPair escaped_top;
  MarginPair escaped_bottom;
  bool collapses_through = false;
};

struct CacheEntry {
  bool valid = false;
  Inputs inputs;
  Output output;
};

// Box properties resolved against a containing block.
struct Box {
  Edges<float> padding;
  Edges<float> border;
  Edges<float> margin;  // auto margins are 0 here
  Edges<bool> margin_auto;
  Size<OptF> size;
  Size<OptF> min;
  Size<OptF> max;
  Size<float> scrollbar;  // space taken by scrollbars: width on the right, height at the bottom

  float inset_left() const { return padding.left + border.left; }
  float inset_top() const { return padding.top + border.top; }
  float inset_right() const { return padding.right + border.right + scrollbar.width; }
  float inset_bottom() const { return padding.bottom + border.bottom + scrollbar.height; }
  Size<float> insets() const {
    return {inset_left() + inset_right(), inset_top() + inset_bottom()};
  }
  Size<float> padding_border() const {
    return {padding.left + padding.right + border.left + border.right,
            padding.top + padding.bottom + border.top + border.bottom};
  }
  Size<float> margin_sum() const { return {margin.left + margin.right, margin.top + margin.bottom}; }
};

// The fields a node made again in its slot compares with, and those the rounding pass and the
// lookups of a laid-out tree read, come first and share one cache line: in a tree kept frame after
// frame they are all that is touched of most nodes.
struct alignas(64) Node {
  // The caller's tag for the style's bytes (0: none), compared before the style itself.
  std::uint64_t style_tag = 0;
  std::vector<std::uint32_t> children;
  std::uint32_t parent = kNoNode;
  // The generation in which the node kept its earlier results (its subtree is unchanged), and the one
  // whose layout last placed it (`layout` is empty for a node no computed root holds).
  std::uint32_t kept_generation = 0;
  std::uint32_t laid_out_generation = 0;
  // Set with a measure function, and still set after the generation ends drops the function: such a
  // node's results are never kept.
  bool measured = false;
  Layout rounded;
  Layout unrounded;
  Style style;
  MeasureFunction measure;
  static constexpr std::size_t kSizeCacheEntries = 8;
  std::array<CacheEntry, kSizeCacheEntries> size_cache;
  std::uint8_t next_cache_slot = 0;
  CacheEntry layout_cache;
  // Whether the content has percentages that follow the node's width (-1: not yet known); kept
  // with the caches because it changes only where they are cleared.
  std::int8_t percent_below = -1;
  // Whether a box below has an aspect ratio (-1: not yet known); kept the same way.
  std::int8_t ratio_below = -1;
  // Whether the style's box is the same against every containing block (no percentages in it;
  // -1: not yet known), and that box: set once for a style, as the style is kept. With
  // percentages, the box against `box_parent`, the containing block last asked for.
  std::int8_t box_fixed = -1;
  // Whether the node is a leaf of definite size without a measure function (-1: not yet known).
  std::int8_t fixed_leaf = -1;
  // Whether the node is a measured leaf whose style adds nothing to what it measures: no size,
  // limits, ratio, padding, border or scrollbar (-1: not yet known).
  std::int8_t bare_measured = -1;
  bool box_parent_known = false;
  Size<OptF> box_parent;
  Box fixed_box;
};

inline OptF resolve(Dimension d, OptF base) {
  switch (d.kind) {
    case Dimension::Kind::Length:
      return d.value;
    case Dimension::Kind::Percent:
      if (base) return d.value * *base;
      return std::nullopt;
    case Dimension::Kind::Auto:
      break;
  }
  return std::nullopt;
}

inline float resolve_or_zero(LengthPercentage lp, OptF base) {
  if (lp.kind == LengthPercentage::Kind::Length) return lp.value;
  return base ? lp.value * *base : 0.0f;
}

inline float clamp_size(float v, OptF min, OptF max) {
  if (max) v = std::min(v, *max);
  if (min) v = std::max(v, *min);
  return v;
}

inline OptF clamp_size(OptF v, OptF min, OptF max) {
  if (!v) return v;
  return clamp_size(*v, min, max);
}

inline OptF minus(OptF v, float d) {
  if (!v) return v;
  return std::max(0.0f, *v - d);
}

inline AvailableSpace shrink(AvailableSpace a, float by) {
  if (a.is_definite()) return AvailableSpace::definite(std::max(0.0f, a.value - by));
  return a;
}

inline bool is_scroll_container(const Style& s) {
  auto scrolls = [](Overflow o) { return o == Overflow::Hidden || o == Overflow::Scroll; };
  return scrolls(s.overflow_x) || scrolls(s.overflow_y);
}

inline bool in_flow(const Style& s) {
  return s.display != Display::None && s.position != Position::Absolute;
}

// A block box whose vertical margins can collapse with its parent's and its children's.
inline bool joins_block_flow(const Style& s) {
  // Clipping does not make a box a scroll container, so its margins still collapse.
  return s.display == Display::Block && s.position == Position::Relative && !is_scroll_container(s);
}

Box resolve_box(const Style& s, Size<OptF> parent);
// Whether any size, margin, padding or border of the style is a percentage.
inline bool uses_percent(const Style& s) {
  auto d = [](Dimension x) { return x.kind == Dimension::Kind::Percent; };
  auto lp = [](LengthPercentage x) { return x.kind == LengthPercentage::Kind::Percent; };
  return d(s.size.width) || d(s.size.height) || d(s.min_size.width) || d(s.min_size.height) ||
         d(s.max_size.width) || d(s.max_size.height) || d(s.margin.top) || d(s.margin.right) ||
         d(s.margin.bottom) || d(s.margin.left) || lp(s.padding.top) || lp(s.padding.right) ||
         lp(s.padding.bottom) || lp(s.padding.left) || lp(s.border.top) || lp(s.border.right) ||
         lp(s.border.bottom) || lp(s.border.left);
}

inline OptF ratio_of(const Style& s) {
  return s.aspect_ratio && *s.aspect_ratio > 0 ? s.aspect_ratio : OptF();
}

// Whether a size that follows from the aspect ratio still grows to hold the content in that
// axis (an automatic minimum size): size and min size auto (a percentage that cannot resolve
// does not count as auto) and not a scroll container.
inline bool ratio_holds_content(const Style& s, bool width) {
  return (width ? s.size.width : s.size.height).is_auto() &&
         (width ? s.min_size.width : s.min_size.height).is_auto() && !is_scroll_container(s);
}

// Min and max of one axis for a size that layout gives the box (stretched, filled): its own,
// and, with an aspect ratio and no size of its own in the other axis, the other axis's limits
// carried over through the ratio.
std::pair<OptF, OptF> axis_limits_with_ratio(const Style& s, const Box& b, bool width);
inline std::pair<OptF, OptF> axis_limits(const Style& s, const Box& b, bool width) {
  if (!ratio_of(s)) return width ? std::pair{b.min.width, b.max.width} : std::pair{b.min.height, b.max.height};
  return axis_limits_with_ratio(s, b, width);
}
inline float clamp_axis(float v, const Style& s, const Box& b, bool width) {
  const auto [lo, hi] = axis_limits(s, b, width);
  return clamp_size(v, lo, hi);
}

// Sized by its content, a box with a ratio is at least as wide as the ratio makes its padding
// and border (neither the content's height nor scrollbars count): the least inner width.
inline float ratio_floor_width(const Style& s, const Box& b) {
  const OptF r = ratio_of(s);
  return r ? std::max(0.0f, b.padding_border().height * *r - b.insets().width) : 0.0f;
}

// The same in the other axis: the least inner height of a ratio box whose height comes from its
// content.
inline float ratio_floor_height(const Style& s, const Box& b) {
  const OptF r = ratio_of(s);
  return r ? std::max(0.0f, b.padding_border().width / *r - b.insets().height) : 0.0f;
}

// A width that stretches to fill is never below padding and border, nor, with a ratio, below
// what the ratio makes of the vertical padding, border and scrollbar unless its own max-width
// says less.
inline float least_fill_width(const Style& s, const Box& b) {
  const OptF r = ratio_of(s);
  const float pb = b.padding_border().width;
  if (!r) return pb;
  const float from_ratio = b.insets().height * *r;
  return std::max(pb, b.max.width ? std::min(from_ratio, *b.max.width) : from_ratio);
}

struct Known {
  Size<OptF> size;
  // A height that follows from the width through the aspect ratio is a minimum instead: the box
  // still grows to hold its content, up to its max-height. Otherwise the min-height.
  OptF min_height;
  OptF ratio_height;  // that height, when there is one: children's percentages resolve against it
  // The width follows from the height through the ratio and must still hold the content's
  // min-content width (Solver::known_size applies it).
  bool width_holds_content = false;
};

// With the width settled, the height that follows from it through the aspect ratio.
void height_from_ratio(const Style& s, const Box& b, float width, Known& k);

// The node's own border-box size where its properties fix it: known sizes win, then the size
// properties clamped by min and max, then the aspect ratio; never below padding plus border.
Known own_known(const Style& s, const Box& b, const Inputs& in);

class Solver {
 public:
  explicit Solver(std::vector<Node>& nodes) : nodes_(nodes) {}

  Output compute(std::uint32_t id, const Inputs& in);
  Output compute_here(std::uint32_t id, const Inputs& in);
  // own_known with the content's min-content width applied to a ratio-derived width.
  Known known_size(std::uint32_t id, const Box& b, const Inputs& in);
  void set_layout(std::uint32_t id, Point location, Size<float> size);
  void hide_subtree(std::uint32_t id);
  Node& node(std::uint32_t id) { return nodes_[id]; }
  static bool same_bits(OptF a, OptF b) {
    return a.has_value() == b.has_value() && (!a || std::bit_cast<std::uint32_t>(*a) == std::bit_cast<std::uint32_t>(*b));
  }
  static bool same_bits(Size<OptF> a, Size<OptF> b) {
    return same_bits(a.width, b.width) && same_bits(a.height, b.height);
  }
  // resolve_box of the node's style, resolved once where it has no percentages.
  Box box(std::uint32_t id, Size<OptF> parent) {
    Node& n = nodes_[id];
    if (box_is_fixed(n)) return n.fixed_box;
    // With percentages, the box of the last containing block asked for: a node's layout asks
    // with the same one several times.
    if (n.box_parent_known && same_bits(n.box_parent, parent)) return n.fixed_box;
    n.fixed_box = resolve_box(n.style, parent);
    n.box_parent = parent;
    n.box_parent_known = true;
    return n.fixed_box;
  }
  // Whether nothing in the node's style is a percentage.
  static bool box_is_fixed(Node& n) {
    if (n.box_fixed < 0) {
      n.box_fixed = uses_percent(n.style) ? 0 : 1;
      n.box_parent_known = false;
      if (n.box_fixed) n.fixed_box = resolve_box(n.style, {});
    }
    return n.box_fixed != 0;
  }

  // Lays out an absolutely positioned child against its containing block (the parent's padding
  // box); static_position is the child's position, relative to the parent's border box, when
  // its insets are auto. static_room: the width a box with auto left and right has to fit in;
  // by default, from the static position to the containing block's right edge.
  void layout_absolute(std::uint32_t child, const Box& parent_box, Size<float> parent_size,
                       Point static_position, OptF static_room = {});
  // The same against an explicit containing block (origin relative to the parent's border box).
  void layout_absolute_in(std::uint32_t child, Point cb_origin, Size<float> cb,
                          Point static_position, OptF static_room = {});

 private:
  Output compute_uncached(std::uint32_t id, const Inputs& in);
  Output leaf(std::uint32_t id, const Inputs& in);
  Output block(std::uint32_t id, const Inputs& in);
  Output flex(std::uint32_t id, const Inputs& in);
  // A flex column whose items are stacked at the width it gives them and its height is theirs:
  // laid out straight, with what the general algorithm does to them. False when it is not one.
  bool stacked_column(std::uint32_t id, const Inputs& in, const Box& b, const Known& known, Output& out);
  Output grid(std::uint32_t id, const Inputs& in);

  std::vector<Node>& nodes_;
};

// Distributes free space among count boxes: the offset of the first and the extra space between
// neighbours. reversed: the axis runs against the writing direction (Start and End swap).
void distribute(AlignContent a, float free, std::size_t count, bool reversed, float& start,
                float& between);

// Relative offset from the inset properties of a relatively positioned box.
Point relative_offset(const Style& s, Size<OptF> containing);

}  // namespace xlayout::detail
