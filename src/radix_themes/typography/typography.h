#pragma once
// The radix typography: text, heading and blockquote blocks that wrap their children in a Div
// styled from the theme, and the text styles of inline code and links for runs of text. Each
// option byte has an unset value that leaves the inherited look alone.
//
//   div().child(zazi::component(Text{.props = {.size = 2, .color = 9}}.child("Saved")));
#include <cstdint>

#include "radix_themes/theme.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace radix_themes {

// Bytes 1 and 3 are carried for the kit and read by none of these styles; `level` only by the rich
// text, which turns it into a size.
struct TypographyProps {
  std::uint8_t wrap = 2;    // 0 no wrapping, 1 wrapping, 2 unset
  std::uint8_t unread1 = 2;
  std::uint8_t weight = 4;  // 0 light, 1 regular, 2 medium, 3 bold (the theme's 300, 400, 500, 700), 4 unset
  std::uint8_t unread3 = 2;
  std::uint8_t size = 9;    // 0 to 8: type steps 1 to 9; 9 unset
  std::uint8_t color = 26;  // RadixColor 0 to 25, its A11; 26 unset
  std::uint8_t level = 1;   // a heading's level, 1 to 6
  friend constexpr bool operator==(const TypographyProps&, const TypographyProps&) = default;
};

void typography_wrap_step(zazi::StyleRefinement& s, const TypographyProps& p);
void typography_weight_step(zazi::StyleRefinement& s, const TypographyProps& p, const Theme& theme);
void typography_color_step(zazi::StyleRefinement& s, const TypographyProps& p, const Theme& theme);
void typography_size_step(zazi::StyleRefinement& s, const TypographyProps& p, const Theme& theme);

// A block of text. Its own style goes over the theme's.
template <class Self>
struct TypographyBlock {
  zazi::Children children;
  zazi::StyleRefinement style;
  TypographyProps props;

  template <class E>
  Self child(E element) && {
    children.push_back(zazi::into_element(std::move(element)));
    return std::move(static_cast<Self&>(*this));
  }
};
struct Text : TypographyBlock<Text> {
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
struct Heading : TypographyBlock<Heading> {
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
// Also a left border in A6 of its colour (the accent when unset) of max(space 1, 0.25 rem) and a
// left padding of min(space 5, max(space 3, 0.5 rem)), by the window's rem size.
struct Blockquote : TypographyBlock<Blockquote> {
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

zazi::Div render_text(Text text, const Theme& theme);
zazi::Div render_heading(Heading heading, const Theme& theme);
zazi::Div render_blockquote(Blockquote quote, const Theme& theme, geometry::Pixels rem_size);

// Inline code: 0 Solid (A9 under the contrast colour), 1 Soft (A3 under A11), 2 Text (A11),
// 3 Plain (the font only).
enum class CodeVariant : std::uint8_t { Solid, Soft, Text, Plain };
struct CodeProps {
  CodeVariant variant = CodeVariant::Soft;
  ColorRole role = ColorRole::Accent;
  RadixColor color = RadixColor::Theme;
};
inline constexpr std::string_view kCodeFontFamily = "Lilex";
void apply_code_style(zazi::TextStyleRefinement& s, const CodeProps& props, const Theme& theme);

// A link's options; the text is the kit's to show. Also the kit's typography text props.
struct LinkProps {
  xstd::SharedString text;
  ColorRole role = ColorRole::Gray;
  RadixColor color = RadixColor::Theme;
};
using TypographyTextProps = LinkProps;
TypographyTextProps typography_text_default();
TypographyTextProps typography_text_set_color_role(TypographyTextProps props, ColorRole role);
// A11 of the link's scale with a 1 px underline of the theme's gray A6 laid over the scale's A5.
void apply_link_style(zazi::TextStyleRefinement& s, const LinkProps& props, const Theme& theme);
zazi::TextStyleRefinement link_text_style(const LinkProps& props, const zazi::App& app);

// The tooltip frame: the headless frame in gray step 12 with gray step 1 text and the theme's
// radius over base step 2.
zazi::Div tooltip_render(zazi::Window& window, zazi::App& app);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::Text, "radix_themes::typography::text::Text");
XSTD_TYPE_NAME(radix_themes::Heading, "radix_themes::typography::heading::Heading");
XSTD_TYPE_NAME(radix_themes::Blockquote, "radix_themes::typography::blockquote::Blockquote");
