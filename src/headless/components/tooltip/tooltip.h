#pragma once
// Tooltip: the view shown as an element's hovering tooltip — the frame of the TooltipElements
// global with the tooltip's content inside. A builder makes a fresh one each time the framework
// asks for it.
//
//   div().with_id("copy").tooltip([](zazi::Window&, zazi::App& app) {
//     return headless::text_tooltip(app, "Copy");
//   });
#include "headless/style_builders.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"
#include "zazi/window/any_view.h"

namespace headless {

struct Tooltip {
  zazi::StyleRefinement style;
  ContentBuilder content;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<Tooltip>& cx);
};

zazi::Entity<Tooltip> new_tooltip_view(zazi::App& app);
// The content becomes the text; the content set before is released. Notifies nothing.
void set_tooltip_text(zazi::App& app, const zazi::Entity<Tooltip>& tooltip, xstd::SharedString text);
// A new tooltip showing `text`, as the view a tooltip builder returns.
zazi::AnyView text_tooltip(zazi::App& app, xstd::SharedString text);

// The frame of TooltipElements (which must be installed) with the content appended, inside a plain
// Div.
zazi::Div render_tooltip(const Tooltip& tooltip, zazi::Window& window, zazi::App& app);

}  // namespace headless

XSTD_TYPE_NAME(headless::Tooltip, "headless::components::tooltip::tooltip::Tooltip");
