/*
 * Checks the borrow count through its effects: which borrows are refused, and when the cell is
 * free again. Inner braces end guards at a chosen point, so the checks after them run once the
 * destructors have. The death tests make the conflicting borrow in a child process and match its
 * stderr from the start.
 */
#include "xstd/cell.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(RefCell, SharedBorrowsCoexistAndReadTheValue) {
  xstd::RefCell<std::string> cell("hello");
  auto a = cell.borrow();
  auto b = cell.borrow();
  EXPECT_EQ(*a, "hello");
  EXPECT_EQ(b->size(), 5u);
  EXPECT_TRUE(cell.is_borrowed());
  EXPECT_FALSE(cell.is_mutably_borrowed());
  EXPECT_FALSE(cell.try_borrow_mut().has_value());
}

TEST(RefCell, MutableBorrowWritesAndEndsWithItsScope) {
  xstd::RefCell<std::vector<int>> cell;
  {
    auto m = cell.borrow_mut();
    m->push_back(7);
    EXPECT_TRUE(cell.is_mutably_borrowed());
    EXPECT_FALSE(cell.try_borrow().has_value());
  }
  EXPECT_FALSE(cell.is_borrowed());
  EXPECT_EQ(cell.borrow()->at(0), 7);
}

TEST(RefCell, EveryEndedSharedBorrowIsCounted) {
  xstd::RefCell<int> cell(1);
  {
    auto a = cell.borrow();
    { auto b = cell.borrow(); }
    // The count has gone 1, 2, 1, so a shared guard that reset it to 0 on ending would fail here.
    EXPECT_FALSE(cell.try_borrow_mut().has_value());  // `a` still holds it
  }
  EXPECT_TRUE(cell.try_borrow_mut().has_value());
}

TEST(RefCell, MovedBorrowReleasesOnce) {
  xstd::RefCell<int> cell(1);
  {
    auto a = cell.borrow();
    auto b = std::move(a);
    EXPECT_TRUE(cell.is_borrowed());
  }
  // Both guards are destroyed by now, but only `b` subtracted; a second subtraction would leave
  // -1, which still reads as borrowed.
  EXPECT_FALSE(cell.is_borrowed());
  {
    auto m = cell.borrow_mut();
    auto n = std::move(m);
    *n = 5;
  }
  EXPECT_FALSE(cell.is_borrowed());
  EXPECT_EQ(*cell.borrow(), 5);
}

TEST(RefCell, TryBorrowsSucceedWhenFree) {
  xstd::RefCell<int> cell(3);
  {
    auto r = cell.try_borrow();
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(**r, 3);
  }
  auto m = cell.try_borrow_mut();
  ASSERT_TRUE(m.has_value());
  **m = 4;
}

TEST(RefCellDeathTest, MutableBorrowWhileSharedBorrowIsFatal) {
  xstd::RefCell<int> cell(0);
  auto r = cell.borrow();
  EXPECT_DEATH(cell.borrow_mut(), "^already borrowed\n");
}

TEST(RefCellDeathTest, SecondMutableBorrowIsFatal) {
  xstd::RefCell<int> cell(0);
  auto m = cell.borrow_mut();
  // The count is -1 here, and borrow_mut refuses any nonzero count, so the message is the same as
  // after a shared borrow.
  EXPECT_DEATH(cell.borrow_mut(), "^already borrowed\n");
}

TEST(RefCellDeathTest, SharedBorrowWhileMutablyBorrowedIsFatal) {
  xstd::RefCell<int> cell(0);
  auto m = cell.borrow_mut();
  EXPECT_DEATH(cell.borrow(), "^already mutably borrowed\n");
}

}  // namespace
