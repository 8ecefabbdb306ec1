// The three prompt statements on a real store: ids from the store, built-in rows changed like any
// other, a failing statement leaving the table as it was, and a deletion that survives a restart.
#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/prompt/create_prompt.h"
#include "tovana_ai_chat/xdb/prompt/delete_prompt.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "tovana_ai_chat/xdb/prompt/update_prompt.h"
#include "tovana_ai_chat/xdb/store_test_support.h"

namespace tovana_ai_chat::xdb {
namespace {

class PromptChanges : public testing::StoreTest {
 protected:
  std::vector<PromptRecord> all() {
    auto rows = read_prompts(*pool);
    EXPECT_TRUE(rows);
    return rows.value_or(std::vector<PromptRecord>{});
  }
  // A store whose every change of the prompts table fails, as a locked or damaged one would.
  void break_prompt_writes() {
    exec("CREATE TRIGGER no_insert BEFORE INSERT ON prompts BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
         "CREATE TRIGGER no_update BEFORE UPDATE ON prompts BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
         "CREATE TRIGGER no_delete BEFORE DELETE ON prompts BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
  }
};

TEST_F(PromptChanges, CreateReturnsTheStoresIdAndKeepsEmptyTextsAsText) {
  auto c = conn();
  auto first = create_prompt(c.get(), "Reviewer", "Review this: ");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(*first, 219);
  auto empty = create_prompt(c.get(), "", "");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, 220);
  EXPECT_EQ(typed("SELECT name AS v FROM prompts WHERE id = 220"), "text:");
  EXPECT_EQ(typed("SELECT content AS v FROM prompts WHERE id = 220"), "text:");
  EXPECT_EQ(all()[218], (PromptRecord{219, "Reviewer", "Review this: "}));
  // The dates are the table's own defaults; the statement does not set them.
  EXPECT_EQ(i64("SELECT count(*) FROM prompts WHERE id = 219 AND created_at IS NOT NULL AND updated_at IS NOT NULL"), 1);
}

TEST_F(PromptChanges, TextsAreBoundNotSpliced) {
  auto c = conn();
  const std::string hostile = "x'); DROP TABLE prompts; --";
  auto id = create_prompt(c.get(), hostile, "it's \"quoted\"");
  ASSERT_TRUE(id);
  ASSERT_TRUE(update_prompt(c.get(), *id, hostile + "2", "ü ✓"));
  EXPECT_EQ(all().back(), (PromptRecord{*id, hostile + "2", "ü ✓"}));
}

TEST_F(PromptChanges, UpdateChangesOnlyThatRowAndAnUnknownIdChangesNothing) {
  auto before = all();
  auto c = conn();
  ASSERT_TRUE(update_prompt(c.get(), 7, "Renamed", ""));
  ASSERT_TRUE(update_prompt(c.get(), 9999, "Nobody", "nothing"));
  auto after = all();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i].id == 7) {
      EXPECT_EQ(after[i], (PromptRecord{7, "Renamed", ""}));
    } else {
      EXPECT_EQ(after[i], before[i]);
    }
  }
}

TEST_F(PromptChanges, ADeletedBuiltInPromptStaysDeletedAfterARestart) {
  {
    auto c = conn();
    ASSERT_TRUE(delete_prompt(c.get(), 1));
    ASSERT_TRUE(delete_prompt(c.get(), 218));
    ASSERT_TRUE(delete_prompt(c.get(), 9999));
  }
  pool.reset();
  open();  // the start-up's own path: open and migrate again
  auto rows = all();
  ASSERT_EQ(rows.size(), 216u);
  EXPECT_EQ(rows.front().id, 2);
  EXPECT_EQ(rows.back().id, 217);
}

TEST_F(PromptChanges, AFailingStatementLeavesTheTableAsItWas) {
  auto before = all();
  break_prompt_writes();
  auto c = conn();
  auto created = create_prompt(c.get(), "n", "c");
  ASSERT_FALSE(created);
  EXPECT_NE(created.error().message.find("disk I/O error"), std::string::npos) << created.error().message;
  EXPECT_FALSE(update_prompt(c.get(), 3, "n", "c"));
  EXPECT_FALSE(delete_prompt(c.get(), 3));
  EXPECT_EQ(all(), before);
}

TEST_F(PromptChanges, DeleteLogsTheId) {
  testing::LogCapture log;
  auto c = conn();
  ASSERT_TRUE(delete_prompt(c.get(), 42));
  EXPECT_TRUE(log.has("delete_prompt, prompt_id=42"));
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
