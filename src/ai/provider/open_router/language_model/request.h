#pragma once
// The OpenRouter chat body: the stored temperature unscaled as a 32-bit float, an always-present
// usage switch, and members (stop, tools, tool choice, reasoning) the builder leaves out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ai/api/language_model_request.h"
#include "xjson/json.h"

namespace ai::open_router {

struct ContentPart {
  // A text, or an image given as its bare base64 text.
  enum class Kind : std::uint8_t { Text, Image } kind = Kind::Text;
  SharedString text;
};

using MessageContent = std::variant<SharedString, std::vector<ContentPart>>;

struct FunctionContent {
  std::string name;
  std::string arguments;
};
struct ToolCallContent {
  std::string id;
  FunctionContent function;
};

struct UserMessage {
  MessageContent content;
};
struct SystemMessage {
  MessageContent content;
};
struct AssistantMessage {
  std::optional<MessageContent> content;  // written null when absent
  std::vector<ToolCallContent> tool_calls;
};
struct ToolMessage {
  MessageContent content;
  std::string tool_call_id;
};
using Message = std::variant<UserMessage, SystemMessage, AssistantMessage, ToolMessage>;

struct ToolFunction {
  std::string name;
  std::optional<std::string> description;
  std::optional<xjson::Value> parameters;
};
struct ToolDefinition {
  ToolFunction function;  // {"type":"function","function":{...}}
};

enum class ToolChoiceMode : std::uint8_t { Auto, Required, None };
using ToolChoice = std::variant<ToolChoiceMode, ToolDefinition>;

struct Reasoning {
  std::optional<std::string> effort;
  std::optional<std::uint32_t> max_tokens;
  std::optional<bool> exclude;
  std::optional<bool> enabled;
};

struct UsageOption {
  bool include = false;
};

struct Request {
  SharedString model;
  std::vector<Message> messages;
  bool stream = false;
  std::optional<std::uint64_t> max_tokens;
  std::vector<std::string> stop;
  float temperature = 0.0f;
  std::optional<ToolChoice> tool_choice;
  std::optional<bool> parallel_tool_calls;
  std::vector<ToolDefinition> tools;
  std::optional<Reasoning> reasoning;
  UsageOption usage;
};

std::optional<ContentPart> open_router_content_part(ai::Part part);
// Absent when the message's content comes out empty.
std::optional<Message> open_router_message_from_request_message(ai::RequestMessage message);
Request open_router_request_from_messages(LanguageModelRequest request);

// "reasoning" is left out when absent, like every other optional member.
std::string serialize_chat_request(const Request& request);
std::string request_debug_form(const Request& request);

}  // namespace ai::open_router
