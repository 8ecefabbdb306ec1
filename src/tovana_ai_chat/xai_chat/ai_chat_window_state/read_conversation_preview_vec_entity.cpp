/*
 * Refills two of the window's lists from the store: the conversation previews and the bookmarked
 * messages. Each reader starts a store task for the rows and spawns load, which awaits them and
 * replaces the list's entries with new entities. A failed read returns its error before the list
 * is touched, so the old entries stay.
 */
#include "tovana_ai_chat/xai_chat/store_task.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xai_chat/records.h"
#include "tovana_ai_chat/xdb/conversation/read_conversation_previews.h"
#include "tovana_ai_chat/xdb/message/read_pinned_messages.h"
#include "xlog/log.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace {

// target and record are kept as bare pointers across the co_await, so callers must pass strings
// that live that long; both readers pass literals.
template <class Record, class Model, class Read, class Make>
zazi::Future<EngineResult<void>> load(zazi::Task<EngineResult<std::vector<Record>>> read, zazi::VecEntity<Model> list,
                                      const char* target, const char* record, Make make, zazi::AsyncApp cx) {
  EngineResult<std::vector<Record>> rows = co_await read;
  if (!rows) co_return tl::unexpected(rows.error());
  XLOG_DEBUG(target, xstd::str(record, rows->size()));
  auto done = cx.update([&](zazi::App& app) {
    // Clearing and refilling share one update, with a single notification asked for at the end.
    // Rows keep the store's order, and an empty read leaves an empty list.
    list.clear(app);
    for (const Record& r : *rows) {
      Model m = make(r);
      list.push(app, app.new_entity<Model>([&](auto&) { return std::move(m); }));
    }
    app.notify(list.entity().entity_id());
  });
  if (!done) co_return tl::unexpected(done.error());
  co_return EngineResult<void>{};
}

}  // namespace

LoadTask read_conversation_preview_vec_entity(zazi::App& app, const zazi::Entity<AIChatWindowState>& window) {
  auto read = store_task(app, [](::xdb::Pool& pool) -> EngineResult<std::vector<xdb::ConversationPreviewRecord>> {
    auto r = xdb::read_conversation_previews(pool);
    if (!r) return tl::unexpected(store_error(r.error()));
    // Moved out of r, since returning *r alone would copy the whole vector.
    return std::move(*r);
  });
  // The task captures the list's handle, not the window's.
  auto list = window.read(app).conversation_preview_vec_entity;
  return app.spawn([read = std::move(read), list](zazi::AsyncApp& cx) mutable {
    return load<xdb::ConversationPreviewRecord, ConversationPreview, void>(
        std::move(read), list, "tovana_ai_chat::xai_chat::ai_chat_window_state::read_conversation_preview_vec_entity",
        "read_conversation_preview_vec_entity, conversation_previews.len=",
        [](const xdb::ConversationPreviewRecord& r) { return preview_from_record(r); }, cx);
  });
}

// What the window calls bookmarked, the store calls pinned: the rows come from
// read_pinned_messages.
LoadTask read_bookmarked_message_vec_entity(zazi::App& app, const zazi::Entity<AIChatWindowState>& window) {
  auto read = store_task(app, [](::xdb::Pool& pool) -> EngineResult<std::vector<xdb::MessageRecord>> {
    auto r = xdb::read_pinned_messages(pool);
    if (!r) return tl::unexpected(store_error(r.error()));
    return std::move(*r);
  });
  auto list = window.read(app).bookmarked_message_vec_entity;
  return app.spawn([read = std::move(read), list](zazi::AsyncApp& cx) mutable {
    return load<xdb::MessageRecord, Message, void>(
        std::move(read), list, "tovana_ai_chat::xai_chat::ai_chat_window_state::read_bookmarked_message_vec_entity",
        "read_bookmarked_message_vec_entity, pinned_messages.len=",
        [](const xdb::MessageRecord& r) { return message_from_record(r); }, cx);
  });
}

}  // namespace tovana_ai_chat
