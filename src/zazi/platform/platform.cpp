#include "zazi/platform/platform.h"

#include <string>

#include "xlog/log.h"
#include "xstd/fatal.h"

namespace zazi {

struct PlatformMenuState {
  std::vector<AppMenu> menus;
  std::vector<DockMenuItem> dock_menu_items;
  std::vector<RecentEntry> jump_list_entries;
  std::function<void(const Action&)> app_menu_action;
  std::function<void()> will_open_app_menu;
  std::function<bool(const Action&)> validate_app_menu_command;
};

namespace {

constexpr const char* kTarget = "zazi::platform::linux::platform";

std::vector<DockMenuItem> dock_menu_items_from(std::vector<AppMenuItem> items) {
  std::vector<DockMenuItem> out;
  out.reserve(items.size());
  for (AppMenuItem& item : items) {
    auto converted = dock_menu_item_from_menu_item(std::move(item));
    if (converted) {
      out.push_back(std::move(*converted));
    } else {
      XLOG_ERROR(kTarget, converted.error().message());
    }
  }
  return out;
}

// A stored callback is out of the state while it runs, so it may call any platform operation;
// one stored meanwhile gives way to it afterwards.
template <class Callback, class Call>
auto run_stored(Callback& slot, Call call) {
  Callback callback = std::exchange(slot, nullptr);
  struct PutBack {
    Callback& slot;
    Callback& callback;
    ~PutBack() { slot = std::move(callback); }
  } put_back{slot, callback};
  return call(callback);
}

Future<void> run_dock_menu_action(std::weak_ptr<PlatformMenuState> weak, std::size_t index) {
  std::shared_ptr<PlatformMenuState> state = weak.lock();
  if (!state || !state->app_menu_action) co_return;
  run_stored(state->app_menu_action, [&](auto& callback) {
    if (index < state->dock_menu_items.size()) {
      std::unique_ptr<Action> action = state->dock_menu_items[index].action->boxed_clone();
      callback(*action);
    } else {
      XLOG_ERROR(kTarget, "Dock menu for index " + std::to_string(index) + " not found");
    }
  });
}

}  // namespace

Platform::Platform() : menus_(std::make_shared<PlatformMenuState>()) {}

void Platform::reserved_unimplemented_1() { xstd::fatal("not implemented"); }
void Platform::reserved_unimplemented_2() { xstd::fatal("not implemented"); }

Task<tl::expected<std::vector<std::string>, Error>> Platform::screen_capture_sources() {
  return Task<tl::expected<std::vector<std::string>, Error>>::ready(
      tl::unexpected(Error("zadi was compiled without the screen-capture feature")));
}

Task<tl::expected<ScreenCapture, Error>> Platform::capture_screen(std::uint64_t, std::filesystem::path) {
  return Task<tl::expected<ScreenCapture, Error>>::ready(
      tl::unexpected(Error("Screen capture is not supported on this platform")));
}

Task<tl::expected<void, Error>> Platform::register_url_scheme(std::string_view) {
  return Task<tl::expected<void, Error>>::ready(tl::unexpected(Error("register_url_scheme unimplemented")));
}

void Platform::set_menus(std::vector<AppMenu> menus, const Keymap&) { menus_->menus = std::move(menus); }

std::optional<std::vector<AppMenu>> Platform::get_menus() { return menus_->menus; }

void Platform::set_dock_menu(std::vector<AppMenuItem> items) {
  menus_->dock_menu_items = dock_menu_items_from(std::move(items));
}

void Platform::perform_dock_menu_action(std::size_t index) {
  foreground_executor().spawn(run_dock_menu_action(menus_, index)).detach();
}

std::vector<RecentEntry> Platform::refresh_jump_list(std::vector<AppMenuItem> items, std::vector<RecentEntry> entries) {
  menus_->dock_menu_items = dock_menu_items_from(std::move(items));
  menus_->jump_list_entries = std::move(entries);
  return {};
}

void Platform::on_app_menu_action(std::function<void(const Action&)> callback) {
  menus_->app_menu_action = std::move(callback);
}
void Platform::on_will_open_app_menu(std::function<void()> callback) { menus_->will_open_app_menu = std::move(callback); }
void Platform::on_validate_app_menu_command(std::function<bool(const Action&)> callback) {
  menus_->validate_app_menu_command = std::move(callback);
}

void Platform::will_open_app_menu() {
  if (menus_->will_open_app_menu) run_stored(menus_->will_open_app_menu, [](auto& callback) { callback(); });
}

bool Platform::validate_app_menu_command(const Action& action) {
  if (!menus_->validate_app_menu_command) return false;
  return run_stored(menus_->validate_app_menu_command, [&](auto& callback) { return callback(action); });
}

const std::vector<DockMenuItem>& Platform::dock_menu_items() const { return menus_->dock_menu_items; }
const std::vector<RecentEntry>& Platform::jump_list_entries() const { return menus_->jump_list_entries; }

}  // namespace zazi
