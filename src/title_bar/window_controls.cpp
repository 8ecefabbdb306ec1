/*
 * Lays out the caption buttons in one full-height row and picks the middle one from the window's
 * state. The choice is made again at each render and stored nowhere, so a maximised window gets
 * Restore as soon as the controls are drawn again. The first two buttons share an inner group, and
 * Close follows it as a sibling.
 */
#include "title_bar/window_controls.h"

#include "title_bar/window_button.h"
#include "zazi/elements/component.h"
#include "zazi/window/window.h"

namespace title_bar {

using namespace zazi;

AnyElement WindowControls::render(Window& window, App&) && {
  const WindowIconKind middle = window.is_maximized() ? WindowIconKind::Restore : WindowIconKind::Maximize;
  Div group = div()
                  .style([](StyleRefinement& s) {
                    s.display = Display::Flex;
                    s.flex_direction = FlexDirection::Row;
                    s.align_items = AlignItems::Center;
                    s.justify_content = AlignContent::Center;
                    s.align_content = AlignContent::Stretch;
                    s.size.height = geometry::fraction_length(1.0f);
                  })
                  .child(component(WindowIcon{WindowIconKind::Minimize}))
                  .child(component(WindowIcon{middle}));
  return into_element(div()
                          .with_id("WindowControls")
                          .style([](StyleRefinement& s) {
                            s.display = Display::Flex;
                            s.flex_direction = FlexDirection::Row;
                            s.align_items = AlignItems::Center;
                            s.justify_content = AlignContent::Center;
                            // Zero shrink keeps the buttons at full width when the row around them
                            // runs short of space.
                            s.flex_shrink = 0.0f;
                            s.size.height = geometry::fraction_length(1.0f);
                          })
                          .child(std::move(group))
                          .child(component(WindowIcon{WindowIconKind::Close})));
}

}  // namespace title_bar
