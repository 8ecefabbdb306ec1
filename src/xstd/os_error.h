#pragma once
// How a failed system call reads in an error: "No such file or directory (os error 2)".
#include <string>
#include <system_error>

#include "xstd/str.h"

namespace xstd {

inline std::string os_error_text(const std::error_code& ec) { return str(ec.message(), " (os error ", ec.value(), ")"); }
// From an errno value.
inline std::string os_error_text(int error) { return os_error_text(std::error_code(error, std::generic_category())); }

}  // namespace xstd
