/*
 * Checks that a declared name can be read in constant expressions and that types without one fail
 * the concept instead of breaking the build.
 */
#include "xstd/type_name.h"

#include <gtest/gtest.h>

namespace demo {
struct Message {};
template <class T>
struct Box {};
}  // namespace demo

XSTD_TYPE_NAME(demo::Message, "demo::message::Message");
XSTD_TYPE_NAME(demo::Box<int>, "demo::Box<i32>");

namespace {

struct Unnamed {};

TEST(TypeName, GivesTheDeclaredNameAtCompileTime) {
  static_assert(xstd::type_name<demo::Message>() == "demo::message::Message");
  EXPECT_EQ(xstd::type_name<demo::Box<int>>(), "demo::Box<i32>");
  static_assert(xstd::Named<demo::Message>);
  static_assert(!xstd::Named<Unnamed>);
  // Naming Box<int> names that instantiation alone.
  static_assert(!xstd::Named<demo::Box<long>>);
}

}  // namespace
