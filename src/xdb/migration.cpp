/*
 * Builds a migration record, deriving the checksum that run_migrations later compares with the
 * stored one.
 */
#include "xdb/migration.h"

#include "xlog/log.h"
#include "xstd/str.h"

namespace xdb {

Migration new_migration(std::int64_t version, std::string description, std::string sql) {
  XLOG_DEBUG("xdb::migration", xstd::str("version=", version, ", description=", description, ", sql=", sql));
  Migration m;
  m.version = version;
  m.description = std::move(description);
  m.kind = MigrationKind::Simple;
  // Hash before the next line moves sql away; afterwards its content is unspecified.
  m.checksum = sha384(sql);
  m.sql = std::move(sql);
  m.no_transaction = false;
  return m;
}

}  // namespace xdb
