#pragma once
// A thread's reasoning level (absent: no reasoning) with its stored text, label and icon name.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <tl/expected.hpp>

#include "ai/parse_error.h"

namespace ai {

enum class ReasoningEffort : std::uint8_t { ONE, TWO, THREE };

// "ONE", "TWO", "THREE".
std::string_view reasoning_effort_as_str(ReasoningEffort effort) noexcept;
// Exact, case-sensitive.
tl::expected<ReasoningEffort, ParseError> parse_reasoning_effort(std::string_view text) noexcept;
// ONE, TWO, THREE.
constexpr std::array<ReasoningEffort, 3> reasoning_efforts() noexcept {
  return {ReasoningEffort::ONE, ReasoningEffort::TWO, ReasoningEffort::THREE};
}

// "Reasoning unsupported" when the model cannot reason, else the level's label ("No reasoning" when absent).
std::string_view reasoning_effort_label(bool is_reasoning_supported, std::optional<ReasoningEffort> effort) noexcept;
// The level's label whatever the model supports.
std::string_view reasoning_effort_name(std::optional<ReasoningEffort> effort) noexcept;
// The reasoning button's step: ONE -> TWO -> THREE -> absent -> ONE.
std::optional<ReasoningEffort> next_reasoning_effort(std::optional<ReasoningEffort> effort) noexcept;
// The name of the entry of the AI icon set: "ReasoningNone" when the model cannot reason or no level is
// set, else "ReasoningEffortOne", "ReasoningEffortTwo", "ReasoningEffortThree".
std::string_view reasoning_effort_icon(bool is_reasoning_supported, std::optional<ReasoningEffort> effort) noexcept;

}  // namespace ai
