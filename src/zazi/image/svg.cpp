#include "zazi/image/svg.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cmath>
#include <limits>

namespace zazi {

namespace {

struct HandleUnref {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

Error take_error(GError* error, const char* fallback) {
  Error out(error != nullptr && error->message != nullptr ? error->message : fallback);
  if (error != nullptr) g_error_free(error);
  return out;
}

std::uint32_t truncated_side(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

SvgRenderer::SvgRenderer(std::shared_ptr<const AssetSource> assets) : assets_(std::move(assets)) {}

SvgRenderer new_svg_renderer(std::shared_ptr<const AssetSource> assets) { return SvgRenderer(std::move(assets)); }

tl::expected<Pixmap, Error> SvgRenderer::render_pixmap(std::span<const std::uint8_t> bytes, SvgSize size) const {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, HandleUnref> handle(
      rsvg_handle_new_from_data(bytes.data(), static_cast<gsize>(bytes.size()), &error));
  if (!handle) return tl::unexpected(take_error(error, "SVG data is malformed"));

  double tree_width = 0;
  double tree_height = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &tree_width, &tree_height)) {
    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength width, height;
    RsvgRectangle view_box;
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &width, &has_height, &height, &has_view_box,
                                         &view_box);
    if (!has_view_box) return tl::unexpected(Error("SVG has an invalid size"));
    tree_width = view_box.width;
    tree_height = view_box.height;
  }
  double scale = std::holds_alternative<float>(size)
                     ? static_cast<double>(std::get<float>(size))
                     : static_cast<double>(std::get<SvgDeviceSize>(size).width) / tree_width;
  const std::uint32_t width = truncated_side(tree_width * scale);
  const std::uint32_t height = truncated_side(tree_height * scale);
  if (width == 0 || height == 0) return tl::unexpected(Error("SVG has an invalid size"));
  // Refused before anything is allocated: a document may declare any size.
  if (width > kSvgMaxSide || height > kSvgMaxSide || std::uint64_t{width} * height * 4 > kSvgMaxBytes) {
    return tl::unexpected(Error("SVG size " + std::to_string(width) + "x" + std::to_string(height) +
                                " exceeds the limit of " + std::to_string(kSvgMaxSide) + " pixels a side and " +
                                std::to_string(kSvgMaxBytes) + " bytes"));
  }

  Pixmap pixmap;
  pixmap.width = width;
  pixmap.height = height;
  pixmap.pixels.assign(std::size_t{width} * height * 4, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixmap.pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                 static_cast<int>(width), static_cast<int>(height),
                                                                 static_cast<int>(width * 4));
  cairo_t* cr = cairo_create(surface);
  RsvgRectangle viewport{0, 0, tree_width * scale, tree_height * scale};
  bool rendered = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!rendered) return tl::unexpected(take_error(error, "SVG failed to render"));
  // Cairo's premultiplied ARGB words are B, G, R, A in memory here: swap to R, G, B, A.
  for (std::size_t i = 0; i + 3 < pixmap.pixels.size(); i += 4) std::swap(pixmap.pixels[i], pixmap.pixels[i + 2]);
  return pixmap;
}

tl::expected<std::optional<SvgMask>, Error> SvgRenderer::render(std::string_view path, SvgDeviceSize size) const {
  if (size.width == 0 || size.height == 0) return tl::unexpected(Error("can't render at a zero size"));
  auto bytes = assets_->load(path);
  if (!bytes) return tl::unexpected(bytes.error());
  if (!*bytes) return std::nullopt;
  auto pixmap = render_pixmap(**bytes, size);
  if (!pixmap) return tl::unexpected(pixmap.error());
  SvgMask mask;
  mask.size = {pixmap->width, pixmap->height};
  mask.alpha.resize(std::size_t{pixmap->width} * pixmap->height);
  for (std::size_t i = 0; i < mask.alpha.size(); ++i) mask.alpha[i] = pixmap->pixels[i * 4 + 3];
  return mask;
}

}  // namespace zazi
