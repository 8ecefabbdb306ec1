/*
 * Builds the settings window's root view and gives the kit what it needs to open it. create makes
 * one selected-tab entity and shares it between the sidebar, which hands it to the tab buttons,
 * and the content, which reads it on render to pick a section. The window's handle goes into
 * AppState at the start of create and is cleared by an observer when this window closes, so the
 * entry's read_handle can tell whether one is open. Sections, toaster and observers are owned by
 * the SettingsWindow value that create returns.
 */
#include "tovana_ai_chat/settings/settings_window.h"

#include "radix_themes/components/xstyle.h"
#include "tovana_ai_chat/settings/settings_layout.h"
#include "tovana_ui/components/window_notices.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "xapp/app_release.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat::settings {

using geometry::Pixels;
using zazi::StyleRefinement;

namespace {

// A release set as an app global wins over the one from xapp::app_release(), so the version shown
// can be replaced per app.
xstd::SharedString version_text(const zazi::App& app) {
  if (app.has_global<xapp::AppRelease>()) return xstd::SharedString(app.global<xapp::AppRelease>().version);
  return xstd::SharedString(xapp::app_release().version);
}

}  // namespace

// The order matters: the tab and toaster entities come first because the sidebar and sections are
// given them. The local state struct goes away on return, but its entities live on through the
// handles kept in the sidebar, the content and w.
SettingsWindow SettingsWindow::create(const zazi::Entity<AppState>& app_state, const SettingsThemes& themes,
                                      zazi::Window& window, zazi::Context<SettingsWindow>& cx) {
  zazi::App& app = cx;
  const zazi::AnyWindowHandle handle = window.handle();
  app_state.update(app, [&](AppState& s, zazi::Context<AppState>&) { s.settings_window = handle; });

  SettingsWindowState state{
      app.new_entity<SettingsContentTab>([](auto&) { return SettingsContentTab::General; }),
      app.new_entity<Toaster>([&](auto&) { return Toaster{{}, tovana_ui::new_kit_toaster(app)}; }),
      kTitleBarHeight,
  };

  SettingsWindow w;
  w.sidebar = app.new_entity<SettingsSidebar>([&](zazi::Context<SettingsSidebar>&) {
    // The version is read once here, so a later change of the release does not reach an open
    // sidebar.
    return SettingsSidebar{version_text(app),
                           std::vector<SettingsContentTab>(tovana_ui::kSettingsContentTabs.begin(),
                                                           tovana_ui::kSettingsContentTabs.end()),
                           state.content_tab, state.title_bar_height};
  });
  zazi::Entity<GeneralSection> general =
      new_general_section(app, state.title_bar_height, themes.theme_state, themes.syntax_theme_state);
  zazi::Entity<AIProvidersSection> providers =
      new_ai_providers_section(app, state.title_bar_height, app_state, state.toaster, window);
  // Gets the list entity itself and not a copy of the prompts, so the section can follow later
  // changes to it.
  zazi::Entity<PromptsSection> prompts =
      new_prompts_section(app, state.title_bar_height, app_state.read(app).prompt_vec_entity, window);
  w.content = app.new_entity<SettingsContent>([&](zazi::Context<SettingsContent>&) {
    return SettingsContent{std::move(general), std::move(providers), std::move(prompts), state.content_tab};
  });
  w.toaster = state.toaster;
  tovana_ui::kit_set_window_toaster(app, handle, state.toaster.read(app).kit);
  tovana_ui::kit_toaster_set_title_bar_height(app, state.toaster.read(app).kit, Pixels(state.title_bar_height));
  // Its toasts are kit toasts, as the chat window's are (this window may open in a test without it).
  if (!app.has_global<ToastPresenterHook>()) set_toast_presenter(app, kit_toast_presenter);

  // The desktop's appearance: the theme state follows it (it counts only under System) and the code
  // theme moves with the appearance in effect; the observer redraws the window.
  w.subscriptions.push_back(tovana_ui::observe_window_appearance(
      window, themes.theme_state,
      [syntax = themes.syntax_theme_state.downgrade()](tovana_ui::ThemeMode mode, zazi::App& a) {
        // The callback holds only a weak handle, so it does not keep the code theme's state alive;
        // once that is gone, an appearance change skips this part.
        if (auto s = syntax.upgrade()) {
          a.update_entity(*s, [mode](tovana_ui::SyntaxThemeState& st, zazi::Context<tovana_ui::SyntaxThemeState>& sc) {
            // Leaving before notify spares the observers a redraw when the mode is already the one
            // in effect.
            if (st.theme_mode == mode) return;
            st.theme_mode = mode;
            sc.notify();
          });
        }
      }));
  // Only this window's closing clears the handle: the chat window's leaves it.
  w.subscriptions.push_back(zazi::add_window_closed_observer(
      app, [weak = app_state.downgrade(), handle](zazi::Window& closed, zazi::App& a) {
        // The observer is told of every window that closes, so it must first pick out its own.
        if (closed.handle() != handle) return;
        (void)weak.update(a, [&](AppState& s, zazi::Context<AppState>&) {
          // A second comparison, against the stored value: if AppState already holds another
          // window's handle, or none, it is left as it is.
          if (s.settings_window == handle) s.settings_window.reset();
        });
      }));
  return w;
}

// A full-size row of sidebar, content and the toaster's kit view, the same kit entity that create
// registered for this window.
zazi::AnyElement SettingsWindow::render(zazi::Window&, zazi::Context<SettingsWindow>& cx) {
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId("SettingsWindow"))
                                .style([](StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Row;
                                  s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                })
                                .child(zazi::AnyView::from(sidebar).into_element())
                                .child(zazi::AnyView::from(content).into_element())
                                .child(zazi::AnyView::from(toaster.read(cx).kit).into_element()));
}

// Puts only the selected section in the tree. The other two stay owned by this struct, so their
// state outlasts a switch of tabs.
zazi::AnyElement SettingsContent::render(zazi::Window&, zazi::Context<SettingsContent>& cx) {
  switch (content_tab.read(cx)) {
    case SettingsContentTab::General: return zazi::AnyView::from(general_section).into_element();
    case SettingsContentTab::AIProviders: return zazi::AnyView::from(ai_providers_section).into_element();
    case SettingsContentTab::Prompts: return zazi::AnyView::from(prompts_section).into_element();
  }
  // Reached only if the entity holds a value outside the three cases; General is the fallback, so
  // the function still returns an element.
  return zazi::AnyView::from(general_section).into_element();
}

zazi::AnyElement SettingsSidebar::render(zazi::Window&, zazi::Context<SettingsSidebar>& cx) {
  const tovana_ui::Theme& theme = tovana_ui::kit_theme_of(cx);
  // Three times step 9 is 192 px in the normal scale, but the minimum and maximum of 250 below
  // override it, so the sidebar is 250 px wide whatever the theme's scale.
  const float width = 3.0f * space_step(theme, 9);
  const float gap = space_step(theme, 2);
  const zazi::Hsla fill = gray_step(theme, 4), border = gray_step(theme, 7), footer = gray_step(theme, 6);
  const SettingsContentTab selected = content_tab.read(cx);
  zazi::Div list = zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    // The list takes the spare height, which pushes the version to the bottom.
    s.flex_grow = 1.0f;
    s.gap.width = s.gap.height = geometry::DefiniteLength(geometry::Rems(0.5f));
  });
  for (SettingsContentTab tab : tabs) list.children.push_back(tovana_ui::settings_tab_button(tab, content_tab, selected));
  // Copied to a local so that the style callback captures a number and not this.
  const float top = title_bar_height;
  return zazi::into_element(
      zazi::div()
          .style([=](StyleRefinement& s) {
            s.display = zazi::Display::Flex;
            s.flex_direction = zazi::FlexDirection::Column;
            s.size.width = geometry::Length(Pixels(width));
            s.min_size.width = s.max_size.width = geometry::Length(Pixels(250));
            // In a narrow window the content pane gives way instead: at 600 px the sidebar keeps
            // 250 and the pane gets 350.
            s.flex_shrink = 0.0f;
            s.size.height = geometry::fraction_length(1.0f);
            s.padding.top = s.padding.bottom = s.padding.left = s.padding.right = geometry::DefiniteLength(geometry::Rems(1.0f));
            s.gap.width = s.gap.height = geometry::DefiniteLength(Pixels(gap));
            s.background = zazi::Fill(fill);
            s.border_widths.right = geometry::FixedLength(Pixels(1));
            s.border_color = border;
          })
          .child(zazi::div()
                     .style([top](StyleRefinement& s) {
                       s.display = zazi::Display::Flex;
                       s.flex_direction = zazi::FlexDirection::Column;
                       s.size.height = geometry::fraction_length(1.0f);
                       // Starts the tabs lower by the height of the title bar next to them, on top
                       // of the sidebar's own padding.
                       s.margin.top = geometry::Length(Pixels(top));
                     })
                     .child(std::move(list))
                     .child(zazi::div()
                                .style([footer](StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Row;
                                  s.justify_content = zazi::AlignContent::Center;
                                  radix_themes::set_text_color(s, footer);
                                })
                                .child(version))));
}

// The two handle callbacks hold AppState weakly and do nothing useful once it is gone: reading
// then gives nullopt, the same answer as for no open window.
tovana_ui::SettingsWindowEntry settings_window_entry(const zazi::Entity<AppState>& app_state, SettingsThemes themes) {
  tovana_ui::SettingsWindowEntry entry;
  const zazi::WeakEntity<AppState> weak = app_state.downgrade();
  entry.read_handle = [weak](zazi::App& app) -> std::optional<zazi::AnyWindowHandle> {
    auto state = weak.upgrade();
    if (!state) return std::nullopt;
    return state->read(app).settings_window;
  };
  entry.clear_handle = [weak](zazi::App& app) {
    (void)weak.update(app, [](AppState& s, zazi::Context<AppState>&) { s.settings_window.reset(); });
  };
  // This callback holds AppState and the themes strongly, because create needs them alive; they
  // stay so for as long as the entry or a copy of it exists.
  entry.root_view = [app_state, themes](zazi::Window& window, zazi::App& app) {
    zazi::Entity<SettingsWindow> root = app.new_entity<SettingsWindow>(
        [&](zazi::Context<SettingsWindow>& cx) { return SettingsWindow::create(app_state, themes, window, cx); });
    return zazi::AnyView::from(root);
  };
  return entry;
}

// Makes a new entry on each call. That is enough to find an open window, since the handle is kept
// in AppState and not in the entry.
void open_settings_window(const zazi::Entity<AppState>& app_state, const SettingsThemes& themes, zazi::App& app) {
  tovana_ui::open_settings_window(app, settings_window_entry(app_state, themes));
}

}  // namespace tovana_ai_chat::settings
