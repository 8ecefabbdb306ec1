#pragma once
// Slot maps with versioned keys: a key names one slot index (never 0) and the version the slot had
// when the value went in. Odd versions are live; removing bumps the version to even, reusing bumps it to the
// next odd one, so a stale key never finds the value that took its slot. Freed slots are reused
// most recently freed first. Values live in one contiguous array of slots.
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "xstd/fatal.h"

namespace xstd {

template <class K>
concept SlotKey = requires(K k) {
  requires K::is_xstd_slot_key;
  { k.index } -> std::convertible_to<std::uint32_t>;
  { k.version } -> std::convertible_to<std::uint32_t>;
};

namespace detail {

// Walks the live slots of a map (const or not) in slot order. The map answers `slot_count()`,
// `live_at(pos)` and `entry_at(pos)`.
template <class Map, class K, class Ref>
class SlotIter {
 public:
  using value_type = std::pair<K, Ref>;
  using reference = value_type;
  using difference_type = std::ptrdiff_t;
  using iterator_category = std::forward_iterator_tag;

  SlotIter() = default;
  SlotIter(Map* map, std::size_t pos) : map_(map), pos_(pos) { skip(); }
  value_type operator*() const { return map_->entry_at(pos_); }
  SlotIter& operator++() {
    ++pos_;
    skip();
    return *this;
  }
  SlotIter operator++(int) {
    SlotIter old = *this;
    ++*this;
    return old;
  }
  friend bool operator==(const SlotIter& a, const SlotIter& b) noexcept { return a.pos_ == b.pos_; }

 private:
  void skip() {
    while (pos_ < map_->slot_count() && !map_->live_at(pos_)) ++pos_;
  }
  Map* map_ = nullptr;
  std::size_t pos_ = 0;
};

}  // namespace detail

}  // namespace xstd

// Declares a key type: XSTD_SLOT_KEY(EntityId); A default key (index 0, version 0) never names a value.
#define XSTD_SLOT_KEY(NAME)                                                                         \
  struct NAME {                                                                                     \
    static constexpr bool is_xstd_slot_key = true;                                                  \
    std::uint32_t index = 0;                                                                        \
    std::uint32_t version = 0;                                                                      \
    constexpr std::uint64_t as_u64() const noexcept {                                               \
      return (static_cast<std::uint64_t>(version) << 32) | index;                                   \
    }                                                                                               \
    static constexpr NAME from_u64(std::uint64_t v) noexcept {                                      \
      return NAME{static_cast<std::uint32_t>(v & 0xffffffffu), static_cast<std::uint32_t>(v >> 32)}; \
    }                                                                                               \
    constexpr bool is_null() const noexcept { return index == 0 || version == 0; }                  \
    friend constexpr bool operator==(const NAME&, const NAME&) noexcept = default;                  \
    friend constexpr auto operator<=>(const NAME&, const NAME&) noexcept = default;                 \
  }

template <xstd::SlotKey K>
struct std::hash<K> {
  std::size_t operator()(const K& k) const noexcept {
    // Mix so that keys differing only in version spread over buckets too.
    std::uint64_t x = k.as_u64();
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
  }
};

namespace xstd {

template <SlotKey K, class V>
class SlotMap {
  // Index 0 is never issued, so it also ends the free list; slot i lives at slots_[i - 1].
  static constexpr std::uint32_t kNoFree = 0;

  struct Slot {
    union {
      V value;
      std::uint32_t next_free;
    };
    std::uint32_t version;

    bool occupied() const noexcept { return (version & 1u) != 0; }

    Slot() noexcept : next_free(kNoFree), version(0) {}
    Slot(const Slot& o) requires std::copy_constructible<V> : version(o.version) {
      if (o.occupied()) {
        std::construct_at(&value, o.value);
      } else {
        next_free = o.next_free;
      }
    }
    Slot(Slot&& o) noexcept(std::is_nothrow_move_constructible_v<V>) : version(o.version) {
      if (o.occupied()) {
        std::construct_at(&value, std::move(o.value));
      } else {
        next_free = o.next_free;
      }
    }
    Slot& operator=(const Slot&) = delete;
    Slot& operator=(Slot&&) = delete;
    ~Slot() {
      if (occupied()) std::destroy_at(&value);
    }
  };

 public:
  using key_type = K;
  using mapped_type = V;

  SlotMap() = default;
  SlotMap(const SlotMap&) = default;
  SlotMap(SlotMap&& o) noexcept
      : slots_(std::move(o.slots_)), free_head_(std::exchange(o.free_head_, kNoFree)), size_(std::exchange(o.size_, 0)) {}
  SlotMap& operator=(const SlotMap& o) {
    if (this != &o) {
      SlotMap copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  SlotMap& operator=(SlotMap&& o) noexcept {
    if (this != &o) {
      slots_ = std::move(o.slots_);
      free_head_ = std::exchange(o.free_head_, kNoFree);
      size_ = std::exchange(o.size_, 0);
    }
    return *this;
  }

  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }
  std::size_t capacity() const noexcept { return slots_.capacity(); }
  void reserve(std::size_t n) { slots_.reserve(n); }

  K insert(V value) {
    return insert_with_key([&](K) -> V { return std::move(value); });
  }

  // `make` receives the key the value will have; it must not touch this map.
  template <class F>
    requires std::invocable<F&, K>
  K insert_with_key(F&& make) {
    if (size_ >= kMaxLive) fatal("SlotMap number of elements overflows");
    if (free_head_ != kNoFree) {
      std::uint32_t index = free_head_;
      Slot& slot = at(index);
      K key{index, slot.version | 1u};
      std::uint32_t next = slot.next_free;
      try {
        std::construct_at(&slot.value, std::invoke(make, key));
      } catch (...) {
        slot.next_free = next;
        throw;
      }
      slot.version = key.version;
      free_head_ = next;
      ++size_;
      return key;
    }
    K key{static_cast<std::uint32_t>(slots_.size() + 1), 1u};
    Slot& slot = slots_.emplace_back();
    try {
      std::construct_at(&slot.value, std::invoke(make, key));
    } catch (...) {
      slots_.pop_back();
      throw;
    }
    slot.version = 1u;
    ++size_;
    return key;
  }

  std::optional<V> remove(K key) {
    if (!contains(key)) return std::nullopt;
    Slot& slot = at(key.index);
    std::optional<V> out(std::move(slot.value));
    std::destroy_at(&slot.value);
    release(key.index);
    --size_;
    return out;
  }

  bool contains(K key) const noexcept {
    // Index 0 wraps to a position past every slot.
    std::uint32_t pos = key.index - 1u;
    return pos < slots_.size() && (key.version & 1u) != 0 && slots_[pos].version == key.version;
  }

  V* get(K key) noexcept { return contains(key) ? &at(key.index).value : nullptr; }
  const V* get(K key) const noexcept { return contains(key) ? &at(key.index).value : nullptr; }

  // Access that treats a missing key as a broken invariant.
  V& operator[](K key) {
    if (!contains(key)) fatal("invalid SlotMap key used");
    return at(key.index).value;
  }
  const V& operator[](K key) const {
    if (!contains(key)) fatal("invalid SlotMap key used");
    return at(key.index).value;
  }

  // Removes every value; the storage is kept and every slot's version moves on, so old keys stay
  // stale. Afterwards the lowest free index is reused first.
  void clear() {
    free_head_ = kNoFree;
    for (std::size_t pos = slots_.size(); pos-- > 0;) {
      Slot& slot = slots_[pos];
      auto index = static_cast<std::uint32_t>(pos + 1);
      if (slot.occupied()) {
        std::destroy_at(&slot.value);
        release(index);
      } else if (slot.version != 0) {
        slot.next_free = free_head_;
        free_head_ = index;
      }
    }
    size_ = 0;
  }

  // Removes every value in slot order and hands them out with their keys. Unlike clear(), each
  // freed slot goes to the head of the free list as remove() would put it, so the highest freed
  // index is reused first and slots that were free before stay behind them.
  std::vector<std::pair<K, V>> drain() {
    std::vector<std::pair<K, V>> out;
    out.reserve(size_);
    for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
      Slot& slot = slots_[pos];
      if (!slot.occupied()) continue;
      K key{static_cast<std::uint32_t>(pos + 1), slot.version};
      out.emplace_back(key, std::move(slot.value));
      std::destroy_at(&slot.value);
      release(key.index);
      --size_;
    }
    return out;
  }

  // The index the next insert will use.
  std::uint32_t next_index() const noexcept {
    return free_head_ != kNoFree ? free_head_ : static_cast<std::uint32_t>(slots_.size() + 1);
  }

  // Removes the values for which `pred(key, value)` is false.
  template <class P>
  void retain(P&& pred) {
    for (std::size_t pos = 0; pos < slots_.size(); ++pos) {
      Slot& slot = slots_[pos];
      if (!slot.occupied()) continue;
      K key{static_cast<std::uint32_t>(pos + 1), slot.version};
      if (!pred(key, slot.value)) remove(key);
    }
  }

  using iterator = detail::SlotIter<SlotMap, K, V&>;
  using const_iterator = detail::SlotIter<const SlotMap, K, const V&>;

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, slots_.size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, slots_.size()); }

 private:
  // Indices run from 1 to 2^32 - 2.
  static constexpr std::size_t kMaxLive = 0xfffffffeu;

  template <class, class, class>
  friend class detail::SlotIter;
  std::size_t slot_count() const noexcept { return slots_.size(); }
  bool live_at(std::size_t pos) const noexcept { return slots_[pos].occupied(); }
  std::pair<K, V&> entry_at(std::size_t pos) noexcept {
    return {K{static_cast<std::uint32_t>(pos + 1), slots_[pos].version}, slots_[pos].value};
  }
  std::pair<K, const V&> entry_at(std::size_t pos) const noexcept {
    return {K{static_cast<std::uint32_t>(pos + 1), slots_[pos].version}, slots_[pos].value};
  }

  Slot& at(std::uint32_t index) noexcept { return slots_[index - 1u]; }
  const Slot& at(std::uint32_t index) const noexcept { return slots_[index - 1u]; }

  // Marks a slot whose value was destroyed as vacant and puts it at the head of the free list. A
  // slot whose version wraps to 0 is retired instead: reusing it would let keys from its first
  // generation resolve again.
  void release(std::uint32_t index) noexcept {
    Slot& slot = at(index);
    ++slot.version;
    if (slot.version == 0) {
      slot.next_free = kNoFree;
      return;
    }
    slot.next_free = free_head_;
    free_head_ = index;
  }

  std::vector<Slot> slots_;
  std::uint32_t free_head_ = kNoFree;
  std::size_t size_ = 0;
};

// Values keyed by the keys of a SlotMap, stored by slot index with the version of the key they were
// stored under. A value stored under an older version of the slot is replaced by a newer key.
template <SlotKey K, class V>
class SecondaryMap {
  struct Slot {
    std::optional<V> value;
    std::uint32_t version = 0;
  };

 public:
  std::size_t size() const noexcept { return size_; }
  bool empty() const noexcept { return size_ == 0; }

  // Stores `value` under `key`; answers the value it replaces under the same key. A value of another
  // version of the slot is dropped.
  std::optional<V> insert(K key, V value) {
    if (key.index >= slots_.size()) slots_.resize(static_cast<std::size_t>(key.index) + 1);
    Slot& slot = slots_[key.index];
    std::optional<V> old;
    if (slot.value) {
      if (slot.version == key.version) old.emplace(std::move(*slot.value));
      slot.value.reset();
    } else {
      ++size_;
    }
    slot.value.emplace(std::move(value));
    slot.version = key.version;
    return old;
  }

  // Stores `value` unless the slot holds a value of a newer version (versions compare across a
  // wrap), for stores where a late write of a freed key must not clobber the slot's new owner.
  // Answers what is left over: the value it replaces, of any version, or `value` itself when the
  // newer one stays. The caller decides when the leftover dies.
  std::optional<V> insert_unless_newer(K key, V value) {
    if (key.index >= slots_.size()) slots_.resize(static_cast<std::size_t>(key.index) + 1);
    Slot& slot = slots_[key.index];
    if (!slot.value) {
      slot.value.emplace(std::move(value));
      slot.version = key.version;
      ++size_;
      return std::nullopt;
    }
    if (static_cast<std::int32_t>(key.version - slot.version) < 0) return std::optional<V>(std::move(value));
    std::optional<V> out(std::exchange(*slot.value, std::move(value)));
    slot.version = key.version;
    return out;
  }

  std::optional<V> remove(K key) {
    if (!contains(key)) return std::nullopt;
    Slot& slot = slots_[key.index];
    std::optional<V> out(std::move(*slot.value));
    slot.value.reset();
    --size_;
    return out;
  }

  bool contains(K key) const noexcept {
    return key.index < slots_.size() && slots_[key.index].value.has_value() && slots_[key.index].version == key.version;
  }

  V* get(K key) noexcept { return contains(key) ? &*slots_[key.index].value : nullptr; }
  const V* get(K key) const noexcept { return contains(key) ? &*slots_[key.index].value : nullptr; }

  V& operator[](K key) {
    if (!contains(key)) fatal("invalid SecondaryMap key used");
    return *slots_[key.index].value;
  }
  const V& operator[](K key) const {
    if (!contains(key)) fatal("invalid SecondaryMap key used");
    return *slots_[key.index].value;
  }

  void clear() {
    for (Slot& slot : slots_) slot.value.reset();
    size_ = 0;
  }

  using iterator = detail::SlotIter<SecondaryMap, K, V&>;
  using const_iterator = detail::SlotIter<const SecondaryMap, K, const V&>;

  iterator begin() { return iterator(this, 0); }
  iterator end() { return iterator(this, slots_.size()); }
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, slots_.size()); }

 private:
  template <class, class, class>
  friend class detail::SlotIter;
  std::size_t slot_count() const noexcept { return slots_.size(); }
  bool live_at(std::size_t pos) const noexcept { return slots_[pos].value.has_value(); }
  std::pair<K, V&> entry_at(std::size_t pos) noexcept {
    return {K{static_cast<std::uint32_t>(pos), slots_[pos].version}, *slots_[pos].value};
  }
  std::pair<K, const V&> entry_at(std::size_t pos) const noexcept {
    return {K{static_cast<std::uint32_t>(pos), slots_[pos].version}, *slots_[pos].value};
  }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace xstd
