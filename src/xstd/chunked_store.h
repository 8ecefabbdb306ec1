#pragma once
// An append-only store whose items never move: they live in chunks of `Chunk` items, each chunk
// reserved whole when its first item arrives and filled by push, so an item is built once, where it
// stays, and no chunk is built ahead of its items. A reference to an item holds until the item is
// dropped, however the store grows, so lists that share a store can read their prefix of it while
// a longer list appends. A fork shares the full chunks of a prefix with the store it came from.
// One writer may append while other threads read the prefix they were handed: the chunks' index
// grows in segments that never move, and the size is published after the item it counts.
#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "xstd/fatal.h"

namespace xstd {

template <class T, std::size_t Chunk>
class ChunkedStore {
  static_assert(Chunk > 0);

 public:
  static constexpr std::size_t kChunk = Chunk;

  ChunkedStore() = default;
  ChunkedStore(ChunkedStore&& o) noexcept { *this = std::move(o); }
  ChunkedStore& operator=(ChunkedStore&& o) noexcept {
    segments_ = std::move(o.segments_);
    chunk_count_ = std::exchange(o.chunk_count_, 0);
    size_.store(o.size_.exchange(0, std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
  }
  ChunkedStore(const ChunkedStore&) = delete;
  ChunkedStore& operator=(const ChunkedStore&) = delete;

  std::size_t size() const noexcept { return size_.load(std::memory_order_acquire); }
  bool empty() const noexcept { return size() == 0; }
  // A chunk's data, not its vector's checked index: the writer moves the vector's end meanwhile.
  const T& operator[](std::size_t i) const { return slot(i / Chunk)->data()[i % Chunk]; }
  const T& back() const { return (*this)[size() - 1]; }

  template <class... A>
  const T& emplace(A&&... args) {
    const std::size_t n = size_.load(std::memory_order_relaxed);
    if (n % Chunk == 0) add_chunk(std::make_shared<std::vector<T>>())->reserve(Chunk);
    const T& item = slot(chunk_count_ - 1)->emplace_back(std::forward<A>(args)...);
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
    for (; chunk_count_ > keep; --chunk_count_) slot(chunk_count_ - 1).reset();
    if (n % Chunk != 0) {
      // A chunk that a fork shares stays as it is.
      std::shared_ptr<std::vector<T>>& back = slot(chunk_count_ - 1);
      if (back.use_count() > 1) back = std::make_shared<std::vector<T>>(*back);
      while (back->size() > n % Chunk) back->pop_back();
    }
    size_.store(n, std::memory_order_release);
  }

  // A store of the first `n` items: the full chunks shared (no item of theirs changes again), the
  // rest copied.
  ChunkedStore fork(std::size_t n) const {
    ChunkedStore out;
    n = std::min(n, size());
    const std::size_t full = n / Chunk;
    for (std::size_t c = 0; c < full; ++c) out.add_chunk(slot(c));
    if (const std::size_t rest = n - full * Chunk; rest > 0) {
      // In one go, not item by item: a stream gone back to an earlier place forks its store.
      auto chunk = std::make_shared<std::vector<T>>();
      chunk->reserve(Chunk);
      const T* from = slot(full)->data();
      for (std::size_t i = 0; i < rest; ++i) chunk->emplace_back(from[i]);
      out.add_chunk(std::move(chunk));
    }
    out.size_.store(n, std::memory_order_relaxed);
    return out;
  }

  // Calls f with each stretch of the first `count` items that lie side by side in memory, in order.
  template <class F>
  void for_each_stretch(std::size_t count, F&& f) const {
    count = std::min(count, size());
    for (std::size_t at = 0; at < count; at += Chunk)
      f(std::span<const T>(slot(at / Chunk)->data(), std::min(Chunk, count - at)));
  }

 private:
  using ChunkPtr = std::shared_ptr<std::vector<T>>;
  // Segment k holds the chunks 2^k - 1 .. 2^(k+1) - 2; one is made when the first of them comes and
  // stays where it is until the store goes, so a reader's chunk never moves under it.
  static constexpr std::size_t kSegments = 64;
  std::array<std::unique_ptr<ChunkPtr[]>, kSegments> segments_{};
  std::size_t chunk_count_ = 0;  // the writer's alone
  std::atomic<std::size_t> size_{0};

  ChunkPtr& slot(std::size_t c) const {
    const std::size_t k = static_cast<std::size_t>(std::bit_width(c + 1)) - 1;
    return segments_[k][c + 1 - (std::size_t{1} << k)];
  }
  ChunkPtr& add_chunk(ChunkPtr chunk) {
    const std::size_t k = static_cast<std::size_t>(std::bit_width(chunk_count_ + 1)) - 1;
    if (!segments_[k]) segments_[k] = std::make_unique<ChunkPtr[]>(std::size_t{1} << k);
    ChunkPtr& s = slot(chunk_count_++);
    s = std::move(chunk);
    return s;
  }
};

}  // namespace xstd
