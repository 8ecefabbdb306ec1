#pragma once
// Where the audio of a message read aloud is kept while it plays: a folder only the user can enter,
// $XDG_RUNTIME_DIR/tovana-ai-chat/speech (a new mkdtemp folder when there is no runtime folder),
// and in it one file per reply, 0600, named by a new version-4 UUID. Blocking calls.
#include <filesystem>
#include <string_view>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace tovana_ai_chat {

// The folder, made (0700) when missing. A folder that is a link, or not the user's, or cannot be
// kept at 0700 is refused. The first call of the process removes the files an earlier run left.
tl::expected<std::filesystem::path, zazi::Error> speech_folder();
// The same under `runtime_dir` (empty: no runtime folder); `sweep` removes files left behind.
tl::expected<std::filesystem::path, zazi::Error> speech_folder_in(const std::filesystem::path& runtime_dir, bool sweep);

// A new file in the folder holding `bytes`, created 0600 (never over an existing file).
tl::expected<std::filesystem::path, zazi::Error> write_speech_file(const std::filesystem::path& folder,
                                                                   std::string_view bytes);

}  // namespace tovana_ai_chat
