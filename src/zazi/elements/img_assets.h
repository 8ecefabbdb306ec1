#pragma once
// Where the App's pictures come from: its asset source, the SVG renderer built over it, the network
// client and the folder image files may be read from; and the App's table of image loads, one load
// per source shared by every element that shows it. Loads run on the background executor, so the
// UI thread never waits for the network, the disk or a decoder.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "http_client/http_client.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/app/unique_function.h"
#include "zazi/future/future.h"
#include "zazi/future/task.h"
#include "zazi/image/asset_source.h"
#include "zazi/image/image.h"
#include "zazi/image/image_loader.h"
#include "zazi/image/svg.h"
#include "zazi/window/window.h"

namespace zazi {

// One load shared by its users: the result once the background work finished.
struct ImageAssetLoad {
  std::optional<ImageResult> result;
  std::vector<AnyWindowHandle> waiting;  // windows that asked while it ran, drawn again at the end
};

struct ImageAssetsState {
  ImageLoadServices services;
  std::unordered_map<std::string, std::shared_ptr<ImageAssetLoad>> loads;
};

// The App global: the state sits behind a pointer so that reading it needs no mutable global
// access (which would notify the global's observers on every frame).
struct ImageAssets {
  std::shared_ptr<ImageAssetsState> state;
};

// Installs the App's asset source; the SVG renderer is rebuilt over it.
void set_app_asset_source(App& app, std::shared_ptr<const AssetSource> source);
// The network client and the folder that image addresses and paths load through.
void set_app_image_loading(App& app, std::shared_ptr<const http_client::HttpClient> http,
                           std::filesystem::path files_dir);
// The App's services. Until something is installed: no assets, a client that sends nothing, no
// files folder (every path is refused).
const ImageLoadServices& app_image_services(App& app);
const SvgRenderer& app_svg_renderer(App& app);

// The result of the load named `key`, or nothing while it runs. The first ask starts `start()` on
// the background executor; when it finishes, every window that asked meanwhile is drawn again.
std::optional<ImageResult> window_use_image_asset(Window& window, App& app, const std::string& key,
                                                  UniqueFunction<Future<ImageResult>()> start);

}  // namespace zazi

XSTD_TYPE_NAME(zazi::ImageAssets, "zazi::asset_cache::ImageAssets");
