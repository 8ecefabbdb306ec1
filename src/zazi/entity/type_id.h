#pragma once
// Runtime type identity: one unique, process-stable key per C++ type, compared by address.
// Used by the entity store, the effect queue and the globals to check a boxed value's type.
#include <cstddef>
#include <cstdint>
#include <functional>

namespace zazi {

namespace detail {
template <class T>
inline constexpr char type_tag = 0;
}  // namespace detail

class TypeId {
 public:
  constexpr TypeId() noexcept = default;
  template <class T>
  static constexpr TypeId of() noexcept {
    return TypeId(&detail::type_tag<T>);
  }
  constexpr std::uintptr_t key() const noexcept { return reinterpret_cast<std::uintptr_t>(tag_); }
  friend constexpr bool operator==(TypeId a, TypeId b) noexcept { return a.tag_ == b.tag_; }
  friend constexpr bool operator<(TypeId a, TypeId b) noexcept { return std::less<const void*>{}(a.tag_, b.tag_); }

 private:
  constexpr explicit TypeId(const void* tag) noexcept : tag_(tag) {}
  const void* tag_ = nullptr;
};

template <class T>
constexpr TypeId type_id() noexcept {
  return TypeId::of<T>();
}

}  // namespace zazi

template <>
struct std::hash<zazi::TypeId> {
  std::size_t operator()(zazi::TypeId t) const noexcept {
    return static_cast<std::size_t>(static_cast<std::uint64_t>(t.key()) * 0x517cc1b727220a95ull);
  }
};
