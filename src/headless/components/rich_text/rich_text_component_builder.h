#pragma once
// What one build of a rich-text element assembles: the tree of a component set's nodes (block tags
// open nodes, their ends close them) with the text spans between tags, and the lists the
// RichTextLayout is made of. C is the component set: its `Node` type and the three operations
// `push_child(Node&, AnyElement)`, `into_element(Node)` and `refine_style(Node&, callback)`.
//
// Block nodes nest at most kMaxRichTextNodeDepth deep: a tag deeper than that adds no node, and
// what it holds goes into the innermost node open, so hostile nesting cannot exhaust the stack
// the layout walks on.
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "headless/components/rich_text/rich_text_layout.h"
#include "xlog/log.h"
#include "xstd/default_option.h"
#include "zazi/elements/element.h"
#include "zazi/elements/span_builder.h"

namespace headless {

inline constexpr std::size_t kMaxRichTextNodeDepth = 128;
inline constexpr std::string_view kRichTextComponentBuilderTarget =
    "headless::components::rich_text::rich_text_component_builder";

// The text side of the builder: the span being filled and the span layouts and links gathered.
class RichTextSpans {
 public:
  void push_text(std::string_view text, const RichTextRange& range);
  void push_link(zazi::SpanLink link);
  zazi::SpanBuilder& span_builder() { return span_builder_.deref_mut(); }
  // The span made of what was pushed since the last one, its layout and links recorded; none
  // when it held no text (or had no range).
  std::optional<zazi::AnyElement> finish_span();
  void push_span_layout(RichTextSpanLayout layout);

  std::vector<RichTextSpanLayout> take_span_layouts() { return std::move(span_layouts_); }
  std::vector<zazi::SpanLink> take_span_links() { return std::move(span_links_); }

 private:
  std::optional<RichTextRange> current_span_range_;
  std::vector<RichTextSpanLayout> span_layouts_;
  std::vector<zazi::SpanLink> span_links_;
  xstd::DefaultOption<zazi::SpanBuilder> span_builder_;
};

void warn_rich_text_component_count(std::size_t count);

template <class C>
class RichTextComponentBuilder {
 public:
  using Node = typename C::Node;

  RichTextComponentBuilder(Node root, SharedString markdown, std::vector<RichTextPiece> markup_ranges,
                           std::vector<RichTextPiece> rich_text_ranges)
      : RichTextComponentBuilder(std::in_place, std::move(root), std::move(markdown),
                                 std::make_shared<const RichTextPieces>(std::move(markup_ranges)),
                                 std::make_shared<const RichTextPieces>(std::move(rich_text_ranges))) {}
  // Lists shared with an earlier build of the same markups.
  RichTextComponentBuilder(std::in_place_t, Node root, SharedString markdown,
                           std::shared_ptr<const RichTextPieces> markup_ranges,
                           std::shared_ptr<const RichTextPieces> rich_text_ranges)
      : markdown_(std::move(markdown)),
        markup_ranges_(std::move(markup_ranges)),
        rich_text_ranges_(std::move(rich_text_ranges)) {
    nodes_.push_back(std::move(root));
  }

  RichTextSpans& spans() { return spans_; }
  void push_text(std::string_view text, const RichTextRange& range) { spans_.push_text(text, range); }
  void push_link(zazi::SpanLink link) { spans_.push_link(std::move(link)); }

  void finish_span() {
    std::optional<zazi::AnyElement> span = spans_.finish_span();
    if (span && !nodes_.empty()) C::push_child(nodes_.back(), std::move(*span));
  }
  // Nodes are taken by reference: a node (a Div) is large, and every move of it costs.
  void push_child(Node&& node) {
    if (nodes_.empty()) return;
    zazi::AnyElement element = C::into_element(std::move(node));
    C::push_child(nodes_.back(), std::move(element));
  }
  // An element of the caller's as the innermost open node's next child.
  void push_element(zazi::AnyElement element) {
    if (!nodes_.empty()) C::push_child(nodes_.back(), std::move(element));
  }
  // The nodes open, the root among them (tags flattened past the depth limit count too).
  std::size_t open_nodes() const noexcept { return nodes_.size() + flattened_; }
  void push_node(Node&& node) {
    if (nodes_.size() > kMaxRichTextNodeDepth) {
      ++flattened_;
      return;
    }
    nodes_.push_back(std::move(node));
  }
  void pop_node() {
    pop_node([](zazi::AnyElement element) { return element; });
  }
  // The same with the closed node's element passed through `wrap` on its way to its parent.
  template <class Wrap>
  void pop_node(Wrap&& wrap) {
    if (flattened_ > 0) {
      --flattened_;
      return;
    }
    if (nodes_.size() <= 1) return;
    // Straight from its slot: a node (a Div) is large, and every move of it costs.
    zazi::AnyElement element = C::into_element(std::move(nodes_.back()));
    nodes_.pop_back();
    C::push_child(nodes_.back(), wrap(std::move(element)));
  }

  // The open span finished, the innermost node open becomes the element (a warning when more or
  // fewer than the root are open); the layout holds the range lists, span layouts and links.
  std::pair<zazi::AnyElement, RichTextLayout> build() && {
    finish_span();  // text after the last tag end is shown too
    if (nodes_.size() != 1) warn_rich_text_component_count(nodes_.size());
    if (nodes_.empty()) xstd::fatal("rich text components should not be empty");
    zazi::AnyElement element = C::into_element(std::move(nodes_.back()));
    nodes_.clear();
    RichTextLayout layout{std::move(markdown_),
                          std::move(markup_ranges_), std::move(rich_text_ranges_),
                          std::make_shared<const std::vector<RichTextSpanLayout>>(spans_.take_span_layouts()),
                          std::make_shared<const std::vector<zazi::SpanLink>>(spans_.take_span_links())};
    return {std::move(element), std::move(layout)};
  }

 private:
  RichTextSpans spans_;
  std::vector<Node> nodes_;
  std::size_t flattened_ = 0;  // tags past the depth limit still open
  SharedString markdown_;
  std::shared_ptr<const RichTextPieces> markup_ranges_;
  std::shared_ptr<const RichTextPieces> rich_text_ranges_;
};

}  // namespace headless
