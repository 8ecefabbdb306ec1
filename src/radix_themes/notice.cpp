#include "radix_themes/notice.h"

#include "xlog/log.h"

namespace radix_themes {

void set_notice_hook(zazi::App& app, Notice notice) { app.set_global(NoticeHook{std::move(notice)}); }

void show_notice(zazi::Window& window, zazi::App& app, std::string text) {
  if (app.has_global<NoticeHook>()) {
    // A copy: the hook may be replaced while it runs.
    Notice notify = app.global<NoticeHook>().notify;
    if (notify) {
      notify(window, app, std::move(text));
      return;
    }
  }
  XLOG_ERROR("radix_themes::notice", "no notice hook for: " + text);
}

}  // namespace radix_themes
