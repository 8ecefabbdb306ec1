/*
 * Exercises SmallVector on both sides of its inline capacity, with small capacities so that a few
 * elements force the move to the heap. One element type counts live objects and marks moved-from
 * ones with -1, so leaks, double destruction and reads of moved-out elements show up as wrong
 * numbers; another throws from its copy constructor to break growth halfway. Contents of the
 * counting type are mostly compared as plain ints, which adds no counted objects.
 */
#include "xstd/small_vector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using ::testing::ElementsAre;
using xstd::SmallVector;

// Counts live instances; a moved-from one keeps a marker so that reading it shows.
struct Tracked {
  static inline int live = 0;
  int value;
  Tracked() : value(0) { ++live; }
  Tracked(int v) : value(v) { ++live; }  // NOLINT(google-explicit-constructor): keeps the tables short
  Tracked(const Tracked& o) : value(o.value) { ++live; }
  Tracked(Tracked&& o) noexcept : value(std::exchange(o.value, -1)) { ++live; }
  Tracked& operator=(const Tracked&) = default;
  Tracked& operator=(Tracked&& o) noexcept {
    value = std::exchange(o.value, -1);
    return *this;
  }
  ~Tracked() { --live; }
  friend bool operator==(const Tracked& a, const Tracked& b) { return a.value == b.value; }
  friend bool operator==(const Tracked& a, int b) { return a.value == b; }
};

std::vector<int> values(const auto& v) {
  std::vector<int> out;
  for (const auto& t : v) out.push_back(t.value);
  return out;
}

class SmallVectorTest : public ::testing::Test {
 protected:
  void SetUp() override { Tracked::live = 0; }
  // The test body has returned by now, so its vectors are destroyed and must have balanced the
  // count.
  void TearDown() override { EXPECT_EQ(Tracked::live, 0); }
};

TEST_F(SmallVectorTest, StaysInlineUpToNThenSpills) {
  SmallVector<Tracked, 3> v;
  EXPECT_EQ(v.capacity(), 3u);
  for (int i = 0; i < 3; ++i) v.push_back(i);
  EXPECT_TRUE(v.is_inline());
  v.emplace_back(3);
  EXPECT_FALSE(v.is_inline());
  EXPECT_GE(v.capacity(), 4u);
  for (int i = 4; i < 40; ++i) v.push_back(i);
  EXPECT_EQ(v.size(), 40u);
  EXPECT_EQ(Tracked::live, 40);
  for (int i = 0; i < 40; ++i) EXPECT_EQ(v[i].value, i);
  EXPECT_EQ(v.front().value, 0);
  EXPECT_EQ(v.back().value, 39);
}

TEST_F(SmallVectorTest, AppendingAnOwnElementAtFullCapacityCopiesItBeforeGrowing) {
  SmallVector<Tracked, 2> v{10, 20};
  // Capacity 2 is full, so this grows to 4 and gives [10, 20, 10]. The next append fits. The last
  // one grows again: 10 is moved out of index 2 into the new block before relocation, so the -1
  // travels along with the old elements.
  v.push_back(v[0]);
  v.emplace_back(v[1]);
  v.push_back(std::move(v[2]));
  EXPECT_THAT(values(v), ElementsAre(10, 20, -1, 20, 10));
}

TEST_F(SmallVectorTest, InsertPlacesElementsAndKeepsOrder) {
  SmallVector<Tracked, 4> v{1, 2, 3};
  v.insert(v.begin(), 0);
  v.insert(v.end(), 9);  // spills
  auto it = v.insert(v.begin() + 2, 5);
  EXPECT_EQ(it->value, 5);
  EXPECT_THAT(values(v), ElementsAre(0, 1, 5, 2, 3, 9));
  v.insert(v.begin() + 1, {7, 8});
  EXPECT_THAT(values(v), ElementsAre(0, 7, 8, 1, 5, 2, 3, 9));
  std::vector<int> more{4, 4};
  v.insert(v.end(), more.begin(), more.end());
  EXPECT_THAT(values(v), ElementsAre(0, 7, 8, 1, 5, 2, 3, 9, 4, 4));
}

TEST_F(SmallVectorTest, InsertingAnOwnElementSurvivesTheShift) {
  SmallVector<Tracked, 3> v{1, 2, 3};
  v.insert(v.begin(), v[2]);  // full: grows and shifts, the source moves under the call
  EXPECT_THAT(values(v), ElementsAre(3, 1, 2, 3));
  // Room is left after the growth to 6, so here only the shift could disturb the source, which is
  // itself the element moved out of the last slot.
  v.insert(v.begin() + 1, v.back());
  EXPECT_THAT(values(v), ElementsAre(3, 3, 1, 2, 3));
}

TEST_F(SmallVectorTest, EraseRemovesAndDestroysExactly) {
  SmallVector<Tracked, 2> v{0, 1, 2, 3, 4, 5};
  auto it = v.erase(v.begin() + 1);
  EXPECT_EQ(it->value, 2);
  EXPECT_EQ(Tracked::live, 5);
  // [0, 2, 3, 4, 5] loses indexes 1 and 2; the returned iterator names the element that followed
  // them.
  it = v.erase(v.begin() + 1, v.begin() + 3);
  EXPECT_EQ(it->value, 4);
  EXPECT_THAT(values(v), ElementsAre(0, 4, 5));
  EXPECT_EQ(Tracked::live, 3);
  it = v.erase(v.end() - 1);
  EXPECT_EQ(it, v.end());
  v.erase(v.begin(), v.begin());
  EXPECT_THAT(values(v), ElementsAre(0, 4));
  v.pop_back();
  EXPECT_EQ(Tracked::live, 1);
}

TEST_F(SmallVectorTest, ResizeGrowsWithDefaultsOrCopiesAndShrinks) {
  SmallVector<Tracked, 2> v;
  v.resize(3);
  EXPECT_THAT(values(v), ElementsAre(0, 0, 0));
  v[0].value = 7;
  // Capacity is 4 at this point, so growing to 6 frees the block that holds the fill value.
  v.resize(6, v[0]);  // the fill value is an element of the vector being grown
  EXPECT_THAT(values(v), ElementsAre(7, 0, 0, 7, 7, 7));
  v.resize(1);
  EXPECT_EQ(Tracked::live, 1);
  std::size_t capacity = v.capacity();
  v.clear();
  EXPECT_TRUE(v.empty());
  EXPECT_EQ(v.capacity(), capacity);
}

TEST_F(SmallVectorTest, CopiesAndMovesFromInlineAndHeapStorage) {
  // With an inline capacity of 3, the counts 2 and 5 take the element-wise and the
  // pointer-stealing branch of a move.
  for (int count : {2, 5}) {  // inline, then spilled
    SmallVector<Tracked, 3> source;
    for (int i = 0; i < count; ++i) source.push_back(i);
    SmallVector<Tracked, 3> copy = source;
    EXPECT_EQ(copy, source);
    EXPECT_NE(copy.data(), source.data());
    SmallVector<Tracked, 3> moved = std::move(source);
    EXPECT_EQ(moved, copy);
    EXPECT_TRUE(source.empty());  // NOLINT(bugprone-use-after-move)
    source.push_back(9);          // still usable
    EXPECT_EQ(source.size(), 1u);

    SmallVector<Tracked, 3> target{100, 101, 102, 103};
    target = copy;
    EXPECT_EQ(target, copy);
    target = std::move(moved);
    EXPECT_EQ(target, copy);
    SmallVector<Tracked, 3> small{1};
    small = target;
    EXPECT_EQ(small, copy);
    auto& alias = small;
    // A self-assignment that is not caught would clear the elements before copying them.
    small = alias;
    EXPECT_EQ(small, copy);
  }
}

TEST_F(SmallVectorTest, SwapExchangesMixedStorage) {
  SmallVector<Tracked, 2> a{1};
  SmallVector<Tracked, 2> b{5, 6, 7};
  a.swap(b);
  EXPECT_THAT(values(a), ElementsAre(5, 6, 7));
  EXPECT_THAT(values(b), ElementsAre(1));
}

// Copies of it throw once a budget is spent; it has no non-throwing move, so growth must copy.
struct FragileCopy {
  static inline int budget = 1000;
  int value;
  explicit FragileCopy(int v) : value(v) {}
  // Declaring it suppresses the implicit move constructor, so an rvalue is copied too and spends
  // budget.
  FragileCopy(const FragileCopy& o) : value(o.value) {
    if (budget-- <= 0) throw std::runtime_error("copy");
  }
  FragileCopy& operator=(const FragileCopy&) = default;
};

TEST(SmallVector, FailedGrowthLeavesTheElementsUntouched) {
  SmallVector<FragileCopy, 2> v;
  v.emplace_back(1);
  v.emplace_back(2);
  FragileCopy::budget = 1;  // the new element copies, relocating the old ones fails
  // The first copy puts 3 into the new block and lowers the budget to 0; copying element 1 then
  // throws, and the new block is dropped while the inline elements stay.
  EXPECT_THROW(v.push_back(FragileCopy(3)), std::runtime_error);
  FragileCopy::budget = 1000;
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].value, 1);
  EXPECT_EQ(v[1].value, 2);
  EXPECT_TRUE(v.is_inline());
}

TEST(SmallVector, HoldsMoveOnlyAndOverAlignedValues) {
  SmallVector<std::unique_ptr<int>, 1> v;
  v.push_back(std::make_unique<int>(1));
  v.push_back(std::make_unique<int>(2));
  v.erase(v.begin());
  EXPECT_EQ(*v[0], 2);

  struct alignas(64) Wide {
    int x;
  };
  SmallVector<Wide, 1> w;
  for (int i = 0; i < 3; ++i) w.push_back(Wide{i});
  // By now the elements sit in a heap block, so this tests the aligned allocation, not the inline
  // buffer.
  for (const Wide& e : w) EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&e) % 64, 0u);
}

TEST(SmallVector, ComparesLexicographically) {
  SmallVector<int, 2> a{1, 2};
  SmallVector<int, 2> b{1, 2, 0};
  // The shorter vector is a prefix of the longer and therefore orders first.
  EXPECT_LT(a, b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, (SmallVector<int, 2>{1, 2}));
  std::vector<int> reversed(a.rbegin(), a.rend());
  EXPECT_THAT(reversed, ElementsAre(2, 1));
}

}  // namespace
