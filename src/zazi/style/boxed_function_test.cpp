/*
 * Checks which callables leave a BoxedFunction unset, and that copies are independent while moves
 * carry the callable's state along.
 */
#include "zazi/style/boxed_function.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace zazi {
namespace {

int twice(int x) { return 2 * x; }

TEST(BoxedFunctionTest, UnsetUntilGivenACallableThatIsNotEmpty) {
  struct Case {
    const char* name;
    BoxedFunction<int(int)> f;
    bool set;
  };
  // Rows 4 and 5 are called by index below, so new rows belong at the end.
  Case cases[] = {
      {"default", BoxedFunction<int(int)>(), false},
      {"nullptr", BoxedFunction<int(int)>(nullptr), false},
      {"empty std::function", BoxedFunction<int(int)>(std::function<int(int)>()), false},
      {"null function pointer", BoxedFunction<int(int)>(static_cast<int (*)(int)>(nullptr)), false},
      {"function pointer", BoxedFunction<int(int)>(&twice), true},
      {"lambda", BoxedFunction<int(int)>([](int x) { return x + 1; }), true},
      {"std::function", BoxedFunction<int(int)>(std::function<int(int)>(&twice)), true},
  };
  for (Case& c : cases) EXPECT_EQ(static_cast<bool>(c.f), c.set) << c.name;
  EXPECT_EQ(cases[4].f(5), 10);
  EXPECT_EQ(cases[5].f(5), 6);

  // f is set before each clearing below, so neither check can pass merely because it started out
  // unset.
  BoxedFunction<int(int)> f = [](int x) { return x; };
  f = std::function<int(int)>();
  EXPECT_FALSE(f) << "assigning an empty std::function clears it";
  f = &twice;
  f = nullptr;
  EXPECT_FALSE(f);
}

TEST(BoxedFunctionTest, CopiesOwnTheirCallableAndMovesKeepIt) {
  auto count = std::make_shared<int>(0);
  // `mine` lives in the callable and counts the calls of that one copy; `count` is shared,
  // multiplied by 0 out of the result, and tells through use_count() how many copies are alive.
  BoxedFunction<int()> f = [count, mine = 0]() mutable { return ++mine + 0 * ++*count; };
  BoxedFunction<int()> copy = f;
  EXPECT_EQ(f(), 1);
  EXPECT_EQ(f(), 2);
  EXPECT_EQ(copy(), 1) << "a copy has its own captured state";
  // f has been called twice, so the copy takes over mine = 2 and returns 3 next.
  copy = f;
  EXPECT_EQ(copy(), 3);
  const BoxedFunction<int()>& same = copy;
  copy = same;
  EXPECT_EQ(copy(), 4) << "assigned to itself";

  BoxedFunction<int()> moved = std::move(copy);
  EXPECT_EQ(moved(), 5);
  BoxedFunction<int()>& alias = moved;
  moved = std::move(alias);
  EXPECT_TRUE(moved) << "moved into itself";
  moved = nullptr;
  moved = BoxedFunction<int()>();
  EXPECT_FALSE(moved);
  // One owner is the local `count`, the other the lambda in f; the callable that passed from copy
  // to moved is gone.
  EXPECT_EQ(count.use_count(), 2) << "dropped copies release their captures";

  // Arguments are forwarded as the signature declares.
  BoxedFunction<std::string(std::string&&)> take = [](std::string&& s) { return std::move(s) + "!"; };
  EXPECT_EQ(take("a"), "a!");
}

}  // namespace
}  // namespace zazi
