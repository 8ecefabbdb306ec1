#pragma once
// Opening a database file: create it (WAL) when missing, then open the connection pool on it.
#include <filesystem>
#include <memory>

#include "xdb/error.h"
#include "xdb/pool.h"

namespace xdb {

// Creation failing returns "error: " + cause. A path without a UTF-8 form and a pool that cannot be
// opened are fatal ("db path should be converted to str", "db should be connected before the app can
// start"): nothing may use a store that failed to open. An existing file is never replaced.
Result<std::shared_ptr<Pool>> open_database(const std::filesystem::path& location, PoolOptions options = {});

// True when `bytes` is well-formed UTF-8.
bool is_utf8(std::string_view bytes);

}  // namespace xdb
