#pragma once
// The migrator: records applied migrations in its bookkeeping table, refuses a store that holds a
// partly applied, unknown or changed migration, and applies the missing ones in version order, each
// in its own transaction.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xdb/connection.h"
#include "xdb/migration.h"

namespace xdb {

inline constexpr std::string_view kMigrationsTable = "_migrations";

struct MigrateError {
  enum class Kind {
    Database,         // the bookkeeping table could not be created or read
    PartlyApplied,    // a recorded row has success false
    Unknown,          // a recorded version is not in the list (a store of a later release)
    Modified,         // a recorded checksum differs from the current text's
    Execute,          // applying a migration failed; it was rolled back
  };
  Kind kind = Kind::Database;
  std::int64_t version = -1;
  std::string message;
};

struct MigratorOptions {
  bool ignore_missing = false;
  bool locking = true;  // SQLite takes no lock for it
  bool no_transaction = false;
};

tl::expected<void, MigrateError> run_migrations(Connection& conn, std::vector<Migration> migrations,
                                                MigratorOptions options = {});

}  // namespace xdb
