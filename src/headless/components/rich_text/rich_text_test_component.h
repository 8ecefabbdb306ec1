/*
 * Starts from the plain renderer set and replaces slots one by one. Paragraphs, lists, table cells
 * and code blocks wrap the plain renderer: the old slot is copied, called, and the style of its
 * node edited. Headings, quotes, tables, rules and images are built afresh, so nothing of their
 * plain renderers carries over. The inline slots, which the plain set leaves unfilled, return text
 * refinements, and slots not named here keep their plain renderer.
 */
#pragma once
// For tests and benchmarks: the plain nodes in fixed test styles, so that every kind of block can
// be told apart in a frame — headings large and bold, paragraphs spaced, quotes ruled on the left,
// code in the code font on a tinted ground, tables ruled, links blue and underlined, a grey box in
// place of a picture.
#include <memory>

#include "headless/components/rich_text/rich_text_node.h"

namespace headless::test {

using geometry::Length;
using geometry::Pixels;

// The parts are hue, saturation, lightness and alpha as fractions of 1: saturation 0 makes this a
// grey, and the link's hue of 0.6 is 216 degrees, a blue.
inline const zazi::Hsla kRichTextRule{0.0f, 0.0f, 0.75f, 1.0f};
inline const zazi::Hsla kRichTextLink{0.6f, 0.8f, 0.45f, 1.0f};

// The same helper in the plain renderers' source has internal linkage and cannot be reached from
// here.
template <class Slot, class F>
void set_rich_text_render(Slot& slot, F f) {
  using Function = typename Slot::element_type;
  slot = std::make_shared<const Function>(Function(std::move(f)));
}

// Sets the bottom margin alone, replacing any earlier value, so blocks are spaced by what follows
// them.
inline void spaced(zazi::StyleRefinement& s, float bottom = 8) { s.margin.bottom = Length(Pixels(bottom)); }

inline RichTextRenderers<RichTextNode> test_rich_text_renderers() {
  RichTextRenderers<RichTextNode> r = plain_rich_text_renderers();
  // Throws std::bad_variant_access when the node is not a Div, so the plain paragraph must stay
  // one. The reference points into the node passed in and lasts no longer than it.
  auto div_node = [](RichTextNode& n) -> zazi::StyleRefinement& { return std::get<zazi::Div>(n).interactivity.base_style; };
  // The pointer is copied before the slot is overwritten. The copy keeps the plain function alive
  // inside the new lambda; calling through the slot itself would reach the replacement.
  auto paragraph = r.paragraph;
  set_rich_text_render(r.paragraph, [=](zazi::App& app) {
    RichTextNode n = (*paragraph)(app);
    spaced(div_node(n));
    return n;
  });
  set_rich_text_render(r.heading, [](std::uint8_t level, zazi::App&) -> RichTextNode {
    return zazi::div().style([&](zazi::StyleRefinement& s) {
      spaced(s, 6);
      zazi::TextStyleRefinement text;
      // Levels 0 and 1 give 24 px, level 2 gives 20 px, and 3 and deeper share 16 px.
      text.font_size = zazi::FixedLength(Pixels(level <= 1 ? 24.0f : level == 2 ? 20.0f : 16.0f));
      text.font_weight = zazi::FontWeight{700};
      s.text = text;
    });
  });
  set_rich_text_render(r.blockquote, [](zazi::App&) -> RichTextNode {
    return zazi::div().style([](zazi::StyleRefinement& s) {
      // The plain quote renderer is not called, so the column layout has to be set again here.
      s.display = zazi::Display::Flex;
      s.flex_direction = zazi::FlexDirection::Column;
      s.border_widths.left = zazi::FixedLength(Pixels(3));
      s.border_color = kRichTextRule;
      s.padding.left = zazi::DefiniteLength(Pixels(8));
      spaced(s);
    });
  });
  auto list = r.list;
  set_rich_text_render(r.list, [=](const ListTag& tag, zazi::App& app) {
    RichTextNode n = (*list)(tag, app);
    // Only the outermost list is spaced. A list nested in it has level 1 or more and adds no
    // margin of its own, so the gaps do not add up where both end.
    if (tag.list_level == 0) spaced(std::get<List>(n).style);
    return n;
  });
  set_rich_text_render(r.table, [](const TableTag&, zazi::App&) -> RichTextNode {
    Table table;
    zazi::StyleRefinement& s = table.style_or_default();
    // The table draws its top and left edges and each cell its right and bottom ones, so
    // neighbours share a single 1 px line: a row of two cells shows three upright lines, not four.
    s.border_widths.top = s.border_widths.left = zazi::FixedLength(Pixels(1));
    s.border_color = kRichTextRule;
    spaced(s);
    return table;
  });
  auto cell = r.table_cell;
  set_rich_text_render(r.table_cell, [=](const TableCellTag& tag, const TableTag& table, zazi::App& app) {
    // The plain renderer runs first because it sets the column count and alignment, which a fresh
    // TableCell would lack.
    RichTextNode n = (*cell)(tag, table, app);
    zazi::StyleRefinement& s = std::get<TableCell>(n).style_or_default();
    s.padding.left = s.padding.right = zazi::DefiniteLength(Pixels(4));
    s.border_widths.right = s.border_widths.bottom = zazi::FixedLength(Pixels(1));
    s.border_color = kRichTextRule;
    return n;
  });
  auto code_block = r.code_block;
  set_rich_text_render(r.code_block, [=](SharedString code, const CodeBlockTag& tag, zazi::App& app) {
    // Text, syntax name and layout handle come from the plain renderer; only styles are changed
    // below.
    RichTextNode n = (*code_block)(std::move(code), tag, app);
    CodeBlock& block = std::get<CodeBlock>(n);
    spaced(block.style);
    zazi::StyleRefinement body;
    body.padding.left = body.padding.right = body.padding.top = body.padding.bottom = zazi::DefiniteLength(Pixels(6));
    block.body_style = body;
    zazi::StyleRefinement header;
    zazi::TextStyleRefinement small;
    small.font_size = zazi::FixedLength(Pixels(11));
    header.text = small;
    block.header_style = header;
    return n;
  });
  set_rich_text_render(r.rule, [](zazi::App&) -> RichTextNode {
    return zazi::div().style([](zazi::StyleRefinement& s) {
      s.size.width = geometry::fraction_length(1.0f);
      s.size.height = Length(Pixels(1));
      s.background = zazi::Fill(kRichTextRule);
      spaced(s);
    });
  });
  set_rich_text_render(r.image, [](const ImageTag& tag, zazi::App&) -> RichTextNode {
    return zazi::div().style([&](zazi::StyleRefinement& s) {
      s.size.width = Length(Pixels(40));
      s.size.height = Length(Pixels(30));
      s.background = zazi::Fill(kRichTextRule);
      // Applied last, so the tag's style lies over the 40 by 30 default box and not under it.
      zazi::refine_style(s, tag.style);
    });
  });
  // Each inline renderer fills in just the fields its mark changes and leaves the rest unset.
  set_rich_text_render(r.code, [](SharedString, zazi::App&) {
    zazi::TextStyleRefinement t;
    t.font_family = xstd::SharedString::from_static("Lilex");
    t.background_color = zazi::Hsla{0.0f, 0.0f, 0.92f, 1.0f};
    return t;
  });
  set_rich_text_render(r.link, [](zazi::App&) {
    zazi::TextStyleRefinement t;
    t.color = kRichTextLink;
    t.underline = zazi::UnderlineStyle{Pixels(1), kRichTextLink, false};
    return t;
  });
  set_rich_text_render(r.strikethrough, [](zazi::App&) {
    zazi::TextStyleRefinement t;
    t.strikethrough = zazi::StrikethroughStyle{Pixels(1), std::nullopt};
    return t;
  });
  set_rich_text_render(r.emphasis, [](zazi::App&) {
    zazi::TextStyleRefinement t;
    t.font_style = zazi::FontStyle::Italic;
    return t;
  });
  set_rich_text_render(r.strong, [](zazi::App&) {
    zazi::TextStyleRefinement t;
    t.font_weight = zazi::FontWeight{700};
    return t;
  });
  return r;
}

}  // namespace headless::test
