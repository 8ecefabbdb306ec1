/*
 * Loads, measures, animates and draws a picture element. Layout asks `image_source_load` for the
 * picture and gets an image, an error or nothing yet; that answer decides whether the box takes
 * the image's size or holds a fallback or loading element. The chosen frame index and child travel
 * in `RequestLayoutState` to prepaint and paint, so the three passes must run in that order with
 * the same state object. Paint asks for the picture again and places it with `object_fit_bounds`.
 * Animation and the loading delay live in `ImgState`, which needs an element id to survive from
 * one frame to the next.
 */
#include "zazi/elements/img.h"

#include <cmath>
#include <string>

#include "xlog/log.h"
#include "zazi/elements/img_assets.h"
#include "zazi/window/window_layer.h"

namespace zazi {

std::string_view debug_name(ObjectFit fit) {
  switch (fit) {
    case ObjectFit::Fill:
      return "Fill";
    case ObjectFit::Contain:
      return "Contain";
    case ObjectFit::Cover:
      return "Cover";
    case ObjectFit::ScaleDown:
      return "ScaleDown";
    case ObjectFit::None:
      return "None";
  }
  // Reached when the value matches no enumerator, as a cast integer can.
  return "?";
}

std::string debug_string(const ImageStyle& style) {
  return std::string("ImageStyle { grayscale: ") + (style.grayscale ? "true" : "false") +
         ", object_fit: " + std::string(debug_name(style.object_fit)) + " }";
}

namespace {

// Half the leftover space goes before the image on each axis. A size larger than the box gives a
// negative share: 200 wide in a 100 wide box at x 10 starts at -40.
Bounds<Pixels> centred(Bounds<Pixels> box, float width, float height) {
  return {{box.origin.x + (box.size.width - Pixels(width)) * 0.5f, box.origin.y + (box.size.height - Pixels(height)) * 0.5f},
          {Pixels(width), Pixels(height)}};
}

// Scales by box width over image width, so 400 × 200 in a 100 × 100 box becomes 100 × 50, moved
// down by 25.
Bounds<Pixels> fit_width(Bounds<Pixels> box, float iw, float ih) {
  const float bw = box.size.width.value;
  return centred(box, bw, ih * (bw / iw));
}

Bounds<Pixels> fit_height(Bounds<Pixels> box, float iw, float ih) {
  const float bh = box.size.height.value;
  return centred(box, iw * (bh / ih), bh);
}

}  // namespace

// Contain and Cover compare the same two ratios and take opposite branches. For a 400 × 200 image
// in a 100 × 100 box the ratios are 2 and 1: Contain matches the width and gives 100 × 50, Cover
// matches the height and gives 200 × 100.
Bounds<Pixels> object_fit_bounds(ObjectFit fit, Bounds<Pixels> box, std::uint32_t image_width,
                                 std::uint32_t image_height) {
  const float iw = static_cast<float>(image_width);
  const float ih = static_cast<float>(image_height);
  const float image_ratio = iw / ih;
  const float box_ratio = box.size.width.value / box.size.height.value;
  switch (fit) {
    case ObjectFit::Fill:
      return box;
    case ObjectFit::None:
      return {box.origin, {Pixels(iw), Pixels(ih)}};
    case ObjectFit::Contain:
      return box_ratio <= image_ratio ? fit_width(box, iw, ih) : fit_height(box, iw, ih);
    case ObjectFit::Cover:
      return box_ratio <= image_ratio ? fit_height(box, iw, ih) : fit_width(box, iw, ih);
    case ObjectFit::ScaleDown:
      // One side too large is enough to shrink like Contain; otherwise the natural size is kept
      // and centred, so 50 × 40 in a 100 × 100 box is inset by 25 and 30.
      if (iw > box.size.width.value || ih > box.size.height.value)
        return box_ratio <= image_ratio ? fit_width(box, iw, ih) : fit_height(box, iw, ih);
      return centred(box, iw, ih);
  }
  return box;
}

namespace {

// The prefix keeps equal text from different kinds of address apart in the App's load table, where
// encoded images also have keys, under "image:".
std::string resource_key(const ImageResource& resource) {
  if (const auto* uri = std::get_if<ImageUri>(&resource)) return "uri:" + uri->uri.str();
  if (const auto* path = std::get_if<ImagePath>(&resource)) return "path:" + path->path.string();
  return "asset:" + std::get<ImageEmbedded>(resource).path.str();
}

}  // namespace

// Runs in both layout and paint, so a source is asked repeatedly and a caller's `ImageLoader` is
// called each time. A null picture or loader becomes an error rather than a pending answer;
// otherwise the element would wait for a result that cannot come.
std::optional<ImageResult> image_source_load(const ImageSource& source, const ImageCacheHandle* cache, Window& window,
                                             App& app) {
  return std::visit(
      [&](const auto& s) -> std::optional<ImageResult> {
        using S = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<S, ImageResource>) {
          // The cache passed in wins over the window's; with neither, the App's shared loads are
          // used.
          if (!cache) cache = window.current_image_cache();
          if (cache) {
            // A copy: the load may push caches of its own while it runs.
            const ImageCacheHandle held = *cache;
            return held.ops->load(held.entity, s, window, app);
          }
          return window_use_image_asset(window, app, resource_key(s),
                                        [resource = s, services = app_image_services(app)]() mutable {
                                          return asset_logger(image_asset_loader_load(std::move(resource), services));
                                        });
        } else if constexpr (std::is_same_v<S, std::shared_ptr<RenderImage>>) {
          if (!s) return ImageResult(tl::unexpected(ImageCacheError::other("no image")));
          return ImageResult(s);
        } else if constexpr (std::is_same_v<S, std::shared_ptr<const Image>>) {
          if (!s) return ImageResult(tl::unexpected(ImageCacheError::other("no image")));
          // Format and id form the key, so separate `Image` objects that agree in both share one
          // decode.
          const std::string key = "image:" + std::to_string(static_cast<int>(s->format)) + ":" + std::to_string(s->id);
          return window_use_image_asset(window, app, key, [image = s, svg = app_image_services(app).svg]() {
            return asset_logger(image_decoder_load(image, svg));
          });
        } else {
          // Both the pointer and the function it holds can be empty, and calling an empty
          // `std::function` throws.
          if (!s || !*s) return ImageResult(tl::unexpected(ImageCacheError::other("no image loader")));
          return (*s)(window, app);
        }
      },
      source.value);
}

namespace {

// The arguments are taken by value because the coroutine outlives its caller across the wait. The
// refresh makes layout run again, and it is layout that then finds the delay over and builds the
// loading element.
Future<void> wake_after_loading_delay(AsyncApp cx, AnyWindowHandle handle) {
  auto timer = cx.background_executor().timer(kImageLoadingDelay);
  co_await timer;
  auto drawn = cx.update([&](App& app) { return update_window(app, handle, [](Window& w, App&) { w.refresh(); }); });
  if (!drawn || !*drawn) XLOG_DEBUG("zazi::elements::img", "loading delay ended after its window closed");
}

// Lengths the layout can place without knowing the parent: pixels and rems.
std::optional<float> definite_pixels(const Length& length, Pixels rem_size) {
  if (length.tag == geometry::LengthTag::Pixels) return length.value;
  if (length.tag == geometry::LengthTag::Rems) return length.value * rem_size.value;
  return std::nullopt;
}

// The box of a loaded image: its aspect ratio, and its natural size on any axis the style leaves
// to the content.
void size_to_image(Style& style, const RenderImage& image, std::size_t frame_index, Pixels rem_size) {
  // The caller passes an index below the frame count and an image that has passed `usable`.
  const ImageFrame& frame = image.frames[frame_index];
  // A scale that is zero or negative counts as 1. At scale 2 an 80 × 40 frame measures 40 × 20.
  const float scale = image.scale_factor > 0.0f ? image.scale_factor : 1.0f;
  const float nw = static_cast<float>(frame.width) / scale;
  const float nh = static_cast<float>(frame.height) / scale;
  // An empty frame leaves the style as it was, which also keeps the ratios below from dividing by
  // zero.
  if (nw <= 0.0f || nh <= 0.0f) return;
  style.aspect_ratio = nw / nh;
  // With a 40 × 20 image, a height of 10 gives a width of 20. When the other axis is auto or
  // relative to the parent, the natural size is used.
  if (style.size.width.is_auto()) {
    std::optional<float> height = definite_pixels(style.size.height, rem_size);
    style.size.width = Length(Pixels(height ? *height * nw / nh : nw));
  }
  // Width has been settled by now, so with both axes auto this reads the natural width just stored
  // and arrives at the natural height.
  if (style.size.height.is_auto()) {
    std::optional<float> width = definite_pixels(style.size.width, rem_size);
    style.size.height = Length(Pixels(width ? *width * nh / nw : nh));
  }
}

// One frame further when the shown frame's delay has passed; the start moves by that delay, so
// the timing does not drift with the frame rate.
void advance_frame(ImgState& state, const RenderImage& image, Instant now) {
  // The state belongs to the element id, not to the image, so the index may come from an earlier
  // picture with more frames.
  if (state.frame_index >= image.frame_count()) state.frame_index = 0;
  // The first call just starts the clock, giving the first frame its full delay.
  if (!state.last_frame_time) {
    state.last_frame_time = now;
    return;
  }
  const FrameDelay delay = image.frames[state.frame_index].delay;
  // A zero denominator counts as no delay, so the frame changes on the next call.
  const auto ms = delay.denominator == 0 ? 0.0 : static_cast<double>(delay.numerator) / delay.denominator;
  const auto step = std::chrono::duration_cast<Duration>(std::chrono::duration<double, std::milli>(ms));
  // At most one frame per call. With 100 ms delays and calls at 0, 100, 250 and 300 ms, the start
  // moves to 100, 200 and 300, so the last call advances although only 50 ms passed since the one
  // before.
  if (now - *state.last_frame_time >= step) {
    state.frame_index = (state.frame_index + 1) % image.frame_count();
    *state.last_frame_time += step;
  }
}

// The loaded image, when the load finished with one that has a frame to show.
const RenderImage* usable(const std::optional<ImageResult>& loaded) {
  // The order matters: each test makes the next dereference valid, from pending to failed to null
  // pointer to no frames.
  if (!loaded || !loaded->has_value() || !**loaded || (**loaded)->frame_count() == 0) return nullptr;
  return (**loaded).get();
}

// Null for an Img without an id; it then has no stored state, stays on frame 0 and shows no
// loading element.
const GlobalElementId* state_key(const Img& img, Window& window) {
  return img.interactivity.element_id ? &window.element_id_stack() : nullptr;
}

}  // namespace

std::pair<LayoutId, Img::RequestLayoutState> Img::request_layout(const std::optional<UniqueElementId>&, Window& window,
                                                                 App& app) {
  RequestLayoutState out;
  LayoutId layout = window.with_optional_element_state<ImgState>(
      state_key(*this, window), [&](Window::ElementStateSlot<ImgState> slot, Window& w) {
        std::optional<ImgState> state;
        // The state is moved out of its slot for the duration of layout and must be returned at
        // the end to be kept.
        if (slot.has_id) state = slot.state ? std::move(*slot.state) : ImgState{};
        LayoutId id = interactivity_request_layout(interactivity, w, app, [&](const Style& computed, Window& w1) {
          // From here `style` is the layout style; the element's own `ImageStyle` is reached as
          // `this->style`.
          Style style = computed;
          std::optional<ImageResult> loaded = image_source_load(source, image_cache ? &*image_cache : nullptr, w1, app);
          if (const RenderImage* image = usable(loaded)) {
            // Advancing comes before sizing, so the box is measured from the frame that will be
            // drawn.
            if (state && image->frame_count() > 1) advance_frame(*state, *image, app.background_executor().now());
            if (state) {
              if (state->frame_index >= image->frame_count()) state->frame_index = 0;
              // Clearing both lets a later pending load under this id wait the full delay again.
              state->started_loading.reset();
              state->loading_wake.reset();
              out.frame_index = state->frame_index;
            }
            size_to_image(style, *image, out.frame_index, w1.rem_size());
            // Asks for another frame, without which an animation would stop until something else
            // redrew the window.
            if (state && image->frame_count() > 1) w1.notify_view_next_frame();
          } else if (loaded) {
            if (this->style.fallback) out.child = this->style.fallback(w1, app);
            if (state) {
              state->started_loading.reset();
              state->loading_wake.reset();
            }
          } else if (state) {
            const Instant now = app.background_executor().now();
            // The first pending pass notes the time and starts one wake-up; later passes compare
            // against that time.
            if (!state->started_loading) {
              state->started_loading = now;
              AnyWindowHandle handle = w1.handle();
              state->loading_wake.emplace(
                  app.spawn([handle](AsyncApp& cx) { return wake_after_loading_delay(cx, handle); }));
            } else if (now - *state->started_loading >= kImageLoadingDelay && this->style.loading) {
              out.child = this->style.loading(w1, app);
            }
          }
          LayoutId child_id;
          // The child's layout comes first because its id is needed to request the parent's.
          if (out.child) child_id = out.child->request_layout(w1, app);
          if (out.child) return w1.request_layout(style, std::span<const LayoutId>(&child_id, 1));
          return w1.request_layout(style, {});
        });
        return std::pair<LayoutId, std::optional<ImgState>>(id, std::move(state));
      });
  return {layout, std::move(out)};
}

// The fallback or loading element made in layout is prepainted at the content offset; a shown
// image has no child.
Img::PrepaintState Img::prepaint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState& state,
                                 Window& window, App& app) {
  return interactivity_prepaint(interactivity, bounds, {}, window, app,
                                [&](const Style&, Point<Pixels> offset, const std::optional<Hitbox>&, Window& w) {
                                  if (!state.child) return;
                                  w.with_element_offset(offset, [&](Window& inner) { state.child->prepaint(inner, app); });
                                });
}

void Img::paint(const std::optional<UniqueElementId>&, Bounds<Pixels> bounds, RequestLayoutState& state,
                PrepaintState& hitbox, Window& window, App& app) {
  interactivity_paint(interactivity, bounds, hitbox, window, app, [&](const Style& computed, Window& w) {
    std::optional<ImageResult> loaded = image_source_load(source, image_cache ? &*image_cache : nullptr, w, app);
    if (const RenderImage* image = usable(loaded)) {
      // The picture is fetched anew here, so the index chosen in layout is checked against this
      // image's frame count.
      const std::size_t frame_index = state.frame_index < image->frame_count() ? state.frame_index : 0;
      const ImageFrame& frame = image->frames[frame_index];
      const Bounds<Pixels> fitted = object_fit_bounds(style.object_fit, bounds, frame.width, frame.height);
      geometry::Corners<Pixels> radii = geometry::to_pixels(computed.corner_radii, w.rem_size());
      // Corners follow the fitted image, not the box: on a 100 × 50 picture a radius of 30 is cut
      // to 25.
      const Pixels limit = geometry::min(fitted.size.width, fitted.size.height) * 0.5f;
      for (Pixels* r : {&radii.top_left, &radii.top_right, &radii.bottom_right, &radii.bottom_left})
        *r = geometry::min(*r, limit);
      auto painted = w.paint_image(fitted, radii, **loaded, frame_index, style.grayscale);
      if (!painted) xlog::log_error_at_location(__FILE__, __LINE__, painted.error().message());
    } else if (state.child) {
      state.child->paint(w, app);
    }
  });
}

}  // namespace zazi
