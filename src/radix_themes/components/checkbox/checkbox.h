#pragma once
// radix_themes::Checkbox: the themed checkbox over the headless one. Rendering keeps its check
// state under its element id (integer 0 when it has none; the first frame takes `base.default_check`),
// reads the theme and fills the box's looks at rest, checked and disabled and the check mark; the
// headless checkbox shows them by state, writes the state on a click and redraws at once. A box
// with `base.fixed_check` shows that value instead, keeps nothing and ignores clicks.
//
//   div().child(zazi::component(checkbox_new_with_id(3).with_variant(CheckboxVariant::Classic)));
#include <cstdint>

#include "headless/components/checkbox/checkbox.h"
#include "radix_themes/theme.h"
#include "xstd/type_name.h"

namespace radix_themes {

// Values past Surface look like Surface.
enum class CheckboxVariant : std::uint8_t { Classic, Soft, Surface };

struct Checkbox {
  headless::Checkbox base;
  std::uint8_t size = 1;  // 0 to 2; more looks like 2
  CheckboxVariant variant = CheckboxVariant::Soft;
  RadixColor color = RadixColor::Theme;  // Theme: the accent
  bool high_contrast = false;

  Checkbox with_size(std::uint8_t s) && {
    size = s;
    return std::move(*this);
  }
  Checkbox with_variant(CheckboxVariant v) && {
    variant = v;
    return std::move(*this);
  }
  Checkbox with_color(RadixColor c) && {
    color = c;
    return std::move(*this);
  }
  Checkbox with_high_contrast(bool h) && {
    high_contrast = h;
    return std::move(*this);
  }
  Checkbox disabled(bool d) && {
    base.disabled = d;
    return std::move(*this);
  }
  Checkbox checked(headless::CheckboxCheck c) && {
    base.default_check = c;
    return std::move(*this);
  }

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

Checkbox radix_checkbox_default();
Checkbox checkbox_new_with_id(std::uint64_t id);

// Width, height and radii: space step 4 and radius step 1 of the theme's own spacing, times 0.875,
// 1 or 1.25 for sizes 0, 1 and 2 or more.
void checkbox_size_style(zazi::StyleRefinement& s, const Checkbox& c, const Theme& theme);
// The unchecked look of the variant.
void checkbox_base_style(zazi::StyleRefinement& s, const Checkbox& c, const Theme& theme);
// The checked fill (step 9, or step 12 with high contrast; Soft A5 or A6), no shadows.
void checkbox_checked_style(zazi::StyleRefinement& s, const Checkbox& c, const Theme& theme);
// The mark's colour: A11 on Soft, the contrast colour otherwise.
void checkbox_indicator_color(zazi::StyleRefinement& s, const Checkbox& c, const Theme& theme);

// The record the headless checkbox renders, with the looks and the check mark filled in. Without
// `base.fixed_check` the caller has given it its state (`base.check`).
headless::Checkbox checkbox_prepare(Checkbox c, const Theme& theme);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::Checkbox, "radix_themes::components::checkbox::checkbox::Checkbox");
