// g++ 12 at -O2 misreads the release of a coroutine frame holding a vector as a free of a
// non-heap pointer.
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"

#include "tovana_ai_chat/xai_chat/attachment/attachments.h"
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "xlog/log.h"
#include "xruntime/io_runtime.h"
#include "xruntime/spawn_io.h"
#include "xstd/utf8.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget =
    "tovana_ai_chat::ai_chat::xconversation_input::attachment_section::xcompute_file_paths";

using Probes = std::vector<std::optional<xfile::AttachmentKind>>;

// Probes the files one after another in a single blocking job. Each path adds exactly one result,
// none included, so probes[i] always belongs to paths[i]; apply relies on that.
zazi::Future<Probes> probe_all(std::vector<std::filesystem::path> paths) {
  auto job = xruntime::blocking([paths = std::move(paths)] {
    Probes out;
    for (const auto& p : paths) out.push_back(probe_attachment_file(p));
    return out;
  });
  Probes probes = co_await job;
  co_return probes;
}

// Waits for the probes, then does the toasts, the filtering and the list change in one update. The
// paths must be the same, in the same order, as those given to probe_all.
zazi::Future<void> apply(zazi::Task<Probes> probing, std::vector<std::filesystem::path> paths,
                         zazi::VecEntity<FilePath> list, zazi::Entity<Toaster> toaster, zazi::AsyncApp cx) {
  Probes probes = co_await probing;
  auto done = cx.update([&](zazi::App& app) {
    std::vector<std::filesystem::path> accepted;
    // A refused file gets its own toast and does not stop the others: with kinds Image,
    // Unsupported and Pdf for three paths, the list ends up with the first and the third.
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const auto& kind = probes[i];
      if (!kind) {
        // A file name on disk may hold bytes that are not UTF-8, hence the lossy conversion for
        // the toast.
        show_toast(app, toaster, "Unable to read " + xstd::utf8_lossy(paths[i].filename().string()));
        continue;
      }
      // Checked first so that the text is not built when nobody logs it. An unsupported file is
      // logged as well, with all three flags false.
      if (xlog::enabled(xlog::Level::Debug, kTarget)) {
        auto flag = [&](xfile::AttachmentKind k) { return *kind == k ? "true" : "false"; };
        XLOG_DEBUG(kTarget, std::string("is_image_file=") + flag(xfile::AttachmentKind::Image) +
                                ", is_pdf_file=" + flag(xfile::AttachmentKind::Pdf) +
                                ", is_plain_text_file=" + flag(xfile::AttachmentKind::Text));
      }
      if (*kind == xfile::AttachmentKind::Unsupported) {
        show_toast(app, toaster, "Please select supported files (jpg, png, pdf, plain text)");
        continue;
      }
      accepted.push_back(paths[i]);
    }
    // The old entries go even when no path was accepted, so picking a single unsupported file
    // empties the list.
    list.clear(app);
    for (auto& path : accepted) list.push(app, app.new_entity<FilePath>([&](auto&) { return FilePath{path}; }));
    notify_attachment_list(app, list);
  });
  if (!done) zazi::log_task_error(std::source_location::current(), done.error().debug_text());
}

}  // namespace

zazi::Task<void> xcompute_file_paths(zazi::App& app, std::vector<std::filesystem::path> paths,
                                     zazi::VecEntity<FilePath> list, zazi::Entity<Toaster> toaster) {
  // The count is checked before any file is opened: 3 paths pass, 4 are refused. The ready task
  // lets the caller wait in the same way in both cases.
  if (paths.size() > kMaxPickedFiles) {
    show_toast(app, toaster, "Please select 3 files only");
    return zazi::Task<void>::ready();
  }
  // The probe job gets its own copy of the paths; the originals are moved into apply below, which
  // needs them for names and entries.
  auto probing = xruntime::spawn_io(app, probe_all(paths));
  return app.spawn([probing = std::move(probing), paths = std::move(paths), list = std::move(list),
                    toaster = std::move(toaster)](zazi::AsyncApp& cx) mutable {
    return apply(std::move(probing), std::move(paths), std::move(list), std::move(toaster), cx);
  });
}

}  // namespace tovana_ai_chat
