#pragma once
// The open conversation's threads side by side, one resizable column each; with two or three
// threads every column carries a floating row with its thread's settings trigger and a delete
// control that asks first.
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "tovana_ai_chat/ai_chat/thread_section/thread_section.h"
#include "tovana_ai_chat/app_state/app_state.h"

namespace tovana_ai_chat {

struct ThreadsSection {
  zazi::StyleRefinement style;
  std::array<zazi::Subscription, 2> subscriptions;
  zazi::Entity<ResizableGroup> threads_group;
  std::shared_ptr<xstd::RefCell<std::unordered_map<std::int64_t, zazi::Entity<ThreadSection>>>> thread_sections;
  zazi::Entity<AIChatWindowState> ai_chat_window_state;
  zazi::Entity<ai::Provider> provider;  // the application's OpenAI provider, for reading aloud
  zazi::Entity<AppState> app_state;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ThreadsSection>& cx);
};

zazi::Entity<ThreadsSection> new_threads_section(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                 const zazi::Entity<AppState>& app_state);

// The thread of the open conversation with the id (the first in list order); none while no
// conversation is open.
std::optional<zazi::Entity<Thread>> find_thread_by_id(const zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                      std::int64_t thread_id);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ThreadsSection, "tovana_ai_chat::ai_chat::threads_section::threads_section::ThreadsSection");
