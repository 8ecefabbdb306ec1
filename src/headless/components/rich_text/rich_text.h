#pragma once
// RichText: one markdown text shown as selectable rich text through a component set's renderers.
// The set decides what a paragraph, heading, list, table, quote or code block looks like; the
// rich text decides the structure, the text spans, the mapping between screen, rich text and
// source, selection, links and copying.
//
// Every frame the element walks the markup list once: block tags open nodes, their ends close
// them, texts go into spans with a stack of text styles, rules and embeds are leaves. The same
// walk makes the frame's RichTextLayout, which the pointer handling and the two copy actions
// (rich_text::Copy, the markdown source; rich_text::CopyRichText, the displayed text) read.
//
// C is the component set: `using Node = …;` and `static void push_child(Node&, zazi::AnyElement)`,
// `static zazi::AnyElement into_element(Node)`, `static void refine_style(Node&, const
// RichTextStyleCallback&)` (node kinds without a style ignore it). The headless set over plain
// nodes is rich_text_node.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "headless/components/rich_text/rich_text_component_builder.h"
#include "headless/components/rich_text/rich_text_layout.h"
#include "headless/components/rich_text/rich_text_markup.h"
#include "headless/components/rich_text/xmarkdown/markdown.h"
#include "xlog/log.h"
#include "xstd/cell.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/elements/div.h"
#include "zazi/input/focus.h"
#include "zazi/window/window_focus.h"
#include "zizurez/xtext/text_selection.h"

namespace headless {

inline constexpr std::string_view kRichTextElementTarget = "headless::components::rich_text::rich_text_element";

using RichTextStyleCallback = std::shared_ptr<const std::function<void(zazi::StyleRefinement&)>>;
using RichTextLinkClick = std::shared_ptr<const std::function<void(SharedString url, zazi::Window&, zazi::App&)>>;

struct RichTextState {
  SharedString markdown;
  RichTextMarkups rich_text_markups;  // beside the text: a streamed delta sets both
  zizurez::TextSelection selection;  // over rich-text indices
  std::optional<std::uint64_t> autoscroll_utf8_ix;
  std::optional<zazi::SpanLink> pressed_link;
  zazi::FocusHandle focus_handle;
  RichTextStyleCallback style;  // applied to the root node's style
  RichTextLinkClick on_link_click;  // replaces opening the link's url
  bool selectable = false;
};

using RichTextStateCell = std::shared_ptr<xstd::RefCell<RichTextState>>;

template <class Node>
struct RichTextRenderers {
  template <class... A>
  using Render = std::shared_ptr<const std::function<Node(A..., zazi::App&)>>;
  template <class... A>
  using StyleRender = std::shared_ptr<const std::function<zazi::TextStyleRefinement(A..., zazi::App&)>>;

  Render<> root;
  Render<const DivTag&> div;
  Render<const ImageTag&> image;
  Render<const EmbedTag&> embed;
  Render<> paragraph;
  Render<> blockquote;
  Render<SharedString, const CodeBlockTag&> code_block;  // the code text, the tag
  Render<const TableTag&> table;
  Render<> table_head;
  Render<const TableRowTag&, const TableTag&> table_row;
  Render<const TableCellTag&, const TableTag&> table_cell;
  StyleRender<SharedString> code;
  StyleRender<> link;
  StyleRender<> strikethrough;
  StyleRender<> emphasis;
  StyleRender<> strong;
  Render<std::uint8_t> heading;
  Render<const ListTag&> list;
  Render<> list_item;
  Render<> rule;
};

template <class C>
struct RichText {
  using Node = typename C::Node;
  RichTextStateCell state;
  std::shared_ptr<xstd::RefCell<RichTextRenderers<Node>>> renderers;
  // Converts a text that grows from where the last one stopped changing.
  std::shared_ptr<MarkdownConversion> conversion = std::make_shared<MarkdownConversion>();

  zazi::Div render(zazi::Window& window, zazi::Context<RichText>& cx);
};

// Not selectable, no selection, link handler or style callback.
RichTextState new_rich_text_state(zazi::App& app, SharedString markdown, RichTextMarkups markups);

template <class C>
zazi::Entity<RichText<C>> new_rich_text(zazi::App& app, SharedString markdown, RichTextMarkups markups,
                                        RichTextRenderers<typename C::Node> renderers) {
  return app.new_entity<RichText<C>>([&](zazi::Context<RichText<C>>&) {
    return RichText<C>{std::make_shared<xstd::RefCell<RichTextState>>(
                           new_rich_text_state(app, std::move(markdown), std::move(markups))),
                       std::make_shared<xstd::RefCell<RichTextRenderers<typename C::Node>>>(std::move(renderers))};
  });
}

template <class C>
SharedString rich_text_markdown(const RichText<C>& rich_text) {
  return rich_text.state->borrow()->markdown;
}

// Replaces both together (the caller converted the text).
void rich_text_state_set_markdown(RichTextState& state, SharedString markdown, RichTextMarkups markups);

template <class C>
void rich_text_set_markdown_and_markups(RichText<C>& rich_text, SharedString markdown, RichTextMarkups markups) {
  rich_text_state_set_markdown(*rich_text.state->borrow_mut(), std::move(markdown), std::move(markups));
}

// Converts and stores `markdown` when it differs from the text shown; a text that extends the one
// before converts only from its last block. Answers whether it changed.
template <class C>
bool rich_text_set_markdown(RichText<C>& rich_text, const SharedString& markdown) {
  if (rich_text.state->borrow()->markdown == markdown) return false;
  const RichTextMarkups& markups = rich_text.conversion->convert(markdown);
  auto state = rich_text.state->borrow_mut();
  // Assigned from the caller's text: a longer view of the buffer shown moves no reference count.
  state->markdown = markdown;
  // Assigned, not copied and moved: a list that shares the one shown touches nothing else.
  state->rich_text_markups = markups;
  return true;
}

template <class C>
void rich_text_set_embed_renderer(RichText<C>& rich_text,
                                  typename RichTextRenderers<typename C::Node>::template Render<const EmbedTag&> render) {
  rich_text.renderers->borrow_mut()->embed = std::move(render);
}

// ---- the element's phases outside the build (rich_text.cpp) ---------------------------------------
// After the child's prepaint: the selection takes the element's bounds and its ends' positions
// from the layout, then a pending autoscroll is requested.
void rich_text_prepaint(const RichTextStateCell& state, const RichTextLayout& layout,
                        geometry::Bounds<geometry::Pixels> bounds, zazi::Window& window);
// The copy actions under the key context "RichText", the mouse listeners and the link cursor.
void rich_text_paint_listeners(const RichTextStateCell& state, const RichTextLayout& layout,
                               const zazi::Hitbox& hitbox, zazi::EntityId entity, zazi::Window& window);
void rich_text_paint_selection(const RichTextStateCell& state, zazi::Window& window);
// The code text of a block: its source (or the parser's text) less a last line feed.
SharedString rich_text_code_block_text(const CodeBlockTag& tag, std::string_view markdown);
// The displayed text of a text or code markup.
std::string_view rich_text_shown(const std::optional<SharedString>& text, const RichTextRange& range,
                                 std::string_view markdown);

// The tree and layout of one build.
template <class C>
std::pair<zazi::AnyElement, RichTextLayout> build_rich_text(const RichTextStateCell& state_cell,
                                                            const RichTextRenderers<typename C::Node>& r,
                                                            zazi::App& app) {
  SharedString markdown;
  RichTextMarkups markups;
  RichTextStyleCallback style;
  {
    auto state = state_cell->borrow();
    markdown = state->markdown;
    markups = state->rich_text_markups;
    style = state->style;
  }
  if (!r.root) xstd::fatal("rich text components should not be empty");
  typename C::Node root = (*r.root)(app);
  if (style) C::refine_style(root, style);

  const std::string_view source = markdown.view();
  RichTextComponentBuilder<C> builder(std::move(root), markdown, rich_text_markup_ranges(markups),
                                      rich_text_text_ranges(markups, source));
  if (xlog::enabled(xlog::Level::Debug, kRichTextElementTarget)) {
    XLOG_DEBUG(kRichTextElementTarget, "rich_text_markups=" + debug_string(markups));
  }

  TableTag table;
  auto push_break = [&](RichTextIx p) { builder.push_text("\n", {p, {p.utf8_ix + 1, p.rich_text_ix + 1}}); };
  auto open = [&](const auto& render, auto&&... args) {
    if (render) builder.push_node((*render)(args..., app));
  };
  auto close = [&](const auto& render) {
    if (render) builder.pop_node();
  };
  markups.for_each([&](const RichTextMarkup& m) {
    if (const auto* t = std::get_if<markup::Text>(&m)) {
      builder.push_text(rich_text_shown(t->text, t->rich_text_range, source), t->rich_text_range);
    } else if (const auto* soft = std::get_if<markup::SoftBreak>(&m)) {
      push_break(soft->at);
    } else if (const auto* hard = std::get_if<markup::HardBreak>(&m)) {
      push_break(hard->at);
    } else if (std::holds_alternative<markup::Rule>(m)) {
      if (r.rule) builder.push_child((*r.rule)(app));
    } else if (const auto* tag = std::get_if<RichTextTag>(&m)) {
      builder.finish_span();
      switch (tag->kind) {
        case RichTextTagKind::Heading: open(r.heading, tag->heading()->heading_level); break;
        case RichTextTagKind::Paragraph: open(r.paragraph); break;
        case RichTextTagKind::Blockquote: open(r.blockquote); break;
        case RichTextTagKind::ListItem: open(r.list_item); break;
        case RichTextTagKind::TableHead: open(r.table_head); break;
        case RichTextTagKind::CodeBlock:
          if (r.code_block) {
            const CodeBlockTag& block = *tag->code_block();
            builder.push_node((*r.code_block)(rich_text_code_block_text(block, source), block, app));
            // An empty block has no text to hit, and its (0, 0) range would break the order.
            if (block.text_rich_text_range.start.utf8_ix != 0) {
              builder.spans().push_span_layout({block.span_layout, block.text_rich_text_range});
            }
          }
          break;
        case RichTextTagKind::List: open(r.list, *tag->list()); break;
        case RichTextTagKind::Table:
          if (r.table) {
            table = *tag->table();
            builder.push_node((*r.table)(table, app));
          }
          break;
        case RichTextTagKind::TableRow: open(r.table_row, std::get<TableRowTag>(tag->payload), table); break;
        case RichTextTagKind::TableCell: open(r.table_cell, std::get<TableCellTag>(tag->payload), table); break;
        case RichTextTagKind::Div: open(r.div, *tag->div()); break;
        case RichTextTagKind::Image: open(r.image, *tag->image()); break;
        case RichTextTagKind::Embed:
          if (r.embed) builder.push_child((*r.embed)(*tag->embed(), app));
          break;
        default: break;
      }
    } else if (const auto* end = std::get_if<RichTextTagEnd>(&m)) {
      builder.finish_span();
      switch (end->kind) {
        case RichTextTagKind::Heading: close(r.heading); break;
        case RichTextTagKind::Paragraph: close(r.paragraph); break;
        case RichTextTagKind::Blockquote: close(r.blockquote); break;
        case RichTextTagKind::CodeBlock: close(r.code_block); break;
        case RichTextTagKind::List: close(r.list); break;
        case RichTextTagKind::ListItem: close(r.list_item); break;
        case RichTextTagKind::Table: close(r.table); break;
        case RichTextTagKind::TableHead: close(r.table_head); break;
        case RichTextTagKind::TableRow: close(r.table_row); break;
        case RichTextTagKind::TableCell: close(r.table_cell); break;
        case RichTextTagKind::Div: close(r.div); break;
        case RichTextTagKind::Image: close(r.image); break;
        default: break;
      }
    } else if (const auto* span = std::get_if<RichTextSpan>(&m)) {
      zazi::SpanBuilder& spans = builder.spans().span_builder();
      switch (span->kind) {
        case RichTextSpanKind::Emphasis:
          if (r.emphasis) spans.push_text_style((*r.emphasis)(app));
          break;
        case RichTextSpanKind::Strong:
          if (r.strong) spans.push_text_style((*r.strong)(app));
          break;
        case RichTextSpanKind::Strikethrough:
          if (r.strikethrough) spans.push_text_style((*r.strikethrough)(app));
          break;
        case RichTextSpanKind::Link:
          if (r.link) {
            spans.push_text_style((*r.link)(app));
            const LinkTag& link = *span->link();
            builder.push_link({link.url, {link.utf8_range.start, link.utf8_range.end}});
          }
          break;
        case RichTextSpanKind::Code:
          if (r.code) {
            const RichTextSpan::Code& code = *span->code();
            const std::string_view t = rich_text_shown(code.text, code.rich_text_range, source);
            spans.push_text_style((*r.code)(SharedString(t), app));
            builder.push_text(t, code.rich_text_range);
            builder.spans().span_builder().pop_text_style();
          }
          break;
      }
    } else if (const auto* span_end = std::get_if<RichTextSpanEnd>(&m)) {
      const bool styled = (span_end->kind == RichTextSpanKind::Emphasis && r.emphasis) ||
                          (span_end->kind == RichTextSpanKind::Strong && r.strong) ||
                          (span_end->kind == RichTextSpanKind::Strikethrough && r.strikethrough) ||
                          (span_end->kind == RichTextSpanKind::Link && r.link);
      if (styled) builder.spans().span_builder().pop_text_style();
    }
  });
  return std::move(builder).build();
}

// The element a RichText view renders: built anew in every request_layout.
template <class C>
struct RichTextElement {
  struct Built {
    zazi::AnyElement child;
    RichTextLayout layout;
  };
  using RequestLayoutState = Built;
  using PrepaintState = zazi::Hitbox;

  RichTextStateCell state;
  std::shared_ptr<xstd::RefCell<RichTextRenderers<typename C::Node>>> renderers;
  zazi::EntityId entity;

  std::optional<zazi::ElementId> id() const { return std::nullopt; }

  std::pair<zazi::LayoutId, Built> request_layout(const std::optional<zazi::UniqueElementId>&, zazi::Window& window,
                                                  zazi::App& app) {
    // The renderers are copied out so that none of them runs with the cell borrowed.
    const RichTextRenderers<typename C::Node> r = *renderers->borrow();
    auto [child, layout] = build_rich_text<C>(state, r, app);
    const zazi::LayoutId child_id = child.request_layout(window, app);
    const zazi::LayoutId id = window.request_layout(zazi::style_default(), std::span(&child_id, 1));
    return {id, Built{std::move(child), std::move(layout)}};
  }
  zazi::Hitbox prepaint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels> bounds,
                        Built& built, zazi::Window& window, zazi::App& app) {
    zazi::Hitbox hitbox = window.insert_hitbox(bounds);
    zazi::window_make_focusable(window, state->borrow()->focus_handle.id());
    built.child.prepaint(window, app);
    rich_text_prepaint(state, built.layout, bounds, window);
    return hitbox;
  }
  void paint(const std::optional<zazi::UniqueElementId>&, geometry::Bounds<geometry::Pixels>, Built& built,
             zazi::Hitbox& hitbox, zazi::Window& window, zazi::App& app) {
    rich_text_paint_listeners(state, built.layout, hitbox, entity, window);
    built.child.paint(window, app);
    rich_text_paint_selection(state, window);
  }
};

template <class C>
zazi::Div RichText<C>::render(zazi::Window&, zazi::Context<RichText>& cx) {
  return zazi::div().child(RichTextElement<C>{state, renderers, cx.entity_id()});
}

}  // namespace headless

template <class C>
struct xstd::TypeName<headless::RichText<C>> {
  static constexpr std::string_view value = "headless::components::rich_text::rich_text::RichText";
};
