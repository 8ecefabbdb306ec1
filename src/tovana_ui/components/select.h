#pragma once
// The kit select: a trigger (the button showing the value), a popup entity made anew at each
// opening, and its items. The headless select owns the list, the keyboard walk and the closing
// exit; both themed popups are built over it and the kit theme's family picks which one draws.
// A row's choice reaches its owner only through the row's own click callback, which runs after
// the popup has taken the choice and started to close.
//
//   popper_root<SelectContent<SelectItem>>("ReasoningEffort").anchor(trigger_popper_anchor())
//       .trigger(div().child(zazi::component(select_trigger_new("ReasoningEffortSelectTrigger", "Low"))))
//       .content([](Window&, App& app) { return std::optional(reasoning_effort_select_content(app, ...)); });
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "headless/components/popper/dismiss.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/select/select_content.h"
#include "headless/template_type_name.h"
#include "radix_themes/components/select/select.h"
#include "shadcn_ui/components/button.h"
#include "tovana_ui/components/overlay.h"
#include "xstd/default_option.h"
#include "xstd/type_name.h"
#include "zazi/elements/component.h"
#include "zazi/window/any_view.h"

namespace tovana_ui {

// One row. Built for one render: a second render of the same item is fatal ("take, " with a
// backtrace).
struct SelectItem : radix_themes::SelectItem {
  // The owner's reaction to the choice of this row.
  headless::EntryCallback on_choose;
  xstd::DefaultOption<bool> holder{true};

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

SelectItem select_item_with_id(zazi::ElementId id);
inline SelectItem select_item_with_id(std::string_view id) {
  return select_item_with_id(zazi::ElementId(xstd::SharedString(id)));
}
inline SelectItem select_item_with_id(const char* id) { return select_item_with_id(std::string_view(id)); }
inline SelectItem select_item_with_id(std::uint64_t id) { return select_item_with_id(zazi::ElementId(id)); }
// The row's children, replacing any before.
SelectItem select_item_content(SelectItem item, headless::ContentBuilder content);
// One text as the row's child.
SelectItem select_item_label(SelectItem item, xstd::SharedString label);
SelectItem select_item_on_click(SelectItem item, headless::EntryCallback on_choose);
zazi::AnyElement kit_select_item_render(SelectItem& item, zazi::Window& window, zazi::App& app);

// The trigger: built for one render like the item.
struct SelectTrigger {
  xstd::DefaultOption<radix_themes::SelectTrigger> props;
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
// A Surface trigger with the element id `id` showing `value`.
SelectTrigger select_trigger_new(std::string_view id, xstd::SharedString value);
zazi::AnyElement kit_select_trigger_render(SelectTrigger& trigger, zazi::Window& window, zazi::App& app);

template <class T>
struct SelectContent {
  std::array<zazi::Subscription, 2> dismiss_bridge;
  headless::SelectContentCell<T> state;
  zazi::Entity<headless::SelectContent<T>> headless;
  zazi::Entity<radix_themes::SelectContent<T>> radix;
  zazi::Entity<shadcn_ui::SelectContent<T>> shadcn;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<SelectContent>& cx);
};

// The state, the headless popup over it, the radix and the shadcn popups over that (each with its
// own bridge to the headless one), then the kit popup's bridge.
template <class T>
zazi::Entity<SelectContent<T>> kit_select_content_new(zazi::App& app) {
  return app.new_entity<SelectContent<T>>([&](zazi::Context<SelectContent<T>>& cx) {
    SelectContent<T> self;
    self.state = headless::new_select_content_state<T>(app);
    self.headless = headless::new_select_content<T>(app, self.state);
    self.radix = radix_themes::SelectContent<T>::create(app, self.headless);
    self.shadcn = shadcn_ui::SelectContent<T>::create(app, self.headless);
    self.dismiss_bridge = headless::forward_dismiss_events(app, cx.entity(), self.headless);
    return self;
  });
}

template <class T>
zazi::AnyElement kit_select_content_render(SelectContent<T>& s, const zazi::App& app) {
  if (is_shadcn(app)) return zazi::AnyView::from(s.shadcn).into_element();
  return zazi::AnyView::from(s.radix).into_element();
}
template <class T>
zazi::AnyElement SelectContent<T>::render(zazi::Window&, zazi::Context<SelectContent>& cx) {
  return kit_select_content_render(*this, cx);
}

// Filling, each under its own short borrow of the shared state.
template <class T>
void select_content_clear_items(SelectContent<T>& s) {
  headless::select_content_clear_items(*s.state->borrow_mut());
}
// Appended with its position as its element id.
template <class T>
void select_content_push_item(SelectContent<T>& s, T item) {
  headless::select_content_push_item(*s.state->borrow_mut(), std::move(item));
}
template <class T, class F>
void select_content_set_top_section(SelectContent<T>& s, F render) {
  s.state->borrow_mut()->top_section =
      std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(std::move(render));
}
template <class T, class F>
void select_content_refine_style(SelectContent<T>& s, F refine) {
  s.state->borrow_mut()->style_modifier = std::make_shared<const std::function<void(zazi::StyleRefinement&)>>(std::move(refine));
}
template <class T>
void select_content_set_focus_handle(SelectContent<T>& s, zazi::FocusHandle focus) {
  s.state->borrow_mut()->focus_handle = std::move(focus);
}
// The look every kit select gives its rows: variant 2, the accent colour.
template <class T>
void select_content_set_kit_look(SelectContent<T>& s, std::optional<std::size_t> selected_ix) {
  s.state->borrow_mut()->selected_ix = selected_ix;
  s.state->borrow_mut()->variant = 2;
  s.state->borrow_mut()->color_role = 0;
}

// The popper root's hooks: the anchor goes to the headless popup's state, focus to the state's
// handle.
template <class T>
void popper_set_anchor(SelectContent<T>& s, headless::PopperAnchorCell anchor) {
  s.state->borrow_mut()->anchor = std::move(anchor);
}
template <class T>
zazi::FocusHandle popper_focus_handle(const SelectContent<T>& s) {
  return s.state->borrow()->focus_handle;
}

using KitSelectContent = SelectContent<SelectItem>;

// A kit select in a popper root opening next to its trigger; `build(app)` makes and fills the
// popup at each opening.
template <class Build>
zazi::AnyElement select_popper_root(const char* id, SelectTrigger trigger, Build build) {
  return zazi::into_element(headless::popper_root<KitSelectContent>(id)
                                .anchor(headless::trigger_popper_anchor())
                                .trigger(zazi::div().child(zazi::component(std::move(trigger))))
                                .content([build = std::move(build)](zazi::Window&, zazi::App& app) {
                                  return std::optional<zazi::Entity<KitSelectContent>>(build(app));
                                }));
}

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::SelectItem, "tovana_ui::components::select::select_item::SelectItem");
XSTD_TYPE_NAME(tovana_ui::SelectTrigger, "tovana_ui::components::select::select_trigger::SelectTrigger");
HEADLESS_TEMPLATE_TYPE_NAME(tovana_ui::SelectContent, "tovana_ui::components::select::select_content::SelectContent");
