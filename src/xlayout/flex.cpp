// Flex layout: base sizes, line breaking, resolving flexible lengths, cross sizes and alignment.
// Item geometry is kept in flow-relative terms (main and cross, start at the flow's start) and
// turned into x and y only when the items are placed.

#include <algorithm>
#include <vector>

#include "xlayout/solver.h"
#include "xstd/stack_guard.h"

namespace xlayout::detail {

void distribute(AlignContent a, float free, std::size_t count, bool reversed, float& start,
                float& between) {
  start = 0;
  between = 0;
  if (a == AlignContent::Start) a = reversed ? AlignContent::FlexEnd : AlignContent::FlexStart;
  if (a == AlignContent::End) a = reversed ? AlignContent::FlexStart : AlignContent::FlexEnd;
  switch (a) {
    case AlignContent::Start:
    case AlignContent::End:
    case AlignContent::FlexStart:
    case AlignContent::Stretch:
      break;
    case AlignContent::FlexEnd:
      start = free;
      break;
    case AlignContent::Center:
      start = free / 2;
      break;
    case AlignContent::SpaceBetween:
      if (free > 0 && count > 1) between = free / static_cast<float>(count - 1);
      break;
    // Distributed space never pushes boxes out before the writing-mode start edge.
    case AlignContent::SpaceAround:
      if (free > 0 && count > 0) {
        between = free / static_cast<float>(count);
        start = between / 2;
      } else if (reversed) {
        start = free;  // the writing-mode start
      }
      break;
    case AlignContent::SpaceEvenly:
      if (free > 0 && count > 0) {
        between = free / static_cast<float>(count + 1);
        start = between;
      } else if (reversed) {
        start = free;
      }
      break;
  }
}

namespace {

// Whether anything below the node sizes itself by a percentage of a width that follows from the
// node's. Without one, a column item's content cannot depend on the width it is given, so the
// width pass can be skipped. A fixed width cuts the chain, except in a flex container, where it
// is only a basis.
bool content_uses_percent(std::vector<Node>& nodes, std::uint32_t id) {
  if (nodes[id].percent_below >= 0) return nodes[id].percent_below != 0;
  const bool flex = nodes[id].style.display == Display::Flex;
  bool found = false;
  for (std::uint32_t c : nodes[id].children) {
    const Style& cs = nodes[c].style;
    if (uses_percent(cs)) {
      found = true;
      break;
    }
    if (!flex && cs.size.width.kind == Dimension::Kind::Length) continue;
    bool below = false;
    xstd::with_stack_guard([&] { below = content_uses_percent(nodes, c); });
    if (below) {
      found = true;
      break;
    }
  }
  nodes[id].percent_below = found ? 1 : 0;
  return found;
}

struct Item {
  std::uint32_t id = 0;
  Box box;
  AlignItems align = AlignItems::Stretch;
  float m_main_start = 0, m_main_end = 0, m_cross_start = 0, m_cross_end = 0;
  bool auto_main_start = false, auto_main_end = false;
  bool auto_cross_start = false, auto_cross_end = false;
  OptF own_cross;    // cross size fixed by the item's own properties
  OptF cross_known;  // own_cross, or the stretched size when it is definite up front
  float pb_main = 0, pb_cross = 0;
  float base = 0, hyp = 0, target = 0;
  float min_main = 0, max_main = kInfinity;
  OptF min_cross, max_cross;
  float cross = 0;
  float cross_before_stretch = 0;
  float ascent = 0;
  OptF baseline;
  bool baseline_asked = false;  // baseline measured with the item's own baseline asked for
  float main_pos = 0, cross_pos = 0;
  bool frozen = false;
  bool stretches = false;  // cross size auto and aligned stretch
  bool definite_basis = false;  // a main size of the item's own, or a definite flex-basis
  float violation = 0;

  float margins_main() const { return m_main_start + m_main_end; }
  float margins_cross() const { return m_cross_start + m_cross_end; }
  bool auto_cross() const { return auto_cross_start || auto_cross_end; }
};

struct Line {
  std::size_t begin = 0;
  std::size_t end = 0;
  float cross = 0;
  float pos = 0;
  float max_ascent = 0;
};

template <typename T>
T& axis(Size<T>& s, bool width) {
  return width ? s.width : s.height;
}
template <typename T>
const T& axis(const Size<T>& s, bool width) {
  return width ? s.width : s.height;
}

// Lists a layout takes for its own while it runs and hands back after: nested flex containers each
// take one, and a list handed back keeps its storage for the next, so a tree of many small
// containers allocates none of them frame after frame.
template <class T>
class Scratch {
 public:
  Scratch() {
    if (!pool().empty()) {
      list_ = std::move(pool().back());
      pool().pop_back();
    }
  }
  ~Scratch() {
    // A list grown for one very large container goes: the pool keeps what common ones need.
    if (list_.capacity() > 4096) return;
    list_.clear();
    pool().push_back(std::move(list_));
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::vector<T>& operator*() { return list_; }

 private:
  static std::vector<std::vector<T>>& pool() {
    thread_local std::vector<std::vector<T>> lists;
    return lists;
  }
  std::vector<T> list_;
};

}  // namespace

// The column of a text's blocks: the width is known, the height is the items' (no definite, minimum
// or maximum height, so nothing flexes: every item keeps its hypothetical size), no gap, and every
// item is in flow without auto margins, sized in the column's axis by its content alone, and across
// it stretched or at the start with a width of its own. What the general algorithm gives such a
// column is computed here without its item records and lines: the same child computations in the
// same order, the same sums.
bool Solver::stacked_column(std::uint32_t id, const Inputs& in, const Box& b, const Known& known, Output& out) {
  const Node& n = nodes_[id];
  const Style& s = n.style;
  const Size<OptF>& k = known.size;
  if (s.flex_direction != FlexDirection::Column || s.flex_wrap != FlexWrap::NoWrap || !k.width || k.height ||
      known.ratio_height || known.min_height || b.max.height || ratio_of(s) || in.need_baseline ||
      n.children.empty()) {
    return false;
  }
  // Items start at the column's left edge: stretched, or aligned to the start with a width of their own.
  auto at_start = [](AlignItems a) {
    return a == AlignItems::Stretch || a == AlignItems::FlexStart || a == AlignItems::Start;
  };
  const AlignItems default_align = s.align_items.value_or(AlignItems::Stretch);
  if (!at_start(default_align)) return false;
  if (s.justify_content && *s.justify_content != AlignContent::FlexStart && *s.justify_content != AlignContent::Start) {
    return false;
  }
  const Size<float> ins = b.insets();
  const float inner_width = *minus(k.width, ins.width);
  const Size<OptF> pct{inner_width, OptF()};
  if (resolve_or_zero(s.gap.height, pct.height) != 0.0f) return false;
  for (const std::uint32_t c : n.children) {
    const Style& cs = nodes_[c].style;
    const AlignItems align = cs.align_self.value_or(default_align);
    if (!in_flow(cs) || !at_start(align) || (cs.size.width.is_auto() && align != AlignItems::Stretch) ||
        !cs.size.height.is_auto() || !cs.min_size.height.is_auto() || !cs.max_size.height.is_auto() ||
        cs.flex_basis.kind != Dimension::Kind::Auto || cs.aspect_ratio || cs.margin.top.is_auto() ||
        cs.margin.right.is_auto() || cs.margin.bottom.is_auto() || cs.margin.left.is_auto()) {
      return false;
    }
  }

  struct Stacked {
    std::uint32_t id;
    float cross, target, m_top, m_bottom, m_left;
  };
  Scratch<Stacked> scratch;
  std::vector<Stacked>& items = *scratch;
  float used = 0;
  for (const std::uint32_t c : n.children) {
    const Box cb = box(c, pct);
    Stacked it{c, 0, 0, cb.margin.top, cb.margin.bottom, cb.margin.left};
    const Size<float> pb = cb.padding_border();
    if (cb.size.width) {
      it.cross = std::max(*clamp_size(cb.size.width, cb.min.width, cb.max.width), pb.width);
    } else {
      it.cross = std::max(clamp_size(inner_width - (cb.margin.left + cb.margin.right), cb.min.width, cb.max.width),
                          pb.width);
    }
    Inputs ci;
    ci.parent = pct;
    ci.available = {AvailableSpace::definite(it.cross), AvailableSpace::max_content()};
    ci.known.width = it.cross;
    ci.content_sizing = true;
    const float base = compute(c, ci).size.height;
    // The automatic minimum is the same content size, so the hypothetical size is the base size
    // kept to padding and border.
    const float min_main = std::max(base, pb.height);
    it.target = std::max(clamp_size(base, min_main, OptF()), pb.height);
    used += it.target + (it.m_top + it.m_bottom);
    items.push_back(it);
  }
  // Negative margins that take the items' total below nothing leave room to grow into: the general
  // algorithm decides (the items' sizes found are in their caches).
  if (!(used >= 0.0f)) return false;
  const float main_size = used;
  float height = ins.height + main_size;
  if (!in.content_sizing) height = std::max(clamp_size(height, known.min_height, b.max.height), b.padding_border().height);
  out.size = {*k.width, height};
  float pos = 0;
  bool first = true;
  for (Stacked& it : items) {
    const float main_pos = pos + it.m_top;
    // The zeros stand for what the general algorithm adds here and just below (gaps, free space,
    // cross offsets), added as it adds them, so that even the sign of a zero comes out the same.
    pos = main_pos + it.target + it.m_bottom + 0.0f + 0.0f;
    const Point p{b.inset_left() + (0.0f + 0.0f + it.m_left), b.inset_top() + main_pos};
    if (first) {
      out.baseline = p.y + it.target;
      first = false;
    }
    if (in.mode != Mode::Layout) continue;
    Inputs ci;
    ci.parent = pct;
    ci.mode = Mode::Layout;
    ci.known = {it.cross, it.target};
    ci.available = {AvailableSpace::definite(it.cross), AvailableSpace::definite(it.target)};
    ci.height_indefinite = true;
    const Output co = compute(it.id, ci);
    const Point rel = relative_offset(nodes_[it.id].style, {pct.width, OptF(main_size)});
    set_layout(it.id, {p.x + rel.x, p.y + rel.y}, co.size);
  }
  return true;
}

Output Solver::flex(std::uint32_t id, const Inputs& in) {
  const Node& n = nodes_[id];
  const Style& s = n.style;
  const Box b = box(id, in.parent);
  Known known = known_size(id, b, in);
  const Size<OptF>& k = known.size;
  const OptF& min_h = known.min_height;
  Output out;
  if (in.mode == Mode::Size && k.width && ((k.height && !in.need_baseline) || in.width_only)) {
    out.size = {*k.width, k.height.value_or(0)};
    return out;
  }
  if (stacked_column(id, in, b, known, out)) return out;

  const bool row = s.flex_direction == FlexDirection::Row ||
                   s.flex_direction == FlexDirection::RowReverse;
  const bool main_rev = s.flex_direction == FlexDirection::RowReverse ||
                        s.flex_direction == FlexDirection::ColumnReverse;
  const bool wrap = s.flex_wrap != FlexWrap::NoWrap;
  const bool wrap_rev = s.flex_wrap == FlexWrap::WrapReverse;
  const Size<float> ins = b.insets();
  Size<OptF> inner{minus(k.width, ins.width), minus(k.height, ins.height)};
  Size<OptF> inner_min;
  Size<OptF> inner_max;
  if (!in.content_sizing) {
    const auto [min_w, max_w] = axis_limits(s, b, true);
    inner_min = {minus(min_w, ins.width), minus(min_h, ins.height)};
    inner_max = {minus(max_w, ins.width), minus(b.max.height, ins.height)};
  }
  const Size<AvailableSpace> avail{
      inner.width ? AvailableSpace::definite(*inner.width) : shrink(in.available.width, ins.width),
      inner.height ? AvailableSpace::definite(*inner.height)
                   : shrink(in.available.height, ins.height)};
  // The percentage base of the items: a height from the ratio counts, though the box may still
  // outgrow it.
  const auto pct_height = [&] {
    if (in.height_indefinite) return OptF();
    return inner.height ? inner.height : minus(known.ratio_height, ins.height);
  };
  Size<OptF> pct{inner.width, pct_height()};
  const float col_gap = resolve_or_zero(s.gap.width, pct.width);
  const float row_gap = resolve_or_zero(s.gap.height, pct.height);
  const float main_gap = row ? col_gap : row_gap;
  const float cross_gap = row ? row_gap : col_gap;
  const AlignItems default_align = s.align_items.value_or(AlignItems::Stretch);

  // The cross size a single line has up front: the container's, or in a row its height from
  // the ratio.
  const auto line_cross_up_front = [&]() -> OptF {
    // A height that is only the result of layout is not one to stretch to up front.
    if (row && in.height_indefinite) return OptF();
    if (axis(inner, !row)) return axis(inner, !row);
    return row ? minus(known.ratio_height, ins.height) : OptF();
  };
  OptF stretch_cross = line_cross_up_front();

  // Items and their base sizes.
  Scratch<Item> items_scratch;
  std::vector<Item>& items = *items_scratch;
  auto build_items = [&] {
  items.clear();
  for (const std::uint32_t c : n.children) {
    const Style& cs = nodes_[c].style;
    if (cs.display == Display::None) {
      if (in.mode == Mode::Layout) hide_subtree(c);
      continue;
    }
    if (cs.position == Position::Absolute) continue;
    Item& it = items.emplace_back();
    it.id = c;
    it.box = box(c, pct);
    const Box& cb = it.box;
    it.align = cs.align_self.value_or(default_align);
    if (row) {
      it.m_main_start = main_rev ? cb.margin.right : cb.margin.left;
      it.m_main_end = main_rev ? cb.margin.left : cb.margin.right;
      it.auto_main_start = main_rev ? cb.margin_auto.right : cb.margin_auto.left;
      it.auto_main_end = main_rev ? cb.margin_auto.left : cb.margin_auto.right;
      it.m_cross_start = wrap_rev ? cb.margin.bottom : cb.margin.top;
      it.m_cross_end = wrap_rev ? cb.margin.top : cb.margin.bottom;
      it.auto_cross_start = wrap_rev ? cb.margin_auto.bottom : cb.margin_auto.top;
      it.auto_cross_end = wrap_rev ? cb.margin_auto.top : cb.margin_auto.bottom;
    } else {
      it.m_main_start = main_rev ? cb.margin.bottom : cb.margin.top;
      it.m_main_end = main_rev ? cb.margin.top : cb.margin.bottom;
      it.auto_main_start = main_rev ? cb.margin_auto.bottom : cb.margin_auto.top;
      it.auto_main_end = main_rev ? cb.margin_auto.top : cb.margin_auto.bottom;
      it.m_cross_start = wrap_rev ? cb.margin.right : cb.margin.left;
      it.m_cross_end = wrap_rev ? cb.margin.left : cb.margin.right;
      it.auto_cross_start = wrap_rev ? cb.margin_auto.right : cb.margin_auto.left;
      it.auto_cross_end = wrap_rev ? cb.margin_auto.left : cb.margin_auto.right;
    }
    const Size<float> pb = cb.padding_border();
    // Scrollbars give way when the box is smaller; padding and border do not.
    it.pb_main = axis(pb, row);
    it.pb_cross = axis(pb, !row);
    it.min_cross = axis(cb.min, !row);
    it.max_cross = axis(cb.max, !row);
    const OptF ratio = cs.aspect_ratio && *cs.aspect_ratio > 0 ? cs.aspect_ratio : OptF();
    // A cross size that follows from the main size through the ratio is left to the item's own
    // sizing, which also lets it grow to its content.
    OptF own_cross = clamp_size(axis(cb.size, !row), it.min_cross, it.max_cross);
    const OptF own_main = axis(cb.size, row);
    if (own_cross) own_cross = std::max(*own_cross, it.pb_cross);
    it.own_cross = own_cross;
    it.cross_known = own_cross;
    it.stretches = it.align == AlignItems::Stretch && !it.auto_cross() &&
                   (row ? cs.size.height : cs.size.width).is_auto();
    if (!it.cross_known && it.stretches && !wrap && stretch_cross) {
      // A stretched cross size keeps to the item's own limits only, not those its ratio carries.
      it.cross_known = std::max(clamp_size(*stretch_cross - it.margins_cross(), it.min_cross, it.max_cross),
                                it.pb_cross);
    }
    const AvailableSpace cross_avail = it.cross_known
                                           ? AvailableSpace::definite(*it.cross_known)
                                           : shrink(axis(avail, !row), it.margins_cross());
    auto content_main = [&](AvailableSpace main_kind, bool content_sizing) {
      // A box's min-content and max-content heights are the same height.
      if (!row) main_kind = AvailableSpace::max_content();
      Inputs ci;
      ci.parent = pct;
      axis(ci.available, row) = main_kind;
      axis(ci.available, !row) = cross_avail;
      axis(ci.known, !row) = it.cross_known;
      if (!row && !it.cross_known &&
          (axis(cb.min, !row) || axis(cb.max, !row) || content_uses_percent(nodes_, c))) {
        // A column item's height is that of its content at the width it will have, which its
        // min and max widths and its content decide; the content's percentages resolve against
        // that width.
        Inputs wi = ci;
        wi.content_sizing = false;
        wi.width_only = true;
        ci.known.width = compute(c, wi).size.width;
      }
      ci.content_sizing = content_sizing;
      ci.width_only = row;
      return axis(compute(c, ci).size, row);
    };

    OptF basis;
    if (cs.flex_basis.kind == Dimension::Kind::Auto) {
      basis = own_main;
    } else {
      basis = resolve(cs.flex_basis, axis(pct, row));
    }
    it.definite_basis = basis.has_value();
    // Content sizes ignore the item's own limits, but those of the cross axis still carry over
    // through a ratio.
    std::pair<OptF, OptF> carried;
    if (ratio && !axis(cb.size, !row)) {
      Box cross_only = cb;
      axis(cross_only.min, row) = OptF();
      axis(cross_only.max, row) = OptF();
      carried = axis_limits(cs, cross_only, row);
      // A max-height carried over does not take a width below what the ratio makes of the
      // vertical padding and border.
      if (row && carried.second) carried.second = std::max(*carried.second, least_fill_width(cs, cb));
    }
    // In a column an item with a ratio first finds its width in the space it has; the ratio
    // gives its height, which is also the least its content asks for. With `content_alone`, a
    // height of the item's own does not enter that width.
    auto height_through_ratio = [&](bool content_alone) {
      Inputs ci;
      ci.parent = pct;
      ci.available = {cross_avail, AvailableSpace::max_content()};
      ci.width_only = true;
      ci.content_sizing = content_alone;
      return compute(c, ci).size.width / *ratio;
    };
    OptF fitted_height;
    auto height_from_fitted_width = [&] {
      // A border box is never shorter than its padding and border.
      if (!fitted_height) fitted_height = std::max(height_through_ratio(false), it.pb_main);
      return *fitted_height;
    };
    if (basis) {
      it.base = std::max(*basis, it.pb_main);
    } else if (ratio && it.cross_known) {
      it.base = row ? *it.cross_known * *ratio : *it.cross_known / *ratio;
    } else if (ratio && !row && cs.flex_basis.kind == Dimension::Kind::Percent) {
      // A percentage basis that cannot resolve is the content's size, which a height of the
      // item's own does not enter.
      it.base = height_through_ratio(true);
    } else if (ratio && !row) {
      // Never below padding and border (the fitted height keeps to that): what flexing shares
      // out starts from there.
      it.base = height_from_fitted_width();
    } else {
      const AvailableSpace kind = axis(avail, row).kind == AvailableSpace::Kind::MinContent
                                      ? AvailableSpace::min_content()
                                      : AvailableSpace::max_content();
      it.base = content_main(kind, true);
      if (ratio) it.base = clamp_size(it.base, carried.first, carried.second);
    }

    if (const OptF m = axis(cb.min, row)) {
      it.min_main = *m;
    } else if (!axis(cs.min_size, row).is_auto() || is_scroll_container(cs)) {
      // A percentage min against an indefinite base is 0, not the automatic minimum.
      it.min_main = 0;
    } else {
      // Automatic minimum: the content's min-content size, capped by the specified size.
      // With an aspect ratio and a known cross size: the size from the ratio, or the
      // content's where that is larger.
      float suggestion = content_main(AvailableSpace::min_content(), true);
      if (ratio) suggestion = clamp_size(suggestion, carried.first, carried.second);
      if (ratio && it.cross_known) {
        // A main size that is a percentage the container cannot resolve keeps the content out.
        const float from_cross = row ? *it.cross_known * *ratio : *it.cross_known / *ratio;
        const bool unresolved_main = !own_main && !axis(cs.size, row).is_auto();
        if (!row && cb.size.width) {
          // A column item's content height stays within what its max-width makes of it through
          // the ratio, a width of its own or not.
          Box width_limits = cb;
          width_limits.size.width = OptF();
          width_limits.min.height = OptF();
          width_limits.max.height = OptF();
          const auto [lo, hi] = axis_limits(cs, width_limits, false);
          suggestion = clamp_size(suggestion, lo, hi);
        }
        suggestion = unresolved_main ? from_cross : std::max(suggestion, from_cross);
      } else if (ratio && !row && !own_main) {
        // A percentage height that cannot resolve keeps the content out of it.
        const float from_width = height_from_fitted_width();
        suggestion = ratio_holds_content(cs, false) ? std::max(suggestion, from_width) : from_width;
      } else if (ratio && !row) {
        // With a height of its own, the content's width without that height, through the ratio
        // and within the limits the width carries over.
        suggestion = std::max(suggestion, clamp_size(height_through_ratio(true), carried.first, carried.second));
      }
      if (own_main) suggestion = std::min(suggestion, *own_main);
      if (const OptF mx = axis(cb.max, row)) suggestion = std::min(suggestion, *mx);
      it.min_main = suggestion;
    }
    it.min_main = std::max(it.min_main, it.pb_main);
    it.max_main = axis(cb.max, row).value_or(kInfinity);
    it.hyp = std::max(clamp_size(it.base, it.min_main, it.max_main), it.pb_main);
  }
  };
  build_items();

  // The container's main size.
  OptF inner_main = axis(inner, row);
  float line_limit = kInfinity;
  if (inner_main) {
    line_limit = *inner_main;
  } else if (row) {
    auto contributions = [&](AvailableSpace kind, bool largest) {
      float total = 0;
      for (const Item& it : items) {
        Inputs ci;
        ci.parent = pct;
        ci.available = {kind, it.cross_known ? AvailableSpace::definite(*it.cross_known)
                                             : shrink(avail.height, it.margins_cross())};
        ci.known.height = it.cross_known;
        ci.width_only = true;
        // To a line's length an item that cannot grow contributes at most its definite flex
        // base size, one that cannot shrink at least that; the widest item of wrapped lines
        // counts whole.
        const Style& cs = nodes_[it.id].style;
        float size = compute(it.id, ci).size.width;
        if (!largest && it.definite_basis && cs.flex_grow == 0) size = std::min(size, it.base);
        if (!largest && it.definite_basis && cs.flex_shrink == 0) size = std::max(size, it.base);
        size = std::max(clamp_size(size, it.min_main, it.max_main), it.pb_main) + it.margins_main();
        total = largest ? std::max(total, size) : total + size;
      }
      if (!largest && items.size() > 1) total += main_gap * static_cast<float>(items.size() - 1);
      return total;
    };
    const AvailableSpace a = avail.width;
    float main;
    if (a.kind == AvailableSpace::Kind::MinContent) {
      main = contributions(a, wrap);
    } else if (a.kind == AvailableSpace::Kind::MaxContent) {
      main = contributions(a, false);
      if (wrap) main = std::max(main, contributions(AvailableSpace::min_content(), true));
    } else {
      const float min_c = contributions(AvailableSpace::min_content(), wrap);
      float max_c = contributions(AvailableSpace::max_content(), false);
      if (wrap) max_c = std::max(max_c, min_c);
      main = std::min(max_c, std::max(min_c, a.value));
    }
    main = std::max(ratio_floor_width(s, b), main);
    main = std::max(0.0f, clamp_size(main, inner_min.width, inner_max.width));
    inner_main = main;
    line_limit = main;
    if (!in.content_sizing) {
      height_from_ratio(s, b, main + ins.width, known);
      inner.height = minus(k.height, ins.height);
      pct.height = pct_height();
      inner_min.height = minus(min_h, ins.height);
    }
    // The items' percentages resolve against the width just found, and a height from the ratio
    // is one to stretch to.
    bool percentages = line_cross_up_front() != stretch_cross;
    stretch_cross = line_cross_up_front();
    for (const Item& it : items) percentages = percentages || uses_percent(nodes_[it.id].style);
    if (percentages) {
      inner.width = main;
      pct.width = main;
      build_items();
    }
  } else if (known.ratio_height) {
    // A column breaks its lines at the height from the ratio, which it may still outgrow.
    line_limit = *minus(known.ratio_height, ins.height);
  } else if (inner_max.height) {
    line_limit = *inner_max.height;
  }
  // An item's width found for itself alone within `width`, less its margins.
  auto width_alone = [&](const Item& it, AvailableSpace width) {
    Inputs ci;
    ci.parent = pct;
    ci.available = {shrink(width, it.margins_cross()), AvailableSpace::max_content()};
    ci.width_only = true;
    return compute(it.id, ci).size.width;
  };
  // The widest item's margin box, each item sized for its width alone within `width`.
  auto widest_item = [&](AvailableSpace width) {
    float widest = 0;
    for (const Item& it : items) {
      const float w = it.cross_known ? *it.cross_known : width_alone(it, width);
      widest = std::max(widest, w + it.margins_cross());
    }
    return widest;
  };
  if (in.mode == Mode::Size && in.width_only) {
    if (row) {
      out.size = {k.width ? *k.width : ins.width + *inner_main, 0};
      return out;
    }
    // A single-line column is as wide as its widest item, whatever the items' heights (a ratio
    // carries only a height of the item's own over), unless an item wraps in columns. Its
    // min-content width is that of its widest item at its min-content width, wrapped or not,
    // as the browser takes it.
    bool widths_stand_alone = !wrap;
    for (const Item& it : items) {
      const Style& cs = nodes_[it.id].style;
      if ((cs.display == Display::Flex && cs.flex_wrap != FlexWrap::NoWrap &&
                              (cs.flex_direction == FlexDirection::Column ||
                               cs.flex_direction == FlexDirection::ColumnReverse))) {
        widths_stand_alone = false;
      }
    }
    if (avail.width.kind == AvailableSpace::Kind::MinContent) widths_stand_alone = true;
    if (widths_stand_alone) {
      float widest = std::max(widest_item(avail.width), ratio_floor_width(s, b));
      out.size = {ins.width + std::max(0.0f, clamp_size(widest, inner_min.width, inner_max.width)), 0};
      return out;
    }
  }

  // Lines.
  Scratch<Line> lines_scratch;
  std::vector<Line>& lines = *lines_scratch;
  {
    Line line;
    float used = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const float outer = items[i].hyp + items[i].margins_main();
      const std::size_t count = i - line.begin;
      if (wrap && count > 0 && used + main_gap + outer > line_limit + 0.001f) {
        line.end = i;
        lines.push_back(line);
        line = Line{};
        line.begin = i;
        used = outer;
      } else {
        used += (count > 0 ? main_gap : 0.0f) + outer;
      }
    }
    line.end = items.size();
    if (!items.empty()) lines.push_back(line);
  }
  auto line_used = [&](const Line& l, auto size_of) {
    float used = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) used += size_of(items[i]) + items[i].margins_main();
    if (l.end > l.begin) used += main_gap * static_cast<float>(l.end - l.begin - 1);
    return used;
  };
  if (!inner_main) {
    float longest = 0;
    for (const Line& l : lines) {
      longest = std::max(longest, line_used(l, [](const Item& it) { return it.hyp; }));
    }
    longest = std::max(longest, ratio_floor_height(s, b));
    inner_main = std::max(0.0f, clamp_size(longest, inner_min.height, inner_max.height));
  }
  const float main_size = *inner_main;

  // Resolving flexible lengths, line by line.
  for (const Line& l : lines) {
    const bool grow = line_used(l, [](const Item& it) { return it.hyp; }) < main_size;
    float gaps = l.end > l.begin ? main_gap * static_cast<float>(l.end - l.begin - 1) : 0.0f;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      const Style& cs = nodes_[it.id].style;
      const float factor = grow ? cs.flex_grow : cs.flex_shrink;
      it.target = it.hyp;
      it.frozen = factor == 0 || (grow && it.base > it.hyp) || (!grow && it.base < it.hyp);
    }
    auto free_space = [&] {
      float used = gaps;
      for (std::size_t i = l.begin; i < l.end; ++i) {
        const Item& it = items[i];
        used += (it.frozen ? it.target : it.base) + it.margins_main();
      }
      return main_size - used;
    };
    const float initial_free = free_space();
    for (;;) {
      bool all_frozen = true;
      float factors = 0;
      for (std::size_t i = l.begin; i < l.end; ++i) {
        const Item& it = items[i];
        if (it.frozen) continue;
        all_frozen = false;
        const Style& cs = nodes_[it.id].style;
        factors += grow ? cs.flex_grow : cs.flex_shrink;
      }
      if (all_frozen) break;
      float remaining = free_space();
      if (factors < 1) {
        const float scaled = initial_free * factors;
        if (std::abs(scaled) < std::abs(remaining)) remaining = scaled;
      }
      float scaled_sum = 0;
      if (!grow) {
        for (std::size_t i = l.begin; i < l.end; ++i) {
          const Item& it = items[i];
          if (!it.frozen) {
            scaled_sum += nodes_[it.id].style.flex_shrink * std::max(0.0f, it.base - it.pb_main);
          }
        }
      }
      float total_violation = 0;
      for (std::size_t i = l.begin; i < l.end; ++i) {
        Item& it = items[i];
        if (it.frozen) continue;
        const Style& cs = nodes_[it.id].style;
        float target = it.base;
        if (grow) {
          if (factors > 0) target = it.base + remaining * cs.flex_grow / factors;
        } else if (scaled_sum > 0) {
          const float scaled = cs.flex_shrink * std::max(0.0f, it.base - it.pb_main);
          target = it.base + remaining * scaled / scaled_sum;
        }
        const float clamped = std::max(clamp_size(target, it.min_main, it.max_main), it.pb_main);
        it.violation = clamped - target;
        it.target = clamped;
        total_violation += it.violation;
      }
      for (std::size_t i = l.begin; i < l.end; ++i) {
        Item& it = items[i];
        if (it.frozen) continue;
        if (total_violation == 0 || (total_violation > 0 && it.violation > 0) ||
            (total_violation < 0 && it.violation < 0)) {
          it.frozen = true;
        }
      }
    }
  }

  // Hypothetical cross sizes.
  const OptF inner_cross_known = axis(inner, !row);
  for (Item& it : items) {
    const bool baseline = row && it.align == AlignItems::Baseline && !it.auto_cross();
    if (it.cross_known && !baseline) {
      it.cross = *it.cross_known;
      continue;
    }
    // A column item's width follows its flexed height through its ratio; only a height of its
    // own makes the width hold the content's min-content width too.
    const Style& cs = nodes_[it.id].style;
    if (const OptF r = ratio_of(cs); !row && r && cs.size.height.is_auto()) {
      if (!k.width && in.mode == Mode::Size && in.width_only) {
        // Finding a wrapping column's own width, the browser takes such an item's width from
        // its content alone, not from its flexed height.
        it.cross = width_alone(it, avail.width);
      } else {
        it.cross = std::max(clamp_size(it.target * *r, it.min_cross, it.max_cross), it.pb_cross);
      }
      continue;
    }
    Inputs ci;
    ci.parent = pct;
    axis(ci.known, row) = it.target;
    axis(ci.known, !row) = it.cross_known;
    axis(ci.available, row) = AvailableSpace::definite(it.target);
    axis(ci.available, !row) =
        inner_cross_known
            ? AvailableSpace::definite(std::max(0.0f, *inner_cross_known - it.margins_cross()))
            : shrink(axis(avail, !row), it.margins_cross());
    ci.need_baseline = baseline;
    ci.width_only = !row;
    ci.height_indefinite = !row && !axis(pct, row) && !it.definite_basis;
    const Output co = compute(it.id, ci);
    it.cross = axis(co.size, !row);
    it.baseline = co.baseline;
    it.baseline_asked = baseline;
  }

  // Line cross sizes.
  for (Line& l : lines) {
    if (!wrap && inner_cross_known) {
      l.cross = *inner_cross_known;
    }
    float largest = 0;
    // Negative margins can put the shared baseline outside the line.
    l.max_ascent = -kInfinity;
    float max_descent = -kInfinity;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      if (it.align == AlignItems::Baseline && !it.auto_cross()) {
        // The ascent runs from the line's cross start. Across a column the baseline is the
        // item's left border edge; wrap-reverse starts the cross axis at the other side.
        float edge_to_baseline;
        if (row) {
          const float from_top = it.baseline.value_or(it.cross);
          edge_to_baseline = wrap_rev ? it.cross - from_top : from_top;
        } else {
          edge_to_baseline = wrap_rev ? it.cross : 0.0f;
        }
        it.ascent = it.m_cross_start + edge_to_baseline;
        l.max_ascent = std::max(l.max_ascent, it.ascent);
        max_descent = std::max(max_descent, it.cross + it.margins_cross() - it.ascent);
      } else {
        largest = std::max(largest, it.cross + it.margins_cross());
      }
    }
    if (!(!wrap && inner_cross_known)) {
      l.cross = max_descent > -kInfinity ? std::max(largest, l.max_ascent + max_descent) : largest;
      if (!wrap) {
        l.cross = std::max(0.0f, clamp_size(l.cross, axis(inner_min, !row), axis(inner_max, !row)));
      }
    }
  }
  float inner_cross;
  if (inner_cross_known) {
    inner_cross = *inner_cross_known;
  } else {
    float total = 0;
    for (const Line& l : lines) total += l.cross;
    if (lines.size() > 1) total += cross_gap * static_cast<float>(lines.size() - 1);
    if (!row && lines.size() > 1 && avail.width.is_definite()) {
      // Fitted into definite space, a column whose lines overflow it is as wide as that space,
      // or as its min-content width (its widest item's) where that is wider.
      total = std::min(total, std::max(widest_item(AvailableSpace::min_content()), avail.width.value));
    }
    total = std::max(total, row ? ratio_floor_height(s, b) : ratio_floor_width(s, b));
    inner_cross = std::max(0.0f, clamp_size(total, axis(inner_min, !row), axis(inner_max, !row)));
  }

  // Lines along the cross axis.
  {
    float total = 0;
    for (const Line& l : lines) total += l.cross;
    if (lines.size() > 1) total += cross_gap * static_cast<float>(lines.size() - 1);
    float free = inner_cross - total;
    const AlignContent ac = s.align_content.value_or(AlignContent::Stretch);
    float start = 0;
    float between = 0;
    if (wrap) {
      if (ac == AlignContent::Stretch && free > 0 && !lines.empty()) {
        for (Line& l : lines) l.cross += free / static_cast<float>(lines.size());
        free = 0;
      }
      distribute(ac, free, lines.size(), wrap_rev, start, between);
    }
    float pos = start;
    for (Line& l : lines) {
      l.pos = pos;
      pos += l.cross + cross_gap + between;
    }
  }

  // Stretch, then place along both axes.
  for (const Line& l : lines) {
    float free = main_size - line_used(l, [](const Item& it) { return it.target; });
    int auto_margins = 0;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      auto_margins += (items[i].auto_main_start ? 1 : 0) + (items[i].auto_main_end ? 1 : 0);
    }
    float per_auto = 0;
    const bool margins_take_free = free > 0 && auto_margins > 0;
    if (margins_take_free) {
      per_auto = free / static_cast<float>(auto_margins);
      free = 0;
    }
    float start = 0;
    float between = 0;
    if (!margins_take_free) {
      distribute(s.justify_content.value_or(AlignContent::FlexStart), free, l.end - l.begin,
                 main_rev, start, between);
    }
    float pos = start;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      Item& it = items[i];
      if (it.auto_main_start) pos += per_auto;
      it.main_pos = pos + it.m_main_start;
      pos = it.main_pos + it.target + it.m_main_end + main_gap + between;
      if (it.auto_main_end) pos += per_auto;

      it.cross_before_stretch = it.cross;
      if (it.stretches) {
        it.cross = std::max(clamp_size(l.cross - it.margins_cross(), it.min_cross, it.max_cross),
                            it.pb_cross);
      } else if (!row && wrap && !it.cross_known) {
        // Across a wrapping column an item fits its width into its line, which a wider item
        // can make wider than the container.
        const float room = l.cross - it.margins_cross();
        const AvailableSpace before =
            inner_cross_known
                ? AvailableSpace::definite(std::max(0.0f, *inner_cross_known - it.margins_cross()))
                : shrink(avail.width, it.margins_cross());
        if (before.is_definite() && room > before.value + 0.001f) {
          Inputs ci;
          ci.parent = pct;
          ci.known.height = it.target;
          ci.available = {AvailableSpace::definite(room), AvailableSpace::definite(it.target)};
          ci.width_only = true;
          ci.height_indefinite = !pct.height && !it.definite_basis;
          it.cross = compute(it.id, ci).size.width;
        }
      }
      const float cfree = l.cross - it.cross - it.margins_cross();
      float off = 0;
      if (it.auto_cross()) {
        if (cfree > 0) {
          if (it.auto_cross_start && it.auto_cross_end) {
            off = cfree / 2;
          } else if (it.auto_cross_start) {
            off = cfree;
          }
        }
      } else {
        AlignItems a = it.align;
        if (a == AlignItems::Start) a = wrap_rev ? AlignItems::FlexEnd : AlignItems::FlexStart;
        if (a == AlignItems::End) a = wrap_rev ? AlignItems::FlexStart : AlignItems::FlexEnd;
        switch (a) {
          case AlignItems::FlexEnd:
            off = cfree;
            break;
          case AlignItems::Center:
            off = cfree / 2;
            break;
          case AlignItems::Baseline:
            off = l.max_ascent - it.ascent;
            break;
          default:
            break;
        }
      }
      it.cross_pos = l.pos + off + it.m_cross_start;
    }
  }

  const float width = k.width ? *k.width : ins.width + (row ? main_size : inner_cross);
  float height = k.height ? *k.height : ins.height + (row ? inner_cross : main_size);
  // Scrollbars give way to a max-height; padding and border do not.
  if (!k.height && !in.content_sizing) {
    height = std::max(clamp_size(height, min_h, b.max.height), b.padding_border().height);
  }
  out.size = {width, height};

  auto physical = [&](const Item& it) {
    const float m = main_rev ? main_size - it.main_pos - it.target : it.main_pos;
    const float c = wrap_rev ? inner_cross - it.cross_pos - it.cross : it.cross_pos;
    return row ? Point{b.inset_left() + m, b.inset_top() + c}
               : Point{b.inset_left() + c, b.inset_top() + m};
  };
  // An item's inputs once its sizes are final.
  auto final_inputs = [&](const Item& it, Mode mode) {
    Inputs ci;
    ci.parent = pct;
    ci.mode = mode;
    axis(ci.known, row) = it.target;
    axis(ci.known, !row) = it.cross;
    ci.available = {AvailableSpace::definite(*ci.known.width),
                    AvailableSpace::definite(*ci.known.height)};
    // Only a stretched or sized cross size is definite; with a ratio, one that the ratio
    // gives, or that stretching changed (not one the content gave); in a column, a main size
    // is when the column's height is, the item's flex basis is definite, or it has a ratio.
    if (const OptF r = ratio_of(nodes_[it.id].style); row && r) {
      const float from_ratio = clamp_size(it.target / *r, it.min_cross, it.max_cross);
      // A height the content grew past the ratio's is laid out as it was found: the
      // children's percentages still resolve against the height from the ratio.
      if (!it.cross_known && std::abs(it.cross - from_ratio) > 0.01f &&
          !(it.stretches && it.cross != it.cross_before_stretch)) {
        ci.known.height.reset();
      }
    } else {
      ci.height_indefinite = row ? !it.stretches && !it.own_cross
                                 : !axis(pct, row) && !it.definite_basis && !r;
    }
    return ci;
  };

  // The first baseline is that of the line on top (on the left across columns) and, in it, of
  // the items that share a row's baseline, or else of the item that comes first on screen:
  // reversed directions and wrap-reverse take the last line and item.
  if (!lines.empty() && lines.front().end > lines.front().begin) {
    const Line& l = wrap_rev ? lines.back() : lines.front();
    std::size_t chosen = main_rev ? l.end - 1 : l.begin;
    if (row) {
      for (std::size_t j = 0; j < l.end - l.begin; ++j) {
        const std::size_t i = main_rev ? l.end - 1 - j : l.begin + j;
        if (items[i].align == AlignItems::Baseline && !items[i].auto_cross()) {
          chosen = i;
          break;
        }
      }
    }
    Item& first = items[chosen];
    if (in.need_baseline && !first.baseline_asked) {
      Inputs ci = final_inputs(first, Mode::Size);
      ci.need_baseline = true;
      first.baseline = compute(first.id, ci).baseline;
      first.baseline_asked = true;
    }
    const Point p = physical(first);
    out.baseline = p.y + first.baseline.value_or(row ? first.cross : first.target);
  }

  if (in.mode == Mode::Layout) {
    const Size<OptF> containing{row ? OptF(main_size) : pct.width,
                                row ? pct.height : OptF(main_size)};
    for (const Item& it : items) {
      const Output co = compute(it.id, final_inputs(it, Mode::Layout));
      const Point p = physical(it);
      const Point rel = relative_offset(nodes_[it.id].style, containing);
      set_layout(it.id, {p.x + rel.x, p.y + rel.y}, co.size);
    }
    // Absolutely positioned children sit where they would as the only item.
    for (const std::uint32_t c : n.children) {
      const Style& cs = nodes_[c].style;
      if (cs.display == Display::None || cs.position != Position::Absolute) continue;
      // The room across a static position depends on which edge the alignment puts it at: from
      // the content's left edge to the containing block's right, from its right edge to the
      // containing block's left, or twice the nearer side of its centre.
      float edge = 0;  // 0 left, 1 right, 0.5 centre
      if (row) {
        float start = 0;
        float between = 0;
        AlignContent jc = s.justify_content.value_or(AlignContent::FlexStart);
        if (jc == AlignContent::SpaceBetween) jc = AlignContent::FlexStart;
        if (jc == AlignContent::SpaceAround || jc == AlignContent::SpaceEvenly) jc = AlignContent::Center;
        distribute(jc, 1, 1, main_rev, start, between);
        edge = main_rev ? 1 - start : start;
      } else {
        AlignItems a = cs.align_self.value_or(default_align);
        if (a == AlignItems::Baseline) a = AlignItems::Start;
        if (a == AlignItems::Start) a = wrap_rev ? AlignItems::FlexEnd : AlignItems::FlexStart;
        if (a == AlignItems::End) a = wrap_rev ? AlignItems::FlexStart : AlignItems::FlexEnd;
        edge = a == AlignItems::FlexEnd ? 1 : a == AlignItems::Center ? 0.5f : 0;
        if (wrap_rev) edge = 1 - edge;
      }
      const float cb_left = b.border.left;
      const float cb_right = width - b.border.right - b.scrollbar.width;
      const float content_left = b.inset_left();
      const float content_right = width - b.inset_right();
      float static_room = cb_right - content_left;
      if (edge == 1) static_room = content_right - cb_left;
      if (edge == 0.5f) {
        const float centre = (content_left + content_right) / 2;
        static_room = 2 * std::min(centre - cb_left, cb_right - centre);
      }
      layout_absolute(c, b, out.size, {b.inset_left(), b.inset_top()}, static_room);
      Layout& l = nodes_[c].unrounded;
      const Box cb = resolve_box(cs, {std::max(0.0f, width - b.border.left - b.border.right),
                                      std::max(0.0f, height - b.border.top - b.border.bottom)});
      const bool main_static = row ? cs.inset.left.is_auto() && cs.inset.right.is_auto()
                                   : cs.inset.top.is_auto() && cs.inset.bottom.is_auto();
      const bool cross_static = row ? cs.inset.top.is_auto() && cs.inset.bottom.is_auto()
                                    : cs.inset.left.is_auto() && cs.inset.right.is_auto();
      if (main_static) {
        const float free = main_size - axis(l.size, row) - axis(cb.margin_sum(), row);
        float start = 0;
        float between = 0;
        // As the sole item: spaced alignments fall back to their start or centre, which may
        // overflow on both sides.
        AlignContent jc = s.justify_content.value_or(AlignContent::FlexStart);
        if (jc == AlignContent::SpaceBetween) jc = AlignContent::FlexStart;
        if (jc == AlignContent::SpaceAround || jc == AlignContent::SpaceEvenly) {
          jc = AlignContent::Center;
        }
        distribute(jc, free, 1, main_rev, start, between);
        if (main_rev) start = free - start;
        (row ? l.location.x : l.location.y) += start;
      }
      if (cross_static) {
        const float free = inner_cross - axis(l.size, !row) - axis(cb.margin_sum(), !row);
        AlignItems a = cs.align_self.value_or(default_align);
        // With no line to share a baseline with, the box takes the container's start, which
        // wrap-reverse does not move.
        if (a == AlignItems::Baseline) a = AlignItems::Start;
        if (a == AlignItems::Start) a = wrap_rev ? AlignItems::FlexEnd : AlignItems::FlexStart;
        if (a == AlignItems::End) a = wrap_rev ? AlignItems::FlexStart : AlignItems::FlexEnd;
        float off = a == AlignItems::FlexEnd ? free : a == AlignItems::Center ? free / 2 : 0.0f;
        if (wrap_rev) off = free - off;
        (row ? l.location.y : l.location.x) += off;
      }
    }
  }
  return out;
}

}  // namespace xlayout::detail
