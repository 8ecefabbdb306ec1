#pragma once
// Broken invariants end the process with a fixed message; failures a caller can meet are
// tl::expected values instead.
#include <string>
#include <string_view>

namespace xstd {

// Prints `message` to standard error and aborts.
[[noreturn]] void fatal(std::string_view message);

// Prints `message`, then "backtrace=" and the captured backtrace, and aborts.
[[noreturn]] void fatal_with_backtrace(std::string_view message);

// The current thread's backtrace as text, one frame a line.
std::string capture_backtrace();

}  // namespace xstd
