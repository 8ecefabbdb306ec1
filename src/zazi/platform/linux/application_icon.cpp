/*
 * Decodes a PNG held in memory with libpng's simplified API and repacks the pixels into the list
 * that _NET_WM_ICON takes. Reading has two steps, header first and pixels second, so the size is
 * checked before the pixel buffer is allocated.
 */
#include "zazi/platform/linux/application_icon.h"

#include <png.h>

#include <cstring>

#include "xstd/str.h"

namespace zazi {

tl::expected<std::vector<unsigned long>, Error> net_wm_icon_from_png(std::span<const std::uint8_t> png) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    return tl::unexpected(Error(xstd::str("unable to read the application icon: ", image.message)));
  }
  // A window manager scales what it is given; nothing larger than a big icon is needed.
  if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
    // The header read succeeded, so libpng's state is released by hand on this path, where
    // png_image_finish_read never runs.
    png_image_free(&image);
    return tl::unexpected(Error("unable to read the application icon: unexpected size"));
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return tl::unexpected(Error("unable to read the application icon: " + message));
  }
  std::vector<unsigned long> out;
  out.reserve(2 + static_cast<std::size_t>(image.width) * image.height);
  out.push_back(image.width);
  out.push_back(image.height);
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // libpng delivers R, G, B, A bytes; an opaque red pixel FF 00 00 FF becomes 0xFFFF0000.
    out.push_back((static_cast<unsigned long>(rgba[i + 3]) << 24) | (static_cast<unsigned long>(rgba[i]) << 16) |
                  (static_cast<unsigned long>(rgba[i + 1]) << 8) | rgba[i + 2]);
  }
  return out;
}

}  // namespace zazi
