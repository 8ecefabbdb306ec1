#pragma once
// The eleven settings of a thread: what a new thread is made from, what the settings panel edits,
// what the store keeps in a thread's row, and what a language-model request is built from.
#include <cstdint>
#include <optional>

#include "ai/api/reasoning_effort.h"
#include "xstd/shared_string.h"

namespace tovana_ai_chat {

struct ThreadSettings {
  std::optional<xstd::SharedString> provider_id;
  std::optional<xstd::SharedString> model_id;
  std::optional<ai::ReasoningEffort> reasoning_effort;
  std::optional<std::int64_t> message_context_limit;
  std::optional<xstd::SharedString> system_prompt;
  std::optional<std::int64_t> output_token_limit;
  std::optional<double> temperature;
  std::optional<double> presence_penalty;   // -1 to 1
  std::optional<double> frequency_penalty;  // -1 to 1
  std::optional<double> top_p;
  std::optional<std::int64_t> top_k;
  friend bool operator==(const ThreadSettings&, const ThreadSettings&) = default;
};

}  // namespace tovana_ai_chat
