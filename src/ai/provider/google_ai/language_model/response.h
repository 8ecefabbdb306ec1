#pragma once
// The Google generateContent reply (one per streamed event, or a whole image reply), the stream
// reader flavour over it and the conversion of an image reply into message content.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "ai/provider/google_ai/language_model/request.h"

namespace ai::google_ai {

enum class HarmProbability : std::uint8_t { Unspecified, Negligible, Low, Medium, High };

struct SafetyRating {
  HarmCategory category = HarmCategory::Unspecified;
  HarmProbability probability = HarmProbability::Unspecified;
  static tl::expected<SafetyRating, xjson::Error> decode_json(const xjson::Value& v);
};

struct CitationSource {
  std::optional<std::uint64_t> start_index;
  std::optional<std::uint64_t> end_index;
  std::optional<std::string> uri;
  std::optional<std::string> license;
  static tl::expected<CitationSource, xjson::Error> decode_json(const xjson::Value& v);
};

struct CitationMetadata {
  std::vector<CitationSource> citation_sources;
  static tl::expected<CitationMetadata, xjson::Error> decode_json(const xjson::Value& v);
};

struct Candidate {
  std::optional<std::uint64_t> index;
  Content content;
  std::optional<std::string> finish_reason;
  std::optional<std::string> finish_message;
  std::optional<std::vector<SafetyRating>> safety_ratings;
  std::optional<CitationMetadata> citation_metadata;
  static tl::expected<Candidate, xjson::Error> decode_json(const xjson::Value& v);
};

struct PromptFeedback {
  std::optional<std::string> block_reason;
  std::vector<SafetyRating> safety_ratings;
  std::optional<std::string> block_reason_message;
  static tl::expected<PromptFeedback, xjson::Error> decode_json(const xjson::Value& v);
};

struct UsageMetadata {
  std::optional<std::uint64_t> prompt_token_count;
  std::optional<std::uint64_t> cached_content_token_count;
  std::optional<std::uint64_t> candidates_token_count;
  std::optional<std::uint64_t> tool_use_prompt_token_count;
  std::optional<std::uint64_t> thoughts_token_count;
  std::optional<std::uint64_t> total_token_count;
  static tl::expected<UsageMetadata, xjson::Error> decode_json(const xjson::Value& v);
};

struct Response {
  std::optional<std::vector<Candidate>> candidates;
  std::optional<PromptFeedback> prompt_feedback;
  std::optional<UsageMetadata> usage_metadata;
  static tl::expected<Response, xjson::Error> decode_json(const xjson::Value& v);
};

tl::expected<Response, xjson::Error> decode_google_ai_response(std::string_view text);

// The texts of every candidate's text parts, joined with nothing between them.
std::string response_text(const Response& response);

// Text parts and inline images (as base64 files) of every candidate, in order.
ai::Content google_response_content_parts(Response response);

struct StreamFlavour {
  using Record = Response;
  static constexpr std::string_view kTarget = "ai::provider::google_ai::language_model::response::response_stream";
  // Google sends no "[DONE]": it is a payload like any other.
  static constexpr bool kSkipDone = false;
  static constexpr bool kDoneEnds = false;
  // A candidate with a finish reason ends the reply.
  static bool ends(const Record& record);
  static constexpr auto decode = &decode_google_ai_response;
  static std::optional<StreamElement> element(Record&& record);
};

}  // namespace ai::google_ai
