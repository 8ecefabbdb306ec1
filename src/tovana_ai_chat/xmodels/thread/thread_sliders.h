#pragma once
// The four sampling sliders of the thread settings drawers: range, step, default, texts, and how a
// value moves between the slider and the setting.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tovana_ai_chat/xmodels/thread/thread_settings.h"

namespace tovana_ai_chat {

struct ThreadSlider {
  std::string_view label;  // followed by the value: "Temperature: 0.5"
  float min;
  float max;
  float step;
  float default_value;  // shown while the setting is absent
  std::vector<std::string_view> end_labels;
  std::optional<double> ThreadSettings::*setting;
};

// Temperature, presence penalty, frequency penalty, top P, in drawer order.
const std::array<ThreadSlider, 4>& thread_sliders();
const ThreadSlider& temperature_slider();
const ThreadSlider& presence_penalty_slider();
const ThreadSlider& frequency_penalty_slider();
const ThreadSlider& top_p_slider();

// The label and the value shown (the default when absent) with exactly one decimal:
// "Temperature: 0.5", "Presence Penalty: -1.0". A value widened from the slider's float (0.7f)
// shows as the slider showed it ("0.7").
std::string thread_slider_label(const ThreadSlider& slider, std::optional<double> value);

// The slider's value when a drawer opens: the setting narrowed to a float, else the default.
float thread_slider_initial_value(const ThreadSlider& slider, std::optional<double> value);

// The setting a slider's value sets: widened to a double and, when `clamp`, kept in the range.
double thread_slider_setting(const ThreadSlider& slider, float value, bool clamp);

}  // namespace tovana_ai_chat
