#pragma once
// One forward migration: version, description, SQL text and the SHA-384 checksum of that text.
#include <cstdint>
#include <string>

#include "xdb/sha384.h"

namespace xdb {

enum class MigrationKind { Simple };

struct Migration {
  std::int64_t version = 0;
  std::string description;
  MigrationKind kind = MigrationKind::Simple;
  std::string sql;
  Sha384 checksum{};
  bool no_transaction = false;
};

// Logs "version=…, description=…, sql=…" at debug level (target "xdb::migration") and builds the
// record with the checksum of `sql`'s UTF-8 bytes.
Migration new_migration(std::int64_t version, std::string description, std::string sql);

}  // namespace xdb
