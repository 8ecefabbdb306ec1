/*
 * Runs the app's launch and quit callbacks around the test dispatcher, and records quit and
 * restart requests for a test to read instead of acting on them.
 */
#include "zazi/platform/test/test_platform.h"

namespace zazi {

namespace {

Future<void> set_flag(bool* flag) {
  *flag = true;
  co_return;
}

}  // namespace

TestPlatform::TestPlatform() : dispatcher_(std::make_shared<TestDispatcher>()) {}

// Closing comes before the members are destroyed, so queued quit tasks go while the flag they
// point to still exists.
TestPlatform::~TestPlatform() { dispatcher_->close(); }

void TestPlatform::run(std::function<void()> on_finish_launching) {
  if (on_finish_launching) on_finish_launching();
  dispatcher_->run_until_parked();
  // Called whether or not quit was requested, and looked up only now, so a callback registered
  // during launch counts.
  if (on_quit_) on_quit_();
}

void TestPlatform::quit() { foreground_executor().spawn(set_flag(&quit_requested_)).detach(); }

// Passing nullopt still fills the outer optional, which tells a restart without a binary from no
// restart at all.
void TestPlatform::restart(std::optional<std::filesystem::path> binary) { restart_requested_ = std::move(binary); }

tl::expected<std::filesystem::path, Error> TestPlatform::app_path() {
  std::error_code error;
  std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return tl::unexpected(Error(error.message()));
  return path;
}

void TestPlatform::simulate_keyboard_layout_change() {
  if (on_keyboard_layout_change_) on_keyboard_layout_change_();
}

}  // namespace zazi
