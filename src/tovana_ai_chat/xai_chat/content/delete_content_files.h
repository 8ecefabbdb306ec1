#pragma once
// Removes the stored copies of a content's file parts. Only a path that resolves to a file inside
// the files folder is removed: content comes from the store and from providers, and a path there
// never reaches other files of the user.
#include <filesystem>
#include <optional>

#include "ai/api/content.h"

namespace tovana_ai_chat {

// The canonical form of `path` when it names an existing regular file inside `files_dir`.
std::optional<std::filesystem::path> path_inside_files_dir(const std::filesystem::path& path,
                                                           const std::filesystem::path& files_dir);

// Blocking (the store jobs call it after their row is gone): removes each File part's file in part
// order; failures are ignored.
void delete_content_files_now(const ai::Content& content, const std::filesystem::path& files_dir);

}  // namespace tovana_ai_chat
