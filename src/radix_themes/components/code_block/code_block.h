#pragma once
// radix_themes::CodeBlock: the headless code block drawn in the radix look — a bordered, rounded
// box whose header row holds the language name and a Copy button, over the code on a faint accent
// ground. The styles and the button are made on every render from the theme, so a block that is
// still streaming copies what its last frame showed.
#include <cstdint>

#include "headless/components/code_block/code_block.h"
#include "radix_themes/theme.h"
#include "radix_themes/typography/typography.h"
#include "xstd/type_name.h"

namespace radix_themes {

struct CodeBlock {
  headless::CodeBlock block;
  RadiusChoice radius{RadiusKind::Medium, 0.0f};  // over radius step 3
  TypographyProps props;                          // only the colour byte is read

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

CodeBlock code_block_new();

// The pieces, each over a refinement in place; R is the block's radius.
float code_block_radius(const CodeBlock& block, const Theme& theme);
// Corners R, nothing overflowing.
void code_block_root_style(zazi::StyleRefinement& s, const CodeBlock& block, const Theme& theme);
// A11 of the colour byte's scale when it is set; text 0.875 rem on a 0.875 rem line.
void code_block_text_style(zazi::StyleRefinement& s, const CodeBlock& block, const Theme& theme);
// Padded by space steps 2 and 4, top corners R, nothing overflowing.
void code_block_header_style(zazi::StyleRefinement& s, const CodeBlock& block, const Theme& theme);
// A 1 px bottom border in gray A5.
void code_block_header_border(zazi::StyleRefinement& s, const Theme& theme);
// Padded as the header, wrapping, bottom corners R, nothing overflowing.
void code_block_body_style(zazi::StyleRefinement& s, const CodeBlock& block, const Theme& theme);
// A2 of the theme's accent, whatever the block's colour byte.
void code_block_body_background(zazi::StyleRefinement& s, const Theme& theme);
void code_block_font_size(zazi::StyleRefinement& s);

// The block's own style over the root look, the header and body styles, and the Copy button at the
// end of the header; the record is handed on to the headless block to draw.
headless::CodeBlock render_code_block(CodeBlock block, const Theme& theme);

// What the Copy button does: writes `text` as one plain-text item; false when the clipboard did not
// take it.
bool copy_code_to_clipboard(const xstd::SharedString& text, zazi::App& app);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::CodeBlock, "radix_themes::components::code_block::code_block::CodeBlock");
