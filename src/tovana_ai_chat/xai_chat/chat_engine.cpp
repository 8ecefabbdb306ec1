/*
 * Installs the engine as an App global and implements the registries of streaming conversations
 * and running replies. Installing gives the App new registries and a quit hook that closes the
 * open content writes and waits for them. Both registries guard their data with a mutex of their
 * own, since copies of the engine share them with background jobs.
 */
#include "tovana_ai_chat/xai_chat/chat_engine.h"

#include "http_client/public_address.h"
#include "tovana_ai_chat/xai_chat/thread/content_writes.h"
#include "tovana_ai_chat/xai_chat/thread/reply_stream.h"

namespace tovana_ai_chat {

namespace {

// Waits for the slots one after another; holding them by value keeps each alive until its wait is
// over.
zazi::Future<void> finish_final_writes(std::vector<std::shared_ptr<ContentWriteSlot>> slots) {
  for (auto& slot : slots) {
    std::uint64_t target = ~std::uint64_t{0} >> 1;
    auto wait = slot->written(target);
    co_await wait;
  }
}

}  // namespace

EngineError store_error(const ::xdb::Error& error) { return EngineError(error.message); }

void install_chat_engine(zazi::App& app, ChatEngine engine) {
  // Only an empty check gets the default, so a caller can install its own.
  if (!engine.web.is_public_host) engine.web.is_public_host = http_client::host_resolves_to_public_addresses;
  if (!engine.web.is_public_peer) {
    engine.web.is_public_peer = [](const std::string& address) { return http_client::is_public_address(address); };
  }
  // Overwrites whatever registries the passed engine carried, so Apps installed from the same
  // value share none.
  engine.content_writes = std::make_shared<ContentWriteRegistry>();
  engine.streaming = std::make_shared<StreamingConversations>();
  engine.replies = std::make_shared<StreamingReplies>();
  // Taken before the engine is moved away; the quit hook then owns the registry together with the
  // global.
  auto writes = engine.content_writes;
  app.set_global(std::move(engine));
  // Replies still streaming at quit: their newest content is written before the store closes.
  auto quit = app.on_app_quit([writes](zazi::App&) { return finish_final_writes(writes->close_all()); });
  std::move(quit).detach();
}

bool StreamingConversations::contains(std::int64_t conversation_id) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(conversation_id);
  return it != counts_.end() && it->second > 0;
}

// Two sends in conversation 7 count 2; after one ends 1 is left and it still streams, and the
// second end erases the entry. A surplus -1 is erased too, so it does not lower a later count.
void StreamingConversations::add(std::int64_t conversation_id, int delta) {
  std::lock_guard lock(mutex_);
  int& n = counts_[conversation_id];
  n += delta;
  if (n <= 0) counts_.erase(conversation_id);
}

void StreamingReplies::add(Entry entry) {
  std::lock_guard lock(mutex_);
  entries_.push_back(std::move(entry));
}

// Also sweeps out entries whose reply no longer exists.
void StreamingReplies::remove(const ReplyHandOver* hand) {
  std::lock_guard lock(mutex_);
  std::erase_if(entries_, [&](const Entry& e) {
    auto h = e.hand.lock();
    return !h || h.get() == hand;
  });
}

// The lock is held only while collecting, so cancel() may end up in remove() without a deadlock.
// `match` does run under the lock and must not call back into this object. Entries stay listed
// until remove() drops them.
std::size_t StreamingReplies::cancel_where(const std::function<bool(const Entry&)>& match) {
  std::vector<std::shared_ptr<ReplyHandOver>> cancelled;
  {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
      if (!match(e)) continue;
      if (auto h = e.hand.lock()) cancelled.push_back(std::move(h));
    }
  }
  for (auto& h : cancelled) h->cancel();
  return cancelled.size();
}

}  // namespace tovana_ai_chat
