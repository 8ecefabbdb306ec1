/*
 * Names the check states, steps them for a click and stores them in an entity that is notified
 * when its value differs.
 */
#include "headless/components/checkbox/checkbox_check.h"

#include "zazi/app/context.h"

namespace headless {

std::string_view debug_name(CheckboxCheck check) {
  switch (check) {
    case CheckboxCheck::Unchecked: return "Unchecked";
    case CheckboxCheck::Indeterminate: return "Indeterminate";
    case CheckboxCheck::Checked: return "Checked";
  }
  // Reached for a value outside the enumerators, such as one cast from 3.
  return "Unchecked";
}

CheckboxCheck next_checkbox_check(CheckboxCheck check) {
  // Indeterminate is never a result here; a callback or an owner has to set it.
  return check == CheckboxCheck::Checked ? CheckboxCheck::Unchecked : CheckboxCheck::Checked;
}

zazi::Entity<CheckboxCheck> new_checkbox_check_entity(zazi::App& app, CheckboxCheck check) {
  return app.new_entity<CheckboxCheck>([check](zazi::Context<CheckboxCheck>&) { return check; });
}

void set_checkbox_check(zazi::App& app, const zazi::Entity<CheckboxCheck>& entity, CheckboxCheck check) {
  app.update_entity(entity, [check](CheckboxCheck& stored, zazi::Context<CheckboxCheck>& cx) {
    // Storing an equal value returns before the notification, so it asks for no redraw.
    if (stored == check) return;
    stored = check;
    cx.notify();
  });
}

}  // namespace headless
