#pragma once
// The node kinds a component set of plain headless elements builds rich text from: a Div, the
// typography List, the Table elements, a CodeBlock, or a plain element that takes no children.
// RichTextNodes is the component set's part that the rich text needs of them.
#include <utility>
#include <variant>

#include "headless/components/code_block/code_block.h"
#include "headless/components/rich_text/rich_text.h"
#include "headless/components/table/table.h"
#include "headless/typography/list/list.h"
#include "zazi/elements/div.h"

namespace headless {

using RichTextNode =
    std::variant<zazi::Div, List, Table, TableHead, TableRow, TableCell, CodeBlock, zazi::AnyElement>;

struct RichTextNodes {
  using Node = RichTextNode;
  // A code block and a plain element take no children: the child is dropped.
  static void push_child(Node& node, zazi::AnyElement child);
  // Taken by reference, moved from once: a node is large.
  static zazi::AnyElement into_element(Node&& node);
  static void refine_style(Node& node, const RichTextStyleCallback& style);
};

// Each tag kind's node as the plain headless element of that kind, unstyled: paragraphs, headings,
// quotes, list items and HTML blocks are Divs (a heading and a quote stacked as columns), lists
// the typography List (numbered from the tag's start, bullets by depth otherwise), tables the
// Table elements (cells sized to their column count and aligned as the tag says), code blocks a
// CodeBlock over the tag's layout handle, a rule a Div one pixel high, images and embeds a Div
// that loads nothing. No text style renderers: texts show in the inherited style.
RichTextRenderers<RichTextNode> plain_rich_text_renderers();

}  // namespace headless

XSTD_TYPE_NAME(headless::RichTextNodes, "headless::components::rich_text::rich_text_node::RichTextNodes");
