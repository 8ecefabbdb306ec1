// Grid layout: explicit tracks of minmax(0, 1fr), implicit tracks sized auto, placement by line,
// span or the row-major auto-placement cursor, then track sizing and alignment per axis.

#include <algorithm>

#include "xlayout/solver.h"
#include "xstd/stack_guard.h"

namespace xlayout::detail {

namespace {

struct AxisPlacement {
  bool definite = false;
  int start = 0;  // 0-based line index into the explicit grid; negative before it
  int span = 1;
};

AxisPlacement resolve_placement(const GridLine& line, int explicit_count) {
  auto index = [&](int l) { return l > 0 ? l - 1 : explicit_count + 1 + l; };
  GridPlacement s = line.start;
  GridPlacement e = line.end;
  // Line 0 does not exist and a span of 0 is not a span: both mean auto.
  if (s.kind == GridPlacement::Kind::Line && s.value == 0) s = GridPlacement::automatic();
  if (e.kind == GridPlacement::Kind::Line && e.value == 0) e = GridPlacement::automatic();
  if (s.kind == GridPlacement::Kind::Span && s.value <= 0) s = GridPlacement::automatic();
  if (e.kind == GridPlacement::Kind::Span && e.value <= 0) e = GridPlacement::automatic();
  using K = GridPlacement::Kind;
  AxisPlacement p;
  if (s.kind == K::Line && e.kind == K::Line) {
    int a = index(s.value);
    int b = index(e.value);
    if (a > b) std::swap(a, b);
    if (a == b) b = a + 1;
    p = {true, a, b - a};
  } else if (s.kind == K::Line) {
    p = {true, index(s.value), e.kind == K::Span ? static_cast<int>(e.value) : 1};
  } else if (e.kind == K::Line) {
    const int span = s.kind == K::Span ? static_cast<int>(s.value) : 1;
    p = {true, index(e.value) - span, span};
  } else {
    p = {false, 0, s.kind == K::Span ? static_cast<int>(s.value)
                                     : e.kind == K::Span ? static_cast<int>(e.value) : 1};
  }
  return p;
}

struct Track {
  bool flexible = false;
  float base = 0;
  float limit = kInfinity;
  float pos = 0;
};

struct Span {
  int start = 0;
  int count = 1;
  float min_c = 0;    // min-content contribution
  float max_c = 0;    // max-content contribution
  float minimum = 0;  // minimum contribution
};

float gaps_in(int count, float gap) { return count > 1 ? gap * static_cast<float>(count - 1) : 0.0f; }

float find_fr(const std::vector<Track>& tracks, int start, int count, float gap, float space) {
  float leftover = space - gaps_in(count, gap);
  std::vector<bool> excluded(static_cast<std::size_t>(count), false);
  float factors = 0;
  for (int i = 0; i < count; ++i) {
    const Track& t = tracks[static_cast<std::size_t>(start + i)];
    if (t.flexible) {
      factors += 1;
    } else {
      leftover -= t.base;
    }
  }
  for (;;) {
    const float fr = leftover / std::max(1.0f, factors);
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      const Track& t = tracks[static_cast<std::size_t>(start + i)];
      if (!t.flexible || excluded[static_cast<std::size_t>(i)]) continue;
      if (t.base > fr) {
        excluded[static_cast<std::size_t>(i)] = true;
        leftover -= t.base;
        factors -= 1;
        changed = true;
      }
    }
    if (!changed) return std::max(0.0f, fr);
  }
}

void size_tracks(std::vector<Track>& tracks, float gap, AvailableSpace space, OptF min_inner,
                 OptF max_inner, const std::vector<Span>& spans) {
  for (Track& t : tracks) {
    t.base = 0;
    t.limit = kInfinity;
  }
  const bool min_constraint = space.kind == AvailableSpace::Kind::MinContent;
  auto crosses_flexible = [&](const Span& s) {
    for (int i = s.start; i < s.start + s.count; ++i) {
      if (tracks[static_cast<std::size_t>(i)].flexible) return true;
    }
    return false;
  };
  int widest = 0;
  for (const Span& s : spans) widest = std::max(widest, s.count);
  // An item spanning several tracks gives its extra space first to the tracks that still have
  // room below their growth limit (one no single-span item sized has no limit), and only what
  // is left to all of them. The items of one span count are weighed against the same sizes; a
  // track takes the largest increase any of them asks of it.
  std::vector<float> planned;
  std::vector<float> inc;
  std::vector<char> touched;
  std::vector<char> growable;
  if (widest > 1) {
    planned.resize(tracks.size());
    touched.resize(tracks.size());
    growable.resize(tracks.size());
    inc.resize(static_cast<std::size_t>(widest));
  }
  enum class Grow { Base, Limit };
  auto accommodate = [&](int count, Grow what, float Span::*contribution) {
    std::fill(planned.begin(), planned.end(), 0.0f);
    std::fill(touched.begin(), touched.end(), 0);
    for (const Span& s : spans) {
      if (s.count != count || crosses_flexible(s)) continue;
      float left = s.*contribution - gaps_in(count, gap);
      for (int i = s.start; i < s.start + count; ++i) {
        const Track& t = tracks[static_cast<std::size_t>(i)];
        touched[static_cast<std::size_t>(i)] = 1;
        left -= what == Grow::Base || t.limit == kInfinity ? t.base : t.limit;
      }
      if (left <= 0) continue;
      std::fill(inc.begin(), inc.begin() + count, 0.0f);
      // Room below each track's limit: a base size grows up to its growth limit; a growth limit
      // grows only where it has none yet or has just been given one.
      auto room = [&](int i) {
        const Track& t = tracks[static_cast<std::size_t>(s.start + i)];
        if (what == Grow::Base) return t.limit - t.base - inc[static_cast<std::size_t>(i)];
        return t.limit == kInfinity || growable[static_cast<std::size_t>(s.start + i)] ? kInfinity
                                                                                        : 0.0f;
      };
      while (left > 0.001f) {
        int open = 0;
        for (int i = 0; i < count; ++i) open += room(i) > 0.001f ? 1 : 0;
        if (open == 0) break;
        const float each = left / static_cast<float>(open);
        for (int i = 0; i < count; ++i) {
          const float r = room(i);
          if (r <= 0.001f) continue;
          const float add = std::min(each, r);
          inc[static_cast<std::size_t>(i)] += add;
          left -= add;
        }
      }
      if (left > 0.001f) {
        const float each = left / static_cast<float>(count);
        for (int i = 0; i < count; ++i) inc[static_cast<std::size_t>(i)] += each;
      }
      for (int i = 0; i < count; ++i) {
        float& p = planned[static_cast<std::size_t>(s.start + i)];
        p = std::max(p, inc[static_cast<std::size_t>(i)]);
      }
    }
    for (std::size_t i = 0; i < tracks.size(); ++i) {
      if (!touched[i]) continue;
      Track& t = tracks[i];
      if (what == Grow::Base) {
        t.base += planned[i];
      } else if (t.limit == kInfinity) {
        t.limit = t.base + planned[i];
        growable[i] = 1;
      } else {
        t.limit += planned[i];
      }
    }
  };
  for (int count = 1; count <= widest; ++count) {
    if (count == 1) {
      // One track each: the largest contribution wins. Base sizes come from the minimum
      // contributions under a min- or max-content constraint too, so an item with a min size
      // counts that (a percentage as zero), not its content.
      for (const Span& s : spans) {
        if (s.count != 1 || crosses_flexible(s)) continue;
        Track& t = tracks[static_cast<std::size_t>(s.start)];
        t.base = std::max(t.base, s.minimum);
      }
      for (const Span& s : spans) {
        if (s.count != 1 || crosses_flexible(s)) continue;
        Track& t = tracks[static_cast<std::size_t>(s.start)];
        t.limit = std::max(t.limit == kInfinity ? t.base : t.limit, std::max(t.base, s.max_c));
      }
      continue;
    }
    accommodate(count, Grow::Base, &Span::minimum);
    for (Track& t : tracks) {
      if (t.limit != kInfinity && t.limit < t.base) t.limit = t.base;
    }
    std::fill(growable.begin(), growable.end(), 0);
    accommodate(count, Grow::Limit, &Span::min_c);
    accommodate(count, Grow::Limit, &Span::max_c);
    std::fill(growable.begin(), growable.end(), 0);
  }
  for (Track& t : tracks) {
    if (t.limit == kInfinity || t.flexible) t.limit = t.base;
  }

  auto total = [&] {
    float sum = gaps_in(static_cast<int>(tracks.size()), gap);
    for (const Track& t : tracks) sum += t.base;
    return sum;
  };
  // Grow tracks towards their limits.
  if (space.is_definite()) {
    float free = space.value - total();
    while (free > 0.001f) {
      int growing = 0;
      for (const Track& t : tracks) growing += t.base < t.limit ? 1 : 0;
      if (growing == 0) break;
      const float each = free / static_cast<float>(growing);
      for (Track& t : tracks) {
        if (t.base >= t.limit) continue;
        const float add = std::min(each, t.limit - t.base);
        t.base += add;
        free -= add;
      }
    }
  } else if (!min_constraint) {
    for (Track& t : tracks) t.base = t.limit;
  }

  const int n = static_cast<int>(tracks.size());
  bool any_flexible = false;
  for (const Track& t : tracks) any_flexible = any_flexible || t.flexible;
  if (any_flexible && !min_constraint) {
    float fr;
    if (space.is_definite()) {
      fr = find_fr(tracks, 0, n, gap, space.value);
    } else {
      fr = 0;
      for (const Track& t : tracks) {
        if (t.flexible) fr = std::max(fr, t.base);
      }
      for (const Span& s : spans) {
        if (crosses_flexible(s)) fr = std::max(fr, find_fr(tracks, s.start, s.count, gap, s.max_c));
      }
      auto sum = [&] {
        float total = gaps_in(n, gap);
        for (const Track& t : tracks) total += t.flexible ? std::max(t.base, fr) : t.base;
        return total;
      };
      // The maximum first: where the two conflict, the minimum wins.
      if (max_inner && sum() > *max_inner) fr = find_fr(tracks, 0, n, gap, *max_inner);
      if (min_inner && sum() < *min_inner) fr = find_fr(tracks, 0, n, gap, *min_inner);
    }
    for (Track& t : tracks) {
      if (t.flexible) t.base = std::max(t.base, fr);
    }
  }
}

// Stretches auto tracks over the free space (content distribution normal or stretch).
void stretch_auto_tracks(std::vector<Track>& tracks, float gap, OptF size) {
  if (!size) return;
  float used = gaps_in(static_cast<int>(tracks.size()), gap);
  int autos = 0;
  for (const Track& t : tracks) {
    used += t.base;
    autos += t.flexible ? 0 : 1;
  }
  const float free = *size - used;
  if (free <= 0 || autos == 0) return;
  for (Track& t : tracks) {
    if (!t.flexible) t.base += free / static_cast<float>(autos);
  }
}

void position_tracks(std::vector<Track>& tracks, float gap, float inner, float origin,
                     std::optional<AlignContent> align) {
  float used = gaps_in(static_cast<int>(tracks.size()), gap);
  for (const Track& t : tracks) used += t.base;
  float start = 0;
  float between = 0;
  distribute(align.value_or(AlignContent::Stretch), inner - used, tracks.size(), false, start,
             between);
  float pos = origin + start;
  for (Track& t : tracks) {
    t.pos = pos;
    pos += t.base + gap + between;
  }
}

// Whether a box below the node has an aspect ratio: stretched to a height, such content may
// take its width from it.
bool content_has_ratio(std::vector<Node>& nodes, std::uint32_t id) {
  if (nodes[id].ratio_below >= 0) return nodes[id].ratio_below != 0;
  bool found = false;
  for (std::uint32_t c : nodes[id].children) {
    bool below = ratio_of(nodes[c].style).has_value();
    if (!below) xstd::with_stack_guard([&] { below = content_has_ratio(nodes, c); });
    if (below) {
      found = true;
      break;
    }
  }
  nodes[id].ratio_below = found ? 1 : 0;
  return found;
}

struct GridItem {
  std::uint32_t id = 0;
  AxisPlacement row;
  AxisPlacement col;
};

}  // namespace

Output Solver::grid(std::uint32_t id, const Inputs& in) {
  const Node& n = nodes_[id];
  const Style& s = n.style;
  const Box b = resolve_box(s, in.parent);
  Known known = known_size(id, b, in);
  const Size<OptF>& k = known.size;
  const OptF& min_h = known.min_height;
  Output out;
  if (in.mode == Mode::Size && k.width && ((k.height && !in.need_baseline) || in.width_only)) {
    out.size = {*k.width, k.height.value_or(0)};
    return out;
  }
  const Size<float> ins = b.insets();
  const Size<OptF> inner{minus(k.width, ins.width), minus(k.height, ins.height)};
  Size<OptF> inner_min;
  Size<OptF> inner_max;
  if (!in.content_sizing) {
    const auto [min_w, max_w] = axis_limits(s, b, true);
    inner_min = {minus(min_w, ins.width), minus(min_h, ins.height)};
    inner_max = {minus(max_w, ins.width), minus(b.max.height, ins.height)};
  }

  // Placement.
  const int ncols = s.grid_template_columns;
  const int nrows = s.grid_template_rows;
  std::vector<GridItem> items;
  for (const std::uint32_t c : n.children) {
    const Style& cs = nodes_[c].style;
    if (cs.display == Display::None) {
      if (in.mode == Mode::Layout) hide_subtree(c);
      continue;
    }
    if (cs.position == Position::Absolute) continue;
    items.push_back({c, resolve_placement(cs.grid_row, nrows), resolve_placement(cs.grid_column, ncols)});
  }
  int row_offset = 0;
  int col_offset = 0;
  for (const GridItem& it : items) {
    if (it.row.definite) row_offset = std::max(row_offset, -it.row.start);
    if (it.col.definite) col_offset = std::max(col_offset, -it.col.start);
  }
  int cols = ncols + col_offset;
  for (GridItem& it : items) {
    if (it.row.definite) it.row.start += row_offset;
    if (it.col.definite) {
      it.col.start += col_offset;
      cols = std::max(cols, it.col.start + it.col.span);
    } else {
      cols = std::max(cols, it.col.span);
    }
  }
  std::vector<std::vector<char>> occupied;
  auto cell = [&](int r, int c) -> char& {
    while (static_cast<int>(occupied.size()) <= r) occupied.emplace_back();
    auto& rowv = occupied[static_cast<std::size_t>(r)];
    if (static_cast<int>(rowv.size()) <= c) rowv.resize(static_cast<std::size_t>(c + 1), 0);
    return rowv[static_cast<std::size_t>(c)];
  };
  auto overlaps = [&](int r, int rs, int c, int cs) {
    for (int i = r; i < r + rs; ++i) {
      for (int j = c; j < c + cs; ++j) {
        if (cell(i, j)) return true;
      }
    }
    return false;
  };
  auto occupy = [&](const GridItem& it) {
    for (int i = it.row.start; i < it.row.start + it.row.span; ++i) {
      for (int j = it.col.start; j < it.col.start + it.col.span; ++j) cell(i, j) = 1;
    }
  };
  for (GridItem& it : items) {
    if (it.row.definite && it.col.definite) occupy(it);
  }
  std::vector<int> row_cursor;
  for (GridItem& it : items) {
    if (!it.row.definite || it.col.definite) continue;
    while (static_cast<int>(row_cursor.size()) <= it.row.start) row_cursor.push_back(0);
    int c = row_cursor[static_cast<std::size_t>(it.row.start)];
    while (overlaps(it.row.start, it.row.span, c, it.col.span)) ++c;
    it.col = {true, c, it.col.span};
    cols = std::max(cols, c + it.col.span);
    row_cursor[static_cast<std::size_t>(it.row.start)] = c + it.col.span;
    occupy(it);
  }
  {
    int cr = 0;
    int cc = 0;
    for (GridItem& it : items) {
      if (it.row.definite) continue;
      if (it.col.definite) {
        if (it.col.start < cc) ++cr;
        while (overlaps(cr, it.row.span, it.col.start, it.col.span)) ++cr;
        cc = it.col.start;
      } else {
        for (;;) {
          while (cc + it.col.span <= cols && overlaps(cr, it.row.span, cc, it.col.span)) ++cc;
          if (cc + it.col.span <= cols) break;
          ++cr;
          cc = 0;
        }
        it.col = {true, cc, it.col.span};
      }
      it.row = {true, cr, it.row.span};
      occupy(it);
      cc = it.col.start + it.col.span;
    }
  }
  int rows = nrows + row_offset;
  for (const GridItem& it : items) rows = std::max(rows, it.row.start + it.row.span);
  std::vector<Track> col_tracks(static_cast<std::size_t>(cols));
  std::vector<Track> row_tracks(static_cast<std::size_t>(rows));
  for (int i = 0; i < cols; ++i) {
    col_tracks[static_cast<std::size_t>(i)].flexible = i >= col_offset && i < col_offset + ncols;
  }
  for (int i = 0; i < rows; ++i) {
    row_tracks[static_cast<std::size_t>(i)].flexible = i >= row_offset && i < row_offset + nrows;
  }

  float col_gap = resolve_or_zero(s.gap.width, inner.width);
  float row_gap = resolve_or_zero(s.gap.height, inner.height);

  auto area = [](const std::vector<Track>& t, const AxisPlacement& p) {
    const Track& first = t[static_cast<std::size_t>(p.start)];
    const Track& last = t[static_cast<std::size_t>(p.start + p.span - 1)];
    return std::pair<float, float>{first.pos, last.pos + last.base - first.pos};
  };
  struct Placed {
    float x = 0, w = 0;
    Box box;
    bool stretch_h = false;
  };
  std::vector<Placed> placed;
  const OptF inner_height = minus(k.height, ins.height);
  const AlignItems default_align = s.align_items.value_or(AlignItems::Stretch);
  // A percentage height, min height or max height resolves against the row, flexible or sized
  // by its items, so it is only known once the row is; such an item without a baseline of its
  // own keeps out of the row's shared baseline.
  auto height_follows_row = [&](const GridItem& it) {
    const Style& cs = nodes_[it.id].style;
    return cs.size.height.kind == Dimension::Kind::Percent ||
           cs.min_size.height.kind == Dimension::Kind::Percent ||
           cs.max_size.height.kind == Dimension::Kind::Percent;
  };
  auto baseline_aligned = [&](const GridItem& it, const Box& cb) {
    const Style& cs = nodes_[it.id].style;
    return cs.align_self.value_or(default_align) == AlignItems::Baseline && it.row.span == 1 &&
           !cb.margin_auto.top && !cb.margin_auto.bottom;
  };
  // An item with no width (a percentage one counts as none while the columns are sized) that
  // stretches to its row, and has a ratio or content with one, has a width that may follow the
  // row's height, known only once the rows are sized: the columns are sized again with it.
  auto width_follows_row = [&](const GridItem& it, const Box& cb) {
    const Style& cs = nodes_[it.id].style;
    return (cs.size.width.is_auto() || cs.size.width.kind == Dimension::Kind::Percent) &&
           cs.size.height.is_auto() &&
           cs.align_self.value_or(default_align) == AlignItems::Stretch && !cb.margin_auto.top &&
           !cb.margin_auto.bottom && (ratio_of(cs) || content_has_ratio(nodes_, it.id));
  };
  bool second_pass = false;
  for (const GridItem& it : items) {
    second_pass = second_pass || width_follows_row(it, resolve_box(nodes_[it.id].style, {}));
  }
  std::vector<OptF> row_heights(items.size());
  const Known known_before = known;
  float inner_w = 0;
  float inner_h = 0;
  float first_inner_h = 0;
  for (int pass = 0;; ++pass) {
    known = known_before;
    col_gap = resolve_or_zero(s.gap.width, inner.width);
    row_gap = resolve_or_zero(s.gap.height, inner.height);

    // Columns.
    std::vector<Span> col_spans;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const GridItem& it = items[i];
      const Style& cs = nodes_[it.id].style;
      const Box cb = resolve_box(cs, {});
      Span sp{it.col.start, it.col.span};
      Inputs ci;
      ci.available = {AvailableSpace::min_content(), AvailableSpace::max_content()};
      ci.width_only = true;
      ci.known.height = row_heights[i];
      sp.min_c = compute(it.id, ci).size.width + cb.margin_sum().width;
      ci.available.width = AvailableSpace::max_content();
      sp.max_c = compute(it.id, ci).size.width + cb.margin_sum().width;
      // An item without a size of its own is at least its minimum size where it sets one (a
      // percentage of the area still being sized counts as zero), and its content otherwise,
      // unless it scrolls.
      if (!cb.size.width && (!cs.min_size.width.is_auto() || is_scroll_container(cs))) {
        sp.minimum = std::max(cb.min.width.value_or(0), cb.padding_border().width) +
                     cb.margin_sum().width;
      } else {
        sp.minimum = sp.min_c;
      }
      col_spans.push_back(sp);
    }
    auto sum_tracks = [](const std::vector<Track>& t, float gap) {
      float sum = gaps_in(static_cast<int>(t.size()), gap);
      for (const Track& x : t) sum += x.base;
      return sum;
    };
    if (inner.width) {
      inner_w = *inner.width;
      size_tracks(col_tracks, col_gap, AvailableSpace::definite(inner_w), inner_min.width,
                  inner_max.width, col_spans);
    } else {
      const AvailableSpace a = shrink(in.available.width, ins.width);
      float w;
      if (a.is_definite()) {
        size_tracks(col_tracks, col_gap, AvailableSpace::min_content(), {}, {}, col_spans);
        const float min_c = sum_tracks(col_tracks, col_gap);
        size_tracks(col_tracks, col_gap, AvailableSpace::max_content(), {}, {}, col_spans);
        const float max_c = sum_tracks(col_tracks, col_gap);
        w = std::min(max_c, std::max(min_c, a.value));
      } else {
        size_tracks(col_tracks, col_gap, a, inner_min.width, inner_max.width, col_spans);
        w = sum_tracks(col_tracks, col_gap);
      }
      w = std::max(w, ratio_floor_width(s, b));
      inner_w = std::max(0.0f, clamp_size(w, inner_min.width, inner_max.width));
      if (!in.content_sizing) height_from_ratio(s, b, inner_w + ins.width, known);
      // A percentage gap counts as zero while the width depends on the columns; once the width
      // is found it resolves, and the columns are sized again around it.
      const bool percent_gap = s.gap.width.kind == LengthPercentage::Kind::Percent;
      if (percent_gap) col_gap = resolve_or_zero(s.gap.width, inner_w);
      if (a.is_definite() || inner_w != w || percent_gap) {
        size_tracks(col_tracks, col_gap, AvailableSpace::definite(inner_w), inner_min.width,
                    inner_max.width, col_spans);
      }
    }
    if (in.mode == Mode::Size && in.width_only && (!second_pass || pass > 0)) {
      out.size = {k.width ? *k.width : inner_w + ins.width, 0};
      return out;
    }
    const std::optional<AlignContent> justify = s.justify_content;
    if (!justify || *justify == AlignContent::Stretch) {
      stretch_auto_tracks(col_tracks, col_gap, inner_w);
    }
    position_tracks(col_tracks, col_gap, inner_w, b.inset_left(), justify);

    // Item widths within their column areas.
    placed.assign(items.size(), Placed{});
    for (std::size_t i = 0; i < items.size(); ++i) {
      const GridItem& it = items[i];
      const Style& cs = nodes_[it.id].style;
      const auto [ax, aw] = area(col_tracks, it.col);
      Placed& p = placed[i];
      p.box = resolve_box(cs, {aw, {}});
      const Box& cb = p.box;
      const float fill = std::max(0.0f, aw - cb.margin_sum().width);
      float w;
      if (!cb.size.width && !cb.margin_auto.left && !cb.margin_auto.right &&
          !(cs.aspect_ratio && cb.size.height)) {
        w = std::max(clamp_axis(fill, cs, cb, true), least_fill_width(cs, cb));
      } else {
        Inputs ci;
        ci.parent = {aw, {}};
        ci.available = {AvailableSpace::definite(fill), AvailableSpace::max_content()};
        ci.width_only = true;
        w = compute(it.id, ci).size.width;
        if (const OptF r = ratio_of(cs); r && !cb.size.width && !cb.size.height) {
          // Fitted to its content with both sizes auto, a ratio box is as wide as the ratio
          // makes the height its content takes at that width (up to its max-width), even
          // beyond its area.
          Inputs hi;
          hi.parent = {aw, {}};
          hi.known.width = w;
          hi.available = {AvailableSpace::definite(w), AvailableSpace::max_content()};
          w = std::max(w, clamp_size(compute(it.id, hi).size.height * *r, {}, cb.max.width));
        }
      }
      float x = ax + cb.margin.left;
      const float free = aw - w - cb.margin_sum().width;
      if (cb.margin_auto.left && cb.margin_auto.right) {
        x += std::max(0.0f, free / 2);
      } else if (cb.margin_auto.left) {
        x += std::max(0.0f, free);
      }
      p.x = x;
      p.w = w;
    }

    // Rows.
    std::vector<Span> row_spans;
    // The rows grow by how far their shared baselines push items down.
    std::vector<float> sizing_ascent(items.size(), -kInfinity);
    std::vector<float> sizing_row_ascent(static_cast<std::size_t>(rows), -kInfinity);
    for (std::size_t i = 0; i < items.size(); ++i) {
      const GridItem& it = items[i];
      const Style& cs = nodes_[it.id].style;
      const Box& cb = placed[i].box;
      Span sp{it.row.start, it.row.span};
      Inputs ci;
      ci.parent = {area(col_tracks, it.col).second, {}};
      ci.known.width = placed[i].w;
      ci.available = {AvailableSpace::definite(placed[i].w), AvailableSpace::max_content()};
      const bool baseline = baseline_aligned(it, cb);
      ci.need_baseline = baseline;
      const Output co = compute(it.id, ci);
      sp.min_c = sp.max_c = co.size.height + cb.margin_sum().height;
      if (baseline && (co.baseline || !height_follows_row(it))) {
        sizing_ascent[i] = cb.margin.top + co.baseline.value_or(co.size.height);
        float& shared = sizing_row_ascent[static_cast<std::size_t>(it.row.start)];
        shared = std::max(shared, sizing_ascent[i]);
      }
      if (!cb.size.height && (!cs.min_size.height.is_auto() || is_scroll_container(cs))) {
        sp.minimum = std::max(cb.min.height.value_or(0),
                              cb.padding_border().height) +
                     cb.margin_sum().height;
      } else {
        sp.minimum = sp.min_c;
      }
      row_spans.push_back(sp);
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (sizing_ascent[i] == -kInfinity) continue;
      const float shift =
          sizing_row_ascent[static_cast<std::size_t>(items[i].row.start)] - sizing_ascent[i];
      row_spans[i].min_c += shift;
      row_spans[i].max_c += shift;
      row_spans[i].minimum += shift;
    }
    const OptF ratio_inner = minus(known.ratio_height, ins.height);
    if (inner_height) {
      inner_h = *inner_height;
      size_tracks(row_tracks, row_gap, AvailableSpace::definite(inner_h), inner_min.height,
                  inner_max.height, row_spans);
    } else if (ratio_inner) {
      // The rows are sized within the height from the ratio; the grid outgrows it only as far
      // as their base sizes (the items' minimum contributions) do.
      size_tracks(row_tracks, row_gap, AvailableSpace::definite(*ratio_inner), {}, {}, row_spans);
      inner_h = std::max(*ratio_inner, std::max(0.0f, clamp_size(sum_tracks(row_tracks, row_gap), {},
                                                                  inner_max.height)));
      // A percentage gap resolves against that height, as it does against one the rows give.
      if (s.gap.height.kind == LengthPercentage::Kind::Percent) {
        row_gap = resolve_or_zero(s.gap.height, inner_h);
      }
      size_tracks(row_tracks, row_gap, AvailableSpace::definite(inner_h), {}, {}, row_spans);
    } else {
      size_tracks(row_tracks, row_gap, AvailableSpace::max_content(), inner_min.height,
                  inner_max.height, row_spans);
      inner_h = std::max(sum_tracks(row_tracks, row_gap), ratio_floor_height(s, b));
      inner_h = std::max(0.0f, clamp_size(inner_h, inner_min.height, inner_max.height));
      // A percentage gap counts as zero while the height depends on the rows, then resolves
      // against the height they gave, and the rows are sized again within that height.
      if (s.gap.height.kind == LengthPercentage::Kind::Percent) {
        row_gap = resolve_or_zero(s.gap.height, inner_h);
        size_tracks(row_tracks, row_gap, AvailableSpace::definite(inner_h), inner_min.height,
                    inner_max.height, row_spans);
      }
    }
    const std::optional<AlignContent> align_content = s.align_content;
    if (!align_content || *align_content == AlignContent::Stretch) {
      stretch_auto_tracks(row_tracks, row_gap, inner_h);
    }
    // Laid out again at the height from its ratio, the browser keeps the space that spaced
    // alignment put between the rows the first time as part of the gap, and spaces them again.
    // (A parent may pass that height on as a definite one.)
    const auto height_from_own_ratio = [&] {
      const OptF r = ratio_of(s);
      if (!r || in.content_sizing || !s.size.height.is_auto()) return false;
      if (!inner_height) return ratio_inner.has_value();
      const float w = k.width ? *k.width : inner_w + ins.width;
      const float h = std::max(clamp_size(w / *r, b.min.height, b.max.height), b.padding_border().height);
      return std::abs(*k.height - h) < 0.01f;
    };
    if (align_content &&
        (*align_content == AlignContent::SpaceAround || *align_content == AlignContent::SpaceEvenly) &&
        height_from_own_ratio()) {
      float start = 0;
      float between = 0;
      distribute(*align_content, inner_h - sum_tracks(row_tracks, row_gap), row_tracks.size(), false,
                 start, between);
      row_gap += between;
    }
    position_tracks(row_tracks, row_gap, inner_h, b.inset_top(), align_content);
    if (pass == 0) first_inner_h = inner_h;
    if (!second_pass || pass > 0) break;
    bool changed = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const GridItem& it = items[i];
      const Box cb = resolve_box(nodes_[it.id].style, {area(col_tracks, it.col).second, {}});
      if (!width_follows_row(it, cb)) continue;
      const float fill = std::max(0.0f, area(row_tracks, it.row).second - cb.margin_sum().height);
      const float h = std::max(clamp_size(fill, cb.min.height, cb.max.height), cb.padding_border().height);
      changed = changed || row_heights[i] != h;
      row_heights[i] = h;
    }
    if (!changed) break;
  }

  // Sized by its rows, the grid keeps the height of their first sizing, as the browser does,
  // though the second may make them taller.
  out.size = {k.width ? *k.width : inner_w + ins.width,
              inner_height ? *k.height : first_inner_h + ins.height};
  // Scrollbars give way to a max-height; padding and border do not.
  if (!inner_height && !in.content_sizing) {
    out.size.height = std::max(clamp_size(out.size.height, min_h, b.max.height),
                               b.padding_border().height);
  }

  struct Sized {
    Output out;
    Box box;
    AlignItems align = AlignItems::Stretch;
    float ascent = 0;
  };
  std::vector<Sized> sized(items.size());
  // The grid's first baseline is that of the first row's items that share its baseline, or else
  // of the first item of that row in grid order (by column, not by document order).
  std::size_t first_in_row = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    const GridItem& it = items[i];
    if (first_in_row == items.size() || it.row.start < items[first_in_row].row.start ||
        (it.row.start == items[first_in_row].row.start &&
         it.col.start < items[first_in_row].col.start)) {
      first_in_row = i;
    }
  }
  // Negative top margins can put the shared baseline above the row.
  std::vector<float> row_ascent(static_cast<std::size_t>(rows), -kInfinity);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const GridItem& it = items[i];
    const Style& cs = nodes_[it.id].style;
    const float ah = area(row_tracks, it.row).second;
    Sized& z = sized[i];
    z.box = resolve_box(cs, {area(col_tracks, it.col).second, ah});
    const Box& cb = z.box;
    z.align = cs.align_self.value_or(default_align);
    Inputs ci;
    ci.parent = {area(col_tracks, it.col).second, ah};
    ci.mode = in.mode;
    ci.known.width = placed[i].w;
    const float fill = std::max(0.0f, ah - cb.margin_sum().height);
    const bool auto_margin = cb.margin_auto.top || cb.margin_auto.bottom;
    // Unless told to stretch, an item with an aspect ratio takes its height from its width;
    // told to, it stretches to the row and a width of its own, or one from the ratio, stays.
    const bool stretch = z.align == AlignItems::Stretch && cs.size.height.is_auto() && !auto_margin;
    const bool told_to_stretch = cs.align_self ? *cs.align_self == AlignItems::Stretch
                                               : s.align_items == AlignItems::Stretch;
    if (stretch && (!ratio_of(cs) || told_to_stretch)) {
      ci.known.height = std::max(clamp_size(fill, cb.min.height, cb.max.height),
                                 cb.padding_border().height);
    }
    if (stretch && told_to_stretch && ratio_of(cs) && cs.size.width.is_auto()) {
      ci.known.width = {};
    } else if (ratio_of(cs) && cs.size.width.is_auto() && cb.size.height && !placed[i].box.size.height) {
      // A percentage height resolves only now, against the row: the width follows it.
      ci.known.width = {};
    } else if (const OptF r = ratio_of(cs); r && cs.size.width.is_auto()) {
      // So do percentage minimum and maximum heights: the width keeps to what the ratio makes
      // of them, the minimum winning (its own max-width still caps that).
      float w = placed[i].w;
      if (cb.max.height && !placed[i].box.max.height) {
        w = std::min(w, std::max(*cb.max.height * *r, least_fill_width(cs, cb)));
      }
      if (cb.min.height && !placed[i].box.min.height) {
        w = std::max(w, clamp_size(*cb.min.height * *r, {}, cb.max.width));
      }
      if (w != placed[i].w) {
        // Auto margins share the space the new width leaves.
        const float aw = area(col_tracks, it.col).second - cb.margin_sum().width;
        const float moved = std::max(0.0f, aw - w) - std::max(0.0f, aw - placed[i].w);
        if (cb.margin_auto.left) placed[i].x += cb.margin_auto.right ? moved / 2 : moved;
        ci.known.width = placed[i].w = w;
      }
    }
    ci.available = {AvailableSpace::definite(placed[i].w), AvailableSpace::definite(fill)};
    ci.need_baseline = z.align == AlignItems::Baseline || (in.need_baseline && i == first_in_row);
    z.out = compute(it.id, ci);
    if (z.align == AlignItems::Baseline && !z.out.baseline && height_follows_row(it)) {
      z.align = AlignItems::Start;
    }
    if (!ci.known.width) placed[i].w = z.out.size.width;
    if (z.align == AlignItems::Baseline && !auto_margin) {
      z.ascent = cb.margin.top + z.out.baseline.value_or(z.out.size.height);
      float& shared = row_ascent[static_cast<std::size_t>(it.row.start)];
      shared = std::max(shared, z.ascent);
    }
  }
  std::optional<float> first_baseline;
  std::optional<float> shared_baseline;
  int shared_col = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const GridItem& it = items[i];
    const Style& cs = nodes_[it.id].style;
    const Placed& p = placed[i];
    const Sized& z = sized[i];
    const Box& cb = z.box;
    const auto [ay, ah] = area(row_tracks, it.row);
    const float h = z.out.size.height;
    const float free = ah - h - cb.margin_sum().height;
    const bool auto_margin = cb.margin_auto.top || cb.margin_auto.bottom;
    float y = ay + cb.margin.top;
    if (auto_margin) {
      if (free > 0) {
        if (cb.margin_auto.top && cb.margin_auto.bottom) {
          y += free / 2;
        } else if (cb.margin_auto.top) {
          y += free;
        }
      }
    } else if (z.align == AlignItems::End || z.align == AlignItems::FlexEnd) {
      y += free;
    } else if (z.align == AlignItems::Center) {
      y += free / 2;
    } else if (z.align == AlignItems::Baseline) {
      y += row_ascent[static_cast<std::size_t>(it.row.start)] - z.ascent;
    }
    if (i == first_in_row) first_baseline = y + z.out.baseline.value_or(h);
    if (z.align == AlignItems::Baseline && !auto_margin && first_in_row < items.size() &&
        it.row.start == items[first_in_row].row.start &&
        (!shared_baseline || it.col.start < shared_col)) {
      shared_baseline = y + z.out.baseline.value_or(h);
      shared_col = it.col.start;
    }
    if (in.mode == Mode::Layout) {
      const Point rel = relative_offset(cs, {area(col_tracks, it.col).second, ah});
      set_layout(it.id, {p.x + rel.x, y + rel.y}, {p.w, h});
    }
  }
  out.baseline = shared_baseline ? shared_baseline : first_baseline;

  if (in.mode == Mode::Layout) {
    for (const std::uint32_t c : n.children) {
      const Style& cs = nodes_[c].style;
      if (cs.display == Display::None || cs.position != Position::Absolute) continue;
      // The containing block is the grid area its lines name, the padding box where they are
      // auto or outside the grid.
      const Size<float> padding_box{
          std::max(0.0f, out.size.width - b.border.left - b.border.right - b.scrollbar.width),
          std::max(0.0f, out.size.height - b.border.top - b.border.bottom - b.scrollbar.height)};
      auto edges = [](const std::vector<Track>& tracks, const GridLine& gl, int explicit_count,
                      int offset, float origin, float extent) {
        using K = GridPlacement::Kind;
        const int count = static_cast<int>(tracks.size());
        auto index = [&](int l) { return (l > 0 ? l - 1 : explicit_count + 1 + l) + offset; };
        const GridPlacement ps = gl.start;
        const GridPlacement pe = gl.end;
        const bool s_line = ps.kind == K::Line && ps.value != 0;
        const bool e_line = pe.kind == K::Line && pe.value != 0;
        std::optional<int> first;
        std::optional<int> last;
        if (s_line && e_line) {
          int x = index(ps.value);
          int y = index(pe.value);
          if (x > y) std::swap(x, y);
          if (x == y) y = x + 1;
          first = x;
          last = y;
        } else if (s_line) {
          first = index(ps.value);
          if (pe.kind == K::Span && pe.value > 0) last = *first + pe.value;
        } else if (e_line) {
          last = index(pe.value);
          if (ps.kind == K::Span && ps.value > 0) first = *last - ps.value;
        }
        // Auto lines, and lines outside the grid, are the padding edges. A start line is the
        // start of the track after it, an end line the end of the track before it.
        auto end_of = [&](int track) {
          return tracks[static_cast<std::size_t>(track)].pos +
                 tracks[static_cast<std::size_t>(track)].base;
        };
        float start = origin;
        if (first && *first >= 0 && *first < count) start = tracks[static_cast<std::size_t>(*first)].pos;
        if (first && *first == count && count > 0) start = end_of(count - 1);
        float end = origin + extent;
        if (last && *last > 0 && *last <= count) end = end_of(*last - 1);
        if (last && *last == 0 && count > 0) end = tracks[0].pos;
        return std::pair<float, float>{start, std::max(0.0f, end - start)};
      };
      const auto [cx, cw] = edges(col_tracks, cs.grid_column, ncols, col_offset, b.border.left,
                                  padding_box.width);
      const auto [cy, ch] = edges(row_tracks, cs.grid_row, nrows, row_offset, b.border.top,
                                  padding_box.height);
      layout_absolute_in(c, {cx, cy}, {cw, ch}, {cx, cy});
      if (cs.inset.top.is_auto() && cs.inset.bottom.is_auto()) {
        // Static position: aligned in its area as the only item would be.
        Layout& l = nodes_[c].unrounded;
        const Box cb = resolve_box(cs, {cw, ch});
        const float free = ch - l.size.height - cb.margin_sum().height;
        const AlignItems a = cs.align_self.value_or(s.align_items.value_or(AlignItems::Start));
        if (a == AlignItems::Center) l.location.y += free / 2;
        if (a == AlignItems::End || a == AlignItems::FlexEnd) l.location.y += free;
      }
    }
  }
  return out;
}

}  // namespace xlayout::detail
