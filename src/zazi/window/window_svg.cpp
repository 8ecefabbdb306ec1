/*
 * Paints an icon in a single color as a sprite in the next frame's scene. The bounds are scaled to
 * device pixels, and the alpha mask comes from the sprite atlas, which calls the renderer only
 * when it holds no tile for this path and raster size. Color, opacity and transformation stay out
 * of the key, so one tile serves them all.
 */
#include "zazi/window/window.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "zazi/image/svg.h"

// Apart from window.cpp: only a program that draws SVG icons links the SVG renderer and its
// libraries.
namespace zazi {

namespace {

Hsla with_opacity(Hsla color, float opacity) {
  color.a *= std::clamp(opacity, 0.0f, 1.0f);
  return color;
}

}  // namespace

tl::expected<void, Error> Window::paint_svg(const geometry::Bounds<Pixels>& bounds, xstd::SharedString path,
                                            const TransformationMatrix& transformation, Hsla color,
                                            const SvgRenderer& renderer) {
  ScaledBounds device = scale_bounds(bounds);
  // Casting a float outside the int32 range is undefined, so the ends are clamped first and NaN
  // becomes 0.
  auto saturate = [](float v) -> std::int32_t {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
  };
  // The mask is rasterised at twice the device size: a width of 10.3 gives ceil(20.6) = 21.
  geometry::Size<DevicePixels> raster{DevicePixels(saturate(std::ceil(2.0f * device.size.width.value))),
                                      DevicePixels(saturate(std::ceil(2.0f * device.size.height.value)))};
  AtlasSvgKey key{path, raster};
  auto tile = sprite_atlas_->get_or_insert_with(key, [&]() -> AtlasFillResult {
    if (raster.width.value <= 0 || raster.height.value <= 0) return tl::unexpected(Error("can't render at a zero size"));
    auto mask = renderer.render(path.view(), SvgDeviceSize{static_cast<std::uint32_t>(raster.width.value),
                                                           static_cast<std::uint32_t>(raster.height.value)});
    if (!mask) return tl::unexpected(mask.error());
    // No mask and no error means there is nothing to draw; the caller then returns success without
    // a sprite.
    if (!*mask) return std::optional<AtlasFill>{};
    return AtlasFill::owning({DevicePixels(static_cast<std::int32_t>((*mask)->size.width)),
                              DevicePixels(static_cast<std::int32_t>((*mask)->size.height))},
                             std::move((*mask)->alpha));
  });
  if (!tile) return tl::unexpected(tile.error());
  if (!*tile) return {};
  float tw = static_cast<float>((*tile)->bounds.size.width.value);
  float th = static_cast<float>((*tile)->bounds.size.height.value);
  MonochromeSprite sprite;
  // Halving the tile undoes the doubling, centred on the requested bounds: a 21 wide tile gives a
  // sprite ceil(10.5) = 11 wide.
  sprite.bounds = {{Pixels(std::round(device.origin.x.value + device.size.width.value / 2 - (tw * 0.5f) * 0.5f)),
                    Pixels(std::round(device.origin.y.value + device.size.height.value / 2 - (th * 0.5f) * 0.5f))},
                   {Pixels(std::ceil(tw * 0.5f)), Pixels(std::ceil(th * 0.5f))}};
  sprite.content_mask = scaled_content_mask();
  sprite.color = with_opacity(color, element_opacity_);
  sprite.tile = **tile;
  sprite.transformation = transformation;
  next_frame_.scene.insert_primitive(sprite);
  return {};
}

}  // namespace zazi
