/*
 * Provides the settings window and the controls used in it. A tab button reports a click by
 * writing the shared tab entity and notifying, while the tab to highlight is passed in by the
 * caller. The prompt triggers pair an icon button with a popper root and leave the popup's content
 * to the builder they are given. Opening settings activates the window whose handle the entry
 * reports, and queues a new window when there is no handle or the activation fails.
 */
#include "tovana_ui/components/settings_entry.h"

#include <string>
#include <utility>

#include "headless/components/tooltip/tooltip.h"
#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/window_root.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"
#include "zazi/elements/tooltip.h"

namespace tovana_ui {

using radix_themes::ButtonVariant;
using radix_themes::ColorRole;

std::string_view settings_tab_label(SettingsContentTab tab) {
  switch (tab) {
    case SettingsContentTab::General: return "General";
    case SettingsContentTab::AIProviders: return "AI Providers";
    case SettingsContentTab::Prompts: return "Prompts";
  }
  // Reached only for a value that matches none of the enumerators; such a tab gets the first
  // label.
  return "General";
}

namespace {

// Keeps a long label on one line: wrapping is off, the overflow is hidden and the cut end shows an
// ellipsis.
void tab_label_style(zazi::StyleRefinement& s) {
  s.justify_content = zazi::AlignContent::FlexStart;
  s.overflow.x = zazi::Overflow::Hidden;
  zazi::TextStyleRefinement& t = radix_themes::text_of(s);
  t.white_space = zazi::WhiteSpace::Nowrap;
  t.text_overflow = zazi::TextOverflow{xstd::SharedString::from_static("…")};
}

// A text-variant icon button of a prompt row, with its tooltip.
Button prompt_row_button(std::string_view id, tabler_icons::TablerIcon icon, ColorRole role, const char* tooltip) {
  Button b = button_new(id);
  b->variant = ButtonVariant::Text;
  b->role = role;
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(icon)));
  // The lambda keeps the bare pointer and reads it when the tooltip is built, long after this
  // call, so the text must have static lifetime. The callers here pass string literals.
  zazi::set_tooltip(b->base.interactivity,
                    [tooltip](zazi::Window&, zazi::App& app) { return headless::text_tooltip(app, xstd::SharedString::from_static(tooltip)); });
  return b;
}

zazi::Div trigger_of(Button b) { return zazi::div().child(zazi::component(std::move(b))); }

}  // namespace

zazi::AnyElement settings_tab_button(SettingsContentTab tab, const zazi::Entity<SettingsContentTab>& content_tab,
                                     SettingsContentTab selected) {
  // The label is also the button's element id, so two tabs with the same label would share an id.
  const std::string_view label = settings_tab_label(tab);
  Button b = button_new(label);
  b->base.children.push_back(zazi::into_element(xstd::SharedString(std::string(label))));
  b->base.selected = tab == selected;
  b->variant = ButtonVariant::Ghost;
  b->base.style_fn = std::make_shared<std::function<void(zazi::StyleRefinement&)>>(&tab_label_style);
  // The click handler holds the entity weakly, so a button does not keep the tab state alive, and
  // a click after the state is gone does nothing. The notify tells the entity's observers that the
  // tab changed.
  b->base.interactivity.on_click([weak = content_tab.downgrade(), tab](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    auto entity = weak.upgrade();
    if (!entity) return;
    app.update_entity(*entity, [tab](SettingsContentTab& t, zazi::Context<SettingsContentTab>& cx) {
      t = tab;
      cx.notify();
    });
  });
  return zazi::component(std::move(b));
}

headless::PopperRoot<DrawerContent> edit_prompt_trigger(DrawerBuilder open) {
  return headless::popper_root<DrawerContent>("EditPrompt")
      .anchor(headless::drawer_popper_anchor())
      .trigger(trigger_of(prompt_row_button("EditPrompt", tabler_icons::TablerIcon::Pencil, ColorRole::Accent, "Edit")))
      .content(std::move(open));
}

headless::PopperRoot<DialogContent> delete_prompt_trigger(DialogBuilder open) {
  return headless::popper_root<DialogContent>("DeletePrompt")
      .anchor(headless::center_popper_anchor())
      .trigger(trigger_of(prompt_row_button("DeletePrompt", tabler_icons::TablerIcon::Trash, ColorRole::Ruby, "Delete")))
      .content(std::move(open));
}

zazi::WindowBounds settings_window_bounds(const std::shared_ptr<zazi::PlatformDisplay>& display) {
  return zazi::centered_window_bounds(display, geometry::Pixels(kSettingsWindowWidth),
                                      geometry::Pixels(kSettingsWindowHeight));
}

zazi::WindowBuilder settings_window_builder(zazi::App& app, SettingsWindowEntry entry) {
  // An app without a platform gives a null display, which is passed on to the bounds calculation
  // as it is.
  std::shared_ptr<zazi::PlatformDisplay> display = app.platform() ? app.platform()->primary_display() : nullptr;
  // The root view is not built here: the builder keeps the callback and runs it with the window it
  // is for. The content view comes first and is then wrapped in the kit's window root with the
  // interface font.
  zazi::WindowBuilder builder = zazi::WindowBuilder::for_root<zazi::WindowRoot>(
      [root = std::move(entry.root_view)](zazi::Window& window, zazi::App& a) {
        zazi::AnyView view = root(window, a);
        return zazi::AnyView::from(
            kit_window_root(std::move(view), xstd::SharedString::from_static(kUiFontFamily), window, a));
      });
  builder = std::move(builder).with_window_bounds(settings_window_bounds(display));
  // The framework draws the title bar; the title only names the window to the desktop.
  builder.titlebar = zazi::TitleBarOptions{std::string(kSettingsWindowTitle), true};
  return builder;
}

// The new window's handle is not stored here. A later call activates that window instead of
// queuing another only once read_handle reports it.
void open_settings_window(zazi::App& app, SettingsWindowEntry entry) {
  std::optional<zazi::AnyWindowHandle> handle = entry.read_handle(app);
  if (!handle) {
    XLOG_DEBUG(kOpenSettingsTarget, "open a new settings window");
    zazi::push_pending_window(app, settings_window_builder(app, std::move(entry)));
    return;
  }
  // The closure runs after this call has returned, so it owns the handle and the entry. It is
  // mutable because the fallback moves the entry out. The stored handle may have changed by then,
  // which is why it is read again and cleared only if it is still the one that failed.
  app.defer([handle = *handle, entry = std::move(entry)](zazi::App& a) mutable {
    zazi::WindowLayer* layer = a.window_layer();
    // Starts as a failure, so a missing window layer takes the same path as a failed activation:
    // log, clear the handle, queue a new window.
    tl::expected<void, zazi::Error> done = tl::unexpected(zazi::Error(zazi::kWindowReleased));
    if (layer) done = layer->activate_window(a, handle);
    if (done) return;
    XLOG_ERROR(kOpenSettingsTarget, done.error().debug_text());
    // The window went without its close reaching the state: a handle left behind would keep
    // settings from ever opening again.
    if (entry.read_handle(a) == handle) entry.clear_handle(a);
    // The entry is given away here, so its handle callbacks have to be used before this call.
    zazi::push_pending_window(a, settings_window_builder(a, std::move(entry)));
  });
}

}  // namespace tovana_ui
