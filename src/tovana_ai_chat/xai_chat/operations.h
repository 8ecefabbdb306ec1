#pragma once
// What the chat window's actions call: the loaders of its lists, the start of a conversation, the
// addition of a thread, the title request, and the management operations. The management
// operations change the entities at once and hand the store work to a detached task whose error
// is logged.
#include <cstdint>
#include <optional>

#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xai_chat/conversation/send_conversation_threads_message.h"
#include "tovana_ai_chat/xmodels/message/message_edit_fields.h"

namespace tovana_ai_chat {

using LoadTask = zazi::Task<EngineResult<void>>;

// Loaders: each replaces one list in one update.
LoadTask read_conversation_preview_vec_entity(zazi::App& app, const zazi::Entity<AIChatWindowState>& window);
LoadTask read_bookmarked_message_vec_entity(zazi::App& app, const zazi::Entity<AIChatWindowState>& window);
// Opens a conversation of the preview list: its id, name and provider are set together with its
// threads once they are read; of two overlapping loads only the newer applies.
LoadTask read_conversation_thread_vec_entity(zazi::App& app, std::int64_t conversation_id,
                                             const zazi::Entity<AIChatWindowState>& window);

// The new-conversation composer's Send. Ignored while a creation runs.
void start_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, const ProviderModels& models);
// The title bar's new-thread button on the new-conversation page: a conversation of
// `thread_count` threads of the composer's settings, opened once stored; nothing is sent. Ignored
// while a creation runs; a failure shows "Unable to create conversation".
void create_conversation_with_threads(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                      std::size_t thread_count);
// Whether a conversation is being created now (from the Send or the title bar).
bool is_creating_conversation(const zazi::App& app, const zazi::Entity<AIChatWindowState>& window);
// Set by those two from the start until the result is applied.
void set_creating_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, bool creating);
// Stores a conversation with `thread_count` (at most 3) threads of the composer's settings and
// opens it; the output is its id.
zazi::Task<EngineResult<std::int64_t>> create_conversation_and_threads(zazi::App& app,
                                                                       const zazi::Entity<AIChatWindowState>& window,
                                                                       std::size_t thread_count);
// Adds a thread (at most 3 per conversation) and reloads the conversation.
zazi::Task<EngineResult<std::int64_t>> create_thread(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                                     std::int64_t conversation_id,
                                                     std::optional<xstd::SharedString> provider_id,
                                                     std::optional<xstd::SharedString> model_id);
// The title of a new conversation from its first thread's reply; a finished task when no title
// is to be made.
zazi::Task<EngineResult<void>> summarize_title_task(zazi::App& app, std::int64_t conversation_id, std::int64_t thread_id,
                                                    const zazi::Entity<Conversation>& conversation,
                                                    const zazi::VecEntity<ConversationPreview>& previews,
                                                    const ProviderModels& models);
inline constexpr const char* kTitlePrompt = "Summarize title with max 5 words without punctuation.\n";

// A sidebar row's click: nothing when it is the open conversation; else the temporary
// conversations but this one are deleted, the composer is expanded and the conversation is read
// and shown ("Unable to open conversation" when it cannot be read).
void open_conversation_preview(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                               std::int64_t conversation_id);
// The rename drawer's Save: the sidebar row and the open conversation at once, the store after
// ("Unable to rename conversation" when it fails). The name is stored as typed.
void rename_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t conversation_id,
                         xstd::SharedString name);
// Whether a message may be edited: not while its reply is awaited or streams in (the stream would
// write over the edit).
bool is_message_editable(const zazi::App& app, const Message& message);
// The edit drawer's Save: each field's text into the message (notified), then the content into the
// store ("Unable to save message" when it fails). False, changing nothing, when the thread or the
// message is no longer open, or the message is not editable.
bool save_message_edits(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                        std::int64_t message_id, const std::vector<MessageEditField>& edits);

// A store failure of these shows "Unable to delete conversation", "… thread", "… message",
// "Unable to star conversation", "Unable to save conversation" (made permanent) or "Unable to save
// bookmark"; the entities keep the change.
void delete_conversation(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t conversation_id);
// Every temporary conversation but `keep` (the one being opened) and those whose replies stream.
void delete_temporary_conversations(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                    std::optional<std::int64_t> keep = std::nullopt);
void delete_thread(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id);
void delete_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                    std::int64_t message_id);
void change_conversation_is_pinned(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                   std::int64_t conversation_id);
void update_conversation_is_temporary(zazi::App& app, const zazi::Entity<AIChatWindowState>& window,
                                      std::int64_t conversation_id, bool is_temporary);
void change_bookmarked_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                               std::int64_t message_id);
void delete_bookmarked_message(zazi::App& app, const zazi::Entity<AIChatWindowState>& window, std::int64_t thread_id,
                               std::int64_t message_id);
// The composers' and the thread drawers' store writes: each through its row's writer, so the row ends
// with the last change; a failure is logged.
void update_conversation_provider_id(zazi::App& app, xstd::SharedString provider_id, std::int64_t conversation_id);
// Every setting of the thread, its reasoning level included.
void update_thread(zazi::App& app, const Thread& thread);

// The thread of the open conversation with the id, and the message of that thread.
std::optional<zazi::Entity<Thread>> find_open_thread(const zazi::App& app, const AIChatWindowState& window,
                                                     std::int64_t thread_id);

// Whether the App's engine is streaming a reply of the conversation now.
bool conversation_is_streaming(const zazi::App& app, std::int64_t conversation_id);

// Deleting a message, thread or conversation ends the requests of its replies still running: each
// response is dropped at once (closing its connection) and nothing more of it is stored.
void cancel_message_reply(zazi::App& app, std::int64_t message_id);
void cancel_thread_replies(zazi::App& app, std::int64_t thread_id);
void cancel_conversation_replies(zazi::App& app, std::int64_t conversation_id);

}  // namespace tovana_ai_chat
