#pragma once
// The embedded tables of the icon sets: rows of {asset path, SVG document} sorted by path in
// unsigned byte order, looked up by path and listed in row order. Documents are constant data of
// the program image and are handed out as views, never copied.
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace icon_assets {

struct AssetEntry {
  std::string_view path;
  std::string_view bytes;
};

// Paths compare as unsigned bytes; a path that is a prefix of another sorts first.
int compare_paths(std::string_view a, std::string_view b) noexcept;

// One table: its rows and, in the same order, its paths (what list hands out).
struct AssetTable {
  std::span<const AssetEntry> rows;
  std::span<const std::string_view> paths;
};

// The row whose path equals `path` read with every backslash as a slash (nothing else is
// normalised: no case folding, no trimming). The search halves the range a fixed number of times, so
// a hit and a miss cost the same number of comparisons. `on_probe` sees the index of every row compared.
template <class OnProbe>
std::optional<std::size_t> find_row(std::span<const AssetEntry> rows, std::string_view path, OnProbe&& on_probe);

std::optional<std::size_t> find_row(std::span<const AssetEntry> rows, std::string_view path) noexcept;

// The document under `path`, or nothing.
std::optional<std::string_view> load(const AssetTable& table, std::string_view path) noexcept;

// --- implementation

namespace detail {
// Compares a row path with a requested path in which a backslash stands for a slash.
int compare_with_request(std::string_view row, std::string_view request) noexcept;
}  // namespace detail

template <class OnProbe>
std::optional<std::size_t> find_row(std::span<const AssetEntry> rows, std::string_view path, OnProbe&& on_probe) {
  if (rows.empty()) return std::nullopt;
  std::size_t base = 0;
  std::size_t size = rows.size();
  while (size > 1) {
    const std::size_t half = size / 2;
    on_probe(base + half);
    if (detail::compare_with_request(rows[base + half].path, path) <= 0) base += half;
    size -= half;
  }
  on_probe(base);
  if (detail::compare_with_request(rows[base].path, path) == 0) return base;
  return std::nullopt;
}

}  // namespace icon_assets
