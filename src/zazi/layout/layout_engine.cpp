#include "zazi/layout/layout_engine.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include "xstd/fatal.h"
#include "xstd/slot_map.h"
#include "xstd/small_vector.h"
#include "xstd/stack_guard.h"

namespace zazi {

namespace {

static_assert(static_cast<int>(Display::None) == static_cast<int>(xlayout::Display::None));
static_assert(static_cast<int>(Position::Absolute) == static_cast<int>(xlayout::Position::Absolute));
static_assert(static_cast<int>(Overflow::Scroll) == static_cast<int>(xlayout::Overflow::Scroll));
static_assert(static_cast<int>(FlexDirection::ColumnReverse) == static_cast<int>(xlayout::FlexDirection::ColumnReverse));
static_assert(static_cast<int>(FlexWrap::WrapReverse) == static_cast<int>(xlayout::FlexWrap::WrapReverse));
static_assert(static_cast<int>(AlignItems::Stretch) == static_cast<int>(xlayout::AlignItems::Stretch));
static_assert(static_cast<int>(AlignContent::SpaceAround) == static_cast<int>(xlayout::AlignContent::SpaceAround));

template <class To, class From>
std::optional<To> same_variant(const std::optional<From>& v) {
  if (!v) return std::nullopt;
  return static_cast<To>(*v);
}

float device(FixedLength l, float rem_size, float scale) {
  return geometry::to_device_scaled(l, scale, Pixels(rem_size));
}

xlayout::LengthPercentage convert(DefiniteLength l, float rem_size, float scale) {
  if (l.is_fraction()) return xlayout::LengthPercentage::percent(l.value);
  FixedLength f;
  f.tag = l.tag;
  f.value = l.value;
  return xlayout::LengthPercentage::length(device(f, rem_size, scale));
}

xlayout::LengthPercentage convert(FixedLength l, float rem_size, float scale) {
  return xlayout::LengthPercentage::length(device(l, rem_size, scale));
}

xlayout::Dimension convert(Length l, float rem_size, float scale) {
  if (l.is_auto()) return xlayout::Dimension::automatic();
  if (l.tag == geometry::LengthTag::Fraction) return xlayout::Dimension::percent(l.value);
  FixedLength f;
  f.tag = l.tag;
  f.value = l.value;
  return xlayout::Dimension::length(device(f, rem_size, scale));
}

template <class T>
auto convert_edges(const Edges<T>& e, float rem_size, float scale) {
  using Out = decltype(convert(e.top, rem_size, scale));
  return xlayout::Edges<Out>{convert(e.top, rem_size, scale), convert(e.right, rem_size, scale),
                             convert(e.bottom, rem_size, scale), convert(e.left, rem_size, scale)};
}

template <class T>
auto convert_size(const Size<T>& s, float rem_size, float scale) {
  using Out = decltype(convert(s.width, rem_size, scale));
  return xlayout::Size<Out>{convert(s.width, rem_size, scale), convert(s.height, rem_size, scale)};
}

xlayout::GridPlacement convert(GridPlacement p) {
  switch (p.kind) {
    case GridPlacement::Kind::Line:
      return xlayout::GridPlacement::line(p.line);
    case GridPlacement::Kind::Span:
      return xlayout::GridPlacement::span(p.span);
    default:
      return xlayout::GridPlacement::automatic();
  }
}

xlayout::NodeId node(LayoutId id) { return {id.index, id.generation}; }
LayoutId layout_id(xlayout::NodeId n) { return {n.index, n.generation}; }

AvailableSpace to_logical(xlayout::AvailableSpace a, float scale) {
  switch (a.kind) {
    case xlayout::AvailableSpace::Kind::Definite:
      return AvailableSpace::definite(Pixels(a.value / scale));
    case xlayout::AvailableSpace::Kind::MinContent:
      return AvailableSpace::min_content();
    default:
      return AvailableSpace::max_content();
  }
}

xlayout::AvailableSpace to_device(AvailableSpace a, float scale) {
  switch (a.kind) {
    case AvailableSpace::Kind::Definite:
      return xlayout::AvailableSpace::definite(a.value.value * scale);
    case AvailableSpace::Kind::MinContent:
      return xlayout::AvailableSpace::min_content();
    default:
      return xlayout::AvailableSpace::max_content();
  }
}

}  // namespace

xlayout::Style style_to_layout_style(const Style& s, float rem_size, float scale) {
  xlayout::Style out;
  out.display = static_cast<xlayout::Display>(s.display);
  out.position = static_cast<xlayout::Position>(s.position);
  out.overflow_x = static_cast<xlayout::Overflow>(s.overflow.x);
  out.overflow_y = static_cast<xlayout::Overflow>(s.overflow.y);
  out.scrollbar_width = device(s.scrollbar_width, rem_size, scale);
  out.inset = convert_edges(s.inset, rem_size, scale);
  out.size = convert_size(s.size, rem_size, scale);
  out.min_size = convert_size(s.min_size, rem_size, scale);
  out.max_size = convert_size(s.max_size, rem_size, scale);
  out.aspect_ratio = s.aspect_ratio;
  out.margin = convert_edges(s.margin, rem_size, scale);
  out.padding = convert_edges(s.padding, rem_size, scale);
  out.border = convert_edges(s.border_widths, rem_size, scale);
  out.align_items = same_variant<xlayout::AlignItems>(s.align_items);
  out.align_self = same_variant<xlayout::AlignItems>(s.align_self);
  out.align_content = same_variant<xlayout::AlignContent>(s.align_content);
  out.justify_content = same_variant<xlayout::AlignContent>(s.justify_content);
  out.gap = convert_size(s.gap, rem_size, scale);
  out.flex_direction = static_cast<xlayout::FlexDirection>(s.flex_direction);
  out.flex_wrap = static_cast<xlayout::FlexWrap>(s.flex_wrap);
  out.flex_basis = convert(s.flex_basis, rem_size, scale);
  out.flex_grow = s.flex_grow;
  out.flex_shrink = s.flex_shrink;
  out.grid_template_rows = s.grid_rows.value_or(0);
  out.grid_template_columns = s.grid_cols.value_or(0);
  if (s.grid_location) {
    out.grid_row = {convert(s.grid_location->row.start), convert(s.grid_location->row.end)};
    out.grid_column = {convert(s.grid_location->column.start), convert(s.grid_location->column.end)};
  }
  return out;
}

namespace {

// What style_to_layout_style reads, kept to tell whether a style converts as the last one did.
// Floats compare by their bits, so a kept conversion is exactly the one that would be made.
static_assert(sizeof(xlayout::Style) == 256, "the layout style changed: read any new input in LayoutInputs too");
struct LayoutInputs {
  Display display;
  Position position;
  Point<Overflow> overflow;
  FixedLength scrollbar_width;
  Edges<Length> inset;
  Size<Length> size, min_size, max_size;
  std::optional<float> aspect_ratio;
  Edges<Length> margin;
  Edges<DefiniteLength> padding;
  Edges<FixedLength> border_widths;
  std::optional<AlignItems> align_items, align_self;
  std::optional<AlignContent> align_content, justify_content;
  Size<DefiniteLength> gap;
  FlexDirection flex_direction;
  FlexWrap flex_wrap;
  Length flex_basis;
  float flex_grow, flex_shrink;
  std::optional<std::uint16_t> grid_rows, grid_cols;
  std::optional<GridLocation> grid_location;
  float rem_size, scale;

  static LayoutInputs of(const Style& s, float rem_size, float scale) {
    return {s.display,    s.position,    s.overflow,      s.scrollbar_width, s.inset,
            s.size,       s.min_size,    s.max_size,      s.aspect_ratio,    s.margin,
            s.padding,    s.border_widths, s.align_items, s.align_self,      s.align_content,
            s.justify_content, s.gap,    s.flex_direction, s.flex_wrap,      s.flex_basis,
            s.flex_grow,  s.flex_shrink, s.grid_rows,     s.grid_cols,       s.grid_location,
            rem_size,     scale};
  }
};

bool same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
template <class L>
  requires requires(L l) { l.tag; l.value; }
bool same(const L& a, const L& b) {
  return a.tag == b.tag && same(a.value, b.value);
}
template <class T>
bool same(const Edges<T>& a, const Edges<T>& b) {
  return same(a.top, b.top) && same(a.right, b.right) && same(a.bottom, b.bottom) && same(a.left, b.left);
}
template <class T>
bool same(const Size<T>& a, const Size<T>& b) {
  return same(a.width, b.width) && same(a.height, b.height);
}
bool same(const std::optional<float>& a, const std::optional<float>& b) {
  return a.has_value() == b.has_value() && (!a || same(*a, *b));
}

bool converts_as(const LayoutInputs& k, const Style& s, float rem_size, float scale) {
  return same(k.rem_size, rem_size) && same(k.scale, scale) && k.display == s.display && k.position == s.position &&
         k.overflow == s.overflow && same(k.scrollbar_width, s.scrollbar_width) && same(k.size, s.size) &&
         same(k.margin, s.margin) && same(k.padding, s.padding) && same(k.border_widths, s.border_widths) &&
         same(k.inset, s.inset) && same(k.min_size, s.min_size) && same(k.max_size, s.max_size) &&
         same(k.aspect_ratio, s.aspect_ratio) && k.align_items == s.align_items && k.align_self == s.align_self &&
         k.align_content == s.align_content && k.justify_content == s.justify_content && same(k.gap, s.gap) &&
         k.flex_direction == s.flex_direction && k.flex_wrap == s.flex_wrap && same(k.flex_basis, s.flex_basis) &&
         same(k.flex_grow, s.flex_grow) && same(k.flex_shrink, s.flex_shrink) && k.grid_rows == s.grid_rows &&
         k.grid_cols == s.grid_cols && k.grid_location == s.grid_location;
}

// Everything of a style that converts lies in its bytes up to the background, but the grid fields.
static_assert(std::is_standard_layout_v<Style>);
constexpr std::size_t kLeadingBytes = offsetof(Style, background);
static_assert(offsetof(Style, flex_shrink) < kLeadingBytes && offsetof(Style, grid_rows) > kLeadingBytes);
using LeadingBytes = std::array<unsigned char, kLeadingBytes>;
LeadingBytes leading_bytes(const Style& s) {
  LeadingBytes out;
  std::memcpy(out.data(), static_cast<const void*>(&s), kLeadingBytes);
  return out;
}

}  // namespace

struct LayoutEngine::State {
  xlayout::Tree tree;
  // Window-absolute bounds by the id's slot, so prepaint and paint look them up without hashing;
  // an entry counts only for the generation it was made for.
  struct BoundsKey {
    static constexpr bool is_xstd_slot_key = true;
    std::uint32_t index;
    std::uint32_t version;
  };
  static BoundsKey bounds_key(LayoutId id) { return {id.index, id.generation}; }
  xstd::SecondaryMap<BoundsKey, geometry::Bounds<Pixels>> absolute_layout_bounds;
  std::unordered_set<LayoutId> computed_layouts;
  std::vector<xlayout::NodeId> children_scratch;  // one allocation for every node's child list
  // The measure contexts of this generation's measured leaves, which their callbacks point to.
  std::vector<std::unique_ptr<MeasureContext>> measures;
  // The last few conversions: siblings mostly share their layout style (a list's rows, a grid's
  // cells), and their parent's comes between. A kept conversion also stays the same bytes frame
  // after frame, which the tree compares first.
  struct Conversion {
    LayoutInputs from;
    // The bytes of the last style found to convert as `from`: a style with the same ones (and the
    // same grid fields) converts the same, which one comparison of memory settles. Bytes that are
    // not part of a value (padding, unset optionals) may differ: the field-wise check decides then.
    LeadingBytes bytes;
    xlayout::Style to;
    // Names `to` in the tree: every conversion made gets a tag of its own, so a node whose style
    // came from the same one holds the same bytes.
    std::uint64_t tag = 0;

    bool same_bytes(const Style& s, float rem_size, float scale) const {
      return std::memcmp(bytes.data(), static_cast<const void*>(&s), kLeadingBytes) == 0 &&
             same(from.rem_size, rem_size) && same(from.scale, scale) && from.grid_rows == s.grid_rows &&
             from.grid_cols == s.grid_cols && from.grid_location == s.grid_location;
    }
  };
  std::array<std::optional<Conversion>, 4> conversions;
  std::size_t next_conversion = 0;
  std::size_t last_hit = 0;  // looked at first: siblings come in runs
  std::uint64_t next_tag = 1;

  const Conversion& convert(const Style& style, float rem_size, float scale) {
    if (const auto& last = conversions[last_hit]; last && last->same_bytes(style, rem_size, scale)) return *last;
    for (std::size_t i = 0; i < conversions.size(); ++i) {
      auto& c = conversions[i];
      if (c && converts_as(c->from, style, rem_size, scale)) {
        c->bytes = leading_bytes(style);
        last_hit = i;
        return *c;
      }
    }
    last_hit = next_conversion;
    auto& slot = conversions[next_conversion];
    next_conversion = (next_conversion + 1) % conversions.size();
    slot = fresh_conversion(style, rem_size, scale);
    return *slot;
  }
  Conversion fresh_conversion(const Style& style, float rem_size, float scale) {
    return Conversion{LayoutInputs::of(style, rem_size, scale), leading_bytes(style),
                      style_to_layout_style(style, rem_size, scale), next_tag++};
  }

  // Measured leaves (text) mostly share one style of their own, which comes between the styles of
  // their containers: it keeps a conversion apart from theirs.
  std::optional<Conversion> measured_conversion;
  const Conversion& convert_measured(const Style& style, float rem_size, float scale) {
    auto& c = measured_conversion;
    if (c && c->same_bytes(style, rem_size, scale)) return *c;
    if (c && converts_as(c->from, style, rem_size, scale)) {
      c->bytes = leading_bytes(style);
      return *c;
    }
    c = fresh_conversion(style, rem_size, scale);
    return *c;
  }

  const geometry::Bounds<Pixels>* cached_bounds(LayoutId id) const { return absolute_layout_bounds.get(bounds_key(id)); }
  void cache_bounds(LayoutId id, const geometry::Bounds<Pixels>& bounds) { absolute_layout_bounds.insert(bounds_key(id), bounds); }
  void forget_bounds(LayoutId id) { absolute_layout_bounds.remove(bounds_key(id)); }
  // What measure callbacks see while a computation runs.
  float scale_factor = 1.0f;
  Window* window = nullptr;
  App* app = nullptr;

  void check(LayoutId id, const char* operation) const {
    if (!tree.contains(node(id))) {
      xstd::fatal(std::string("layout engine: ") + operation + " with a layout id that names no live node");
    }
  }
};

LayoutEngine::LayoutEngine() : state_(std::make_unique<State>()) { state_->tree.set_rounding(true); }
LayoutEngine::~LayoutEngine() = default;
LayoutEngine::LayoutEngine(LayoutEngine&&) noexcept = default;
LayoutEngine& LayoutEngine::operator=(LayoutEngine&&) noexcept = default;

LayoutId LayoutEngine::request_layout(const Style& style, float rem_size, float scale_factor,
                                      std::span<const LayoutId> children) {
  const State::Conversion& converted = state_->convert(style, rem_size, scale_factor);
  if (children.empty()) return layout_id(state_->tree.new_leaf(converted.to, converted.tag));
  std::vector<xlayout::NodeId>& nodes = state_->children_scratch;
  nodes.clear();
  for (LayoutId child : children) nodes.push_back(node(child));
  auto created = state_->tree.new_node(converted.to, nodes, converted.tag);
  if (auto* error = std::get_if<xlayout::Error>(&created)) {
    xstd::fatal("the layout solver must not fail creating a node: " + error->message);
  }
  return layout_id(std::get<xlayout::NodeId>(created));
}

LayoutId LayoutEngine::request_measured_layout(const Style& style, float rem_size, float scale_factor,
                                               std::unique_ptr<MeasureContext> measure) {
  const State::Conversion& converted = state_->convert_measured(style, rem_size, scale_factor);
  // The engine holds the context until it clears, as long as the tree holds the callback, so the
  // callback keeps two plain pointers (small enough to need no allocation of its own).
  MeasureContext* context = state_->measures.emplace_back(std::move(measure)).get();
  State* state = state_.get();
  auto callback = [state, context](xlayout::Size<std::optional<float>> known,
                                   xlayout::Size<xlayout::AvailableSpace> available) -> xlayout::Size<float> {
    const float scale = state->scale_factor;
    auto logical = [scale](std::optional<float> v) -> std::optional<Pixels> {
      if (!v) return std::nullopt;
      return Pixels(*v / scale);
    };
    Size<Pixels> size =
        context->measure({logical(known.width), logical(known.height)},
                         {to_logical(available.width, scale), to_logical(available.height, scale)}, state->window,
                         state->app);
    return {size.width.value * scale, size.height.value * scale};
  };
  return layout_id(state_->tree.new_leaf_with_measure(converted.to, std::move(callback)));
}

void LayoutEngine::compute_layout(LayoutId id, Size<AvailableSpace> available_space, float scale_factor,
                                  Window* window, App* app) {
  State& s = *state_;
  s.check(id, "compute_layout");
  xstd::with_stack_guard([&] {
    if (!s.computed_layouts.insert(id).second) {
      // The same root again this frame: what was cached below it is stale.
      xstd::SmallVector<LayoutId, 64> work;
      work.push_back(id);
      while (!work.empty()) {
        LayoutId next = work.back();
        work.pop_back();
        s.forget_bounds(next);
        for (xlayout::NodeId child : s.tree.children(node(next))) work.push_back(layout_id(child));
      }
    }
    s.scale_factor = scale_factor;
    s.window = window;
    s.app = app;
    s.tree.compute_layout(node(id), {to_device(available_space.width, scale_factor),
                                     to_device(available_space.height, scale_factor)});
    s.window = nullptr;
    s.app = nullptr;
  });
}

geometry::Bounds<Pixels> LayoutEngine::layout_bounds(LayoutId id, float scale_factor) {
  State& s = *state_;
  // The cache holds only ids of the live generation, so a hit needs no check of its own.
  if (const auto* hit = s.cached_bounds(id)) return *hit;
  s.check(id, "layout_bounds");
  // The node's bounds from its parent's origin, kept for the next ask.
  auto place = [&](LayoutId at, geometry::Point<Pixels> origin) {
    const xlayout::Layout& layout = s.tree.layout(node(at));
    const geometry::Bounds<Pixels> bounds{
        {origin.x + Pixels(layout.location.x / scale_factor), origin.y + Pixels(layout.location.y / scale_factor)},
        {Pixels(layout.size.width / scale_factor), Pixels(layout.size.height / scale_factor)}};
    s.cache_bounds(at, bounds);
    return bounds;
  };

  // Elements prepaint top down, so the parent's bounds are mostly known already.
  std::optional<xlayout::NodeId> parent = s.tree.parent(node(id));
  if (!parent) return place(id, {});
  if (const auto* hit = s.cached_bounds(layout_id(*parent))) return place(id, hit->origin);

  // Up to the first ancestor whose bounds are known (or the root), then back down, so a deep chain
  // costs no recursion and lands every ancestor in the cache.
  xstd::SmallVector<LayoutId, 16> chain;
  chain.push_back(id);
  chain.push_back(layout_id(*parent));
  geometry::Point<Pixels> origin;
  for (;;) {
    parent = s.tree.parent(node(chain.back()));
    if (!parent) break;
    LayoutId parent_id = layout_id(*parent);
    if (const auto* hit = s.cached_bounds(parent_id)) {
      origin = hit->origin;
      break;
    }
    chain.push_back(parent_id);
  }
  geometry::Bounds<Pixels> bounds;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    bounds = place(*it, origin);
    origin = bounds.origin;
  }
  return bounds;
}

void LayoutEngine::clear() {
  state_->tree.clear();
  state_->measures.clear();
  state_->absolute_layout_bounds.clear();
  state_->computed_layouts.clear();
}

std::size_t LayoutEngine::node_count() const { return state_->tree.node_count(); }

}  // namespace zazi
