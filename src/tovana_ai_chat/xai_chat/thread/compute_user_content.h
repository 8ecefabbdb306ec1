#pragma once
// The user-content job of a language-model send (IoRuntime): the web addresses typed in the text
// (at most 5, http and https only, fetched as typed), up to 3 web-search results when web search is
// on (only when they resolve to public addresses), every redirect checked the same way, each page
// capped in size and time and used only for a 2xx text reply; then the attachments copied into the
// files folder under fresh UUID names. The content is written to the stored user message.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/api/content.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/init.h"
#include "zazi/future/future.h"

namespace tovana_ai_chat {

struct MessageIds {
  std::int64_t user_message_id = 0;
  std::int64_t assistant_message_id = 0;
};

// The addresses of the text that are fetched: web addresses found without requiring a scheme,
// kept only with http or https, at most `max`.
std::vector<std::string> typed_link_urls(std::string_view text, std::size_t max);

// Every byte but A-Z a-z 0-9 - . _ ~ as %XX (upper case).
std::string percent_encode(std::string_view text);

// The hrefs of the ".result__a" anchors of a results page, in document order.
std::vector<std::string> result_anchor_hrefs(std::string_view html);

// Up to max_search_results usable result addresses; never fails.
zazi::Future<std::vector<std::string>> compute_content_web_search_urls(std::string text, ChatEngine engine);

// A page body as text, or nothing (failed, refused, not 2xx text).
zazi::Future<std::optional<std::string>> fetch_page(std::string url, bool check_first_host, ChatEngine engine);

struct FetchTarget {
  std::string url;
  bool check_first_host = false;  // typed links are fetched as typed; search results are checked
};

zazi::Future<EngineResult<ai::Content>> compute_user_content(std::string text, std::vector<std::filesystem::path> attachments,
                                                           std::vector<FetchTarget> targets, ChatEngine engine);

zazi::Future<EngineResult<std::pair<MessageIds, ai::Content>>> user_content_job(
    EngineResult<MessageIds> ids, std::string text, std::vector<std::filesystem::path> attachments,
    bool web_search, ChatEngine engine, xdb::MainDb store);

}  // namespace tovana_ai_chat
