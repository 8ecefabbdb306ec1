/*
 * Deletes the files that a content's file parts name, as long as they lie directly in the files
 * folder. path_inside_files_dir resolves a path and decides; delete_content_files_now walks the
 * parts and removes just the resolved paths it gets back.
 */
#include "tovana_ai_chat/xai_chat/content/delete_content_files.h"

#include <system_error>

#include "xlog/log.h"

namespace tovana_ai_chat {

std::optional<std::filesystem::path> path_inside_files_dir(const std::filesystem::path& path,
                                                           const std::filesystem::path& files_dir) {
  std::error_code ec;
  if (path.empty() || !path.is_absolute()) return std::nullopt;
  // Resolves links and ".." and fails for a missing file, so the comparison below is between real
  // locations.
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  if (ec) return std::nullopt;
  std::filesystem::path root = std::filesystem::canonical(files_dir, ec);
  if (ec) return std::nullopt;
  // The parent must be the folder itself: files/sub/n.txt is refused because its parent is
  // files/sub.
  if (real.parent_path() != root) return std::nullopt;
  if (!std::filesystem::is_regular_file(real, ec) || ec) return std::nullopt;
  return real;
}

void delete_content_files_now(const ai::Content& content, const std::filesystem::path& files_dir) {
  // The log target keeps its earlier name: log filters select it.
  constexpr const char* kTarget = "tovana_ai_chat::xmodels::content::delete_content_files";
  const auto* parts = content.as_parts();
  // Plain text content has no parts and so names no files.
  if (!parts) return;
  for (const ai::Part& part : *parts) {
    const ai::File* file = part.as_file();
    if (!file) continue;
    XLOG_DEBUG(kTarget, "delete_file=" + file->path.str());
    auto inside = path_inside_files_dir(std::filesystem::path(file->path.str()), files_dir);
    if (!inside) continue;
    std::error_code ec;
    // The error_code form does not throw on a failed removal, so the remaining parts still get
    // their turn.
    std::filesystem::remove(*inside, ec);
  }
}

}  // namespace tovana_ai_chat
