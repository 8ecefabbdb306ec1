#pragma once
// An optional value kept on the heap: one pointer wide while unset, so an element that carries
// several rarely set refinements stays small to build and move. It reads like std::optional
// (has_value, *, ->, value_or, emplace, reset, comparison with nullopt and with a value) and copies deeply.
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zazi {

template <class T>
class BoxedOptional {
 public:
  using value_type = T;

  BoxedOptional() noexcept = default;
  BoxedOptional(std::nullopt_t) noexcept {}
  BoxedOptional(const T& value) : box_(std::make_unique<T>(value)) {}
  BoxedOptional(T&& value) : box_(std::make_unique<T>(std::move(value))) {}
  BoxedOptional(const std::optional<T>& value) {
    if (value) box_ = std::make_unique<T>(*value);
  }
  BoxedOptional(std::optional<T>&& value) {
    if (value) box_ = std::make_unique<T>(std::move(*value));
  }
  BoxedOptional(const BoxedOptional& other) {
    if (other.box_) box_ = std::make_unique<T>(*other.box_);
  }
  BoxedOptional(BoxedOptional&& other) noexcept = default;
  ~BoxedOptional() = default;

  BoxedOptional& operator=(const BoxedOptional& other) {
    if (this != &other) assign_from(other.box_.get());
    return *this;
  }
  // A self-move keeps the value (unique_ptr's move assignment releases before it resets).
  BoxedOptional& operator=(BoxedOptional&& other) noexcept {
    if (this != &other) box_ = std::move(other.box_);
    return *this;
  }
  BoxedOptional& operator=(std::nullopt_t) noexcept {
    box_.reset();
    return *this;
  }
  BoxedOptional& operator=(const T& value) {
    assign_from(&value);
    return *this;
  }
  BoxedOptional& operator=(T&& value) {
    if (box_) *box_ = std::move(value);
    else box_ = std::make_unique<T>(std::move(value));
    return *this;
  }
  BoxedOptional& operator=(const std::optional<T>& value) {
    assign_from(value ? &*value : nullptr);
    return *this;
  }
  BoxedOptional& operator=(std::optional<T>&& value) {
    if (!value) box_.reset();
    else *this = std::move(*value);
    return *this;
  }

  bool has_value() const noexcept { return box_ != nullptr; }
  explicit operator bool() const noexcept { return box_ != nullptr; }
  T& operator*() noexcept { return *box_; }
  const T& operator*() const noexcept { return *box_; }
  T* operator->() noexcept { return box_.get(); }
  const T* operator->() const noexcept { return box_.get(); }
  T& value() { return *box_; }
  const T& value() const { return *box_; }
  template <class U>
  T value_or(U&& fallback) const {
    return box_ ? *box_ : static_cast<T>(std::forward<U>(fallback));
  }

  template <class... Args>
  T& emplace(Args&&... args) {
    box_ = std::make_unique<T>(std::forward<Args>(args)...);
    return *box_;
  }
  void reset() noexcept { box_.reset(); }

  // For code that takes or keeps a std::optional: a copy of the value.
  operator std::optional<T>() const { return box_ ? std::optional<T>(*box_) : std::nullopt; }

  friend bool operator==(const BoxedOptional& a, const BoxedOptional& b) {
    if (!a.box_ || !b.box_) return !a.box_ && !b.box_;
    return *a.box_ == *b.box_;
  }
  friend bool operator==(const BoxedOptional& a, std::nullopt_t) noexcept { return !a.box_; }
  friend bool operator==(const BoxedOptional& a, const T& b) { return a.box_ && *a.box_ == b; }
  friend bool operator==(const BoxedOptional& a, const std::optional<T>& b) {
    if (!a.box_ || !b) return !a.box_ && !b;
    return *a.box_ == *b;
  }

 private:
  void assign_from(const T* value) {
    if (!value) box_.reset();
    else if (box_) *box_ = *value;
    else box_ = std::make_unique<T>(*value);
  }

  std::unique_ptr<T> box_;
};

}  // namespace zazi
