#pragma once
// PopperBackdrop: the full-window layer under an overlay's content. It blocks the pointer from
// what lies beneath, fades in over 150 ms when the overlay opens and out when it closes, and (with
// the click listener its content gives it) closes the content when clicked. PopperElements is the
// App-wide wrapper every backdrop's Div passes through, for a themed look.
#include <functional>
#include <memory>

#include "headless/components/popper/overlay_animation.h"
#include "xstd/cell.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"

namespace headless {

struct PopperBackdrop {
  zazi::Interactivity interactivity;
  BackdropState state = BackdropState::Shown;
};

// A backdrop with the element id "PopperBackdrop" whose click asks `content` to close.
PopperBackdrop popper_backdrop_for(zazi::EntityId content);

zazi::AnyElement render_popper_backdrop(PopperBackdrop backdrop, zazi::Window& window, zazi::App& app);

using PopperFrameRenderer = std::shared_ptr<const std::function<zazi::Div(zazi::Div, zazi::Window&, zazi::App&)>>;

class PopperElements {
 public:
  // Passes the backdrop through unchanged until a renderer is set.
  PopperElements();
  void set_render(PopperFrameRenderer render);
  zazi::Div render(zazi::Div backdrop, zazi::Window& window, zazi::App& app) const;

 private:
  std::shared_ptr<xstd::RefCell<PopperFrameRenderer>> cell_;
};

}  // namespace headless

XSTD_TYPE_NAME(headless::PopperElements, "headless::components::popper::popper_elements::PopperElements");
