#include "headless/components/popper/popper_root.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ui/components/menu_builders.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

using tabler_icons::TablerIcon;

void replace_composer_text(zazi::App& app, const zazi::Entity<tovana_ui::TextArea>& text_area, xstd::SharedString text) {
  text_area.update(app, [&](tovana_ui::TextArea& a, zazi::Context<tovana_ui::TextArea>& cx) {
    tovana_ui::kit_text_area_set_text(a, text, cx);
    cx.emit(headless::TextInputEvent{headless::TextInputEvent::Change{text}});
  });
}

tovana_ui::Button web_search_button_on_click(tovana_ui::Button button, const zazi::Entity<TransientConversation>& composer) {
  button->base.interactivity.on_click([composer](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    composer.update(app, [](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
      t.is_web_search_enabled = !t.is_web_search_enabled;
      cx.notify();
    });
  });
  return button;
}

tovana_ui::Button private_conversation_button_on_click(tovana_ui::Button button,
                                                       const zazi::Entity<TransientConversation>& composer) {
  button = button_with_tooltip(std::move(button), xstd::SharedString::from_static("Temporary conversation"));
  button->base.interactivity.on_click([composer](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    composer.update(app, [](TransientConversation& t, zazi::Context<TransientConversation>& cx) {
      t.is_temporary = !t.is_temporary;
      cx.notify();
    });
  });
  return button;
}

zazi::AnyElement quick_prompt_button_popper(zazi::App&, const zazi::VecEntity<Prompt>& prompts,
                                            const zazi::Entity<tovana_ui::TextArea>& text_area) {
  tovana_ui::Button trigger = toolbar_icon_button("QuickPrompt");
  trigger->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::Bolt)));
  trigger = button_with_tab_index(button_with_tooltip(std::move(trigger), xstd::SharedString::from_static("Quick prompt")),
                                  kComposerTabIndex);
  const zazi::WeakEntity<tovana_ui::TextArea> weak_area = text_area.downgrade();
  return zazi::into_element(
      headless::popper_root<tovana_ui::KitMenuContent>("QuickPromptButton")
          .anchor(headless::trigger_popper_anchor())
          .trigger(zazi::div().child(zazi::component(std::move(trigger))))
          .content([prompts, weak_area](zazi::Window& window, zazi::App& app) {
            // The list is read at every rebuild: a prompt changed while the menu is open shows.
            auto listed = [prompts](zazi::App& a) {
              std::vector<tovana_ui::QuickPrompt> out;
              for (const auto& p : prompts.read(a)) {
                const Prompt& prompt = p.read(a);
                out.push_back({prompt.name, prompt.content});
              }
              return out;
            };
            auto choose = [weak_area](const xstd::SharedString& content, zazi::Window&, zazi::App& a) {
              if (auto area = weak_area.upgrade()) replace_composer_text(a, *area, content);
            };
            return std::optional(tovana_ui::quick_prompt_menu_content(window, app, std::move(listed), std::move(choose)));
          }));
}

zazi::AnyElement web_search_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state) {
  const zazi::Entity<TransientConversation>& composer = state.read(app).transient_conversation;
  tovana_ui::Button b = toolbar_icon_button("WebSearch");
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::WorldSearch)));
  b->base.selected = composer.read(app).is_web_search_enabled;
  b = web_search_button_on_click(button_with_tooltip(std::move(b), xstd::SharedString::from_static("Web search")), composer);
  return zazi::component(button_with_tab_index(std::move(b), kComposerTabIndex));
}

zazi::AnyElement private_conversation_button(zazi::App& app, const zazi::Entity<AIChatWindowState>& state) {
  const zazi::Entity<TransientConversation>& composer = state.read(app).transient_conversation;
  tovana_ui::Button b = toolbar_icon_button("PrivateConversationButton");
  const TablerIcon icon = composer.read(app).is_temporary ? TablerIcon::GhostFilled : TablerIcon::Ghost;
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(icon)));
  return zazi::component(private_conversation_button_on_click(std::move(b), composer));
}

}  // namespace tovana_ai_chat
