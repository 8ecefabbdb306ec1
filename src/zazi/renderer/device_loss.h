#pragma once
// What a lost OpenGL context sets in motion: renderers report a reset they saw; the frame pacing
// thread takes the report and drives the recovery; every rebuild runs under one retry scheme.
#include <chrono>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace zazi {

// Called by a renderer that found its context reset; `reason` names the kind of reset.
void report_context_loss(std::string reason);
// The first report since the last take, if any (the frame pacing thread's check).
std::optional<std::string> take_context_loss();

using PauseFunction = std::function<void(std::chrono::nanoseconds)>;
void sleep_pause(std::chrono::nanoseconds duration);

// Up to five attempts 100 ms apart. Each failure is logged at error level under `context_text`;
// after the fifth, `final_text` is logged at error level with `target`. True when an attempt
// succeeded.
bool retry_rebuild(std::string_view context_text, std::string_view final_text, std::string_view target,
                   const std::function<tl::expected<void, Error>()>& attempt, const PauseFunction& pause = sleep_pause,
                   std::source_location location = std::source_location::current());

}  // namespace zazi
