#pragma once
// One chunk of an OpenRouter streamed reply and the reader flavour over it. Unlike the
// OpenAI-compatible payload it has no error form: reasoning text and tool calls are decoded and
// dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"

namespace ai::open_router {

enum class Role : std::uint8_t { User, Assistant, System, Tool };

struct Function {
  std::optional<std::string> name;
  std::optional<std::string> arguments;
  static tl::expected<Function, xjson::Error> decode_json(const xjson::Value& v);
};

struct ToolCall {
  std::uint64_t index = 0;
  std::optional<std::string> id;
  std::optional<Function> function;
  static tl::expected<ToolCall, xjson::Error> decode_json(const xjson::Value& v);
};

struct MessageDelta {
  std::optional<Role> role;
  std::optional<std::string> content;
  std::optional<std::string> reasoning;
  std::optional<std::vector<ToolCall>> tool_calls;
  static tl::expected<MessageDelta, xjson::Error> decode_json(const xjson::Value& v);
};

struct ChoiceDelta {
  std::uint32_t index = 0;
  MessageDelta delta;
  std::optional<std::string> finish_reason;
  static tl::expected<ChoiceDelta, xjson::Error> decode_json(const xjson::Value& v);
};

struct Usage {
  std::uint64_t prompt_tokens = 0;
  std::uint64_t completion_tokens = 0;
  std::uint64_t total_tokens = 0;
  static tl::expected<Usage, xjson::Error> decode_json(const xjson::Value& v);
};

struct ResponseStream {
  std::optional<std::string> id;
  std::uint32_t created = 0;
  std::string model;
  std::vector<ChoiceDelta> choices;
  std::optional<Usage> usage;
  static tl::expected<ResponseStream, xjson::Error> decode_json(const xjson::Value& v);
};

tl::expected<ResponseStream, xjson::Error> decode_open_router_chunk(std::string_view payload);

struct StreamFlavour {
  using Record = ResponseStream;
  static constexpr std::string_view kTarget = kStreamLogTarget;
  static constexpr bool kSkipDone = true;
  // "data: [DONE]" ends the reply.
  static constexpr bool kDoneEnds = true;
  static bool ends(const Record&) { return false; }
  static constexpr auto decode = &decode_open_router_chunk;
  static std::optional<StreamElement> element(Record&& record);
};

}  // namespace ai::open_router
