#pragma once
// The way into the settings window and the kit buttons it is drawn with: open_settings_window (the
// one settings window brought forward, or a new one opened), the tab buttons of its sidebar, and
// the edit and delete triggers of each row of its prompt table.
//
// The kit cannot see the application's state, so the entry is handed the three things it needs:
// reading the stored handle, clearing it, and building the window's root view.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "headless/components/popper/popper_root.h"
#include "tovana_ui/components/dialog.h"
#include "xstd/type_name.h"
#include "zazi/window/window_layer.h"

namespace tovana_ui {

// ---- the settings window's tabs ----------------------------------------------------------------

enum class SettingsContentTab : std::uint8_t { General = 0, AIProviders = 1, Prompts = 2 };
inline constexpr std::array<SettingsContentTab, 3> kSettingsContentTabs{
    SettingsContentTab::General, SettingsContentTab::AIProviders, SettingsContentTab::Prompts};
// "General", "AI Providers", "Prompts": the tab's button label and element id.
std::string_view settings_tab_label(SettingsContentTab tab);

// The tab's button: drawn selected when `tab` is `selected`; a click stores `tab` in `content_tab`
// and notifies it (also when it is the tab already shown). Ghost, its label at the start and cut
// with "…" on one line.
zazi::AnyElement settings_tab_button(SettingsContentTab tab, const zazi::Entity<SettingsContentTab>& content_tab,
                                     SettingsContentTab selected);

// ---- the prompt table's row triggers -----------------------------------------------------------

using DrawerBuilder = std::function<std::optional<zazi::Entity<DrawerContent>>(zazi::Window&, zazi::App&)>;
using DialogBuilder = std::function<std::optional<zazi::Entity<DialogContent>>(zazi::Window&, zazi::App&)>;

// "EditPrompt": a popper root at the drawer anchor whose trigger is a text-variant accent button
// with the Pencil icon and the tooltip "Edit"; `open` builds the edit drawer at each opening.
headless::PopperRoot<DrawerContent> edit_prompt_trigger(DrawerBuilder open);
// "DeletePrompt": the same at the centre anchor, a danger button with the Trash icon and the tooltip
// "Delete"; `open` builds the delete dialog.
headless::PopperRoot<DialogContent> delete_prompt_trigger(DialogBuilder open);

// ---- opening the settings window ---------------------------------------------------------------

inline constexpr float kSettingsWindowWidth = 800.0f;
inline constexpr float kSettingsWindowHeight = 500.0f;
// The name the desktop shows for the window (taskbars, window switchers); nothing draws it.
inline constexpr std::string_view kSettingsWindowTitle = "Settings";
inline constexpr std::string_view kOpenSettingsTarget = "tovana_ui::components::settings::open_settings_window";

struct SettingsWindowEntry {
  std::function<std::optional<zazi::AnyWindowHandle>(zazi::App&)> read_handle;
  std::function<void(zazi::App&)> clear_handle;
  // The settings window's root view, built once the window exists (its constructor stores the
  // window's handle where read_handle finds it).
  std::function<zazi::AnyView(zazi::Window&, zazi::App&)> root_view;
};

// 800 × 500 centred on the display (at the origin without one).
zazi::WindowBounds settings_window_bounds(const std::shared_ptr<zazi::PlatformDisplay>& display);

// The window's options: the bounds above on the primary display, title-bar options that leave the
// title bar to the framework (the transparent-title-bar flag) and name the window "Settings", and a
// root that is the kit window root (the UI font) around entry.root_view.
zazi::WindowBuilder settings_window_builder(zazi::App& app, SettingsWindowEntry entry);

// With a stored handle: after the current effects, that window is brought to the front with the
// keyboard focus. A handle whose window is gone ("window is released") is logged, cleared, and a
// new window opens in its place. Without a handle: a new window is queued, opened when the current
// update ends.
void open_settings_window(zazi::App& app, SettingsWindowEntry entry);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::SettingsContentTab, "tovana_ui::settings::settings_content_tab::SettingsContentTab");
