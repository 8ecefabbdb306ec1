/*
 * Serves the application's fonts and icons by path and registers the fonts with the text system. A
 * fixed table of the application's own files is resolved once, on first use, and wrapped as one
 * asset source; the asset manager chains it with the icon libraries' sources. Font setup goes
 * through the general asset interface: it lists the "fonts" prefix, loads each face and adds them
 * all in one call. The bytes are handed around as views, never copied here, so they must stay in
 * place for as long as they are used.
 */
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"

#include <algorithm>
#include <array>
#include <string>

#include "ai_icons/asset_manager.h"
#include "icon_assets/asset_source.h"
#include "lucide_icons/asset_manager.h"
#include "radix_icons/asset_manager.h"
#include "tabler_icons/asset_manager.h"
#include "title_bar/glyphs.h"
#include "tovana_ai_chat/app_asset_manager/app_icons.h"
#include "xstd/fatal.h"
#include "xstd/str.h"
#include "zazi/text/embedded_fonts.h"

namespace tovana_ai_chat {

namespace {

// Each path of the table and what serves it: an embedded face, or an icon's text.
struct Entry {
  // The public name a caller asks for. It can differ from the embedded path: "Lora-Bold.ttf" is
  // served by the face stored as "lora-latin-700-normal.ttf".
  std::string_view path;
  std::string_view embedded_font;  // empty for an icon
  std::string_view svg;
};

// Must stay sorted by path in byte order, because lookups use a binary search over the table built
// from it. An entry out of place could make itself or others impossible to find. The '.' sorts
// before letters, which is why "Bold.ttf" precedes "BoldItalic.ttf". The array size has to be
// changed along with the entries.
constexpr std::array<Entry, 21> kEntries{{
    {"fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf", "fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-BoldItalic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-BoldItalic.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-ExtraLight.ttf", "fonts/ibm-plex-sans/IBMPlexSans-ExtraLight.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-ExtraLightItalic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-ExtraLightItalic.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-Italic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-Italic.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-Light.ttf", "fonts/ibm-plex-sans/IBMPlexSans-Light.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-LightItalic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-LightItalic.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-Medium.ttf", "fonts/ibm-plex-sans/IBMPlexSans-Medium.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-MediumItalic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-MediumItalic.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-Regular.ttf", "fonts/ibm-plex-sans/IBMPlexSans-Regular.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-SemiBold.ttf", "fonts/ibm-plex-sans/IBMPlexSans-SemiBold.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-SemiBoldItalic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-SemiBoldItalic.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-Thin.ttf", "fonts/ibm-plex-sans/IBMPlexSans-Thin.ttf", {}},
    {"fonts/ibm-plex-sans/IBMPlexSans-ThinItalic.ttf", "fonts/ibm-plex-sans/IBMPlexSans-ThinItalic.ttf", {}},
    {"fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf", "fonts/ibm-plex-serif/IBMPlexSerif-Light.ttf", {}},
    {"fonts/ibm-plex-serif/IBMPlexSerif-Regular.ttf", "fonts/ibm-plex-serif/IBMPlexSerif-Regular.ttf", {}},
    {"fonts/lora/Lora-Bold.ttf", "fonts/lora/lora-latin-700-normal.ttf", {}},
    {"fonts/lora/Lora-Regular.ttf", "fonts/lora/lora-latin-400-normal.ttf", {}},
    {"fonts/lora/Lora-SemiBold.ttf", "fonts/lora/lora-latin-600-normal.ttf", {}},
    {"icons/app-icon-dark.svg", {}, kAppIconDarkSvg},
    {"icons/app-icon-light.svg", {}, kAppIconLightSvg},
}};

// Reinterprets the text in place; the span is valid only while the viewed text is.
std::span<const std::uint8_t> svg_bytes(std::string_view svg) {
  return {reinterpret_cast<const std::uint8_t*>(svg.data()), svg.size()};
}

std::optional<std::span<const std::uint8_t>> embedded_face(std::string_view path) {
  for (const zazi::EmbeddedFont& font : zazi::embedded_fonts()) {
    if (font.path == path) return font.bytes();
  }
  return std::nullopt;
}

// Both vectors are filled in step, so the same index means the same file; the second exists so
// that a plain span of paths can be handed out.
struct Table {
  std::vector<AppEmbeddedFile> files;
  std::vector<std::string_view> paths;
};

// Built once; an entry whose face the build did not embed is left out (its path is then not found).
const Table& table() {
  static const Table built = [] {
    Table t;
    for (const Entry& e : kEntries) {
      std::optional<std::span<const std::uint8_t>> bytes =
          e.embedded_font.empty() ? std::optional(svg_bytes(e.svg)) : embedded_face(e.embedded_font);
      // Skipping an entry leaves the rest in their order, so the binary search still works. The
      // path is missing from the listing too, so font setup does not trip over a face that was
      // never offered.
      if (!bytes) continue;
      t.files.push_back({e.path, *bytes});
      t.paths.push_back(e.path);
    }
    return t;
  }();
  return built;
}

// Adapts the byte lookup to the text form that an asset source returns. The view points into
// static data, so it outlives the call.
std::optional<std::string_view> own_load(std::string_view path) {
  auto file = app_embedded_file(path);
  if (!file) return std::nullopt;
  return std::string_view(reinterpret_cast<const char*>(file->data()), file->size());
}
std::span<const std::string_view> own_list() { return table().paths; }

constexpr icon_assets::AssetSource kOwnSource{&own_load, &own_list};
// The caption buttons' glyphs and the lucide documents come last: their paths are their own, so
// they change no answer of the sets before them.
constexpr std::array<icon_assets::AssetSource, 6> kLoadOrder{kOwnSource,
                                                             ai_icons::kAiIconsSource,
                                                             tabler_icons::kTablerIconsSource,
                                                             radix_icons::kRadixIconsSource,
                                                             title_bar::kTitleBarGlyphsSource,
                                                             lucide_icons::kLucideIconsSource};
// Differs from the load order in one place: the ai_icons set is second for loading but fourth for
// listing. The two arrays therefore cannot be merged without changing the order in one of the
// operations.
constexpr std::array<icon_assets::AssetSource, 6> kListOrder{kOwnSource,
                                                             tabler_icons::kTablerIconsSource,
                                                             radix_icons::kRadixIconsSource,
                                                             ai_icons::kAiIconsSource,
                                                             title_bar::kTitleBarGlyphsSource,
                                                             lucide_icons::kLucideIconsSource};

}  // namespace

std::span<const AppEmbeddedFile> app_embedded_files() { return table().files; }

// Backslashes are turned into slashes before the search, so "fonts\lora\Lora-Bold.ttf" finds
// "fonts/lora/Lora-Bold.ttf". The comparison is otherwise exact, including case. This applies to
// the application's own table; the other sources get the path as the caller wrote it.
std::optional<std::span<const std::uint8_t>> app_embedded_file(std::string_view path) {
  std::string normal(path);
  std::replace(normal.begin(), normal.end(), '\\', '/');
  const auto& files = table().files;
  auto at = std::lower_bound(files.begin(), files.end(), normal,
                             [](const AppEmbeddedFile& f, const std::string& p) { return f.path < p; });
  // The lower bound is the first path not less than the one sought, so it may be a different file
  // or the end; both count as not found.
  if (at == files.end() || at->path != normal) return std::nullopt;
  return at->bytes;
}

// Yields either bytes or an error; the empty optional that the interface allows is never returned
// from here.
tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> AppAssetManager::load(
    std::string_view path) const {
  auto found = icon_assets::load_from_sources(kLoadOrder, path);
  if (!found) return tl::unexpected(std::move(found.error()));
  return std::optional(svg_bytes(*found));
}

tl::expected<std::vector<xstd::SharedString>, zazi::Error> AppAssetManager::list(std::string_view prefix) const {
  return icon_assets::list_from_sources(kListOrder, prefix);
}

// All faces are gathered before any is added, so a failure while listing or loading returns with
// the text system untouched.
tl::expected<void, zazi::Error> init_app_fonts(zazi::TextSystem& text_system, const zazi::AssetSource& assets) {
  auto paths = assets.list("fonts");
  if (!paths) return tl::unexpected(std::move(paths.error()));
  std::vector<zazi::FontData> fonts;
  for (const xstd::SharedString& path : *paths) {
    if (!path.view().ends_with(".ttf")) continue;
    auto bytes = assets.load(path.view());
    if (!bytes) return tl::unexpected(std::move(bytes.error()));
    // Other asset sources may report a missing file as an empty optional instead of an error. For
    // a path the source itself has listed, that is treated as a failure.
    if (!*bytes) return tl::unexpected(zazi::Error(icon_assets::missing_asset_text(path.view())));
    // The font data borrows the bytes, so the asset source must keep them valid after this
    // function returns.
    fonts.push_back(zazi::FontData::borrowed(**bytes));
  }
  return text_system.add_fonts(std::move(fonts));
}

// For startup code that cannot go on without its fonts: any error from the setup above ends in a
// fatal error carrying the error's debug text.
void init_app_fonts_or_die(zazi::TextSystem& text_system, const zazi::AssetSource& assets) {
  auto added = init_app_fonts(text_system, assets);
  if (!added) xstd::fatal(xstd::str("app asset manager should init: ", added.error().debug_text()));
}

}  // namespace tovana_ai_chat
