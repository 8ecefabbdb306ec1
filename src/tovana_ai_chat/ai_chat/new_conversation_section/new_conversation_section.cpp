/*
 * Builds the page in two nested views that are redrawn from shared state. The outer view draws the
 * heading and pushes padding and width into the inner view's style before drawing it; the inner
 * view lays out the composer card and wires its Send. Both derive their geometry from the same row
 * count of the text area, so heading and card move together as the text grows. The button and the
 * key action end in one send function, which starts the conversation and then gives the focus
 * back. The window state must already hold its text area when the views are created.
 */
#include "tovana_ai_chat/ai_chat/new_conversation_section/new_conversation_section.h"

#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xapp/send_actions.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"
#include "zazi/window/window_focus.h"

namespace tovana_ai_chat {

namespace {

using geometry::Pixels;
using geometry::Rems;
using zazi::StyleRefinement;

const radix_themes::ThemeColorScale& gray_of(const zazi::App& app) {
  return radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors);
}

// Steps count from 1, so step 4 reads index 3 of the scale. Step 0 must not be passed: the
// unsigned subtraction would wrap to a huge index.
float space_step(const zazi::App& app, std::size_t step) {
  return tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app))[step - 1];
}

// Sets all four insets to zero, so a caller that wants another inset must set it after this call.
void fill_parent(StyleRefinement& s) {
  s.position = zazi::Position::Absolute;
  s.inset.top = s.inset.right = s.inset.bottom = s.inset.left = geometry::Length(Pixels(0));
}

// In a column, align_items centres the children horizontally and justify_content centres them
// vertically. No size, gap or padding is touched, so callers can set those before or after.
void centred_column(StyleRefinement& s) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Column;
  s.align_items = zazi::AlignItems::Center;
  s.align_content = zazi::AlignContent::Center;
  s.justify_content = zazi::AlignContent::Center;
}

// An input method's "enter" ends its composition; it does not send.
bool composing(const zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& area) {
  // A marked range is the text an input method has put in but not yet committed; while there is
  // one, "enter" belongs to the composition.
  return tovana_ui::kit_text_area_state(area.read(app))->marked_range.has_value();
}

}  // namespace

void new_conversation_send(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                           const zazi::Entity<AppState>& app_state, bool from_enter) {
  // Copies the handle out of the state before start_conversation runs, so the focus code below
  // does not depend on what that call does to the state.
  const std::optional<zazi::Entity<tovana_ui::TextArea>> area = state.read(app).message_text_area;
  if (from_enter && area && composing(app, *area)) return;
  // A blank message, or else a missing model, is refused in this call with a toast and the text is
  // kept. Nothing is returned to tell that apart from a started creation, so the focus goes back
  // to the text area in both cases.
  start_conversation(app, state, app_state.read(app).provider_model_vec_entity);
  if (!area) return;
  // The Send button took the focus with its press; typing goes on in the text area.
  zazi::FocusHandle focus = tovana_ui::kit_text_area_focus_handle(area->read(app));
  // The closure holds its own copy of the focus handle, since it runs after this function has
  // returned.
  window.defer(app, [focus](zazi::Window& w, zazi::App&) { zazi::window_focus(w, focus.id()); });
}

zazi::Entity<NewConversationInputSection> create_new_conversation_input_section(zazi::App& app,
                                                                                const zazi::Entity<AIChatWindowState>& state,
                                                                                const zazi::Entity<AppState>& app_state) {
  const std::optional<zazi::Entity<tovana_ui::TextArea>> area = state.read(app).message_text_area;
  // The view stores a plain handle, not an optional, so a missing text area has to stop here
  // rather than surface later in render.
  if (!area) xstd::fatal("the new-conversation composer needs the window's text area");
  const zazi::Entity<zazi::EntityList<Prompt>> prompts = app_state.read(app).prompt_vec_entity.entity();
  return app.new_entity<NewConversationInputSection>([&](zazi::Context<NewConversationInputSection>& cx) {
    // Aggregate initialisation follows the field order of the struct: style, subscriptions, text
    // area, state, app state. Reordering the fields means reordering this list. The style stays
    // empty until the page fills it in its render.
    NewConversationInputSection v{{}, {}, *area, state, app_state};
    // A prompt added or edited elsewhere is offered at the menu's next opening.
    v.subscriptions.push_back(cx.observe(prompts, [](NewConversationInputSection&, auto, zazi::Context<NewConversationInputSection>& c) {
      XLOG_DEBUG("zazi::entity::propagate_notify_entity",
                 "notify_entity=" + std::string(xstd::type_name<zazi::EntityList<Prompt>>()) +
                     ", entity=" + std::string(xstd::type_name<NewConversationInputSection>()));
      c.notify();
    }));
    // Lets the model pill follow a provider whose model list arrives late: the next frame shows
    // the model's name even if the pointer never entered the window.
    redraw_on_provider_change(cx, app_state, v.subscriptions);
    return v;
  });
}

zazi::Entity<NewConversationSection> create_new_conversation_section(zazi::App& app,
                                                                     const zazi::Entity<AIChatWindowState>& state,
                                                                     const zazi::Entity<AppState>& app_state) {
  // The inner view is made once and kept by the page, so redrawing the page reuses the same
  // composer view with its subscriptions.
  zazi::Entity<NewConversationInputSection> input = create_new_conversation_input_section(app, state, app_state);
  return app.new_entity<NewConversationSection>([&](auto&) { return NewConversationSection{{}, input, state}; });
}

zazi::AnyElement NewConversationSection::render(zazi::Window&, zazi::Context<NewConversationSection>& cx) {
  // Has to come before the inner view renders, because that render copies its style and applies it
  // last, over its own defaults.
  new_conversation_input_section.update(cx, [](NewConversationInputSection& v, auto&) {
    v.style.padding.top = v.style.padding.bottom = zazi::DefiniteLength(Rems(0.75f));
    v.style.padding.left = v.style.padding.right = zazi::DefiniteLength(Rems(1.25f));
    v.style.size.width = geometry::fraction_length(1.0f);
  });
  // With three rows the gap is 26 * 3 + 146 = 224, against a card height of 208; one row gives 172
  // against 156.
  const std::size_t rows = composer_rows(cx, state);
  // The card's height and 16 px: the heading stays just above the card as it grows.
  const float gap = 26.0f * static_cast<float>(rows) + 146.0f;
  const auto& gray = gray_of(cx);
  const zazi::Hsla page = gray.step(1), text = gray.step(12),
                   rule = color::hsla_opacity(gray.step(7), gray.step(7).a * 0.5f);
  const float side = space_step(cx, 4);
  zazi::Div heading = zazi::div()
                          .style([=](StyleRefinement& s) {
                            fill_parent(s);
                            centred_column(s);
                            // The gap lies between the heading and the empty child after it. With
                            // a single child there would be no gap, and the heading would sit in
                            // the middle, behind the card.
                            s.gap.width = s.gap.height = zazi::DefiniteLength(Pixels(gap));
                            auto& t = radix_themes::text_of(s);
                            t.font_family = xstd::SharedString("IBM Plex Serif");
                            t.font_size = geometry::FixedLength(Rems(2.0f));
                            // Keeps the heading on one line in a narrow window, so its height does
                            // not change with the width.
                            t.white_space = zazi::WhiteSpace::Nowrap;
                          })
                          .child(zazi::div()
                                     .style([=](StyleRefinement& s) {
                                       // The column takes the width of its text plus the side
                                       // padding, so the bottom border is a short rule under the
                                       // words and not a line across the page.
                                       centred_column(s);
                                       s.padding.left = s.padding.right = zazi::DefiniteLength(Pixels(side));
                                       s.border_widths.bottom = zazi::FixedLength(Pixels(1));
                                       s.border_color = rule;
                                     })
                                     .child("What can I help with?"))
                          .child("");
  const StyleRefinement own = style;
  // The heading and the composer both fill the page and overlap. The composer comes second, so it
  // is drawn over the heading.
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId("NewConversationSection"))
                                .style([&](StyleRefinement& s) {
                                  s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
                                  s.background = zazi::Fill(page);
                                  radix_themes::text_of(s).color = text;
                                  // Applied last so that values set on the view from outside win
                                  // over the ones above.
                                  zazi::refine_style(s, own);
                                })
                                .child(std::move(heading))
                                .child(new_conversation_input_section));
}

zazi::AnyElement NewConversationInputSection::render(zazi::Window& window, zazi::Context<NewConversationInputSection>& cx) {
  configure_composer_text_area(cx, message_text_area);
  const AIChatWindowState& w = state.read(cx);
  const std::size_t rows = composer_rows(cx, state);
  // The distance from the window's bottom to the card's bottom. For a 640 px window, a 48 px title
  // bar and one row (card 156 px) it is (640 - 48 - 156) / 2 = 218.
  const float bottom = input_centering_offset(window.viewport_size().height.value, w.title_bar_height, rows);
  // Grows by 26 px a row and stops at five: 156 for one row, 260 for five or more.
  const float card_height = composer_card_height(rows);
  const float card_padding = space_step(cx, 2);
  // The text is laid out after this render: when its rows changed, the card follows on the next
  // frame.
  window.on_next_frame([weak_self = cx.weak_entity(), weak_state = state.downgrade(), rows](zazi::Window&, zazi::App& a) {
    auto self = weak_self.upgrade();
    auto s = weak_state.upgrade();
    if (self && s && composer_rows(a, *s) != rows) a.notify(self->entity_id());
  });
  // The same gray step as the page's background, so the padding around the inner card does not
  // stand out from the page.
  const zazi::Hsla fill = gray_of(cx).step(1);

  zazi::Div top_row = zazi::div()
                          .style([](StyleRefinement& s) {
                            s.display = zazi::Display::Flex;
                            s.flex_direction = zazi::FlexDirection::Row;
                            s.size.width = geometry::fraction_length(1.0f);
                            s.gap.width = s.gap.height = zazi::DefiniteLength(Rems(0.5f));
                          })
                          .child(private_conversation_button(cx, state))
                          .child(render_attachment_section(window, cx, state, kComposerTabIndex,
                                                           w.transient_conversation.read(cx).file_path_vec_entity));

  zazi::Div controls = zazi::div()
                           .style([gap = space_step(cx, 2)](StyleRefinement& s) {
                             s.display = zazi::Display::Flex;
                             s.flex_direction = zazi::FlexDirection::Row;
                             s.align_items = zazi::AlignItems::Center;
                             s.gap.width = s.gap.height = zazi::DefiniteLength(Pixels(gap));
                           })
                           .child(new_conversation_provider_model_select(cx, state, app_state))
                           .child(transient_thread_settings_popper(cx, state, app_state))
                           .child(new_conversation_reasoning_button(cx, state, app_state))
                           .child(quick_prompt_button_popper(cx, app_state.read(cx).prompt_vec_entity, message_text_area))
                           .child(web_search_button(cx, state));

  // The tests find the button by the id "Send", so changing this string breaks them.
  tovana_ui::Button send = tovana_ui::button_new("Send");
  send->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::ArrowNarrowUp)));
  send = button_with_tab_index(button_with_tooltip(std::move(send), xstd::SharedString::from_static("Send")), kComposerTabIndex);
  const zazi::WeakEntity<AIChatWindowState> weak_state = state.downgrade();
  const zazi::WeakEntity<AppState> weak_app_state = app_state.downgrade();
  // The click does nothing once either entity is gone. It passes false for from_enter, so a click
  // sends even while an input method is composing.
  send->base.interactivity.on_click([weak_state, weak_app_state](const zazi::ClickEvent&, zazi::Window& win, zazi::App& a) {
    auto s = weak_state.upgrade();
    auto as = weak_app_state.upgrade();
    if (s && as) new_conversation_send(win, a, *s, *as, false);
  });

  zazi::Div actions = zazi::div()
                          .style([](StyleRefinement& s) {
                            // The row needs the full width for SpaceBetween to push the controls
                            // to the left edge and Send to the right.
                            s.size.width = geometry::fraction_length(1.0f);
                            s.display = zazi::Display::Flex;
                            s.flex_direction = zazi::FlexDirection::Row;
                            s.align_items = zazi::AlignItems::Center;
                            s.gap.width = s.gap.height = zazi::DefiniteLength(Rems(1.0f));
                            s.justify_content = zazi::AlignContent::SpaceBetween;
                          })
                          .child(std::move(controls))
                          .child(zazi::component(std::move(send)));

  zazi::Div card = zazi::div()
                       .with_id(zazi::ElementId("NewConversationInputCard"))
                       .style([=](StyleRefinement& s) {
                         // The card fills a narrow window and stops growing at 32 rem. Its height
                         // is fixed from the row count instead of following its content, which is
                         // what lets the bottom offset be worked out before layout.
                         s.size.width = geometry::fraction_length(1.0f);
                         s.max_size.width = geometry::Length(Rems(32.0f));
                         s.size.height = geometry::Length(Pixels(card_height));
                         centred_column(s);
                         s.padding.top = s.padding.right = s.padding.bottom = s.padding.left =
                             zazi::DefiniteLength(Pixels(card_padding));
                         s.background = zazi::Fill(fill);
                       })
                       .child(composer_inner_card(cx).child(std::move(top_row)).child(message_text_area).child(std::move(actions)));

  const zazi::WeakEntity<NewConversationInputSection> weak_self = cx.weak_entity();
  // Handles the Send action that "enter" raises while the text area inside this element has the
  // focus; shift-enter and ctrl-enter add a line instead.
  zazi::Div placed = zazi::div()
                         .key_context("NewConversationInput")
                         .on_action<new_conversation_input::Send>(
                             [weak_self](const new_conversation_input::Send&, zazi::Window& win, zazi::App& a) {
                               auto self = weak_self.upgrade();
                               if (!self) return;
                               // Both handles are copied out of the view first, because the send
                               // function takes the app as mutable while read only lends a
                               // reference into the view.
                               const zazi::Entity<AIChatWindowState> s = self->read(a).state;
                               const zazi::Entity<AppState> as = self->read(a).app_state;
                               new_conversation_send(win, a, s, as, true);
                             })
                         .style([bottom](StyleRefinement& s) {
                           s.display = zazi::Display::Flex;
                           s.flex_direction = zazi::FlexDirection::Column;
                           s.align_items = zazi::AlignItems::Center;
                           // Pushes the card to the lower edge of this box, which the bottom inset
                           // has raised; together they place the card.
                           s.justify_content = zazi::AlignContent::FlexEnd;
                           fill_parent(s);
                           // Must follow fill_parent, which resets this inset to zero and would
                           // drop the card to the bottom of the page.
                           s.inset.bottom = geometry::Length(Pixels(bottom));
                         })
                         .child(std::move(card));

  const StyleRefinement own = style;
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId("NewConversationSection"))
                                .style([&](StyleRefinement& s) {
                                  fill_parent(s);
                                  centred_column(s);
                                  s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
                                  // The padding and width the page set before this draw arrive
                                  // here and override the defaults above.
                                  zazi::refine_style(s, own);
                                })
                                .child(std::move(placed)));
}

}  // namespace tovana_ai_chat
