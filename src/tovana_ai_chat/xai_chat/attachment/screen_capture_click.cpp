/*
 * Handles the capture button: a toast where the platform has no support, otherwise a capture whose
 * task is detached so that it outlives this call.
 */
#include "tovana_ai_chat/xai_chat/attachment/attachments.h"
#include "zazi/platform/platform.h"

namespace tovana_ai_chat {

void screen_capture_click(zazi::App& app, std::uint64_t hidden_window, zazi::VecEntity<FilePath> list,
                          zazi::Entity<Toaster> toaster) {
  if (!app.platform()->screen_capture_supported()) {
    show_toast(app, toaster, "Screen capture is not supported on this platform");
    return;
  }
  screen_capture_attach(app, hidden_window, std::move(list)).detach();
}

}  // namespace tovana_ai_chat
