#pragma once
// An owning, type-erased box for entity values, events and globals: the value's destructor and its
// type identity travel with it, so a holder can dispose of any value and a reader can check the
// type before use.
#include <memory>
#include <utility>

#include "zazi/entity/type_id.h"

namespace zazi {

class AnyBox {
 public:
  virtual ~AnyBox() = default;
  TypeId type() const noexcept { return type_; }
  void* get() noexcept { return ptr_; }
  const void* get() const noexcept { return ptr_; }
  template <class T>
  T* downcast() noexcept {
    return type_ == type_id<T>() ? static_cast<T*>(ptr_) : nullptr;
  }
  template <class T>
  const T* downcast() const noexcept {
    return type_ == type_id<T>() ? static_cast<const T*>(ptr_) : nullptr;
  }

 protected:
  explicit AnyBox(TypeId type) noexcept : type_(type) {}
  void set_ptr(void* ptr) noexcept { ptr_ = ptr; }

 private:
  TypeId type_;
  void* ptr_ = nullptr;
};

template <class T>
class TypedBox final : public AnyBox {
 public:
  template <class... Args>
  explicit TypedBox(std::in_place_t, Args&&... args)
      : AnyBox(type_id<T>()), value_(std::forward<Args>(args)...) {
    set_ptr(&value_);
  }
  T& value() noexcept { return value_; }

 private:
  T value_;
};

template <class T, class... Args>
std::unique_ptr<AnyBox> make_box(Args&&... args) {
  return std::make_unique<TypedBox<T>>(std::in_place, std::forward<Args>(args)...);
}

}  // namespace zazi
