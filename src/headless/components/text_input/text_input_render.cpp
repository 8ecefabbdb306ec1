/*
 * Builds the scroll layer of a text container: an absolute box whose only child is an empty div of
 * the content's measured size, so the scroll range follows that size while the layer itself holds
 * no text.
 */
#include "headless/components/text_input/text_input_render.h"

namespace headless::text_input_render_detail {

zazi::ScrollableElement scroll_content(const TextInputState& s, const zazi::StyleRefinement& container) {
  zazi::Div content = zazi::div().child(zazi::div().style([&](zazi::StyleRefinement& r) {
    r.size.width = geometry::Length(s.content_size.width);
    r.size.height = geometry::Length(s.content_size.height);
  }));
  return zazi::scrollable(std::move(content), s.scroll_handle).with_style([&](zazi::StyleRefinement& r) {
    r.position = zazi::Position::Absolute;
    auto inset = [](const std::optional<zazi::DefiniteLength>& padding) {
      return geometry::Length(padding.value_or(zazi::DefiniteLength(Pixels(0))));
    };
    // Auto sizes let the insets decide: padding of 8 left and right in a 200 wide container leaves
    // 184. Unset padding counts as 0.
    r.inset.top = inset(container.padding.top);
    r.inset.right = inset(container.padding.right);
    r.inset.bottom = inset(container.padding.bottom);
    r.inset.left = inset(container.padding.left);
    r.size.width = geometry::auto_length();
    r.size.height = geometry::auto_length();
  });
}

}  // namespace headless::text_input_render_detail
