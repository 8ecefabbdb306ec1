#pragma once
// The icons of language-model providers and model capabilities, under "ai-icons/". Callers count
// on the numbering: the provider table maps providers to these numbers, and the reasoning-effort
// icons run from ReasoningNone (18) to ReasoningEffortThree (21).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ai_icons {

enum class AiIcon : std::uint8_t {
  Ai,
  Anthropic,
  Claude,
  OpenAi,
  Ollama,
  GoogleAi,
  HuggingFace,
  Stability,
  Gemini,
  PublicaiCo,
  XAi,
  LmStudio,
  V0,
  OpenRouter,
  Arrow,
  Text,
  Image,
  Reasoning,
  ReasoningNone,
  ReasoningEffortOne,
  ReasoningEffortTwo,
  ReasoningEffortThree,
};

inline constexpr std::size_t kAiIconCount = 22;

// The display form, as the set names its icons: "HuggingFace", "open-ai", "publicai-co".
std::string_view ai_icon_name(AiIcon icon) noexcept;

// The icon of a display form (the provider table and the reasoning levels name their icons so).
std::optional<AiIcon> ai_icon_from_name(std::string_view name) noexcept;

// "ai-icons/" + the kebab case of the name + ".svg": "ai-icons/hugging-face.svg".
std::string ai_icon_path(AiIcon icon);

}  // namespace ai_icons
