/*
 * Cuts pushed text into chunks of at most 32 bytes, keeps them in a summed tree and reads them
 * back as slices. Rope::push tops up the last chunk, splits the remainder on character boundaries
 * and appends the pieces one by one or, for large batches, in parallel. ChunkIter holds a byte
 * offset beside a tree cursor; seek and next keep the two in step, because peek finds its place in
 * the chunk by subtracting the cursor's start from the offset.
 */
#include "ropex/rope.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "xstd/fatal.h"
#include "xstd/str.h"

namespace ropex {

namespace {

// UTF-8 continuation bytes look like 10xxxxxx: 0xA9 & 0xC0 is 0x80, while the lead byte 0xC3 gives
// 0xC0.
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool is_char_boundary(std::string_view s, std::size_t i) { return i == 0 || i >= s.size() || !is_continuation(s[i]); }

// Batches of this many pieces or more are built through the parallel path.
constexpr std::size_t kParallelPieces = 48;

// The pieces of one push: 16 inline before the list moves to the heap.
class PieceList {
 public:
  void push_back(std::string_view piece) {
    if (size_ < inline_.size()) {
      inline_[size_] = piece;
    } else {
      // The 17th piece first copies the 16 inline ones over, so the heap list is complete and
      // operator[] can read from a single store.
      if (heap_.empty()) heap_.assign(inline_.begin(), inline_.end());
      heap_.push_back(piece);
    }
    ++size_;
  }
  std::size_t size() const noexcept { return size_; }
  std::string_view operator[](std::size_t i) const noexcept { return size_ <= inline_.size() ? inline_[i] : heap_[i]; }

 private:
  std::array<std::string_view, 16> inline_{};
  std::vector<std::string_view> heap_;
  std::size_t size_ = 0;
};

RopeChunk make_chunk(std::string_view piece) {
  RopeChunk chunk;
  std::memcpy(chunk.bytes.data(), piece.data(), piece.size());
  chunk.len = static_cast<std::uint32_t>(piece.size());
  return chunk;
}

}  // namespace

void RopeChunk::push_str(std::string_view s) {
  if (len + s.size() > kChunkCapacity) [[unlikely]]
    xstd::fatal("called `Result::unwrap()` on an `Err` value: CapacityError: insufficient capacity");
  std::memcpy(bytes.data() + len, s.data(), s.size());
  len += static_cast<std::uint32_t>(s.size());
}

Rope Rope::from_str(std::string_view text) {
  Rope rope;
  rope.push(text);
  return rope;
}

void Rope::push(std::string_view text) {
  if (const RopeChunk* last = tree_.last()) {
    const std::size_t l = last->len;
    if (l + text.size() <= kChunkCapacity) {
      // An empty push onto a non-empty rope ends here and leaves the tree untouched.
      if (!text.empty()) tree_.update_last([&](RopeChunk& c) { c.push_str(text); });
      return;
    }
    // Tops up only to 16 bytes, then moves forward to a boundary. A last chunk of 10 gets k = 6,
    // or 7 if a character spans bytes 4 to 6; one of 18 gets 0 and stays as it is.
    std::size_t k = l < 16 ? 16 - l : 0;
    k = std::min(k, text.size());
    while (!is_char_boundary(text, k)) ++k;
    if (k > 0) {
      std::string_view head = text.substr(0, k);
      tree_.update_last([&](RopeChunk& c) { c.push_str(head); });
    }
    text.remove_prefix(k);
  }

  PieceList pieces;
  while (!text.empty()) {
    std::size_t n = std::min(kChunkCapacity, text.size());
    // Walks back from the limit to a character's first byte. With a four-byte character at 30 to
    // 33, cut goes 32, 31, 30.
    std::size_t cut = n;
    while (cut > 0 && cut < text.size() && is_continuation(text[cut])) --cut;
    if (cut == 0) cut = n;  // not UTF-8: cut by bytes rather than loop forever
    pieces.push_back(text.substr(0, cut));
    text.remove_prefix(cut);
  }

  if (pieces.size() >= kParallelPieces) {
    // hardware_concurrency may return 0, which the max turns into one thread.
    unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    tree_.extend_parallel(
        pieces.size(), [&](std::size_t i) { return make_chunk(pieces[i]); }, threads);
  } else {
    for (std::size_t i = 0; i < pieces.size(); ++i) tree_.push(make_chunk(pieces[i]));
  }
}

std::string Rope::to_string() const {
  std::string out;
  out.reserve(len());
  ChunkIter it(*this);
  while (auto piece = it.next()) out.append(*piece);
  return out;
}

ChunkIter::ChunkIter(const Rope& rope) : ChunkIter(rope, 0, rope.len()) {}

ChunkIter::ChunkIter(const Rope& rope, std::size_t start, std::size_t end)
    : range_{start, end}, offset_(start), cursor_(rope.tree()) {
  // With the right bias, an offset on the border of two chunks selects the later one, so peek has
  // text to return.
  cursor_.seek(start, Bias::Right);
}

ChunkIter ChunkIter::in_range(const Rope& rope, std::size_t start, std::size_t end) {
  return ChunkIter(rope, start, end);
}

void ChunkIter::seek(std::size_t offset) {
  offset = std::min(std::max(offset, range_.start), range_.end);
  // Seeking forward only serves targets past the current chunk; anything earlier or inside it
  // starts a full seek.
  if (offset >= cursor_.end()) {
    cursor_.seek_forward(offset, Bias::Right);
  } else {
    cursor_.seek(offset, Bias::Right);
  }
  offset_ = offset;
}

std::optional<std::string_view> ChunkIter::peek() const {
  if (offset_ < range_.start || offset_ >= range_.end) return std::nullopt;
  const RopeChunk* chunk = cursor_.item();
  if (!chunk) return std::nullopt;
  const std::size_t s = cursor_.start();
  const std::size_t e = s + chunk->len;
  // Both ends become chunk-relative. For the range 5 to 40 over 32-byte chunks, the first slice is
  // 5 to 32 and the second 0 to 8.
  const std::size_t from = offset_ - s;
  const std::size_t to = std::min(e, range_.end) - s;
  std::string_view text = chunk->text();
  if (!is_char_boundary(text, from) || !is_char_boundary(text, to)) [[unlikely]]
    xstd::fatal(xstd::str("byte index ", is_char_boundary(text, from) ? to : from,
                          " is not a char boundary of a rope chunk"));
  return text.substr(from, to - from);
}

std::optional<std::string_view> ChunkIter::next() {
  auto text = peek();
  if (!text) return std::nullopt;
  offset_ += text->size();
  // The cursor moves on only once its chunk is used up. If the range ends inside a chunk, the
  // offset alone stops peek.
  if (offset_ >= cursor_.end()) cursor_.next();
  return text;
}

}  // namespace ropex
