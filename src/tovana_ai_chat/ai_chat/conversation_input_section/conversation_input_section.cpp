/*
 * Builds the composer's element tree anew at each frame and routes its two ways of sending, the
 * Send button's click and the Send key action, into conversation_input_send. The section keeps
 * handles to the window state, the app state, the shared text area and its own model select, and
 * reads threads, files and animators through them while rendering. render wraps the finished card
 * in the width, border and top animators in turn, so each moves or decorates what the previous one
 * produced. The constructor function must run after the window state has received its text area.
 */
#include "tovana_ai_chat/ai_chat/conversation_input_section/conversation_input_section.h"

#include "radix_themes/theme.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/conversation/send_conversation_threads_message.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "xstd/fatal.h"
#include "zazi/elements/component.h"
#include "zazi/window/window_focus.h"

namespace tovana_ai_chat {

namespace {

using zazi::StyleRefinement;

// Sets only the row's own fields and the same gap on both axes, so a caller can add further style
// after it, as the actions row does with its width and justification.
void flex_row_centred(StyleRefinement& s, float gap_rem) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(gap_rem));
}

// Left of Send: for a single thread its model, settings and reasoning (several threads have them
// in their columns), then quick prompts and web search.
zazi::Div actions_section(ConversationInputSection& view, zazi::Context<ConversationInputSection>& cx) {
  zazi::Div actions = zazi::div().style([](StyleRefinement& s) { flex_row_centred(s, 0.5f); });
  // Held by value, so the reference to the first thread taken below stays good while cx goes into
  // the calls that build the controls.
  const zazi::EntityList<Thread> threads =
      view.ai_chat_window_state.read(cx).conversation.read(cx).thread_vec_entity.read(cx);
  // Exactly one: an empty list skips this block just as two threads do, and the row then holds
  // only the quick prompts and web search.
  if (threads.size() == 1) {
    const zazi::Entity<Thread>& thread = threads.front();
    // The select is created once with the section and outlives a change of conversation, so it is
    // pointed at the current thread at each frame before being drawn. Without this it would keep
    // the thread id it was given last.
    provider_model_select_set_thread_id(cx, view.provider_model_select, thread.read(cx).id);
    actions = std::move(actions)
                  .child(view.provider_model_select)
                  .child(thread_settings_popper(cx, view.ai_chat_window_state, view.app_state, thread))
                  .child(thread_reasoning_button(cx, view.ai_chat_window_state, view.app_state, thread));
  }
  return std::move(actions)
      .child(quick_prompt_button_popper(cx, view.prompt_vec_entity, view.message_text_area))
      .child(web_search_button(cx, view.ai_chat_window_state));
}

tovana_ui::Button send_button(const zazi::Entity<AIChatWindowState>& state, const zazi::Entity<AppState>& app_state) {
  tovana_ui::Button send = button_with_tab_index(button_with_tooltip(tovana_ui::button_new("Send"), "Send"), kComposerTabIndex);
  send->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::ArrowNarrowUp)));
  // The handler holds weak handles, so the button keeps neither state alive. Both must upgrade for
  // a send; if one is gone the click does nothing.
  send->base.interactivity.on_click([weak_state = state.downgrade(), weak_app_state = app_state.downgrade()](
                                        const zazi::ClickEvent&, zazi::Window& window, zazi::App& app) {
    auto s = weak_state.upgrade();
    auto a = weak_app_state.upgrade();
    if (s && a) conversation_input_send(window, app, *s, *a);
  });
  return send;
}

}  // namespace

zazi::Entity<ConversationInputSection> new_conversation_input_section(zazi::App& app,
                                                                      const zazi::Entity<AIChatWindowState>& state,
                                                                      const zazi::Entity<AppState>& app_state) {
  const std::optional<zazi::Entity<tovana_ui::TextArea>> area = state.read(app).message_text_area;
  // A missing text area ends here with a message, which is what allows the plain dereference when
  // the field is filled below.
  if (!area) xstd::fatal("the conversation composer needs the window's text area");
  return app.new_entity<ConversationInputSection>([&](zazi::Context<ConversationInputSection>& cx) {
    ConversationInputSection s;
    // Weak because the section would otherwise own itself and never be released. The key action
    // handler in render gets at the view through this handle.
    s.self = cx.weak_entity();
    s.message_text_area = *area;
    s.provider_model_select = new_provider_model_select(cx, state, app_state);
    s.prompt_vec_entity = app_state.read(cx).prompt_vec_entity;
    s.ai_chat_window_state = state;
    s.app_state = app_state;
    // The quick prompt menu is built from the prompts at each frame.
    s.subscriptions.push_back(cx.observe(s.prompt_vec_entity.entity(), [](ConversationInputSection&, auto,
                                                                           zazi::Context<ConversationInputSection>& c) {
      XLOG_DEBUG("zazi::entity::propagate_notify_entity",
                 "notify_entity=" + std::string(xstd::type_name<zazi::EntityList<Prompt>>()) +
                     ", entity=" + std::string(xstd::type_name<ConversationInputSection>()));
      // Marks the section for redrawing when the prompt list changes. The subscription is stored
      // in the section, so the observation lasts as long as the section does.
      c.notify();
    }));
    return s;
  });
}

void conversation_input_send(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                             const zazi::Entity<AppState>& app_state) {
  const zazi::VecEntity<ai::ProviderModelItem> models = app_state.read(app).provider_model_vec_entity;
  // A send that reports false returns early and leaves the focus where it was.
  if (!send_conversation_message(app, state, models)) return;
  const std::optional<zazi::Entity<tovana_ui::TextArea>> area = state.read(app).message_text_area;
  if (!area) return;
  // After the click's own focus change.
  zazi::FocusHandle focus = tovana_ui::kit_text_area_focus_handle(area->read(app));
  // The closure carries its own copy of the focus handle, so it needs neither the text area nor
  // the window state when it runs later.
  window.defer(app, [focus](zazi::Window& w, zazi::App&) { zazi::window_focus(w, focus.id()); });
}

zazi::AnyElement ConversationInputSection::render(zazi::Window& window, zazi::Context<ConversationInputSection>& cx) {
  configure_composer_text_area(cx, message_text_area);
  // The row count feeds composer_card_height, and the result is set as the card's fixed height
  // further down. A control added to the card has to be accounted for there too, or the contents
  // will not fit the height.
  const std::size_t rows = composer_rows(cx, ai_chat_window_state);
  const auto& theme = tovana_ui::kit_theme_of(cx);
  const float side = tovana_ui::kit_space_scale(theme)[1];
  const zazi::Hsla page = radix_themes::theme_gray_scale(theme.radix.colors).step(1);
  const float height = composer_card_height(rows);
  const AIChatWindowState& state = ai_chat_window_state.read(cx);
  const zazi::VecEntity<FilePath> files = state.transient_conversation.read(cx).file_path_vec_entity;
  // A copy of the three entity handles, so the animator updates below do not lean on the state
  // reference, which is last used here.
  const ConversationInputAnimator animator = state.conversation_input_animator.read(cx);

  zazi::Div actions_row = zazi::div()
                              .style([](StyleRefinement& s) {
                                s.size.width = geometry::fraction_length(1.0f);
                                flex_row_centred(s, 1.0f);
                                // With two children, this puts the actions at the left edge and
                                // Send at the right.
                                s.justify_content = zazi::AlignContent::SpaceBetween;
                              })
                              .child(actions_section(*this, cx))
                              .child(zazi::component(send_button(ai_chat_window_state, app_state)));
  zazi::Div inner = composer_inner_card(cx)
                        .child(render_attachment_section(window, cx, ai_chat_window_state, kComposerTabIndex, files))
                        .child(message_text_area)
                        .child(std::move(actions_row));
  // The key context and the action handler sit on an ancestor of the text area, so the Send action
  // reaches this handler while the text area has the focus.
  zazi::Div card = zazi::div()
                       .key_context("ConversationInput")
                       .on_action<conversation_input::Send>(
                           [weak = self](const conversation_input::Send&, zazi::Window& w, zazi::App& app) {
                             auto view = weak.upgrade();
                             if (!view) return;
                             // The states are read from the view when the action fires, not
                             // captured when the frame was built.
                             const ConversationInputSection& v = view->read(app);
                             conversation_input_send(w, app, v.ai_chat_window_state, v.app_state);
                           })
                       .style([side, height](StyleRefinement& s) {
                         s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Pixels(side));
                         s.display = zazi::Display::Flex;
                         s.flex_direction = zazi::FlexDirection::Column;
                         s.align_items = zazi::AlignItems::Center;
                         s.justify_content = zazi::AlignContent::Center;
                         s.size.height = geometry::Length(geometry::Pixels(height));
                       })
                       .child(std::move(inner));

  // Innermost first: each animator's element holds the one drawn before it.
  zazi::AnyElement width = animator.width.update(cx, [&](ConversationInputWidthAnimator& a, auto& acx) {
    // The animator entity lasts from frame to frame and holds the progress, while the element is
    // new each time and is moved in. It must therefore be set before each render call, here and
    // for the two animators below.
    a.set_element(std::move(card));
    return a.render(window, acx);
  });
  zazi::Div line = zazi::div()
                       .style([page](StyleRefinement& s) {
                         // Full width, so that the border animator works on a box spanning the
                         // page and not just the card, which stays centred inside it.
                         s.size.width = geometry::fraction_length(1.0f);
                         s.background = zazi::Fill(page);
                         s.display = zazi::Display::Flex;
                         s.flex_direction = zazi::FlexDirection::Column;
                         s.align_items = zazi::AlignItems::Center;
                         s.justify_content = zazi::AlignContent::Center;
                       })
                       .child(std::move(width));
  zazi::AnyElement border = animator.border.update(cx, [&](ConversationInputBorderAnimator& a, auto& acx) {
    a.set_element(std::move(line));
    return a.render(window, acx);
  });
  // Its fill runs from the composer's top to the page's bottom, over the messages behind it.
  zazi::Div placed = zazi::div()
                         .style([page](StyleRefinement& s) {
                           s.display = zazi::Display::Flex;
                           s.flex_direction = zazi::FlexDirection::Column;
                           s.align_items = zazi::AlignItems::Center;
                           // Keeps the composer at the top edge of this box, so the offset the top
                           // animator applies is the composer's own top. For a page 592 pixels
                           // high and a card of 156, it runs from (592 - 156) / 2 = 218 to 592 -
                           // 156 = 436.
                           s.justify_content = zazi::AlignContent::FlexStart;
                           s.background = zazi::Fill(page);
                         })
                         .child(std::move(border));
  zazi::AnyElement top = animator.top.update(cx, [&](ConversationInputTopAnimator& a, auto& acx) {
    a.set_element(std::move(placed));
    return a.render(window, acx);
  });
  const StyleRefinement own = style;
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId("ConversationInputSection"))
                                .style([own](StyleRefinement& s) {
                                  s.position = zazi::Position::Absolute;
                                  s.inset.top = s.inset.right = s.inset.bottom = s.inset.left = geometry::Length(geometry::Pixels(0));
                                  // Clips the part of the filled box that reaches past the page
                                  // while it is shifted down.
                                  s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
                                  // Applied last, so fields set in the section's own style win
                                  // over the defaults above.
                                  zazi::refine_style(s, own);
                                })
                                .child(std::move(top)));
}

}  // namespace tovana_ai_chat
