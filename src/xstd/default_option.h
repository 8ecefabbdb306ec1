#pragma once
// A holder that is used as if its value were always there. Builder-style components keep their state
// in one; laying a component out takes the state, and any later access through the emptied holder is a
// broken invariant that stops the program with the access kind and a backtrace.
#include <optional>
#include <type_traits>
#include <utility>

#include "xstd/fatal.h"

namespace xstd {

namespace detail {
[[noreturn, gnu::cold, gnu::noinline]] inline void default_option_empty(const char* access) {
  fatal_with_backtrace(access);
}
}  // namespace detail

template <class T>
class DefaultOption {
 public:
  DefaultOption()
    requires std::is_default_constructible_v<T>
      : value_(std::in_place) {}
  explicit DefaultOption(T value) : value_(std::move(value)) {}

  DefaultOption(DefaultOption&&) = default;
  DefaultOption& operator=(DefaultOption&&) = default;
  DefaultOption(const DefaultOption&) = default;
  DefaultOption& operator=(const DefaultOption&) = default;

  const T& deref() const {
    if (!value_) [[unlikely]]
      detail::default_option_empty("deref, ");
    return *value_;
  }
  T& deref_mut() {
    if (!value_) [[unlikely]]
      detail::default_option_empty("deref mut, ");
    return *value_;
  }
  // Moves the value out and leaves the holder empty.
  T take() {
    if (!value_) [[unlikely]]
      detail::default_option_empty("take, ");
    T out = std::move(*value_);
    value_.reset();
    return out;
  }
  // Moves the value out and leaves T's default value in its place.
  T replace_default() {
    if (!value_) [[unlikely]]
      detail::default_option_empty("replace default, ");
    return std::exchange(*value_, T{});
  }

  bool is_empty() const noexcept { return !value_.has_value(); }

  const T& operator*() const { return deref(); }
  T& operator*() { return deref_mut(); }
  const T* operator->() const { return &deref(); }
  T* operator->() { return &deref_mut(); }

 private:
  std::optional<T> value_;
};

}  // namespace xstd
