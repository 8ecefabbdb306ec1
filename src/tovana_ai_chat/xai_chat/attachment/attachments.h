#pragma once
// The composer's attachment list: files picked in the platform's dialog, checked by their first
// bytes, and screen captures.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "xfile/file_kind.h"
#include "zazi/future/task.h"

namespace tovana_ai_chat {

inline constexpr std::size_t kMaxPickedFiles = 3;

// The "Attachment" button: the platform's dialog (files, several); its answer goes to
// xcompute_file_paths. A cancelled dialog changes nothing; a dialog that cannot open shows
// "Unable to open the file dialog".
void pick_attachment_files(zazi::App& app, zazi::VecEntity<FilePath> list, zazi::Entity<Toaster> toaster);

// The list's views draw a change at once: a list reports its changes as events only.
inline void notify_attachment_list(zazi::App& app, const zazi::VecEntity<FilePath>& list) {
  app.notify(list.entity().entity_id());
}

// A chip's remove button: the entry at `index`; nothing when the list has no such entry any more.
void remove_attachment(zazi::App& app, const zazi::VecEntity<FilePath>& list, std::size_t index);

// What the first bytes of a picked file say; none when it cannot be opened or read (or is no
// regular file).
std::optional<xfile::AttachmentKind> probe_attachment_file(const std::filesystem::path& path);

// Four or more paths: "Please select 3 files only" and nothing changes. Otherwise each file is read
// (its first 1,024 bytes, off the main thread): one that cannot be read shows "Unable to read <file
// name>", one of no accepted kind "Please select supported files (jpg, png, pdf, plain text)"; the
// list is then replaced by the accepted paths in dialog order. The task ends once the list changed.
zazi::Task<void> xcompute_file_paths(zazi::App& app, std::vector<std::filesystem::path> paths,
                                     zazi::VecEntity<FilePath> list, zazi::Entity<Toaster> toaster);

// The "ScreenCapture" button: "Screen capture is not supported on this platform" where the platform
// cannot, else screen_capture_attach.
void screen_capture_click(zazi::App& app, std::uint64_t hidden_window, zazi::VecEntity<FilePath> list,
                          zazi::Entity<Toaster> toaster);
// One picture of the screen without the window `hidden_window` (the chat window's raw handle),
// saved as "ScreenCapture-<uuid>.png" in the files folder and appended to the list (no count limit:
// it may be a fourth attachment). A failure is logged and attaches nothing. The task ends once the
// list changed.
zazi::Task<void> screen_capture_attach(zazi::App& app, std::uint64_t hidden_window, zazi::VecEntity<FilePath> list);

}  // namespace tovana_ai_chat
