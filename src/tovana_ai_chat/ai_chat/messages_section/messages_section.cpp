/*
 * Draws the user and assistant messages of a thread, each with a row of action buttons, and builds
 * the edit drawer and delete dialog those buttons open. Both render methods derive markdown from a
 * message snapshot, push it into the message's RichText entity and hand the same value to the
 * action row for Copy and Speak. Handlers that change a message carry only ids and a weak handle
 * to the window state, which they upgrade at click time, so they change nothing once the state is
 * gone. The drawer reads the message anew by id when it opens, not from the snapshot that was
 * drawn.
 */
#include "tovana_ai_chat/ai_chat/messages_section/messages_section.h"

#include "headless/components/async_dots/async_dots.h"
#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/message/speak_message.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xmodels/content/copy_message_markdown.h"
#include "tovana_ai_chat/xmodels/message/message_edit_fields.h"
#include "tovana_ui/components/text_field.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"
#include "zazi/elements/group.h"
#include "zazi/platform/clipboard.h"

namespace tovana_ai_chat {

namespace {

// The level checks in UserMessage::render and the log calls they guard must name the same target,
// or a check would answer for a different one.
constexpr const char* kUserTarget = "tovana_ai_chat::ai_chat::messages_section::user_message";
constexpr const char* kAssistantTarget = "tovana_ai_chat::ai_chat::messages_section::assistant_message";
constexpr const char* kDeleteTarget = "tovana_ai_chat::ai_chat::messages_section::actions_section::xdelete_message_button";

using tabler_icons::TablerIcon;
using tovana_ui::Button;

// The step is a zero-based index into the theme's scale: message columns use entry 0 for their gap
// and the action row uses entry 1.
float space(const zazi::App& app, std::size_t step) { return tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(app))[step]; }

// The result depends on the role as well as the content. When it is empty, the text view keeps
// what it shows, Copy does nothing and the Speak button is left out.
std::optional<xstd::SharedString> markdown_of(const MessageSnapshot& m) { return copy_message_markdown(m.role, m.content); }

// Missing markdown leaves the view's present text in place instead of clearing it; an empty string
// that is present does replace it.
void show_markdown(zazi::App& app, const zazi::Entity<tovana_ui::RichText>& view, const std::optional<xstd::SharedString>& md) {
  if (md) tovana_ui::rich_text_set_markdown(app, view, *md);
}

// The tooltip is wrapped with from_static, so pass a string literal or another string that lives
// as long as the program.
Button icon_button(std::string_view id, TablerIcon icon, const char* tooltip) {
  return button_with_tooltip(tovana_ui::icon_button_with_icon(id, icon), xstd::SharedString::from_static(tooltip));
}

// The builder keeps two ids and a weak state handle, so an open dialog neither prolongs the
// state's life nor holds a copy of the message.
zazi::Entity<tovana_ui::DialogContent> delete_message_dialog(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                             std::int64_t thread_id, std::int64_t message_id) {
  const zazi::WeakEntity<AIChatWindowState> weak_state = state.downgrade();
  return open_chat_dialog(app, [weak_state, thread_id, message_id](const zazi::WeakEntity<tovana_ui::DialogContent>& dialog,
                                                                   zazi::Window&, zazi::App& a) {
    // Both buttons close the dialog through this id, which spares their handlers a handle to the
    // dialog that contains them.
    const zazi::EntityId dialog_id = dialog.entity_id();
    Button remove = labelled_button("Delete", "Delete", radix_themes::ColorRole::Ruby);
    remove->base.interactivity.on_click([weak_state, dialog_id, thread_id, message_id](const zazi::ClickEvent&, zazi::Window&,
                                                                                     zazi::App& app2) {
      XLOG_DEBUG(kDeleteTarget, "message_id=" + std::to_string(message_id));
      // Closing comes first and does not depend on the upgrade, so the dialog goes away even when
      // the state no longer exists and nothing is deleted.
      dismiss(app2, dialog_id);
      if (auto s = weak_state.upgrade()) delete_message(app2, *s, thread_id, message_id);
    });
    return zazi::into_element(
        zazi::div()
            .child(zazi::div().style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_dialog_title(a); }).child("Delete message"))
            .child(zazi::div()
                       .style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_dialog_p(a); })
                       .child("Are you sure you want to delete the message?"))
            .child(actions_row(a).child(zazi::component(cancel_button(dialog_id))).child(zazi::component(std::move(remove)))));
  });
}

// One text area per text of the message as it is when the drawer opens.
using Editors = std::vector<std::pair<std::size_t, zazi::Entity<tovana_ui::TextArea>>>;

// None while the message's reply is awaited or streams in: Save would write over the stream.
std::optional<zazi::Entity<tovana_ui::DrawerContent>> edit_message_drawer(zazi::App& app, zazi::Window& window,
                                                                          const zazi::Entity<AIChatWindowState>& state,
                                                                          std::int64_t thread_id, std::int64_t message_id) {
  // The areas are created once, outside the builder, and shared by the builder and the Save
  // handler. If the builder runs again it shows the same areas, so typed text survives, and Save
  // reads exactly the areas on screen.
  auto editors = std::make_shared<xstd::RefCell<Editors>>();
  std::optional<ai::Content> content;
  // Only a message that is found and not editable refuses the drawer. If the thread or the message
  // is not found, content stays empty and message_edit_fields decides which fields that gives.
  if (auto thread = find_open_thread(app, state.read(app), thread_id)) {
    if (auto m = find_entity_by_id(app, thread->read(app).message_vec_entity.read(app), message_id)) {
      if (!is_message_editable(app, m->read(app))) return std::nullopt;
      content = m->read(app).content;
    }
  }
  for (const MessageEditField& f : message_edit_fields(content)) {
    zazi::Entity<tovana_ui::TextArea> area = tovana_ui::new_kit_text_area(window, app);
    area.update(app, [&](tovana_ui::TextArea& a, zazi::Context<tovana_ui::TextArea>& cx) {
      tovana_ui::kit_text_area_state_mut(a)->rows = 15;
      tovana_ui::kit_text_area_set_text(a, f.text, cx);
    });
    // Each area is stored with the index of the part its text came from, not its place in the
    // list. Fields from parts 0 and 2 are kept, and later saved, as 0 and 2 rather than 0 and 1.
    editors->borrow_mut()->emplace_back(f.part_index, area);
  }
  const zazi::WeakEntity<AIChatWindowState> weak = state.downgrade();
  return open_chat_drawer(
      app,
      [editors, weak, thread_id, message_id](const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer, zazi::Window&, zazi::App& a) {
        const zazi::EntityId drawer_id = drawer.entity_id();
        zazi::Div fields = zazi::div().style([&](zazi::StyleRefinement& s) {
          s = tovana_ui::xstyle_drawer_p(a);
          s.display = zazi::Display::Flex;
          s.flex_direction = zazi::FlexDirection::Column;
          s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
        });
        for (const auto& [index, area] : *editors->borrow()) {
          fields = std::move(fields).child(
              zazi::div()
                  .style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_drawer_p(a); })
                  .child(zazi::div()
                             .style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_form_label(a); })
                             .child(message_edit_field_label(index)))
                  .child(area));
        }
        Button save = labelled_button("Save", "Save", radix_themes::ColorRole::Accent);
        save->base.interactivity.on_click([editors, weak, drawer_id, thread_id, message_id](const zazi::ClickEvent&, zazi::Window&,
                                                                                           zazi::App& a2) {
          // With the state gone there is nowhere to save, so the handler leaves early and the
          // drawer keeps its text.
          auto s = weak.upgrade();
          if (!s) return;
          std::vector<MessageEditField> edits;
          for (const auto& [index, area] : *editors->borrow()) {
            // The text is read at click time, and each field is sent whether or not it was
            // changed, so save_message_edits receives the full set.
            edits.push_back({index, tovana_ui::kit_text_area_state(area.read(a2))->text});
          }
          // The drawer stays open when the message is no longer there.
          if (save_message_edits(a2, *s, thread_id, message_id, edits)) dismiss(a2, drawer_id);
        });
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.display = zazi::Display::Flex;
                                        s.flex_direction = zazi::FlexDirection::Column;
                                        s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
                                      })
                                      .child(drawer_title_row(a, "Message", drawer))
                                      .child(std::move(fields))
                                      .child(actions_row(a)
                                                 .child(zazi::component(cancel_button(drawer_id)))
                                                 .child(zazi::component(std::move(save)))));
      },
      4);
}

}  // namespace

// Flattens a message into a plain value that can be drawn without going back to its entity. A pin
// flag that was never set counts as not pinned.
MessageSnapshot message_snapshot(const Message& m) {
  return MessageSnapshot{m.content, m.id, m.thread_id, m.role, m.is_pinned.value_or(false), m.async_status};
}

// Creates the view that the render methods later refill, starting with empty text if the message
// has no markdown. Selection is switched on here only when there is text to select.
zazi::Entity<tovana_ui::RichText> new_message_rich_text(zazi::App& app, const MessageSnapshot& message) {
  const std::optional<xstd::SharedString> md = markdown_of(message);
  zazi::Entity<tovana_ui::RichText> view = tovana_ui::rich_text_new(app, md.value_or(xstd::SharedString()));
  if (md && !md->view().empty()) tovana_ui::kit_rich_text_state_mut(view.read(app))->selectable = true;
  return view;
}

// Uses the same derivation as the render methods, so a view refreshed through here shows what the
// next render would put in it.
void show_message_markdown(zazi::App& app, const zazi::Entity<tovana_ui::RichText>& view, const MessageSnapshot& message) {
  show_markdown(app, view, markdown_of(message));
}

void copy_markdown_to_clipboard(zazi::App& app, const std::optional<xstd::SharedString>& markdown) {
  // No markdown leaves the clipboard as it was; markdown that is present but empty still
  // overwrites it.
  if (!markdown) return;
  app.platform()->write_to_clipboard(zazi::ClipboardItem::from_string(markdown->str()));
}

// Buttons appear in the order Copy, Bookmark, Edit, Speak, Delete. The row is returned as an
// unfinished Div so the caller can go on styling it, which is how UserMessage hides it until
// hover.
zazi::Div actions_section(std::int64_t thread_id, std::int64_t message_id, bool is_pinned,
                          const std::optional<xstd::SharedString>& markdown, const zazi::App& app,
                          const zazi::Entity<AIChatWindowState>& state, const zazi::Entity<ai::Provider>& provider) {
  const float gap = space(app, 1);
  zazi::Div row = zazi::div().style([gap](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
  });
  const zazi::WeakEntity<AIChatWindowState> weak_state = state.downgrade();

  Button copy = icon_button("CopyMessage", TablerIcon::Copy, "Copy");
  // The markdown is captured by value, so a click copies the text of the render that built this
  // button. Stopping propagation keeps the click from also reaching handlers further up.
  copy->base.interactivity.on_click([markdown](const zazi::ClickEvent&, zazi::Window& window, zazi::App& a) {
    copy_markdown_to_clipboard(a, markdown);
    window.stop_propagation();
  });
  row = std::move(row).child(zazi::component(std::move(copy)));

  // The icon reflects the snapshot's flag, but the handler passes only ids, so the change does not
  // rest on a flag that may have aged since the render.
  Button bookmark = icon_button("BookmarkMessage", is_pinned ? TablerIcon::BookmarkFilled : TablerIcon::Bookmark, "Bookmark");
  bookmark->base.interactivity.on_click([weak_state, thread_id, message_id](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    if (auto s = weak_state.upgrade()) change_bookmarked_message(a, *s, thread_id, message_id);
  });
  row = std::move(row).child(zazi::component(std::move(bookmark)));

  row = std::move(row).child(drawer_popper_root(
      "EditMessage", icon_button("EditMessage", TablerIcon::Edit, "Edit"),
      [weak_state, thread_id, message_id](zazi::Window& window, zazi::App& a) {
        std::optional<zazi::Entity<tovana_ui::DrawerContent>> out;
        // The drawer is built on demand, not with the row. The result is empty in two cases: the
        // state is gone, or edit_message_drawer refuses because the message is not editable.
        if (auto s = weak_state.upgrade()) out = edit_message_drawer(a, window, *s, thread_id, message_id);
        return out;
      }));

  // This check is also what makes the dereference in the handler valid, since the handler holds a
  // copy of the same optional.
  if (markdown) {
    Button speak = icon_button("SpeakMessage", TablerIcon::Volume, "Speak");
    speak->base.interactivity.on_click([provider, markdown](const zazi::ClickEvent&, zazi::Window& window, zazi::App& a) {
      speak_message_click(a, provider, *markdown);
      window.stop_propagation();
    });
    row = std::move(row).child(zazi::component(std::move(speak)));
  }

  Button remove = icon_button("Delete", TablerIcon::Trash, "Delete");
  // The colour has to be set before the button is moved into the popper root on the next line.
  remove->role = radix_themes::ColorRole::Ruby;
  row = std::move(row).child(dialog_popper_root(
      "DeleteMessage", std::move(remove), [weak_state, thread_id, message_id](zazi::Window&, zazi::App& a) {
        std::optional<zazi::Entity<tovana_ui::DialogContent>> out;
        if (auto s = weak_state.upgrade()) out = delete_message_dialog(a, *s, thread_id, message_id);
        return out;
      }));
  return row;
}

// Rendering consumes the component, so nothing stored in it lasts to the next frame; the RichText
// entity it points to is what persists.
zazi::AnyElement UserMessage::render(zazi::Window&, zazi::App& app) && {
  const std::optional<xstd::SharedString> md = markdown_of(message);
  // The explicit level check avoids building the string when debug logging is off. The length
  // counts bytes of markdown, not characters, and is 0 when there is none.
  if (xlog::enabled(xlog::Level::Debug, kUserTarget)) {
    XLOG_DEBUG(kUserTarget, "message_id=" + std::to_string(message.id) +
                                ", content_len=" + std::to_string(md ? md->view().size() : 0));
  }
  // The Some and None wrappers tell absent text from empty text in the log: None against Some().
  // At this level the whole message text is written out.
  if (xlog::enabled(xlog::Level::Trace, kUserTarget)) {
    XLOG_TRACE(kUserTarget, "message_id=" + std::to_string(message.id) + ", content=" +
                                (message.content ? "Some(" + ai::to_log_string(*message.content) + ")" : std::string("None")) +
                                ", content_md=" + (md ? "Some(" + md->str() + ")" : std::string("None")));
  }
  // Runs on each render, before the view is placed in the bubble, so a changed message shows its
  // new text without a new view.
  show_markdown(app, rich_text, md);
  const float gap = space(app, 0);
  const zazi::Hsla bubble_fill = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(app).radix.colors).step(3);
  zazi::Div bubble = zazi::div()
                         .style([bubble_fill](zazi::StyleRefinement& s) {
                           s.padding.top = s.padding.right = s.padding.bottom = s.padding.left =
                               zazi::DefiniteLength(geometry::Rems(1.0f));
                           s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right =
                               s.corner_radii.bottom_left = zazi::FixedLength(geometry::Rems(1.0f));
                           radix_themes::text_of(s).text_overflow = zazi::TextOverflow{xstd::SharedString("…")};
                           s.background = zazi::Fill(bubble_fill);
                         })
                         .child(rich_text);
  // The row is hidden rather than left out, so it keeps its space and the layout does not jump
  // when it appears. The group name here must match the one set on the outer element below, or
  // hovering would never reveal it.
  zazi::Div actions = actions_section(message.thread_id, message.id, message.is_pinned, md, app, ai_chat_window_state, provider)
                          .style([](zazi::StyleRefinement& s) { s.visibility = zazi::Visibility::Hidden; })
                          .group_hover("UserMessage", [](zazi::StyleRefinement& s) { s.visibility = zazi::Visibility::Visible; });
  zazi::Div column = zazi::div()
                         .style([gap](zazi::StyleRefinement& s) {
                           s.display = zazi::Display::Flex;
                           s.flex_direction = zazi::FlexDirection::Column;
                           // The bubble and its actions may take up to 70% of the row: in a 1000
                           // px row the column stops at 700 px, and shorter messages stay
                           // narrower.
                           s.max_size.width = geometry::fraction_length(0.7f);
                           s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
                           s.align_items = zazi::AlignItems::FlexEnd;
                         })
                         .child(std::move(bubble))
                         .child(std::move(actions));
  const zazi::StyleRefinement own = style;
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId(static_cast<std::uint64_t>(message.id)))
                                .group("UserMessage")
                                .style([own](zazi::StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  // A reversed row starts at the right edge, which is what puts
                                  // the capped column on that side.
                                  s.flex_direction = zazi::FlexDirection::RowReverse;
                                  s.size.width = geometry::fraction_length(1.0f);
                                  // Applied last so that the caller's style wins over the layout
                                  // defaults above.
                                  zazi::refine_style(s, own);
                                })
                                .child(std::move(column)));
}

// Follows the same path as UserMessage, with three differences: the column fills the row, there is
// no bubble fill, and the actions are visible without hovering.
zazi::AnyElement AssistantMessage::render(zazi::Window&, zazi::App& app) && {
  XLOG_DEBUG(kAssistantTarget, "message_id=" + std::to_string(message.id));
  const std::optional<xstd::SharedString> md = markdown_of(message);
  show_markdown(app, rich_text, md);
  const float gap = space(app, 0);
  zazi::Div column = zazi::div()
                         .style([gap](zazi::StyleRefinement& s) {
                           s.display = zazi::Display::Flex;
                           s.flex_direction = zazi::FlexDirection::Column;
                           s.size.width = geometry::fraction_length(1.0f);
                           s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
                           s.padding.top = s.padding.bottom = zazi::DefiniteLength(geometry::Rems(0.5f));
                           s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
                         })
                         .child(rich_text);
  // The dots sit between the text and the actions and depend only on the status, so text that has
  // already arrived stays visible above them. Other statuses add nothing here.
  if (message.async_status == AsyncStatus::Awaiting) {
    column = std::move(column).child(headless::render_async_dots(zazi::StyleRefinement{}));
  }
  column = std::move(column).child(
      actions_section(message.thread_id, message.id, message.is_pinned, md, app, ai_chat_window_state, provider));
  const zazi::StyleRefinement own = style;
  return zazi::into_element(zazi::div()
                                .with_id(zazi::ElementId(static_cast<std::uint64_t>(message.id)))
                                .style([own](zazi::StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Row;
                                  s.justify_content = zazi::AlignContent::FlexStart;
                                  s.size.width = geometry::fraction_length(1.0f);
                                  // As with user messages, the caller's refinement comes last, so
                                  // it can override even the full width.
                                  zazi::refine_style(s, own);
                                })
                                .child(std::move(column)));
}

}  // namespace tovana_ai_chat
