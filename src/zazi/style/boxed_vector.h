#pragma once
// A vector kept on the heap: one pointer wide while empty. Listener lists that most elements never
// fill sit in every element, and an element is built, moved and dropped every frame; this keeps them
// from weighing on the ones that have none. It reads like the std::vector it holds and copies deeply.
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace zazi {

template <class T>
class BoxedVector {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  BoxedVector() noexcept = default;
  BoxedVector(const BoxedVector& other) {
    if (other.box_ && !other.box_->empty()) box_ = std::make_unique<std::vector<T>>(*other.box_);
  }
  BoxedVector(BoxedVector&& other) noexcept = default;
  BoxedVector& operator=(const BoxedVector& other) {
    if (this != &other) {
      if (other.box_ && !other.box_->empty()) {
        if (box_) *box_ = *other.box_;
        else box_ = std::make_unique<std::vector<T>>(*other.box_);
      } else {
        box_.reset();
      }
    }
    return *this;
  }
  BoxedVector& operator=(BoxedVector&& other) noexcept {
    if (this != &other) box_ = std::move(other.box_);
    return *this;
  }

  bool empty() const noexcept { return !box_ || box_->empty(); }
  std::size_t size() const noexcept { return box_ ? box_->size() : 0; }
  T& operator[](std::size_t i) { return (*box_)[i]; }
  const T& operator[](std::size_t i) const { return (*box_)[i]; }
  T* begin() noexcept { return box_ ? box_->data() : nullptr; }
  T* end() noexcept { return box_ ? box_->data() + box_->size() : nullptr; }
  const T* begin() const noexcept { return box_ ? box_->data() : nullptr; }
  const T* end() const noexcept { return box_ ? box_->data() + box_->size() : nullptr; }

  void push_back(const T& value) { vector().push_back(value); }
  void push_back(T&& value) { vector().push_back(std::move(value)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return vector().emplace_back(std::forward<Args>(args)...);
  }
  void clear() noexcept { box_.reset(); }

  friend bool operator==(const BoxedVector& a, const BoxedVector& b) {
    if (a.empty() || b.empty()) return a.empty() && b.empty();
    return *a.box_ == *b.box_;
  }

 private:
  std::vector<T>& vector() {
    if (!box_) box_ = std::make_unique<std::vector<T>>();
    return *box_;
  }

  std::unique_ptr<std::vector<T>> box_;
};

}  // namespace zazi
