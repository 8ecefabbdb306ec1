#include "zazi/app/element_id.h"

#include <functional>

namespace zazi {

namespace {

// Calls f with each component that counts.
template <class F>
void for_each_component(const std::filesystem::path& p, F&& f) {
  bool first = true;
  for (const std::filesystem::path& part : p) {
    const std::string& s = part.native();
    bool counts = !s.empty() && (s != "." || first);
    first = false;
    if (counts) f(s);
  }
}

}  // namespace

bool element_id_paths_equal(const std::filesystem::path& a, const std::filesystem::path& b) {
  if (a.native() == b.native()) return true;
  std::vector<std::string_view> left;
  for_each_component(a, [&](const std::string& s) { left.push_back(s); });
  std::size_t i = 0;
  bool same = true;
  for_each_component(b, [&](const std::string& s) {
    if (!same) return;
    if (i >= left.size() || left[i] != std::string_view(s)) same = false;
    ++i;
  });
  return same && i == left.size();
}

std::size_t element_id_path_hash(const std::filesystem::path& p) noexcept {
  std::size_t h = 0x51ed270b27c3f1a7ULL;
  for_each_component(p, [&](const std::string& s) {
    h ^= std::hash<std::string_view>{}(s) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  });
  return h;
}

}  // namespace zazi
