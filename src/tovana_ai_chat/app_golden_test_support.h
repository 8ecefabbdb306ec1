#pragma once
// The parameter of the app's golden frame tests: each frame light and dark, at scale 1 and 2, named
// by the suffix its golden file carries.
#include <gtest/gtest.h>

#include <string>

#include "tovana_ui/xtheme/theme_state.h"

namespace tovana_ai_chat::testing {

struct GoldenCase {
  tovana_ui::AppThemeMode mode;
  float scale;
  std::string suffix() const {
    return std::string(mode == tovana_ui::AppThemeMode::Dark ? "dark" : "light") + (scale == 1.0f ? "" : "_2x");
  }
  // `options` (a window's test options) with this case's theme and scale.
  template <class Options>
  Options window_options(Options options = {}) const {
    options.theme_mode = mode;
    options.scale = scale;
    return options;
  }
};

inline auto golden_cases() {
  using tovana_ui::AppThemeMode;
  return ::testing::Values(GoldenCase{AppThemeMode::Light, 1.0f}, GoldenCase{AppThemeMode::Light, 2.0f},
                           GoldenCase{AppThemeMode::Dark, 1.0f}, GoldenCase{AppThemeMode::Dark, 2.0f});
}

inline std::string golden_case_name(const ::testing::TestParamInfo<GoldenCase>& info) { return info.param.suffix(); }

}  // namespace tovana_ai_chat::testing
