#include "tovana_ai_chat/ai_chat/bookmarks/bookmarks_drawer.h"

#include "headless/style_builders.h"
#include "radix_themes/components/xstyle.h"
#include "tovana_ai_chat/ai_chat/messages_section/messages_section.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xmodels/content/copy_message_markdown.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

using zazi::StyleRefinement;

zazi::Div message_bookmark(const Message& message, const zazi::App& app, const zazi::Entity<AIChatWindowState>& state) {
  const std::optional<xstd::SharedString> md = copy_message_markdown(message.role, message.content);
  const auto& space = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app));
  const zazi::Hsla rule = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors).step(7);
  zazi::Div row = zazi::div()
                      .with_id(zazi::ElementId(static_cast<std::uint64_t>(message.id)))
                      .style([&](StyleRefinement& s) {
                        s.display = zazi::Display::Flex;
                        s.flex_direction = zazi::FlexDirection::Column;
                        s.padding.top = s.padding.right = s.padding.bottom = s.padding.left =
                            zazi::DefiniteLength(geometry::Rems(0.75f));
                        s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(space[0]));
                        radix_themes::border_widths_one_px(s);
                        s.border_color = rule;
                        radix_themes::set_corner_radii(s, space[0]);
                        s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
                      });
  if (md) row = std::move(row).child(headless::ellipsis_overflow(headless::clamp_lines(zazi::div(), 3)).child(*md));
  const std::int64_t thread_id = message.thread_id, message_id = message.id;
  tovana_ui::Button copy = button_with_tooltip(tovana_ui::icon_button_with_icon("CopyMessage", tabler_icons::TablerIcon::Copy), "Copy");
  copy->base.interactivity.on_click([md](const zazi::ClickEvent&, zazi::Window& window, zazi::App& a) {
    copy_markdown_to_clipboard(a, md);
    window.stop_propagation();
  });
  tovana_ui::Button remove = button_with_tooltip(
      tovana_ui::icon_button_with_icon("DeleteBookmarkedMessage", tabler_icons::TablerIcon::Trash), "Delete bookmark");
  remove->role = radix_themes::ColorRole::Ruby;
  remove->base.interactivity.on_click([weak = state.downgrade(), thread_id, message_id](const zazi::ClickEvent&, zazi::Window&,
                                                                                       zazi::App& a) {
    if (auto s = weak.upgrade()) delete_bookmarked_message(a, *s, thread_id, message_id);
  });
  const float gap = space[1];
  return std::move(row).child(zazi::div()
                                  .style([gap](StyleRefinement& s) {
                                    s.display = zazi::Display::Flex;
                                    s.flex_direction = zazi::FlexDirection::Row;
                                    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
                                  })
                                  .child(zazi::component(std::move(copy)))
                                  .child(zazi::component(std::move(remove))));
}

zazi::Entity<tovana_ui::DrawerContent> open_bookmarks_drawer(zazi::App& app, const zazi::Entity<AIChatWindowState>& state) {
  const zazi::WeakEntity<AIChatWindowState> weak = state.downgrade();
  return open_chat_drawer(app, [weak](const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer, zazi::Window&, zazi::App& a) {
    zazi::Div list = zazi::div().style([&](StyleRefinement& s) {
      s = tovana_ui::xstyle_drawer_p(a);
      s.display = zazi::Display::Flex;
      s.flex_direction = zazi::FlexDirection::Column;
      s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
    });
    if (auto s = weak.upgrade()) {
      for (const auto& m : s->read(a).bookmarked_message_vec_entity.read(a)) list = std::move(list).child(message_bookmark(m.read(a), a, *s));
    }
    return zazi::into_element(zazi::div()
                                  .style([](StyleRefinement& s) {
                                    s.display = zazi::Display::Flex;
                                    s.flex_direction = zazi::FlexDirection::Column;
                                    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
                                  })
                                  .child(drawer_title_row(a, "Bookmarked messages", drawer))
                                  .child(std::move(list)));
  });
}

}  // namespace tovana_ai_chat
