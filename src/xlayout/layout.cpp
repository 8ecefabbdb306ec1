#include "xlayout/layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <span>

#include "xlayout/solver.h"
#include "xstd/stack_guard.h"

namespace xlayout {

namespace detail {

thread_local std::size_t kept_nodes = 0;

// Every field: a field left out here would let a node keep results its style no longer gives.
static_assert(sizeof(Style) == 256, "a field was added to Style: compare it in same_style");
bool same_style(const Style& a, const Style& b) {
  return a.display == b.display && a.position == b.position && a.overflow_x == b.overflow_x &&
         a.overflow_y == b.overflow_y && a.scrollbar_width == b.scrollbar_width && a.inset == b.inset &&
         a.size == b.size && a.min_size == b.min_size && a.max_size == b.max_size &&
         a.aspect_ratio == b.aspect_ratio && a.margin == b.margin && a.padding == b.padding && a.border == b.border &&
         a.align_items == b.align_items && a.align_self == b.align_self && a.align_content == b.align_content &&
         a.justify_content == b.justify_content && a.gap == b.gap && a.flex_direction == b.flex_direction &&
         a.flex_wrap == b.flex_wrap && a.flex_basis == b.flex_basis && a.flex_grow == b.flex_grow &&
         a.flex_shrink == b.flex_shrink && a.grid_template_rows == b.grid_template_rows &&
         a.grid_template_columns == b.grid_template_columns && a.grid_row == b.grid_row &&
         a.grid_column == b.grid_column;
}

std::size_t kept_node_total() { return kept_nodes; }

namespace {

// A style copied from the one the node holds (the usual case frame after frame) matches byte for
// byte, which settles it without comparing every field. Equal fields in other bytes (padding) take
// the new bytes, so that the next frame's copy matches them.
static_assert(std::is_trivially_copyable_v<Style>);
bool holds_same_style(Style& kept, const Style& style) {
  if (std::memcmp(&kept, &style, sizeof(Style)) == 0) return true;
  if (!same_style(kept, style)) return false;
  std::memcpy(&kept, &style, sizeof(Style));
  return true;
}

}  // namespace

}  // namespace detail

using detail::kNoNode;
using detail::Node;

struct Tree::Impl {
  // Every node made so far, the current generation's first: slot i of a generation takes over slot
  // i of the one before, so a tree made in the same order meets its earlier nodes again.
  std::vector<Node> nodes;
  std::uint32_t live = 0;  // nodes of the current generation
  std::vector<std::uint32_t> measured;  // live slots holding a measure function
  std::uint32_t generation = 1;
  bool rounding = true;

  [[noreturn]] static void invalid(const char* what) {
    std::fprintf(stderr, "xlayout: %s names no live node\n", what);
    std::abort();
  }
  std::uint32_t check(NodeId id, const char* what) const {
    if (id.generation != generation || id.index >= live) invalid(what);
    return id.index;
  }
  // The children are live and without a parent (new_node checked them).
  NodeId add(const Style& style, std::uint64_t style_tag, std::span<const NodeId> children, MeasureFunction&& measure) {
    const std::uint32_t slot = live++;
    bool keep = false;
    if (slot == nodes.size()) {
      nodes.emplace_back();
    } else {
      // Same style and the same children, each kept itself: the results below are still right.
      Node& old = nodes[slot];
      keep = !measure && !old.measured && old.children.size() == children.size() &&
             ((style_tag != 0 && old.style_tag == style_tag) || detail::holds_same_style(old.style, style));
      for (std::size_t i = 0; keep && i < children.size(); ++i) {
        keep = old.children[i] == children[i].index && nodes[children[i].index].kept_generation == generation;
      }
    }
    Node& n = nodes[slot];
    n.style_tag = style_tag;
    if (keep) {
      n.kept_generation = generation;
      ++detail::kept_nodes;
    } else {
      n.style = style;
      n.children.clear();
      for (const NodeId c : children) n.children.push_back(c.index);
      n.measured = static_cast<bool>(measure);
      n.measure = std::move(measure);
      if (n.measured) measured.push_back(slot);
      forget_results(n);
      n.next_cache_slot = 0;
      n.unrounded = {};
      n.rounded = {};
      n.kept_generation = 0;
    }
    n.parent = kNoNode;
    for (const NodeId c : children) nodes[c.index].parent = slot;
    return NodeId{slot, generation};
  }
  // What the node found from its style, children and measure function, which may all have changed.
  static void forget_results(Node& n) {
    for (auto& e : n.size_cache) e.valid = false;
    n.layout_cache.valid = false;
    n.percent_below = -1;
    n.ratio_below = -1;
    n.box_fixed = -1;
    n.fixed_leaf = -1;
    n.bare_measured = -1;
  }
  void dirty(std::uint32_t i) {
    while (i != kNoNode) {
      Node& n = nodes[i];
      forget_results(n);
      // A parent made after this must not keep its results either.
      if (n.kept_generation == generation) --detail::kept_nodes;
      n.kept_generation = 0;
      i = n.parent;
    }
  }
};

Tree::Tree() : impl_(new Impl) {}
Tree::~Tree() { delete impl_; }

NodeId Tree::new_leaf(const Style& style, std::uint64_t style_tag) { return impl_->add(style, style_tag, {}, {}); }

NodeId Tree::new_leaf_with_measure(Style style, MeasureFunction measure) {
  // An empty function measures nothing: the leaf is as a leaf without one.
  return impl_->add(style, 0, {}, std::move(measure));
}

std::variant<NodeId, Error> Tree::new_node(const Style& style, const std::vector<NodeId>& children,
                                          std::uint64_t style_tag) {
  // Children are marked as they are checked, so a repeat shows in one look rather than a scan of
  // the earlier ones (a long list would cost its length squared); a failure takes the marks back.
  constexpr std::uint32_t kListed = kNoNode - 1;
  auto unmark = [&](std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) impl_->nodes[children[j].index].parent = kNoNode;
  };
  for (std::size_t i = 0; i < children.size(); ++i) {
    const NodeId c = children[i];
    std::optional<Error> failure;
    if (!contains(c)) {
      failure = Error{"child " + std::to_string(i) + " names no live node"};
    } else if (impl_->nodes[c.index].parent == kListed) {
      failure = Error{"child " + std::to_string(i) + " is listed twice"};
    } else if (impl_->nodes[c.index].parent != kNoNode) {
      failure = Error{"child " + std::to_string(i) + " already has a parent"};
    }
    if (failure) {
      unmark(i);
      return *failure;
    }
    impl_->nodes[c.index].parent = kListed;
  }
  return impl_->add(style, style_tag, children, {});
}

std::optional<Error> Tree::add_child(NodeId parent, NodeId child) {
  const std::uint32_t p = impl_->check(parent, "add_child parent");
  if (!contains(child)) return Error{"child names no live node"};
  if (impl_->nodes[child.index].parent != kNoNode) return Error{"child already has a parent"};
  // Walking up from the parent must not meet the child, or the tree would become a cycle.
  for (std::uint32_t i = p; i != kNoNode; i = impl_->nodes[i].parent) {
    if (i == child.index) return Error{"child is an ancestor of the parent"};
  }
  impl_->nodes[p].children.push_back(child.index);
  impl_->nodes[child.index].parent = p;
  impl_->dirty(p);
  return std::nullopt;
}

void Tree::set_style(NodeId id, Style style) {
  const std::uint32_t i = impl_->check(id, "set_style");
  impl_->nodes[i].style = std::move(style);
  impl_->nodes[i].style_tag = 0;
  impl_->dirty(i);
}

void Tree::set_measure(NodeId id, MeasureFunction measure) {
  const std::uint32_t i = impl_->check(id, "set_measure");
  Node& n = impl_->nodes[i];
  n.measure = std::move(measure);
  if (n.measure && !n.measured) impl_->measured.push_back(i);
  n.measured = n.measured || static_cast<bool>(n.measure);
  impl_->dirty(i);
}

void Tree::mark_dirty(NodeId id) { impl_->dirty(impl_->check(id, "mark_dirty")); }

bool Tree::contains(NodeId id) const { return id.generation == impl_->generation && id.index < impl_->live; }

const Style& Tree::style(NodeId id) const { return impl_->nodes[impl_->check(id, "style")].style; }

std::vector<NodeId> Tree::children(NodeId id) const {
  const Node& n = impl_->nodes[impl_->check(id, "children")];
  std::vector<NodeId> out;
  out.reserve(n.children.size());
  for (const std::uint32_t c : n.children) out.push_back(NodeId{c, impl_->generation});
  return out;
}

std::optional<NodeId> Tree::parent(NodeId id) const {
  const Node& n = impl_->nodes[impl_->check(id, "parent")];
  if (n.parent == kNoNode) return std::nullopt;
  return NodeId{n.parent, impl_->generation};
}

std::size_t Tree::node_count() const { return impl_->live; }

namespace {
// What a node no computed root holds reads, as a new node would.
const Layout kNotLaidOut{};
}  // namespace

const Layout& Tree::layout(NodeId id) const {
  const Node& n = impl_->nodes[impl_->check(id, "layout")];
  if (n.laid_out_generation != impl_->generation) return kNotLaidOut;
  return impl_->rounding ? n.rounded : n.unrounded;
}

const Layout& Tree::unrounded_layout(NodeId id) const {
  const Node& n = impl_->nodes[impl_->check(id, "unrounded_layout")];
  return n.laid_out_generation == impl_->generation ? n.unrounded : kNotLaidOut;
}

void Tree::set_rounding(bool on) { impl_->rounding = on; }

void Tree::clear() {
  // Measure functions hold their callers' state, which may not outlive the generation.
  for (const std::uint32_t i : impl_->measured) impl_->nodes[i].measure = nullptr;
  impl_->measured.clear();
  // Slots past this generation's only hold older results; a much smaller tree gives them back, and
  // their room too (one frame of a long reply's blocks would hold megabytes of it for good). A node
  // is over a kilobyte: the slack is counted in bytes.
  constexpr std::size_t kSlackNodes = (std::size_t{256} << 10) / sizeof(Node);
  if (impl_->nodes.size() > 2 * std::size_t{impl_->live} + kSlackNodes) {
    impl_->nodes.resize(impl_->live);
    impl_->nodes.shrink_to_fit();
  }
  impl_->live = 0;
  ++impl_->generation;
}

namespace {

// std::round (halves away from zero, the sign of a zero kept) without the library call it costs
// at every edge of every node.
float round_edge(float v) {
  if (!(std::fabs(v) < 8388608.0f)) return v;  // from 2^23 on every float is whole; NaN stays
  const float whole = static_cast<float>(static_cast<std::int32_t>(v));
  const float part = v - whole;  // exact
  float r = whole;
  if (part >= 0.5f) r = whole + 1.0f;
  else if (part <= -0.5f) r = whole - 1.0f;
  return std::copysign(r, v);
}

// Rounds absolute edges rather than each box on its own, so boxes that touch before rounding
// still touch after it.
void round_tree(std::vector<Node>& nodes, std::uint32_t root, std::uint32_t generation) {
  struct Item {
    std::uint32_t id;
    float parent_x;  // unrounded absolute position of the parent
    float parent_y;
    float parent_rx;  // and rounded
    float parent_ry;
  };
  std::vector<Item> stack{{root, 0, 0, 0, 0}};
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    Node& n = nodes[it.id];
    n.laid_out_generation = generation;
    const float x = it.parent_x + n.unrounded.location.x;
    const float y = it.parent_y + n.unrounded.location.y;
    const float rx = round_edge(x), ry = round_edge(y);
    n.rounded.location = {rx - it.parent_rx, ry - it.parent_ry};
    n.rounded.size = {round_edge(x + n.unrounded.size.width) - rx, round_edge(y + n.unrounded.size.height) - ry};
    for (const std::uint32_t c : n.children) stack.push_back({c, x, y, rx, ry});
  }
}

}  // namespace

void Tree::compute_layout(NodeId root, Size<AvailableSpace> available) {
  using namespace detail;
  const std::uint32_t r = impl_->check(root, "compute_layout");
  Solver solver(impl_->nodes);
  Node& n = impl_->nodes[r];
  const Size<OptF> parent{available.width.is_definite() ? OptF(available.width.value) : OptF(),
                          available.height.is_definite() ? OptF(available.height.value) : OptF()};
  if (n.style.display == Display::None) {
    solver.hide_subtree(r);
  } else {
    const Box b = resolve_box(n.style, parent);
    Inputs in;
    in.parent = parent;
    in.mode = Mode::Layout;
    in.available = {shrink(available.width, b.margin_sum().width),
                    shrink(available.height, b.margin_sum().height)};
    // The root sits in its containing block like a block child: it fills the width.
    if (!b.size.width && available.width.is_definite() &&
        !(n.style.aspect_ratio && b.size.height)) {
      in.known.width = std::max(clamp_axis(in.available.width.value, n.style, b, true),
                                ratio_of(n.style) ? least_fill_width(n.style, b) : 0.0f);
    }
    in.in_block_flow = joins_block_flow(n.style);
    const Output out = solver.compute(r, in);
    MarginPair top;
    top.add(b.margin.top);
    if (in.in_block_flow) top.add(out.escaped_top);
    Point location{b.margin.left, top.value()};
    const float free = available.width.is_definite()
                           ? available.width.value - out.size.width - b.margin_sum().width
                           : 0.0f;
    if (free > 0 && b.margin_auto.left) location.x += b.margin_auto.right ? free / 2 : free;
    const Point rel = n.style.position == Position::Relative ? relative_offset(n.style, parent)
                                                              : Point{};
    solver.set_layout(r, {location.x + rel.x, location.y + rel.y}, out.size);
  }
  round_tree(impl_->nodes, r, impl_->generation);
}

namespace detail {

Box resolve_box(const Style& s, Size<OptF> parent) {
  Box b;
  // Percentage padding and margins resolve against the containing block's width on every side.
  const OptF w = parent.width;
  b.padding = {resolve_or_zero(s.padding.top, w), resolve_or_zero(s.padding.right, w),
               resolve_or_zero(s.padding.bottom, w), resolve_or_zero(s.padding.left, w)};
  b.border = {resolve_or_zero(s.border.top, w), resolve_or_zero(s.border.right, w),
              resolve_or_zero(s.border.bottom, w), resolve_or_zero(s.border.left, w)};
  auto margin = [&](Dimension d) { return d.is_auto() ? 0.0f : resolve(d, w).value_or(0.0f); };
  b.margin = {margin(s.margin.top), margin(s.margin.right), margin(s.margin.bottom),
              margin(s.margin.left)};
  b.margin_auto = {s.margin.top.is_auto(), s.margin.right.is_auto(), s.margin.bottom.is_auto(),
                   s.margin.left.is_auto()};
  b.size = {resolve(s.size.width, parent.width), resolve(s.size.height, parent.height)};
  b.min = {resolve(s.min_size.width, parent.width), resolve(s.min_size.height, parent.height)};
  b.max = {resolve(s.max_size.width, parent.width), resolve(s.max_size.height, parent.height)};
  b.scrollbar = {s.overflow_y == Overflow::Scroll ? s.scrollbar_width : 0.0f,
                 s.overflow_x == Overflow::Scroll ? s.scrollbar_width : 0.0f};
  return b;
}

std::pair<OptF, OptF> axis_limits_with_ratio(const Style& s, const Box& b, bool width) {
  OptF lo = width ? b.min.width : b.min.height;
  OptF hi = width ? b.max.width : b.max.height;
  const OptF r = ratio_of(s);
  if (!r || (width ? b.size.height : b.size.width)) return {lo, hi};
  auto carry = [&](OptF v) -> OptF {
    if (!v) return v;
    return width ? *v * *r : *v / *r;
  };
  OptF tlo = carry(width ? b.min.height : b.min.width);
  OptF thi = carry(width ? b.max.height : b.max.width);
  // The box's own limits in this axis win over the carried ones.
  if (tlo && hi) tlo = std::min(*tlo, *hi);
  if (thi && lo) thi = std::max(*thi, *lo);
  if (tlo) lo = lo ? std::max(*lo, *tlo) : *tlo;
  if (thi) hi = hi ? std::min(*hi, *thi) : *thi;
  return {lo, hi};
}

void height_from_ratio(const Style& s, const Box& b, float width, Known& k) {
  const OptF r = ratio_of(s);
  if (!r || k.size.height) return;
  const float h = std::max(clamp_size(width / *r, b.min.height, b.max.height),
                           b.padding_border().height);
  if (ratio_holds_content(s, false)) {
    k.min_height = h;
    k.ratio_height = h;
  } else {
    k.size.height = h;
  }
}

Known own_known(const Style& s, const Box& b, const Inputs& in) {
  Known out;
  Size<OptF>& k = out.size;
  k = in.known;
  const Size<float> pb = b.padding_border();
  if (!in.content_sizing) {
    out.min_height = b.min.height;
    if (!k.width) k.width = clamp_size(b.size.width, b.min.width, b.max.width);
    if (!k.height) k.height = clamp_size(b.size.height, b.min.height, b.max.height);
    // The ratio relates border boxes, which are never smaller than padding and border.
    if (k.width) k.width = std::max(*k.width, pb.width);
    if (k.height) k.height = std::max(*k.height, pb.height);
    if (const OptF r = ratio_of(s)) {
      if (k.width && !k.height) {
        height_from_ratio(s, b, *k.width, out);
      } else if (k.height && !k.width) {
        k.width = clamp_size(*k.height * *r, b.min.width, b.max.width);
        out.width_holds_content = ratio_holds_content(s, true);
      }
    }
  }
  if (k.width) k.width = std::max(*k.width, pb.width);
  if (k.height) k.height = std::max(*k.height, pb.height);
  return out;
}

Point relative_offset(const Style& s, Size<OptF> containing) {
  Point p;
  if (const OptF l = resolve(s.inset.left, containing.width)) {
    p.x = *l;
  } else if (const OptF r = resolve(s.inset.right, containing.width)) {
    p.x = -*r;
  }
  if (const OptF t = resolve(s.inset.top, containing.height)) {
    p.y = *t;
  } else if (const OptF bt = resolve(s.inset.bottom, containing.height)) {
    p.y = -*bt;
  }
  return p;
}


namespace {

// Inputs that give the same result compare equal, so the cache finds them: the space offered
// in an axis whose size is known does not matter, nor does ignoring size properties a node
// does not have.
Inputs canonical(Node& n, Inputs in) {
  const Style& s = n.style;
  // The percentage base only matters to a node that has percentages; a leaf places no
  // children, so laying it out is measuring it.
  if (Solver::box_is_fixed(n)) in.parent = {};
  if (n.children.empty()) in.mode = Mode::Size;
  // Whether a known height counts as definite only matters to children, and only with a height.
  if (n.children.empty() || !in.known.height) in.height_indefinite = false;
  if (in.known.width) in.available.width = AvailableSpace::definite(*in.known.width);
  if (in.known.height) in.available.height = AvailableSpace::definite(*in.known.height);
  if (in.content_sizing && s.size.width.is_auto() && s.size.height.is_auto() &&
      s.min_size.width.is_auto() && s.min_size.height.is_auto() && s.max_size.width.is_auto() &&
      s.max_size.height.is_auto() && !s.aspect_ratio) {
    in.content_sizing = false;
  }
  return in;
}

// A leaf of definite size without a measure function: its border box is its size, or the size its
// parent fixed, and never less than its padding and border, whatever the space offered.
bool find_fixed_leaf(const Node& n) {
  const Style& s = n.style;
  if (n.measure || !n.children.empty() || s.display == Display::Grid || s.aspect_ratio) return false;
  if (s.size.width.kind != Dimension::Kind::Length || s.size.height.kind != Dimension::Kind::Length) return false;
  if (!s.min_size.width.is_auto() || !s.min_size.height.is_auto() || !s.max_size.width.is_auto() ||
      !s.max_size.height.is_auto()) {
    return false;
  }
  for (const Edges<LengthPercentage>* edges : {&s.padding, &s.border}) {
    for (const LengthPercentage* e : {&edges->left, &edges->right, &edges->top, &edges->bottom}) {
      if (e->kind != LengthPercentage::Kind::Length) return false;
    }
  }
  return true;
}

bool is_fixed_leaf(Node& n) {
  if (n.fixed_leaf < 0) n.fixed_leaf = find_fixed_leaf(n) ? 1 : 0;
  return n.fixed_leaf != 0;
}

}  // namespace

// Deep trees recurse deeply: a node computed with little stack left continues on a fresh stack
// segment of the same thread, so measure callbacks always run on the caller's thread.
Output Solver::compute(std::uint32_t id, const Inputs& raw) {
  Output out;
  xstd::with_stack_guard([&] { out = compute_here(id, raw); });
  return out;
}

Output Solver::compute_here(std::uint32_t id, const Inputs& raw) {
  Node& n = nodes_[id];
  // Most leaves of a real tree: no cache look-up, no box to resolve (the same sums as `leaf`).
  if (!raw.content_sizing && is_fixed_leaf(n)) {
    const Style& s = n.style;
    const float pb_width = s.padding.left.value + s.padding.right.value + s.border.left.value + s.border.right.value;
    const float pb_height = s.padding.top.value + s.padding.bottom.value + s.border.top.value + s.border.bottom.value;
    Output out;
    out.size = {std::max(raw.known.width.value_or(s.size.width.value), pb_width),
                std::max(raw.known.height.value_or(s.size.height.value), pb_height)};
    out.collapses_through = raw.in_block_flow && out.size.height == 0;
    return out;
  }
  const Inputs in = canonical(n, raw);
  if (in.mode == Mode::Layout) {
    if (n.layout_cache.valid && n.layout_cache.inputs == in) return n.layout_cache.output;
  } else {
    for (const CacheEntry& e : n.size_cache) {
      if (e.valid && e.inputs == in) return e.output;
    }
    if (n.layout_cache.valid) {
      Inputs as_layout = in;
      as_layout.mode = Mode::Layout;
      if (n.layout_cache.inputs == as_layout) return n.layout_cache.output;
    }
  }
  const Output out = compute_uncached(id, in);
  Node& again = nodes_[id];
  if (in.mode == Mode::Layout) {
    again.layout_cache = {true, in, out};
  } else {
    CacheEntry& slot = again.size_cache[again.next_cache_slot];
    again.next_cache_slot = static_cast<std::uint8_t>((again.next_cache_slot + 1) %
                                                      Node::kSizeCacheEntries);
    slot = {true, in, out};
  }
  return out;
}

Known Solver::known_size(std::uint32_t id, const Box& b, const Inputs& in) {
  const Style& s = nodes_[id].style;
  Known k = own_known(s, b, in);
  if (k.width_holds_content) {
    Inputs ci;
    ci.parent = in.parent;
    // The height is known: the content's widths may follow from it.
    ci.known.height = k.size.height;
    ci.available = {AvailableSpace::min_content(), AvailableSpace::max_content()};
    ci.content_sizing = true;
    ci.width_only = true;
    float content = compute(id, ci).size.width;
    if (b.max.width) content = std::min(content, *b.max.width);
    k.size.width = std::max(*k.size.width, content);
  }
  return k;
}

Output Solver::compute_uncached(std::uint32_t id, const Inputs& in) {
  const Node& n = nodes_[id];
  // An empty grid still has its explicit tracks and the gaps between them.
  if (n.measure || (n.children.empty() && n.style.display != Display::Grid)) return leaf(id, in);
  switch (n.style.display) {
    case Display::Flex:
      return flex(id, in);
    case Display::Grid:
      return grid(id, in);
    case Display::Block:
    case Display::None:
      break;
  }
  return block(id, in);
}

void Solver::set_layout(std::uint32_t id, Point location, Size<float> size) {
  nodes_[id].unrounded = {location, size};
}

void Solver::hide_subtree(std::uint32_t id) {
  std::vector<std::uint32_t> stack{id};
  while (!stack.empty()) {
    const std::uint32_t i = stack.back();
    stack.pop_back();
    nodes_[i].unrounded = {};
    // Its children no longer stand where its cached layout put them.
    nodes_[i].layout_cache.valid = false;
    for (const std::uint32_t c : nodes_[i].children) stack.push_back(c);
  }
}

namespace {

bool is_plus_zero(LengthPercentage e) {
  return e.kind == LengthPercentage::Kind::Length && std::bit_cast<std::uint32_t>(e.value) == 0;
}

bool find_bare_measured(const Node& n) {
  const Style& s = n.style;
  if (!n.measure || !n.children.empty() || s.aspect_ratio) return false;
  if (s.overflow_x == Overflow::Scroll || s.overflow_y == Overflow::Scroll) return false;
  for (const Dimension d : {s.size.width, s.size.height, s.min_size.width, s.min_size.height, s.max_size.width,
                            s.max_size.height}) {
    if (!d.is_auto()) return false;
  }
  for (const Edges<LengthPercentage>* edges : {&s.padding, &s.border}) {
    for (const LengthPercentage e : {edges->left, edges->right, edges->top, edges->bottom}) {
      if (!is_plus_zero(e)) return false;
    }
  }
  return true;
}

// What `Solver::leaf` gives a bare measured leaf, its box all zeros and its limits none: the same
// steps in the same order, the sums with those zeros kept so that every float (a zero's sign too)
// comes out as there. Most leaves of a text are such, and they are measured many times a frame.
Output bare_measured_leaf(const Node& n, const Inputs& in) {
  Size<OptF> k = in.known;
  if (k.width) k.width = std::max(*k.width, 0.0f);
  if (k.height) k.height = std::max(*k.height, 0.0f);
  Output out;
  if (k.width && k.height) {
    out.size = {*k.width, *k.height};
    out.collapses_through = in.in_block_flow && out.size.height == 0;
    return out;
  }
  auto measure = [&](OptF width) -> Size<float> {
    const Size<OptF> known{minus(width, 0.0f), minus(k.height, 0.0f)};
    const Size<AvailableSpace> avail{known.width ? AvailableSpace::definite(*known.width) : shrink(in.available.width, 0.0f),
                                     known.height ? AvailableSpace::definite(*known.height)
                                                  : shrink(in.available.height, 0.0f)};
    return n.measure(known, avail);
  };
  Size<float> content = measure(k.width);
  float w = k.width ? *k.width : content.width + 0.0f;
  if (!k.width && !in.content_sizing) {
    const float clamped = std::max(w, 0.0f);
    if (clamped != w && !k.height) content = measure(clamped);
    w = clamped;
  }
  const float h = k.height ? *k.height : 0.0f + std::max(content.height, 0.0f);
  out.size = {std::max(w, 0.0f), std::max(h, 0.0f)};
  out.collapses_through = in.in_block_flow && out.size.height == 0;
  return out;
}

}  // namespace

Output Solver::leaf(std::uint32_t id, const Inputs& in) {
  Node& n = nodes_[id];
  if (n.bare_measured < 0) n.bare_measured = find_bare_measured(n) ? 1 : 0;
  if (n.bare_measured) return bare_measured_leaf(n, in);
  const Style& s = n.style;
  const Box b = box(id, in.parent);
  Known known = known_size(id, b, in);
  const Size<OptF>& k = known.size;
  const OptF& min_h = known.min_height;
  const Size<float> ins = b.insets();
  Output out;
  if (in.mode == Mode::Layout) {
    for (const std::uint32_t c : n.children) hide_subtree(c);
  }
  if (k.width && k.height) {
    out.size = {*k.width, *k.height};
    out.collapses_through = in.in_block_flow && out.size.height == 0;
    return out;
  }
  const OptF ratio = ratio_of(s);
  auto measure = [&](OptF width) -> Size<float> {
    if (!n.measure) return {0, 0};
    const Size<OptF> known{minus(width, ins.width), minus(k.height, ins.height)};
    const Size<AvailableSpace> avail{
        known.width ? AvailableSpace::definite(*known.width) : shrink(in.available.width, ins.width),
        known.height ? AvailableSpace::definite(*known.height)
                     : shrink(in.available.height, ins.height)};
    return n.measure(known, avail);
  };
  Size<float> content = measure(k.width);
  float w = k.width ? *k.width : content.width + ins.width;
  // Sized by its content, a box with a ratio and no sizes is as wide as the ratio makes its
  // content height, padding and border; a scroller's content and scrollbars do not count.
  if (ratio && !k.width && !k.height && !in.available.width.is_definite()) {
    const float tall = is_scroll_container(s) ? b.padding_border().height : content.height + ins.height;
    w = std::max(w, tall * *ratio);
  }
  if (!k.width && !in.content_sizing) {
    const float clamped = std::max(clamp_axis(w, s, b, true), b.padding_border().width);
    if (clamped != w && !k.height) content = measure(clamped);
    w = clamped;
  }
  float h;
  if (k.height) {
    h = *k.height;
  } else if (ratio && !in.content_sizing && !k.width) {
    h = w / *ratio;
    if (ratio_holds_content(s, false)) h = std::max(h, content.height + ins.height);
  } else {
    h = ins.height + std::max(content.height, ratio_floor_height(s, b));
  }
  if (!k.height && !in.content_sizing) h = clamp_size(h, min_h, b.max.height);
  const Size<float> pb = b.padding_border();
  out.size = {std::max(w, pb.width), std::max(h, pb.height)};
  // An empty box with no height lets the margins on either side of it meet.
  out.collapses_through = in.in_block_flow && out.size.height == 0;
  return out;
}

void Solver::layout_absolute(std::uint32_t child, const Box& parent_box, Size<float> parent_size,
                             Point static_position, OptF static_room) {
  const Size<float> cb{
      std::max(0.0f, parent_size.width - parent_box.border.left - parent_box.border.right -
                         parent_box.scrollbar.width),
      std::max(0.0f, parent_size.height - parent_box.border.top - parent_box.border.bottom -
                         parent_box.scrollbar.height)};
  layout_absolute_in(child, {parent_box.border.left, parent_box.border.top}, cb, static_position,
                     static_room);
}

void Solver::layout_absolute_in(std::uint32_t child, Point cb_origin, Size<float> cb,
                                Point static_position, OptF static_room) {
  const Style& s = nodes_[child].style;
  const Size<OptF> cbo{cb.width, cb.height};
  const Box b = resolve_box(s, cbo);
  const OptF left = resolve(s.inset.left, cb.width);
  const OptF right = resolve(s.inset.right, cb.width);
  const OptF top = resolve(s.inset.top, cb.height);
  const OptF bottom = resolve(s.inset.bottom, cb.height);
  const Size<float> ms = b.margin_sum();
  // Insets that leave less than no room leave none: negative margins still make room beyond it.
  auto room = [](float extent, OptF start, OptF end) {
    return std::max(0.0f, extent - start.value_or(0) - end.value_or(0));
  };
  // The content's min-content width, which a ratio box's width keeps to unless a min-width or
  // scrolling says otherwise (0 then).
  auto content_floor = [&] {
    if (!s.min_size.width.is_auto() || is_scroll_container(s)) return 0.0f;
    Inputs mi;
    mi.parent = cbo;
    mi.available = {AvailableSpace::min_content(), AvailableSpace::max_content()};
    mi.content_sizing = true;
    mi.width_only = true;
    return compute(child, mi).size.width;
  };

  Inputs in;
  in.parent = cbo;
  in.mode = Mode::Layout;
  // Opposite insets stretch the box between them, unless align-self (in the block axis) asks
  // for its content size; with an aspect ratio a size of its own, or the width, wins and the
  // box's own sizing carries it to the other axis.
  const OptF ratio = ratio_of(s);
  const bool fit_height =
      s.align_self && *s.align_self != AlignItems::Stretch;
  Size<OptF> known{b.size.width, b.size.height};
  if (!known.width && left && right && !(ratio && known.height)) {
    known.width = clamp_axis(std::max(0.0f, room(cb.width, left, right) - ms.width), s, b, true);
    if (ratio) known.width = std::max(*known.width, least_fill_width(s, b));
  }
  if (!known.height && top && bottom && !(ratio && known.width) && !fit_height) {
    const float h =
        clamp_axis(std::max(0.0f, room(cb.height, top, bottom) - ms.height), s, b, false);
    // With a ratio the stretched height only gives the width: the height then follows from
    // it and still grows to hold the content, as a ratio box's height does.
    if (ratio) {
      // That width is still at least the content's min-content width, where it keeps to it.
      known.width = std::max({h * *ratio, least_fill_width(s, b), content_floor()});
    } else {
      known.height = h;
    }
  }
  in.known = {clamp_size(known.width, b.min.width, b.max.width),
              clamp_size(known.height, b.min.height, b.max.height)};
  if (in.known.width) in.known.width = std::max(*in.known.width, b.padding_border().width);
  if (in.known.height) in.known.height = std::max(*in.known.height, b.padding_border().height);
  // With a ratio and both sizes its own, the browser still keeps the width at least the content's
  // min-content width, where it keeps to it.
  if (ratio && b.size.width && b.size.height) in.known.width = std::max(*in.known.width, content_floor());
  in.available = {
      AvailableSpace::definite(std::max(0.0f, room(cb.width, left, right) - ms.width)),
      AvailableSpace::definite(std::max(0.0f, room(cb.height, top, bottom) - ms.height))};
  // With both horizontal insets auto the box fits in the room its static position leaves.
  if (!left && !right) {
    const float at_static =
        static_room ? *static_room : cb.width - (static_position.x - cb_origin.x);
    in.available.width = AvailableSpace::definite(std::max(0.0f, at_static - ms.width));
  }
  // A width that fits the content is found first; the content's percentages then resolve
  // against it.
  if (!in.known.width) {
    Inputs wi = in;
    wi.mode = Mode::Size;
    wi.width_only = true;
    in.known.width = compute(child, wi).size.width;
    // Fitted to its content, a ratio box is still as wide as the ratio makes its vertical
    // padding and border, as it is in flow.
    if (ratio && !in.known.height) {
      in.known.width = std::max(*in.known.width, least_fill_width(s, b));
    }
  }
  const Output out = compute(child, in);
  const Size<float> sz = out.size;

  auto place = [](OptF start, OptF end, bool auto_start, bool auto_end, float m_start,
                  float m_end, float size, float extent, float cb_origin, float static_pos) {
    if (start && end) {
      float free = std::max(0.0f, extent - *start - *end) - size - m_start - m_end;
      float ms = m_start;
      if (auto_start && auto_end) {
        ms = std::max(0.0f, free / 2);
      } else if (auto_start) {
        ms = free;
      }
      return cb_origin + *start + ms;
    }
    if (start) return cb_origin + *start + m_start;
    if (end) return cb_origin + extent - *end - m_end - size;
    return static_pos + m_start;
  };
  const float x = place(left, right, b.margin_auto.left, b.margin_auto.right, b.margin.left,
                        b.margin.right, sz.width, cb.width, cb_origin.x, static_position.x);
  float y = place(top, bottom, b.margin_auto.top, b.margin_auto.bottom, b.margin.top,
                  b.margin.bottom, sz.height, cb.height, cb_origin.y, static_position.y);
  if (fit_height && top && bottom && !b.margin_auto.top && !b.margin_auto.bottom) {
    // Insets that leave less than no room give an empty space at the top inset.
    const float start = *top;
    const float end = std::max(start, cb.height - *bottom);
    const float extent = sz.height + ms.height;
    const float free = end - start - extent;
    const AlignItems a = *s.align_self;
    if (a == AlignItems::End || a == AlignItems::FlexEnd) y += free;
    if (a == AlignItems::Center) y += free / 2;
    // An aligned box that overflows that space is moved back inside it joined with the
    // containing block, or to its start when it is larger than both.
    const float lo = std::min(0.0f, start);
    const float hi = std::max(cb.height, end);
    float at = y - cb_origin.y - b.margin.top;
    at = extent > hi - lo ? lo : std::clamp(at, lo, hi - extent);
    y = cb_origin.y + at + b.margin.top;
  }
  set_layout(child, {x, y}, sz);
}

}  // namespace detail
}  // namespace xlayout
