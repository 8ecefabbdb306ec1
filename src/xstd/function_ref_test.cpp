/*
 * Checks that FunctionRef calls the very callable it was made from and hands arguments and results
 * through. The helpers call it before they return, so a temporary lambda written in the argument
 * list is still alive when it runs.
 */
#include "xstd/function_ref.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

int apply(xstd::FunctionRef<int(int, const std::string&)> f, int n, const std::string& s) { return f(n, s); }
// A move-only parameter and result compile only if the argument is forwarded at each step and
// never copied.
std::unique_ptr<int> pass_through(xstd::FunctionRef<std::unique_ptr<int>(std::unique_ptr<int>)> f, int n) {
  return f(std::make_unique<int>(n));
}

TEST(FunctionRef, CallsTheCallableItRefersToNotACopy) {
  int calls = 0;
  auto counting = [&calls, total = 0](int n, const std::string& s) mutable {
    ++calls;
    total += n + static_cast<int>(s.size());
    return total;
  };
  // A copy would start from 0 at every call; the referenced closure keeps its running total.
  EXPECT_EQ(apply(counting, 1, "ab"), 3);
  // The first call left total at 1 + 2 = 3, and this one adds 2 + 1.
  EXPECT_EQ(apply(counting, 2, "c"), 6);
  EXPECT_EQ(calls, 2);
}

TEST(FunctionRef, TakesTemporariesStdFunctionsAndMoveOnlyArguments) {
  EXPECT_EQ(apply([](int n, const std::string& s) { return n * static_cast<int>(s.size()); }, 4, "xyz"), 12);
  const std::function<int(int, const std::string&)> f = [](int n, const std::string&) { return -n; };
  EXPECT_EQ(apply(f, 5, ""), -5);
  std::unique_ptr<int> out = pass_through([](std::unique_ptr<int> p) {
    ++*p;
    return p;
  }, 41);
  ASSERT_TRUE(out);
  EXPECT_EQ(*out, 42);
}

TEST(FunctionRef, AnEmptyStdFunctionStillThrowsWhenCalled) {
  // The reference itself is not empty: it points at this object, so the exception comes from
  // std::function when called, not from the conversion.
  const std::function<int(int, const std::string&)> empty;
  EXPECT_THROW(apply(empty, 1, ""), std::bad_function_call);
}

}  // namespace
