#pragma once
// The Google generateContent request (chat and image bodies) and the content records it shares with
// the reply: google_ai::Content, google_ai::Part and the harm categories.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "ai/api/content.h"
#include "ai/api/language_model_request.h"
#include "ai/provider/google_ai/models.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"
#include "xjson/json.h"

namespace ai::google_ai {

enum class Role : std::uint8_t { User, Model };

struct TextPart {
  std::string text;
};
struct InlineData {
  std::string mime_type;
  std::string data;  // base64
};
struct InlineDataPart {
  InlineData inline_data;
};
struct FunctionCall {
  std::string name;
  xjson::Value args;
};
struct FunctionCallPart {
  FunctionCall function_call;
};
struct FunctionResponse {
  std::string name;
  xjson::Value response;
};
struct FunctionResponsePart {
  FunctionResponse function_response;
};
struct ThoughtPart {
  bool thought = false;
  std::string thought_signature;
};

// Untagged: the shape is told by its keys, tried in this order.
struct Part {
  std::variant<TextPart, InlineDataPart, FunctionCallPart, FunctionResponsePart, ThoughtPart> value;
  static tl::expected<Part, xjson::Error> decode_json(const xjson::Value& v);
};

struct Content {
  std::vector<Part> parts;
  Role role = Role::User;
  static tl::expected<Content, xjson::Error> decode_json(const xjson::Value& v);
};

struct SystemInstruction {
  std::vector<Part> parts;
};

enum class ResponseModality : std::uint8_t { Text, Image };

struct ThinkingConfig {
  std::uint32_t thinking_budget = 0;
};

struct GenerationConfig {
  std::optional<std::vector<ResponseModality>> response_modalities;
  std::optional<std::uint64_t> candidate_count;
  std::optional<std::vector<std::string>> stop_sequences;
  std::optional<std::uint64_t> max_output_tokens;
  std::optional<double> temperature;
  std::optional<double> top_p;
  std::optional<std::uint64_t> top_k;
  std::optional<ThinkingConfig> thinking_config;
};

enum class HarmCategory : std::uint8_t {
  Unspecified,
  Derogatory,
  Toxicity,
  Violence,
  Sexual,
  Medical,
  Dangerous,
  Harassment,
  HateSpeech,
  SexuallyExplicit,
  DangerousContent,
};
tl::expected<HarmCategory, xjson::Error> decode_harm_category(const xjson::Value& v);

enum class HarmBlockThreshold : std::uint8_t { Unspecified, BlockLowAndAbove, BlockMediumAndAbove, BlockOnlyHigh, BlockNone };

struct SafetySetting {
  HarmCategory category = HarmCategory::Unspecified;
  HarmBlockThreshold threshold = HarmBlockThreshold::Unspecified;
};

struct FunctionDeclaration {
  std::string name;
  std::string description;
  xjson::Value parameters;
};
struct Tool {
  std::vector<FunctionDeclaration> function_declarations;
};

enum class FunctionCallingMode : std::uint8_t { Auto, Any, None };
struct FunctionCallingConfig {
  FunctionCallingMode mode = FunctionCallingMode::Auto;
  std::optional<std::vector<std::string>> allowed_function_names;
};
struct ToolConfig {
  FunctionCallingConfig function_calling_config;
};

struct Request {
  GoogleAIModel model = GoogleAIModel::Gemini25Pro;
  std::vector<Content> contents;
  std::optional<SystemInstruction> system_instruction;
  std::optional<GenerationConfig> generation_config;
  std::optional<std::vector<SafetySetting>> safety_settings;
  std::optional<std::vector<Tool>> tools;
  std::optional<ToolConfig> tool_config;
};

// A Text part as a text part, a Base64File part as inline data labelled with the detected image
// kind's media type; every other part has no Google form.
std::optional<Part> google_ai_request_part(ai::Part part);
// The Google parts of a list of message parts, in order.
std::vector<Part> google_parts_from_parts(std::vector<ai::Part> parts);

// Fails with "Matching variant not found" when the model id is not one of the Google models.
tl::expected<Request, AppError> google_ai_request_from_messages(LanguageModelRequest request);
// The one-shot image body; fails with "model id should be valid" for an unknown model id.
tl::expected<Request, AppError> google_ai_image_request_from_prompt(std::string_view model_id, SharedString prompt);

void write_part(xjson::Writer& w, const Part& part);
void write_content(xjson::Writer& w, const Content& content);
// Compact JSON, camelCase keys; absent optional members left out.
std::string serialize_google_ai_request(const Request& request);

// Request { model: Gemini25Pro, contents: [...], ... } for trace records.
std::string request_debug_form(const Request& request);

}  // namespace ai::google_ai
