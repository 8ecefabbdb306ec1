#pragma once
// SVG rasterising: icons become coverage masks at a device-pixel size, image files become colour
// pixmaps at a scale factor. The program's own documents (its embedded assets) are rasterised in
// this process; every other document is first checked for entity and text bombs, then rasterised
// by the helper process zazi-svg-render (svg_raster.h), whose abort, limit or bad answer is an
// error here and nothing more.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "geometry/geometry.h"
#include "zazi/future/error.h"
#include "zazi/image/asset_source.h"
#include "zazi/image/svg_raster.h"

namespace zazi {

struct SvgDeviceSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend constexpr bool operator==(SvgDeviceSize, SvgDeviceSize) = default;
};
// A device size (the width decides the scale, so the document's aspect ratio holds) or a factor.
using SvgSize = std::variant<SvgDeviceSize, float>;

// Premultiplied RGBA, rows top to bottom.
struct Pixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

struct SvgMask {
  SvgDeviceSize size;
  std::vector<std::uint8_t> alpha;  // width × height bytes
};

// The refusal of a document whose internal DTD subset declares entities that expand, where they
// are used, to more than kSvgMaxEntityExpansion bytes in all, or whose longest text element holds
// more than kSvgMaxTextRun characters (the SVG library lays a text run out in quadratic time);
// none for any other document. A cheap linear scan, made before anything parses the document.
inline constexpr std::size_t kSvgMaxEntityExpansion = 64 * 1024;
inline constexpr std::size_t kSvgMaxTextRun = 4096;
std::optional<std::string> svg_bomb_refusal(std::span<const std::uint8_t> bytes);

// The helper's limits that its parent keeps: the wall-clock time of one document.
inline constexpr std::chrono::seconds kSvgHelperDeadline{10};

// Where the helper is: beside this program's executable, else at its place in the build tree; empty
// when neither exists.
std::filesystem::path default_svg_helper();

class SvgRenderer {
 public:
  explicit SvgRenderer(std::shared_ptr<const AssetSource> assets, std::filesystem::path helper = default_svg_helper());

  // The asset at `path` as a coverage mask; nothing when the asset source has no such path.
  tl::expected<std::optional<SvgMask>, Error> render(std::string_view path, SvgDeviceSize size) const;
  // A document from outside rasterised by the helper; the bomb check's refusal, the parser's error,
  // the size limit's, or the helper's failure.
  tl::expected<Pixmap, Error> render_pixmap(std::span<const std::uint8_t> bytes, SvgSize size) const;
  // One of the program's own documents, rasterised here.
  tl::expected<Pixmap, Error> render_own_pixmap(std::span<const std::uint8_t> bytes, SvgSize size) const;

  // For the tests: another helper program and a shorter deadline.
  void set_helper(std::filesystem::path helper, std::chrono::milliseconds deadline = kSvgHelperDeadline) {
    helper_ = std::move(helper);
    deadline_ = deadline;
  }

 private:
  std::shared_ptr<const AssetSource> assets_;
  std::filesystem::path helper_;
  std::chrono::milliseconds deadline_ = kSvgHelperDeadline;
};

SvgRenderer new_svg_renderer(std::shared_ptr<const AssetSource> assets);

}  // namespace zazi
