#pragma once
// A std::function kept on the heap: one pointer wide while empty. Callbacks that few elements set
// sit in every element, and a std::function is four words to move and a check to drop. It is
// assigned from any callable, tests like a function and calls like one; copies are deep.
#include <functional>
#include <type_traits>
#include <utility>

#include "zazi/style/boxed_optional.h"

namespace zazi {

template <class Signature>
class BoxedFunction;

template <class R, class... Args>
class BoxedFunction<R(Args...)> {
 public:
  BoxedFunction() noexcept = default;
  BoxedFunction(std::nullptr_t) noexcept {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, BoxedFunction> && std::is_invocable_r_v<R, F&, Args...>)
  BoxedFunction(F&& f) {
    assign(std::forward<F>(f));
  }
  BoxedFunction& operator=(std::nullptr_t) noexcept {
    box_.reset();
    return *this;
  }
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, BoxedFunction> && std::is_invocable_r_v<R, F&, Args...>)
  BoxedFunction& operator=(F&& f) {
    assign(std::forward<F>(f));
    return *this;
  }

  explicit operator bool() const noexcept { return box_.has_value(); }
  R operator()(Args... args) const { return (*box_)(std::forward<Args>(args)...); }

 private:
  template <class F>
  void assign(F&& f) {
    // An empty std::function or a null pointer stays unset, as a std::function of it would test.
    using D = std::remove_cvref_t<F>;
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> || std::is_same_v<D, std::function<R(Args...)>>) {
      if (!static_cast<bool>(f)) {
        box_.reset();
        return;
      }
    }
    box_.emplace(std::forward<F>(f));
  }

  // Copies, moves and self-assignment are the boxed optional's own.
  BoxedOptional<std::function<R(Args...)>> box_;
};

}  // namespace zazi
