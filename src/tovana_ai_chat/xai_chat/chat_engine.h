#pragma once
// What the conversation engine's background jobs need besides the chat store (the App's
// xdb::MainDb), kept as an App global: the files folder, the application's HTTP client and the
// web-fetch settings. Jobs get copies.
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "http_client/http_client.h"
#include "xdb/pool.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/future/error.h"

namespace tovana_ai_chat {

using EngineError = zazi::Error;
template <class T>
using EngineResult = tl::expected<T, EngineError>;

struct WebFetchSettings {
  // The search engine's HTML results page is search_base + "/html?q=" + the encoded text.
  std::string search_base = "https://html.duckduckgo.com";
  // Result links naming the engine itself are passed over.
  std::string engine_domain = "duckduckgo.com";
  std::size_t max_typed_links = 5;
  std::size_t max_search_results = 3;
  std::size_t max_redirects = 5;
  std::size_t max_body_bytes = 2u << 20;
  std::chrono::milliseconds page_time_limit{20'000};
  // Whether a host may be fetched when it came from a search result or a redirect. The default
  // resolves it and accepts only public addresses (no loopback, link-local or private ranges).
  std::function<bool(const std::string& host)> is_public_host;
  // The same rule on the address a checked fetch actually connects to (numeric text), so a name that
  // resolves again differently cannot reach a private address. Default: http_client::is_public_address.
  std::function<bool(const std::string& address)> is_public_peer;
};

class ContentWriteRegistry;

// The conversations whose replies are streaming now, counted per conversation id (a conversation
// counts while any of its sends runs).
class StreamingConversations {
 public:
  bool contains(std::int64_t conversation_id) const;
  void add(std::int64_t conversation_id, int delta);

 private:
  mutable std::mutex mutex_;
  std::map<std::int64_t, int> counts_;
};

class ReplyHandOver;

// The replies whose requests run now, by their message, thread and conversation: deleting one of
// these cancels the request at once.
class StreamingReplies {
 public:
  struct Entry {
    std::int64_t conversation_id = 0;
    std::int64_t thread_id = 0;
    std::int64_t message_id = 0;
    std::weak_ptr<ReplyHandOver> hand;
  };
  void add(Entry entry);
  void remove(const ReplyHandOver* hand);
  // Cancels the replies whose entry matches; how many.
  std::size_t cancel_where(const std::function<bool(const Entry&)>& match);

 private:
  std::mutex mutex_;
  std::vector<Entry> entries_;
};

struct ChatEngine {
  std::filesystem::path files_dir;
  std::shared_ptr<http_client::HttpClient> http_client;
  WebFetchSettings web;
  // One content write per delta instead of the newest content after each write (for comparison).
  bool write_every_delta = false;
  // The engine's own state, made by install_chat_engine for its App; copies share it.
  std::shared_ptr<ContentWriteRegistry> content_writes;
  std::shared_ptr<StreamingConversations> streaming;
  std::shared_ptr<StreamingReplies> replies;
};

// Installs the engine global with fresh state of its own (an earlier engine's state is not
// shared) and the quit hook that finishes the final content writes.
void install_chat_engine(zazi::App& app, ChatEngine engine);

EngineError store_error(const ::xdb::Error& error);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ChatEngine, "tovana_ai_chat::xai_chat::chat_engine::ChatEngine");
