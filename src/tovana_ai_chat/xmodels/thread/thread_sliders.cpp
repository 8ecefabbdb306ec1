/*
 * Keeps the sliders in one static table and converts values between the slider's float and the
 * setting's double. The label, initial value and stored setting all take their defaults or bounds
 * from the table row passed in.
 */
#include "tovana_ai_chat/xmodels/thread/thread_sliders.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tovana_ai_chat {

const std::array<ThreadSlider, 4>& thread_sliders() {
  // Built on the first call and kept until the program ends, so the references handed out stay
  // valid.
  static const std::array<ThreadSlider, 4> kSliders = {{
      {"Temperature: ", 0.0f, 1.0f, 0.1f, 0.5f, {"Factual", "Normal", "Creative"}, &ThreadSettings::temperature},
      {"Presence Penalty: ", -1.0f, 1.0f, 0.1f, 0.0f, {"Balanced", "Open-minded"}, &ThreadSettings::presence_penalty},
      {"Frequency Penalty: ", -1.0f, 1.0f, 0.1f, 0.0f, {"Balanced", "Less-repetitive"},
       &ThreadSettings::frequency_penalty},
      {"Top P: ", 0.0f, 1.0f, 0.1f, 1.0f, {"Precise", "Creative"}, &ThreadSettings::top_p},
  }};
  return kSliders;
}

// These four accessors rely on the row order above; moving a row means changing its index here.
const ThreadSlider& temperature_slider() { return thread_sliders()[0]; }
const ThreadSlider& presence_penalty_slider() { return thread_sliders()[1]; }
const ThreadSlider& frequency_penalty_slider() { return thread_sliders()[2]; }
const ThreadSlider& top_p_slider() { return thread_sliders()[3]; }

std::string thread_slider_label(const ThreadSlider& slider, std::optional<double> value) {
  double shown = value.value_or(slider.default_value);
  // A tenth that rounds to zero from below is no negative value worth a sign.
  if (std::fabs(shown) < 0.05) shown = 0.0;
  char digits[32];
  // Rounding shows 0.69999999 as 0.7. Without the zeroing above, -0.00000001 would print as
  // "-0.0".
  std::snprintf(digits, sizeof digits, "%.1f", shown);
  return std::string(slider.label) + digits;
}

float thread_slider_initial_value(const ThreadSlider& slider, std::optional<double> value) {
  return value ? static_cast<float>(*value) : slider.default_value;
}

double thread_slider_setting(const ThreadSlider& slider, float value, bool clamp) {
  double widened = value;
  // std::clamp needs one common type, hence the widened bounds.
  return clamp ? std::clamp(widened, static_cast<double>(slider.min), static_cast<double>(slider.max)) : widened;
}

}  // namespace tovana_ai_chat
