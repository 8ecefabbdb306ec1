#include "headless/components/checkbox/checkbox.h"

#include <chrono>
#include <string>
#include <utility>

#include "xlog/log.h"
#include "zazi/arena/arena.h"
#include "zazi/elements/animable_element.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::checkbox::checkbox";

// What the window keeps for one checkbox between frames.
struct CheckboxElementState {
  zazi::Entity<CheckboxCheck> check;
#ifndef NDEBUG
  // A box of the frame that last drew this checkbox: still valid means a second checkbox of this
  // frame resolved to the same key.
  zazi::ArenaBox<char> drawn_in;
#endif
};

}  // namespace

}  // namespace headless

XSTD_TYPE_NAME(headless::CheckboxElementState, "headless::components::checkbox::checkbox::CheckboxElementState");

namespace headless {

zazi::AnyElement Checkbox::render(zazi::Window& window, zazi::App& app) && {
  zazi::ElementId key = interactivity.element_id ? *interactivity.element_id : zazi::ElementId(0);
  zazi::Entity<CheckboxCheck> check = window.with_element_id(key, [&](const zazi::GlobalElementId& id, zazi::Window& w) {
    return w.with_element_state<CheckboxElementState>(id, [&](std::optional<CheckboxElementState> kept, zazi::Window& w) {
      if (!kept) {
        kept.emplace();
        kept->check = new_checkbox_check_entity(app, default_check);
        // The view that draws the checkbox draws again whenever the state changes.
        const zazi::EntityId view = w.current_view();
        app.observe_entity_id(kept->check.entity_id(), [view](zazi::App& a) {
             a.notify(view);
             return true;
           }).detach();
      }
#ifndef NDEBUG
      if (kept->drawn_in.is_valid())
        xstd::fatal("two checkboxes share one state: give each an element id of its own");
      kept->drawn_in = zazi::arena_alloc<char>([] { return '\0'; });
#endif
      zazi::Entity<CheckboxCheck> handle = kept->check;
      return std::pair<zazi::Entity<CheckboxCheck>, CheckboxElementState>(std::move(handle), std::move(*kept));
    });
  });
  const CheckboxCheck state = check.read(app);

  if (style_fn) (*style_fn)(style);
  zazi::Div box = zazi::div_with_interactivity(std::move(interactivity));
  zazi::refine_style(box.interactivity.base_style, style);
  if (disabled && disabled_style) zazi::refine_style(box.interactivity.base_style, *disabled_style);
  if (state == CheckboxCheck::Checked && checked_style) zazi::refine_style(box.interactivity.base_style, *checked_style);
  if (state == CheckboxCheck::Indeterminate && indeterminate_style)
    zazi::refine_style(box.interactivity.base_style, *indeterminate_style);
  if (state == CheckboxCheck::Unchecked && unchecked_style)
    zazi::refine_style(box.interactivity.base_style, *unchecked_style);
  box = render_checkbox(std::move(box), state == CheckboxCheck::Checked, std::move(children));
  if (!disabled) {
    box.interactivity.on_click([check, on_click = on_click](const zazi::ClickEvent&, zazi::Window& w, zazi::App& a) {
      const CheckboxCheck current = check.read(a);
      if (xlog::enabled(xlog::Level::Debug, kTarget))
        XLOG_DEBUG(kTarget, std::string("checkbox_check=").append(debug_name(current)));
      set_checkbox_check(a, check, on_click ? (*on_click)(current, w, a) : next_checkbox_check(current));
    });
  }
  return zazi::into_element(std::move(box));
}

zazi::Div render_checkbox(zazi::Div box, bool checked, zazi::Children indicator) {
  if (!checked) return box;
  zazi::Div content;
  content.children = std::move(indicator);
  box.children.push_back(zazi::into_element(zazi::with_animation(
      std::move(content), zazi::ElementId::from(zazi::ElementIdNamedInteger{"Checkbox", 1}),
      zazi::animation_new().with_duration_ms(150),
      [](zazi::Div d, float progress, zazi::Window&, zazi::App&) {
        d.interactivity.base_style.opacity = progress;
        return d;
      })));
  return box;
}

}  // namespace headless
