#pragma once
// The small style steps every radix component is built from. Each edits a refinement in place and
// sets only the fields it names; a component chains them over an empty refinement, reading the
// theme afresh on every render.
#include <cstddef>
#include <vector>

#include "radix_themes/theme.h"
#include "zazi/app/app.h"
#include "zazi/elements/svg.h"
#include "zazi/style/style.h"

namespace radix_themes {

using zazi::StyleRefinement;

// The installed theme; a missing one is fatal with "no global of type
// radix_themes::xtheme::theme::Theme exists".
inline const Theme& theme_of(const zazi::App& app) { return app.global<Theme>(); }

// The text part, made empty first when the refinement has none.
zazi::TextStyleRefinement& text_of(StyleRefinement& s);

void set_corner_radii(StyleRefinement& s, float px);
void set_top_radii(StyleRefinement& s, float px);
void set_bottom_radii(StyleRefinement& s, float px);
void set_padding(StyleRefinement& s, float px);
void set_padding_x(StyleRefinement& s, float px);
void set_padding_y(StyleRefinement& s, float px);
void set_font_size(StyleRefinement& s, float px);
void set_line_height(StyleRefinement& s, float px);
void set_text_color(StyleRefinement& s, Hsla c);
void set_fill(StyleRefinement& s, Hsla c);

// One box shadow; a ring is an inset shadow of spread 1 at offset 0 without blur.
zazi::BoxShadow box_shadow(float y, float blur, float spread, Hsla color, bool inset);
zazi::BoxShadow ring(Hsla color);
// Replaces the refinement's shadow list with exactly these.
void set_shadows(StyleRefinement& s, std::vector<zazi::BoxShadow> shadows);

void border_widths_one_px(StyleRefinement& s);
void border_widths_zero(StyleRefinement& s);
// Display flex, a row, items and content centred.
void flex_row_centered(StyleRefinement& s);
void pointing_hand_style(StyleRefinement& s);
// One line cut short with "…", nothing overflowing either way.
void truncate_text_style(StyleRefinement& s);

// An icon lifted by one soft outer shadow (0, 1 px, blur 2 px, black at 5 %), replacing its shadows.
zazi::Svg svg_small_shadow(zazi::Svg svg);

// A 2 px outline of A8 of the component's scale, 1 px inside the border.
void focus_ring_style(StyleRefinement& s, RadixColor color, ColorRole role, const Theme& theme);
// A 2 px outline of gray A8, no offset.
void disabled_focus_ring_style(StyleRefinement& s, const Theme& theme);
// The not-allowed cursor and gray A8 text.
void disabled_base_style(StyleRefinement& s, const Theme& theme);

// The popup panel of selects and menus: the theme's panel colour over shadow level 5.
void content_panel_style(StyleRefinement& s, const Theme& theme);
// A separator line: gray A6.
void separator_color_style(StyleRefinement& s, const Theme& theme);
// The area above a popup's entries spans the popup's padding `x` to both edges and keeps one
// padding below.
void xstyle_top_section(StyleRefinement& s, float x);
// A select or menu row: a flex row, items centred, start-justified, corners `radius`, height and
// side padding by size (space 5/6/7 and 2/3/4 for sizes 0, 1, 2 and above).
void item_row_style(StyleRefinement& s, std::uint8_t size, float radius, const std::array<float, 9>& space);
// Type steps 1, 2, 3 for sizes 0, 1, 2 and above (12/16, 14/20, 16/24 px).
void item_text_style(StyleRefinement& s, std::uint8_t size, const std::array<float, 9>& font_sizes,
                     const std::array<float, 9>& line_heights);

// Highlights of select and menu items: `solid` is step 9 under the contrast colour, otherwise A4
// under A11. The select's byte is solid at 1, the menu's at 0.
void item_highlight_fill(StyleRefinement& s, const ThemeColorScale& scale, bool solid);
void item_highlight_text(StyleRefinement& s, const ThemeColorScale& scale, bool solid);

}  // namespace radix_themes
