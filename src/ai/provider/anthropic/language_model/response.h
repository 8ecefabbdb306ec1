#pragma once
// The events of an Anthropic Messages stream, one per "data: " line, told apart by their "type"
// member, and the reader flavour that passes on reply text and error events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"

namespace ai::anthropic {

struct Usage {
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;
  std::optional<std::uint64_t> cache_creation_input_tokens;
  std::optional<std::uint64_t> cache_read_input_tokens;
  static tl::expected<Usage, xjson::Error> decode_json(const xjson::Value& v);
};

struct TextBlock {
  std::string text;
};
struct ThinkingBlock {
  std::string thinking;
};
struct RedactedThinkingBlock {
  std::string data;
};
struct ToolUseBlock {
  std::string id;
  std::string name;
  xjson::Value input;
};

// An entry of message.content.
struct Content {
  std::variant<TextBlock, ThinkingBlock, RedactedThinkingBlock, ToolUseBlock> value;
  static tl::expected<Content, xjson::Error> decode_json(const xjson::Value& v);
};
// The block of content_block_start: the same shape as Content.
struct ContentBlock {
  std::variant<TextBlock, ThinkingBlock, RedactedThinkingBlock, ToolUseBlock> value;
  static tl::expected<ContentBlock, xjson::Error> decode_json(const xjson::Value& v);
};

struct TextDelta {
  std::string text;
};
struct ThinkingDelta {
  std::string thinking;
};
struct SignatureDelta {
  std::string signature;
};
struct InputJsonDelta {
  std::string partial_json;
};
struct ContentDelta {
  std::variant<TextDelta, ThinkingDelta, SignatureDelta, InputJsonDelta> value;
  static tl::expected<ContentDelta, xjson::Error> decode_json(const xjson::Value& v);
};

struct Message {
  std::string id;
  std::string type;
  std::string role;
  std::string model;
  std::vector<Content> content;
  std::optional<Usage> usage;
  static tl::expected<Message, xjson::Error> decode_json(const xjson::Value& v);
};

struct MessageDeltaRecord {
  std::optional<std::string> stop_reason;
  std::optional<std::string> stop_sequence;
  static tl::expected<MessageDeltaRecord, xjson::Error> decode_json(const xjson::Value& v);
};

struct Error {
  std::string type;
  std::string message;
  static tl::expected<Error, xjson::Error> decode_json(const xjson::Value& v);
};

struct ResponseError {
  Error error;
  std::string request_id;
};

struct MessageStart {
  Message message;
};
struct ContentBlockStart {
  std::uint64_t index = 0;
  ContentBlock content_block;
};
struct ContentBlockDelta {
  std::uint64_t index = 0;
  ContentDelta delta;
};
struct ContentBlockStop {
  std::uint64_t index = 0;
};
struct MessageDelta {
  MessageDeltaRecord delta;
  Usage usage;
};
struct MessageStop {};
struct Ping {};
struct ErrorEvent {
  ResponseError error;
};

using ResponseStream = std::variant<MessageStart, ContentBlockStart, ContentBlockDelta, ContentBlockStop, MessageDelta,
                                    MessageStop, Ping, ErrorEvent>;

tl::expected<ResponseStream, xjson::Error> decode_anthropic_event(std::string_view payload);

struct StreamFlavour {
  using Record = ResponseStream;
  static constexpr std::string_view kTarget = kStreamLogTarget;
  static constexpr bool kSkipDone = true;
  // The "message_stop" event ends the reply.
  static constexpr bool kDoneEnds = false;
  static bool ends(const Record& record) { return std::holds_alternative<MessageStop>(record); }
  static constexpr auto decode = &decode_anthropic_event;
  static std::optional<StreamElement> element(Record&& record);
};

}  // namespace ai::anthropic
