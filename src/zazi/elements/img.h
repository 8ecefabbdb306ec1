#pragma once
// Img: a raster picture from an address (a URL, a file or an embedded asset), a decoded image, an
// encoded image in memory, or a callable that hands one over when ready; fitted into its box by an
// object-fit rule, optionally grey, with rounded corners, animated when it has several frames. While
// the picture loads (in the background) a loading element may stand in after 200 ms; when loading
// failed, a fallback element.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "xstd/fatal.h"
#include "zazi/elements/element.h"
#include "zazi/elements/interactivity.h"
#include "zazi/future/task.h"
#include "zazi/image/image.h"
#include "zazi/image/image_loader.h"

namespace zazi {

enum class ObjectFit : std::uint8_t { Fill = 0, Contain = 1, Cover = 2, ScaleDown = 3, None = 4 };
std::string_view debug_name(ObjectFit fit);

// Where an image of `image_width` × `image_height` pixels is drawn for `box`. Cover and None may
// reach past the box; the content mask clips them.
Bounds<Pixels> object_fit_bounds(ObjectFit fit, Bounds<Pixels> box, std::uint32_t image_width,
                                 std::uint32_t image_height);

using ImageLoadError = ImageCacheError;

// What an image-cache entity does for a picture that names an address: the result, or nothing
// while it loads. The load runs inside an update of the cache entity.
struct ImageCacheOps {
  std::optional<ImageResult> (*load)(const AnyEntity& cache, const ImageResource& resource, Window& window, App& app);
};

namespace detail {
template <class C>
std::optional<ImageResult> load_through_cache(const AnyEntity& cache, const ImageResource& resource, Window& window,
                                              App& app) {
  std::optional<Entity<C>> typed = AnyEntity(cache).template downcast<C>();
  if (!typed) xstd::fatal("image cache loaded as another type");
  return app.update_entity(*typed, [&](C& c, Context<C>& cx) { return c.load(resource, window, cx); });
}
template <class C>
inline constexpr ImageCacheOps kImageCacheOps{&load_through_cache<C>};
}  // namespace detail

// C: std::optional<ImageResult> load(const ImageResource&, Window&, Context<C>&).
template <class C>
ImageCacheHandle image_cache_handle(Entity<C> cache) {
  return ImageCacheHandle{std::move(cache), &detail::kImageCacheOps<C>};
}

// The image when available, an error, or nothing yet.
using ImageLoader = std::shared_ptr<std::function<std::optional<ImageResult>(Window&, App&)>>;

struct ImageSource {
  std::variant<ImageResource, std::shared_ptr<RenderImage>, std::shared_ptr<const Image>, ImageLoader> value;

  ImageSource(ImageResource resource) : value(std::move(resource)) {}
  ImageSource(ImageUri uri) : value(ImageResource(std::move(uri))) {}
  ImageSource(ImagePath path) : value(ImageResource(std::move(path))) {}
  ImageSource(ImageEmbedded asset) : value(ImageResource(std::move(asset))) {}
  ImageSource(std::shared_ptr<RenderImage> decoded) : value(std::move(decoded)) {}
  ImageSource(std::shared_ptr<const Image> encoded) : value(std::move(encoded)) {}
  ImageSource(ImageLoader loader) : value(std::move(loader)) {}
};

// Loaded, failed, or nothing while pending. Addresses go through `cache` when given, else through
// the window's current image cache, else through the App's shared loads; encoded images are
// decoded in the background once per image.
std::optional<ImageResult> image_source_load(const ImageSource& source, const ImageCacheHandle* cache, Window& window,
                                             App& app);

struct ImageStyle {
  std::function<AnyElement(Window&, App&)> loading;
  std::function<AnyElement(Window&, App&)> fallback;
  ObjectFit object_fit = ObjectFit::Contain;
  bool grayscale = false;
};
// "ImageStyle { grayscale: false, object_fit: Contain }"
std::string debug_string(const ImageStyle& style);

// How long a load stays pending before the loading element shows.
inline constexpr Duration kImageLoadingDelay = std::chrono::milliseconds(200);

// Kept under the Img's id between frames.
struct ImgState {
  std::size_t frame_index = 0;
  std::optional<Instant> last_frame_time;
  std::optional<Instant> started_loading;
  std::optional<Task<void>> loading_wake;  // draws the window again once the delay passed
};

struct Img {
  struct RequestLayoutState {
    std::optional<AnyElement> child;
    std::size_t frame_index = 0;
  };
  using PrepaintState = std::optional<Hitbox>;

  Interactivity interactivity;
  ImageSource source;
  ImageStyle style;
  std::optional<ImageCacheHandle> image_cache;  // none: the window's current one

  std::optional<ElementId> id() const { return interactivity.element_id; }
  std::pair<LayoutId, RequestLayoutState> request_layout(const std::optional<UniqueElementId>& id, Window& window,
                                                         App& app);
  PrepaintState prepaint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
                         Window& window, App& app);
  void paint(const std::optional<UniqueElementId>& id, Bounds<Pixels> bounds, RequestLayoutState& state,
             PrepaintState& hitbox, Window& window, App& app);

  ImageStyle& img_style() { return style; }
  StyleRefinement& element_style() { return interactivity.base_style; }

  // Builders, each taking the Img by value.
  Img object_fit(ObjectFit fit) && {
    style.object_fit = fit;
    return std::move(*this);
  }
  Img grayscale(bool grey) && {
    style.grayscale = grey;
    return std::move(*this);
  }
  Img with_loading(std::function<AnyElement(Window&, App&)> f) && {
    style.loading = std::move(f);
    return std::move(*this);
  }
  Img with_fallback(std::function<AnyElement(Window&, App&)> f) && {
    style.fallback = std::move(f);
    return std::move(*this);
  }
  Img with_image_cache(ImageCacheHandle cache) && {
    image_cache = std::move(cache);
    return std::move(*this);
  }
  Img with_id(ElementId element_id) && {
    interactivity.element_id = std::move(element_id);
    return std::move(*this);
  }
  // f(StyleRefinement&) edits the base style.
  template <class F>
  Img style_with(F&& f) && {
    f(interactivity.base_style);
    return std::move(*this);
  }
};

inline Img img(ImageSource source) { return Img{Interactivity{}, std::move(source), ImageStyle{}, std::nullopt}; }

}  // namespace zazi

XSTD_TYPE_NAME(zazi::ImgState, "zazi::components::img::xelement_state::ElementState");
