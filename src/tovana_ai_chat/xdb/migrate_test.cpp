/*
 * Checks the migration list against recorded digests, then what running it does to real store
 * files. The cases cover a new store, a second start, a store that stopped at an earlier version,
 * stores that must be refused, and a step that fails halfway through the list. The digest table is
 * indexed by version and serves both the list itself and the bookkeeping rows a store keeps. Cases
 * that compare files close their pool first, because an open database may still hold changes
 * outside its main file.
 */
#include "tovana_ai_chat/xdb/migrate.h"

#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/prompt/builtin_prompts.h"
#include "tovana_ai_chat/xdb/store_test_support.h"

namespace tovana_ai_chat::xdb {
namespace {

using testing::StoreTest;

// Writes two lower-case digits per byte, high half first: 0x7c gives "7c", and a 48-byte digest
// gives 96 characters.
std::string hex(const std::vector<std::uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (auto b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// Integers come out in decimal and NULL as a word. Blobs and doubles both give "?", so a caller
// that must tell such values apart has to handle them before calling this.
std::string text(const ::xdb::Value& v) {
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const auto* i = std::get_if<std::int64_t>(&v)) return std::to_string(*i);
  return ::xdb::is_null(v) ? "NULL" : "?";
}

// Released migrations: a store records these digests, so they must never change.
struct Released {
  const char* description;
  // Length of the SQL text in bytes.
  std::size_t bytes;
  // The migration's checksum as 96 hex digits.
  const char* sha384;
};
// The position is the version, so entry v describes migration v. A new migration needs an entry at
// the end, and the counts of 20 and the byte total in the tests below change with it.
const Released kReleased[] = {
    {"Create conversations table", 241,
     "7cdda3075a624f2a1c3af199b43290f9f3cecca36ef177dc56c30155a398d5b37a2392432c922e8623c7b46ec987f177"},
    {"Create threads table", 378,
     "0e888782be51b10377f3a2cf198634f918bd87b5d15a1465aadd5789b50be05ce2fa63d7e04a5533539c511f2dd235a1"},
    {"Create messages table", 362,
     "4eb4a49a5cfca423b2fb3c34f14388a16c66a24466374745a4b8aa581e7c91c9c3900f30d336772073d3feda254477c5"},
    {"Create thread message context limit column", 64,
     "392f4ca0c0d2be12c0b1d02ebd010147ffef58b073a8345bd1e9df974ae1a199abd60b315a7f25fc2ea190c0eb4e8d2b"},
    {"Create thread output token limit column", 61,
     "602c80905746dc05cb1e934b4ee6807756e13bde2542b4770d13208131fc7e625f6d3ee059c87e5f697b21e89e38ab92"},
    {"Create thread temperature column", 53,
     "b414e661e0aff85d6d619cf3ac371b637aa86dbdf931e4324965edff360f413dc7106e7058f129377724ac4d3bdba121"},
    {"Create thread presence penalty column", 58,
     "96196aab21857a73334f410a443753518ba97dbfdb5e3037058f7e1dd141fbd421fb8a9529ed3ff40185618eead5a416"},
    {"Create thread frequency penalty column", 59,
     "33b03cfd2989a209d10544e11f1518ffe10ad15b2249d0db15792014f3437df7e4fccddee2931abbfa42f5b0b3b8800f"},
    {"Create thread top p column", 47,
     "b6639dba9cbd52a26a034302ce60f9023d38e8699d2a902140fba4214a04e26aac7f5b68c0cea4b773d16e941b4d9c29"},
    {"Create thread top k column", 48,
     "4101b3527ec1e4a7dabcdda3a004bccd2f68806c3d8d68298d66be7dbfa82002b3b7f7137fa0036d98d701befbc3fb4b"},
    {"Create thread conversation id index", 75,
     "758c8f2a589beab3561bc9b57bcbb49d81cabb7e88177705973cea91baad118ad0150ed3d2887df766ee7adbfc9b05af"},
    {"Create message thread id index", 65,
     "75b99373cc3e577f1370631f71fdc5d7fd6dd631a6a2436d8eee50b22721a7829aed43081a2a890c0cb6609c3ff185ea"},
    {"Create prompts table", 231,
     "bb076697a5a66db2a715b5b665249123102e4c16a9533a5fc1fab45ca6b717a5ce1a19687ebcf4510581e8adc0927e9d"},
    {"Insert prompts", 112333,
     "0efb4e60ba71363c003c9501904bb1690c62b5c03d54f9b4050bbc9a498c9eacf8ca46b41e442a8356879d80cc22d949"},
    {"Create thread system prompt", 56,
     "fce35643bdecd87e724badada3fb3727a343a75e4719bba9d45123a1a1619d0ed2106cb6b92b13b6f97225bd80e1460a"},
    {"Create thread reasoning effort", 59,
     "2ac85b08e4e71117a4a54dff260afa27d27a4b9b525043e4e2187d623c0470fd7c7c276126e517655ad437a527f9efb5"},
    {"Create conversation is pinned", 58,
     "f8e9702ba99bc51235e4b5409e0c63ae347dd3126a13cbfaf3f4367f067ac9097a5e7f00497111cd78212227f61f7ad0"},
    {"Create message is pinned", 53,
     "4b63b8ec9fe42c86a1dd2aafaae6d24bacf435658f1eac83764d4d7a791064af38d98d77f61242853e6d4cdb6ed7ebc4"},
    {"Create conversation is temporary", 61,
     "ccd0fb95f5a0a293f069e0e3ecd906860d835ed64390bf55b82311126a689298c3de388fcd4b3b2e609be2c96e1c45e4"},
    {"Create conversation is temporary index", 81,
     "655cb8328bc8a61040bcdc98d0ddf01e25f7bcda2674a28d40c0824673594cc770b02cdffea4d417c492d7461f85148d"},
};

TEST(Migrations, TextsAreTheReleasedOnes) {
  auto list = migrations();
  // Has to stop the test on a mismatch, since the loop uses the same index for the list and for
  // the 20 recorded entries.
  ASSERT_EQ(list.size(), 20u);
  std::size_t total = 0;
  for (std::size_t v = 0; v < list.size(); ++v) {
    SCOPED_TRACE(v);
    EXPECT_EQ(list[v].version, static_cast<std::int64_t>(v));
    EXPECT_EQ(list[v].description, kReleased[v].description);
    EXPECT_EQ(list[v].sql.size(), kReleased[v].bytes);
    EXPECT_EQ(hex({list[v].checksum.begin(), list[v].checksum.end()}), kReleased[v].sha384);
    // The rollback case at the end of these tests depends on migrations running inside a
    // transaction.
    EXPECT_FALSE(list[v].no_transaction);
    EXPECT_NE(list[v].sql.back(), ';');
    total += list[v].sql.size();
  }
  // The prompt INSERT has 112333 bytes and the other 19 texts have 2110 together.
  EXPECT_EQ(total, 114443u);
}

TEST(Migrations, ThePromptInsertDoublesApostrophesAndNothingElse) {
  const std::string sql = insert_prompts_sql();
  const std::string head = R"(INSERT INTO "prompts" ("name", "content") VALUES ()";
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(sql.rfind(head, 0), 0u);
  EXPECT_EQ(sql.back(), ')');
  EXPECT_NE(sql.find("('Spongebob''s Magic Conch Shell', 'I want you to act as Spongebob''s"), std::string::npos);
  EXPECT_NE(sql.find("('Children''s Book Creator', "), std::string::npos);
  std::size_t doubled = 0;
  // Moving on by two characters counts each doubled apostrophe once. An empty name or content
  // would be written as two apostrophes as well and would raise the count.
  for (std::size_t at = sql.find("''"); at != std::string::npos; at = sql.find("''", at + 2)) ++doubled;
  EXPECT_EQ(doubled, 149u);
  // Line breaks, backslashes, double quotes and non-ASCII text stand as they are.
  EXPECT_NE(sql.find("structure:\n\n1. Ask me"), std::string::npos);
  // The literal is split because a hex escape takes in every hex digit that follows; joined up,
  // the "a" of "al" would become part of the escape.
  EXPECT_NE(sql.find("Montr\xc3\xa9" "al"), std::string::npos);
  EXPECT_EQ(sql.find("\\'"), std::string::npos);
  // One row closes and the next opens with exactly this separator, and the order of the prompts is
  // kept.
  EXPECT_NE(sql.find("'), ('Linux Terminal', '"), std::string::npos);
}

class SchemaTest : public StoreTest {};

TEST_F(SchemaTest, ANewStoreHoldsFourTablesThreeIndexesAndTheirColumnsInOrder) {
  auto c = conn();
  // Leaves out SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT brings along,
  // and the migrator's bookkeeping table.
  auto tables = c->fetch_all(
      "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> '_migrations' "
      "ORDER BY name");
  std::vector<std::string> names;
  for (const auto& r : *tables) names.push_back(text(r.at(0)));
  EXPECT_EQ(names, (std::vector<std::string>{"conversations", "messages", "prompts", "threads"}));

  // Indexes that SQLite creates by itself have no SQL text, so this condition keeps just the ones
  // the migrations create.
  auto indexes = c->fetch_all(
      "SELECT name, tbl_name FROM sqlite_schema WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
  std::vector<std::string> idx;
  for (const auto& r : *indexes) idx.push_back(text(r.at(0)) + " on " + text(r.at(1)));
  EXPECT_EQ(idx, (std::vector<std::string>{"conversations_is_temporary_idx on conversations",
                                           "messages_thread_id_idx on messages",
                                           "threads_conversation_id_idx on threads"}));

  // Each column is written as its name and three values followed by a bar. ALTER TABLE adds
  // columns at the end, so the expected order is that of the migrations: in threads, top_k from
  // version 9 stands before system_prompt from version 14.
  struct Table {
    const char* name;
    const char* columns;  // name type notnull pk, in physical order
  } expected[] = {
      {"conversations",
       "id integer 1 1|name varchar 0 0|provider_id varchar 0 0|updated_at datetime_text 0 0|created_at "
       "datetime_text 0 0|is_pinned boolean 0 0|is_temporary boolean 0 0|"},
      {"threads",
       "id integer 1 1|conversation_id integer 1 0|provider_id varchar 0 0|model_id varchar 0 0|updated_at "
       "datetime_text 0 0|created_at datetime_text 0 0|message_context_limit integer 0 0|output_token_limit integer "
       "0 0|temperature double 0 0|presence_penalty double 0 0|frequency_penalty double 0 0|top_p double 0 0|top_k "
       "integer 0 0|system_prompt varchar 0 0|reasoning_effort varchar 0 0|"},
      {"messages",
       "id integer 1 1|thread_id integer 1 0|role varchar 1 0|content varchar 0 0|updated_at datetime_text 0 "
       "0|created_at datetime_text 0 0|is_pinned boolean 0 0|"},
      {"prompts",
       "id integer 1 1|name varchar 0 0|content varchar 0 0|updated_at datetime_text 0 0|created_at datetime_text 0 "
       "0|"},
  };
  for (const auto& t : expected) {
    const ::xdb::Value p[] = {::xdb::text_value(t.name)};
    // The type is lowered so that the case in which SQLite reports it does not matter, and notnull
    // is quoted because it is also an SQL keyword.
    auto cols = c->fetch_all("SELECT name, lower(type), \"notnull\", pk FROM pragma_table_info(?)", p);
    std::string got;
    for (const auto& r : *cols) {
      got += text(r.at(0)) + " " + text(r.at(1)) + " " + text(r.at(2)) + " " + text(r.at(3)) + "|";
    }
    EXPECT_EQ(got, t.columns) << t.name;
  }
  // With both links cascading, deleting a conversation removes its threads and through them their
  // messages, provided foreign keys are enforced on the connection.
  for (const char* t : {"threads", "messages"}) {
    const ::xdb::Value p[] = {::xdb::text_value(t)};
    auto fks = c->fetch_all("SELECT \"table\", \"from\", \"to\", on_update, on_delete FROM pragma_foreign_key_list(?)", p);
    ASSERT_EQ(fks->size(), 1u) << t;
    const auto& r = fks->front();
    EXPECT_EQ(text(r.at(3)), "CASCADE");
    EXPECT_EQ(text(r.at(4)), "CASCADE");
  }
}

TEST_F(SchemaTest, ANewStoreHoldsTheBuiltInPromptsAndTwentyBookkeepingRows) {
  auto c = conn();
  auto prompts = c->fetch_all("SELECT id, name, content FROM prompts ORDER BY id");
  auto builtin = builtin_prompts();
  ASSERT_EQ(prompts->size(), 218u);
  for (std::size_t i = 0; i < 218; ++i) {
    const auto& r = (*prompts)[i];
    // Ids count from 1 in a new table, so the prompt at index i has id i + 1; the one at index 135
    // has id 136.
    EXPECT_EQ(r.at(0), ::xdb::Value{static_cast<std::int64_t>(i + 1)});
    EXPECT_EQ(text(r.at(1)), builtin[i].name);
    EXPECT_EQ(text(r.at(2)), builtin[i].content);
  }
  // The doubled apostrophe of the INSERT text is a single one again once stored.
  EXPECT_EQ(text((*prompts)[135].at(1)), "Spongebob's Magic Conch Shell");

  auto book = c->fetch_all(
      "SELECT version, description, success, checksum, execution_time FROM _migrations ORDER BY version");
  ASSERT_EQ(book->size(), 20u);
  for (std::size_t v = 0; v < 20; ++v) {
    const auto& r = (*book)[v];
    EXPECT_EQ(r.at(0), ::xdb::Value{static_cast<std::int64_t>(v)});
    EXPECT_EQ(text(r.at(1)), kReleased[v].description);
    EXPECT_EQ(r.at(2), ::xdb::Value{std::int64_t{1}});
    // The store keeps the digest as a raw blob, which is turned into hex to compare it with the
    // recorded one.
    EXPECT_EQ(hex(std::get<::xdb::Blob>(r.at(3)).bytes), kReleased[v].sha384) << v;
    // The time taken differs from run to run, so just its sign can be checked.
    EXPECT_GE(std::get<std::int64_t>(r.at(4)), 0);
  }
}

// Everything in the store, as text.
std::string dump(::xdb::Connection& c) {
  std::string out;
  // The sequence table is among them so that a shift in the next free id shows up even when no row
  // differs.
  for (const char* sql : {"SELECT * FROM sqlite_schema ORDER BY name", "SELECT * FROM _migrations ORDER BY version",
                          "SELECT * FROM prompts ORDER BY id", "SELECT * FROM conversations ORDER BY id",
                          "SELECT * FROM sqlite_sequence ORDER BY name"}) {
    auto rows = c.fetch_all(sql);
    if (!rows) return "failed: " + rows.error().message;
    for (const auto& r : *rows) {
      for (std::size_t i = 0; i < r.size(); ++i) {
        // Blobs and doubles are written out here because text() turns both into "?", which would
        // hide a changed checksum.
        if (const auto* b = std::get_if<::xdb::Blob>(&r.at(i))) {
          out += hex(b->bytes);
        } else if (const auto* d = std::get_if<double>(&r.at(i))) {
          out += std::to_string(*d);
        } else {
          out += text(r.at(i));
        }
        // Without a separator the fields 1 and 23 would read the same as 12 and 3.
        out += '|';
      }
      out += '\n';
    }
  }
  return out;
}

TEST_F(SchemaTest, ALaterStartAppliesNothingAndChangesNoRow) {
  std::string before;
  {
    // The enclosing scope gives the connection back before the pool is closed below.
    auto c = conn();
    ASSERT_TRUE(c->execute("UPDATE prompts SET content = 'edited' WHERE id = 5"));
    ASSERT_TRUE(c->execute("DELETE FROM prompts WHERE id = 6"));
    before = dump(c.get());
  }
  // Closing and opening the store again acts as a second start. Version 13 is already recorded, so
  // its INSERT does not run again and neither restores prompt 6 nor resets prompt 5.
  pool.reset();
  open();
  auto c = conn();
  EXPECT_EQ(dump(c.get()), before);  // the edited and the deleted built-in prompt stay as the user left them
}

TEST(MigrateUpgrade, AStoreMissingTheNewestMigrationsReceivesOnlyThose) {
  ::xdb::testing::TempDir dir;
  auto pool = *::xdb::open_database(dir.file("main.sqlite"));
  auto c = std::move(*pool->acquire());
  auto all = migrations();
  // The first 13 entries are versions 0 to 12, so the prompts table exists but the built-in
  // prompts of version 13 are not in it yet.
  std::vector<::xdb::Migration> old(all.begin(), all.begin() + 13);  // up to the prompts table
  ASSERT_TRUE(::xdb::run_migrations(c.get(), old));
  ASSERT_TRUE(c->execute_script(
      "INSERT INTO prompts (name, content) VALUES ('Mine', 'my own'), ('Linux Terminal', 'my own terminal')"));
  // The installation times are kept to show later that the 13 old bookkeeping rows were not
  // written anew.
  auto installed = c->fetch_all("SELECT version, installed_on FROM _migrations ORDER BY version");

  auto r = migrate(c.get());
  ASSERT_TRUE(r) << r.error().message;
  EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM _migrations").value(), 20);
  auto again = c->fetch_all("SELECT version, installed_on FROM _migrations WHERE version < 13 ORDER BY version");
  ASSERT_EQ(again->size(), installed->size());
  for (std::size_t i = 0; i < again->size(); ++i) EXPECT_EQ((*again)[i].at(1), (*installed)[i].at(1));
  // The user's rows first, the built-in ones after them with the next free ids.
  auto rows = c->fetch_all("SELECT id, name FROM prompts ORDER BY id");
  // Two rows of the user and 218 built-in ones. The user's rows hold ids 1 and 2, so the first
  // built-in prompt gets id 3.
  ASSERT_EQ(rows->size(), 220u);
  EXPECT_EQ(text((*rows)[0].at(1)), "Mine");
  EXPECT_EQ(text((*rows)[2].at(1)), "Ethereum Developer");
  EXPECT_EQ((*rows)[2].at(0), ::xdb::Value{std::int64_t{3}});
  // Prompt names are not unique, so the user's prompt and the built-in one of the same name stand
  // side by side.
  EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM prompts WHERE name = 'Linux Terminal'").value(), 2);
  // This column comes from version 18, which shows that the steps after the prompt INSERT ran as
  // well.
  EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM pragma_table_info('conversations') WHERE name = 'is_temporary'")
                .value(),
            1);
}

// Each case spoils an up-to-date store, expects the migrator to refuse it, and compares the file
// byte for byte. prepare() must run first, as it records the bytes that expect_untouched()
// compares with. The migrating pool has to be closed before that comparison, which is why the
// cases open it in a scope of its own.
class RefusedStoreTest : public ::testing::Test {
 protected:
  // Builds an up-to-date store, tampers with it, closes it, and remembers the file's bytes.
  void prepare(const std::string& tamper) {
    {
      // The pool lives in this inner scope so that the store is closed before its bytes are read;
      // the connection, declared later, is given back first.
      auto pool = *::xdb::open_database(path);
      auto c = std::move(*pool->acquire());
      ASSERT_TRUE(migrate(c.get()));
      ASSERT_TRUE(c->execute_script(tamper));
    }
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));  // checkpointed at close
    bytes = ::xdb::testing::read_file(path);
  }
  void expect_untouched() {
    EXPECT_EQ(::xdb::testing::read_file(path), bytes);
    // A log file may be left behind as long as it is empty; content in it would mean that the
    // refused run wrote something.
    EXPECT_FALSE(std::filesystem::exists(path + "-wal") && std::filesystem::file_size(path + "-wal") > 0);
  }
  ::xdb::testing::TempDir dir;
  // Built from dir, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  std::string path = dir.file("main.sqlite");
  std::string bytes;
};

TEST_F(RefusedStoreTest, AStoreOfALaterReleaseFailsAndIsLeftUntouched) {
  // The newest known version is 19, so the record for 20 has no counterpart in the list.
  prepare(
      "INSERT INTO _migrations (version, description, success, checksum, execution_time) VALUES (20, 'Later', TRUE, "
      "x'00', 1)");
  {
    auto pool = *::xdb::open_database(path);
    auto c = std::move(*pool->acquire());
    auto r = migrate(c.get());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ::xdb::MigrateError::Kind::Unknown);
    EXPECT_EQ(r.error().version, 20);
  }
  expect_untouched();
}

TEST_F(RefusedStoreTest, AChangedMigrationTextFailsAndIsLeftUntouched) {
  // This statement changes nothing in the store; here it is the list that differs.
  prepare("SELECT 1");
  {
    auto pool = *::xdb::open_database(path);
    auto c = std::move(*pool->acquire());
    auto list = migrations();
    // One blank more in a released text.
    list[5] = ::xdb::new_migration(5, list[5].description, list[5].sql + " ");
    // Calls the migrator directly because migrate() would build its own unchanged list. Versions 0
    // to 4 still match, so the error names version 5, and one added blank is enough to change the
    // checksum.
    auto r = ::xdb::run_migrations(c.get(), std::move(list));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ::xdb::MigrateError::Kind::Modified);
    EXPECT_EQ(r.error().version, 5);
  }
  expect_untouched();
}

TEST_F(RefusedStoreTest, AChangedRecordedChecksumFailsAndIsLeftUntouched) {
  // The new value has the 48 bytes of a real digest, so the content differs and not the length.
  // The list is unchanged this time, and the mismatch is found from the store's side.
  prepare("UPDATE _migrations SET checksum = zeroblob(48) WHERE version = 13");
  {
    auto pool = *::xdb::open_database(path);
    auto c = std::move(*pool->acquire());
    auto r = migrate(c.get());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind, ::xdb::MigrateError::Kind::Modified);
    EXPECT_EQ(r.error().version, 13);
  }
  expect_untouched();
}

TEST(MigrateFailure, AnIndexThatAlreadyExistsRollsBackItsMigrationOnly) {
  ::xdb::testing::TempDir dir;
  auto pool = *::xdb::open_database(dir.file("main.sqlite"));
  auto c = std::move(*pool->acquire());
  auto all = migrations();
  // The first ten entries are versions 0 to 9, which stops just before the step that creates the
  // index on conversation_id.
  ASSERT_TRUE(::xdb::run_migrations(c.get(), {all.begin(), all.begin() + 10}));
  // Takes the name that version 10 wants to use. That text has no IF NOT EXISTS, so the step fails
  // even though this index covers another column.
  ASSERT_TRUE(c->execute_script(R"(CREATE INDEX "threads_conversation_id_idx" ON "threads" ("id"))"));
  auto r = migrate(c.get());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, ::xdb::MigrateError::Kind::Execute);
  EXPECT_EQ(r.error().version, 10);
  // Version 10 leaves no record, while the steps before it stay applied.
  EXPECT_EQ(c->fetch_one_i64("SELECT max(version) FROM _migrations").value(), 9);
  // The prompts table belongs to version 12, so its absence shows that the run stopped at the
  // failure and did not skip over it.
  EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM sqlite_schema WHERE name = 'prompts'").value(), 0);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
