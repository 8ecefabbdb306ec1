#pragma once
// A text held as small chunks of whole characters in a persistent summed B-tree: cheap to append to,
// shared without copying, and walked chunk by chunk from any byte offset.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ropex/sum_tree.h"

namespace ropex {

inline constexpr std::size_t kChunkCapacity = 32;

// At most 32 bytes of UTF-8, beginning and ending on character boundaries.
struct RopeChunk {
  std::uint32_t len = 0;
  std::array<char, kChunkCapacity> bytes{};

  std::size_t summary() const noexcept { return len; }
  std::string_view text() const noexcept { return {bytes.data(), len}; }
  // Appending beyond the capacity is a broken invariant.
  void push_str(std::string_view s);

  friend bool operator==(const RopeChunk& a, const RopeChunk& b) noexcept { return a.text() == b.text(); }
};

class Rope {
 public:
  using Tree = SumTree<RopeChunk>;

  Rope() = default;
  static Rope from_str(std::string_view text);

  // Tops up the last chunk, then appends the rest in chunks of at most 32 bytes.
  void push(std::string_view text);
  // Total length in bytes.
  std::size_t len() const noexcept { return tree_.summary(); }
  bool empty() const noexcept { return tree_.empty(); }
  std::string to_string() const;

  const Tree& tree() const noexcept { return tree_; }

 private:
  Tree tree_;
};

// Walks the chunks of a byte range of a rope. Borrows the rope: it must not outlive it, and the rope
// must not change while it is walked.
class ChunkIter {
 public:
  struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
  };

  // The whole rope, positioned at offset 0.
  explicit ChunkIter(const Rope& rope);
  // start .. end, positioned at start.
  static ChunkIter in_range(const Rope& rope, std::size_t start, std::size_t end);

  // Moves to a byte offset, clamped to the range; offsets must lie on character boundaries.
  void seek(std::size_t offset);
  // The current chunk from the offset up to the chunk's end or the range's end; nothing when exhausted.
  std::optional<std::string_view> peek() const;
  // peek(), then advances past the returned text.
  std::optional<std::string_view> next();

  Range range() const noexcept { return range_; }
  std::size_t offset() const noexcept { return offset_; }

 private:
  ChunkIter(const Rope& rope, std::size_t start, std::size_t end);

  Range range_;
  std::size_t offset_ = 0;
  Rope::Tree::Cursor cursor_;
};

}  // namespace ropex
