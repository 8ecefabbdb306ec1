#pragma once
// Shell operations without a shell: programs start through posix_spawnp with an argument vector.
// Only http, https and mailto URLs go to the system's opener, and only files inside an allowed
// folder; anything else is refused with a logged error.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace zazi {

// True for http:, https: and mailto: URLs (the scheme compared without case).
bool is_openable_url(std::string_view url);
// True when `path` names an existing file inside `folder` once both are resolved.
bool is_inside_folder(const std::filesystem::path& path, const std::filesystem::path& folder);

// Starts the program without waiting; its exit is collected so it leaves no zombie.
tl::expected<void, Error> spawn_detached(const std::vector<std::string>& argv);

// This process's arguments as it was started (argv[0] first).
std::vector<std::string> own_arguments();

// Forks a helper that waits until this process has exited (a pidfd, no polling of process ids)
// and then executes `binary` with `arguments` (argv[1..]); no shell is involved.
tl::expected<void, Error> spawn_restart_helper(const std::filesystem::path& binary,
                                               const std::vector<std::string>& arguments);

}  // namespace zazi
