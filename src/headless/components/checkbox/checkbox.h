#pragma once
// headless::Checkbox: an unstyled checkbox, a box that a click moves to its next check state, with
// a style per state, an indicator that fades in over 150 ms when the box becomes checked, and an
// optional callback that decides the next state. The state is a CheckboxCheck entity kept by the
// window under the checkbox's element id (integer 0 when it has none), or one its owner holds, or a
// fixed value that clicks leave alone; the record is rebuilt every frame and rendered once, as a
// component.
//
//   headless::Checkbox box;
//   box.interactivity.element_id = zazi::ElementId("remember");
//   box.checked_style = ...;
//   box.children.push_back(zazi::into_element(check_mark()));
//   div().child(zazi::component(std::move(box)));
#include <functional>
#include <memory>
#include <optional>

#include "headless/components/checkbox/checkbox_check.h"
#include "zazi/elements/div.h"

namespace headless {

using CheckboxClick = std::function<CheckboxCheck(CheckboxCheck current, zazi::Window&, zazi::App&)>;

struct Checkbox {
  zazi::Children children;  // the indicator's content, shown only while checked
  zazi::Interactivity interactivity;
  zazi::StyleRefinement style;
  std::optional<zazi::StyleRefinement> checked_style;
  std::optional<zazi::StyleRefinement> unchecked_style;
  std::optional<zazi::StyleRefinement> indeterminate_style;
  std::optional<zazi::StyleRefinement> disabled_style;
  std::shared_ptr<std::function<void(zazi::StyleRefinement&)>> style_fn;
  std::shared_ptr<CheckboxClick> on_click;
  bool disabled = false;
  CheckboxCheck default_check = CheckboxCheck::Unchecked;  // of the kept state, the first frame
  // The owner's state, shown and written by a click; nothing is kept under the key then.
  std::optional<zazi::Entity<CheckboxCheck>> check;
  // Shown whatever is clicked (a view of someone else's value): no state, no click listener.
  std::optional<CheckboxCheck> fixed_check;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

// The box with the indicator appended, fading in, when checked; the indicator is dropped otherwise.
zazi::Div render_checkbox(zazi::Div box, bool checked, zazi::Children indicator);

}  // namespace headless

XSTD_TYPE_NAME(headless::Checkbox, "headless::components::checkbox::checkbox::Checkbox");
