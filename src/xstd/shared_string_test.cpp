#include "xstd/shared_string.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>

namespace {

using xstd::SharedString;

TEST(SharedString, DefaultIsTheEmptyStaticText) {
  SharedString s;
  EXPECT_TRUE(s.empty());
  EXPECT_TRUE(s.is_static());
  EXPECT_EQ(s.view(), "");
  EXPECT_NE(s.data(), nullptr);
}

TEST(SharedString, LiteralIsKeptByPointer) {
  static constexpr char kText[] = "Please select a model";
  SharedString s(kText);
  EXPECT_TRUE(s.is_static());
  EXPECT_EQ(s.data(), kText);
  EXPECT_EQ(s.size(), sizeof(kText) - 1);
  SharedString f = SharedString::from_static(std::string_view(kText, 6));
  EXPECT_EQ(f.data(), kText);
  EXPECT_EQ(f, "Please");
}

TEST(SharedString, OwnedTextOutlivesItsSourceAndCopiesShareBytes) {
  SharedString copy;
  {
    std::string source = "a text long enough to leave the small-string buffer";
    SharedString owned(source);
    source.assign(source.size(), 'x');
    EXPECT_FALSE(owned.is_static());
    copy = owned;
    EXPECT_EQ(copy.data(), owned.data());
  }
  EXPECT_EQ(copy, "a text long enough to leave the small-string buffer");
}

TEST(SharedString, RvalueStringIsAdopted) {
  std::string source = "a text long enough to leave the small-string buffer";
  const char* bytes = source.data();
  SharedString s(std::move(source));
  EXPECT_EQ(s.data(), bytes);
}

TEST(SharedString, MovedFromIsEmptyAndTheTargetKeepsTheBytes) {
  SharedString a(std::string("moved text"));
  SharedString b(std::move(a));
  EXPECT_EQ(b, "moved text");
  EXPECT_TRUE(a.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is specified
  EXPECT_EQ(a.view(), "");

  SharedString c("static");
  c = std::move(b);
  EXPECT_EQ(c, "moved text");
  EXPECT_TRUE(b.empty());  // NOLINT(bugprone-use-after-move)
  SharedString& alias = c;
  c = std::move(alias);
  EXPECT_EQ(c, "moved text");
}

TEST(SharedString, ComparesHashesAndOrdersByContent) {
  SharedString literal("abc");
  SharedString owned(std::string("abc"));
  EXPECT_EQ(literal, owned);
  EXPECT_EQ(std::hash<SharedString>{}(literal), std::hash<SharedString>{}(owned));
  EXPECT_LT(SharedString("abc"), SharedString("abd"));
  EXPECT_LT(SharedString("ab"), SharedString("abc"));
  std::unordered_set<SharedString> set{literal};
  EXPECT_TRUE(set.contains(owned));
  std::set<SharedString> ordered{SharedString("b"), SharedString("a")};
  EXPECT_EQ(ordered.begin()->view(), "a");
}

TEST(SharedString, WritableBuffersAreNotTakenForLiterals) {
  static_assert(std::is_constructible_v<SharedString, const char (&)[4]>);
  static_assert(!std::is_constructible_v<SharedString, char (&)[4]>);
  char buffer[8] = "abc";
  SharedString s{std::string_view(buffer)};  // the explicit form copies
  buffer[0] = 'x';
  EXPECT_EQ(s, "abc");
}

TEST(SharedString, KeepsEmbeddedNulBytes) {
  SharedString s(std::string_view("a\0b", 3));
  EXPECT_EQ(s.size(), 3u);
  EXPECT_EQ(s.view()[2], 'b');
}

}  // namespace
