#pragma once
// A checkbox's check state: an entity the window keeps under the checkbox's element id, so the
// checkbox itself is rebuilt every frame and holds nothing.
#include <cstdint>
#include <string_view>

#include "xstd/type_name.h"
#include "zazi/app/app.h"

namespace headless {

enum class CheckboxCheck : std::uint8_t { Unchecked = 0, Indeterminate = 1, Checked = 2 };

// "Unchecked", "Indeterminate", "Checked".
std::string_view debug_name(CheckboxCheck check);

// Checked after Unchecked and Indeterminate, Unchecked after Checked.
CheckboxCheck next_checkbox_check(CheckboxCheck check);

zazi::Entity<CheckboxCheck> new_checkbox_check_entity(zazi::App& app, CheckboxCheck check);

// Stores the state; a change notifies the entity, so the checkbox that shows it draws again.
void set_checkbox_check(zazi::App& app, const zazi::Entity<CheckboxCheck>& entity, CheckboxCheck check);

}  // namespace headless

XSTD_TYPE_NAME(headless::CheckboxCheck, "headless::components::checkbox::xenum::checkbox_check::CheckboxCheck");
