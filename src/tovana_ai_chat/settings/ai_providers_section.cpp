/*
 * Builds the AI Providers tab and connects its buttons to the save and reset chains. The fields
 * and subsection models are made once, together with the section entity, while each render builds
 * the elements anew from the current provider and status. A click finds its way back through a
 * weak handle and an index, copies what it needs and starts a chain that runs on by itself. The
 * outcome shows in the subsection's status at a later render.
 */
#include "tovana_ai_chat/settings/ai_providers_section.h"

#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/settings/general_section.h"
#include "tovana_ai_chat/settings/settings_layout.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/reset_provider_subsection.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/save_provider_subsection.h"
#include "tovana_ui/components/button.h"
#include "zazi/elements/component.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat::settings {

using zazi::StyleRefinement;

zazi::Entity<AIProvidersSection> new_ai_providers_section(zazi::App& app, float title_bar_height,
                                                          const zazi::Entity<AppState>& app_state,
                                                          zazi::Entity<Toaster> toaster, zazi::Window& window) {
  std::vector<ProviderSubsectionView> subsections;
  for (const zazi::Entity<ai::Provider>& provider : ai_providers_section_providers(app, app_state.read(app))) {
    const ai::Provider& p = provider.read(app);
    std::optional<SettingsField> base, key;
    // The two questions are independent, and a field that does not apply stays unset. The model
    // then gets nullopt for it and render leaves it out.
    if (ai::provider_is_local(p)) base = new_settings_text_field(window, app, kApiBasePlaceholder);
    if (ai::provider_requires_api_key(p)) key = new_settings_secret_field(window, app, kApiKeyPlaceholder);
    // The order of these initialisers matters. Braces evaluate from left to right, so the model
    // takes its access to the fields before base and key are moved into the view.
    ProviderSubsectionView view{
        new_provider_subsection(app, provider, base ? std::optional(base->access) : std::nullopt,
                                key ? std::optional(key->access) : std::nullopt),
        radix_themes::radix_rich_text_new(app, ai::provider_description(provider.read(app))), std::move(base),
        std::move(key)};
    subsections.push_back(std::move(view));
  }
  return app.new_entity<AIProvidersSection>([&](zazi::Context<AIProvidersSection>&) {
    AIProvidersSection s;
    s.subsections = std::move(subsections);
    s.scroll_area = headless::new_scroll_area_entity(app);
    s.toaster = std::move(toaster);
    s.title_bar_height = title_bar_height;
    return s;
  });
}

void save_subsection(zazi::App& app, const ProviderSubsectionView& subsection, const zazi::Entity<Toaster>& toaster) {
  // Detached, so the chain outlives the click that started it; an error it ends with goes to the
  // log.
  save_provider_subsection(app, subsection.model, toaster).detach_with_error_log(app);
}

void reset_subsection(zazi::App& app, const ProviderSubsectionView& subsection, const zazi::Entity<Toaster>& toaster) {
  reset_provider_subsection(app, subsection.model, toaster).detach_with_error_log(app);
}

namespace {

tovana_ui::Button labelled(const char* id, const char* label) {
  tovana_ui::Button b = tovana_ui::button_new(id);
  // The text goes in through from_static, so label should be a string literal or live as long as
  // one.
  b->base.children.push_back(zazi::into_element(xstd::SharedString::from_static(label)));
  return b;
}

// Any status but Failed gets the green check, so the caller must ask for a mark only when the
// status is Completed or Failed.
zazi::Div status_mark(SubsectionStatus status, const tovana_ui::Theme& theme) {
  const bool failed = status == SubsectionStatus::Failed;
  const zazi::Hsla color =
      radix_themes::theme_color_scale(theme.radix.colors, failed ? radix_themes::ColorRole::Ruby : radix_themes::ColorRole::Green)
          .step(10);
  return zazi::div()
      .with_id(zazi::ElementId(failed ? "SaveFailed" : "SaveCompleted"))
      .style([color](StyleRefinement& s) {
        radix_themes::flex_row_centered(s);
        radix_themes::set_text_color(s, color);
      })
      .child(tabler_icons::tabler_icon(failed ? tabler_icons::TablerIcon::AlertCircle : tabler_icons::TablerIcon::Check));
}

}  // namespace

zazi::AnyElement AIProvidersSection::render(zazi::Window&, zazi::Context<AIProvidersSection>& cx) {
  const tovana_ui::Theme& theme = tovana_ui::kit_theme_of(cx);
  zazi::Div content = section(theme);
  // The click handlers keep this weak handle, so the elements of a frame do not keep the section
  // alive.
  const zazi::WeakEntity<AIProvidersSection> weak = cx.weak_entity();
  for (std::size_t i = 0; i < subsections.size(); ++i) {
    const ProviderSubsectionView& v = subsections[i];
    // Repeated at each render, so the field locks or unlocks after a key was saved or removed. It
    // comes before the provider and status are read below because it works on entities through cx.
    if (v.api_key_field) {
      const bool held = sync_api_key_field(cx, v.model);
      v.api_key_field->set_read_only(cx, held);
    }
    const ai::Provider& p = v.model.provider.read(cx);
    const SubsectionStatus status = v.model.state.read(cx).status;
    // Makes the click handler for either operation; run is save_subsection or reset_subsection. It
    // captures the index and not v, as v refers into the section's vector, and looks the
    // subsection up again at the click.
    auto on = [weak, i](void (*run)(zazi::App&, const ProviderSubsectionView&, const zazi::Entity<Toaster>&)) {
      return [weak, i, run](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
        auto section = weak.upgrade();
        // The section may have been released since the frame was drawn; the click then does
        // nothing.
        if (!section) return;
        // A copy: the chain must not hold the section's value while it is being updated.
        const AIProvidersSection& s = section->read(app);
        const ProviderSubsectionView subsection = s.subsections[i];
        const zazi::Entity<Toaster> toaster = s.toaster;
        run(app, subsection, toaster);
      };
    };
    tovana_ui::Button reset = labelled("Rest", "Reset");
    reset->base.interactivity.on_click(on(&reset_subsection));
    tovana_ui::Button save = labelled("Save", "Save");
    save->base.interactivity.on_click(on(&save_subsection));
    const float gap = space_step(theme, 2);
    zazi::Div buttons = zazi::div()
                            .style([gap](StyleRefinement& s) {
                              s.display = zazi::Display::Flex;
                              // Reversed, the first child sits at the right edge: Reset, then Save
                              // to its left, then the status mark, which is added last.
                              s.flex_direction = zazi::FlexDirection::RowReverse;
                              s.gap.width = s.gap.height = geometry::DefiniteLength(geometry::Pixels(gap));
                            })
                            .child(zazi::component(std::move(reset)))
                            .child(zazi::component(std::move(save)));
    // Any other status shows no mark, so the row holds just the two buttons.
    if (status == SubsectionStatus::Completed || status == SubsectionStatus::Failed) {
      buttons = std::move(buttons).child(status_mark(status, theme));
    }
    zazi::Div description = subsection_description(theme).child(
        zazi::div()
            .style([](StyleRefinement& s) { radix_themes::text_of(s).font_size = geometry::FixedLength(geometry::Rems(0.875f)); })
            .child(zazi::into_element(v.description)));
    if (v.api_base_field) description = std::move(description).child(v.api_base_field->view.into_element());
    if (v.api_key_field) description = std::move(description).child(v.api_key_field->view.into_element());
    description = std::move(description).child(std::move(buttons));
    // The provider's name serves as the element id, which keeps the otherwise alike subsections
    // apart.
    content = std::move(content).child(subsection(theme)
                                           .with_id(zazi::ElementId(ai::provider_name(p).str()))
                                           .child(subsection_name(theme).child(ai::provider_name(p)))
                                           .child(std::move(description)));
  }
  return section_pane("AI Providers", title_bar_height, style, scroll_area, std::move(content), cx);
}

}  // namespace tovana_ai_chat::settings
