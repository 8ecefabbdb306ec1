/*
 * Captures the screen into a new PNG in the engine's files folder and adds it to the attachment
 * list. One coroutine runs the steps in order: look up the folder, make it on the IoRuntime,
 * capture, append. It reaches the App only through cx.update, and the first step that fails ends
 * it with the list unchanged.
 */
#include <system_error>

#include "tovana_ai_chat/xai_chat/attachment/attachments.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "xdirs/xdirs.h"
#include "xfile/write_file.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/spawn_io.h"
#include "zazi/platform/platform.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget =
    "tovana_ai_chat::ai_chat::xconversation_input::attachment_section::xscreen_capture_button";

// Turns the folder error into an EngineError that names the folder, so the log entry written by
// attach tells which one could not be made.
zazi::Future<EngineResult<void>> make_folder(std::filesystem::path folder) {
  auto job = xruntime::blocking([folder]() -> EngineResult<void> {
    auto made = xdirs::ensure_dir(folder);
    if (!made) return tl::unexpected(EngineError("cannot make " + folder.string() + ": " + made.error()));
    return {};
  });
  EngineResult<void> made = co_await job;
  co_return made;
}

zazi::Future<void> attach(std::uint64_t hidden_window, zazi::VecEntity<FilePath> list, zazi::AsyncApp cx) {
  // The lambda returns a copy of the path, which stays valid across the waits below.
  auto folder = cx.update([](zazi::App& app) { return app.global<ChatEngine>().files_dir; });
  if (!folder) co_return;
  auto making = cx.update([&](zazi::App& app) { return xruntime::spawn_io(app, make_folder(*folder)); });
  if (!making) co_return;
  // The folder has to exist before the platform is asked to save a picture in it.
  EngineResult<void> made = co_await *making;
  if (!made) {
    zazi::log_task_error(std::source_location::current(), made.error().debug_text());
    co_return;
  }
  // A new uuid for each capture keeps one picture from overwriting another.
  std::filesystem::path path = *folder / ("ScreenCapture-" + xfile::new_uuid_v4() + ".png");
  XLOG_DEBUG(kTarget, "Create capturer");
  auto capturing = cx.update([&](zazi::App& app) { return app.platform()->capture_screen(hidden_window, path); });
  if (!capturing) co_return;
  auto captured = co_await *capturing;
  if (!captured) {
    zazi::log_task_error(std::source_location::current(), captured.error().debug_text());
    co_return;
  }
  // The entry is added only after the capture reported success, so a failed one leaves no chip
  // without a picture. Push and notify share one update because the push alone does not redraw the
  // views.
  auto added = cx.update([&](zazi::App& app) {
    list.push(app, app.new_entity<FilePath>([&](auto&) { return FilePath{path}; }));
    notify_attachment_list(app, list);
  });
  if (!added) zazi::log_task_error(std::source_location::current(), added.error().debug_text());
}

}  // namespace

zazi::Task<void> screen_capture_attach(zazi::App& app, std::uint64_t hidden_window, zazi::VecEntity<FilePath> list) {
  return app.spawn([hidden_window, list = std::move(list)](zazi::AsyncApp& cx) mutable {
    return attach(hidden_window, std::move(list), cx);
  });
}

}  // namespace tovana_ai_chat
