#pragma once
// Composes one Span from pieces of text, each with its own style: explicit span styles, or the style
// a stack of text-style refinements describes (pushed and popped the way markup opens and closes
// tags), plus links over byte ranges. Only concatenation and run recording happen here; the runs
// are resolved against the window's text style when the Span lays out.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xstd/default_option.h"
#include "zazi/elements/span.h"

namespace zazi {

struct SpanLink {
  xstd::SharedString url;
  std::pair<std::size_t, std::size_t> utf8_range;  // half-open byte range of the text
  friend bool operator==(const SpanLink&, const SpanLink&) = default;
};

// "SpanLink { url: …, utf8_range: a..b }".
std::string debug_string(const SpanLink& link);

struct SpanWithLinks {
  Span span;
  std::vector<SpanLink> links;
};

class SpanBuilder {
 public:
  SpanBuilder() = default;

  // Appends the text as one run in `style` (none: the base text style).
  SpanBuilder& push(std::string_view text, std::optional<SpanStyle> style);
  SpanBuilder&& with(std::string_view text, std::optional<SpanStyle> style) && {
    push(text, std::move(style));
    return std::move(*this);
  }
  // Appends the text as one run in the style the refinement stack's top describes.
  SpanBuilder& push_text(std::string_view text);
  // Opens a style level: the top merged with the refinement.
  SpanBuilder& push_text_style(const TextStyleRefinement& refinement);
  // Closes the innermost level; nothing when none is open.
  SpanBuilder& pop_text_style();
  SpanBuilder& push_link(SpanLink link);
  // An inline element standing at the current end of the text.
  SpanBuilder& push_element(AnyElement element);

  const std::string& text() const noexcept { return text_; }
  const std::vector<SpanStyleRun>& runs() const noexcept { return runs_; }

  Span build() &&;
  // Nothing for an empty text; inline elements do not reach the Span in this form.
  std::optional<SpanWithLinks> build_with_links() &&;

 private:
  std::string text_;
  std::vector<SpanStyleRun> runs_;
  std::vector<TextStyleRefinement> style_stack_;
  std::optional<std::vector<InlineChild>> children_;
  xstd::DefaultOption<std::vector<SpanLink>> links_;
};

}  // namespace zazi
