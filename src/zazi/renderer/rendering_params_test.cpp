/*
 * Checks the row choice, the scaled ratios, the profiling switch, the duration text and the
 * logging of a failed step. The switch is tested through the function that takes the value, since
 * the process-wide one keeps its first answer.
 */
#include "zazi/renderer/rendering_params.h"

#include <gtest/gtest.h>

#include "xlog/test_capture.h"

namespace zazi {
namespace {

TEST(RenderingParams, GammaSelectsItsRow) {
  struct Case {
    float gamma;
    std::size_t row;
  };
  // 1.05f times 10 rounds to exactly 10.5 in float and then away from zero to 11, hence row 1;
  // 1.04f gives 10.4 and stays in row 0.
  for (Case c : {Case{0.5f, 0}, Case{1.0f, 0}, Case{1.04f, 0}, Case{1.05f, 1}, Case{1.8f, 8}, Case{2.2f, 12},
                 Case{3.0f, 12}, Case{-1.0f, 0}}) {
    EXPECT_EQ(gamma_row(c.gamma), c.row) << c.gamma;
  }
}

TEST(RenderingParams, RatiosAreTheRowTimesTheNormalisationFactors) {
  TextRenderingParams params = text_rendering_params_for(1.8f, 0.5f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[0], 0.036725f * 4.0314341f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[1], -0.222775f * 4.0156865f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[2], 0.3661f * 4.0314341f);
  EXPECT_FLOAT_EQ(params.gamma_ratios[3], -0.08085f * 4.0156865f);
  EXPECT_FLOAT_EQ(params.grayscale_enhanced_contrast, 0.5f);
  TextRenderingParams zero = text_rendering_params_for(0.5f, 1.0f);
  EXPECT_EQ(zero.gamma_ratios, (std::array<float, 4>{0, 0, 0, 0}));
  // Equal addresses show that both calls return the same stored object rather than a fresh
  // computation.
  EXPECT_EQ(&rendering_parameters(), &rendering_parameters());
}

TEST(RenderingParams, ProfilingIsOnOnlyForExactlyOne) {
  EXPECT_FALSE(profiling_enabled_for(nullptr));
  for (const char* off : {"", "0", "11", "true", " 1", "1 "}) EXPECT_FALSE(profiling_enabled_for(off)) << off;
  EXPECT_TRUE(profiling_enabled_for("1"));
}

TEST(RenderingParams, DurationsUseTheirLargestUnit) {
  using std::chrono::nanoseconds;
  EXPECT_EQ(short_duration_text(nanoseconds(16'200'000)), "16.2ms");
  EXPECT_EQ(short_duration_text(nanoseconds(850'000)), "850µs");
  EXPECT_EQ(short_duration_text(nanoseconds(1'500'000'000)), "1.5s");
  EXPECT_EQ(short_duration_text(nanoseconds(12)), "12ns");
  // Zeros between the point and the last digit must survive; just the trailing ones are trimmed.
  EXPECT_EQ(short_duration_text(nanoseconds(1'000'001)), "1.000001ms");
  EXPECT_EQ(short_duration_text(nanoseconds(0)), "0ns");
}

TEST(RenderingParams, AFailedFrameStepIsLogged) {
  xlog::testing::LogCapture logs("error");
  measure_frame_step("frame duration", [] { return tl::expected<void, Error>(tl::unexpected(Error("draw failed"))); });
  EXPECT_EQ(logs.messages("ERROR"), std::vector<std::string>{"draw failed"});
  // Without emptying the capture, the first step's message would make the last check fail.
  logs.clear();
  measure_frame_step("frame duration", [] { return tl::expected<void, Error>(); });
  EXPECT_TRUE(logs.lines().empty());
}

}  // namespace
}  // namespace zazi
