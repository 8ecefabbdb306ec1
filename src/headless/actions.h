#pragma once
// The library's payload-less actions: those of the overlay contents (overlay_actions.h), the
// tables' (registered for bindings an application adds; no component listens) and the rich
// text's two copies, with the keys the library binds to the latter.
#include <string_view>
#include <vector>

#include "headless/action_registration.h"
#include "headless/components/popper/overlay_actions.h"
#include "zazi/action/action.h"
#include "zazi/input/keymap.h"

namespace headless::table {
struct Cancel : zazi::ActionBase<Cancel> {};
struct SelectPreviousRow : zazi::ActionBase<SelectPreviousRow> {};
struct SelectNextRow : zazi::ActionBase<SelectNextRow> {};
struct SelectPreviousColumn : zazi::ActionBase<SelectPreviousColumn> {};
struct SelectNextColumn : zazi::ActionBase<SelectNextColumn> {};
}  // namespace headless::table

namespace headless::rich_text {
// The selection's markdown source, markup syntax included.
struct Copy : zazi::ActionBase<Copy> {};
// The selection's displayed text.
struct CopyRichText : zazi::ActionBase<CopyRichText> {};
}  // namespace headless::rich_text

namespace headless {

// "ctrl-c" to rich_text::Copy and "ctrl-shift-c" to rich_text::CopyRichText in "RichText".
std::vector<zazi::KeyBinding> rich_text_key_bindings();

}  // namespace headless

HEADLESS_ACTION_NAME(table, Cancel);
HEADLESS_ACTION_NAME(table, SelectPreviousRow);
HEADLESS_ACTION_NAME(table, SelectNextRow);
HEADLESS_ACTION_NAME(table, SelectPreviousColumn);
HEADLESS_ACTION_NAME(table, SelectNextColumn);
HEADLESS_ACTION_NAME(rich_text, Copy);
HEADLESS_ACTION_NAME(rich_text, CopyRichText);
