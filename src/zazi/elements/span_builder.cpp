/*
 * Text, runs, links and inline children grow side by side, and an rvalue-only build moves them
 * into a Span. Text and runs change together in push alone, so the run lengths add up to the
 * text's size in bytes. push_text takes its style from the refinement stack and ends in push; push
 * with an explicit style never looks at the stack.
 */
#include "zazi/elements/span_builder.h"

#include "xlog/log.h"

namespace zazi {

namespace {
// Lengths only, never the text.
constexpr std::string_view kTarget = "zazi::components::span::span_builder";
}  // namespace

std::string debug_string(const SpanLink& link) {
  return "SpanLink { url: \"" + link.url.str() + "\", utf8_range: " + std::to_string(link.utf8_range.first) + ".." +
         std::to_string(link.utf8_range.second) + " }";
}

SpanBuilder& SpanBuilder::push(std::string_view text, std::optional<SpanStyle> style) {
  text_ += text;
  runs_.push_back(SpanStyleRun{text.size(), std::move(style)});
  return *this;
}

SpanBuilder& SpanBuilder::push_text(std::string_view text) {
  std::optional<SpanStyle> style;
  if (!style_stack_.empty()) style = span_style_from_refinement(style_stack_.back());
  push(text, std::move(style));
  XLOG_DEBUG(kTarget, "text_len=" + std::to_string(text.size()) + ", span_style_run=" + debug_string(runs_.back()));
  return *this;
}

// Each level stores the whole merged style, so push_text reads just the top and a pop brings the
// outer style back. Red followed by weight 700 leaves a top holding both; popping it leaves red.
SpanBuilder& SpanBuilder::push_text_style(const TextStyleRefinement& refinement) {
  XLOG_DEBUG(kTarget, "text_style=" + debug_string(refinement));
  TextStyleRefinement top = style_stack_.empty() ? TextStyleRefinement{} : style_stack_.back();
  merge_text_style_refinement(top, refinement);
  style_stack_.push_back(std::move(top));
  return *this;
}

SpanBuilder& SpanBuilder::pop_text_style() {
  if (!style_stack_.empty()) style_stack_.pop_back();
  return *this;
}

// The range is stored without comparing it to the text, so a link may come before the text it
// covers.
SpanBuilder& SpanBuilder::push_link(SpanLink link) {
  links_.deref_mut().push_back(std::move(link));
  return *this;
}

// The child takes the byte length so far: after "ab" it stands at 2, ahead of whatever is pushed
// next.
SpanBuilder& SpanBuilder::push_element(AnyElement element) {
  if (!children_) children_.emplace();
  children_->push_back(InlineChild{std::move(element), text_.size()});
  return *this;
}

Span SpanBuilder::build() && {
  XLOG_DEBUG(kTarget, "text_len=" + std::to_string(text_.size()));
  Span span(xstd::SharedString(std::move(text_)));
  span.runs = std::move(runs_);
  span.children = std::move(children_);
  return span;
}

std::optional<SpanWithLinks> SpanBuilder::build_with_links() && {
  XLOG_DEBUG(kTarget, "text_len=" + std::to_string(text_.size()));
  if (text_.empty()) return std::nullopt;
  std::vector<SpanLink> links = links_.take();
  Span span(xstd::SharedString(std::move(text_)));
  span.runs = std::move(runs_);
  return SpanWithLinks{std::move(span), std::move(links)};
}

}  // namespace zazi
