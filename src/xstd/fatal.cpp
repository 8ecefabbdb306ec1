#include "xstd/fatal.h"

#include <execinfo.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace xstd {

namespace {

// Writes straight to the descriptor: stdio may be in any state when an invariant breaks.
void write_all(std::string_view text) {
  while (!text.empty()) {
    ssize_t n = ::write(STDERR_FILENO, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

[[noreturn]] void die(const std::string& text) {
  std::fflush(stderr);
  write_all(text);
  std::abort();
}

}  // namespace

void fatal(std::string_view message) {
  std::string text(message);
  text.push_back('\n');
  die(text);
}

void fatal_with_backtrace(std::string_view message) {
  std::string text(message);
  text.append("backtrace=\n");
  text.append(capture_backtrace());
  die(text);
}

std::string capture_backtrace() {
  constexpr int kMaxFrames = 128;
  void* frames[kMaxFrames];
  int count = ::backtrace(frames, kMaxFrames);
  std::string out;
  char** symbols = ::backtrace_symbols(frames, count);
  // Frame 0 is this function; the trace starts at its caller.
  for (int i = 1; i < count; ++i) {
    char number[24];
    std::snprintf(number, sizeof number, "%4d: ", i - 1);
    out.append(number);
    if (symbols) {
      out.append(symbols[i]);
    } else {
      char address[32];
      std::snprintf(address, sizeof address, "%p", frames[i]);
      out.append(address);
    }
    out.push_back('\n');
  }
  std::free(symbols);
  return out;
}

}  // namespace xstd
