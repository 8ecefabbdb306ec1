#pragma once
// The Anthropic Messages body: thinking budget by reasoning effort, "max_tokens" by the model's cap,
// sampling settings clamped to the vendor's range; and its compact JSON writer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/api/language_model_request.h"
#include "xjson/json.h"

namespace ai::anthropic {

struct Thinking {
  std::optional<std::uint32_t> budget_tokens;  // written {"type":"enabled","budget_tokens":N}
};

struct CacheControl {};  // {"type":"ephemeral"}

struct ImageSource {
  std::string source_type;  // "base64"
  std::string media_type;
  SharedString data;
};

struct TextContent {
  SharedString text;
  std::optional<CacheControl> cache_control;
};
struct ImageContent {
  ImageSource source;
  std::optional<CacheControl> cache_control;
};

// The builder makes text and image blocks only.
using RequestContentBlock = std::variant<TextContent, ImageContent>;

enum class RequestRole : std::uint8_t { Assistant, User };

struct RequestMessage {
  RequestRole role = RequestRole::User;
  std::variant<SharedString, std::vector<RequestContentBlock>> content;
};

struct Request {
  SharedString model;
  std::vector<RequestMessage> messages;
  std::int64_t max_tokens = 0;
  bool stream = false;
  std::optional<Thinking> thinking;
  std::optional<SharedString> system;
  std::optional<double> temperature;
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
};

// The output cap of a model id: 64000, 32000, 8192 or 4096 (also for an unknown id).
std::int64_t anthropic_max_tokens_cap(std::string_view model_id) noexcept;

Request anthropic_request_from_messages(LanguageModelRequest request);
std::string serialize_chat_request(const Request& request);
std::string request_debug_form(const Request& request);

}  // namespace ai::anthropic
