#pragma once
// Fixed, literal type names for fatal messages and log targets (never typeid().name()).
// Name a type once, where it is declared:
//   XSTD_TYPE_NAME(tovana_ai_chat::Message, "tovana_ai_chat::xmodels::message::message::Message")
#include <string_view>

namespace xstd {

template <class T>
struct TypeName;  // specialised by XSTD_TYPE_NAME; an unnamed type does not compile

template <class T>
concept Named = requires { TypeName<T>::value; };

template <Named T>
constexpr std::string_view type_name() noexcept {
  return TypeName<T>::value;
}

}  // namespace xstd

#define XSTD_TYPE_NAME(TYPE, NAME)                      \
  template <>                                           \
  struct xstd::TypeName<TYPE> {                         \
    static constexpr std::string_view value = NAME;     \
  }
