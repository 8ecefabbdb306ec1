#pragma once
// The shadcn family's button, select trigger, select item and select content, drawn from the same
// props records as the radix family's (the kit hands over whichever its family flag picks) but
// coloured from the shadcn palette of the current mode and sized on its space scale.
#include <cstdint>

#include "radix_themes/components/button/button.h"
#include "radix_themes/components/overlay_wrapper.h"
#include "radix_themes/components/select/select.h"
#include "shadcn_ui/theme.h"
#include "headless/template_type_name.h"

namespace shadcn_ui {

using radix_themes::ButtonVariant;

inline const Theme& shadcn_theme_of(const zazi::App& app) { return app.global<Theme>(); }

// The radius choice over base step 2 with the factors 0.5 (Small) and 2 (Large); Theme is the
// theme's own choice.
float shadcn_radius(radix_themes::RadiusChoice choice, const Theme& theme);

// Radii, a centred row, height, padding and gap by size on the shadcn space scale; an icon-only
// button is a square.
void shadcn_button_shape(zazi::StyleRefinement& s, const radix_themes::Button& b, const Theme& theme, bool icon_only);
// 12, 14, 16, 16 px; primary text on Classic and Solid, secondary text on the others, the link
// colour underlined on the text variants.
void shadcn_button_text(zazi::StyleRefinement& s, const radix_themes::Button& b, const Theme& theme);
// Classic and Solid primary, Surface and Soft secondary; none for the others.
void shadcn_button_background(zazi::StyleRefinement& s, const radix_themes::Button& b, const Theme& theme);
void shadcn_button_hover(zazi::StyleRefinement& s, const radix_themes::Button& b, const Theme& theme);
void shadcn_button_pressed(zazi::StyleRefinement& s, const radix_themes::Button& b, const Theme& theme);
void shadcn_button_disabled(zazi::StyleRefinement& s, const radix_themes::Button& b, const Theme& theme);

struct Button {
  radix_themes::Button props;
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
headless::ButtonBase shadcn_button_render(radix_themes::Button b, const Theme& theme);

// Its base look only, the value area (the placeholder in the placeholder colour while there are
// no children) and the lucide chevron.
struct SelectTrigger {
  radix_themes::SelectTrigger props;
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
headless::ButtonBase shadcn_select_trigger_render(radix_themes::SelectTrigger t, const Theme& theme);

// The radix item's row on the shadcn space scale in secondary text, highlighted in secondary
// hover, with a lucide check while selected.
// The same record as the radix item (a popup of either family holds it as its entries).
struct SelectItem : radix_themes::SelectItem {
  SelectItem() = default;
  explicit SelectItem(radix_themes::SelectItem props) : radix_themes::SelectItem(std::move(props)) {}
  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};
headless::SelectItem shadcn_select_item_prepare(radix_themes::SelectItem item, const Theme& theme);

// Padding and radii by size; the popup colour with two soft shadows and a 1 px border.
void shadcn_select_content_xstyle(zazi::StyleRefinement& s, std::uint8_t size, const Theme& theme);
void shadcn_content_panel_style(zazi::StyleRefinement& s, const Theme& theme);
// A 1 px line in the border colour across the content's padding.
void shadcn_select_separator_xstyle(zazi::StyleRefinement& s, const Theme& theme);

// Writes the content and separator looks on every render; the top section's is left as it is.
template <class T>
struct SelectContent
    : radix_themes::OverlayWrapper<headless::SelectContent<T>, headless::SelectContentCell<T>> {
  static zazi::Entity<SelectContent> create(zazi::App& app, zazi::Entity<headless::SelectContent<T>> content) {
    return radix_themes::wrap_overlay<SelectContent>(app, std::move(content));
  }
  zazi::AnyElement render(zazi::Window&, zazi::Context<SelectContent>& cx) {
    const Theme& theme = shadcn_theme_of(cx);
    zazi::StyleRefinement content;
    shadcn_select_content_xstyle(content, this->state->borrow()->size_step, theme);
    shadcn_content_panel_style(content, theme);
    zazi::StyleRefinement separator;
    shadcn_select_separator_xstyle(separator, theme);
    auto s = this->state->borrow_mut();
    s->style = std::move(content);
    s->separator_style = std::move(separator);
    return this->content_element();
  }
};

}  // namespace shadcn_ui

HEADLESS_TEMPLATE_TYPE_NAME(
    shadcn_ui::SelectContent,
    "shadcn_ui::components::select::select_content::select_content::SelectContent");
XSTD_TYPE_NAME(shadcn_ui::Button, "shadcn_ui::components::button::button::Button");
XSTD_TYPE_NAME(shadcn_ui::SelectTrigger, "shadcn_ui::components::select::select_trigger::SelectTrigger");
XSTD_TYPE_NAME(shadcn_ui::SelectItem, "shadcn_ui::components::select::select_item::SelectItem");
