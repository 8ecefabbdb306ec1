#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <type_traits>

namespace xstd {

// A random-access iterator over a list read by index, for lists whose items do not lie in one
// array (a shared prefix and a tail of their own), so that the standard algorithms run over them.
// A list kept packed reads its items as copies (`ByValue`): the iterator then hands out copies.
template <class List, class T, bool ByValue = false>
class IndexIterator {
  struct Arrow {
    T item;
    const T* operator->() const { return &item; }
  };

 public:
  using iterator_category = std::random_access_iterator_tag;
  using iterator_concept = std::random_access_iterator_tag;
  using value_type = T;
  using difference_type = std::ptrdiff_t;
  using pointer = std::conditional_t<ByValue, Arrow, const T*>;
  using reference = std::conditional_t<ByValue, T, const T&>;

  IndexIterator() = default;
  IndexIterator(const List* list, std::size_t i) : list_(list), i_(i) {}
  reference operator*() const { return (*list_)[i_]; }
  pointer operator->() const {
    if constexpr (ByValue) {
      return {(*list_)[i_]};
    } else {
      return &(*list_)[i_];
    }
  }
  reference operator[](difference_type n) const { return (*list_)[i_ + static_cast<std::size_t>(n)]; }
  IndexIterator& operator++() { ++i_; return *this; }
  IndexIterator operator++(int) { IndexIterator t = *this; ++i_; return t; }
  IndexIterator& operator--() { --i_; return *this; }
  IndexIterator operator--(int) { IndexIterator t = *this; --i_; return t; }
  IndexIterator& operator+=(difference_type n) { i_ += static_cast<std::size_t>(n); return *this; }
  IndexIterator& operator-=(difference_type n) { i_ -= static_cast<std::size_t>(n); return *this; }
  friend IndexIterator operator+(IndexIterator a, difference_type n) { return a += n; }
  friend IndexIterator operator+(difference_type n, IndexIterator a) { return a += n; }
  friend IndexIterator operator-(IndexIterator a, difference_type n) { return a -= n; }
  friend difference_type operator-(const IndexIterator& a, const IndexIterator& b) {
    return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
  }
  friend bool operator==(const IndexIterator& a, const IndexIterator& b) { return a.i_ == b.i_; }
  friend auto operator<=>(const IndexIterator& a, const IndexIterator& b) { return a.i_ <=> b.i_; }
  std::size_t index() const { return i_; }

 private:
  const List* list_ = nullptr;
  std::size_t i_ = 0;
};

}  // namespace xstd
