/*
 * Builds toasts in three layers (headless state, radix drawing, kit entity) and routes notices to
 * the right toaster. Text and icon go to the radix layer, the timeout and root refinement to the
 * shared headless state, and callers here set them before the toast is added to a toaster. Two app
 * globals keep the bookkeeping: which toaster serves which window, and which update versions each
 * toaster has shown. A window notice looks up its toaster and ends as a toast without a timeout;
 * an update notice ends in a restart when clicked.
 */
#include "tovana_ui/components/toast.h"

#include "headless/components/popper/dismiss.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/components/window_notices.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"

namespace tovana_ui {

namespace {
constexpr const char* kAppUpdateTarget = "tovana_ui::xtoaster::app";
}  // namespace

// The versions whose notice each toaster showed, by the toaster's entity.
struct UpdateNoticesShown {
  // Keyed by id, so a record here does not keep its toaster alive.
  std::unordered_map<zazi::EntityId, std::set<std::string>, zazi::EntityIdHash> versions;
};

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::UpdateNoticesShown, "tovana_ui::xtoaster::app::UpdateNoticesShown");

namespace tovana_ui {

zazi::Entity<Toast> kit_toast_construct(zazi::App& app) {
  zazi::Entity<headless::Toast> inner = headless::new_toast(app);
  // The kit toast keeps the inner toast's own state cell, which is how kit_toast_set_timeout and
  // refine_root reach the headless toast without going through the radix one.
  headless::ToastStateCell state = inner.read(app).state;
  zazi::Entity<radix_themes::Toast> themed = radix_themes::Toast::create(app, inner, xstd::SharedString());
  return app.new_entity<Toast>([&](zazi::Context<Toast>& cx) {
    Toast t;
    t.state = std::move(state);
    t.themed = themed;
    // The returned subscriptions are stored in the toast, so the forwarding lasts as long as the
    // kit entity does.
    t.bridge = headless::forward_dismiss_events(app, cx.entity(), themed);
    return t;
  });
}

zazi::Entity<Toast> kit_toast_new(zazi::App& app) {
  zazi::Entity<Toast> toast = kit_toast_construct(app);
  kit_toast_set_timeout(app, toast, std::chrono::nanoseconds(kKitToastTimeout));
  return toast;
}

void kit_toast_set_text(zazi::App& app, const zazi::Entity<Toast>& toast, std::string text) {
  // Nothing is notified here, nor in the icon and timeout setters.
  toast.read(app).themed.update(app, [&](radix_themes::Toast& t, auto&) { t.message = xstd::SharedString(std::move(text)); });
}

void kit_toast_set_icon(zazi::App& app, const zazi::Entity<Toast>& toast, zazi::Svg icon) {
  toast.read(app).themed.update(app, [&](radix_themes::Toast& t, auto&) { t.close_icon = std::move(icon); });
}

void kit_toast_set_timeout(zazi::App& app, const zazi::Entity<Toast>& toast, std::optional<std::chrono::nanoseconds> timeout) {
  toast.read(app).state->borrow_mut()->timeout = timeout;
}

zazi::AnyElement kit_toast_render(Toast& toast, zazi::Window&, zazi::App& app) {
  if (is_shadcn(app)) fatal_not_implemented();
  return zazi::AnyView::from(toast.themed).into_element();
}

zazi::AnyElement Toast::render(zazi::Window& window, zazi::Context<Toast>& cx) { return kit_toast_render(*this, window, cx); }

zazi::Entity<KitToaster> new_kit_toaster(zazi::App& app) {
  return headless::new_toaster<Toast>(app, headless::ToasterPlacement::TopRight);
}

void kit_toaster_set_title_bar_height(zazi::App& app, const zazi::Entity<KitToaster>& toaster, geometry::Pixels height) {
  toaster.update(app, [&](KitToaster& t, zazi::Context<KitToaster>& cx) {
    // An unchanged height returns before notify, so a caller may pass it at every render without
    // causing another redraw.
    if (t.title_bar_height == height) return;
    t.title_bar_height = height;
    cx.notify();
  });
}

void kit_toaster_add_toast(zazi::App& app, const zazi::Entity<KitToaster>& toaster, zazi::Entity<Toast> toast) {
  toaster.update(app, [&](KitToaster& t, zazi::Context<KitToaster>& cx) { headless::toaster_add_toast(t, cx, std::move(toast)); });
}

void toaster_remove_toast(std::vector<zazi::Entity<Toast>>& toasts, const zazi::ElementId& id, const zazi::App& app) {
  headless::remove_toasts_with_id(
      toasts, [&](const zazi::Entity<Toast>& e) { return toast_state(e.read(app))->borrow()->toast_id; }, id);
}

void kit_toaster_show_text(zazi::App& app, const zazi::Entity<KitToaster>& toaster, std::string text) {
  // Starts from kit_toast_construct, not kit_toast_new, which is what leaves the timeout unset.
  zazi::Entity<Toast> toast = kit_toast_construct(app);
  kit_toast_set_text(app, toast, std::move(text));
  kit_toast_set_icon(app, toast, tabler_icons::tabler_icon(tabler_icons::TablerIcon::X));
  kit_toaster_add_toast(app, toaster, std::move(toast));
}

// Each window's toaster of notices, by the window.
struct WindowToasters {
  // Weak handles: being listed here does not keep a toaster alive. kit_set_window_toaster keeps at
  // most one entry for a window.
  std::vector<std::pair<zazi::AnyWindowHandle, zazi::WeakEntity<KitToaster>>> toasters;
};

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::WindowToasters, "tovana_ui::components::toast::WindowToasters");

namespace tovana_ui {

void kit_set_window_toaster(zazi::App& app, zazi::AnyWindowHandle window, const zazi::Entity<KitToaster>& toaster) {
  // Created only when absent; setting a new global each time would drop the other windows'
  // entries.
  if (!app.has_global<WindowToasters>()) app.set_global(WindowToasters{});
  auto& list = app.global_mut<WindowToasters>().toasters;
  // Entries of released toasters go as others are set.
  std::erase_if(list, [&](const auto& e) { return e.first == window || !e.second.upgrade(); });
  list.emplace_back(window, toaster.downgrade());
}

void kit_show_window_notice(zazi::Window& window, zazi::App& app, std::string text) {
  std::optional<zazi::Entity<KitToaster>> toaster;
  if (app.has_global<WindowToasters>()) {
    for (const auto& [handle, weak] : app.global<WindowToasters>().toasters) {
      // A toaster already released upgrades to nothing, so its window is treated like one that
      // never had a toaster and the text is logged below.
      if (handle == window.handle()) toaster = weak.upgrade();
    }
  }
  if (!toaster) {
    XLOG_ERROR("tovana_ui::xtoaster", "no toaster in this window for: " + text);
    return;
  }
  kit_toaster_show_text(app, *toaster, std::move(text));
}

void update_notice_restart(zazi::App& app, const zazi::WeakEntity<KitToaster>& toaster,
                           tl::expected<std::filesystem::path, zazi::Error> app_path) {
  if (app_path) {
    app.platform()->restart(std::move(*app_path));
    return;
  }
  // Restarting without knowing what to start could quit for good.
  XLOG_ERROR(kAppUpdateTarget, "app_path failed: " + app_path.error().message());
  // When the toaster is gone too, the log line above is the only trace of the failure.
  if (auto strong = toaster.upgrade()) kit_toaster_show_text(app, *strong, "Unable to restart the application");
}

bool toast_app_update(zazi::App& app, const zazi::Entity<KitToaster>& toaster, const std::string& version) {
  XLOG_DEBUG(kAppUpdateTarget, "toast_app_update");
  if (!app.has_global<UpdateNoticesShown>()) app.set_global(UpdateNoticesShown{});
  // insert().second is true only for a version new to this toaster. The first call with "1.2.0"
  // records it and goes on; a second call with "1.2.0" returns false before any toast is built,
  // while "1.3.0" or another toaster still gets its notice.
  if (!app.global_mut<UpdateNoticesShown>().versions[toaster.entity_id()].insert(version).second) return false;
  zazi::Entity<Toast> toast = kit_toast_new(app);
  kit_toast_set_text(app, toast, "Click to update to v" + version);
  kit_toast_set_icon(app, toast, tabler_icons::tabler_icon(tabler_icons::TablerIcon::X));
  // Clears the 3 s that kit_toast_new has just set, so the notice waits for the user.
  kit_toast_set_timeout(app, toast, std::nullopt);
  // The closure holds the toaster weakly: the toaster holds the toast, whose state holds this
  // closure, so a strong handle would form a cycle and neither would be released.
  toast.read(app).state->borrow_mut()->refine_root = [weak = toaster.downgrade()](zazi::Div root, zazi::App&) {
    return std::move(root).on_click([weak](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
      // The path is asked for at the click, not when the notice is made, and a failure is passed
      // on as a value for update_notice_restart to handle.
      update_notice_restart(a, weak, a.platform()->app_path());
    });
  };
  kit_toaster_add_toast(app, toaster, std::move(toast));
  return true;
}

}  // namespace tovana_ui
