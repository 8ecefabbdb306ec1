/*
 * Links three views of an icon: its number, its display name and its embedded document. The number
 * indexes the name table, the name yields the path, and the path finds the document in the table
 * built from data.inc.
 */
#include "ai_icons/ai_icon.h"

#include <array>
#include <iterator>

#include "ai_icons/asset_manager.h"
#include "icon_assets/kebab_case.h"

namespace ai_icons {

namespace {
#include "ai_icons/data.inc"

constexpr icon_assets::AssetTable kTable{kRows, kPaths};
static_assert(std::size(kRows) == kAiIconCount);

// Icon 9 is named after the provider's web domain, its dot written as a hyphen.
constexpr std::array<std::string_view, kAiIconCount> kNames{
    "Ai",        "Anthropic", "Claude", "open-ai",       "Ollama",        "google-ai",          "HuggingFace",
    "Stability", "Gemini",    "publicai-co", "x-ai",     "lm-studio",     "V0",                 "OpenRouter",
    "Arrow",     "Text",      "Image",  "Reasoning",     "ReasoningNone", "ReasoningEffortOne", "ReasoningEffortTwo",
    "ReasoningEffortThree",
};
}  // namespace

// The value must be below kAiIconCount, as it indexes the table directly; the names must therefore
// stay in enumerator order.
std::string_view ai_icon_name(AiIcon icon) noexcept { return kNames[static_cast<std::size_t>(icon)]; }

// The match is exact: "open-ai" gives 3, "OpenAi" gives nothing.
std::optional<AiIcon> ai_icon_from_name(std::string_view name) noexcept {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<AiIcon>(i);
  }
  return std::nullopt;
}

std::string ai_icon_path(AiIcon icon) {
  return "ai-icons/" + icon_assets::kebab_case(ai_icon_name(icon)) + ".svg";
}

std::optional<std::string_view> ai_icons_load(std::string_view path) noexcept { return icon_assets::load(kTable, path); }

// Path order, not icon order: entry 2 is arrow.svg, while icon 2 is Claude.
std::span<const std::string_view> ai_icons_list() noexcept { return kTable.paths; }

const icon_assets::AssetTable& ai_icons_table() noexcept { return kTable; }

}  // namespace ai_icons
