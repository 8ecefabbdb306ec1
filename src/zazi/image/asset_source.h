#pragma once
// Where the App finds its embedded files (icons, fonts) by path.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/shared_string.h"
#include "zazi/future/error.h"

namespace zazi {

class AssetSource {
 public:
  virtual ~AssetSource() = default;
  // The bytes at `path`, which live as long as the source; nothing when there is no such asset.
  virtual tl::expected<std::optional<std::span<const std::uint8_t>>, Error> load(std::string_view path) const = 0;
  // The asset paths below `path`.
  virtual tl::expected<std::vector<xstd::SharedString>, Error> list(std::string_view path) const = 0;
};

// Finds nothing: every load gives no asset, every listing is empty.
class EmptyAssetSource final : public AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, Error> load(std::string_view) const override {
    return std::nullopt;
  }
  tl::expected<std::vector<xstd::SharedString>, Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

}  // namespace zazi
