#pragma once
// MenuItem: one ordinary entry of a menu. The menu numbers it, tells it which entry is focused and
// gives it its dismiss callback; a click on an enabled item runs `on_click`, then `dismiss_menu`.
// A disabled item is never highlighted and ignores clicks.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "headless/style_builders.h"
#include "zazi/elements/div.h"

namespace headless {

struct MenuItem {
  zazi::Interactivity interactivity;
  std::optional<std::size_t> focused_ix;
  zazi::StyleRefinement style;
  zazi::StyleRefinement highlight_style;
  std::size_t ix = 0;
  ContentBuilder content;
  EntryCallback on_click;
  EntryCallback dismiss_menu;
  bool disabled = false;
  // Read by themed items only.
  std::uint8_t variant = 0;
  std::uint8_t size_step = 1;
  std::uint8_t color_role = 2;

  bool highlighted() const { return !disabled && focused_ix && *focused_ix == ix; }
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

}  // namespace headless
