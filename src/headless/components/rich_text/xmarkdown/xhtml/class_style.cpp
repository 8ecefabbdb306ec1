/*
 * Turns the text of a class attribute into style values by searching it for a fixed set of
 * utility-style patterns. The style function runs one pass per pattern, and each pass writes its
 * own fields, so text that matches nothing leaves the defaults in place. Within a pass matches are
 * applied left to right, so the last one wins. Image fitting is a separate single search. Both
 * functions share one table of compiled patterns, addressed by position.
 */
#include "headless/components/rich_text/xmarkdown/xhtml/class_style.h"

#include <charconv>
#include <string>

#include <re2/re2.h>

#include "xstd/fatal.h"

namespace headless {

namespace {

// Compiled on first use, once per process (function statics are initialised under a guard), and
// only searched afterwards.
const RE2& pattern(int which) {
  // Callers pass positions in this table as bare numbers (0 to 8, unchecked), so inserting or
  // reordering entries means renumbering every call.
  static const char* const kPatterns[] = {
      "(relative|absolute)",
      "(flex|grid|block)",
      "rounded-(sm|md|lg|xl)",
      "items-(center|start|end|baseline)",
      R"(gap-(\d+))",
      R"(p-(\d+))",
      "border-(1|2|3)",
      R"((w|h|min-w|min-h|max-w|max-h)-\[(\d+(?:\.\d+)?)(px|rem|%)\])",
      R"(\bobject-(contain|cover|fill|none|scale-down)\b)",
  };
  static const auto compiled = [] {
    // RE2 objects can be neither copied nor moved, hence the pointers, which let the vector grow.
    std::vector<std::unique_ptr<RE2>> out;
    for (const char* p : kPatterns) {
      auto re = std::make_unique<RE2>(p);
      if (!re->ok()) xstd::fatal(std::string("class pattern should compile: ") + p);
      out.push_back(std::move(re));
    }
    return out;
  }();
  return *compiled[static_cast<std::size_t>(which)];
}

// f(groups) for every non-overlapping match, left to right.
template <int N, class F>
void each_match(int which, std::string_view text, F&& f) {
  // N must not exceed the number of capture groups in the pattern, or RE2 reports no match. The
  // captured views point into text, so f must not keep them beyond its lifetime.
  re2::StringPiece input(text.data(), text.size());
  re2::StringPiece groups[N];
  RE2::Arg args[N];
  const RE2::Arg* argp[N];
  for (int i = 0; i < N; ++i) {
    args[i] = &groups[i];
    argp[i] = &args[i];
  }
  while (!input.empty()) {
    const char* before = input.data();
    if (!RE2::FindAndConsumeN(&input, pattern(which), argp, N)) break;
    std::string_view g[N];
    for (int i = 0; i < N; ++i) g[i] = std::string_view(groups[i].data(), groups[i].size());
    f(g);
    if (input.data() == before) {  // an empty match cannot happen with these patterns; never loop
      input.remove_prefix(1);
    }
  }
}

// One step is a quarter rem, for 1 to 4 only. The patterns capture the whole run of digits, so
// "gap-12" arrives as "12", gets nullopt and leaves the gap unset.
std::optional<float> step_rems(std::string_view digits) {
  if (digits == "1") return 0.25f;
  if (digits == "2") return 0.5f;
  if (digits == "3") return 0.75f;
  if (digits == "4") return 1.0f;
  return std::nullopt;
}

// Needs no terminating null, which matters because s is a slice of the class text. Trailing
// characters or an out-of-range number give 0.
float parse_float(std::string_view s) {
  float v = 0.0f;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size()) return 0.0f;
  return v;
}

}  // namespace

zazi::StyleRefinement style_from_class(const std::optional<xstd::SharedString>& class_name) {
  zazi::StyleRefinement s;
  if (!class_name) return s;
  const std::string_view c = class_name->view();
  each_match<1>(0, c, [&](std::string_view* g) {
    s.position = g[0] == "relative" ? zazi::Position::Relative : zazi::Position::Absolute;
  });
  each_match<1>(1, c, [&](std::string_view* g) {
    s.display = g[0] == "block" ? zazi::Display::Block : g[0] == "flex" ? zazi::Display::Flex : zazi::Display::Grid;
  });
  each_match<1>(2, c, [&](std::string_view* g) {
    // The pattern admits four sizes, so the last branch is xl.
    const float r = g[0] == "sm" ? 0.25f : g[0] == "md" ? 0.375f : g[0] == "lg" ? 0.5f : 0.75f;
    const geometry::FixedLength l{geometry::Rems(r)};
    s.corner_radii = {l, l, l, l};
  });
  each_match<1>(3, c, [&](std::string_view* g) {
    s.align_items = g[0] == "center"  ? zazi::AlignItems::Center
                    : g[0] == "start" ? zazi::AlignItems::FlexStart
                    : g[0] == "end"   ? zazi::AlignItems::FlexEnd
                                      : zazi::AlignItems::Baseline;
  });
  each_match<1>(4, c, [&](std::string_view* g) {
    if (auto r = step_rems(g[0])) s.gap = {geometry::DefiniteLength(geometry::Rems(*r)), geometry::DefiniteLength(geometry::Rems(*r))};
  });
  each_match<1>(5, c, [&](std::string_view* g) {
    if (auto r = step_rems(g[0])) {
      const geometry::DefiniteLength l{geometry::Rems(*r)};
      s.padding = {l, l, l, l};
    }
  });
  each_match<1>(6, c, [&](std::string_view* g) {
    // The capture is a single digit from 1 to 3, so "border-2" gives '2' - '0' = 2 pixels.
    const geometry::FixedLength l{geometry::Pixels(static_cast<float>(g[0][0] - '0'))};
    s.border_widths = {l, l, l, l};
  });
  each_match<3>(7, c, [&](std::string_view* g) {
    const float v = parse_float(g[1]);
    // Percentages become fractions: "w-[50%]" captures "w", "50" and "%" and yields 0.5.
    const geometry::Length length = g[2] == "px"    ? geometry::Length(geometry::Pixels(v))
                                    : g[2] == "rem" ? geometry::Length(geometry::Rems(v))
                                                    : geometry::fraction_length(v / 100.0f);
    // RE2 takes the leftmost match, so "min-w-[10px]" captures "min-w", not the "w" inside it.
    const std::string_view p = g[0];
    if (p == "w") s.size.width = length;
    else if (p == "h") s.size.height = length;
    else if (p == "min-w") s.min_size.width = length;
    else if (p == "min-h") s.min_size.height = length;
    else if (p == "max-w") s.max_size.width = length;
    else s.max_size.height = length;
  });
  return s;
}

zazi::ImageStyle image_style_from_class(const std::optional<xstd::SharedString>& class_name) {
  zazi::ImageStyle style;
  if (!class_name) return style;
  const std::string_view c = class_name->view();
  re2::StringPiece fit;
  // Takes the first match only, so "object-cover object-fill" gives Cover, whereas the passes
  // above keep the last.
  if (RE2::PartialMatch(re2::StringPiece(c.data(), c.size()), pattern(8), &fit)) {
    const std::string_view f(fit.data(), fit.size());
    style.object_fit = f == "fill"       ? zazi::ObjectFit::Fill
                       : f == "contain"  ? zazi::ObjectFit::Contain
                       : f == "cover"    ? zazi::ObjectFit::Cover
                       : f == "scale-down" ? zazi::ObjectFit::ScaleDown
                                         : zazi::ObjectFit::None;
  }
  return style;
}

}  // namespace headless
