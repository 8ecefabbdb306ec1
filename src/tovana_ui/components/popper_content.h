#pragma once
// What the kit's select and menu popups share: the top section above the entries (a search
// field's row), the content of a popup with nothing to list, and a row's text content.
#include "headless/style_builders.h"
#include "xstd/shared_string.h"
#include "zazi/elements/div.h"

namespace tovana_ui {

// Side padding of the third step of the family's space scale, a 1 px bottom border in the radix
// gray step 7 (whatever the family), no shrinking. The caller adds the children.
zazi::Div xrender_top_section(const zazi::App& app);

// A column 8 rem high and at least 12 rem wide, centred, at half opacity, holding the tabler
// "Inbox" icon 2 rem square refined by `icon_style`.
zazi::Div xrender_empty_popper_content(const zazi::StyleRefinement& icon_style = {});

// A popup row's content: the one text.
headless::ContentBuilder text_children(xstd::SharedString text);

}  // namespace tovana_ui
