/*
 * Turns a checkbox record into a div for one frame. The check state is settled first, from the
 * owner's entity, a fixed value or an entity kept under the element id. Styles are then merged in
 * a set order, the indicator is added if checked, and the click listener goes on last. That
 * listener holds the entity, not the record, so a click can still reach the state once the record
 * has been consumed.
 */
#include "headless/components/checkbox/checkbox.h"

#include <chrono>
#include <string>
#include <utility>

#include "headless/keyed_entity_state.h"
#include "xlog/log.h"
#include "zazi/elements/animable_element.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::checkbox::checkbox";

}  // namespace

zazi::AnyElement Checkbox::render(zazi::Window& window, zazi::App& app) && {
  std::optional<zazi::Entity<CheckboxCheck>> entity = std::move(check);
  if (!entity && !fixed_check) {
    zazi::ElementId key = interactivity.element_id ? *interactivity.element_id : zazi::ElementId(0);
    entity = keyed_entity_state<CheckboxCheck>(window, std::move(key), app, default_check);
  }
  // An owner's entity wins when a fixed value is set too.
  const CheckboxCheck state = entity ? entity->read(app) : *fixed_check;

  if (style_fn) (*style_fn)(style);
  zazi::Div box = zazi::div_with_interactivity(std::move(interactivity));
  zazi::refine_style(box.interactivity.base_style, style);
  // A later merge overrides an earlier one, so the disabled style shows only in fields the state's
  // style leaves unset.
  if (disabled && disabled_style) zazi::refine_style(box.interactivity.base_style, *disabled_style);
  if (state == CheckboxCheck::Checked && checked_style) zazi::refine_style(box.interactivity.base_style, *checked_style);
  if (state == CheckboxCheck::Indeterminate && indeterminate_style)
    zazi::refine_style(box.interactivity.base_style, *indeterminate_style);
  if (state == CheckboxCheck::Unchecked && unchecked_style)
    zazi::refine_style(box.interactivity.base_style, *unchecked_style);
  box = render_checkbox(std::move(box), state == CheckboxCheck::Checked, std::move(children));
  // A fixed value leaves the entity empty, so such a box gets no listener.
  if (!disabled && entity) {
    box.interactivity.on_click([check = std::move(*entity), on_click = on_click](const zazi::ClickEvent&,
                                                                                  zazi::Window& w, zazi::App& a) {
      // Read at click time: two clicks before a redraw still step twice, Unchecked to Checked to
      // Unchecked.
      const CheckboxCheck current = check.read(a);
      if (xlog::enabled(xlog::Level::Debug, kTarget))
        XLOG_DEBUG(kTarget, std::string("checkbox_check=").append(debug_name(current)));
      // The callback returns before the entity's update begins, so it may read the entity itself.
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
