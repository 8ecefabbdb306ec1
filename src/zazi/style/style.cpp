/*
 * Lays a sparse StyleRefinement over a Style or over another refinement, blends two refinements
 * for animation and renders one as text for debugging. The refine functions share
 * overwrite_fields, in which a set field wins and an unset one leaves the target alone; they part
 * ways over text, which some replace whole and others hand to merge_text_style_refinement.
 * Interpolation starts from an empty refinement and fills in a chosen group of fields. Debug text
 * is gathered by a FieldList, fed one field at a time and closed by finish().
 */
#include "zazi/style/style.h"

#include "xstd/float_text.h"
#include "zazi/style/refine_field.h"

namespace zazi {

namespace {

// --- Overwriting one field ----------------------------------------------------------------------------

using refine::take;
template <class P, class T>
void take_point(P& target, const PointRefinement<T>& value) {
  take(target.x, value.x);
  take(target.y, value.y);
}
template <class S, class T>
void take_size(S& target, const SizeRefinement<T>& value) {
  take(target.width, value.width);
  take(target.height, value.height);
}
template <class E, class T>
void take_edges(E& target, const EdgesRefinement<T>& value) {
  take(target.top, value.top);
  take(target.right, value.right);
  take(target.bottom, value.bottom);
  take(target.left, value.left);
}
template <class C, class T>
void take_corners(C& target, const CornersRefinement<T>& value) {
  take(target.top_left, value.top_left);
  take(target.top_right, value.top_right);
  take(target.bottom_right, value.bottom_right);
  take(target.bottom_left, value.bottom_left);
}

// Every field but text, onto a Style or a StyleRefinement alike.
template <class Target>
void overwrite_fields(Target& t, const StyleRefinement& o) {
  // A field left out of this list would be ignored by every refine function below without a
  // compile error, so a new StyleRefinement field needs a line here and in debug_string. Text is
  // absent because the callers differ in how they treat it.
  take(t.display, o.display);
  take(t.visibility, o.visibility);
  take_point(t.overflow, o.overflow);
  take(t.scrollbar_width, o.scrollbar_width);
  take(t.allow_concurrent_scroll, o.allow_concurrent_scroll);
  take(t.restrict_scroll_to_axis, o.restrict_scroll_to_axis);
  take(t.position, o.position);
  take_edges(t.inset, o.inset);
  take_size(t.size, o.size);
  take_size(t.min_size, o.min_size);
  take_size(t.max_size, o.max_size);
  take(t.aspect_ratio, o.aspect_ratio);
  take_edges(t.margin, o.margin);
  take_edges(t.padding, o.padding);
  take_edges(t.border_widths, o.border_widths);
  take(t.outline_width, o.outline_width);
  take(t.outline_offset, o.outline_offset);
  take(t.align_items, o.align_items);
  take(t.align_self, o.align_self);
  take(t.align_content, o.align_content);
  take(t.justify_content, o.justify_content);
  take_size(t.gap, o.gap);
  take(t.flex_direction, o.flex_direction);
  take(t.flex_wrap, o.flex_wrap);
  take(t.flex_basis, o.flex_basis);
  take(t.flex_grow, o.flex_grow);
  take(t.flex_shrink, o.flex_shrink);
  take(t.background, o.background);
  take(t.border_color, o.border_color);
  take(t.border_style, o.border_style);
  take(t.outline_color, o.outline_color);
  take_corners(t.corner_radii, o.corner_radii);
  // A list is one value here: a set list of one shadow replaces three in the target rather than
  // joining them, and a set but empty list removes them.
  take(t.box_shadow, o.box_shadow);
  take(t.mouse_cursor, o.mouse_cursor);
  take(t.opacity, o.opacity);
  take(t.grid_cols, o.grid_cols);
  take(t.grid_rows, o.grid_rows);
  take(t.grid_location, o.grid_location);
}

// --- Interpolation ------------------------------------------------------------------------------------

constexpr Pixels kAnimationRemSize{16.0f};

// `from` decides whether the part exists at all: unset there gives unset, even if `to` has a
// value. If only `from` is set, its value holds for every t, so lerp runs only with two real
// values.
template <class T, class Lerp>
std::optional<T> lerp_part(const std::optional<T>& from, const std::optional<T>& to, Lerp lerp) {
  if (!from) return std::nullopt;
  if (!to) return from;
  return lerp(*from, *to);
}

// The braces fill the sides by position, and all four have the same type, so a changed order would
// compile and swap sides.
template <class T, class Lerp>
EdgesRefinement<T> lerp_edges(const EdgesRefinement<T>& a, const EdgesRefinement<T>& b, Lerp lerp) {
  return {lerp_part(a.top, b.top, lerp), lerp_part(a.right, b.right, lerp), lerp_part(a.bottom, b.bottom, lerp),
          lerp_part(a.left, b.left, lerp)};
}

}  // namespace

// The case numbers are positions of the alternatives in Fill, and text_of(const Fill&) relies on
// the same order. If they stop matching, std::get throws std::bad_variant_access. The default
// branch takes everything past 2, so a fifth alternative would land there and throw too.
Background background_from_fill(const Fill& fill) {
  switch (fill.index()) {
    case 0:
      return background_solid(std::get<Hsla>(fill));
    case 1:
      return background_linear(std::get<LinearGradientFill>(fill));
    case 2:
      return background_radial(std::get<RadialGradientFill>(fill));
    default: {
      const SlashPatternFill& pattern = std::get<SlashPatternFill>(fill);
      return background_slash_pattern(pattern.color, pattern.height);
    }
  }
}

Style style_default() {
  // Every member has its own initializer: default-initialized, the style is not zeroed first.
  Style style;
  return style;
}

// A Style holds its text refinement directly, not in an optional, so is_empty() plays the part of
// unset here. The result is a copy, not a view into the style.
std::optional<TextStyleRefinement> style_text_refinement(const Style& style) {
  if (style.text.is_empty()) return std::nullopt;
  return style.text;
}
StyleRefinement style_refinement_default() { return StyleRefinement{}; }

// Text is replaced as one value: whatever only the target's text had set is lost when `other` has
// text. refine_style is the variant that merges the two instead.
void style_refinement_refine(StyleRefinement& target, const StyleRefinement& other) {
  overwrite_fields(target, other);
  take(target.text, other.text);
}

StyleRefinement style_refinement_refined(StyleRefinement target, const StyleRefinement& other) {
  style_refinement_refine(target, other);
  return target;
}

// An unset `other` yields a plain copy of base. A set one goes through style_refinement_refine, so
// its text replaces base's whole.
StyleRefinement style_refinement_refined_by(const StyleRefinement& base, const std::optional<StyleRefinement>& other) {
  StyleRefinement out = base;
  if (other) style_refinement_refine(out, *other);
  return out;
}

void refine_style(StyleRefinement& target, const StyleRefinement& other) {
  overwrite_fields(target, other);
  if (other.text) {
    // Merging needs a text to merge into, and dereferencing an unset one is undefined behaviour,
    // so a target without text takes a copy of the other's.
    if (target.text) {
      merge_text_style_refinement(*target.text, *other.text);
    } else {
      target.text = other.text;
    }
  }
}

// Goes through refine_style, so text merges; style_refinement_refined_by also takes an optional
// but replaces text.
void style_refinement_refine_optional(StyleRefinement& target, const std::optional<StyleRefinement>& other) {
  if (other) refine_style(target, *other);
}

// style.text is a plain value, so a set text replaces it whole, dropping what it held, while an
// unset one leaves it.
void style_refine(Style& style, const StyleRefinement& refinement) {
  overwrite_fields(style, refinement);
  take(style.text, refinement.text);
}

// Differs from style_refine only in merging the text. The target needs no check, as style.text is
// not optional.
void style_refine_merging(Style& style, const StyleRefinement& refinement) {
  overwrite_fields(style, refinement);
  if (refinement.text) merge_text_style_refinement(style.text, *refinement.text);
}

// Only background, text, margin, inset, padding, size and corner_radii are carried over. Any other
// field, such as opacity or min_size, is unset in the result even when both inputs set it, so
// refining a style with the result leaves that field alone. t is passed on as given, with no
// clamping here.
StyleRefinement interpolate_style(const StyleRefinement& from, const StyleRefinement& to, float t) {
  StyleRefinement out;
  if (from.background) {
    if (!to.background) {
      out.background = from.background;
    } else if (from.background->index() == 0 && to.background->index() == 0) {
      out.background = Fill(color::hsla_interpolate(std::get<Hsla>(*from.background), std::get<Hsla>(*to.background), t));
    } else {
      // Only two solid colours blend. Any pair with a gradient or pattern keeps the fill of `from`
      // for every t: solid to gradient is still the solid at t = 1.
      out.background = from.background;
    }
  }
  if (from.text) {
    out.text = to.text ? interpolate_text_style_refinement(*from.text, *to.text, t) : *from.text;
  }
  // One lambda for each length type. All three pass kAnimationRemSize, 16 pixels, since the caller
  // supplies no rem size.
  auto length = [t](Length a, Length b) { return geometry::length_lerp(a, b, t, kAnimationRemSize); };
  auto definite = [t](DefiniteLength a, DefiniteLength b) { return geometry::lerp(a, b, t, kAnimationRemSize); };
  auto fixed = [t](FixedLength a, FixedLength b) { return geometry::lerp(a, b, t, kAnimationRemSize); };
  out.margin = lerp_edges(from.margin, to.margin, length);
  out.inset = lerp_edges(from.inset, to.inset, length);
  out.padding = lerp_edges(from.padding, to.padding, definite);
  out.size = {lerp_part(from.size.width, to.size.width, length), lerp_part(from.size.height, to.size.height, length)};
  out.corner_radii = {lerp_part(from.corner_radii.top_left, to.corner_radii.top_left, fixed),
                      lerp_part(from.corner_radii.top_right, to.corner_radii.top_right, fixed),
                      lerp_part(from.corner_radii.bottom_right, to.corner_radii.bottom_right, fixed),
                      lerp_part(from.corner_radii.bottom_left, to.corner_radii.bottom_left, fixed)};
  return out;
}

// --- Debug rendering ----------------------------------------------------------------------------------

namespace {

template <class T>
std::string optional_text(const std::optional<T>& v);

// The enum's numeric value is the index, so the names must stand in enumerator order and a new
// enumerator needs its name at the same place; the lookup has no bounds check. The other name
// tables below work the same way.
std::string text_of(Display d) {
  static const char* names[] = {"Block", "Flex", "Grid", "None"};
  return names[static_cast<int>(d)];
}
std::string text_of(Visibility v) { return v == Visibility::Hidden ? "Hidden" : "Visible"; }
std::string text_of(Overflow o) { return std::string(geometry::overflow_name(o)); }
std::string text_of(Position p) { return p == Position::Absolute ? "Absolute" : "Relative"; }
std::string text_of(FlexDirection d) {
  static const char* names[] = {"Row", "Column", "RowReverse", "ColumnReverse"};
  return names[static_cast<int>(d)];
}
std::string text_of(FlexWrap w) {
  static const char* names[] = {"NoWrap", "Wrap", "WrapReverse"};
  return names[static_cast<int>(w)];
}
std::string text_of(AlignItems a) {
  static const char* names[] = {"Start", "End", "FlexStart", "FlexEnd", "Center", "Baseline", "Stretch"};
  return names[static_cast<int>(a)];
}
std::string text_of(AlignContent a) {
  static const char* names[] = {"Start",   "End",          "FlexStart",   "FlexEnd",    "Center",
                                "Stretch", "SpaceBetween", "SpaceEvenly", "SpaceAround"};
  return names[static_cast<int>(a)];
}
std::string text_of(BorderStyle b) { return b == BorderStyle::Dashed ? "Dashed" : "Solid"; }
std::string text_of(CursorStyle c) { return std::string(debug_name(c)); }
std::string text_of(bool b) { return b ? "true" : "false"; }
std::string text_of(float f) { return xstd::f32_text_dot0(f); }
std::string text_of(std::uint16_t n) { return std::to_string(n); }
std::string text_of(Hsla c) { return color::debug_string(c); }
std::string text_of(FixedLength l) { return geometry::debug_string(l); }
std::string text_of(DefiniteLength l) { return geometry::debug_string(l); }
std::string text_of(Length l) { return geometry::debug_string(l); }
std::string text_of(Pixels p) { return geometry::debug_string(p); }
std::string text_of(const ColorStop& s) { return color::debug_string(s); }
// `kind` says which number counts: Line reads p.line, Span reads p.span, and any other kind prints
// neither. A span of 2 gives "Span(2)".
std::string text_of(GridPlacement p) {
  switch (p.kind) {
    case GridPlacement::Kind::Line:
      return "Line(" + std::to_string(p.line) + ")";
    case GridPlacement::Kind::Span:
      return "Span(" + std::to_string(p.span) + ")";
    default:
      return "Auto";
  }
}
std::string text_of(const GridLocation& g) {
  return "GridLocation { row: " + text_of(g.row.start) + ".." + text_of(g.row.end) +
         ", column: " + text_of(g.column.start) + ".." + text_of(g.column.end) + " }";
}
std::string text_of(const Fill& f) {
  switch (f.index()) {
    case 0:
      return "Solid(" + text_of(std::get<Hsla>(f)) + ")";
    case 1: {
      const auto& g = std::get<LinearGradientFill>(f);
      return "LinearGradient { angle: " + text_of(g.angle) + ", from: " + text_of(g.color_stops[0]) +
             ", to: " + text_of(g.color_stops[1]) + " }";
    }
    case 2: {
      const auto& g = std::get<RadialGradientFill>(f);
      return std::string("RadialGradient { shape: ") + (g.shape == RadialShape::Circle ? "Circle" : "Eclipse") +
             ", from: " + text_of(g.color_stops[0]) + ", to: " + text_of(g.color_stops[1]) + " }";
    }
    default: {
      const auto& p = std::get<SlashPatternFill>(f);
      return "SlashPattern(" + text_of(p.height) + ", " + color::hsla_display(p.color) + ")";
    }
  }
}
std::string text_of(const BoxShadow& s) {
  return "BoxShadow { blur_radius: " + text_of(s.blur_radius) + ", color: " + text_of(s.color) +
         ", inset: " + text_of(s.inset) + ", offset: " + geometry::debug_string(s.offset) +
         ", spread_radius: " + text_of(s.spread_radius) + " }";
}
std::string text_of(const std::vector<BoxShadow>& list) {
  std::string out = "[";
  for (std::size_t i = 0; i < list.size(); ++i) out += (i ? ", " : "") + text_of(list[i]);
  return out + "]";
}
std::string text_of(const TextStyleRefinement& t) { return debug_string(t); }

// Has to follow the text_of overloads: a call in a template finds overloads for built-in types
// such as float or bool only if they are declared before the template. FieldList::field depends on
// this too.
template <class T>
std::string optional_text(const std::optional<T>& v) {
  return v ? "Some(" + text_of(*v) + ")" : "None";
}

// Builds text of the form "Name { a: 1, b: 2, .. }", where the closing ".." says that something
// was unset. out_ grows in call order, first_ chooses between a space and a comma, and any_unset_
// remembers gaps until finish().
class FieldList {
 public:
  explicit FieldList(const char* name) : out_(std::string(name) + " {") {}

  template <class Opt>
    requires requires(const Opt& v) { v.has_value(); *v; }
  // Asks only for has_value() and *, so std::optional and BoxedOptional both fit. The value is
  // printed bare, without the Some(...) that optional_text adds to geometry parts.
  void field(const char* name, const Opt& v) {
    if (!v.has_value()) {
      any_unset_ = true;
      return;
    }
    add(name, text_of(*v));
  }
  // A geometry refinement: shown when any part is set, with every part.
  void parts(const char* name, const char* type, std::initializer_list<std::pair<const char*, std::string>> items,
             bool any_set, bool all_set) {
    // A partly set refinement is both printed and counted as a gap: with only x set, y is written
    // as None and the list still ends in "..".
    if (!all_set) any_unset_ = true;
    if (!any_set) return;
    std::string text = std::string(type) + " {";
    bool first = true;
    for (const auto& [part, value] : items) {
      text += first ? " " : ", ";
      first = false;
      text += std::string(part) + ": " + value;
    }
    add(name, text + " }");
  }
  // Call it once, last, as it appends to out_. With nothing set the result is "StyleRefinement {
  // .. }"; with only visibility set to Hidden it is "StyleRefinement { visibility: Hidden, .. }";
  // with everything set there is no "..".
  std::string finish() {
    if (any_unset_) out_ += first_ ? " .." : ", ..";
    return out_ + " }";
  }

 private:
  void add(const char* name, const std::string& value) {
    out_ += first_ ? " " : ", ";
    first_ = false;
    out_ += std::string(name) + ": " + value;
  }
  std::string out_;
  bool first_ = true;
  bool any_unset_ = false;
};

template <class T>
void point_field(FieldList& list, const char* name, const PointRefinement<T>& p) {
  list.parts(name, "PointRefinement", {{"x", optional_text(p.x)}, {"y", optional_text(p.y)}}, p.x || p.y, p.x && p.y);
}
template <class T>
void size_field(FieldList& list, const char* name, const SizeRefinement<T>& s) {
  list.parts(name, "SizeRefinement", {{"width", optional_text(s.width)}, {"height", optional_text(s.height)}},
             s.width || s.height, s.width && s.height);
}
// The two flags must test the same parts that are listed, or a set side could go unshown or the
// closing ".." be missing.
template <class T>
void edges_field(FieldList& list, const char* name, const EdgesRefinement<T>& e) {
  list.parts(name, "EdgesRefinement",
             {{"top", optional_text(e.top)},
              {"right", optional_text(e.right)},
              {"bottom", optional_text(e.bottom)},
              {"left", optional_text(e.left)}},
             e.top || e.right || e.bottom || e.left, e.top && e.right && e.bottom && e.left);
}
template <class T>
void corners_field(FieldList& list, const char* name, const CornersRefinement<T>& c) {
  list.parts(name, "CornersRefinement",
             {{"top_left", optional_text(c.top_left)},
              {"top_right", optional_text(c.top_right)},
              {"bottom_right", optional_text(c.bottom_right)},
              {"bottom_left", optional_text(c.bottom_left)}},
             c.top_left || c.top_right || c.bottom_right || c.bottom_left,
             c.top_left && c.top_right && c.bottom_right && c.bottom_left);
}

}  // namespace

// The order follows overwrite_fields, with text added after box_shadow. A field not listed here
// would be neither printed nor counted towards the closing "..".
std::string debug_string(const StyleRefinement& r) {
  FieldList list("StyleRefinement");
  list.field("display", r.display);
  list.field("visibility", r.visibility);
  point_field(list, "overflow", r.overflow);
  list.field("scrollbar_width", r.scrollbar_width);
  list.field("allow_concurrent_scroll", r.allow_concurrent_scroll);
  list.field("restrict_scroll_to_axis", r.restrict_scroll_to_axis);
  list.field("position", r.position);
  edges_field(list, "inset", r.inset);
  size_field(list, "size", r.size);
  size_field(list, "min_size", r.min_size);
  size_field(list, "max_size", r.max_size);
  list.field("aspect_ratio", r.aspect_ratio);
  edges_field(list, "margin", r.margin);
  edges_field(list, "padding", r.padding);
  edges_field(list, "border_widths", r.border_widths);
  list.field("outline_width", r.outline_width);
  list.field("outline_offset", r.outline_offset);
  list.field("align_items", r.align_items);
  list.field("align_self", r.align_self);
  list.field("align_content", r.align_content);
  list.field("justify_content", r.justify_content);
  size_field(list, "gap", r.gap);
  list.field("flex_direction", r.flex_direction);
  list.field("flex_wrap", r.flex_wrap);
  list.field("flex_basis", r.flex_basis);
  list.field("flex_grow", r.flex_grow);
  list.field("flex_shrink", r.flex_shrink);
  list.field("background", r.background);
  list.field("border_color", r.border_color);
  list.field("border_style", r.border_style);
  list.field("outline_color", r.outline_color);
  corners_field(list, "corner_radii", r.corner_radii);
  list.field("box_shadow", r.box_shadow);
  list.field("text", r.text);
  list.field("mouse_cursor", r.mouse_cursor);
  list.field("opacity", r.opacity);
  list.field("grid_cols", r.grid_cols);
  list.field("grid_rows", r.grid_rows);
  list.field("grid_location", r.grid_location);
  return list.finish();
}

}  // namespace zazi
