#include "xstd/shared_string.h"

#include <gtest/gtest.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "xstd/allocation_test_support.h"
#include "xstd/mapped_allocator.h"
#include "xstd/thread_heaps.h"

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

// The pages of [from, the end of the mapping holding it) that are resident, up to `limit` bytes.
std::size_t resident_after(const char* from, std::size_t limit) {
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(from) + page - 1) & ~(page - 1);
  std::size_t resident = 0;
  for (std::size_t seen = 0; seen < limit; seen += page, at += page) {
    unsigned char in = 0;
    if (::mincore(reinterpret_cast<void*>(at), page, &in) != 0) break;  // past the mapping
    if (in & 1) resident += page;
  }
  return resident;
}

// A streamed reply: appended in 4 KiB deltas while a reader keeps the copy of the delta before (the
// screen, the store). Its blocks past the mapping bound are mappings of their own: the room above
// the text costs no memory until written, an outgrown block goes once the last copy of it does,
// and the text moves only as often as by doubling.
TEST(SharedString, AStreamedTextHoldsOnlyTheBlockItIsIn) {
  const std::size_t before = xstd::mapped_bytes();
  {
    SharedString s, reader;
    std::string expected;
    int moves = 0;
    for (std::size_t i = 0; expected.size() < (std::size_t{6} << 20) + 1000; ++i) {
      const std::string piece(4096, static_cast<char>('a' + i % 26));
      const char* was = s.data();
      s.append(piece);
      expected += piece;
      moves += s.data() != was;
      reader = s;  // drops the copy of the block before
      const std::size_t mapped = xstd::mapped_bytes() - before;
      if (s.size() >= xstd::kMappedFrom) {
        ASSERT_GE(mapped, s.size()) << "at " << s.size();
        ASSERT_LE(mapped, 2 * s.size() + 4096) << "at " << s.size();
      }
    }
    EXPECT_EQ(s.view(), expected);
    EXPECT_LE(moves, 20);
    EXPECT_LE(resident_after(s.data() + s.size(), s.size()), std::size_t{4096});
    // A copy of an outgrown block keeps that block, and only it, until it goes.
    SharedString old = s;
    while (s.data() == old.data()) s.append(std::string(4096, 'z'));
    const std::size_t both = xstd::mapped_bytes() - before, old_size = old.size();
    old = SharedString();
    reader = SharedString();
    EXPECT_GE(both, old_size + s.size());
    EXPECT_LE(xstd::mapped_bytes() - before, 2 * s.size() + 4096);
    EXPECT_LT(xstd::mapped_bytes() - before, both);
  }
  EXPECT_EQ(xstd::mapped_bytes(), before);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
using xstd::testing::resident_bytes;

// With the heap kept as the software renderer keeps it (large blocks from the heap, a high trim
// threshold), a 12 MiB reply streamed in 4 KiB deltas costs about its bytes: the heap would keep
// every block the text outgrew, and the pages of the last one's room that it hands out again.
// (The sanitizers' allocators keep freed memory their own way: only a build without them shows it.)
class SharedStringHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    xstd::keep_heap_free_top(std::size_t{64} << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    xstd::give_back_free_heap();
  }
  void TearDown() override {
    xstd::keep_heap_free_top(std::size_t{128} << 10);
    mallopt(M_MMAP_THRESHOLD, 128 << 10);
  }
};

TEST_F(SharedStringHeap, AStreamedReplyCostsAboutItsBytes) {
  constexpr std::size_t kText = std::size_t{12} << 20;
  const std::size_t start = resident_bytes();
  SharedString s, reader;
  std::size_t peak = 0;
  for (std::size_t i = 0; s.size() < kText; ++i) {
    s.append(std::string(4096, static_cast<char>('a' + i % 26)));
    reader = s;
    if (i % 64 == 0) peak = std::max(peak, resident_bytes());
  }
  const std::size_t end = resident_bytes();
  EXPECT_LE(end - start, kText + (std::size_t{2} << 20)) << "resident " << start << " -> " << end;
  // While it moves, the block it left stays as long as a copy of it does: at most its size.
  EXPECT_LE(std::max(peak, end) - start, kText + kText / 2 + (std::size_t{2} << 20));
}
#endif

}  // namespace
