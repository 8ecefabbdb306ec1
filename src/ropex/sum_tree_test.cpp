/*
 * Checks SumTree against simple models: a linear scan over a vector of start positions, and a
 * second tree built another way. tree_of fills that vector with one entry more than there are
 * items, so item i spans starts[i] to starts[i + 1] and the last entry is the total size. Cursor
 * moves, last-item updates and batched appends are compared with these models.
 */
#include "ropex/sum_tree.h"

#include <gtest/gtest.h>

#include <vector>

namespace ropex {
namespace {

struct Sized {
  std::size_t n = 0;
  std::size_t summary() const { return n; }
  friend bool operator==(const Sized&, const Sized&) = default;
};

// Items of sizes 1, 2, 3, … so that every position names one item.
SumTree<Sized> tree_of(std::size_t count, std::vector<std::size_t>& starts) {
  SumTree<Sized> tree;
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    starts.push_back(at);
    tree.push(Sized{i % 5 + 1});
    at += i % 5 + 1;
  }
  starts.push_back(at);
  return tree;
}

TEST(SumTree, SeekWithBiasMatchesALinearScan) {
  // The counts straddle the points where the tree grows: with 12 entries per node, 12 items fill
  // the root leaf, 13 need height 1, 144 fill that, 145 need height 2 and 2000 need height 3.
  for (std::size_t count : {0u, 1u, 12u, 13u, 144u, 145u, 2000u}) {
    std::vector<std::size_t> starts;
    auto tree = tree_of(count, starts);
    const std::size_t total = starts.back();
    ASSERT_EQ(tree.summary(), total);
    auto cursor = tree.cursor();
    for (std::size_t target = 0; target <= total + 1; ++target) {
      // Item ends run 1, 3, 6, so target 3 gives item 1 with left bias and item 2 with right bias.
      for (Bias bias : {Bias::Left, Bias::Right}) {
        // The first item whose end is past the target (right bias) or at least the target (left).
        std::size_t want = count;
        for (std::size_t i = 0; i < count; ++i) {
          std::size_t end = starts[i + 1];
          if (bias == Bias::Right ? target < end : target <= end) {
            want = i;
            break;
          }
        }
        cursor.seek(target, bias);
        if (want == count) {
          EXPECT_EQ(cursor.item(), nullptr);
          EXPECT_EQ(cursor.start(), total);
        } else {
          ASSERT_NE(cursor.item(), nullptr) << count << " " << target;
          EXPECT_EQ(cursor.start(), starts[want]) << count << " " << target;
          EXPECT_EQ(cursor.end(), starts[want + 1]);
        }
      }
    }
  }
}

TEST(SumTree, SeekForwardNextAndPrev) {
  std::vector<std::size_t> starts;
  auto tree = tree_of(500, starts);
  auto cursor = tree.cursor();
  cursor.seek(0, Bias::Right);
  // Forward seeks from where the cursor stands reach the same items as seeks from the root.
  auto fresh = tree.cursor();
  // No item is larger than 5, so a step of 7 leaves the current item each time and the cursor has
  // to move on.
  for (std::size_t target = 0; target < starts.back(); target += 7) {
    cursor.seek_forward(target, Bias::Right);
    fresh.seek(target, Bias::Right);
    ASSERT_EQ(cursor.start(), fresh.start()) << target;
  }
  cursor.seek_forward(starts.back(), Bias::Right);
  EXPECT_EQ(cursor.item(), nullptr);

  auto walk = tree.cursor();
  walk.next();
  for (std::size_t i = 0; i < 500; ++i) {
    ASSERT_NE(walk.item(), nullptr);
    ASSERT_EQ(walk.start(), starts[i]);
    walk.next();
  }
  EXPECT_EQ(walk.item(), nullptr);
  for (std::size_t i = 500; i-- > 0;) {
    walk.prev();
    ASSERT_NE(walk.item(), nullptr);
    ASSERT_EQ(walk.start(), starts[i]) << i;
  }
  walk.prev();
  EXPECT_EQ(walk.item(), nullptr);
  EXPECT_EQ(walk.start(), 0u);
  // The cursor now stands before the first item, from where next() seeks to position 0.
  walk.next();
  EXPECT_EQ(walk.start(), 0u);
  EXPECT_EQ(walk.item()->n, 1u);
}

TEST(SumTree, UpdateLastRecomputesSummaries) {
  std::vector<std::size_t> starts;
  auto tree = tree_of(200, starts);
  auto copy = tree;
  // The copy shares the root, so the whole right-edge path is cloned before the change. The last
  // item grows from 5 to 15 in one tree only.
  tree.update_last([](Sized& s) { s.n += 10; });
  EXPECT_EQ(tree.summary(), starts.back() + 10);
  EXPECT_EQ(copy.summary(), starts.back());
  EXPECT_EQ(tree.last()->n, copy.last()->n + 10);
}

TEST(SumTree, AppendingLeavesGivesTheItemByItemTree) {
  std::vector<Sized> items;
  for (std::size_t i = 0; i < 20000; ++i) items.push_back({i % 3 + 1});
  // Prefixes cover an empty tree, a part-filled root leaf, a full one, and a taller tree whose
  // last leaf holds 6 items.
  for (std::size_t prefix : {0u, 5u, 12u, 150u}) {
    SumTree<Sized> one_by_one, batched;
    for (std::size_t i = 0; i < prefix; ++i) {
      one_by_one.push(items[i]);
      batched.push(items[i]);
    }
    for (std::size_t i = prefix; i < items.size(); ++i) one_by_one.push(items[i]);
    batched.extend_parallel(items.size() - prefix, [&](std::size_t i) { return items[prefix + i]; }, 4);
    EXPECT_TRUE(one_by_one.same_structure(batched)) << prefix;
  }
}

TEST(SumTreeDeathTest, PositionsBeforeTheFirstSeekAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SumTree<Sized> tree;
  tree.push({3});
  auto cursor = tree.cursor();
  EXPECT_DEATH((void)cursor.start(), "Must call `seek`, `next` or `prev` before calling this method");
}

}  // namespace
}  // namespace ropex
