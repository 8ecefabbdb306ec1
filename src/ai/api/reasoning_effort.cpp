#include "ai/api/reasoning_effort.h"

namespace ai {

namespace {

struct Level {
  std::string_view text;
  std::string_view label;
  std::string_view icon;
};

constexpr std::array<Level, 3> kLevels{{
    {"ONE", "Low reasoning effort", "ReasoningEffortOne"},
    {"TWO", "Medium reasoning effort", "ReasoningEffortTwo"},
    {"THREE", "High reasoning effort", "ReasoningEffortThree"},
}};

constexpr std::string_view kNoReasoning = "No reasoning";
constexpr std::string_view kUnsupported = "Reasoning unsupported";
constexpr std::string_view kNoneIcon = "ReasoningNone";

const Level& level(ReasoningEffort effort) noexcept { return kLevels[static_cast<std::size_t>(effort)]; }

}  // namespace

std::string_view reasoning_effort_as_str(ReasoningEffort effort) noexcept { return level(effort).text; }

tl::expected<ReasoningEffort, ParseError> parse_reasoning_effort(std::string_view text) noexcept {
  for (std::size_t i = 0; i < kLevels.size(); ++i) {
    if (kLevels[i].text == text) return static_cast<ReasoningEffort>(i);
  }
  return tl::unexpected(ParseError{});
}

std::string_view reasoning_effort_label(bool is_reasoning_supported, std::optional<ReasoningEffort> effort) noexcept {
  if (!is_reasoning_supported) return kUnsupported;
  return reasoning_effort_name(effort);
}

std::string_view reasoning_effort_name(std::optional<ReasoningEffort> effort) noexcept {
  return effort ? level(*effort).label : kNoReasoning;
}

std::optional<ReasoningEffort> next_reasoning_effort(std::optional<ReasoningEffort> effort) noexcept {
  if (!effort) return ReasoningEffort::ONE;
  if (*effort == ReasoningEffort::THREE) return std::nullopt;
  return static_cast<ReasoningEffort>(static_cast<std::uint8_t>(*effort) + 1);
}

std::string_view reasoning_effort_icon(bool is_reasoning_supported, std::optional<ReasoningEffort> effort) noexcept {
  if (!is_reasoning_supported || !effort) return kNoneIcon;
  return level(*effort).icon;
}

}  // namespace ai
