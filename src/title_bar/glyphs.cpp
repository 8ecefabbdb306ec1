/*
 * Holds the four caption glyphs as SVG text put together at compile time and serves them by path.
 * The loader looks in the table of rows, while the list hands out the separate array of paths;
 * both have to name the same documents in the same order.
 */
#include "title_bar/glyphs.h"

namespace title_bar {

namespace {

// BODY must be a string literal, since the pieces are joined as adjacent literals.
#define TITLE_BAR_GLYPH(BODY)                                                                  \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\" " \
  "fill=\"none\" stroke=\"currentColor\" stroke-width=\"1\">" BODY "</svg>"

// Sorted by path in byte order. Strokes sit on half pixels so that at scale 1 each covers one
// pixel column or row exactly.
constexpr icon_assets::AssetEntry kRows[] = {
    {"title-bar/close.svg", TITLE_BAR_GLYPH("<path d=\"M0.5 0.5L9.5 9.5M9.5 0.5L0.5 9.5\"/>")},
    {"title-bar/maximize.svg", TITLE_BAR_GLYPH("<rect x=\"0.5\" y=\"0.5\" width=\"9\" height=\"9\"/>")},
    {"title-bar/minimize.svg", TITLE_BAR_GLYPH("<path d=\"M0 5.5H10\"/>")},
    {"title-bar/restore.svg",
     TITLE_BAR_GLYPH("<rect x=\"0.5\" y=\"2.5\" width=\"7\" height=\"7\"/><path d=\"M2.5 2.5V0.5H9.5V7.5H7.5\"/>")},
};
#undef TITLE_BAR_GLYPH

// Written out by index, so a row added above needs its entry here too.
constexpr std::string_view kPaths[] = {kRows[0].path, kRows[1].path, kRows[2].path, kRows[3].path};

}  // namespace

const icon_assets::AssetTable& title_bar_glyphs_table() noexcept {
  static const icon_assets::AssetTable table{kRows, kPaths};
  return table;
}

std::optional<std::string_view> title_bar_glyphs_load(std::string_view path) noexcept {
  return icon_assets::load(title_bar_glyphs_table(), path);
}

std::span<const std::string_view> title_bar_glyphs_list() noexcept { return kPaths; }

}  // namespace title_bar
