#pragma once
// Notices of the themed components: a failure the user should hear of but that no component here
// can show (a Copy whose text did not reach the clipboard) goes to the hook the kit installs, which
// shows it in the window's own toasts. Without a hook it is logged at error level.
//
//   set_notice_hook(app, [](zazi::Window& w, zazi::App& app, std::string text) { ... });
//   show_notice(window, app, std::string(kCopyFailedNotice));
#include <functional>
#include <string>
#include <string_view>

#include "xstd/type_name.h"
#include "zazi/app/app.h"

namespace zazi {
class Window;
}  // namespace zazi

namespace radix_themes {

inline constexpr std::string_view kCopyFailedNotice = "Could not copy to the clipboard";

using Notice = std::function<void(zazi::Window&, zazi::App&, std::string)>;
struct NoticeHook {
  Notice notify;
};

void set_notice_hook(zazi::App& app, Notice notice);
void show_notice(zazi::Window& window, zazi::App& app, std::string text);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::NoticeHook, "radix_themes::notice::NoticeHook");
