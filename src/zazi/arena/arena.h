#pragma once
// The per-thread element arena: chunked bump allocation for the short-lived elements of a frame.
// Values are placed at their type's own alignment, never moved, and destroyed together, in
// allocation order, by arena_clear; the chunks are rewound and kept. Every ArenaBox carries the
// validity flag of the generation it was made in and checks it on each access: an access after the
// clear prints "Invalid access detected. Stacktrace:" with a backtrace and stops the program with
// "attempted to dereference an ArenaRef after its Arena was cleared". Single-threaded: neither an
// arena nor a box may cross threads. Dropping a box never destroys its value.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <source_location>
#include <type_traits>
#include <utility>
#include <vector>

#include "xstd/cell.h"

namespace zazi {

// The single-threaded, shared validity flag of one arena generation.
struct ArenaValidity {
  bool valid = true;
  std::size_t refs = 1;
};

class ValidityRef {
 public:
  ValidityRef() noexcept = default;
  explicit ValidityRef(ArenaValidity* flag) noexcept : flag_(flag) {}  // adopts one reference
  ValidityRef(const ValidityRef& o) noexcept : flag_(o.flag_) {
    if (flag_) ++flag_->refs;
  }
  ValidityRef(ValidityRef&& o) noexcept : flag_(std::exchange(o.flag_, nullptr)) {}
  ValidityRef& operator=(ValidityRef o) noexcept {
    std::swap(flag_, o.flag_);
    return *this;
  }
  ~ValidityRef() {
    if (flag_ && --flag_->refs == 0) delete flag_;
  }
  bool valid() const noexcept { return flag_ && flag_->valid; }
  ArenaValidity* get() const noexcept { return flag_; }

 private:
  ArenaValidity* flag_ = nullptr;
};

// Reports an access through a box of a cleared generation and stops the program.
[[noreturn]] void arena_invalid_access(std::source_location location);

template <class T>
class ArenaBox {
 public:
  ArenaBox() noexcept = default;
  ArenaBox(ValidityRef validity, T* value) noexcept : validity_(std::move(validity)), value_(value) {}

  void check(std::source_location location = std::source_location::current()) const {
    if (!validity_.valid()) arena_invalid_access(location);
  }
  T& get(std::source_location location = std::source_location::current()) const {
    check(location);
    return *value_;
  }
  T* operator->() const { return &get(); }
  T& operator*() const { return get(); }
  bool is_valid() const noexcept { return validity_.valid(); }
  // The type-erased form keeps the flag and the address.
  template <class U>
  ArenaBox<U> map(U* (*project)(T*)) && {
    check();
    return ArenaBox<U>(std::move(validity_), project(value_));
  }

 private:
  ValidityRef validity_;
  T* value_ = nullptr;
};

class Arena {
 public:
  explicit Arena(std::size_t chunk_size);  // fatal when 0
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  template <class T, class F>
  ArenaBox<T> alloc(F&& construct) {
    static_assert((alignof(T) & (alignof(T) - 1)) == 0);
    void* place = bump<sizeof(T), alignof(T)>();
    T* value = ::new (place) T(std::forward<F>(construct)());
    entries_.push_back(Entry{&destroy<T>, value});
    return ArenaBox<T>(validity_, value);
  }

  void clear();
  std::size_t capacity() const noexcept { return chunk_size_ * chunks_.size(); }
  std::size_t chunk_count() const noexcept { return chunks_.size(); }
  std::size_t current_chunk() const noexcept { return current_; }
  std::size_t len() const noexcept { return entries_.size(); }
  std::size_t chunk_size() const noexcept { return chunk_size_; }

 private:
  struct Chunk {
    std::byte* start;
    std::byte* end;
    std::byte* offset;
  };
  struct Entry {
    void (*drop)(void*);
    void* value;
  };
  template <class T>
  static void destroy(void* p) {
    static_cast<T*>(p)->~T();
  }
  static Chunk new_chunk(std::size_t size);
  static void* chunk_alloc(Chunk& chunk, std::size_t align, std::size_t size);
  void* reserve(std::size_t size, std::size_t align);
  // The common case inline, where the type fixes size and alignment: room left in the current
  // chunk. Otherwise reserve() moves on to the next chunk.
  template <std::size_t Size, std::size_t Align>
  void* bump() {
    Chunk& chunk = chunks_[current_];
    const auto offset = reinterpret_cast<std::uintptr_t>(chunk.offset);
    const std::uintptr_t aligned = (offset + Align - 1) & ~(std::uintptr_t(Align) - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(chunk.end);
    if (aligned > end || end - aligned < Size) return reserve(Size, Align);
    chunk.offset = reinterpret_cast<std::byte*>(aligned + Size);
    return reinterpret_cast<void*>(aligned);
  }

  std::vector<Chunk> chunks_;
  std::vector<Entry> entries_;
  ValidityRef validity_;
  std::size_t chunk_size_;
  std::size_t current_ = 0;
  // The most chunks a generation reached over the clears since all of them were last reached.
  std::size_t most_reached_ = 1;
  std::size_t clears_short_ = 0;
};

// Clears in a row that leave chunks unreached before those chunks go back to the heap.
inline constexpr std::size_t kArenaUnreachedClears = 8;

inline constexpr std::size_t kElementArenaChunkSize = 0x100000;

// This thread's element arena, created on first use; every operation borrows it exclusively.
xstd::RefCell<Arena>& element_arena();

template <class T, class F>
ArenaBox<T> arena_alloc(F&& construct) {
  return element_arena().borrow_mut()->alloc<T>(std::forward<F>(construct));
}
void element_arena_clear();

}  // namespace zazi
