/*
 * Supplies the text gamma constants and times frame steps. A gamma is turned into a table row by
 * gamma_row, text_rendering_params_for scales that row, and rendering_parameters keeps one such
 * result for the life of the process. measure_frame_step runs a callback, publishes its start time
 * in a thread-local that frame_step_started reads, logs a failure and, when the profiling switch
 * is on, prints the elapsed time through short_duration_text.
 */
#include "zazi/renderer/rendering_params.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "xlog/log.h"

namespace zazi {
namespace {

// Row k belongs to gamma 1.0 + k / 10, so the row count and the cap of 22 in gamma_row must change
// together. Row 0 is zero, which makes the correction term in the monochrome sprite shader vanish.
constexpr std::array<std::array<float, 4>, 13> kGammaRatios = {{
    {0.0f, 0.0f, 0.0f, 0.0f},
    {0.00415f, -0.020175f, 0.055675f, -0.018775f},
    {0.00875f, -0.044f, 0.108125f, -0.03425f},
    {0.013575f, -0.070525f, 0.15755f, -0.0469f},
    {0.018475f, -0.099075f, 0.204175f, -0.057175f},
    {0.023325f, -0.129025f, 0.24815f, -0.0654f},
    {0.028025f, -0.159875f, 0.2897f, -0.071925f},
    {0.0325f, -0.191225f, 0.328975f, -0.077f},
    {0.036725f, -0.222775f, 0.3661f, -0.08085f},
    {0.040675f, -0.25425f, 0.401275f, -0.083675f},
    {0.044325f, -0.2855f, 0.434625f, -0.08565f},
    {0.0477f, -0.3163f, 0.46625f, -0.0869f},
    {0.050775f, -0.3466f, 0.496275f, -0.087525f},
}};

constexpr float kDefaultGamma = 1.8f;
constexpr float kDefaultEnhancedContrast = 1.0f;

}  // namespace

std::size_t gamma_row(float gamma) {
  float scaled = std::round(gamma * 10.0f);  // in f32, halves away from zero
  if (!(scaled > 0.0f)) scaled = 0.0f;  // negative and NaN give 0
  // The cap is tested on the float, so an infinite gamma is never converted to an integer, which
  // would be undefined.
  std::size_t k = scaled > 22.0f ? 22 : static_cast<std::size_t>(scaled);
  return k < 10 ? 0 : k - 10;
}

TextRenderingParams text_rendering_params_for(float gamma, float grayscale_enhanced_contrast) {
  const std::array<float, 4>& row = kGammaRatios[gamma_row(gamma)];
  // a is b times a further 256 / 255 and goes to entries 0 and 2, the ones the shader multiplies
  // by brightness.
  const float a = 65536.0f / 65025.0f * 4.0f;
  const float b = 256.0f / 255.0f * 4.0f;
  TextRenderingParams params;
  params.gamma_ratios = {row[0] * a, row[1] * b, row[2] * a, row[3] * b};
  params.grayscale_enhanced_contrast = grayscale_enhanced_contrast;
  return params;
}

const TextRenderingParams& rendering_parameters() {
  static const TextRenderingParams params = text_rendering_params_for(kDefaultGamma, kDefaultEnhancedContrast);
  return params;
}

bool profiling_enabled_for(const char* value) { return value != nullptr && std::strcmp(value, "1") == 0; }

bool profiling_enabled() {
  static const bool enabled = profiling_enabled_for(std::getenv("TOVANA_PROFILE"));
  return enabled;
}

std::string short_duration_text(std::chrono::nanoseconds duration) {
  using std::chrono::nanoseconds;
  unsigned long long ns = duration.count() < 0 ? 0 : static_cast<unsigned long long>(duration.count());
  unsigned long long unit = 1;
  const char* suffix = "ns";
  if (ns >= 1'000'000'000ULL) {
    unit = 1'000'000'000ULL;
    suffix = "s";
  } else if (ns >= 1'000'000ULL) {
    unit = 1'000'000ULL;
    suffix = "ms";
  } else if (ns >= 1'000ULL) {
    unit = 1'000ULL;
    suffix = "µs";
  }
  std::string text = std::to_string(ns / unit);
  unsigned long long rest = ns % unit;
  if (rest != 0) {
    std::string digits;
    // Digits come out from the highest place down, zeros included: 1,000,001 ns leaves a rest of 1
    // and gives 000001, not 1.
    for (unsigned long long place = unit / 10; place > 0; place /= 10) {
      digits += static_cast<char>('0' + (rest / place) % 10);
    }
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    text += "." + digits;
  }
  return text + suffix;
}

namespace {
thread_local std::optional<std::chrono::steady_clock::time_point> step_started;
}  // namespace

std::optional<std::chrono::steady_clock::time_point> frame_step_started() { return step_started; }

void measure_frame_step(std::string_view label, const std::function<tl::expected<void, Error>()>& step,
                        std::source_location location) {
  const bool profiling = profiling_enabled();
  auto start = std::chrono::steady_clock::now();
  // The previous value is kept and put back after the step returns, so a nested step leaves its
  // caller's start time in place.
  const std::optional<std::chrono::steady_clock::time_point> outer = std::exchange(step_started, start);
  tl::expected<void, Error> outcome = step();
  step_started = outer;
  if (!outcome) {
    xlog::log_error_at_location(location.file_name(), location.line(), outcome.error().debug_text());
  }
  if (profiling) {
    std::string line(label);
    line += ": " + short_duration_text(std::chrono::steady_clock::now() - start) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
}

}  // namespace zazi
