#pragma once
// The kit's toast (a headless toast drawn by the radix toast) and the window's toaster of them:
// a toast made with kit_toast_new leaves after 3 s (and its exit run); one without a timeout stays
// until its close button is pressed. The update notice is such a toast whose click restarts the
// program.
//
//   auto toaster = headless::new_toaster<Toast>(app, headless::ToasterPlacement::TopRight);
//   auto toast = kit_toast_new(app);
//   kit_toast_set_text(app, toast, "Please select a model");
//   kit_toaster_add_toast(app, toaster, toast);
//   div().child(toaster)                     // the stack, drawn over the window
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <unordered_map>

#include "headless/components/toaster/toaster.h"
#include "radix_themes/components/xtoaster/toast.h"
#include <tl/expected.hpp>
#include "xstd/type_name.h"
#include "zazi/future/error.h"

namespace tovana_ui {

struct Toast {
  std::array<zazi::Subscription, 2> bridge;  // DismissEvent in, DismissCompletedEvent out
  headless::ToastStateCell state;
  zazi::Entity<radix_themes::Toast> themed;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Toast>& cx);
};
inline const headless::ToastStateCell& toast_state(const Toast& toast) { return toast.state; }

using KitToaster = headless::Toaster<Toast>;

inline constexpr std::chrono::seconds kKitToastTimeout{3};

// No text, icon or timeout, a fresh random id.
zazi::Entity<Toast> kit_toast_construct(zazi::App& app);
// With the 3 s timeout.
zazi::Entity<Toast> kit_toast_new(zazi::App& app);
void kit_toast_set_text(zazi::App& app, const zazi::Entity<Toast>& toast, std::string text);
void kit_toast_set_icon(zazi::App& app, const zazi::Entity<Toast>& toast, zazi::Svg icon);
void kit_toast_set_timeout(zazi::App& app, const zazi::Entity<Toast>& toast, std::optional<std::chrono::nanoseconds> timeout);
// Fatal "not implemented" under ShadcnUi.
zazi::AnyElement kit_toast_render(Toast& toast, zazi::Window& window, zazi::App& app);

zazi::Entity<KitToaster> new_kit_toaster(zazi::App& app);
// The toaster of a window that draws a title bar of this height at its top: its stack shows below
// it, never over the caption's controls.
void kit_toaster_set_title_bar_height(zazi::App& app, const zazi::Entity<KitToaster>& toaster, geometry::Pixels height);
void kit_toaster_add_toast(zazi::App& app, const zazi::Entity<KitToaster>& toaster, zazi::Entity<Toast> toast);
// Drops every toast with this id.
void toaster_remove_toast(std::vector<zazi::Entity<Toast>>& toasts, const zazi::ElementId& id, const zazi::App& app);

// A kit toast of `text` without a timeout and with the close icon (the application's notices).
void kit_toaster_show_text(zazi::App& app, const zazi::Entity<KitToaster>& toaster, std::string text);

// "Click to update to v<version>", no timeout, the close icon; a click on it restarts the program.
// Shown once per version in each toaster; answers whether it was shown now.
bool toast_app_update(zazi::App& app, const zazi::Entity<KitToaster>& toaster, const std::string& version);
// The notice's click with the executable's path as the platform answered: restarts it, or, when
// the path is unknown, restarts nothing and shows "Unable to restart the application".
void update_notice_restart(zazi::App& app, const zazi::WeakEntity<KitToaster>& toaster,
                           tl::expected<std::filesystem::path, zazi::Error> app_path);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::Toast, "tovana_ui::components::toast::Toast");
