/*
 * Builds the chat window's title bar from the window state on each render: a left group that
 * starts or reveals conversations, and a right group whose buttons depend on what is open. The
 * open conversation's id is looked at first and the content tab only when that id is 0, so the
 * thread and delete buttons follow the conversation whatever tab is showing. Click handlers and
 * popup builders run after the render, so they carry weak handles and copied ids, and do nothing
 * once the state they point to is gone. The actual work is left to shared operations that take the
 * upgraded state.
 */
#include "tovana_ai_chat/ai_chat/ai_chat_title_bar/ai_chat_title_bar.h"

#include "headless/components/popper/popper_root.h"
#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "title_bar/title_bar.h"
#include "tovana_ai_chat/ai_chat/ai_chat_content/ai_chat_content.h"
#include "tovana_ai_chat/ai_chat/ai_chat_sidebar/ai_chat_sidebar.h"
#include "tovana_ai_chat/ai_chat/bookmarks/bookmarks_drawer.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xmodels/message/bookmark_count_label.h"
#include "tovana_ui/components/toggle_buttons.h"
#include "tovana_ui/xtheme/theme.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

namespace {
using tabler_icons::TablerIcon;
using tovana_ui::Button;
using zazi::StyleRefinement;

// Common base of the bar's icon buttons: the preset gets the icon as its child, then a tooltip and
// tab index 0. The tooltip text is wrapped as static, so pass a literal or other text that lives
// as long as the program; a label built at run time has to be set afterwards, as the bookmark
// button does.
Button bar_button(std::string_view id, TablerIcon icon, const char* tooltip) {
  Button b = icon_button_preset(id);
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(icon)));
  return button_with_tab_index(button_with_tooltip(std::move(b), xstd::SharedString::from_static(tooltip)), 0);
}

zazi::Div group_row() {
  return zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(0.5f));
  });
}
}  // namespace

// Walks the models in list order and stops at the first enabled one, so the order decides which
// model a new thread gets. Both ids come from that same entry, or both are empty when the list is
// empty or has nothing enabled; callers never see just one of them.
std::pair<std::optional<xstd::SharedString>, std::optional<xstd::SharedString>> first_enabled_model(
    const zazi::App& app, const zazi::VecEntity<ai::ProviderModelItem>& models) {
  for (const auto& e : models.read(app)) {
    const ai::ProviderModelItem& m = e.read(app);
    if (ai::model_is_enabled(m.model())) return {ai::provider_id(m.provider()), ai::model_id(m.model())};
  }
  return {std::nullopt, std::nullopt};
}

zazi::AnyElement AIChatTitleBar::render(zazi::Window&, zazi::Context<AIChatTitleBar>& cx) {
  const AIChatWindowState& w = state.read(cx);
  const auto& gray = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(cx).radix.colors);
  // Weak handles for the closures below: a strong one stored in a handler would keep the state
  // alive for as long as the element holds that handler.
  const zazi::WeakEntity<AIChatWindowState> weak = state.downgrade();
  const zazi::WeakEntity<AppState> weak_app = app_state.downgrade();

  Button sidebar = button_with_tab_index(tovana_ui::sidebar_toggle_button(w.sidebar_animator), 0);
  Button fresh = bar_button("NewConversation", TablerIcon::SquareRoundedPlus, "New conversation");
  fresh->base.interactivity.on_click([weak](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    auto s = weak.upgrade();
    if (!s) return;
    // Temporary conversations go first and the composer animators are reset before the content
    // switches to tab 1, the tab on which the right group offers to create a conversation together
    // with its threads.
    delete_temporary_conversations(a, *s);
    reset_composer_animators(a, *s);
    set_content_tab(a, *s, 1);
  });
  zazi::Div left = group_row()
                       .child(zazi::component(std::move(sidebar)))
                       .child(zazi::component(std::move(fresh)))
                       .child(zazi::div()
                                  .style([](StyleRefinement& s) {
                                    auto& t = radix_themes::text_of(s);
                                    t.white_space = zazi::WhiteSpace::Nowrap;
                                    t.font_size = geometry::FixedLength(geometry::Rems(1.125f));
                                    t.font_weight = zazi::FontWeight{500.0f};
                                    s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
                                  })
                                  .child("Tovana AI Chat"));

  zazi::Div right = group_row();
  const Conversation& open = w.conversation.read(cx);
  const int tab = w.content_tab.read(cx).tab;
  // Id 0 stands for no open conversation. Three cases follow: an id other than 0 gives the new
  // thread and delete buttons, id 0 on tab 1 gives a button that creates the conversation too, and
  // id 0 on another tab gives neither.
  if (open.id != 0) {
    auto [provider_id, model_id] = first_enabled_model(cx, app_state.read(cx).provider_model_vec_entity);
    Button create = bar_button("CreateThread", TablerIcon::MessagePlus, "New thread");
    // Three threads is the limit here: with two the button still works, and once the third is in
    // the list the next render disables it.
    create->base.disabled = open.thread_vec_entity.len(cx) >= 3;
    const std::int64_t conversation_id = open.id;
    // The conversation and model ids are copied at render, so a click acts on the conversation
    // this bar was drawn for. With no enabled model the two model ids are passed on empty.
    create->base.interactivity.on_click([weak, conversation_id, provider_id, model_id](const zazi::ClickEvent&,
                                                                                     zazi::Window& window, zazi::App& a) {
      window.stop_propagation();
      if (auto s = weak.upgrade()) std::move(create_thread(a, *s, conversation_id, provider_id, model_id)).detach();
    });
    Button remove = bar_button("DeleteConversation", TablerIcon::Trash, "Delete conversation");
    remove->role = radix_themes::ColorRole::Ruby;
    remove = tovana_ui::button_with_style_modifier(std::move(remove), &tovana_ui::margin_right_half_rem_style);
    // Each child call consumes the row and returns it, so the result has to be assigned back
    // before the next addition. The order of these calls is the left-to-right order on screen.
    right = std::move(right).child(zazi::component(std::move(create)));
    // The delete button becomes the trigger of a dialog whose content is built by the callback on
    // demand; an empty result means there is no state left to build it for.
    right = std::move(right).child(dialog_popper_root("DeleteConversation", std::move(remove),
                                                      [weak, conversation_id](zazi::Window&, zazi::App& a) {
                                                        std::optional<zazi::Entity<tovana_ui::DialogContent>> out;
                                                        if (auto s = weak.upgrade()) out = open_delete_conversation_dialog(a, *s, conversation_id);
                                                        return out;
                                                      }));
  } else if (tab == 1) {
    Button create = bar_button("CreateConversationAndThreads", TablerIcon::MessagePlus, "New thread");
    create->base.interactivity.on_click([weak](const zazi::ClickEvent&, zazi::Window& window, zazi::App& a) {
      window.stop_propagation();
      // No conversation exists yet, so this creates one along with two threads, where the branch
      // above adds a single thread to an existing one.
      if (auto s = weak.upgrade()) create_conversation_with_threads(a, *s, 2);
    });
    right = std::move(right).child(zazi::component(std::move(create)));
  }

  // Each bookmarked message is read, so a change of one draws the bar again.
  std::size_t bookmarks = 0;
  for (const auto& m : w.bookmarked_message_vec_entity.read(cx)) {
    (void)m.read(cx);
    ++bookmarks;
  }
  Button bookmark = bar_button("MessageBookmarkButton", TablerIcon::Bookmark, "");
  // The label depends on the count, so it is an owned string set over the tooltip bar_button gave.
  bookmark = button_with_tooltip(std::move(bookmark), xstd::SharedString(bookmark_count_label(bookmarks)));
  bookmark->base.disabled = bookmarks == 0;
  // With no bookmarks the disabled button is added bare, without a drawer root; from one bookmark
  // on it becomes the drawer's trigger.
  if (bookmarks == 0) {
    right = std::move(right).child(zazi::component(std::move(bookmark)));
  } else {
    right = std::move(right).child(drawer_popper_root("MessageBookmarkButtonDrawerRoot", std::move(bookmark),
                                                      [weak](zazi::Window&, zazi::App& a) {
                                                        std::optional<zazi::Entity<tovana_ui::DrawerContent>> out;
                                                        if (auto s = weak.upgrade()) out = open_bookmarks_drawer(a, *s);
                                                        return out;
                                                      }));
  }
  right = std::move(right).child(zazi::component(button_with_tab_index(tovana_ui::theme_mode_toggle_button(cx, theme_state), 0)));
  Button settings = bar_button("Settings", TablerIcon::Settings, "Settings");
  settings->base.interactivity.on_click([weak_app](const zazi::ClickEvent&, zazi::Window& window, zazi::App& a) {
    window.stop_propagation();
    if (auto s = weak_app.upgrade()) open_settings(a, *s);
  });
  right = std::move(right).child(zazi::component(std::move(settings)));

  // Plain values are taken out of the state and theme here because the style closure below
  // captures by copy.
  const float height = w.title_bar_height;
  const zazi::Hsla fill = gray.step(2), rule = gray.step(7);
  return zazi::component(title_bar::title_bar_new()
                             .style([=](StyleRefinement& s) {
                               // The whole slot the window keeps for it (it is laid out on its own there).
                               s.size.width = geometry::fraction_length(1.0f);
                               s.size.height = geometry::Length(geometry::Pixels(height));
                               s.background = zazi::Fill(fill);
                               s.border_widths.bottom = zazi::FixedLength(geometry::Pixels(1));
                               s.border_color = rule;
                               radix_themes::set_shadows(
                                   s, {radix_themes::box_shadow(1.0f, 2.0f, 0.0f, zazi::Hsla{0.0f, 0.0f, 0.0f, 0.05f}, false)});
                             })
                             .child(zazi::div()
                                        .style([](StyleRefinement& s) {
                                          s.display = zazi::Display::Flex;
                                          s.flex_direction = zazi::FlexDirection::Row;
                                          s.align_items = zazi::AlignItems::Center;
                                          s.size.width = geometry::fraction_length(1.0f);
                                          // Puts the free width between the two groups, which
                                          // keeps them at opposite edges however many buttons the
                                          // right one holds.
                                          s.justify_content = zazi::AlignContent::SpaceBetween;
                                          s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
                                        })
                                        .child(std::move(left))
                                        .child(std::move(right))));
}

}  // namespace tovana_ai_chat
