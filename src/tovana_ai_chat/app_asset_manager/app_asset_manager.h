#pragma once
// AppAssetManager: the program's one asset source. A path is looked up in the application's own
// table first (its UI fonts and its two icons), then in the AI, tabler and radix icon sets, then in
// the caption buttons' glyphs and the lucide documents; a path
// found nowhere is the error `could not find asset at path "<path>"`, naming the path as passed.
// A backslash in a path reads as a slash; the lookup is otherwise exact and case-sensitive.
//
// The own table holds 21 paths, sorted. The fonts are served under ".ttf" names from the faces
// embedded in the program (WOFF2, read by FreeType): the 14 IBM Plex Sans faces, 2 IBM Plex Serif
// faces and 3 Lora weights, each Lora path serving its Latin face. The icons are two plain SVGs.
// Listing goes through the own table, then the tabler, radix, AI, glyph and lucide sets, by plain
// byte prefix.
// Everything is read-only program data: any thread may use the source.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "xstd/shared_string.h"
#include "zazi/future/error.h"
#include "zazi/image/asset_source.h"
#include "zazi/text/text_system.h"

namespace tovana_ai_chat {

struct AppEmbeddedFile {
  std::string_view path;
  std::span<const std::uint8_t> bytes;
};

// The own table, sorted by path.
std::span<const AppEmbeddedFile> app_embedded_files();
// The own table's file at `path` (backslashes read as slashes), borrowed.
std::optional<std::span<const std::uint8_t>> app_embedded_file(std::string_view path);

class AppAssetManager final : public zazi::AssetSource {
 public:
  // Never absent: a path found nowhere is an error.
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override;
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view prefix) const override;
};

// Every ".ttf" path that `assets` lists under "fonts", loaded in list order and handed to the text
// system at once; the first load that fails, or the text system's refusal, is the error and no
// font is added.
tl::expected<void, zazi::Error> init_app_fonts(zazi::TextSystem& text_system, const zazi::AssetSource& assets);
// init_app_fonts over AppAssetManager; a failure stops the program ("app asset manager should init").
void init_app_fonts_or_die(zazi::TextSystem& text_system, const zazi::AssetSource& assets = AppAssetManager());

}  // namespace tovana_ai_chat
