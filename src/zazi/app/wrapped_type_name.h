#pragma once
// Type names built at compile time around another type's name, for handles and lists that are
// named after what they hold.
#include <array>
#include <cstddef>
#include <string_view>

#include "xstd/type_name.h"

namespace zazi::detail {

// `Parts` holds the static constexpr string views `prefix` and `suffix`.
template <class Parts, class T>
struct WrappedTypeName {
  static constexpr auto storage = [] {
    constexpr std::string_view name = xstd::type_name<T>();
    std::array<char, Parts::prefix.size() + name.size() + Parts::suffix.size()> out{};
    std::size_t i = 0;
    for (char c : Parts::prefix) out[i++] = c;
    for (char c : name) out[i++] = c;
    for (char c : Parts::suffix) out[i++] = c;
    return out;
  }();
  static constexpr std::string_view value{storage.data(), storage.size()};
};

}  // namespace zazi::detail
