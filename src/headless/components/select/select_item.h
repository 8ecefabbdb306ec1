#pragma once
// SelectItem: one ordinary entry of a select. The select gives it its index, the focused and the
// selected index and its click callback (which chooses it). A disabled item shows its disabled
// style only and ignores clicks; otherwise the selected style, then the focused one, apply.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "headless/style_builders.h"
#include "zazi/elements/div.h"

namespace headless {

struct SelectItem {
  zazi::Interactivity interactivity;
  std::size_t ix = 0;
  std::optional<std::size_t> focused_ix;
  std::optional<std::size_t> selected_ix;
  zazi::StyleRefinement style;
  SelectItemStyles styles;
  EntryCallback on_click;
  ContentBuilder content;
  bool disabled = false;
  // Rows that share a key are as wide as each other. A select whose every row has one draws only
  // the rows in view, measuring each key's width once while it stays open.
  std::optional<xstd::SharedString> width_key;
  // Read by themed items only.
  std::uint8_t size_step = 1;
  std::uint8_t variant = 1;
  std::uint8_t color_role = 2;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

}  // namespace headless
