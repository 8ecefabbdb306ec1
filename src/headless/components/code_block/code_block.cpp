#include "headless/components/code_block/code_block.h"

#include <string>
#include <utility>
#include <vector>

#include "ropex/rope.h"
#include "syntax/language.h"
#include "syntax/syntax_highlight.h"
#include "syntax/syntax_manager.h"
#include "xlog/log.h"
#include "zazi/app/app.h"
#include "zazi/window/window.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::code_block::code_block";

std::string color_text(const std::optional<color::Rgba>& c) {
  if (!c) return "None";
  return "Some(" + color::debug_string(color::rgba_to_hsla(*c)) + ")";
}

}  // namespace

std::vector<zazi::SpanStyleRun> code_block_runs(const syntax::SyntaxManager& manager, std::string_view syntax_name,
                                                const xstd::SharedString& text, const zazi::TextStyle& base) {
  // The fence's info string names the language by its first word ("rust ignore", "js").
  const std::string key = syntax::fence_language_key(syntax_name);
  const ropex::Rope rope = ropex::Rope::from_str(text.view());
  const auto spans = syntax::syntax_highlights_shared(manager, key, rope, 0, rope.len());
  const zazi::SpanStyle base_run = zazi::span_style_from_text_style(base);
  return syntax::syntax_highlight_runs(
      std::span<const syntax::HighlightSpan>(*spans), base_run, text.size(),
      [](const zazi::SpanStyle& style, const syntax::HighlightRefinement& r) {
        zazi::SpanStyle out = style;
        if (r.color) out.color = *r.color;
        if (r.background_color) out.background_color = *r.background_color;
        if (r.font_weight) out.font_weight = *r.font_weight;
        if (r.font_style) out.font_style = *r.font_style;
        return out;
      },
      [](std::size_t len, const zazi::SpanStyle& style) { return zazi::SpanStyleRun{len, style}; });
}

zazi::Div CodeBlock::render(zazi::Window& window, zazi::App& app) && {
  zazi::Span code(text);
  code.layout = span_layout;

  const syntax::SyntaxManager& manager = app.global<syntax::SyntaxManager>();
  const std::optional<color::Rgba> bg = syntax::syntax_theme_background_color(manager.theme());
  const std::optional<color::Rgba> text_color = syntax::syntax_theme_text_color(manager.theme());
  XLOG_DEBUG(kTarget, "syntax_theme.name=" + manager.theme().name.str() + ", bg=" + color_text(bg) +
                          ", text_color=" + color_text(text_color));

  if (syntax_name) {
    zazi::TextStyle base = window.text_style();
    base.font_size = zazi::FixedLength(geometry::Rems(0.75f));
    base.font_family = xstd::SharedString::from_static("Lilex");
    if (text_color) base.color = color::rgba_to_hsla(*text_color);
    code.runs = code_block_runs(manager, syntax_name->view(), text, base);
  }

  zazi::Div header = zazi::div().style([&](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.justify_content = zazi::AlignContent::SpaceBetween;
    if (header_style) zazi::refine_style(s, *header_style);
  });
  header.children.push_back(zazi::into_element(syntax_name.value_or(xstd::SharedString())));
  if (header_end) header.children.push_back(std::move(*header_end));

  zazi::Div body = zazi::div().style([&](zazi::StyleRefinement& s) {
    if (body_style) zazi::refine_style(s, *body_style);
    if (bg) s.background = zazi::Fill(color::rgba_to_hsla(*bg));
  });
  body.children.push_back(zazi::into_element(std::move(code)));

  zazi::Div outer = zazi::div().with_id(id.value_or(zazi::ElementId(std::uint64_t{0}))).style([&](zazi::StyleRefinement& s) {
    zazi::refine_style(s, style);
  });
  outer.children.push_back(zazi::into_element(std::move(header)));
  outer.children.push_back(zazi::into_element(std::move(body)));
  return outer;
}

}  // namespace headless
