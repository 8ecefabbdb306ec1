/*
 * Measures and styles the composer card. The row count read from the text area's layout state
 * feeds the card height, and the height feeds the centering offset, so a composer grows and is
 * centred anew as lines are added. The text area's own limit of visible rows and the clamp on the
 * row count are both five and have to change together, or the card would no longer fit its text.
 */
#include <algorithm>

#include "headless/components/text_input/text_input_layout.h"
#include "radix_themes/components/xstyle.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ai_chat {

using zazi::StyleRefinement;

std::size_t composer_rows(const zazi::App& app, const zazi::Entity<AIChatWindowState>& state) {
  const auto& area = state.read(app).message_text_area;
  // The window state may hold no text area; one row then gives the smallest card.
  if (!area) return 1;
  const std::size_t rows = headless::text_area_rows(*tovana_ui::kit_text_area_state(area->read(app)));
  return std::clamp<std::size_t>(rows, 1, 5);
}

// Zero rows count as one, so the result is at least 156; three rows give 130 + 78 = 208. The upper
// limit of five is applied in composer_rows, not here.
float composer_card_height(std::size_t rows) { return 130.0f + 26.0f * static_cast<float>(std::max<std::size_t>(rows, 1)); }

float input_centering_offset(float viewport_height, float title_bar_height, std::size_t rows) {
  // With a viewport of 800, a title bar of 40 and one row this is (800 - 40 - 156) / 2 = 302,
  // counted from below the title bar. It turns negative when the window is shorter than the title
  // bar and the card together.
  return (viewport_height - title_bar_height - composer_card_height(rows)) * 0.5f;
}

void configure_composer_text_area(zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& area) {
  area.update(app, [](tovana_ui::TextArea& a, auto&) {
    {
      // Enter sends (the composers' binding); shift-enter and secondary-enter start a new line.
      auto options = tovana_ui::kit_text_area_options_mut(a);
      options->enter_inserts_newline = false;
      options->shift_enter_inserts_newline = true;
      options->secondary_enter_inserts_newline = true;
    }
    auto s = tovana_ui::kit_text_area_state_mut(a);
    s->placeholder = xstd::SharedString("Your message");
    // Any fixed row count is cleared, which leaves the maximum below as the only row setting made
    // here.
    s->rows.reset();
    s->max_rows = 5;
    s->style_fn = [](StyleRefinement& st) {
      st.size.width = geometry::fraction_length(1.0f);
      st.padding.left = st.padding.right = zazi::DefiniteLength(geometry::Rems(0.5f));
    };
    s->focus_handle.set_tab_index(kComposerTabIndex).set_tab_stop(true);
  });
}

zazi::Div composer_inner_card(const zazi::App& app) {
  const auto& gray = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors);
  // The colours are taken from the theme first, so the style function holds plain values and no
  // reference to the app.
  const zazi::Hsla border = gray.step(7), fill = gray.step(1);
  return zazi::div().style([border, fill](StyleRefinement& s) {
    s.size.width = geometry::fraction_length(1.0f);
    radix_themes::set_corner_radii(s, 16.0f);
    radix_themes::border_widths_one_px(s);
    s.border_color = border;
    s.background = zazi::Fill(fill);
    const zazi::Hsla shade{0.0f, 0.0f, 0.0f, 0.1f};
    radix_themes::set_shadows(s, {radix_themes::box_shadow(4.0f, 6.0f, -1.0f, shade, false),
                                  radix_themes::box_shadow(2.0f, 4.0f, -2.0f, shade, false)});
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    s.align_items = zazi::AlignItems::FlexStart;
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(0.75f));
    s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = zazi::DefiniteLength(geometry::Rems(0.75f));
  });
}

}  // namespace tovana_ai_chat
