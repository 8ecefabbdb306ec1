/*
 * Exercises the holder from both sides: values that are taken, replaced or edited in place, and a
 * holder emptied by take() on which each kind of access must kill the process. The death cases
 * come from a table of expected text and captureless lambda, so one loop runs them all.
 */
#include "xstd/default_option.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace xstd {
namespace {

struct Button {
  std::string id;
  std::vector<int> children;
};

// A builder step as the components write them: takes the component by value and returns it.
Button& with_child(DefaultOption<Button>& b, int child) {
  b->children.push_back(child);
  return *b;
}

TEST(DefaultOption, TakeEmptiesAndReplaceDefaultRefills) {
  DefaultOption<std::string> h(std::string("state"));
  EXPECT_EQ(h.take(), "state");
  EXPECT_TRUE(h.is_empty());

  DefaultOption<std::string> r(std::string("first"));
  EXPECT_EQ(r.replace_default(), "first");
  // The first call left a default string behind, so the second returns "" and the holder still
  // counts as full.
  EXPECT_EQ(r.replace_default(), "");
  EXPECT_FALSE(r.is_empty());
  EXPECT_EQ(*r, "");
}

TEST(DefaultOption, StartsFromTheDefaultValue) {
  DefaultOption<Button> b;
  with_child(b, 1);
  with_child(b, 2);
  EXPECT_THAT(b.deref().children, testing::ElementsAre(1, 2));
}

TEST(DefaultOptionDeathTest, AccessAfterTakeIsFatal) {
  // This style runs the test binary afresh for each death check instead of continuing from a bare
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* message;
    void (*access)(DefaultOption<Button>&);
  };
  for (const Case& c : {
           Case{"take, backtrace=", [](DefaultOption<Button>& b) { (void)b.take(); }},
           Case{"deref, backtrace=", [](DefaultOption<Button>& b) { (void)std::as_const(b).deref(); }},
           Case{"deref mut, backtrace=", [](DefaultOption<Button>& b) { with_child(b, 3); }},
           Case{"replace default, backtrace=", [](DefaultOption<Button>& b) { (void)b.replace_default(); }},
       }) {
    DefaultOption<Button> b;
    (void)b.take();  // the layout step took the state
    // with_child reaches the holder through the non-const operator->, which is why its case
    // expects "deref mut".
    EXPECT_DEATH(c.access(b), c.message);
  }
}

}  // namespace
}  // namespace xstd
