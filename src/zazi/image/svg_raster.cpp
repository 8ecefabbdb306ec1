/*
 * Turns SVG bytes into premultiplied RGBA pixels, and carries that result or its error text across
 * a process boundary as a flat byte answer. rasterize_svg parses, settles the size, checks it
 * against the limits and lets cairo draw straight into the result's buffer. svg_answer and
 * read_svg_answer must keep the same layout: the kind at byte 4, then width at 8, height at 12 and
 * pixels at 16, or a length at 8 and text at 12. The reader checks the limits again itself.
 */
#include "zazi/image/svg_raster.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <cstring>
#include <limits>
#include <memory>

namespace zazi {

namespace {

// The handle is a GObject, so its reference is dropped rather than deleted, on each way out of
// rasterize_svg.
struct HandleUnref {
  void operator()(RsvgHandle* h) const { g_object_unref(h); }
};

// Takes over the error: the message is copied before the GError that holds it is freed. A null
// error gives the fallback.
std::string take_error(GError* error, const char* fallback) {
  std::string out(error != nullptr && error->message != nullptr ? error->message : fallback);
  if (error != nullptr) g_error_free(error);
  return out;
}

// Written as !(value > 0.0) so that NaN gives 0 too. The clamp comes before the cast because
// casting a double out of range is undefined: 7.9 gives 7, 1e12 gives 4294967295, which the side
// limit then refuses.
std::uint32_t truncated_side(double value) {
  if (!(value > 0.0)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(value);
}

// Low byte first whatever the host's byte order: 258 is written as 2, 1, 0, 0.
void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The caller has checked that four bytes exist at `at`.
std::uint32_t u32_at(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
         (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

}  // namespace

tl::expected<SvgPixels, std::string> rasterize_svg(std::span<const std::uint8_t> bytes, double scale,
                                                    std::uint32_t device_width) {
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, HandleUnref> handle(
      rsvg_handle_new_from_data(bytes.data(), static_cast<gsize>(bytes.size()), &error));
  if (!handle) return tl::unexpected(take_error(error, "SVG data is malformed"));

  double tree_width = 0;
  double tree_height = 0;
  // Without a size in pixels, as with percentages, the view box stands in for it.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &tree_width, &tree_height)) {
    gboolean has_width = FALSE, has_height = FALSE, has_view_box = FALSE;
    RsvgLength width, height;
    RsvgRectangle view_box;
    rsvg_handle_get_intrinsic_dimensions(handle.get(), &has_width, &width, &has_height, &height, &has_view_box,
                                         &view_box);
    if (!has_view_box) return tl::unexpected(std::string("SVG has an invalid size"));
    tree_width = view_box.width;
    tree_height = view_box.height;
  }
  // The height follows the document's own ratio: 24 x 24 with a device width of 48 gives scale 2.
  // A tree width of 0 makes the product NaN, which becomes a side of 0 and is refused below.
  if (!(scale > 0.0)) scale = static_cast<double>(device_width) / tree_width;
  const std::uint32_t width = truncated_side(tree_width * scale);
  const std::uint32_t height = truncated_side(tree_height * scale);
  if (width == 0 || height == 0) return tl::unexpected(std::string("SVG has an invalid size"));
  // Refused before anything is allocated: a document may declare any size.
  if (width > kSvgMaxSide || height > kSvgMaxSide || std::uint64_t{width} * height * 4 > kSvgMaxBytes) {
    return tl::unexpected("SVG size " + std::to_string(width) + "x" + std::to_string(height) +
                          " exceeds the limit of " + std::to_string(kSvgMaxSide) + " pixels a side and " +
                          std::to_string(kSvgMaxBytes) + " bytes");
  }

  SvgPixels pixels;
  pixels.width = width;
  pixels.height = height;
  // Zeros are transparent pixels, so whatever the document leaves undrawn stays transparent.
  pixels.rgba.assign(std::size_t{width} * height * 4, 0);
  // Cairo borrows this buffer: it must not be resized until the surface is destroyed.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.rgba.data(), CAIRO_FORMAT_ARGB32,
                                                                 static_cast<int>(width), static_cast<int>(height),
                                                                 static_cast<int>(width * 4));
  cairo_t* cr = cairo_create(surface);
  // The untruncated size, so that cutting the sides to whole pixels does not distort the drawing.
  RsvgRectangle viewport{0, 0, tree_width * scale, tree_height * scale};
  bool rendered = rsvg_handle_render_document(handle.get(), cr, &viewport, &error);
  // Released before the result is looked at, so a failed rendering frees them too.
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  if (!rendered) return tl::unexpected(take_error(error, "SVG failed to render"));
  // Cairo's premultiplied ARGB words are B, G, R, A in memory here: swap to R, G, B, A.
  for (std::size_t i = 0; i + 3 < pixels.rgba.size(); i += 4) std::swap(pixels.rgba[i], pixels.rgba[i + 2]);
  return pixels;
}

std::vector<std::uint8_t> svg_answer(const tl::expected<SvgPixels, std::string>& result) {
  std::vector<std::uint8_t> out(kSvgAnswerMagic.begin(), kSvgAnswerMagic.end());
  if (result) {
    out.reserve(16 + result->rgba.size());
    put_u32(out, 0);
    put_u32(out, result->width);
    put_u32(out, result->height);
    out.insert(out.end(), result->rgba.begin(), result->rgba.end());
    return out;
  }
  std::string_view text(result.error());
  // A longer text would make read_svg_answer refuse the whole answer.
  text = text.substr(0, kSvgAnswerMaxError);
  put_u32(out, 1);
  put_u32(out, static_cast<std::uint32_t>(text.size()));
  out.insert(out.end(), text.begin(), text.end());
  return out;
}

std::optional<tl::expected<SvgPixels, std::string>> read_svg_answer(std::vector<std::uint8_t> answer) {
  using Result = tl::expected<SvgPixels, std::string>;
  if (answer.size() < 8 || std::memcmp(answer.data(), kSvgAnswerMagic.data(), 4) != 0) return std::nullopt;
  const std::uint32_t kind = u32_at(answer, 4);
  // A kind of 1 with fewer than 12 bytes falls through and is refused by the next kind check.
  if (kind == 1 && answer.size() >= 12) {
    const std::uint32_t length = u32_at(answer, 8);
    if (length > kSvgAnswerMaxError || answer.size() != 12 + std::size_t{length}) return std::nullopt;
    return Result(tl::unexpected(std::string(answer.begin() + 12, answer.end())));
  }
  if (kind != 0 || answer.size() < 16) return std::nullopt;
  const std::uint32_t width = u32_at(answer, 8);
  const std::uint32_t height = u32_at(answer, 12);
  if (width == 0 || height == 0 || width > kSvgMaxSide || height > kSvgMaxSide) return std::nullopt;
  const std::uint64_t bytes = std::uint64_t{width} * height * 4;
  // Neither short nor trailing bytes pass: 2 x 2 needs exactly 16 + 16 = 32.
  if (bytes > kSvgMaxBytes || answer.size() != 16 + bytes) return std::nullopt;
  // Dropping the header in place lets the same buffer become the pixels.
  answer.erase(answer.begin(), answer.begin() + 16);
  return Result(SvgPixels{width, height, std::move(answer)});
}

}  // namespace zazi
