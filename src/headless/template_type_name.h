#pragma once
// The type name of each instance of a one-parameter component template: the template's own name
// with its parameter's name in angle brackets. Used at namespace scope:
//
//   HEADLESS_TEMPLATE_TYPE_NAME(radix_themes::SelectContent, "radix_themes::...::SelectContent");
#include <string_view>

#include "xstd/type_name.h"
#include "zazi/app/wrapped_type_name.h"

#define HEADLESS_TEMPLATE_TYPE_NAME(TEMPLATE, PREFIX)                                          \
  template <xstd::Named T>                                                                     \
  struct xstd::TypeName<TEMPLATE<T>> {                                                         \
    struct Parts {                                                                             \
      static constexpr std::string_view prefix = PREFIX "<";                                   \
      static constexpr std::string_view suffix = ">";                                          \
    };                                                                                         \
    static constexpr std::string_view value = zazi::detail::WrappedTypeName<Parts, T>::value; \
  }
