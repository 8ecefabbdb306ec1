/*
 * Opens the platform's file dialog and hands the picked paths to xcompute_file_paths. The dialog
 * is requested at once, while a detached coroutine waits for its answer, so the caller is not held
 * up. An error ends in a log entry and a toast, a cancelled dialog in nothing.
 */
#include "tovana_ai_chat/xai_chat/attachment/attachments.h"
#include "xlog/log.h"
#include "zazi/platform/platform.h"

namespace tovana_ai_chat {

namespace {

// Everything is taken by value, so the coroutine's frame keeps it while the dialog is open.
zazi::Future<void> answer(zazi::PathsAnswer dialog, zazi::VecEntity<FilePath> list, zazi::Entity<Toaster> toaster,
                          zazi::AsyncApp cx) {
  auto picked = co_await dialog;
  // Two layers come back: the outer one tells whether the update ran, the inner one whether there
  // is a task to wait for. The callback is no coroutine, so the wait happens after it.
  auto next = cx.update([&](zazi::App& app) -> std::optional<zazi::Task<void>> {
    if (!picked) {
      zazi::log_task_error(std::source_location::current(), picked.error().debug_text());
      show_toast(app, toaster, "Unable to open the file dialog");
      return std::nullopt;
    }
    if (!*picked) return std::nullopt;  // cancelled
    return xcompute_file_paths(app, std::move(**picked), list, toaster);
  });
  if (!next || !*next) co_return;
  co_await **next;
}

}  // namespace

void pick_attachment_files(zazi::App& app, zazi::VecEntity<FilePath> list, zazi::Entity<Toaster> toaster) {
  zazi::PathPromptOptions options;
  options.files = true;
  options.directories = false;
  options.multiple = true;
  zazi::PathsAnswer dialog = app.platform()->prompt_for_paths(options);
  app.spawn([dialog = std::move(dialog), list = std::move(list), toaster = std::move(toaster)](zazi::AsyncApp& cx) mutable {
       return answer(std::move(dialog), std::move(list), std::move(toaster), cx);
     }).detach();
}

}  // namespace tovana_ai_chat
