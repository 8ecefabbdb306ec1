#include "ai/provider/open_ai/language_model/request.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "ai/provider/debug_form.h"
#include "ai/provider/image_media_type.h"
#include "xjson/json.h"
#include "xstd/fatal.h"

namespace ai::open_ai {

namespace d = debug_form;

namespace {

constexpr std::array<std::string_view, 15> kOpenAIModelNames{
    "Five", "FiveMini", "FiveNano", "FourPointOne", "FourPointOneMini", "FourPointOneNano", "Four", "FourTurbo",
    "FourOmni", "FourOmniMini", "ThreePointFiveTurbo", "O4Mini", "O3Mini", "O3", "O1",
};

std::string_view role_text(RequestRole role) {
  switch (role) {
    case RequestRole::Assistant: return "assistant";
    case RequestRole::User: return "user";
    case RequestRole::System: return "system";
  }
  return "user";
}

std::string_view role_name(RequestRole role) {
  switch (role) {
    case RequestRole::Assistant: return "Assistant";
    case RequestRole::User: return "User";
    case RequestRole::System: return "System";
  }
  return "User";
}

std::vector<Message> messages_of(std::vector<RequestMessage>& messages) {
  std::vector<Message> out;
  out.reserve(messages.size() + 1);
  for (RequestMessage& m : messages) out.push_back(open_ai_message_from_request_message(std::move(m)));
  return out;
}

GenericRequest generic_from(GenericModel model, LanguageModelRequest& request) {
  GenericRequest out;
  out.model = std::move(model);
  out.messages = messages_of(request.messages);
  if (request.system_prompt) out.messages.push_back(Message{RequestRole::System, *request.system_prompt});
  out.reasoning_effort = open_ai_reasoning_effort_from_thread(request.reasoning_effort);
  out.sampling = sampling_from_request(request);
  return out;
}

std::string generic_model_text(const GenericModel& model) {
  if (const auto* m = std::get_if<OpenAIModel>(&model)) return std::string(model_text(*m));
  if (const auto* m = std::get_if<XAIModel>(&model)) return std::string(x_ai_model_wire_id(*m));
  return std::get<SharedString>(model).str();
}

}  // namespace

bool message_is_empty_for_send(const Message& m) {
  if (const auto* text = std::get_if<SharedString>(&m.content)) return text->empty();
  return std::get<std::vector<ContentPart>>(m.content).empty();
}

std::string_view reasoning_effort_text(ReasoningEffort effort) noexcept {
  switch (effort) {
    case ReasoningEffort::Minimal: return "minimal";
    case ReasoningEffort::Low: return "low";
    case ReasoningEffort::Medium: return "medium";
    case ReasoningEffort::High: return "high";
  }
  return "low";
}

std::optional<ReasoningEffort> open_ai_reasoning_effort_from_thread(std::optional<ai::ReasoningEffort> effort) noexcept {
  if (!effort) return std::nullopt;
  switch (*effort) {
    case ai::ReasoningEffort::ONE: return ReasoningEffort::Low;
    case ai::ReasoningEffort::TWO: return ReasoningEffort::Medium;
    case ai::ReasoningEffort::THREE: return ReasoningEffort::High;
  }
  return std::nullopt;
}

double rescale_range(double v, double from_lo, double from_hi, double to_lo, double to_hi) {
  if (std::isnan(from_lo) || std::isnan(from_hi) || from_hi < from_lo) {
    xstd::fatal("rescale_range: from_hi should not be less than from_lo");
  }
  double k = (to_hi - to_lo) / (from_hi - from_lo);
  double c = std::isnan(v) ? v : std::min(from_hi, std::max(from_lo, v));
  return (c - from_lo) * k + to_lo;
}

std::optional<ContentPart> open_ai_content_part(ai::Part part) {
  if (SharedString* text = part.as_text()) return ContentPart{std::move(*text)};
  if (const Base64File* file = part.as_base64_file()) {
    std::string url = "data:";
    url += base64_image_media_type(file->base64.view());
    url += ";base64,";
    url += file->base64.view();
    return ContentPart{ImageUrl{std::move(url), std::nullopt}};
  }
  return std::nullopt;
}

Message open_ai_message_from_request_message(RequestMessage message) {
  Message out;
  out.role = message.role == MessageRole::User ? RequestRole::User : RequestRole::Assistant;
  if (SharedString* text = message.content.as_text()) {
    out.content = std::move(*text);
  } else {
    std::vector<ContentPart> parts;
    for (ai::Part& p : *message.content.as_parts()) {
      if (auto c = open_ai_content_part(std::move(p))) parts.push_back(std::move(*c));
    }
    out.content = std::move(parts);
  }
  return out;
}

Sampling sampling_from_request(const LanguageModelRequest& request) {
  Sampling s;
  s.stream = true;
  if (request.output_token_limit) s.max_completion_tokens = std::max<std::int64_t>(0, *request.output_token_limit);
  if (request.temperature) s.temperature = rescale_range(*request.temperature, 0.0, 1.0, 0.0, 2.0);
  if (request.presence_penalty) s.presence_penalty = rescale_range(*request.presence_penalty, -1.0, 1.0, -2.0, 2.0);
  if (request.frequency_penalty) s.frequency_penalty = rescale_range(*request.frequency_penalty, -1.0, 1.0, -2.0, 2.0);
  s.top_p = request.top_p;
  return s;
}

tl::expected<GenericRequest, AppError> open_ai_request_from_messages(LanguageModelRequest request) {
  auto model = parse_model<OpenAIModel>(request.model_id.view());
  if (!model) return tl::unexpected(AppError("model id should be valid"));
  return generic_from(*model, request);
}

tl::expected<GenericRequest, AppError> x_ai_request_from_messages(LanguageModelRequest request) {
  auto model = parse_model<XAIModel>(request.model_id.view());
  if (!model) return tl::unexpected(AppError("model id should be valid"));
  return generic_from(*model, request);
}

GenericRequest open_ai_compatible_request_from_messages(LanguageModelRequest request) {
  SharedString model(request.model_id.view());
  return generic_from(std::move(model), request);
}

void write_messages(xjson::Writer& w, const std::vector<Message>& messages) {
  w.begin_array();
  for (const Message& m : messages) {
    w.begin_object();
    w.key("role").string(role_text(m.role));
    w.key("content");
    if (const auto* text = std::get_if<SharedString>(&m.content)) {
      w.string(text->view());
    } else {
      w.begin_array();
      for (const ContentPart& p : std::get<std::vector<ContentPart>>(m.content)) {
        w.begin_object();
        if (const auto* t = std::get_if<SharedString>(&p.value)) {
          w.key("type").string("text");
          w.key("text").string(t->view());
        } else {
          const ImageUrl& url = std::get<ImageUrl>(p.value);
          w.key("type").string("image_url");
          w.key("image_url").begin_object();
          w.key("url").string(url.url);
          if (url.detail) w.key("detail").string(*url.detail);
          w.end_object();
        }
        w.end_object();
      }
      w.end_array();
    }
    w.end_object();
  }
  w.end_array();
}

void write_sampling(xjson::Writer& w, const Sampling& s) {
  w.key("stream").boolean(s.stream);
  if (s.max_completion_tokens) w.key("max_completion_tokens").i64(*s.max_completion_tokens);
  if (s.temperature) w.key("temperature").f64(*s.temperature);
  if (s.presence_penalty) w.key("presence_penalty").f64(*s.presence_penalty);
  if (s.frequency_penalty) w.key("frequency_penalty").f64(*s.frequency_penalty);
  if (s.top_p) w.key("top_p").f64(*s.top_p);
}

std::string serialize_chat_request(const GenericRequest& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(generic_model_text(request.model));
  w.key("messages");
  write_messages(w, request.messages);
  if (request.reasoning_effort) w.key("reasoning_effort").string(reasoning_effort_text(*request.reasoning_effort));
  write_sampling(w, request.sampling);
  w.end_object();
  return std::move(w).str();
}

std::string messages_debug_form(const std::vector<Message>& messages) {
  return d::list_of(messages, [](const Message& m) {
    std::string content;
    if (const auto* text = std::get_if<SharedString>(&m.content)) {
      content = "Plain(" + d::quoted(cut_text(text->view())) + ")";
    } else {
      content = "Multipart(" +
                d::list_of(std::get<std::vector<ContentPart>>(m.content),
                           [](const ContentPart& p) {
                             if (const auto* t = std::get_if<SharedString>(&p.value)) {
                               return d::record("Text", {{"text", d::quoted(cut_text(t->view()))}});
                             }
                             return d::record("Image", {{"image_url", d::quoted(cut_text(std::get<ImageUrl>(p.value).url))}});
                           }) +
                ")";
    }
    return std::string(role_name(m.role)) + " { content: " + content + " }";
  });
}

std::string sampling_debug_members(const Sampling& s) {
  auto f = [](double v) { return d::number(v); };
  return "stream: " + d::boolean(s.stream) +
         ", max_completion_tokens: " + d::optional(s.max_completion_tokens, [](std::int64_t v) { return d::number(v); }) +
         ", temperature: " + d::optional(s.temperature, f) + ", presence_penalty: " + d::optional(s.presence_penalty, f) +
         ", frequency_penalty: " + d::optional(s.frequency_penalty, f) + ", top_p: " + d::optional(s.top_p, f);
}

std::string request_debug_form(const GenericRequest& request) {
  std::string model;
  if (const auto* m = std::get_if<OpenAIModel>(&request.model)) {
    model = kOpenAIModelNames[static_cast<std::size_t>(*m)];
  } else if (const auto* m = std::get_if<XAIModel>(&request.model)) {
    model = model_text(*m);
  } else {
    model = d::quoted(std::get<SharedString>(request.model).view());
  }
  std::string effort = d::optional(request.reasoning_effort, [](ReasoningEffort e) {
    static constexpr std::array<std::string_view, 4> kNames{"Minimal", "Low", "Medium", "High"};
    return std::string(kNames[static_cast<std::size_t>(e)]);
  });
  return "GenericRequest { model: " + model + ", messages: " + messages_debug_form(request.messages) +
         ", reasoning_effort: " + effort + ", " + sampling_debug_members(request.sampling) + " }";
}

}  // namespace ai::open_ai

namespace ai::vercel {

tl::expected<Request, AppError> vercel_request_from_messages(LanguageModelRequest request) {
  auto model = parse_model<VercelModel>(request.model_id.view());
  if (!model) return tl::unexpected(AppError(model.error().to_string()));
  Request out;
  out.model = *model;
  out.messages.reserve(request.messages.size());
  for (RequestMessage& m : request.messages) out.messages.push_back(open_ai::open_ai_message_from_request_message(std::move(m)));
  out.sampling = open_ai::sampling_from_request(request);
  return out;
}

std::string serialize_chat_request(const Request& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(vercel_model_wire_id(request.model));
  w.key("messages");
  open_ai::write_messages(w, request.messages);
  open_ai::write_sampling(w, request.sampling);
  w.end_object();
  return std::move(w).str();
}

std::string request_debug_form(const Request& request) {
  return "Request { model: " + std::string(model_text(request.model)) +
         ", messages: " + open_ai::messages_debug_form(request.messages) + ", " +
         open_ai::sampling_debug_members(request.sampling) + " }";
}

}  // namespace ai::vercel

namespace ai::hugging_face {

Request hugging_face_request_from_messages(LanguageModelRequest request) {
  Request out;
  out.model = request.model_id;
  for (RequestMessage& m : request.messages) {
    open_ai::Message message = open_ai::open_ai_message_from_request_message(std::move(m));
    if (!open_ai::message_is_empty_for_send(message)) out.messages.push_back(std::move(message));
  }
  out.sampling = open_ai::sampling_from_request(request);
  return out;
}

std::string serialize_chat_request(const Request& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(request.model.view());
  w.key("messages");
  open_ai::write_messages(w, request.messages);
  open_ai::write_sampling(w, request.sampling);
  w.end_object();
  return std::move(w).str();
}

std::string request_debug_form(const Request& request) {
  return "Request { model: " + debug_form::quoted(request.model.view()) +
         ", messages: " + open_ai::messages_debug_form(request.messages) + ", " +
         open_ai::sampling_debug_members(request.sampling) + " }";
}

}  // namespace ai::hugging_face
