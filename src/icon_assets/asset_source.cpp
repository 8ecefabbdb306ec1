/*
 * Answers an asset path from the first source that holds it, or with an error carrying the text of
 * missing_asset_text. A miss passes through a process-wide set of paths, guarded by a mutex, which
 * decides whether the error is also logged; the caller gets the error either way. Listing joins
 * the sources' paths one after another and keeps duplicates.
 */
#include "icon_assets/asset_source.h"

#include <mutex>
#include <unordered_set>

#include "xlog/log.h"

namespace icon_assets {

namespace {

constexpr std::size_t kRememberedMissingPaths = 1024;

struct MissingPaths {
  std::mutex mutex;
  std::unordered_set<std::string> paths;
};

MissingPaths& missing_paths() {
  static MissingPaths* paths = new MissingPaths();  // never destroyed: asked from any thread until exit
  return *paths;
}

}  // namespace

std::string missing_asset_text(std::string_view path) {
  std::string text = "could not find asset at path \"";
  text += path;
  text += '"';
  return text;
}

bool first_report_of_missing_asset(std::string_view path) {
  MissingPaths& missing = missing_paths();
  std::lock_guard lock(missing.mutex);
  // Tested before inserting, so the set stops growing at 1024 paths; from then on a remembered
  // path still gives false, and an unknown one gives true on each call.
  if (missing.paths.size() >= kRememberedMissingPaths) return !missing.paths.contains(std::string(path));
  return missing.paths.emplace(path).second;
}

tl::expected<std::string_view, zazi::Error> load_from_sources(std::span<const AssetSource> sources,
                                                              std::string_view path) {
  for (const AssetSource& source : sources) {
    if (auto bytes = source.load(path)) return *bytes;
  }
  std::string text = missing_asset_text(path);
  if (first_report_of_missing_asset(path)) XLOG_ERROR("icon_assets::asset_source", text);
  return tl::unexpected(zazi::Error(std::move(text)));
}

std::vector<xstd::SharedString> list_from_sources(std::span<const AssetSource> sources, std::string_view prefix) {
  std::vector<xstd::SharedString> out;
  for (const AssetSource& source : sources) {
    for (std::string_view path : source.list()) {
      if (path.starts_with(prefix)) out.push_back(xstd::SharedString::from_static(path));
    }
  }
  return out;
}

}  // namespace icon_assets
