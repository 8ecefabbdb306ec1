#include "ai/provider/anthropic/language_model/request.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ai/provider/debug_form.h"
#include "ai/provider/image_media_type.h"

namespace ai::anthropic {

namespace d = debug_form;

std::int64_t anthropic_max_tokens_cap(std::string_view model_id) noexcept {
  static constexpr std::array<std::pair<std::string_view, std::int64_t>, 8> kCaps{{
      {"claude-sonnet-4-5", 64000},
      {"claude-haiku-4-5", 8192},
      {"claude-opus-4-1", 32000},
      {"claude-opus-4-0", 32000},
      {"claude-sonnet-4-0", 64000},
      {"claude-3-7-sonnet-latest", 64000},
      {"claude-3-5-haiku-latest", 8192},
      {"claude-3-haiku-20240307", 4096},
  }};
  for (const auto& [id, cap] : kCaps) {
    if (id == model_id) return cap;
  }
  return 4096;
}

Request anthropic_request_from_messages(LanguageModelRequest request) {
  Request out;
  if (request.reasoning_effort) {
    switch (*request.reasoning_effort) {
      case ReasoningEffort::ONE: out.thinking = Thinking{2000}; break;
      case ReasoningEffort::TWO: out.thinking = Thinking{5000}; break;
      case ReasoningEffort::THREE: out.thinking = Thinking{8000}; break;
    }
  }
  std::int64_t max_tokens = anthropic_max_tokens_cap(request.model_id.view());
  if (request.output_token_limit && *request.output_token_limit < max_tokens) max_tokens = *request.output_token_limit;
  if (out.thinking) {
    std::int64_t budget = *out.thinking->budget_tokens;
    if (max_tokens <= budget) max_tokens = budget + 1;
  }
  out.max_tokens = max_tokens;
  out.model = std::move(request.model_id);
  out.messages.reserve(request.messages.size());
  for (ai::RequestMessage& m : request.messages) {
    RequestMessage message;
    message.role = m.role == MessageRole::User ? RequestRole::User : RequestRole::Assistant;
    bool empty;
    if (SharedString* text = m.content.as_text()) {
      empty = text->empty();
      message.content = std::move(*text);
    } else {
      std::vector<RequestContentBlock> blocks;
      blocks.reserve(4);
      for (ai::Part& p : *m.content.as_parts()) {
        if (SharedString* t = p.as_text()) {
          blocks.push_back(TextContent{std::move(*t), std::nullopt});
        } else if (const Base64File* f = p.as_base64_file()) {
          blocks.push_back(ImageContent{ImageSource{"base64", std::string(base64_image_media_type(f->base64.view())), f->base64},
                                        std::nullopt});
        }
      }
      empty = blocks.empty();
      message.content = std::move(blocks);
    }
    if (!empty) out.messages.push_back(std::move(message));
  }
  out.system = std::move(request.system_prompt);
  if (request.temperature) out.temperature = std::min(1.0, std::max(0.0, *request.temperature));
  if (request.top_p) out.top_p = std::min(1.0, std::max(0.0, *request.top_p));
  if (request.top_k) out.top_k = std::max<std::int64_t>(0, *request.top_k);
  out.stream = false;
  return out;
}

std::string serialize_chat_request(const Request& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(request.model.view());
  w.key("messages").begin_array();
  for (const RequestMessage& m : request.messages) {
    w.begin_object();
    w.key("role").string(m.role == RequestRole::User ? "user" : "assistant");
    w.key("content");
    if (const auto* text = std::get_if<SharedString>(&m.content)) {
      w.string(text->view());
    } else {
      w.begin_array();
      for (const RequestContentBlock& b : std::get<std::vector<RequestContentBlock>>(m.content)) {
        w.begin_object();
        const std::optional<CacheControl>* cache = nullptr;
        if (const auto* t = std::get_if<TextContent>(&b)) {
          w.key("type").string("text");
          w.key("text").string(t->text.view());
          cache = &t->cache_control;
        } else {
          const auto& i = std::get<ImageContent>(b);
          w.key("type").string("image");
          w.key("source").begin_object();
          w.key("type").string(i.source.source_type);
          w.key("media_type").string(i.source.media_type);
          w.key("data").string(i.source.data.view());
          w.end_object();
          cache = &i.cache_control;
        }
        if (*cache) w.key("cache_control").begin_object().key("type").string("ephemeral").end_object();
        w.end_object();
      }
      w.end_array();
    }
    w.end_object();
  }
  w.end_array();
  w.key("max_tokens").i64(request.max_tokens);
  w.key("stream").boolean(request.stream);
  if (request.thinking) {
    w.key("thinking").begin_object();
    w.key("type").string("enabled");
    w.key("budget_tokens");
    if (request.thinking->budget_tokens) {
      w.u64(*request.thinking->budget_tokens);
    } else {
      w.null();
    }
    w.end_object();
  }
  if (request.system) w.key("system").string(request.system->view());
  if (request.temperature) w.key("temperature").f64(*request.temperature);
  if (request.top_p) w.key("top_p").f64(*request.top_p);
  if (request.top_k) w.key("top_k").i64(*request.top_k);
  w.end_object();
  return std::move(w).str();
}

std::string request_debug_form(const Request& request) {
  auto f = [](double v) { return d::number(v); };
  std::string messages = d::list_of(request.messages, [](const RequestMessage& m) {
    std::string content;
    if (const auto* text = std::get_if<SharedString>(&m.content)) {
      // The content's log form keeps the whole text.
      content = "Text(" + d::quoted(text->view()) + ")";
    } else {
      content = "Parts(" +
                d::list_of(std::get<std::vector<RequestContentBlock>>(m.content),
                           [](const RequestContentBlock& b) {
                             if (const auto* t = std::get_if<TextContent>(&b)) {
                               return d::record("Text", {{"text", d::quoted(t->text.view())}});
                             }
                             const auto& i = std::get<ImageContent>(b);
                             return d::record("Image", {{"media_type", d::quoted(i.source.media_type)}});
                           }) +
                ")";
    }
    return std::string(m.role == RequestRole::User ? "User" : "Assistant") + " { content: " + content + " }";
  });
  return d::record(
      "Request",
      {{"model", d::quoted(request.model.view())},
       {"messages", messages},
       {"max_tokens", d::number(request.max_tokens)},
       {"stream", d::boolean(request.stream)},
       {"thinking", d::optional(request.thinking,
                                [](const Thinking& t) {
                                  return "Enabled { budget_tokens: " +
                                         d::optional(t.budget_tokens, [](std::uint32_t v) { return d::number(v); }) + " }";
                                })},
       {"system", d::optional(request.system, [](const SharedString& s) { return d::quoted(s.view()); })},
       {"temperature", d::optional(request.temperature, f)},
       {"top_p", d::optional(request.top_p, f)},
       {"top_k", d::optional(request.top_k, [](std::int64_t v) { return d::number(v); })}});
}

}  // namespace ai::anthropic
