#pragma once
// Reading a file whose path came from outside (a drop, a paste, the settings file) without letting
// the path decide how long the read takes or how much it holds.
#include <cstdint>
#include <filesystem>
#include <string>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace xfile {

// The whole file, if it is a regular file of at most `limit` bytes. Opened without blocking (a FIFO
// or device in its place is refused, never waited on), its size checked before anything is read,
// and never more than `limit` + 1 bytes read (it may grow meanwhile). Errors:
//   "failed to open <path>: <os error>", "failed to read <path>: <os error>",
//   "<path> is not a regular file", "<path> is larger than <limit> bytes (<size> bytes)".
// A blocking call: run it where blocking is allowed.
tl::expected<std::string, zazi::Error> read_regular_file(const std::filesystem::path& path, std::uint64_t limit);

}  // namespace xfile
