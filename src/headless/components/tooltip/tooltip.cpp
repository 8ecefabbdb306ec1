/*
 * Builds text tooltips and draws them inside the app-wide frame. A text is wrapped in a content
 * builder that the Tooltip entity holds. When the view renders, the frame comes from the
 * TooltipElements global, the builder's content is appended to it, and a plain Div goes around the
 * result.
 */
#include "headless/components/tooltip/tooltip.h"

#include <utility>

#include "headless/components/tooltip/tooltip_elements.h"

namespace headless {

TooltipElements::TooltipElements()
    : cell_(std::make_shared<xstd::RefCell<Cell>>(Cell{std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(
          [](zazi::Window&, zazi::App&) { return zazi::div(); })})) {}

void TooltipElements::set_render(TooltipFrameRenderer render) { cell_->borrow_mut()->render = std::move(render); }

zazi::Div TooltipElements::render(zazi::Window& window, zazi::App& app) const {
  // The renderer runs under this borrow, so it must not call set_render on a handle of the same
  // cell, which needs the mutable one.
  auto cell = cell_->borrow();
  TooltipFrameRenderer render = cell->render;
  return (*render)(window, app);
}

zazi::Entity<Tooltip> new_tooltip_view(zazi::App& app) {
  return app.new_entity<Tooltip>([](zazi::Context<Tooltip>&) { return Tooltip{}; });
}

void set_tooltip_text(zazi::App& app, const zazi::Entity<Tooltip>& tooltip, xstd::SharedString text) {
  app.update_entity(tooltip, [&](Tooltip& t, zazi::Context<Tooltip>&) {
    t.content = std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
        [text = std::move(text)](zazi::Window&, zazi::App&) {
          zazi::Children children;
          // The capture is const here, so the text stays in place and the builder can run again at
          // the next draw.
          children.push_back(zazi::into_element(text));
          return children;
        });
  });
}

zazi::AnyView text_tooltip(zazi::App& app, xstd::SharedString text) {
  zazi::Entity<Tooltip> tooltip = new_tooltip_view(app);
  set_tooltip_text(app, tooltip, std::move(text));
  return zazi::AnyView::from(std::move(tooltip));
}

zazi::Div render_tooltip(const Tooltip& tooltip, zazi::Window& window, zazi::App& app) {
  // Content and elements are copied as shared handles, so both stay alive if a callback replaces
  // the tooltip's content or the global while drawing.
  ContentBuilder content = tooltip.content;
  TooltipElements elements = app.global<TooltipElements>();
  zazi::Div frame = append_content(elements.render(window, app), std::move(content), window, app);
  return zazi::div().child(std::move(frame));
}

zazi::AnyElement Tooltip::render(zazi::Window& window, zazi::Context<Tooltip>& cx) {
  return zazi::into_element(render_tooltip(*this, window, cx));
}

}  // namespace headless
