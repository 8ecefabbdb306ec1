#include "zazi/elements/span.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "zazi/text/long_line.h"
#include "zazi/window/window.h"

namespace zazi {

namespace {

// Debug records carry lengths and counts, never the text: a span may show a secret or a message.
constexpr std::string_view kTarget = "zazi::components::span::span";

std::string debug_of_runs(const std::vector<SpanStyleRun>& runs) {
  std::string out = "[";
  for (const SpanStyleRun& run : runs) {
    if (out.size() > 1) out += ", ";
    out += debug_string(run);
  }
  return out + "]";
}

std::string debug_of_line_runs(const std::vector<LineRun>& runs) {
  std::string out = "[";
  for (const LineRun& run : runs) {
    if (out.size() > 1) out += ", ";
    out += "LineRun { len: " + std::to_string(run.len) + ", font_size: " + geometry::debug_string(run.font_size) +
           ", line_height: " + geometry::debug_string(run.line_height) + " }";
  }
  return out + "]";
}

tl::expected<void, Error> paint_box(const LineBox& box, geometry::Point<Pixels> origin, TextAlign align,
                                    const std::optional<xstd::SharedString>& text_overflow,
                                    std::optional<Pixels> ellipsis_px, Pixels width,
                                    std::optional<std::pair<std::size_t, std::size_t>> segments, Window& window) {
  LineBoxPaint options;
  options.available_width = width;
  options.ellipsis_width = ellipsis_px;
  options.visible_segments = segments;
  options.align = align;
  options.ellipsis = text_overflow;
  TextPainter painter = window.text_painter();
  return line_box_paint(painter, box, origin, options);
}

// The runs the spans of one frame resolved, by base style and span style: the many spans of a long
// text repeat a few styles (its code, links and emphasis, in paragraphs beside list markers), and
// resolving a run's font is most of a run's cost. Held for one frame of one text system, so that
// fonts added later resolve anew.
struct ResolvedRuns {
  struct InBase {
    TextStyle base;
    std::optional<LineRun> base_run;
    std::vector<std::pair<SpanStyle, LineRun>> styled;
  };
  const TextSystem* text_system = nullptr;
  std::uint64_t frame = 0;
  float rem_size = 0;
  std::vector<InBase> bases;
  std::size_t last_base = 0;
};
constexpr std::size_t kResolvedBases = 8;
constexpr std::size_t kResolvedStyles = 16;

// line_runs_from_text_style with apply_span_style, each style resolved once in the frame.
std::vector<LineRun> span_line_runs(TextSystem& text_system, std::uint64_t frame,
                                    const std::vector<SpanStyleRun>& span_runs, const TextStyle& base,
                                    std::size_t text_len, Pixels rem_size) {
  thread_local ResolvedRuns all;
  if (all.text_system != &text_system || all.frame != frame || all.rem_size != rem_size.value) {
    all.text_system = &text_system;
    all.frame = frame;
    all.rem_size = rem_size.value;
    all.bases.clear();
  }
  ResolvedRuns::InBase* found = nullptr;
  // Spans come in runs of one base style (a paragraph's, a list's markers'): the last one found
  // is looked at first.
  if (all.last_base < all.bases.size() && all.bases[all.last_base].base == base) found = &all.bases[all.last_base];
  for (std::size_t i = 0; !found && i < all.bases.size(); ++i) {
    if (i != all.last_base && all.bases[i].base == base) {
      found = &all.bases[i];
      all.last_base = i;
    }
  }
  if (!found) {
    if (all.bases.size() >= kResolvedBases) all.bases.erase(all.bases.begin());
    found = &all.bases.emplace_back(ResolvedRuns::InBase{base, std::nullopt, {}});
    all.last_base = all.bases.size() - 1;
  }
  ResolvedRuns::InBase& resolved = *found;
  auto run_of = [&](const std::optional<SpanStyle>& span) -> const LineRun& {
    if (!span) {
      if (!resolved.base_run) resolved.base_run = line_run_from_text_style(text_system, base, 0, rem_size);
      return *resolved.base_run;
    }
    for (const auto& [style, run] : resolved.styled) {
      if (style == *span) return run;
    }
    if (resolved.styled.size() >= kResolvedStyles) resolved.styled.clear();
    TextStyle style = base;
    apply_span_style(style, *span);
    resolved.styled.emplace_back(*span, line_run_from_text_style(text_system, style, 0, rem_size));
    return resolved.styled.back().second;
  };
  std::vector<LineRun> runs;
  runs.reserve(span_runs.size() + 1);
  auto push = [&](const std::optional<SpanStyle>& span, std::size_t len) {
    runs.push_back(run_of(span));
    runs.back().len = len;
  };
  std::size_t remaining = text_len;
  for (const SpanStyleRun& span : span_runs) {
    if (remaining == 0) return runs;
    const std::size_t len = std::min(remaining, span.len);
    push(span.span_style, len);
    remaining -= len;
  }
  if (remaining > 0) push(std::nullopt, remaining);
  return runs;
}

bool same_wrap_width(const std::optional<Pixels>& a, const std::optional<Pixels>& b) {
  return a.has_value() == b.has_value() && (!a || a->value == b->value);
}

}  // namespace

namespace {

// Whether two boxes show the same line the same way (a store's box against one of a list's own).
bool same_line_box(const LineBox& a, const LineBox& b) {
  if (a.utf8_ix != b.utf8_ix || a.state != b.state || a.line_style_runs.size() != b.line_style_runs.size()) return false;
  for (std::size_t i = 0; i < a.line_style_runs.size(); ++i) {
    const LineStyleRun& x = a.line_style_runs[i];
    const LineStyleRun& y = b.line_style_runs[i];
    if (x.len != y.len || !x.same_style(y)) return false;
  }
  return true;
}

}  // namespace

void SpanLineBoxes::Store::push(const LineBox& box) {
  boxes_.push(box);
  Size<Pixels> size = sizes_.empty() ? Size<Pixels>{} : sizes_.back();
  if (box.state) {
    size.width = Pixels(std::ceil(std::max(size.width, box.state->width).value));
    size.height += box.state->height;
  }
  sizes_.push_back(size);
}

void SpanLineBoxes::Store::truncate(std::size_t n) {
  boxes_.truncate(n);
  sizes_.resize(boxes_.size());
}

void SpanLineBoxes::Store::release(std::size_t count) {
  const auto it = std::find(held_.begin(), held_.end(), count);
  if (it == held_.end()) return;
  *it = held_.back();
  held_.pop_back();
}

std::size_t SpanLineBoxes::Store::most_held() const noexcept {
  std::size_t most = 0;
  for (std::size_t count : held_) most = std::max(most, count);
  return most;
}

SpanLineBoxes SpanLineBoxes::prefix(const SpanLineBoxes& from, std::size_t n) {
  n = std::min(n, from.size());
  SpanLineBoxes out;
  if (n == 0) return out;
  if (n <= from.shared_count_) {
    out.shared_ = from.shared_;
    out.shared_count_ = n;
    out.hold();
    return out;
  }
  // The list's own boxes join its store. Past the boxes this one shares, the store may hold others
  // (for a list kept from an earlier state of the text): those no list alive sees give way; while
  // one sees them, a store of its own.
  const std::size_t own = n - from.shared_count_;
  std::shared_ptr<Store> store = from.shared_;
  std::size_t present = 0;
  if (store) {
    const std::size_t beyond = store->size() - from.shared_count_;
    while (present < std::min(beyond, own) && same_line_box(store->at(from.shared_count_ + present), from.own_[present]))
      ++present;
    if (present < beyond && present < own && store->most_held() <= from.shared_count_ + present) {
      store->truncate(from.shared_count_ + present);
    } else if (present < beyond && present < own) {
      auto fresh = std::make_shared<Store>();
      for (std::size_t i = 0; i < from.shared_count_; ++i) fresh->push(store->at(i));
      store = std::move(fresh);
      present = 0;
    }
  } else {
    store = std::make_shared<Store>();
  }
  for (std::size_t i = present; i < own; ++i) store->push(from.own_[i]);
  out.shared_ = std::move(store);
  out.shared_count_ = n;
  out.hold();
  return out;
}

std::size_t SpanMeasure::take_kept_lines(SpanLineBoxes& boxes, const std::optional<Pixels>& wrap_width,
                                        const std::optional<xstd::SharedString>& ellipsis, LineBoxStateCache& cache) {
  if (!kept_lines || line_clamp || child_layouts) return 0;
  auto kept = kept_lines->layout.borrow();
  if (!kept->size || !same_wrap_width(kept->wrap_width, wrap_width) || kept->text_overflow != ellipsis ||
      kept->line_height.value != line_height.value || kept->child_layouts) {
    return 0;
  }
  // A line is kept when the "\n" after it is unchanged too: the last line never ends in one.
  const std::size_t unchanged = std::min(kept_lines->unchanged, text.size());
  const auto end = std::partition_point(kept->line_boxes.begin(), kept->line_boxes.end(), [&](const LineBox& box) {
    return box.utf8_ix + box.len() < unchanged;
  });
  if (end == kept->line_boxes.begin()) return 0;
  boxes = SpanLineBoxes::prefix(kept->line_boxes, end.index());
  boxes.for_each_stretch([&](std::span<const LineBox> stretch) { cache.keep(stretch); });
  const LineBox& last = boxes.back();
  return last.utf8_ix + last.len() + 1;
}

Size<Pixels> SpanMeasure::measure(Size<std::optional<Pixels>> known, Size<AvailableSpace> available, Window* window,
                                 App*) {
  using Kind = AvailableSpace::Kind;
  std::optional<Pixels> wrap_width;
  if ((line_clamp || white_space == WhiteSpace::Normal) && available.width.kind != Kind::MaxContent) {
    if (known.width) {
      wrap_width = *known.width;
    } else {
      wrap_width = available.width.kind == Kind::Definite ? available.width.value : Pixels(0);
    }
  }
  // The layout asks for the minimum while it settles a flex item's size, before or after the
  // measure the item is laid out at, and may answer that last measure from its own cache: the
  // shaped lines kept are never replaced by the minimum's none. Like every measure, it ends the
  // bounds of an earlier prepaint. A text that cannot wrap is as wide at its minimum as on one
  // line, so that what is laid out at its minimum (a tooltip) holds it: it is shaped below.
  const bool wraps = line_clamp || white_space == WhiteSpace::Normal;
  if (available.width.kind == Kind::MinContent && wraps) {
    layout.borrow_mut()->bounds.reset();
    return {Pixels(0), line_height};
  }
  std::optional<xstd::SharedString> ellipsis;
  if (text_overflow) ellipsis = text_overflow->ellipsis;
  {
    auto state = layout.borrow_mut();
    if (state->size && state->text_len == text.size() && same_wrap_width(state->wrap_width, wrap_width) &&
        state->text_overflow == ellipsis) {
      // The stored lines answer without a lookup, so the cache would drop them after a frame and a
      // text that changes later (a reply growing) would shape all its lines again: they are kept in
      // the frame as a lookup would keep them, once a frame however often the span is measured.
      if (window) {
        LineBoxStateCache& cache = window->line_box_cache();
        if (state->lines_frame != cache.frame_id()) {
          state->line_boxes.for_each_stretch([&](std::span<const LineBox> stretch) { cache.keep(stretch); });
          state->lines_frame = cache.frame_id();
        }
      }
      return *state->size;
    }
  }
  if (!window) xstd::fatal("a span is measured without its window");
  ShapeTextOptions options;
  options.wrap_width = wrap_width;
  options.line_clamp = line_clamp;
  options.overflow_wrap = overflow_wrap;
  options.empty_line_height = line_height;
  options.element_layouts = child_layouts;
  SpanLayoutState state;
  state.lines_frame = window->line_box_cache().frame_id();
  const std::size_t from = take_kept_lines(state.line_boxes, wrap_width, ellipsis, window->line_box_cache());
  if (from == 0) {
    std::vector<LineBox> boxes = shape_text_lines(window->line_box_cache(), text.view(), line_runs, options);
    state.line_boxes.reserve(boxes.size());
    for (LineBox& box : boxes) state.line_boxes.push_back(std::move(box));
  } else {
    // The runs from the first byte shaped on.
    std::size_t at = 0, i = 0;
    while (i < line_runs.size() && at + line_runs[i].len <= from) at += line_runs[i++].len;
    std::vector<LineRun> tail(line_runs.begin() + static_cast<std::ptrdiff_t>(i), line_runs.end());
    if (!tail.empty()) tail.front().len -= from - at;
    for (LineBox& box : shape_text_lines(window->line_box_cache(), text.view().substr(from), tail, options)) {
      box.utf8_ix += from;
      state.line_boxes.push_back(std::move(box));
    }
  }

  // Shared boxes come from a layout without inline children: their stacked size says all.
  Size<Pixels> size = state.line_boxes.shared_size();
  Pixels top = size.height;
  for (std::size_t i = state.line_boxes.shared_count(); i < state.line_boxes.size(); ++i) {
    const LineBox& box = state.line_boxes[i];
    size.width = Pixels(std::ceil(std::max(size.width, box.state->width).value));
    size.height += box.state->height;
    // A line box places its elements from its own top-left and first byte; the span's children
    // stand in the whole text, below the boxes above.
    if (box.state->element_layouts) {
      if (!state.child_layouts) state.child_layouts.emplace();
      for (SpanElementLayout child : *box.state->element_layouts) {
        child.bounds.origin.y += top;
        child.utf8_ix += box.utf8_ix;
        state.child_layouts->push_back(child);
      }
    }
    top += box.state->height;
  }
  state.text_overflow = std::move(ellipsis);
  state.wrap_width = wrap_width;
  state.size = size;
  state.line_height = line_height;
  state.text_align = text_align;
  state.text_len = text.size();
  *layout.borrow_mut() = std::move(state);
  return size;
}

Span::Span(xstd::SharedString t) : text(std::move(t)) {
  XLOG_DEBUG(kTarget, "text_len=" + std::to_string(text.size()));
}

std::unique_ptr<SpanMeasure> Span::measure_context(Window& window, App& app) {
  std::vector<SpanStyleRun> style_runs = runs ? std::move(*runs) : std::vector<SpanStyleRun>{};
  runs.reset();
  std::optional<SpanElementLayouts> child_layouts;
  if (children) {
    child_layouts.emplace();
    for (InlineChild& child : *children) {
      Size<Pixels> size = measure_element(
          child.element, {AvailableSpace::min_content(), AvailableSpace::min_content()}, window, app);
      child_layouts->push_back(SpanElementLayout{{{Pixels(0), Pixels(0)}, size}, child.utf8_ix});
    }
  }
  TextStyle style = window.text_style();
  Pixels rem_size = window.rem_size();
  auto measure = std::make_unique<SpanMeasure>();
  measure->line_runs = span_line_runs(*window.text_system(), window.line_box_cache().frame_id(), style_runs, style,
                                      text.size(), rem_size);
  XLOG_DEBUG(kTarget, "text_style=" + geometry::debug_string(style.font_size) + ", span_style_runs=" +
                          debug_of_runs(style_runs) + ", line_runs=" + debug_of_line_runs(measure->line_runs));
  measure->line_clamp = style.line_clamp;
  measure->text = text;
  measure->text_overflow = style.text_overflow;
  measure->child_layouts = std::move(child_layouts);
  measure->layout = layout;
  measure->line_height = line_height_in_pixels(style, rem_size);
  measure->white_space = style.white_space;
  measure->text_align = style.text_align;
  measure->overflow_wrap = style.overflow_wrap;
  measure->kept_lines = std::move(kept_lines);
  kept_lines.reset();
  return measure;
}

std::pair<LayoutId, std::monostate> Span::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                         App& app) {
  // Every span lays out in the default style: made once, not once a span and frame.
  static const Style kStyle = style_default();
  return {window.request_measured_layout(kStyle, measure_context(window, app)), {}};
}

std::monostate Span::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, std::monostate&,
                              Window& window, App& app) {
  auto state = layout.borrow_mut();
  state->bounds = bounds;
  if (children && state->child_layouts) {
    for (std::size_t i = 0; i < children->size() && i < state->child_layouts->size(); ++i)
      (*children)[i].element.prepaint_at((*state->child_layouts)[i].bounds.origin + bounds.origin, window, app);
  }
  return {};
}

namespace {

// The span's painted text for test tools: its stretches in layout order, neighbours of one weight
// joined.
void inspect_span(const xstd::SharedString& text, const SpanLayoutState& state, Window& window) {
  InspectedText record;
  record.bounds = *state.bounds;
  std::string_view all = text.view();
  for (const LineBox& box : state.line_boxes) {
    if (box.state->long_line) {
      // Laid out in pieces, it keeps no runs: its text in its first run's weight.
      std::optional<Font> font;
      if (!box.state->long_line->runs().empty()) font = window.text_system()->font_for_id(box.state->long_line->runs()[0].font_id);
      const float weight = font ? font->weight.value : FontWeight::kNormal;
      std::string piece(all.substr(std::min(box.utf8_ix, all.size()), box.len()));
      if (!record.runs.empty() && record.runs.back().weight == weight) record.runs.back().text += piece;
      else record.runs.push_back({std::move(piece), weight});
      continue;
    }
    for (const GlyphRun& run : box.state->layout.runs) {
      if (run.kind != GlyphRun::Kind::Glyphs) continue;
      std::size_t start = box.utf8_ix + run.utf8_ix;
      if (start >= all.size()) continue;
      std::string piece(all.substr(start, run.len));
      std::optional<Font> font = window.text_system()->font_for_id(run.font_id);
      float weight = font ? font->weight.value : FontWeight::kNormal;
      if (!record.runs.empty() && record.runs.back().weight == weight) {
        record.runs.back().text += piece;
      } else {
        record.runs.push_back({std::move(piece), weight});
      }
    }
  }
  window.next_frame().inspected_texts.push_back(std::move(record));
}

}  // namespace

void Span::paint(const std::optional<UniqueElementId>&, Bounds<Pixels>, std::monostate&, std::monostate&,
                 Window& window, App& app) {
  auto state = layout.borrow();
  if (!state->bounds) xstd::fatal("prepaint should be completed for span layout");
  const Bounds<Pixels> bounds = *state->bounds;
  if (children && state->child_layouts) {
    // Under the text: children paint first.
    for (std::size_t i = 0; i < children->size() && i < state->child_layouts->size(); ++i)
      (*children)[i].element.paint(window, app);
  }
  if (frame_inspection()) inspect_span(text, *state, window);
  Pixels y = bounds.origin.y;
  // Every box of the span truncates with the same ellipsis: measured once.
  const std::optional<Pixels> ellipsis = ellipsis_width(state->text_overflow, window);
  // A box paints nothing below the top of its first row, so the boxes past the mask's bottom are
  // left out (a long reply in a window shows a small part of its lines).
  const Bounds<Pixels> mask = window.content_mask().bounds;
  const Pixels mask_bottom = mask.origin.y + mask.size.height;
  for (const LineBox& box : state->line_boxes) {
    if (y >= mask_bottom) break;
    XLOG_DEBUG(kTarget, "line_box=" + debug_string(box));
    auto painted = paint_box(box, {bounds.origin.x, y}, state->text_align, state->text_overflow, ellipsis,
                             bounds.size.width, std::nullopt, window);
    if (!painted) xlog::log_error_at_location(__FILE__, __LINE__, painted.error().debug_text());
    y += box.state->height;
  }
}

std::optional<Pixels> ellipsis_width(const std::optional<xstd::SharedString>& text_overflow, Window& window) {
  if (!text_overflow) return std::nullopt;
  TextStyle style = window.text_style();
  LineRun run = line_run_from_text_style(*window.text_system(), style, text_overflow->size(), window.rem_size());
  ShapeTextOptions options;
  options.empty_line_height = window.line_height();
  auto boxes = shape_text_lines(window.line_box_cache(), text_overflow->view(), std::span(&run, 1), options);
  if (boxes.empty()) return std::nullopt;
  return boxes.front().state->width;
}

tl::expected<void, Error> line_box_paint_at(const LineBox& box, Pixels x, Pixels y, TextAlign align,
                                            const std::optional<xstd::SharedString>& text_overflow, Pixels width,
                                            std::optional<std::pair<std::size_t, std::size_t>> segments,
                                            Window& window) {
  return paint_box(box, {x, y}, align, text_overflow, ellipsis_width(text_overflow, window), width, segments, window);
}

}  // namespace zazi
