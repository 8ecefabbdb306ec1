// detach_with_error_log given the App itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlog/log.h"
#include "zazi/app/test_app.h"

namespace zazi {
namespace {

Future<tl::expected<void, Error>> failing_save() {
  // The later context becomes the headline and the first message its cause, which is the order the
  // last expectation checks.
  co_return tl::unexpected(Error("disk full").context("saving the prompt"));
}

TEST(DetachWithErrorLogAppTest, LogsTheErrorWithTheCallSiteThroughTheAppsExecutor) {
  std::vector<std::string> lines;
  xlog::init("error", "never");
  xlog::set_sink([&](std::string_view line) { lines.emplace_back(line); });
  TestApp t;
  std::uint32_t line = 0;
  t.update([&](App& app) {
    // The spawn call must stay on the very next line, since the logged location is compared with
    // this number.
    line = __LINE__ + 1;
    app.background_executor().spawn(failing_save()).detach_with_error_log(app);
  });
  t.run_until_parked();
  // Unset before the assertions: ASSERT_EQ returns on failure, and the sink refers to a local
  // vector.
  xlog::set_sink(nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::StartsWith("src/zazi/app/detach_with_error_log_test.cpp:" +
                                              std::to_string(line) + " "));
  EXPECT_THAT(lines[0], ::testing::HasSubstr("ERROR - saving the prompt\n\nCaused by:\n    disk full"));
}

}  // namespace
}  // namespace zazi
