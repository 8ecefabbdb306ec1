/*
 * Gathers text and links into a span builder and, when a span is finished, turns them into one
 * element while keeping its layout and links for the RichTextLayout. Pushed text widens one
 * running range; finish_span consumes that range and leaves a fresh builder for the pushes that
 * follow.
 */
#include "headless/components/rich_text/rich_text_component_builder.h"

#include <string>

namespace headless {

void RichTextSpans::push_text(std::string_view text, const RichTextRange& range) {
  XLOG_DEBUG(kRichTextComponentBuilderTarget, "text=" + std::string(text));
  // The first push after a finished span fixes the start and later ones move only the end: 3..5
  // and then 5..9 give 3..9.
  const RichTextIx start = current_span_range_ ? current_span_range_->start : range.start;
  current_span_range_ = RichTextRange{start, range.end};
  span_builder_.deref_mut().push_text(text);
}

void RichTextSpans::push_link(zazi::SpanLink link) { span_builder_.deref_mut().push_link(std::move(link)); }

void RichTextSpans::push_span_layout(RichTextSpanLayout layout) { span_layouts_.push_back(std::move(layout)); }

std::optional<zazi::AnyElement> RichTextSpans::finish_span() {
  zazi::SpanBuilder builder = span_builder_.replace_default();
  std::optional<zazi::SpanWithLinks> built = std::move(builder).build_with_links();
  if (!built) return std::nullopt;
  const std::optional<RichTextRange> range = std::exchange(current_span_range_, std::nullopt);
  if (!range) return std::nullopt;
  // Read before the span is moved into its element below.
  RichTextSpanLayout layout{built->span.layout, *range};
  if (xlog::enabled(xlog::Level::Debug, kRichTextComponentBuilderTarget)) {
    XLOG_DEBUG(kRichTextComponentBuilderTarget, "rich_text_span_layout=" + debug_string(layout));
  }
  span_layouts_.push_back(std::move(layout));
  for (zazi::SpanLink& link : built->links) span_links_.push_back(std::move(link));
  return zazi::into_element(std::move(built->span));
}

void warn_rich_text_component_count(std::size_t count) {
  XLOG_WARN(kRichTextComponentBuilderTarget,
            "RichTextComponentBuilder should have exactly one component, found " + std::to_string(count));
}

}  // namespace headless
