/*
 * Checks how adding context builds the chain of causes and how chains of zero, one and two causes
 * are rendered.
 */
#include "zazi/future/error.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

TEST(ErrorTest, DebugTextPutsTheMessageFirstThenEveryCause) {
  struct Case {
    Error error;
    std::string text;
  };
  // Each context call puts the previous message ahead of the older causes, so "writing row" is
  // number 0.
  const Case cases[] = {
      {Error("disk full"), "disk full"},
      {Error("disk full").context("saving message"), "saving message\n\nCaused by:\n    disk full"},
      {Error("disk full").context("writing row").context("saving message"),
       "saving message\n\nCaused by:\n    0: writing row\n    1: disk full"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.error.debug_text(), c.text);
}

TEST(ErrorTest, ContextKeepsTheOriginalUntouched) {
  Error inner("timeout");
  // inner is an lvalue, so the const& overload wraps a copy.
  Error outer = inner.context("fetching models");
  EXPECT_EQ(inner.message(), "timeout");
  EXPECT_TRUE(inner.causes().empty());
  EXPECT_EQ(outer.message(), "fetching models");
  EXPECT_EQ(outer.causes(), std::vector<std::string>{"timeout"});
}

}  // namespace
}  // namespace zazi
