/*
 * Decodes Google's reply JSON into structs and turns them into the program's own content, either
 * whole or record by record for a stream. Decoding runs from Response down to the Content and Part
 * types shared with the request. After that, response_text collects text alone, while
 * google_response_content_parts also keeps inline data; the stream functions take their text from
 * the former and see the end by the finish reason.
 */
#include "ai/provider/google_ai/language_model/response.h"

namespace ai::google_ai {

namespace {
constexpr xjson::EnumEntry<HarmProbability> kProbabilities[] = {
    {"HARM_PROBABILITY_UNSPECIFIED", HarmProbability::Unspecified},
    {"NEGLIGIBLE", HarmProbability::Negligible},
    {"LOW", HarmProbability::Low},
    {"MEDIUM", HarmProbability::Medium},
    {"HIGH", HarmProbability::High},
};
tl::expected<HarmProbability, xjson::Error> decode_probability(const xjson::Value& v) {
  return xjson::decode_enum(v, "HarmProbability", kProbabilities);
}
}  // namespace

tl::expected<SafetyRating, xjson::Error> SafetyRating::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct SafetyRating");
  SafetyRating s;
  s.category = r.required<HarmCategory>("category", &decode_harm_category);
  s.probability = r.required<HarmProbability>("probability", &decode_probability);
  return r.finish(std::move(s));
}

// All four members are optional, so {} is a valid source.
tl::expected<CitationSource, xjson::Error> CitationSource::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct CitationSource");
  CitationSource c;
  c.start_index = r.optional<std::uint64_t>("startIndex");
  c.end_index = r.optional<std::uint64_t>("endIndex");
  c.uri = r.optional<std::string>("uri");
  c.license = r.optional<std::string>("license");
  return r.finish(std::move(c));
}

tl::expected<CitationMetadata, xjson::Error> CitationMetadata::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct CitationMetadata");
  CitationMetadata c;
  c.citation_sources = r.required<std::vector<CitationSource>>("citationSources");
  return r.finish(std::move(c));
}

// Only content must be there, and Content in turn needs a role but not parts. The finish reason
// stays plain text, so a value this code has never met does not fail the reply.
tl::expected<Candidate, xjson::Error> Candidate::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Candidate");
  Candidate c;
  c.index = r.optional<std::uint64_t>("index");
  c.content = r.required<Content>("content");
  c.finish_reason = r.optional<std::string>("finishReason");
  c.finish_message = r.optional<std::string>("finishMessage");
  c.safety_ratings = r.optional<std::vector<SafetyRating>>("safetyRatings");
  c.citation_metadata = r.optional<CitationMetadata>("citationMetadata");
  return r.finish(std::move(c));
}

tl::expected<PromptFeedback, xjson::Error> PromptFeedback::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct PromptFeedback");
  PromptFeedback p;
  p.block_reason = r.optional<std::string>("blockReason");
  p.safety_ratings = r.required<std::vector<SafetyRating>>("safetyRatings");
  p.block_reason_message = r.optional<std::string>("blockReasonMessage");
  return r.finish(std::move(p));
}

// Each count is optional on its own, so a missing count stays distinct from 0.
tl::expected<UsageMetadata, xjson::Error> UsageMetadata::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct UsageMetadata");
  UsageMetadata u;
  u.prompt_token_count = r.optional<std::uint64_t>("promptTokenCount");
  u.cached_content_token_count = r.optional<std::uint64_t>("cachedContentTokenCount");
  u.candidates_token_count = r.optional<std::uint64_t>("candidatesTokenCount");
  u.tool_use_prompt_token_count = r.optional<std::uint64_t>("toolUsePromptTokenCount");
  u.thoughts_token_count = r.optional<std::uint64_t>("thoughtsTokenCount");
  u.total_token_count = r.optional<std::uint64_t>("totalTokenCount");
  return r.finish(std::move(u));
}

// No member is required: {} decodes, and response_text then gives an empty string.
tl::expected<Response, xjson::Error> Response::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct Response");
  Response out;
  out.candidates = r.optional<std::vector<Candidate>>("candidates");
  out.prompt_feedback = r.optional<PromptFeedback>("promptFeedback");
  out.usage_metadata = r.optional<UsageMetadata>("usageMetadata");
  return r.finish(std::move(out));
}

tl::expected<Response, xjson::Error> decode_google_ai_response(std::string_view text) {
  return xjson::from_json<Response>(text, xjson::DuplicateKeys::Keep);
}

// Joins text parts across all candidates, in order and with no separator: "Hel" and "lo" give
// "Hello".
std::string response_text(const Response& response) {
  std::string out;
  if (!response.candidates) return out;
  for (const Candidate& c : *response.candidates) {
    for (const Part& p : c.content.parts) {
      if (const auto* t = std::get_if<TextPart>(&p.value)) out += t->text;
    }
  }
  return out;
}

// Moves strings out of the response, which is why it is taken by value. Only the base64 data of an
// inline part is kept, not its media type; function and thought parts are skipped.
ai::Content google_response_content_parts(Response response) {
  std::vector<ai::Part> parts;
  if (response.candidates) {
    for (Candidate& c : *response.candidates) {
      for (Part& p : c.content.parts) {
        if (auto* t = std::get_if<TextPart>(&p.value)) {
          parts.push_back(ai::Part::text(SharedString(std::move(t->text))));
        } else if (auto* d = std::get_if<InlineDataPart>(&p.value)) {
          parts.push_back(ai::Part::base64_file(SharedString(std::move(d->inline_data.data))));
        }
      }
    }
  }
  return ai::content_parts(std::move(parts));
}

// Any finish reason counts, whatever its text, and one finished candidate is enough even if others
// are still open. A record without candidates, such as one with usage counts alone, does not end
// the stream.
bool StreamFlavour::ends(const Record& record) {
  if (!record.candidates) return false;
  for (const Candidate& c : *record.candidates) {
    if (c.finish_reason) return true;
  }
  return false;
}

// Gives an item for every record; one without text parts yields an item with empty text.
std::optional<StreamElement> StreamFlavour::element(Record&& record) {
  return StreamElement(ResponseStreamItem::text(response_text(record)));
}

}  // namespace ai::google_ai
