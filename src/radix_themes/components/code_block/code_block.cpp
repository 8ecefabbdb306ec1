/*
 * Dresses a headless code block in theme colours, spacing and corners, and adds a Copy button to
 * its header. Small functions each write one part of a look into a refinement; render_code_block
 * applies them in turn to the root, header and body and stores the results in the headless record.
 * Rendering uses up the record and reads the theme from the app, so a new theme shows on the next
 * render.
 */
#include "radix_themes/components/code_block/code_block.h"

#include <string>
#include <utility>

#include "radix_icons/radix_icon_element.h"
#include "radix_themes/components/button/button.h"
#include "radix_themes/components/xstyle.h"
#include "radix_themes/notice.h"
#include "zazi/elements/component.h"
#include "zazi/platform/clipboard.h"

namespace radix_themes {

using zazi::StyleRefinement;

namespace {

void hide_overflow(StyleRefinement& s) { s.overflow.x = s.overflow.y = geometry::Overflow::Hidden; }

// Shared by header and body so that their contents line up at the left edge.
void pad(StyleRefinement& s, const Theme& theme) {
  const auto& space = theme_space_scale(theme, SpacingMode::Theme);
  set_padding_y(s, space[1]);
  set_padding_x(s, space[3]);
}

}  // namespace

CodeBlock code_block_new() { return CodeBlock{}; }

float code_block_radius(const CodeBlock& block, const Theme& theme) {
  return resolve_radius(block.radius, theme_radius_scale(theme)[2], theme);
}

void code_block_root_style(StyleRefinement& s, const CodeBlock& block, const Theme& theme) {
  set_corner_radii(s, code_block_radius(block, theme));
  hide_overflow(s);
}

void code_block_text_style(StyleRefinement& s, const CodeBlock& block, const Theme& theme) {
  // A byte at or past the count names no colour; the test comes before the cast, and the text
  // colour is then left unset.
  if (block.props.color < kRadixColorCount) {
    set_text_color(s, color_scale_of(static_cast<RadixColor>(block.props.color), theme.colors).alpha(11));
  }
  code_block_font_size(s);
}

void code_block_header_style(StyleRefinement& s, const CodeBlock& block, const Theme& theme) {
  pad(s, theme);
  set_top_radii(s, code_block_radius(block, theme));
  hide_overflow(s);
}

void code_block_header_border(StyleRefinement& s, const Theme& theme) {
  s.border_color = theme_gray_scale(theme.colors).alpha(5);
  s.border_widths.bottom = zazi::FixedLength(geometry::Pixels(1));
}

void code_block_body_style(StyleRefinement& s, const CodeBlock& block, const Theme& theme) {
  pad(s, theme);
  // Lets long lines wrap; the overflow is hidden, so they would otherwise be cut off.
  text_of(s).white_space = zazi::WhiteSpace::Normal;
  set_bottom_radii(s, code_block_radius(block, theme));
  hide_overflow(s);
}

void code_block_body_background(StyleRefinement& s, const Theme& theme) {
  set_fill(s, color_scale_of(RadixColor::Theme, theme.colors).alpha(2));
}

void code_block_font_size(StyleRefinement& s) {
  zazi::TextStyleRefinement& text = text_of(s);
  text.font_size = zazi::FixedLength(geometry::Rems(0.875f));
  // Equal to the font size: with a 16 px rem both are 14 px.
  text.line_height = zazi::DefiniteLength(geometry::Rems(0.875f));
}

bool copy_code_to_clipboard(const xstd::SharedString& text, zazi::App& app) {
  return app.platform()->write_to_clipboard(zazi::ClipboardItem::from_string(std::string(text.view())));
}

headless::CodeBlock render_code_block(CodeBlock record, const Theme& theme) {
  // Moves out the headless part only. The style functions below still read the radius and colour
  // byte from `record`, so they must not look at `record.block`.
  headless::CodeBlock block = std::move(record.block);

  StyleRefinement root;
  code_block_root_style(root, record, theme);
  root.border_color = theme_gray_scale(theme.colors).alpha(5);
  border_widths_one_px(root);
  code_block_text_style(root, record, theme);
  // The caller's style is laid over the theme's, so it wins where both set a field. Header and
  // body get no such merge: their styles are replaced.
  zazi::refine_style(root, block.style);
  block.style = std::move(root);

  StyleRefinement header;
  code_block_header_style(header, record, theme);
  code_block_header_border(header, theme);
  code_block_font_size(header);
  block.header_style = std::move(header);

  StyleRefinement body;
  code_block_body_style(body, record, theme);
  code_block_body_background(body, theme);
  code_block_font_size(body);
  block.body_style = std::move(body);

  // The text as this frame shows it: a click copies what was on screen.
  Button copy = button_new("Copy")
                    .style_fn(pointing_hand_style)
                    .child(radix_icons::radix_icon(radix_icons::RadixIcon::Copy))
                    .on_click([text = block.text](const zazi::ClickEvent&, zazi::Window& window, zazi::App& app) {
                      // Another program may keep the clipboard: the user hears of it.
                      if (!copy_code_to_clipboard(text, app)) {
                        // Runs after a failed write only; a successful copy shows nothing.
                        show_notice(window, app, std::string(kCopyFailedNotice));
                      }
                    });
  // The click handler owns its captured text, so it does not depend on `block`, which is returned
  // below. Content the caller had put at the header's end is replaced.
  block.header_end = zazi::into_element(zazi::div().style(flex_row_centered).child(zazi::component(std::move(copy))));
  return block;
}

// Callable on an rvalue only, since the record is moved from.
zazi::AnyElement CodeBlock::render(zazi::Window& window, zazi::App& app) && {
  return zazi::into_element(render_code_block(std::move(*this), theme_of(app)).render(window, app));
}

}  // namespace radix_themes
