#pragma once
// The chat window's content area: one of its three pages, by the content tab (the welcome page,
// the new-conversation page, the open conversation). All three live as long as the window, so
// each keeps its own state while another is shown.
#include <functional>

#include "tovana_ai_chat/ai_chat/conversation_section/conversation_section.h"
#include "tovana_ai_chat/ai_chat/new_conversation_section/new_conversation_section.h"
#include "tovana_ui/components/rich_text.h"
#include "zazi/elements/animator.h"

namespace tovana_ai_chat {

// What "Open Settings" and the title bar's "Settings" run: the program installs the settings
// window's opener; without one they do nothing.
struct OpenSettingsHook {
  std::function<void(zazi::App&, const zazi::Entity<AppState>&)> open;
};
void open_settings(zazi::App& app, const zazi::Entity<AppState>& app_state);

enum class WelcomeTextStep : std::uint8_t { WelcomeTextHigh = 0, WelcomeTextLow = 1 };

struct WelcomeSection {
  zazi::StyleRefinement style;
  zazi::WeakEntity<WelcomeSection> weak_self;
  zazi::Entity<tovana_ui::RichText> resources_rich_text;
  zazi::Entity<zazi::Animator<WelcomeTextStep, zazi::Div>> welcome_text_animator;
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<WelcomeSection>& cx);
};

struct AIChatContent {
  zazi::Entity<WelcomeSection> welcome_section;
  zazi::Entity<NewConversationSection> new_conversation_section;
  zazi::Entity<ConversationSection> conversation_section;
  zazi::Entity<AIChatContentTab> content_tab;
  zazi::Subscription subscription;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<AIChatContent>& cx);
};

// The links of the "Resources" card, over the build's resources address.
std::string welcome_resources_markdown(std::string_view base);

zazi::Entity<WelcomeSection> new_welcome_section(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                 const zazi::Entity<AppState>& app_state);
zazi::Entity<AIChatContent> new_ai_chat_content(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                const zazi::Entity<AppState>& app_state,
                                                const zazi::Entity<tovana_ui::SyntaxThemeState>& syntax);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::OpenSettingsHook, "tovana_ai_chat::ai_chat::ai_chat_content::OpenSettingsHook");
XSTD_TYPE_NAME(tovana_ai_chat::WelcomeSection, "tovana_ai_chat::ai_chat::welcome_section::welcome_section::WelcomeSection");
XSTD_TYPE_NAME(tovana_ai_chat::AIChatContent, "tovana_ai_chat::ai_chat::ai_chat_content::ai_chat_content::AIChatContent");
template <>
struct xstd::TypeName<zazi::Animator<tovana_ai_chat::WelcomeTextStep, zazi::Div>> {
  static constexpr std::string_view value = "zazi::animation::animator::Animator";
};
