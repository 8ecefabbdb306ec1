// Block flow: children stacked vertically, each filling the content width, with vertical margins
// collapsing between siblings and through a parent without padding or border on that side.

#include "xlayout/solver.h"

namespace xlayout::detail {

Output Solver::block(std::uint32_t id, const Inputs& in) {
  const Style& s = nodes_[id].style;
  const Box b = box(id, in.parent);
  Known known = known_size(id, b, in);
  const Size<OptF>& k = known.size;
  const OptF& min_h = known.min_height;
  const Size<float> ins = b.insets();
  const std::vector<std::uint32_t>& children = nodes_[id].children;
  Output out;

  if (in.mode == Mode::Size && k.width && k.height && !in.in_block_flow && !in.need_baseline) {
    out.size = {*k.width, *k.height};
    return out;
  }

  float width;
  if (k.width) {
    width = *k.width;
  } else {
    auto intrinsic = [&](AvailableSpace kind) {
      float widest = 0;
      for (const std::uint32_t c : children) {
        const Style& cs = nodes_[c].style;
        if (!in_flow(cs)) continue;
        const Box cb = box(c, {});
        Inputs ci;
        // A definite height is already a percentage base: a child's ratio can carry it across.
        ci.parent = {OptF(), in.height_indefinite ? OptF() : minus(k.height, ins.height)};
        ci.available = {kind, AvailableSpace::max_content()};
        ci.width_only = true;
        const Output co = compute(c, ci);
        widest = std::max(widest, co.size.width + cb.margin_sum().width);
      }
      return std::max(widest, ratio_floor_width(s, b)) + ins.width;
    };
    const AvailableSpace a = in.available.width;
    if (a.kind == AvailableSpace::Kind::MinContent) {
      width = intrinsic(a);
    } else if (a.kind == AvailableSpace::Kind::MaxContent) {
      width = intrinsic(a);
    } else {
      const float min_c = intrinsic(AvailableSpace::min_content());
      const float max_c = intrinsic(AvailableSpace::max_content());
      width = std::min(max_c, std::max(min_c, a.value));
    }
    if (!in.content_sizing) {
      width = clamp_axis(width, s, b, true);
      height_from_ratio(s, b, width, known);
    }
    width = std::max(width, b.padding_border().width);
  }
  if (in.mode == Mode::Size && in.width_only) {
    out.size = {width, 0};
    return out;
  }

  const float content_w = std::max(0.0f, width - ins.width);
  const OptF content_h =
      in.height_indefinite ? OptF() : minus(k.height ? k.height : known.ratio_height, ins.height);
  const Size<OptF> child_parent{content_w, content_h};
  const bool top_escapes = in.in_block_flow && b.inset_top() == 0;
  const bool bottom_escapes = in.in_block_flow && !k.height && b.inset_bottom() == 0;

  float y = b.inset_top();
  std::vector<float> static_y;
  MarginPair pending;
  bool at_top = true;  // no box with height placed yet
  for (const std::uint32_t c : children) {
    const Style& cs = nodes_[c].style;
    if (cs.display == Display::None) {
      if (in.mode == Mode::Layout) hide_subtree(c);
      continue;
    }
    if (cs.position == Position::Absolute) {
      // Its static position: where the next in-flow box would start.
      static_y.push_back(at_top && top_escapes ? y : y + pending.value());
      continue;
    }
    const Box cb = box(c, child_parent);
    const float fill = std::max(0.0f, content_w - cb.margin_sum().width);
    Inputs ci;
    ci.parent = child_parent;
    ci.mode = in.mode;
    ci.in_block_flow = joins_block_flow(cs);
    // The first child with a baseline gives ours.
    ci.need_baseline = in.need_baseline && !out.baseline;
    ci.available = {AvailableSpace::definite(fill),
                    content_h ? AvailableSpace::definite(std::max(
                                    0.0f, *content_h - cb.margin_sum().height))
                              : in.available.height.is_definite()
                                    ? shrink(in.available.height, ins.height + cb.margin_sum().height)
                                    : in.available.height};
    if (!cb.size.width && !(cs.aspect_ratio && cb.size.height)) {
      ci.known.width = std::max(clamp_axis(fill, cs, cb, true), ratio_of(cs) ? least_fill_width(cs, cb) : 0.0f);
    }
    const Output co = compute(c, ci);

    float x = b.inset_left() + cb.margin.left;
    const float free = content_w - co.size.width - cb.margin_sum().width;
    if (free > 0) {
      if (cb.margin_auto.left && cb.margin_auto.right) {
        x += free / 2;
      } else if (cb.margin_auto.left) {
        x += free;
      }
    }
    MarginPair top;
    top.add(cb.margin.top);
    MarginPair bottom;
    bottom.add(cb.margin.bottom);
    if (ci.in_block_flow) {
      top.add(co.escaped_top);
      bottom.add(co.escaped_bottom);
    }
    float child_y;
    if (ci.in_block_flow && co.collapses_through) {
      pending.add(top);
      child_y = y + (at_top && top_escapes ? 0.0f : pending.value());
      pending.add(bottom);
    } else {
      pending.add(top);
      if (at_top && top_escapes) {
        out.escaped_top = pending;
        child_y = y;
      } else {
        child_y = y + pending.value();
      }
      pending = bottom;
      y = child_y + co.size.height;
      at_top = false;
    }
    if (!out.baseline && co.baseline) out.baseline = child_y + *co.baseline;
    if (in.mode == Mode::Layout) {
      const Point rel = relative_offset(cs, child_parent);
      set_layout(c, {x + rel.x, child_y + rel.y}, co.size);
    }
  }

  const bool margins_escape_top = at_top && top_escapes && !bottom_escapes;
  if (margins_escape_top) {
    // Nothing with height inside, but the bottom is closed: the children's margins, collapsed
    // through, join this box's top margin instead.
    out.escaped_top = pending;
    pending = {};
  }
  if (at_top && top_escapes && bottom_escapes) {
    // Nothing with height inside: every child margin passes through this box.
    out.collapses_through = !k.height && b.padding_border().height == 0;
    if (out.collapses_through) {
      out.escaped_top = pending;
      out.escaped_bottom = MarginPair{};
    } else {
      out.escaped_top = pending;
      pending = {};
    }
  }
  // The last child's bottom margin stays inside when a minimum or maximum height, not the
  // content, gives the height.
  const bool limited =
      !in.content_sizing && clamp_size(y + b.inset_bottom(), min_h, b.max.height) != y + b.inset_bottom();
  float content_end;
  if (bottom_escapes && !out.collapses_through && !limited) {
    // A height that follows the ratio closes the bottom: grown to its content, the box leaves
    // the last child's margin out and lets none of it through.
    if (!known.ratio_height) out.escaped_bottom = pending;
    content_end = y;
  } else if (bottom_escapes && !out.collapses_through) {
    content_end = y + pending.value();
  } else if (out.collapses_through) {
    content_end = y;
  } else {
    content_end = y + pending.value();
  }
  float height;
  if (k.height) {
    height = *k.height;
  } else {
    height = std::max(content_end + b.inset_bottom(), ins.height + ratio_floor_height(s, b));
    if (!in.content_sizing) height = clamp_size(height, min_h, b.max.height);
    height = std::max(height, b.padding_border().height);
  }
  if (out.collapses_through && height > 0) {
    out.collapses_through = false;
    out.escaped_bottom = {};
  }
  out.size = {width, height};

  if (in.mode == Mode::Layout) {
    std::size_t next = 0;
    for (const std::uint32_t c : children) {
      const Style& cs = nodes_[c].style;
      if (cs.display == Display::None || cs.position != Position::Absolute) continue;
      layout_absolute(c, b, out.size, {b.inset_left(), static_y[next++]});
    }
  }
  return out;
}

}  // namespace xlayout::detail
