#pragma once
// An append-only store whose items never move: they live in chunks of `Chunk` items, each chunk
// reserved whole when its first item arrives and filled by push, so an item is built once, where it
// stays, and no chunk is built ahead of its items. A reference to an item holds until the item is
// dropped, however the store grows, so lists that share a store can read their prefix of it while
// a longer list appends. A fork shares the full chunks of a prefix with the store it came from.
// One writer may append while other threads read the prefix they were handed: the chunks' index
// never moves, and the size is published after the item it counts.
//
// The index is kept in blocks of chunk pointers (the first ones 1, 2, 4 ... long, so that a short
// store keeps a short index, then `Block` long), and a fork shares each block whose chunks are all
// full and copies only the entries of the last one: its cost grows with the prefix by one block
// pointer in every `Block` chunks.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "xstd/fatal.h"

namespace xstd {

template <class T, std::size_t Chunk, std::size_t Block = 32>
class ChunkedStore {
  static_assert(Chunk > 0);
  static_assert(std::has_single_bit(Block));

 public:
  static constexpr std::size_t kChunk = Chunk;
  static constexpr std::size_t kBlock = Block;

  ChunkedStore() = default;
  ChunkedStore(ChunkedStore&& o) noexcept { *this = std::move(o); }
  ChunkedStore& operator=(ChunkedStore&& o) noexcept {
    segments_ = std::move(o.segments_);
    chunk_count_ = std::exchange(o.chunk_count_, 0);
    back_ = std::exchange(o.back_, nullptr);
    size_.store(o.size_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
  ChunkedStore(const ChunkedStore&) = delete;
  ChunkedStore& operator=(const ChunkedStore&) = delete;

  std::size_t size() const noexcept { return size_.load(std::memory_order_acquire); }
  bool empty() const noexcept { return size() == 0; }
  // A chunk's data, not its vector's checked index: the writer moves the vector's end meanwhile.
  const T& operator[](std::size_t i) const { return entry(i / Chunk)->data()[i % Chunk]; }
  const T& back() const { return (*this)[size() - 1]; }

  template <class... A>
  const T& emplace(A&&... args) {
    const std::size_t n = size_.load(std::memory_order_relaxed);
    if (n % Chunk == 0) {
      auto chunk = std::make_shared<std::vector<T>>();
      chunk->reserve(Chunk);
      add_chunk(std::move(chunk));
    }
    const T& item = back_->emplace_back(std::forward<A>(args)...);
    size_.store(n + 1, std::memory_order_release);
    return item;
  }
  void push(const T& item) { emplace(item); }
  void push(T&& item) { emplace(std::move(item)); }

  // A store of `chunks`' items in order: every chunk but the last holds `Chunk` items (fatal
  // otherwise), and none is shared with anyone who may change it. The last is reserved whole, so
  // that the items a push adds beside its own never move them.
  static ChunkedStore from_chunks(std::vector<std::shared_ptr<std::vector<T>>> chunks) {
    ChunkedStore out;
    std::size_t size = 0;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      const std::size_t n = chunks[i]->size();
      if (n > Chunk || (n != Chunk && i + 1 != chunks.size())) fatal("chunked store chunk of the wrong size");
      size += n;
    }
    // An empty last chunk would be filled past its end by the next push.
    if (!chunks.empty() && chunks.back()->empty()) chunks.pop_back();
    if (!chunks.empty()) chunks.back()->reserve(Chunk);
    for (auto& chunk : chunks) out.add_chunk(std::move(chunk));
    out.size_.store(size, std::memory_order_release);
    return out;
  }

  // Drops the items from `n` on (none when `n` is past the end); the chunks left empty are freed.
  void truncate(std::size_t n) {
    if (n >= size()) return;
    const std::size_t keep = (n + Chunk - 1) / Chunk;
    while (chunk_count_ > keep) {
      std::size_t at = 0;
      const std::size_t k = block_of(chunk_count_ - 1, at);
      const std::size_t first = chunk_count_ - 1 - at;
      const std::size_t from = std::max(keep, first);
      if (from == first) {
        block(k).reset();  // a fork may share it: only this store lets go
      } else {
        own_block(k);
        for (std::size_t c = from; c < chunk_count_; ++c) entry(c).reset();
      }
      chunk_count_ = from;
    }
    if (n % Chunk != 0) {
      // A chunk that a fork shares, itself or through its block, stays as it is.
      std::size_t at = 0;
      own_block(block_of(chunk_count_ - 1, at));
      ChunkPtr& back = entry(chunk_count_ - 1);
      if (back.use_count() > 1) {
        auto copy = std::make_shared<std::vector<T>>();
        copy->reserve(Chunk);
        for (std::size_t i = 0; i < n % Chunk; ++i) copy->emplace_back((*back)[i]);
        back = std::move(copy);
      }
      while (back->size() > n % Chunk) back->pop_back();
    }
    back_ = chunk_count_ > 0 ? entry(chunk_count_ - 1).get() : nullptr;
    size_.store(n, std::memory_order_release);
  }

  // A store of the first `n` items: the full chunks shared (no item of theirs changes again), the
  // rest copied.
  ChunkedStore fork(std::size_t n) const {
    ChunkedStore out;
    n = std::min(n, size());
    const std::size_t full = n / Chunk;
    // The blocks that hold full chunks alone, whole; then the entries of the one after them.
    std::size_t k = 0;
    for (; block_first(k) + block_size(k) <= full; ++k) {
      out.add_block(k, block(k));
      out.chunk_count_ += block_size(k);
    }
    for (std::size_t c = out.chunk_count_; c < full; ++c) out.add_chunk(entry(c));
    if (const std::size_t rest = n - full * Chunk; rest > 0) {
      // The rest in one copy, into a chunk reserved whole as a push's is.
      const T* from = entry(full)->data();
      auto to = std::make_shared<std::vector<T>>();
      to->reserve(Chunk);
      if constexpr (std::is_trivially_copyable_v<T>) {
        to->insert(to->end(), from, from + rest);  // one copy of the bytes
      } else {
        for (std::size_t i = 0; i < rest; ++i) to->emplace_back(from[i]);
      }
      out.add_chunk(std::move(to));
    }
    out.size_.store(n, std::memory_order_relaxed);
    return out;
  }

  // Calls f with each stretch of the first `count` items that lie side by side in memory, in order.
  template <class F>
  void for_each_stretch(std::size_t count, F&& f) const {
    count = std::min(count, size());
    for (std::size_t at = 0; at < count; at += Chunk)
      f(std::span<const T>(entry(at / Chunk)->data(), std::min(Chunk, count - at)));
  }

  // How many own chunk `c` directly: more than one when a fork took it outside a shared block.
  long chunk_use_count(std::size_t c) const { return entry(c).use_count(); }

 private:
  using ChunkPtr = std::shared_ptr<std::vector<T>>;
  using BlockPtr = std::shared_ptr<ChunkPtr[]>;
  static constexpr std::size_t kBlockBits = static_cast<std::size_t>(std::countr_zero(Block));

  // Block k < kBlockBits holds the chunks 2^k - 1 .. 2^(k+1) - 2, and each block after them
  // `Block` chunks; `at` is the chunk's place in its block.
  static std::size_t block_of(std::size_t c, std::size_t& at) {
    const std::size_t c1 = c + 1;
    if (c1 < Block) {
      const std::size_t k = static_cast<std::size_t>(std::bit_width(c1)) - 1;
      at = c1 - (std::size_t{1} << k);
      return k;
    }
    at = c1 % Block;
    return c1 / Block - 1 + kBlockBits;
  }
  static constexpr std::size_t block_size(std::size_t k) { return k < kBlockBits ? std::size_t{1} << k : Block; }
  static constexpr std::size_t block_first(std::size_t k) {
    return k < kBlockBits ? (std::size_t{1} << k) - 1 : (k - kBlockBits + 1) * Block - 1;
  }

  // Segment j holds the blocks 2^j - 1 .. 2^(j+1) - 2; one is made when the first of them comes and
  // stays where it is until the store goes, so a reader's block never moves under it. No store
  // holds more items than the address space has bytes (2^48), so no more segments are kept than
  // its blocks could fill: most messages keep a few stores each, and each store's array of them.
  static constexpr std::size_t kMaxItems = std::size_t{1} << 48;
  static constexpr std::size_t kSegments =
      static_cast<std::size_t>(std::bit_width(kMaxItems / Chunk / Block + kBlockBits)) + 1;
  std::array<std::unique_ptr<BlockPtr[]>, kSegments> segments_{};
  std::size_t chunk_count_ = 0;      // the writer's alone
  std::vector<T>* back_ = nullptr;  // the last chunk, the writer's alone
  std::atomic<std::size_t> size_{0};

  BlockPtr& block(std::size_t k) const {
    const std::size_t j = static_cast<std::size_t>(std::bit_width(k + 1)) - 1;
    return segments_[j][k + 1 - (std::size_t{1} << j)];
  }
  ChunkPtr& entry(std::size_t c) const {
    std::size_t at = 0;
    const std::size_t k = block_of(c, at);
    return block(k)[at];
  }
  // A block this store may change: one that a fork shares is copied first.
  void own_block(std::size_t k) {
    BlockPtr& b = block(k);
    if (b.use_count() <= 1) return;
    BlockPtr copy = std::make_shared<ChunkPtr[]>(block_size(k));
    for (std::size_t i = 0; i < block_size(k); ++i) copy[i] = b[i];
    b = std::move(copy);
  }
  void add_chunk(ChunkPtr chunk) {
    std::size_t at = 0;
    const std::size_t k = block_of(chunk_count_, at);
    if (at == 0) add_block(k, std::make_shared<ChunkPtr[]>(block_size(k)));
    back_ = chunk.get();
    block(k)[at] = std::move(chunk);
    ++chunk_count_;
  }
  void add_block(std::size_t k, BlockPtr b) {
    const std::size_t j = static_cast<std::size_t>(std::bit_width(k + 1)) - 1;
    if (j >= kSegments) fatal("chunked store full");
    if (!segments_[j]) segments_[j] = std::make_unique<BlockPtr[]>(std::size_t{1} << j);
    block(k) = std::move(b);
  }
};

}  // namespace xstd
