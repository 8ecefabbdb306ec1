/*
 * Checks that a BoxedVector reads, copies, moves and compares by its items, including the empty
 * and self-assigned cases, and that it can hold items that cannot be copied.
 */
#include "zazi/style/boxed_vector.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace zazi {
namespace {

std::vector<std::string> items(const BoxedVector<std::string>& v) { return {v.begin(), v.end()}; }

TEST(BoxedVectorTest, ReadsLikeAVectorAndCopiesDeeply) {
  BoxedVector<std::string> empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.size(), 0u);
  // Both are null pointers, as no vector has been allocated yet.
  EXPECT_EQ(empty.begin(), empty.end()) << "an empty one iterates nothing";

  BoxedVector<std::string> v;
  v.push_back("a");
  v.emplace_back("b");
  EXPECT_EQ(items(v), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(v[1], "b");

  BoxedVector<std::string> copy = v;
  copy[0] = "changed";
  EXPECT_EQ(v[0], "a") << "a copy owns its own items";
  copy = v;
  EXPECT_EQ(copy, v);
  const BoxedVector<std::string>& same = copy;
  copy = same;
  EXPECT_EQ(items(copy), (std::vector<std::string>{"a", "b"})) << "assigned to itself";
  // copy holds two items at this point, so this covers dropping a filled vector by assigning an
  // empty one.
  copy = empty;
  EXPECT_TRUE(copy.empty());
  EXPECT_EQ(copy, empty);

  // The element's phases take its listeners out with std::exchange.
  BoxedVector<std::string> taken = std::exchange(v, {});
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(taken.size(), 2u);
  BoxedVector<std::string>& alias = taken;
  taken = std::move(alias);
  EXPECT_EQ(taken.size(), 2u) << "moved onto itself";
  taken.clear();
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(taken, empty) << "cleared equals never filled";
}

TEST(BoxedVectorTest, HoldsMoveOnlyItems) {
  // unique_ptr cannot be copied; this compiles because the copying members of a class template are
  // instantiated only when used.
  BoxedVector<std::unique_ptr<int>> v;
  v.push_back(std::make_unique<int>(7));
  BoxedVector<std::unique_ptr<int>> moved = std::move(v);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(*moved[0], 7);
}

}  // namespace
}  // namespace zazi
