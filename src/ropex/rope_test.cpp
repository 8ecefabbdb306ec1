/*
 * Checks how a rope cuts and tops up its chunks, that large batches build the same tree as small
 * pushes, that copies are independent, and that ChunkIter returns the right slices. Chunk lengths
 * are observed through a ChunkIter over the whole rope, so the building tests rely on the iterator
 * too. Random texts come from fixed seeds and mix characters of one to four bytes, with offsets
 * drawn from their character boundaries. The last test covers the two broken preconditions that
 * end the process.
 */
#include "ropex/rope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace ropex {
namespace {

// An iterator over the full range never trims a chunk, so each string is exactly one stored chunk.
std::vector<std::string> chunks_of(const Rope& rope) {
  std::vector<std::string> out;
  ChunkIter it(rope);
  while (auto piece = it.next()) out.emplace_back(*piece);
  return out;
}

std::vector<std::size_t> chunk_lengths(const Rope& rope) {
  std::vector<std::size_t> out;
  for (const auto& c : chunks_of(rope)) out.push_back(c.size());
  return out;
}

// Runs through the alphabet from first and wraps after z: ascii(3, 'y') is "yza".
std::string ascii(std::size_t n, char first = 'a') {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + (first - 'a' + i) % 26));
  return s;
}

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A text mixing one- to four-byte characters.
std::string mixed_text(std::size_t chars, unsigned seed) {
  static const char* kChars[] = {"a", "Z", " ", "\n", "\u00e9", "\u00df", "\u20ac", "\u4e2d", "\U0001F600", "\U00010348"};
  // The sequence of mt19937 is fixed by the standard, so a seed gives the same text on every run.
  std::mt19937 rng(seed);
  std::string s;
  for (std::size_t i = 0; i < chars; ++i) s += kChars[rng() % std::size(kChars)];
  return s;
}

// Includes the end of the text as well as each character's start, so ranges and seeks built from
// it also reach the position past the last byte.
std::vector<std::size_t> boundaries(const std::string& s) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || !is_continuation(s[i])) out.push_back(i);
  }
  return out;
}

// The cases with a wide character place it around byte 32. With one at 30 to 33 in a 40-byte text
// the first chunk stops at 30 and the other 10 bytes follow; one that ends exactly at 32 stays in
// the first chunk.
TEST(RopeBuild, ChunkCutting) {
  const std::string four = "\U0001F600";  // four bytes
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases = {
      {"empty", "", {}},
      {"exactly 32", ascii(32), {32}},
      {"33 bytes", ascii(33), {32, 1}},
      {"four-byte character at 30..33", ascii(30) + four + ascii(6), {30, 10}},
      {"three-byte character at 31..33", ascii(31) + "\u20ac" + ascii(6), {31, 9}},
      {"two-byte character ends at 32", ascii(30) + "\u00e9" + ascii(1), {32, 1}},
      {"only four-byte characters", four + four + four + four + four + four + four + four + four, {32, 4}},
      {"96 bytes", ascii(96), {32, 32, 32}},
  };
  for (const Case& c : cases) {
    Rope rope = Rope::from_str(c.text);
    EXPECT_EQ(rope.len(), c.text.size()) << c.name;
    EXPECT_EQ(chunk_lengths(rope), c.want) << c.name;
    EXPECT_EQ(rope.to_string(), c.text) << c.name;
  }
  // Pushing nothing onto an empty rope adds no chunk, so the iterator has no item from the start.
  Rope empty = Rope::from_str("");
  EXPECT_EQ(ChunkIter(empty).next(), std::nullopt);
}

// Text that fits joins the last chunk whole, up to 32 bytes. Otherwise the last chunk is filled
// only to 16: 30 onto 10 moves 6 bytes over and leaves 24 for a new chunk, while 20 onto 18 moves
// none.
TEST(RopeBuild, PushTopsUpTheLastChunk) {
  struct Case {
    const char* name;
    std::string first, second;
    std::vector<std::size_t> want;
  };
  const std::vector<Case> cases = {
      {"5 onto 20 joins the chunk", ascii(20), ascii(5), {25}},
      {"12 onto 20 fills to 32", ascii(20), ascii(12), {32}},
      {"30 onto 10 tops up to 16", ascii(10), ascii(30), {16, 24}},
      {"20 onto 18 leaves it", ascii(18), ascii(20), {18, 20}},
      {"40 onto 32 adds chunks", ascii(32), ascii(40), {32, 32, 8}},
      // The top-up of 6 bytes would cut the euro sign at 4..7: it moves forward to 7.
      {"top-up moves to a boundary", ascii(10), ascii(4) + "\u20ac" + ascii(30), {17, 30}},
      {"top-up of 0 on a multibyte start", ascii(16), "\u20ac" + ascii(30), {16, 32, 1}},
      {"empty push", ascii(10), "", {10}},
  };
  for (const Case& c : cases) {
    Rope rope = Rope::from_str(c.first);
    rope.push(c.second);
    EXPECT_EQ(chunk_lengths(rope), c.want) << c.name;
    EXPECT_EQ(rope.to_string(), c.first + c.second) << c.name;
  }
}

TEST(RopeBuild, ChunksHoldWholeCharacters) {
  for (unsigned seed = 0; seed < 5; ++seed) {
    std::string text = mixed_text(3000, seed);
    Rope rope;
    std::mt19937 rng(seed);
    for (std::size_t at = 0; at < text.size();) {
      // Pushes of random sizes, cut at character boundaries.
      std::size_t n = std::min<std::size_t>(text.size() - at, rng() % 200);
      while (at + n < text.size() && is_continuation(text[at + n])) ++n;
      // A draw of 0 pushes an empty view and leaves the position where it was; the loop simply
      // draws again.
      rope.push(std::string_view(text).substr(at, n));
      at += n;
    }
    ASSERT_EQ(rope.to_string(), text);
    for (const auto& chunk : chunks_of(rope)) {
      ASSERT_FALSE(chunk.empty());
      ASSERT_LE(chunk.size(), kChunkCapacity);
      ASSERT_FALSE(is_continuation(chunk.front())) << "chunk starts inside a character";
    }
  }
}

TEST(RopeBuild, LargeMultibyteTextIsCutIntoLongestPieces) {
  // Large enough for the parallel path and its worker threads.
  const std::string text = mixed_text(400000, 11);
  // One push onto an empty rope, so no top-up shortens or lengthens the first chunk and the
  // longest-piece rule holds from the start.
  Rope rope = Rope::from_str(text);
  ASSERT_EQ(rope.len(), text.size());
  auto chunks = chunks_of(rope);
  std::size_t at = 0;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    ASSERT_EQ(text.compare(at, chunks[i].size(), chunks[i]), 0);
    at += chunks[i].size();
    // The last chunk is whatever remained, so it has no following character to measure.
    if (i + 1 < chunks.size()) {
      // The longest prefix of at most 32 bytes: the next character would not have fitted.
      std::size_t next = 1;
      while (at + next < text.size() && is_continuation(text[at + next])) ++next;
      // next is the byte length of the character after this chunk. A chunk of 30 followed by a
      // four-byte character gives 34, which is over the limit, so stopping at 30 was right.
      ASSERT_GT(chunks[i].size() + next, kChunkCapacity) << "chunk " << i;
    }
  }
  EXPECT_EQ(at, text.size());
}

// Built one 32-byte piece per push: always the sequential path.
Rope sequential(const std::string& text) {
  Rope rope;
  // Each piece but the last fills its chunk, so the following push finds no room, tops up nothing
  // and appends exactly one chunk.
  for (std::size_t at = 0; at < text.size(); at += 32) rope.push(std::string_view(text).substr(at, 32));
  return rope;
}

TEST(RopeBuild, ParallelPathGivesTheSequentialTree) {
  // The first two sizes both make 48 pieces, the fewest that take the parallel path, the second
  // with a last piece of 5 bytes. The larger ones give the tree more chunks to arrange.
  for (std::size_t n : {48u * 32u, 47u * 32u + 5u, 1000u * 32u, 30000u * 32u}) {
    std::string text = ascii(n);
    Rope parallel = Rope::from_str(text);
    Rope seq = sequential(text);
    EXPECT_EQ(parallel.to_string(), text) << n;
    // Equal text would not reveal a different arrangement of nodes, so the trees are compared as
    // well.
    EXPECT_TRUE(parallel.tree().same_structure(seq.tree())) << n;
  }
  // Appending a large batch to a rope with a partial last leaf.
  Rope a = Rope::from_str(ascii(5 * 32 + 7));
  Rope b = a;
  std::string more = ascii(4000 * 32 + 3, 'k');
  a.push(more);
  b.push(std::string_view(more).substr(0, 9));  // tops up the last chunk the same way
  for (std::size_t at = 9; at < more.size(); at += 32) b.push(std::string_view(more).substr(at, 32));
  EXPECT_TRUE(a.tree().same_structure(b.tree()));
  EXPECT_EQ(a.to_string(), ascii(5 * 32 + 7) + more);
}

TEST(RopeBuild, ClonesKeepTheirContent) {
  Rope original = Rope::from_str(ascii(500));
  Rope clone = original;
  // 500 bytes end in a chunk of 20, so these four are added to an existing chunk rather than a new
  // one. The copy taken before must not see that change.
  original.push("tail");
  original.push(ascii(2000, 'b'));
  EXPECT_EQ(clone.to_string(), ascii(500));
  EXPECT_EQ(clone.len(), 500u);
  EXPECT_EQ(original.to_string(), ascii(500) + "tail" + ascii(2000, 'b'));
  Rope second = clone;
  second.push("x");
  EXPECT_EQ(clone.len(), 500u);
  EXPECT_EQ(second.len(), 501u);
}

TEST(ChunkIter, InRangeReturnsSlicesOfChunks) {
  Rope rope = Rope::from_str(ascii(96));
  auto it = ChunkIter::in_range(rope, 5, 40);
  // The first chunk is entered at 5 and gives 32 - 5 = 27 bytes; the second is cut off by the
  // range's end after 40 - 32 = 8.
  EXPECT_EQ(it.next(), ascii(96).substr(5, 27));
  EXPECT_EQ(it.next(), ascii(96).substr(32, 8));
  EXPECT_EQ(it.next(), std::nullopt);
  EXPECT_EQ(it.offset(), 40u);
}

TEST(ChunkIter, SeekClampsAndLandsInTheLaterChunk) {
  const std::string text = ascii(96);
  Rope rope = Rope::from_str(text);
  auto it = ChunkIter::in_range(rope, 10, 70);
  it.seek(500);
  EXPECT_EQ(it.offset(), 70u);
  EXPECT_EQ(it.peek(), std::nullopt);
  it.seek(3);  // clamped to the range start
  EXPECT_EQ(it.offset(), 10u);
  // From 10 to the end of the first chunk at 32 is 22 bytes.
  EXPECT_EQ(it.peek(), text.substr(10, 22));
  it.seek(32);  // exactly the start of the second chunk
  EXPECT_EQ(it.peek(), text.substr(32, 32));
  it.seek(64);
  EXPECT_EQ(it.next(), text.substr(64, 6));
  EXPECT_EQ(it.next(), std::nullopt);
  // An exhausted iterator can be used again: seeking back restores both the offset and the chunk
  // under the cursor.
  it.seek(40);  // backwards again
  EXPECT_EQ(it.next(), text.substr(40, 24));
  EXPECT_EQ(it.next(), text.substr(64, 6));

  ChunkIter whole(rope);
  EXPECT_EQ(whole.range().end, 96u);
  whole.seek(96);
  EXPECT_EQ(whole.next(), std::nullopt);
  auto empty_range = ChunkIter::in_range(rope, 40, 40);
  EXPECT_EQ(empty_range.next(), std::nullopt);
}

TEST(ChunkIter, CollectedRangesEqualTheBytes) {
  const std::string text = mixed_text(2500, 9);
  Rope rope = Rope::from_str(text);
  const auto bounds = boundaries(text);
  std::mt19937 rng(3);
  for (int i = 0; i < 300; ++i) {
    std::size_t a = bounds[rng() % bounds.size()], b = bounds[rng() % bounds.size()];
    // The two draws may be equal, which gives an empty range and expects no text at all.
    if (a > b) std::swap(a, b);
    auto it = ChunkIter::in_range(rope, a, b);
    std::string got;
    while (auto piece = it.next()) {
      ASSERT_FALSE(piece->empty());
      got += *piece;
    }
    ASSERT_EQ(got, text.substr(a, b - a)) << a << ".." << b;
  }
  // The parser's read callback: seek to an offset and take the chunk text from there.
  ChunkIter reader(rope);
  // The text has 2501 boundaries and 7919 % 2501 is 416, so the index moves 416 ahead and wraps
  // round. The reader is thus sent both forwards and backwards.
  for (std::size_t k = 0; k < 200; ++k) {
    std::size_t at = bounds[(k * 7919) % bounds.size()];
    reader.seek(at);
    auto piece = reader.peek();
    if (at == text.size()) {
      EXPECT_EQ(piece, std::nullopt);
    } else {
      ASSERT_TRUE(piece.has_value());
      // Where the piece ends depends on the chunks, so only as many bytes as it holds are
      // compared.
      EXPECT_EQ(*piece, text.substr(at, piece->size()));
    }
  }
}

TEST(RopeDeathTest, ChunkOverflowAndCutCharacters) {
  // This style runs each death test in a newly started process rather than continuing from a plain
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RopeChunk chunk;
  chunk.push_str(ascii(30));
  // 30 + 3 bytes is one over the capacity of 32.
  EXPECT_DEATH(chunk.push_str("abc"), "called `Result::unwrap\\(\\)` on an `Err` value");
  Rope rope = Rope::from_str("\u20ac\u20ac");
  ChunkIter it(rope);
  // Offset 1 lies inside the first three-byte character. seek accepts it without looking at the
  // text, and peek is what stops the process.
  EXPECT_DEATH(
      {
        it.seek(1);
        (void)it.peek();
      },
      "not a char boundary");
}

}  // namespace
}  // namespace ropex
