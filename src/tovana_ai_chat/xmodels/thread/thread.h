#pragma once
// A model thread of a conversation and the unsaved settings of a thread-to-be.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xmodels/message/message.h"
#include "tovana_ai_chat/xmodels/thread/thread_settings.h"
#include "xstd/type_name.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

// The unsaved settings of the thread-to-be.
struct TransientThread {
  ThreadSettings settings;
  friend bool operator==(const TransientThread&, const TransientThread&) = default;
};

// A copy shares the message list entity.
struct Thread {
  std::int64_t id = 0;
  std::int64_t conversation_id = 0;
  zazi::VecEntity<Message> message_vec_entity;
  ThreadSettings settings;
};

// A thread with the given ids, a new empty message list and the settings.
Thread thread_from_settings(zazi::App& app, std::int64_t id, std::int64_t conversation_id, const ThreadSettings& s);

// The first message with the id in the list, or nothing.
std::optional<zazi::Entity<Message>> find_entity_by_id(const zazi::App& app, const zazi::EntityList<Message>& list,
                                                       std::int64_t message_id);

// One text piece of a streamed reply: appended to the message with the id, which becomes Completed
// (debug record "message=..."). Sends no notification; an unknown id changes nothing.
void finish_message(zazi::App& app, const Thread& thread, std::int64_t message_id, std::string_view text);

// The whole text of a streamed reply so far (sharing the reader's bytes): the content of the
// message with the id, which becomes Completed (trace record "message=..."). Sends no
// notification; an unknown id changes nothing.
void show_reply_text(zazi::App& app, const Thread& thread, std::int64_t message_id, xstd::SharedString text);

// A streamed reply's text so far shown in the thread's message with the id (show_reply_text), then
// the thread notified, and nothing else: views of the conversation around it (the sidebar's rows,
// the title bar, the composer) read the conversation, not the thread, and stay as they were.
void show_streamed_reply_text(zazi::App& app, const zazi::Entity<Thread>& thread, std::int64_t message_id,
                              xstd::SharedString text);

// A copy of the content of the message with the id: absent when the message has none, nothing at
// all when it is not in the list.
std::optional<std::optional<ai::Content>> message_content_copy(const zazi::App& app, const Thread& thread,
                                                               std::int64_t message_id);

std::string debug_string(const TransientThread& thread);
std::string debug_string(const Thread& thread);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::Thread, "tovana_ai_chat::xmodels::thread::thread::Thread");
XSTD_TYPE_NAME(tovana_ai_chat::TransientThread, "tovana_ai_chat::xmodels::transient_thread::TransientThread");
