/*
 * Turns a language model request into the JSON body of a generation call. The request is first
 * reduced to a GenerateRequest of model, prompt and options, and the serializer then writes that
 * struct out as it stands. Only the last message's text reaches the prompt, so earlier turns and
 * the system prompt are dropped.
 */
#include "ai/provider/ollama/language_model/request.h"

#include <limits>

#include "xjson/json.h"

namespace ai::ollama {

ModelOptions ollama_model_options(const LanguageModelRequest& request) {
  ModelOptions o;
  if (request.temperature) o.temperature = static_cast<float>(*request.temperature);
  if (request.frequency_penalty) o.repeat_penalty = static_cast<float>(*request.frequency_penalty);
  // The range is checked before the cast because the cast would wrap: 4294967296 would become 0,
  // and -1 would become 4294967295.
  if (request.top_k && *request.top_k >= 0 && *request.top_k <= std::numeric_limits<std::uint32_t>::max()) {
    o.top_k = static_cast<std::uint32_t>(*request.top_k);
  }
  if (request.top_p) o.top_p = static_cast<float>(*request.top_p);
  return o;
}

SharedString ollama_prompt_from_messages(const std::vector<RequestMessage>& messages) {
  if (messages.empty()) return SharedString();
  return content_text(messages.back().content);
}

GenerateRequest ollama_generate_request(LanguageModelRequest request) {
  GenerateRequest g;
  g.prompt = ollama_prompt_from_messages(request.messages);
  g.options = ollama_model_options(request);
  g.model = std::move(request.model_id);
  g.stream = true;
  return g;
}

std::string serialize_generate_request(const GenerateRequest& request) {
  xjson::Writer w;
  w.begin_object();
  w.key("model").string(request.model.view());
  w.key("prompt").string(request.prompt.view());
  if (!request.images.empty()) {
    w.key("images").begin_array();
    for (const std::string& i : request.images) w.string(i);
    w.end_array();
  }
  // The options object is written even when nothing is set, giving "options":{}. An absent setting
  // loses its key and is not written as null.
  w.key("options").begin_object();
  const ModelOptions& o = request.options;
  if (o.temperature) w.key("temperature").f32(*o.temperature);
  if (o.repeat_penalty) w.key("repeat_penalty").f32(*o.repeat_penalty);
  if (o.top_k) w.key("top_k").u64(*o.top_k);
  if (o.top_p) w.key("top_p").f32(*o.top_p);
  w.end_object();
  w.key("stream").boolean(request.stream);
  w.end_object();
  return std::move(w).str();
}

}  // namespace ai::ollama
