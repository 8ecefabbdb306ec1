#pragma once
// Temporary folders and raw file reads for the store tests.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "xstd/test_temp_dir.h"

namespace xdb::testing {

// The shared temp-folder fixture, with a helper that names a file inside it.
class TempDir : public xstd::testing::TempDir {
 public:
  TempDir() : xstd::testing::TempDir("xdb-test") {}
  std::string file(const std::string& name) const { return (path() / name).string(); }
};

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace xdb::testing
