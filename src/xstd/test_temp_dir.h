#pragma once
// For tests: a fresh folder under the system temp folder, removed with all it holds when the object
// goes away.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "xstd/fatal.h"
#include "xstd/str.h"

namespace xstd::testing {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "tovana") {
    std::string pattern = (std::filesystem::temp_directory_path() / xstd::str(prefix, "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) xstd::fatal(xstd::str("cannot make a temp folder ", pattern));
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace xstd::testing
