/*
 * Builds select rows and triggers by value and turns each into an element. The row functions take
 * an item, change one part and move it back, so calls can be nested or chained. Rendering uses the
 * object up: its properties are moved into the shadcn or the radix type, whichever is_shadcn picks
 * at that render.
 */
#include "tovana_ui/components/select.h"

#include "tovana_ui/components/popper_content.h"

namespace tovana_ui {

SelectItem select_item_with_id(zazi::ElementId id) {
  SelectItem item;
  item.interactivity.element_id = std::move(id);
  return item;
}

SelectItem select_item_content(SelectItem item, headless::ContentBuilder content) {
  item.content = std::move(content);
  return item;
}

SelectItem select_item_label(SelectItem item, xstd::SharedString label) {
  return select_item_content(std::move(item), text_children(std::move(label)));
}

SelectItem select_item_on_click(SelectItem item, headless::EntryCallback on_choose) {
  item.on_choose = std::move(on_choose);
  return item;
}

zazi::AnyElement kit_select_item_render(SelectItem& item, zazi::Window& window, zazi::App& app) {
  const bool shadcn = is_shadcn(app);
  // Nothing reads the value; taking it marks the row as spent, so a second render stops here
  // instead of drawing moved-from properties.
  item.holder.take();
  headless::EntryCallback choose = std::move(item.on_choose);
  // The cast moves the base part alone, so on_choose has to be carried over separately.
  radix_themes::SelectItem props = std::move(static_cast<radix_themes::SelectItem&>(item));
  // The popup's own click (its choice and dismissal) first, then the owner's.
  if (choose) {
    // The popup's callback is moved into the capture before the assignment replaces it. A row
    // without on_choose keeps that callback unchanged.
    props.on_click = [confirm = std::move(props.on_click), choose = std::move(choose)](zazi::Window& w, zazi::App& a) {
      if (confirm) confirm(w, a);
      choose(w, a);
    };
  }
  if (shadcn) return shadcn_ui::SelectItem(std::move(props)).render(window, app);
  return std::move(props).render(window, app);
}

zazi::AnyElement SelectItem::render(zazi::Window& window, zazi::App& app) && { return kit_select_item_render(*this, window, app); }

SelectTrigger select_trigger_new(std::string_view id, xstd::SharedString value) {
  radix_themes::SelectTrigger t{
      radix_themes::button_new(id).with_variant(radix_themes::ButtonVariant::Surface).child(std::move(value)),
      std::nullopt};
  return SelectTrigger{xstd::DefaultOption(std::move(t))};
}

zazi::AnyElement kit_select_trigger_render(SelectTrigger& trigger, zazi::Window& window, zazi::App& app) {
  const bool shadcn = is_shadcn(app);
  radix_themes::SelectTrigger props = trigger.props.take();
  if (shadcn) return shadcn_ui::SelectTrigger{std::move(props)}.render(window, app);
  return std::move(props).render(window, app);
}

zazi::AnyElement SelectTrigger::render(zazi::Window& window, zazi::App& app) && {
  return kit_select_trigger_render(*this, window, app);
}

}  // namespace tovana_ui
