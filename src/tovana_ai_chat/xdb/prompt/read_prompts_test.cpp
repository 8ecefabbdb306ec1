/*
 * Checks the read order, the NULL fallback and the row limit against a real store that already
 * holds the 218 built-in prompts.
 */
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"

#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/prompt/builtin_prompts.h"
#include "tovana_ai_chat/xdb/store_test_support.h"

namespace tovana_ai_chat::xdb {
namespace {

class ReadPrompts : public testing::StoreTest {};

TEST_F(ReadPrompts, BuiltInPromptsComeFirstInOrderWithTheirRepeats) {
  testing::LogCapture log;
  // The store gives these rows the ids 219 and 220, directly after the built-in ones; each has one
  // NULL text, which must come back as an empty string.
  exec("INSERT INTO prompts (name, content) VALUES (NULL, 'no name'), ('Chess Player', NULL)");
  auto prompts = read_prompts(*pool);
  ASSERT_TRUE(prompts);
  ASSERT_EQ(prompts->size(), 220u);
  auto builtin = builtin_prompts();
  for (std::size_t i = 0; i < 218; ++i) {
    EXPECT_EQ((*prompts)[i], (PromptRecord{static_cast<std::int64_t>(i + 1), std::string(builtin[i].name),
                                           std::string(builtin[i].content)}));
  }
  EXPECT_EQ((*prompts)[218], (PromptRecord{219, "", "no name"}));
  EXPECT_EQ((*prompts)[219], (PromptRecord{220, "Chess Player", ""}));
  // Indexes 111 and 184 are rows 112 and 185, both "Chess Player".
  EXPECT_EQ((*prompts)[111].name, (*prompts)[184].name);  // both rows of a repeated name
  EXPECT_TRUE(log.has("read_prompts"));
  EXPECT_TRUE(log.has("prompt_rows.len=220"));
}

TEST_F(ReadPrompts, StopsAtTheFirstThousandAndAnEmptyTableGivesNone) {
  testing::LogCapture log;
  // The counter yields 982 rows, so the table holds 218 + 982 = 1200 and the limit has to cut off
  // 200.
  exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 982) "
       "INSERT INTO prompts (name, content) SELECT 'p' || i, 'c' FROM n");
  auto prompts = *read_prompts(*pool);
  ASSERT_EQ(prompts.size(), 1000u);
  EXPECT_EQ(prompts.front().id, 1);
  EXPECT_EQ(prompts.back().id, 1000);
  exec("DELETE FROM prompts");
  EXPECT_TRUE(read_prompts(*pool)->empty());
  EXPECT_TRUE(log.has("prompt_rows.len=0"));
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
