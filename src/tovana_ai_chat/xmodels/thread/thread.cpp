/*
 * Builds threads and writes reply text into their messages, and also renders threads as debug
 * text. A thread holds a handle to its message list; a write reads that list, finds the message
 * entity by id and updates that entity in place, so the list itself does not change. Only the
 * streamed path notifies, and it notifies the thread rather than the message.
 */
#include "tovana_ai_chat/xmodels/thread/thread.h"

#include "ai/debug_text.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xmodels::thread::thread";

void opt_text(std::string& out, const std::optional<xstd::SharedString>& v) { ai::append_debug_optional(out, v); }
template <class T>
void opt_num(std::string& out, const std::optional<T>& v) {
  if (!v) {
    out += "None";
  } else {
    out += xstd::str("Some(", *v, ")");
  }
}
void opt_effort(std::string& out, const std::optional<ai::ReasoningEffort>& v) {
  if (!v) {
    out += "None";
  } else {
    out += xstd::str("Some(", ai::reasoning_effort_as_str(*v), ")");
  }
}

// Appends the fields without braces, so that each debug_string overload can put its own type name
// and leading fields before them.
void settings_fields(std::string& out, const ThreadSettings& t) {
  out += "provider_id: ";
  opt_text(out, t.provider_id);
  out += ", model_id: ";
  opt_text(out, t.model_id);
  out += ", reasoning_effort: ";
  opt_effort(out, t.reasoning_effort);
  out += ", message_context_limit: ";
  opt_num(out, t.message_context_limit);
  out += ", system_prompt: ";
  opt_text(out, t.system_prompt);
  out += ", output_token_limit: ";
  opt_num(out, t.output_token_limit);
  out += ", temperature: ";
  opt_num(out, t.temperature);
  out += ", presence_penalty: ";
  opt_num(out, t.presence_penalty);
  out += ", frequency_penalty: ";
  opt_num(out, t.frequency_penalty);
  out += ", top_p: ";
  opt_num(out, t.top_p);
  out += ", top_k: ";
  opt_num(out, t.top_k);
}

}  // namespace

// Each call creates its own list, so two threads made from the same settings share no messages.
Thread thread_from_settings(zazi::App& app, std::int64_t id, std::int64_t conversation_id, const ThreadSettings& s) {
  return Thread{id, conversation_id, zazi::VecEntity<Message>::create(app), s};
}

std::optional<zazi::Entity<Message>> find_entity_by_id(const zazi::App& app, const zazi::EntityList<Message>& list,
                                                       std::int64_t message_id) {
  for (const auto& m : list) {
    // The handle returned refers to the entity in the list, so an update through it changes the
    // message the thread shows.
    if (m.read(app).id == message_id) return m;
  }
  return std::nullopt;
}

// The status becomes Completed with each piece, not just the last one.
void finish_message(zazi::App& app, const Thread& thread, std::int64_t message_id, std::string_view text) {
  // Held as a value, not as a reference into app, which the update below changes.
  zazi::EntityList<Message> list = thread.message_vec_entity.read(app);
  auto found = find_entity_by_id(app, list, message_id);
  if (!found) return;
  found->update(app, [&](Message& m, zazi::Context<Message>&) {
    append_text(m, text);
    m.async_status = AsyncStatus::Completed;
    // The whole message is content: trace level only.
    if (xlog::enabled(xlog::Level::Trace, kTarget)) XLOG_TRACE(kTarget, "message=" + debug_string(m));
  });
}

// Replaces the content where finish_message appends: "Hel" and then "Hello" leaves "Hello", not
// "HelHello".
void show_reply_text(zazi::App& app, const Thread& thread, std::int64_t message_id, xstd::SharedString text) {
  zazi::EntityList<Message> list = thread.message_vec_entity.read(app);
  auto found = find_entity_by_id(app, list, message_id);
  if (!found) return;
  found->update(app, [&](Message& m, zazi::Context<Message>&) {
    m.content = ai::Content::text(std::move(text));
    m.async_status = AsyncStatus::Completed;
    // The level is checked first so that the message's debug text is not built when trace is off.
    if (xlog::enabled(xlog::Level::Trace, kTarget)) XLOG_TRACE(kTarget, "message=" + debug_string(m));
  });
}

void show_streamed_reply_text(zazi::App& app, const zazi::Entity<Thread>& thread, std::int64_t message_id,
                              xstd::SharedString text) {
  thread.update(app, [&](Thread& t, zazi::Context<Thread>& cx) {
    // The context serves as the App, so the message changes inside the thread's own update. The
    // notification follows even when no message has the id.
    show_reply_text(cx, t, message_id, std::move(text));
    cx.notify();
  });
}

std::optional<std::optional<ai::Content>> message_content_copy(const zazi::App& app, const Thread& thread,
                                                               std::int64_t message_id) {
  for (const auto& m : thread.message_vec_entity.read(app)) {
    const Message& message = m.read(app);
    // A message without content gives a filled outer optional around an empty inner one, which
    // callers can tell from the nullopt below.
    if (message.id == message_id) return std::optional<std::optional<ai::Content>>(message.content);
  }
  return std::nullopt;
}

std::string debug_string(const TransientThread& thread) {
  std::string out = "TransientThread { ";
  settings_fields(out, thread.settings);
  return out + " }";
}

std::string debug_string(const Thread& thread) {
  std::string out = xstd::str("Thread { id: ", thread.id, ", conversation_id: ", thread.conversation_id,
                              ", message_vec_entity: ", zazi::debug_string(thread.message_vec_entity), ", ");
  settings_fields(out, thread.settings);
  return out + " }";
}

}  // namespace tovana_ai_chat
