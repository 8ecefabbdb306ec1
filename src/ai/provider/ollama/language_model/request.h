#pragma once
// The generation request sent to a local Ollama server: the newest message's text as the prompt and
// the thread's sampling settings, unscaled, as options.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/api/language_model_request.h"

namespace ai::ollama {

struct ModelOptions {
  std::optional<float> temperature;
  std::optional<float> repeat_penalty;
  std::optional<std::uint32_t> top_k;
  std::optional<float> top_p;
};

struct GenerateRequest {
  SharedString model;
  SharedString prompt;
  std::vector<std::string> images;  // base64; the chat road sends none
  ModelOptions options;
  bool stream = true;
};

// temperature, repeat_penalty (from the frequency penalty), top_k and top_p, each only when set. A
// top_k outside the unsigned 32-bit range has no form and is left out.
ModelOptions ollama_model_options(const LanguageModelRequest& request);
// content_text of the last message; empty without messages.
SharedString ollama_prompt_from_messages(const std::vector<RequestMessage>& messages);
GenerateRequest ollama_generate_request(LanguageModelRequest request);

// {"model":...,"prompt":...,"options":{...},"stream":true}; "images" only when there are some.
std::string serialize_generate_request(const GenerateRequest& request);

}  // namespace ai::ollama
