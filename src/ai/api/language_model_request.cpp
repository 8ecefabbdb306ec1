#include "ai/api/language_model_request.h"

#include "ai/debug_text.h"
#include "xstd/str.h"

namespace ai {

namespace {

template <class T>
void append_optional_number(std::string& out, const std::optional<T>& value) {
  out += value ? xstd::str("Some(", *value, ")") : std::string("None");
}

}  // namespace

std::string debug_string(const LanguageModelRequest& request) {
  std::string out = "LanguageModelRequest { model_id: ";
  append_debug_quoted(out, request.model_id.view());
  out += ", messages: [";
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    if (i > 0) out += ", ";
    out += xstd::str("RequestMessage { role: ", message_role_as_str(request.messages[i].role),
                     ", content: ", to_log_string(request.messages[i].content), " }");
  }
  out += "], reasoning_effort: ";
  out += request.reasoning_effort ? xstd::str("Some(", reasoning_effort_as_str(*request.reasoning_effort), ")")
                                  : std::string("None");
  out += ", system_prompt: ";
  append_debug_optional(out, request.system_prompt);
  out += ", temperature: ";
  append_optional_number(out, request.temperature);
  out += ", output_token_limit: ";
  append_optional_number(out, request.output_token_limit);
  out += ", presence_penalty: ";
  append_optional_number(out, request.presence_penalty);
  out += ", frequency_penalty: ";
  append_optional_number(out, request.frequency_penalty);
  out += ", top_p: ";
  append_optional_number(out, request.top_p);
  out += ", top_k: ";
  append_optional_number(out, request.top_k);
  return out + " }";
}

}  // namespace ai
