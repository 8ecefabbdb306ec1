#pragma once
// A shared library opened at its first use instead of at the program's start: every library a
// program is linked with is mapped and relocated before main, with all it depends on, which costs
// each start milliseconds for libraries that only a rarely used feature needs (the sound server's,
// the MP3 decoder's). The program builds against the library's headers and calls its functions
// through XSTD_LAZY_CALL; a feature first asks `available()` and reports an error without it.
#include <dlfcn.h>

#include <mutex>
#include <string>

#include "xstd/fatal.h"

namespace xstd {

class LazyLibrary {
 public:
  explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  // Opens the library once (any thread); false when it cannot be (an empty name opens nothing).
  bool available() {
    std::call_once(once_, [this] {
      if (*soname_ != '\0') handle_ = dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    });
    return handle_ != nullptr;
  }
  // The symbol; a library that opened without a function its headers declare stops the program.
  void* symbol(const char* name) {
    void* found = available() ? dlsym(handle_, name) : nullptr;
    if (found == nullptr) fatal(std::string(soname_) + " has no " + name);
    return found;
  }
  const char* soname() const { return soname_; }

 private:
  const char* soname_;
  std::once_flag once_;
  void* handle_ = nullptr;  // never closed: what it made may outlive any one caller
};

}  // namespace xstd

#define XSTD_LAZY_NAME(name) #name
// The function `name` of `library` (a LazyLibrary& expression), looked up once at this place with
// the type its header declares; a macro that renames the function is followed.
#define XSTD_LAZY_CALL(library, name)                                                           \
  (*[]() {                                                                                      \
    static const auto found = reinterpret_cast<decltype(&name)>((library).symbol(XSTD_LAZY_NAME(name))); \
    return found;                                                                               \
  }())
