#pragma once
// One column of the conversation page: the messages of one thread in a virtual list anchored at
// its end (a reply that grows stays in view until the user scrolls up), with a vertical scrollbar.
// Each message keeps one rich-text view for the column's life, so its selection and parsed text
// survive while a reply streams in.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ai/provider/provider.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/rich_text.h"
#include "xstd/cell.h"
#include "zazi/elements/list.h"
#include "zazi/elements/scrollbar.h"

namespace tovana_ai_chat {

struct ThreadSection {
  zazi::StyleRefinement style;
  zazi::Subscription subscription;
  zazi::ScrollbarState scrollbar_state;
  zazi::ListState list_state;
  std::shared_ptr<xstd::RefCell<std::unordered_map<std::int64_t, zazi::Entity<tovana_ui::RichText>>>> message_views;
  zazi::Entity<Thread> thread;
  zazi::Entity<AIChatWindowState> ai_chat_window_state;
  zazi::Entity<ai::Provider> provider;
  zazi::Subscription thread_observation;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<ThreadSection>& cx);
};

inline constexpr geometry::Pixels kThreadListOverdraw{1024.0f};

zazi::Entity<ThreadSection> new_thread_section(zazi::App& app, const zazi::Entity<Thread>& thread,
                                               const zazi::Entity<AIChatWindowState>& state,
                                               const zazi::Entity<ai::Provider>& provider);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ThreadSection, "tovana_ai_chat::ai_chat::thread_section::thread_section::ThreadSection");
