#pragma once
// The keychain's file back end (tests only): the whole map read and written at every operation.
// A missing file is an empty map. An unreadable or malformed file is an error that create and
// delete report without touching the file (starting afresh would drop every entry).
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "xkeychain/secret_store.h"

namespace xkeychain {

using KeychainMap = std::map<std::string, Credential>;

tl::expected<KeychainMap, Error> read_keychain_file(const std::filesystem::path& path);
// Compact JSON, created or replaced with owner-only access (0600).
tl::expected<void, Error> write_keychain_file(const std::filesystem::path& path, const KeychainMap& map);

tl::expected<void, Error> file_create_or_update(const std::filesystem::path& path, const std::string& key,
                                                std::string_view user, std::string_view secret);
// Absent when the file is missing, unreadable or has no such entry.
std::optional<Credential> file_read(const std::filesystem::path& path, const std::string& key);
tl::expected<void, Error> file_delete(const std::filesystem::path& path, const std::string& key);

}  // namespace xkeychain
