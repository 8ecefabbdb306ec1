/*
 * Builds the General tab and the frame that it shares with other settings sections. The theme
 * selects and the scroll area are entities made once with the section, so they last from one
 * render to the next, while the layout around them is rebuilt each time. A render hands its
 * content to section_pane, which sets the title bar above it and puts the content into the scroll
 * area.
 */
#include "tovana_ai_chat/settings/general_section.h"

#include "tovana_ai_chat/settings/settings_layout.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat::settings {

using zazi::StyleRefinement;

zazi::Entity<GeneralSection> new_general_section(zazi::App& app, float title_bar_height,
                                                 const zazi::Entity<tovana_ui::ThemeState>& theme_state,
                                                 const zazi::Entity<tovana_ui::SyntaxThemeState>& syntax_theme_state) {
  return app.new_entity<GeneralSection>([&](zazi::Context<GeneralSection>&) {
    GeneralSection s;
    s.theme_mode_select = tovana_ui::new_theme_mode_select(app, theme_state);
    // Both selects work on the same syntax theme state; the mode passed here tells the light
    // choice from the dark one.
    s.light_syntax_theme_select = tovana_ui::new_syntax_theme_select(app, syntax_theme_state, tovana_ui::ThemeMode::Light);
    s.dark_syntax_theme_select = tovana_ui::new_syntax_theme_select(app, syntax_theme_state, tovana_ui::ThemeMode::Dark);
    s.scroll_area = headless::new_scroll_area_entity(app);
    s.title_bar_height = title_bar_height;
    return s;
  });
}

// Returns the area itself as the element, sized to fill its parent. Each call adds a child to the
// area, so a render should call it once per area.
zazi::AnyElement scrolled(const zazi::Entity<headless::ScrollArea>& area, zazi::Div content, zazi::App& app) {
  app.update_entity(area, [&](headless::ScrollArea& a, zazi::Context<headless::ScrollArea>&) {
    a.style.size.width = geometry::fraction_length(1.0f);
    a.style.size.height = geometry::fraction_length(1.0f);
    a.children->push_back(zazi::into_element(std::move(content)));
  });
  return zazi::into_element(area);
}

zazi::AnyElement section_pane(std::string_view title, float title_bar_height, const StyleRefinement& style,
                              const zazi::Entity<headless::ScrollArea>& area, zazi::Div content, zazi::App& app) {
  const tovana_ui::Theme& theme = tovana_ui::kit_theme_of(app);
  zazi::Div pane = setting_content(theme)
                       .with_id(zazi::ElementId(std::string(title) + " section"))
                       .child(settings_title_bar(xstd::SharedString(std::string(title)), title_bar_height, theme))
                       .child(scrolled(area, std::move(content), app));
  // Comes after the pane's own styling, so whatever the caller's style sets wins over the defaults
  // of setting_content.
  zazi::refine_style(pane.interactivity.base_style, style);
  return zazi::into_element(std::move(pane));
}

namespace {

// With a single child, the reversed row places it at the right edge, under the text that describes
// it.
zazi::Div row_reverse() {
  return zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::RowReverse;
  });
}

zazi::Div flex() {
  return zazi::div().style([](StyleRefinement& s) { s.display = zazi::Display::Flex; });
}

}  // namespace

zazi::AnyElement GeneralSection::render(zazi::Window&, zazi::Context<GeneralSection>& cx) {
  const tovana_ui::Theme& theme = tovana_ui::kit_theme_of(cx);
  // Copies the text into a string of its own, so the element does not depend on the view it was
  // given.
  auto text = [](std::string_view t) { return subsection_description_text().child(xstd::SharedString(std::string(t))); };
  zazi::Div appearance =
      subsection(theme)
          .child(subsection_name(theme).child("Appearance"))
          .child(subsection_description(theme)
                     .child(text(kAppearanceText))
                     .child(row_reverse().child(zazi::AnyView::from(theme_mode_select).into_element())));
  // Two description blocks of the same shape, light above dark, each pairing its text with the
  // select for that mode.
  zazi::Div code_themes =
      subsection(theme)
          .child(subsection_name(theme).child("Code Themes"))
          .child(subsection_description(theme)
                     .child(text(kLightCodeThemeText))
                     .child(row_reverse().child(flex().child(zazi::AnyView::from(light_syntax_theme_select).into_element()))))
          .child(subsection_description(theme)
                     .child(text(kDarkCodeThemeText))
                     .child(row_reverse().child(flex().child(zazi::AnyView::from(dark_syntax_theme_select).into_element()))));
  // The section's own style and scroll area go along, so the frame can apply both without knowing
  // the section's type.
  return section_pane("General", title_bar_height, style, scroll_area,
                      section(theme).child(std::move(appearance)).child(std::move(code_themes)), cx);
}

}  // namespace tovana_ai_chat::settings
