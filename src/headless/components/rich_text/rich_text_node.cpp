/*
 * Supplies the plain nodes that rich text is built from, and three operations that let a builder
 * handle them alike. A renderer turns a tag into one alternative of the node variant; children and
 * styles can then be added in place, and turning the node into an element moves it away, so that
 * step comes last. Each operation picks its branch by the held type at compile time, and a new
 * alternative lands in the final else unless it is given a branch.
 */
#include "headless/components/rich_text/rich_text_node.h"

#include <memory>
#include <utility>

#include "zazi/elements/component.h"

namespace headless {

namespace {

// Takes the signature from the slot's own pointer type, so a callable that does not fit it fails
// to compile here. Copies of a slot share one const function, and assigning a slot anew leaves
// earlier copies on the old one.
template <class Slot, class F>
void set_render(Slot& slot, F f) {
  using Function = typename Slot::element_type;
  slot = std::make_shared<const Function>(Function(std::move(f)));
}

zazi::Div column() {
  return zazi::div().style([](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
  });
}

}  // namespace

void RichTextNodes::push_child(Node& node, zazi::AnyElement child) {
  std::visit(
      [&](auto& n) {
        using N = std::decay_t<decltype(n)>;
        // The compile-time test keeps push_back from being instantiated for these two types, so
        // they need no children member.
        if constexpr (std::is_same_v<N, CodeBlock> || std::is_same_v<N, zazi::AnyElement>) {
          // Takes no children.
        } else {
          n.children.push_back(std::move(child));
        }
      },
      node);
}

zazi::AnyElement RichTextNodes::into_element(Node&& node) {
  return std::visit(
      [](auto&& n) -> zazi::AnyElement {
        using N = std::decay_t<decltype(n)>;
        // Divs and plain elements are elements already; the other kinds are components and need
        // the wrapper. The decay strips the reference that auto&& adds, without which no
        // comparison would match.
        if constexpr (std::is_same_v<N, zazi::Div> || std::is_same_v<N, zazi::AnyElement>) {
          return zazi::into_element(std::move(n));
        } else {
          return zazi::component(std::move(n));
        }
      },
      std::move(node));
}

void RichTextNodes::refine_style(Node& node, const RichTextStyleCallback& style) {
  if (!style) return;
  std::visit(
      [&](auto& n) {
        using N = std::decay_t<decltype(n)>;
        // Each kind keeps its style in a different place. The callback edits it there, on top of
        // what the renderer has set.
        if constexpr (std::is_same_v<N, zazi::Div>) {
          (*style)(n.interactivity.base_style);
        } else if constexpr (std::is_same_v<N, List> || std::is_same_v<N, CodeBlock>) {
          (*style)(n.style);
        } else if constexpr (std::is_same_v<N, zazi::AnyElement>) {
          // A plain element has no style of its own.
        } else {
          (*style)(n.style_or_default());
        }
      },
      node);
}

RichTextRenderers<RichTextNode> plain_rich_text_renderers() {
  RichTextRenderers<RichTextNode> r;
  set_render(r.root, [](zazi::App&) -> RichTextNode { return column(); });
  set_render(r.paragraph, [](zazi::App&) -> RichTextNode { return zazi::div(); });
  // The level is ignored: a heading of level 1 and one of level 6 give the same node.
  set_render(r.heading, [](std::uint8_t, zazi::App&) -> RichTextNode { return column(); });
  set_render(r.blockquote, [](zazi::App&) -> RichTextNode { return column(); });
  // An item's content takes the row's width beside its marker, so a list inside it has room.
  set_render(r.list_item, [](zazi::App&) -> RichTextNode {
    return column().style([](zazi::StyleRefinement& s) {
      // With a basis of 0 the width comes from free space and not from the content: beside a 20 px
      // marker in a 300 px row without gaps, the item gets 280 px.
      s.flex_grow = 1.0f;
      s.flex_basis = geometry::Length(geometry::Pixels(0));
    });
  });
  set_render(r.div, [](const DivTag& tag, zazi::App&) -> RichTextNode {
    return zazi::div().style([&](zazi::StyleRefinement& s) { zazi::refine_style(s, tag.style); });
  });
  set_render(r.list, [](const ListTag& tag, zazi::App&) -> RichTextNode {
    List list;
    list.start = tag.start_ix;
    list.depth = tag.list_level;
    list.marker_kind = tag.start_ix ? kNumberedMarker : kBulletMarker;
    return list;
  });
  set_render(r.table, [](const TableTag&, zazi::App&) -> RichTextNode { return Table{}; });
  set_render(r.table_head, [](zazi::App&) -> RichTextNode { return TableHead{}; });
  set_render(r.table_row, [](const TableRowTag&, const TableTag&, zazi::App&) -> RichTextNode { return TableRow{}; });
  set_render(r.table_cell, [](const TableCellTag& cell, const TableTag& table, zazi::App&) -> RichTextNode {
    std::optional<ColumnAlignment> align;
    // A cell beyond the declared columns gets no alignment instead of reading past the end: with
    // three alignments, index 2 takes the last and index 3 stays empty.
    if (cell.column_ix < table.column_alignments.size()) align = table.column_alignments[cell.column_ix];
    return TableCell{}.column_count(table.column_alignments.size()).alignment(align);
  });
  set_render(r.code_block, [](SharedString code, const CodeBlockTag& tag, zazi::App&) -> RichTextNode {
    CodeBlock block;
    block.text = std::move(code);
    block.syntax_name = tag.syntax_name;
    block.span_layout = tag.span_layout;
    return block;
  });
  set_render(r.rule, [](zazi::App&) -> RichTextNode {
    // Only a size is set, so the line has no colour until a style gives it one.
    return zazi::div().style([](zazi::StyleRefinement& s) {
      s.size.width = geometry::fraction_length(1.0f);
      s.size.height = geometry::Length(geometry::Pixels(1));
    });
  });
  // Pictures and embedded documents are never fetched here: an empty box stands in for them.
  set_render(r.image, [](const ImageTag& tag, zazi::App&) -> RichTextNode {
    return zazi::div().style([&](zazi::StyleRefinement& s) { zazi::refine_style(s, tag.style); });
  });
  set_render(r.embed, [](const EmbedTag& tag, zazi::App&) -> RichTextNode {
    return zazi::div().style([&](zazi::StyleRefinement& s) { zazi::refine_style(s, tag.style); });
  });
  return r;
}

}  // namespace headless
