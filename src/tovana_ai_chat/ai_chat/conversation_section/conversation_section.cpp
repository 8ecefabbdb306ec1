/*
 * Lays out an open conversation as two absolutely positioned layers in one root: the thread
 * columns and, above them, the composer. The constructor function creates both child entities from
 * the same window state and makes the section redraw when the conversation or the syntax theme
 * notifies. Each render restyles the composer entity, turns its row count into a pixel reserve and
 * uses that as the bottom inset of the columns' layer. The composer layer itself spans the whole
 * root, so the reserve alone keeps the columns clear of the composer's rows.
 */
#include "tovana_ai_chat/ai_chat/conversation_section/conversation_section.h"

#include <algorithm>

#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/xtheme/theme.h"

namespace tovana_ai_chat {

geometry::Pixels composer_height_reserve(std::size_t rows) {
  // Zero rows are raised to one before the multiplication, so 0 and 1 both give 26 + 130 = 156,
  // while 3 rows give 78 + 130 = 208.
  return geometry::Pixels(static_cast<float>(std::max<std::size_t>(rows, 1)) * 26.0f + 130.0f);
}

zazi::Entity<ConversationSection> new_conversation_section(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                           const zazi::Entity<AppState>& app_state,
                                                           const zazi::Entity<tovana_ui::SyntaxThemeState>& syntax) {
  return app.new_entity<ConversationSection>([&](zazi::Context<ConversationSection>& cx) {
    ConversationSection s;
    // A weak handle, because a strong one stored inside the entity would keep it alive through
    // itself.
    s.self = cx.weak_entity();
    s.threads_section = new_threads_section(app, state, app_state);
    s.conversation_input_section = new_conversation_input_section(app, state, app_state);
    s.ai_chat_window_state = state;
    // Binds to the conversation entity the state holds at this moment. The callback copies
    // nothing; it only notifies, and render reads the current values through the state.
    s.subscriptions[0] = cx.observe(state.read(app).conversation, [](ConversationSection&, auto, auto& c) { c.notify(); });
    s.subscriptions[1] = cx.observe(syntax, [](ConversationSection&, auto, auto& c) { c.notify(); });
    return s;
  });
}

zazi::AnyElement ConversationSection::render(zazi::Window&, zazi::Context<ConversationSection>& cx) {
  const radix_themes::ThemeColorScale& gray = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(cx).radix.colors);
  const bool temporary = ai_chat_window_state.read(cx).conversation.read(cx).is_temporary;
  conversation_input_section.update(cx, [](ConversationInputSection& c, auto&) {
    // Starting from an empty refinement drops whatever an earlier render left, so only the padding
    // and size below apply.
    c.style = zazi::StyleRefinement{};
    c.style.padding.top = c.style.padding.bottom = zazi::DefiniteLength(geometry::Rems(0.75f));
    c.style.padding.left = c.style.padding.right = zazi::DefiniteLength(geometry::Rems(1.25f));
    // The whole slot the section keeps for it (it is laid out on its own there).
    c.style.size.width = c.style.size.height = geometry::fraction_length(1.0f);
  });
  const float reserve = composer_height_reserve(composer_rows(cx, ai_chat_window_state)).value;
  const zazi::StyleRefinement own = style;
  const zazi::Hsla page = gray.step(1);
  zazi::Div root = zazi::div().style([page, own](zazi::StyleRefinement& s) {
    s.background = zazi::Fill(page);
    // The caller's style goes in after the background, so it can replace the fill, but before the
    // minimum width, so it cannot lower the 32 rem floor.
    zazi::refine_style(s, own);
    s.min_size.width = geometry::Length(geometry::Rems(32.0f));
  });
  zazi::Div threads = zazi::div().style([reserve](zazi::StyleRefinement& s) {
    s.position = zazi::Position::Absolute;
    s.inset.top = s.inset.right = s.inset.left = geometry::Length(geometry::Pixels(0));
    // With 3 composer rows this layer stops 208 px above the root's bottom edge; another row moves
    // that edge up by 26 px.
    s.inset.bottom = geometry::Length(geometry::Pixels(reserve));
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
  });
  // The banner must be added before the threads: as first child of the flex column it takes its
  // own height at the top, and the threads get what remains.
  if (temporary) {
    const zazi::Hsla stripe = gray.step(2);
    const zazi::Hsla rule = gray.step(7);
    threads = std::move(threads).child(
        zazi::div()
            .style([stripe, rule](zazi::StyleRefinement& s) {
              s.size.width = geometry::fraction_length(1.0f);
              s.background = zazi::Fill(zazi::SlashPatternFill{stripe, 8.0f});
              s.border_widths.bottom = zazi::FixedLength(geometry::Pixels(1));
              s.border_color = rule;
              s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = zazi::DefiniteLength(geometry::Rems(0.5f));
              s.display = zazi::Display::Flex;
              s.flex_direction = zazi::FlexDirection::Column;
              s.align_items = zazi::AlignItems::Center;
            })
            .child(zazi::div()
                       .style([](zazi::StyleRefinement& s) {
                         s.display = zazi::Display::Flex;
                         s.flex_direction = zazi::FlexDirection::Row;
                         s.align_items = zazi::AlignItems::Center;
                         s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(0.5f));
                       })
                       .child(tabler_icons::tabler_icon(tabler_icons::TablerIcon::GhostFilled))
                       .child("Temporary conversation will not be saved.")));
  }
  threads = std::move(threads).child(zazi::div()
                                         .style([](zazi::StyleRefinement& s) {
                                           s.flex_grow = 1.0f;
                                           // Without a zero minimum, flexbox would not shrink this
                                           // child below its content's height, and long threads
                                           // would push past the reserved bottom edge.
                                           s.min_size.height = geometry::Length(geometry::Pixels(0));
                                         })
                                         .child(threads_section));
  zazi::Div composer = zazi::div().style([](zazi::StyleRefinement& s) {
    s.position = zazi::Position::Absolute;
    s.inset.top = s.inset.right = s.inset.bottom = s.inset.left = geometry::Length(geometry::Pixels(0));
  });
  // The composer draws again only when what it reads changed: a scrolled thread replays it.
  zazi::StyleRefinement full;
  full.size.width = full.size.height = geometry::fraction_length(1.0f);
  composer = std::move(composer).child(zazi::AnyView::cached(conversation_input_section, std::move(full)).into_element());
  // Child order sets the stacking: the composer comes second so that it paints over the columns.
  root = std::move(root).child(std::move(threads)).child(std::move(composer));
  return zazi::into_element(std::move(root));
}

}  // namespace tovana_ai_chat
