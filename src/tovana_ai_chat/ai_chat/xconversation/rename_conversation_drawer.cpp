/*
 * Builds the drawer that renames a conversation, starting from the name found in the window's
 * preview list. The text field is made once when the drawer opens and is captured by the body,
 * which is run again for each redraw and lays out the title, the field and the buttons. Saving
 * dismisses the drawer, reads the field's text and passes it on with the conversation id.
 */
#include "radix_themes/theme.h"
#include "tovana_ai_chat/ai_chat/ai_chat_sidebar/ai_chat_sidebar.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ui/components/text_field.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

zazi::Entity<tovana_ui::TextField> new_rename_name_field(zazi::App& app, zazi::Window& window,
                                                         const std::optional<xstd::SharedString>& name) {
  zazi::Entity<tovana_ui::TextField> field = tovana_ui::new_kit_text_field(window, app);
  field.update(app, [&](tovana_ui::TextField& f, zazi::Context<tovana_ui::TextField>& cx) {
    {
      // The mutable state handle is confined to this block so that it is released before the text
      // is set, which works on the same field.
      auto s = tovana_ui::kit_text_field_state_mut(f);
      s->placeholder = xstd::SharedString("Name");
      s->color_role = static_cast<std::uint8_t>(radix_themes::ColorRole::Accent);  // its focus outline
    }
    if (name) tovana_ui::kit_text_field_set_text(f, *name, cx);
  });
  return field;
}

std::optional<zazi::Entity<tovana_ui::DrawerContent>> open_rename_conversation_drawer(
    zazi::App& app, zazi::Window& window, const zazi::Entity<AIChatWindowState>& state, std::int64_t conversation_id) {
  std::optional<xstd::SharedString> name;
  // Scans the whole list without stopping, so the last entry would win if an id occurred twice. If
  // the id is not listed, the name stays empty and the field shows its placeholder.
  for (const auto& p : state.read(app).conversation_preview_vec_entity.read(app)) {
    if (p.read(app).id == conversation_id) name = p.read(app).name;
  }
  // Made here and not inside the body: the body runs repeatedly, and a field made there would lose
  // the typed text and cursor each time.
  zazi::Entity<tovana_ui::TextField> field = new_rename_name_field(app, window, name);
  const zazi::WeakEntity<AIChatWindowState> weak = state.downgrade();
  return open_chat_drawer(app, [field, weak, conversation_id](const zazi::WeakEntity<tovana_ui::DrawerContent>& drawer,
                                                              zazi::Window&, zazi::App& a) {
    const zazi::EntityId drawer_id = drawer.entity_id();
    tovana_ui::Button save = labelled_button("Save", "Save", radix_themes::ColorRole::Accent);
    save->base.interactivity.on_click([field, weak, drawer_id, conversation_id](const zazi::ClickEvent&, zazi::Window&,
                                                                               zazi::App& a2) {
      // Reading the text after the dismissal works because the handler holds its own strong handle
      // to the field, which keeps it alive independently of the drawer.
      dismiss(a2, drawer_id);
      const xstd::SharedString text = tovana_ui::kit_text_field_state(field.read(a2))->text;
      // The text is passed on exactly as typed, with no trimming or check for emptiness here. If
      // the window state has gone, the drawer still closes and nothing is renamed.
      if (auto s = weak.upgrade()) rename_conversation(a2, *s, conversation_id, text);
    });
    return zazi::into_element(
        zazi::div()
            .style([](zazi::StyleRefinement& s) {
              s.display = zazi::Display::Flex;
              s.flex_direction = zazi::FlexDirection::Column;
              s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
            })
            .child(drawer_title_row(a, "Conversation", drawer))
            .child(zazi::div()
                       .style([&](zazi::StyleRefinement& s) {
                         s = tovana_ui::xstyle_drawer_p(a);
                         s.display = zazi::Display::Flex;
                         s.flex_direction = zazi::FlexDirection::Column;
                       })
                       .child(zazi::div().style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_form_label(a); }).child("Name"))
                       .child(field))
            .child(actions_row(a).child(zazi::component(cancel_button(drawer_id))).child(zazi::component(std::move(save)))));
  });
}

}  // namespace tovana_ai_chat
