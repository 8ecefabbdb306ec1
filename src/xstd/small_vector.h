/*
 * Implements a contiguous container that starts in a byte buffer inside the object and switches to
 * an aligned heap block once that is full. emplace_back() and grow_to() both fill a new block and
 * let relocate_into() adopt it last, so that a failed copy leaves the old contents whole.
 * Inserting in the middle appends first and then shifts or rotates. Moves go through take(), which
 * steals a heap block but must move inline elements one at a time, so pointers to elements survive
 * a move only in the heap case.
 */
#pragma once
// A vector whose first N elements live inside the object; beyond N it moves to the heap.
#include <algorithm>
#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace xstd {

// The first size_ slots at data_ hold live objects and the rest is raw memory. data_ is either the
// inline buffer, with capacity_ equal to N, or a block from allocate() for exactly capacity_
// elements.
template <class T, std::size_t N>
class SmallVector {
  static_assert(N > 0, "SmallVector needs an inline capacity");

 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<iterator>;
  using const_reverse_iterator = std::reverse_iterator<const_iterator>;

  SmallVector() noexcept : data_(inline_data()) {}
  // The delegated constructor has finished by the time resize() or assign() runs, so if one
  // throws, the destructor still cleans up the elements built so far.
  explicit SmallVector(size_type count) : SmallVector() { resize(count); }
  SmallVector(size_type count, const T& value) : SmallVector() { resize(count, value); }
  SmallVector(std::initializer_list<T> init) : SmallVector() { assign(init.begin(), init.end()); }
  // Without the constraint, a call such as (3, 7) on a vector of int would match this template
  // better than the count constructor.
  template <std::input_iterator It>
  SmallVector(It first, It last) : SmallVector() {
    assign(first, last);
  }
  SmallVector(const SmallVector& o) : SmallVector() { assign(o.begin(), o.end()); }
  SmallVector(SmallVector&& o) noexcept(std::is_nothrow_move_constructible_v<T>) : SmallVector() {
    take(std::move(o));
  }
  ~SmallVector() {
    std::destroy_n(data_, size_);
    release_heap();
  }

  SmallVector& operator=(const SmallVector& o) {
    if (this != &o) assign(o.begin(), o.end());
    return *this;
  }
  SmallVector& operator=(SmallVector&& o) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &o) {
      clear();
      release_heap();
      take(std::move(o));
    }
    return *this;
  }
  SmallVector& operator=(std::initializer_list<T> init) {
    assign(init.begin(), init.end());
    return *this;
  }

  template <std::input_iterator It>
  void assign(It first, It last) {
    clear();
    // Measuring a single-pass range would consume it, so only forward iterators get the one-time
    // reservation.
    if constexpr (std::forward_iterator<It>) reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }

  // Element access
  T& operator[](size_type i) noexcept { return data_[i]; }
  const T& operator[](size_type i) const noexcept { return data_[i]; }
  T& front() noexcept { return data_[0]; }
  const T& front() const noexcept { return data_[0]; }
  T& back() noexcept { return data_[size_ - 1]; }
  const T& back() const noexcept { return data_[size_ - 1]; }
  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }

  // Iterators
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + size_; }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + size_; }
  const_iterator cbegin() const noexcept { return data_; }
  const_iterator cend() const noexcept { return data_ + size_; }
  reverse_iterator rbegin() noexcept { return reverse_iterator(end()); }
  reverse_iterator rend() noexcept { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const noexcept { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const noexcept { return const_reverse_iterator(begin()); }

  // Capacity
  bool empty() const noexcept { return size_ == 0; }
  size_type size() const noexcept { return size_; }
  size_type capacity() const noexcept { return capacity_; }
  static constexpr size_type inline_capacity() noexcept { return N; }
  // Removing elements never returns to inline storage; a heap block stays until the vector is
  // destroyed, grown, move-assigned or moved from.
  bool is_inline() const noexcept { return data_ == inline_data(); }
  void reserve(size_type wanted) {
    if (wanted > capacity_) grow_to(wanted);
  }

  // Modifiers
  void clear() noexcept {
    std::destroy_n(data_, size_);
    size_ = 0;
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == capacity_) {
      // The arguments may refer into this vector: build the element in the new storage before the
      // old elements move.
      size_type new_capacity = next_capacity(size_ + 1);
      T* fresh = allocate(new_capacity);
      try {
        std::construct_at(fresh + size_, std::forward<Args>(args)...);
      } catch (...) {
        deallocate(fresh, new_capacity);
        throw;
      }
      try {
        relocate_into(fresh, new_capacity);
      } catch (...) {
        // size_ does not count the new element yet, so nothing else would destroy it.
        std::destroy_at(fresh + size_);
        deallocate(fresh, new_capacity);
        throw;
      }
    } else {
      std::construct_at(data_ + size_, std::forward<Args>(args)...);
    }
    return data_[size_++];
  }

  void pop_back() noexcept {
    --size_;
    std::destroy_at(data_ + size_);
  }

  iterator insert(const_iterator pos, const T& value) { return emplace(pos, value); }
  iterator insert(const_iterator pos, T&& value) { return emplace(pos, std::move(value)); }
  template <std::input_iterator It>
  iterator insert(const_iterator pos, It first, It last) {
    // Kept as an offset because growth invalidates `pos`. Inserting 7, 8 at 1 into [1, 2, 3]
    // appends to [1, 2, 3, 7, 8], and the rotation gives [1, 7, 8, 2, 3].
    auto offset = static_cast<size_type>(pos - begin());
    size_type old_size = size_;
    for (; first != last; ++first) emplace_back(*first);
    std::rotate(begin() + offset, begin() + old_size, end());
    return begin() + offset;
  }
  iterator insert(const_iterator pos, std::initializer_list<T> init) { return insert(pos, init.begin(), init.end()); }

  template <class... Args>
  iterator emplace(const_iterator pos, Args&&... args) {
    auto offset = static_cast<size_type>(pos - begin());
    if (offset == size_) {
      emplace_back(std::forward<Args>(args)...);
      return begin() + offset;
    }
    T value(std::forward<Args>(args)...);  // the arguments may refer into this vector
    // The slot past the end is raw memory, so the last element is constructed there and the others
    // are assigned. For offset 1 in [1, 2, 3]: 3 is moved to index 3, then 2 to index 2, and the
    // value lands at 1.
    emplace_back(std::move(back()));
    std::move_backward(begin() + offset, end() - 2, end() - 1);
    data_[offset] = std::move(value);
    return begin() + offset;
  }

  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }
  iterator erase(const_iterator first, const_iterator last) {
    auto from = static_cast<size_type>(first - begin());
    auto to = static_cast<size_type>(last - begin());
    // Going on with an empty range would move-assign every tail element onto itself.
    if (from == to) return begin() + from;
    // Closes the gap by assignment, then destroys the moved-from leftovers. Erasing indexes 1 and
    // 2 of five moves two elements down and destroys the last two.
    T* new_end = std::move(begin() + to, end(), begin() + from);
    std::destroy(new_end, end());
    size_ -= to - from;
    return begin() + from;
  }

  void resize(size_type count) {
    if (count < size_) {
      std::destroy(data_ + count, data_ + size_);
      size_ = count;
      return;
    }
    reserve(count);
    while (size_ < count) {
      std::construct_at(data_ + size_);
      ++size_;
    }
  }
  void resize(size_type count, const T& value) {
    if (count < size_) {
      std::destroy(data_ + count, data_ + size_);
      size_ = count;
      return;
    }
    if (count > capacity_) {
      T copy(value);  // `value` may be an element of this vector
      reserve(count);
      while (size_ < count) emplace_back(copy);
      return;
    }
    while (size_ < count) emplace_back(value);
  }

  void swap(SmallVector& o) noexcept(std::is_nothrow_move_constructible_v<T>) {
    SmallVector tmp(std::move(o));
    o = std::move(*this);
    *this = std::move(tmp);
  }

  friend bool operator==(const SmallVector& a, const SmallVector& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  friend auto operator<=>(const SmallVector& a, const SmallVector& b)
    requires std::three_way_comparable<T>
  {
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
  }

 private:
  T* inline_data() noexcept { return std::launder(reinterpret_cast<T*>(inline_)); }
  const T* inline_data() const noexcept { return std::launder(reinterpret_cast<const T*>(inline_)); }

  static T* allocate(size_type n) {
    // The aligned form serves types stricter than the default alignment; deallocate() must pass
    // the same alignment and count.
    return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(alignof(T))));
  }
  static void deallocate(T* p, size_type n) noexcept {
    ::operator delete(p, n * sizeof(T), std::align_val_t(alignof(T)));
  }

  // Doubling keeps repeated appends cheap, while a larger request is met exactly: from 4, a wish
  // for 5 gives 8 and one for 20 gives 20.
  size_type next_capacity(size_type wanted) const noexcept { return std::max(wanted, capacity_ * 2); }

  void grow_to(size_type wanted) {
    size_type new_capacity = next_capacity(wanted);
    T* fresh = allocate(new_capacity);
    try {
      relocate_into(fresh, new_capacity);
    } catch (...) {
      deallocate(fresh, new_capacity);
      throw;
    }
  }

  // Moves the elements into `fresh` and adopts it as the storage. When a copy throws, nothing has
  // changed and the caller still owns `fresh`.
  void relocate_into(T* fresh, size_type new_capacity) {
    // A move that throws halfway would leave some old elements moved out, so such types are copied
    // if they can be. A move-only type with a throwing move has no such fallback.
    if constexpr (std::is_nothrow_move_constructible_v<T> || !std::is_copy_constructible_v<T>) {
      std::uninitialized_move_n(data_, size_, fresh);
    } else {
      std::uninitialized_copy_n(data_, size_, fresh);
    }
    std::destroy_n(data_, size_);
    release_heap();
    data_ = fresh;
    capacity_ = new_capacity;
  }

  void release_heap() noexcept {
    if (!is_inline()) deallocate(data_, capacity_);
    data_ = inline_data();
    capacity_ = N;
  }

  // Takes `o`'s elements; this vector must be empty and inline.
  void take(SmallVector&& o) {
    if (o.is_inline()) {
      // size_ is set after the moves, so a throw leaves this vector empty and `o` with its count.
      std::uninitialized_move_n(o.data_, o.size_, data_);
      size_ = o.size_;
      o.clear();
    } else {
      data_ = std::exchange(o.data_, o.inline_data());
      capacity_ = std::exchange(o.capacity_, N);
      size_ = std::exchange(o.size_, 0);
    }
  }

  // May point into this very object, so a member-by-member copy would be left aiming at the other
  // vector's buffer.
  T* data_;
  size_type size_ = 0;
  size_type capacity_ = N;
  alignas(T) unsigned char inline_[N * sizeof(T)];
};

}  // namespace xstd
