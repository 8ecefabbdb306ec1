#pragma once
// The chat bodies of the OpenAI-compatible vendors: GenericRequest (OpenAI, xAI, LM Studio, PublicAI)
// and the two bodies without reasoning effort or system prompt (Vercel, Hugging Face), their
// builders from a LanguageModelRequest and their compact JSON writers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "ai/api/language_model_request.h"
#include "ai/provider/open_ai/models.h"
#include "ai/provider/vercel/models.h"
#include "ai/provider/x_ai/models.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/json.h"

namespace ai::open_ai {

enum class RequestRole : std::uint8_t { Assistant, User, System };

struct ImageUrl {
  std::string url;
  std::optional<std::string> detail;
};

struct ContentPart {
  // A text, or an image given by its URL (a data URL for attachments).
  std::variant<SharedString, ImageUrl> value;
};

struct Message {
  RequestRole role = RequestRole::User;
  // Plain text, or a list of parts.
  std::variant<SharedString, std::vector<ContentPart>> content;
};

enum class ReasoningEffort : std::uint8_t { Minimal, Low, Medium, High };
std::string_view reasoning_effort_text(ReasoningEffort effort) noexcept;
// ONE to Low, TWO to Medium, THREE to High; never Minimal.
std::optional<ReasoningEffort> open_ai_reasoning_effort_from_thread(std::optional<ai::ReasoningEffort> effort) noexcept;

// The members every OpenAI-style body carries after its messages (and reasoning effort).
struct Sampling {
  bool stream = true;
  std::optional<std::int64_t> max_completion_tokens;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;
  std::optional<double> frequency_penalty;
  std::optional<double> top_p;
};

// OpenAI and xAI carry their model enumeration, LM Studio and PublicAI the id as given.
using GenericModel = std::variant<OpenAIModel, XAIModel, SharedString>;

struct GenericRequest {
  GenericModel model;
  std::vector<Message> messages;
  std::optional<ReasoningEffort> reasoning_effort;
  Sampling sampling;
};

// Clamps v into [from_lo, from_hi] and maps it onto [to_lo, to_hi]; a NaN stays NaN. A range with
// from_hi below from_lo is a broken invariant.
double rescale_range(double v, double from_lo, double from_hi, double to_lo, double to_hi);

// A Text part as text; a Base64File part as an image data URL labelled with the detected image
// kind; every other part is not sent.
std::optional<ContentPart> open_ai_content_part(ai::Part part);
Message open_ai_message_from_request_message(RequestMessage message);
// A text content that is empty, or a parts content none of whose parts is sent.
bool message_is_empty_for_send(const Message& message);

// Fail with "model id should be valid" for a model id outside the vendor's table.
tl::expected<GenericRequest, AppError> open_ai_request_from_messages(LanguageModelRequest request);
tl::expected<GenericRequest, AppError> x_ai_request_from_messages(LanguageModelRequest request);
// LM Studio and PublicAI: the model id goes out unchanged.
GenericRequest open_ai_compatible_request_from_messages(LanguageModelRequest request);

std::string serialize_chat_request(const GenericRequest& request);
std::string request_debug_form(const GenericRequest& request);

// Shared by the Vercel and Hugging Face bodies.
Sampling sampling_from_request(const LanguageModelRequest& request);
void write_messages(xjson::Writer& w, const std::vector<Message>& messages);
void write_sampling(xjson::Writer& w, const Sampling& sampling);
std::string messages_debug_form(const std::vector<Message>& messages);
std::string sampling_debug_members(const Sampling& sampling);

}  // namespace ai::open_ai

namespace ai::vercel {

struct Request {
  VercelModel model = VercelModel::VZeroOnePointFiveLarge;
  std::vector<open_ai::Message> messages;
  open_ai::Sampling sampling;
};

// Fails with "Matching variant not found" for a model id that is not a Vercel model.
tl::expected<Request, AppError> vercel_request_from_messages(LanguageModelRequest request);
std::string serialize_chat_request(const Request& request);
std::string request_debug_form(const Request& request);

}  // namespace ai::vercel

namespace ai::hugging_face {

struct Request {
  SharedString model;
  std::vector<open_ai::Message> messages;
  open_ai::Sampling sampling;
};

// Messages whose content comes out empty are left out.
Request hugging_face_request_from_messages(LanguageModelRequest request);
std::string serialize_chat_request(const Request& request);
std::string request_debug_form(const Request& request);

}  // namespace ai::hugging_face
