/*
 * Assembles buttons for one render by filling in the fields of a fresh button: id, size, role,
 * variant, icon child, click handler and, last, the tooltip. The click handlers capture entity
 * handles and act on the shared animator or theme state; the buttons keep no state of their own,
 * so a changed theme shows when the button is next built.
 */
#include "tovana_ui/components/toggle_buttons.h"

#include <memory>

#include "headless/components/tooltip/tooltip.h"
#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"

namespace tovana_ui {

using radix_themes::ButtonVariant;
using radix_themes::ColorRole;
using tabler_icons::TablerIcon;

Button button_with_tooltip_text(Button button, xstd::SharedString text) {
  // The builder owns the text, since it runs at a later hover, after this call has returned.
  button->base.interactivity.tooltip = zazi::TooltipBuilder{std::make_shared<std::function<zazi::AnyView(zazi::Window&, zazi::App&)>>(
      [text = std::move(text)](zazi::Window&, zazi::App& app) { return headless::text_tooltip(app, text); })};
  return button;
}

namespace {
Button gray_ghost_three(std::string_view id) {
  Button b = button_new(id);
  b->size = 3;
  b->role = ColorRole::Gray;
  b->variant = ButtonVariant::Ghost;
  return b;
}
}  // namespace

Button sidebar_toggle_button(const zazi::Entity<SidebarAnimator>& animator) {
  Button b = gray_ghost_three("Sidebar");
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::LayoutSidebar)));
  b->base.interactivity.on_click([animator](const zazi::ClickEvent&, zazi::Window& window, zazi::App& app) {
    sidebar_animator_toggle(app, animator);
    // Keeps the click from also reaching handlers of the elements around the button.
    window.stop_propagation();
  });
  return button_with_tooltip_text(std::move(b), "Toggle sidebar");
}

tabler_icons::TablerIcon theme_toggle_icon(const ThemeState& s) {
  bool dark = false;
  switch (s.app_theme_mode) {
    case AppThemeMode::Light: dark = false; break;
    case AppThemeMode::Dark: dark = true; break;
    // Only System looks at the window: System over a dark window gives Moon, while an explicit
    // Light over the same window gives Sun.
    case AppThemeMode::System: dark = s.window_appearance == ThemeMode::Dark; break;
  }
  return dark ? TablerIcon::Moon : TablerIcon::Sun;
}

xstd::SharedString theme_toggle_tooltip(const ThemeState& s) {
  return s.theme_mode == ThemeMode::Light ? xstd::SharedString("Dark mode") : xstd::SharedString("Light mode");
}

Button theme_mode_toggle_button(const zazi::App& app, const zazi::Entity<ThemeState>& state) {
  const ThemeState& s = state.read(app);
  Button b = button_new("");
  // Replaces the id given to button_new. The mode is part of it, so after a switch the button
  // counts as a new element and state kept under the old id is not carried over.
  b->base.interactivity.element_id =
      zazi::ElementId::from(zazi::ElementIdNamedInteger{"ThemeMode", static_cast<std::uint64_t>(s.theme_mode)});
  b->size = 3;
  b->role = ColorRole::Gray;
  b->variant = ButtonVariant::Ghost;
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(theme_toggle_icon(s))));
  // Captures the entity, not `s`: that reference is good only for this build, while the click
  // comes later and must act on the state of that moment.
  b->base.interactivity.on_click([state](const zazi::ClickEvent&, zazi::Window& w, zazi::App& a) {
    change_binary_app_theme_mode(state, a);
    w.stop_propagation();
  });
  return button_with_tooltip_text(std::move(b), theme_toggle_tooltip(s));
}

Button send_button() {
  // The id is the same for every caller, and the variant stays as button_new leaves it, unlike the
  // ghost toggles above.
  Button b = button_new("Send");
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::ArrowNarrowUp)));
  b->size = 2;
  b->radius = radix_themes::RadiusChoice{radix_themes::RadiusKind::Full, 0.0f};
  b->role = ColorRole::Accent;
  return b;
}

}  // namespace tovana_ui
