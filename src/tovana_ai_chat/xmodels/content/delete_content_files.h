#pragma once
// Removes the stored copies of a content's file parts. Only a path that resolves to a file inside
// the files folder is removed: content comes from the store and from providers, and a path there
// never reaches other files of the user.
#include <filesystem>
#include <optional>

#include "ai/api/content.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat {

// The canonical form of `path` when it names an existing regular file inside `files_dir`.
std::optional<std::filesystem::path> path_inside_files_dir(const std::filesystem::path& path,
                                                           const std::filesystem::path& files_dir);

// Blocking: removes each File part's file in part order; failures are ignored.
void delete_content_files_now(const ai::Content& content, const std::filesystem::path& files_dir);

// On the IoRuntime: the same, as a blocking job. Never fails.
zazi::Future<void> delete_content_files(ai::Content content, std::filesystem::path files_dir);

}  // namespace tovana_ai_chat
