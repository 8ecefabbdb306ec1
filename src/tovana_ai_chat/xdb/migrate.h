#pragma once
// The chat store's schema: its 20 migrations, built at every start and handed to the migrator.
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "xdb/connection.h"
#include "xdb/migrate.h"
#include "xdb/migration.h"

namespace tovana_ai_chat::xdb {

// The 20 migration records, versions 0 to 19 in order.
std::vector<::xdb::Migration> migrations();

// The INSERT of the built-in prompts (migration 13).
std::string insert_prompts_sql();

// Brings the store on `conn` to the newest migration.
tl::expected<void, ::xdb::MigrateError> migrate(::xdb::Connection& conn);

}  // namespace tovana_ai_chat::xdb
