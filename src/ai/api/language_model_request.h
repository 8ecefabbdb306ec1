#pragma once
// The provider-neutral chat request the conversation engine builds from a thread; every vendor's
// builder consumes it by value.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ai/api/content.h"
#include "ai/api/message_role.h"
#include "ai/api/reasoning_effort.h"
#include "xstd/shared_string.h"

namespace ai {

struct RequestMessage {
  MessageRole role = MessageRole::User;
  Content content = Content::text(SharedString());
};

struct LanguageModelRequest {
  SharedString model_id;
  std::vector<RequestMessage> messages;  // oldest first
  std::optional<ReasoningEffort> reasoning_effort;
  std::optional<SharedString> system_prompt;
  std::optional<double> temperature;           // thread scale 0 to 1
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> presence_penalty;      // thread scale -1 to 1
  std::optional<double> frequency_penalty;     // thread scale -1 to 1
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
};

// The debug form, for the trace record of a send: LanguageModelRequest { model_id: "…", messages:
// [RequestMessage { role: …, content: … }, …], reasoning_effort: None, … }.
std::string debug_string(const LanguageModelRequest& request);

}  // namespace ai
