#include "xstd/shared_string.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>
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

struct AppendCase {
  const char* name;
  SharedString start;
  std::vector<std::string_view> pieces;
  std::string_view after;
};

class SharedStringAppend : public ::testing::TestWithParam<AppendCase> {};

TEST_P(SharedStringAppend, JoinsThePieces) {
  SharedString s = GetParam().start;
  for (std::string_view p : GetParam().pieces) s.append(p);
  EXPECT_EQ(s.view(), GetParam().after);
  EXPECT_EQ(s.size(), GetParam().after.size());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedStringAppend,
    ::testing::Values(AppendCase{"empty", SharedString(), {"ab", "", "c"}, "abc"},
                      AppendCase{"literal_is_never_written", SharedString("lit"), {"eral"}, "literal"},
                      AppendCase{"adopted_string", SharedString(std::string("x")), {"y", "z"}, "xyz"},
                      AppendCase{"nothing_appended", SharedString("same"), {""}, "same"},
                      AppendCase{"embedded_nul", SharedString(), {std::string_view("a\0", 2), "b"},
                                 std::string_view("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SharedString, AppendingItsOwnTextDoublesIt) {
  SharedString s(std::string("abc"));
  s.append(s.view());
  s.append(s.view());  // now from spare room of its own buffer
  EXPECT_EQ(s, "abcabcabcabc");
}

// What makes a streamed reply linear: the bytes move to a new buffer only when it doubles.
TEST(SharedString, ManyAppendsMoveTheTextOnlyALogarithmicNumberOfTimes) {
  SharedString s;
  std::string expected;
  int moves = 0;
  const char* last = s.data();
  for (int i = 0; i < 100'000; ++i) {
    std::string piece(10, static_cast<char>('a' + i % 26));
    s.append(piece);
    expected += piece;
    if (s.data() != last) ++moves;
    last = s.data();
  }
  EXPECT_EQ(s.view(), expected);
  EXPECT_LE(moves, 20);  // 1 MB from 64 bytes by doubling: 15
}

TEST(SharedString, CopiesKeepTheirTextWhileTheOriginalGrows) {
  SharedString s(std::string("start"));
  s.append("+");  // now in a growable buffer with room to spare
  SharedString before = s;
  s.append("more");
  EXPECT_EQ(before, "start+");
  EXPECT_EQ(s, "start+more");
  // The older copy cannot write where the newer one already did: it moves.
  before.append("other");
  EXPECT_EQ(before, "start+other");
  EXPECT_EQ(s, "start+more");
  EXPECT_NE(before.data(), s.data());
  // Two copies of one length: the first to append takes the room, the second moves.
  SharedString a = s, b = s;
  a.append("A");
  b.append("B");
  EXPECT_EQ(a, "start+moreA");
  EXPECT_EQ(b, "start+moreB");
  EXPECT_EQ(s, "start+more");
}

TEST(SharedString, ACopyIsReadOnAnotherThreadWhileTheOriginalGrows) {
  SharedString s;
  std::vector<SharedString> copies;
  for (int i = 0; i < 2'000; ++i) {
    s.append(std::string(7, static_cast<char>('a' + i % 26)));
    if (i % 100 == 0) copies.push_back(s);
  }
  copies.push_back(s);  // shares the buffer the appends below write into
  SharedString grow = s;
  std::thread reader([copies] {
    for (const SharedString& c : copies) {
      for (std::size_t at = 0; at < c.size(); ++at) ASSERT_EQ(c.view()[at], static_cast<char>('a' + (at / 7) % 26));
    }
  });
  for (int i = 0; i < 2'000; ++i) grow.append("zzzzzzz");
  reader.join();
  EXPECT_EQ(grow.size(), 4'000u * 7);
}

}  // namespace
