/*
 * Compares paths byte by byte and looks rows up in a sorted table. Both comparisons run through
 * compare_bytes, which passes the bytes of its second argument through a mapping: compare_paths
 * leaves them as they are, compare_with_request turns a backslash into a slash.
 */
#include "icon_assets/asset_table.h"

#include <algorithm>

namespace icon_assets {

namespace {

template <class MapB>
int compare_bytes(std::string_view a, std::string_view b, MapB map_b) noexcept {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Where char is signed, 0xC3 would be negative without the cast and sort before 'z'.
    const auto x = static_cast<unsigned char>(a[i]);
    const unsigned char y = map_b(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int compare_paths(std::string_view a, std::string_view b) noexcept {
  return compare_bytes(a, b, [](char c) { return static_cast<unsigned char>(c); });
}

namespace detail {

int compare_with_request(std::string_view row, std::string_view request) noexcept {
  // Only the request is mapped, so a row path containing a backslash could never be matched.
  return compare_bytes(row, request, [](char c) { return static_cast<unsigned char>(c == '\\' ? '/' : c); });
}

}  // namespace detail

std::optional<std::size_t> find_row(std::span<const AssetEntry> rows, std::string_view path) noexcept {
  return find_row(rows, path, [](std::size_t) {});
}

std::optional<std::string_view> load(const AssetTable& table, std::string_view path) noexcept {
  if (const auto row = find_row(table.rows, path)) return table.rows[*row].bytes;
  return std::nullopt;
}

}  // namespace icon_assets
