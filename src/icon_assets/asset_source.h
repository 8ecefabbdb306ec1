#pragma once
// Chaining the embedded asset sources: a path is asked of each source in turn and the first that
// holds it answers; a path that none holds is an error naming the path as the caller wrote it.
// Sources read constant data only, so everything here may be called from any thread.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/shared_string.h"
#include "zazi/future/error.h"

namespace icon_assets {

// One set's source: its load (a view of the document, or nothing) and its paths in row order.
struct AssetSource {
  std::optional<std::string_view> (*load)(std::string_view path);
  std::span<const std::string_view> (*list)();
};

// "could not find asset at path \"<path>\"".
std::string missing_asset_text(std::string_view path);

// The first source's answer for `path`; when none holds it, the missing-asset error. A missing
// path is logged at error level the first time it is asked, not on every later ask (a view asks
// again on every frame).
tl::expected<std::string_view, zazi::Error> load_from_sources(std::span<const AssetSource> sources,
                                                              std::string_view path);

// Every path of the sources, in source order, that begins with `prefix` (a plain byte prefix).
std::vector<xstd::SharedString> list_from_sources(std::span<const AssetSource> sources, std::string_view prefix);

// True the first time a missing `path` is reported in this process, false after. Only a bounded
// number of paths is remembered; past that every report counts as a first one.
bool first_report_of_missing_asset(std::string_view path);

}  // namespace icon_assets
