/*
 * Keeps the App's image services and its table of shared loads in one global, created with inert
 * defaults on first use. `window_use_image_asset` starts a load for a new key and hands it to
 * `watch_image_load`, which stores the result in the shared entry and refreshes the waiting
 * windows; their next draw asks again and finds it.
 */
#include "zazi/elements/img_assets.h"

#include <algorithm>
#include <utility>

#include "http_client/noop_http_client.h"
#include "xlog/log.h"
#include "zazi/window/window_layer.h"

namespace zazi {
namespace {

ImageAssetsState& state_of(App& app) {
  if (!app.has_global<ImageAssets>()) {
    auto state = std::make_shared<ImageAssetsState>();
    state->services.assets = std::make_shared<EmptyAssetSource>();
    // Built over the same asset source as the services, so the source has to be set first.
    state->services.svg = std::make_shared<SvgRenderer>(new_svg_renderer(state->services.assets));
    state->services.http = std::make_shared<http_client::NoopHttpClient>();
    app.set_global(ImageAssets{std::move(state)});
  }
  return *app.global<ImageAssets>().state;
}

// Waits for the background load, keeps its result for every later ask and draws the windows that
// asked while it ran. The windows are reached through their handles: one closed meanwhile is skipped.
Future<void> watch_image_load(AsyncApp cx, Task<ImageResult> load, std::shared_ptr<ImageAssetLoad> entry) {
  ImageResult result = co_await load;
  // Stored before any window is refreshed, so that a redraw finds the result instead of waiting
  // again.
  entry->result = std::move(result);
  std::vector<AnyWindowHandle> waiting = std::exchange(entry->waiting, {});
  auto drawn = cx.update([&](App& app) {
    for (AnyWindowHandle handle : waiting) (void)update_window(app, handle, [](Window& w, App&) { w.refresh(); });
  });
  if (!drawn) XLOG_DEBUG("zazi::asset_cache", "image loaded after the app was released");
}

}  // namespace

void set_app_asset_source(App& app, std::shared_ptr<const AssetSource> source) {
  ImageAssetsState& state = state_of(app);
  state.services.assets = std::move(source);
  // A new renderer is made rather than the old one changed, so loads holding copies of the
  // services keep the one they started with.
  state.services.svg = std::make_shared<SvgRenderer>(new_svg_renderer(state.services.assets));
}

void set_app_image_loading(App& app, std::shared_ptr<const http_client::HttpClient> http,
                           std::filesystem::path files_dir) {
  ImageAssetsState& state = state_of(app);
  // A null client keeps the present one, whereas the folder is replaced even by an empty path.
  if (http) state.services.http = std::move(http);
  state.services.files_dir = std::move(files_dir);
}

const ImageLoadServices& app_image_services(App& app) { return state_of(app).services; }

// The reference is good until `set_app_asset_source` replaces the renderer.
const SvgRenderer& app_svg_renderer(App& app) { return *state_of(app).services.svg; }

std::optional<ImageResult> window_use_image_asset(Window& window, App& app, const std::string& key,
                                                  UniqueFunction<Future<ImageResult>()> start) {
  ImageAssetsState& state = state_of(app);
  auto [it, created] = state.loads.try_emplace(key);
  // `start` is called just for a new key. A finished load answers from its entry, and a failed one
  // is not started again here.
  if (created) {
    it->second = std::make_shared<ImageAssetLoad>();
    Task<ImageResult> load = app.background_executor().spawn(start());
    // The watcher shares ownership of the entry and is detached, so it runs on without the caller
    // holding a task.
    app.spawn([load = std::move(load), entry = it->second](AsyncApp& cx) mutable {
         return watch_image_load(cx, std::move(load), std::move(entry));
       })
        .detach();
  }
  ImageAssetLoad& entry = *it->second;
  if (entry.result) return entry.result;
  // Several elements, or layout and paint of one, may ask from the same window, which is listed
  // once.
  if (std::find(entry.waiting.begin(), entry.waiting.end(), window.handle()) == entry.waiting.end())
    entry.waiting.push_back(window.handle());
  return std::nullopt;
}

}  // namespace zazi
