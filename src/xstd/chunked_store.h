#pragma once
// An append-only store whose items never move: they live in chunks of `Chunk` items, each chunk
// reserved whole when its first item arrives and filled by push, so an item is built once, where it
// stays, and no chunk is built ahead of its items. A reference to an item holds until the item is
// dropped, however the store grows, so lists that share a store can read their prefix of it while
// a longer list appends. A fork shares the full chunks of a prefix with the store it came from.
#include <algorithm>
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

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  const T& operator[](std::size_t i) const { return (*chunks_[i / Chunk])[i % Chunk]; }
  const T& back() const { return (*this)[size_ - 1]; }

  template <class... A>
  const T& emplace(A&&... args) {
    if (size_ % Chunk == 0) chunks_.emplace_back(std::make_shared<std::vector<T>>())->reserve(Chunk);
    const T& item = chunks_.back()->emplace_back(std::forward<A>(args)...);
    ++size_;
    return item;
  }
  void push(const T& item) { emplace(item); }
  void push(T&& item) { emplace(std::move(item)); }

  // A store of `chunks`' items in order: every chunk but the last holds `Chunk` items (fatal
  // otherwise), and none is shared with anyone who may change it. The last is reserved whole, so
  // that the items a push adds beside its own never move them.
  static ChunkedStore from_chunks(std::vector<std::shared_ptr<std::vector<T>>> chunks) {
    ChunkedStore out;
    for (std::size_t i = 0; i < chunks.size(); ++i) {
      const std::size_t n = chunks[i]->size();
      if (n > Chunk || (n != Chunk && i + 1 != chunks.size())) fatal("chunked store chunk of the wrong size");
      out.size_ += n;
    }
    out.chunks_ = std::move(chunks);
    // An empty last chunk would be filled past its end by the next push.
    if (!out.chunks_.empty() && out.chunks_.back()->empty()) out.chunks_.pop_back();
    if (!out.chunks_.empty()) out.chunks_.back()->reserve(Chunk);
    return out;
  }

  // Drops the items from `n` on (none when `n` is past the end); the chunks left empty are freed.
  void truncate(std::size_t n) {
    if (n >= size_) return;
    chunks_.resize((n + Chunk - 1) / Chunk);
    if (n % Chunk != 0) {
      // A chunk that a fork shares stays as it is.
      if (chunks_.back().use_count() > 1) chunks_.back() = std::make_shared<std::vector<T>>(*chunks_.back());
      std::vector<T>& last = *chunks_.back();
      while (last.size() > n % Chunk) last.pop_back();
    }
    size_ = n;
  }

  // A store of the first `n` items: the full chunks shared (no item of theirs changes again), the
  // rest copied.
  ChunkedStore fork(std::size_t n) const {
    ChunkedStore out;
    n = std::min(n, size_);
    const std::size_t full = n / Chunk;
    out.chunks_.assign(chunks_.begin(), chunks_.begin() + static_cast<std::ptrdiff_t>(full));
    out.size_ = full * Chunk;
    for (std::size_t i = out.size_; i < n; ++i) out.push((*this)[i]);
    return out;
  }

  // Calls f with each stretch of the first `count` items that lie side by side in memory, in order.
  template <class F>
  void for_each_stretch(std::size_t count, F&& f) const {
    count = std::min(count, size_);
    for (std::size_t at = 0; at < count; at += Chunk)
      f(std::span<const T>(chunks_[at / Chunk]->data(), std::min(Chunk, count - at)));
  }

 private:
  std::vector<std::shared_ptr<std::vector<T>>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace xstd
