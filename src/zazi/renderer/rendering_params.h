#pragma once
// Process-wide values computed once: the text rendering constants every shader receives, and the
// frame-profiling switch with the step that times one frame.
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace zazi {

struct TextRenderingParams {
  std::array<float, 4> gamma_ratios{};
  float grayscale_enhanced_contrast = 0.0f;
};

// Row of the gamma ratio table for a display gamma (1.0 or less: row 0, 2.2 or more: row 12).
std::size_t gamma_row(float gamma);
// The row's ratios scaled by the shader's normalisation factors.
TextRenderingParams text_rendering_params_for(float gamma, float grayscale_enhanced_contrast);
// Once per process. X11 publishes no text gamma, so the values are those of a gamma of 1.8 with an
// enhanced contrast of 1.0, the usual desktop defaults.
const TextRenderingParams& rendering_parameters();

// True only when TOVANA_PROFILE is exactly "1"; read once per process.
bool profiling_enabled();
// Decides the switch from a value of the variable (nullptr: unset).
bool profiling_enabled_for(const char* value);

// "16.2ms", "850µs", "1.5s", "12ns": the shortest decimal of the duration in its largest unit.
std::string short_duration_text(std::chrono::nanoseconds duration);

// Runs one frame step; logs its error at error level at `location`; with profiling on writes
// "<label>: <duration>\n" to standard error, also when the step failed.
void measure_frame_step(std::string_view label, const std::function<tl::expected<void, Error>()>& step,
                        std::source_location location = std::source_location::current());
// When the frame step running on this thread began; none outside one.
std::optional<std::chrono::steady_clock::time_point> frame_step_started();

}  // namespace zazi
