#pragma once
// TooltipElements: the App-wide renderer of the frame every tooltip is drawn in. Handles share one
// cell, so a renderer set through any of them is what every later tooltip draws with.
#include <functional>
#include <memory>

#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace headless {

using TooltipFrameRenderer = std::shared_ptr<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>;

class TooltipElements {
 public:
  // Draws an empty frame until a renderer is set.
  TooltipElements();

  void set_render(TooltipFrameRenderer render);
  // The frame, from the renderer (the cell stays borrowed while it runs).
  zazi::Div render(zazi::Window& window, zazi::App& app) const;

 private:
  struct Cell {
    TooltipFrameRenderer render;
  };
  std::shared_ptr<xstd::RefCell<Cell>> cell_;
};

}  // namespace headless

XSTD_TYPE_NAME(headless::TooltipElements, "headless::components::tooltip::tooltip_elements::TooltipElements");
