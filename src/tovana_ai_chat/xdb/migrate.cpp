/*
 * Builds the ordered list of the store's migrations and runs it on a connection. The list joins
 * two fixed tables of SQL texts with one generated INSERT between them, and a version is simply
 * the position in the joined list. Stores record the version and checksum of what they have
 * applied, so moving, removing or rewording an entry, or editing a built-in prompt, makes existing
 * stores fail to migrate. A new step belongs at the end of the second table.
 */
#include "tovana_ai_chat/xdb/migrate.h"

#include "tovana_ai_chat/xdb/prompt/builtin_prompts.h"

namespace tovana_ai_chat::xdb {

namespace {

// A released migration text never changes: stores record its checksum.
struct Text {
  const char* description;
  const char* sql;
};

// These 13 texts become versions 0 to 12 by position. A step relies on the ones before it: the
// ALTER and CREATE INDEX texts need their tables. The index texts have no IF NOT EXISTS, so an
// index that already bears the name makes the step fail.
constexpr Text kBefore[] = {
    {"Create conversations table",
     R"sql(CREATE TABLE IF NOT EXISTS "conversations" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "name" varchar, "provider_id" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP ))sql"},
    {"Create threads table",
     R"sql(CREATE TABLE IF NOT EXISTS "threads" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "conversation_id" integer NOT NULL, "provider_id" varchar, "model_id" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP, FOREIGN KEY ("conversation_id") REFERENCES "conversations" ("id") ON DELETE CASCADE ON UPDATE CASCADE ))sql"},
    {"Create messages table",
     R"sql(CREATE TABLE IF NOT EXISTS "messages" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "thread_id" integer NOT NULL, "role" varchar NOT NULL, "content" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP, FOREIGN KEY ("thread_id") REFERENCES "threads" ("id") ON DELETE CASCADE ON UPDATE CASCADE ))sql"},
    {"Create thread message context limit column",
     R"sql(ALTER TABLE "threads" ADD COLUMN "message_context_limit" integer)sql"},
    {"Create thread output token limit column", R"sql(ALTER TABLE "threads" ADD COLUMN "output_token_limit" integer)sql"},
    {"Create thread temperature column", R"sql(ALTER TABLE "threads" ADD COLUMN "temperature" double)sql"},
    {"Create thread presence penalty column", R"sql(ALTER TABLE "threads" ADD COLUMN "presence_penalty" double)sql"},
    {"Create thread frequency penalty column", R"sql(ALTER TABLE "threads" ADD COLUMN "frequency_penalty" double)sql"},
    {"Create thread top p column", R"sql(ALTER TABLE "threads" ADD COLUMN "top_p" double)sql"},
    {"Create thread top k column", R"sql(ALTER TABLE "threads" ADD COLUMN "top_k" integer)sql"},
    {"Create thread conversation id index",
     R"sql(CREATE INDEX "threads_conversation_id_idx" ON "threads" ("conversation_id"))sql"},
    {"Create message thread id index", R"sql(CREATE INDEX "messages_thread_id_idx" ON "messages" ("thread_id"))sql"},
    {"Create prompts table",
     R"sql(CREATE TABLE IF NOT EXISTS "prompts" ( "id" integer NOT NULL PRIMARY KEY AUTOINCREMENT, "name" varchar, "content" varchar, "updated_at" datetime_text DEFAULT CURRENT_TIMESTAMP, "created_at" datetime_text DEFAULT CURRENT_TIMESTAMP ))sql"},
};

// These become versions 14 to 19, after the prompt INSERT. The new columns have no default, so
// rows that exist already read NULL in them. The last index needs the column that the step just
// before it adds.
constexpr Text kAfter[] = {
    {"Create thread system prompt", R"sql(ALTER TABLE "threads" ADD COLUMN "system_prompt" varchar)sql"},
    {"Create thread reasoning effort", R"sql(ALTER TABLE "threads" ADD COLUMN "reasoning_effort" varchar)sql"},
    {"Create conversation is pinned", R"sql(ALTER TABLE "conversations" ADD COLUMN "is_pinned" boolean)sql"},
    {"Create message is pinned", R"sql(ALTER TABLE "messages" ADD COLUMN "is_pinned" boolean)sql"},
    {"Create conversation is temporary", R"sql(ALTER TABLE "conversations" ADD COLUMN "is_temporary" boolean)sql"},
    {"Create conversation is temporary index",
     R"sql(CREATE INDEX "conversations_is_temporary_idx" ON "conversations" ("is_temporary"))sql"},
};

// Appends the text as an SQL string literal. An apostrophe is doubled, the one escape SQLite knows
// inside single quotes, and every other byte is copied as it is: Bob's becomes 'Bob''s'.
void append_literal(std::string& out, std::string_view text) {
  out.push_back('\'');
  for (char c : text) {
    if (c == '\'') out.push_back('\'');
    out.push_back(c);
  }
  out.push_back('\'');
}

}  // namespace

std::string insert_prompts_sql() {
  std::string sql = R"sql(INSERT INTO "prompts" ("name", "content") VALUES )sql";
  // 118784 bytes hold the whole text, 112333 bytes long, without growing the string on the way.
  sql.reserve(116 * 1024);
  bool first = true;
  // The order of the prompts decides the ids their rows get, and like their wording it enters the
  // checksum of migration 13.
  for (const BuiltinPrompt& p : builtin_prompts()) {
    if (!first) sql.append(", ");
    first = false;
    sql.push_back('(');
    append_literal(sql, p.name);
    sql.append(", ");
    append_literal(sql, p.content);
    sql.push_back(')');
  }
  return sql;
}

std::vector<::xdb::Migration> migrations() {
  std::vector<::xdb::Migration> list;
  list.reserve(20);
  // The counter runs on through all three steps: the first table takes 0 to 12, the INSERT 13 and
  // the second table 14 to 19.
  std::int64_t version = 0;
  for (const Text& t : kBefore) list.push_back(::xdb::new_migration(version++, t.description, t.sql));
  list.push_back(::xdb::new_migration(version++, "Insert prompts", insert_prompts_sql()));
  for (const Text& t : kAfter) list.push_back(::xdb::new_migration(version++, t.description, t.sql));
  return list;
}

tl::expected<void, ::xdb::MigrateError> migrate(::xdb::Connection& conn) {
  return ::xdb::run_migrations(conn, migrations());
}

}  // namespace tovana_ai_chat::xdb
