// The program itself: it starts without a window, opens the store, loads the prompts, and ends
// cleanly through its quit path on SIGTERM and SIGINT.
#include <signal.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The program is built beside this test binary.
fs::path program_path() { return fs::read_symlink("/proc/self/exe").parent_path() / "tovana-ai-chat"; }

class Program : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!fs::exists(program_path())) GTEST_SKIP() << "program not built: " << program_path();
    char pattern[] = "/tmp/program-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  fs::path root_;
};

TEST_P(Program, StartsLoadsThePromptsAndQuitsOnTheSignal) {
  const fs::path log = root_ / "log.txt";
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 2);
    ::setenv("HOME", root_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("TOVANA_LOG", "xapp=debug,tovana_ai_chat::xapp=debug,tovana_ai_chat=debug", 1);
    ::setenv("TOVANA_LOG_STYLE", "never", 1);
    ::unsetenv("TOVANA_UPDATE_SERVER");
    // Whatever the program asks of the network stays on this machine.
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      ::setenv(proxy, "http://127.0.0.1:9", 1);
    }
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    ::execl(program_path().c_str(), "tovana-ai-chat", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (read_file(log).find("read_prompt_vec_entity, prompts.len=218") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_THAT(read_file(log), testing::HasSubstr("read_prompt_vec_entity, prompts.len=218"));
  EXPECT_THAT(read_file(log), testing::HasSubstr("app_config_state=AppConfigState { ai_chat_window_display_id: None"));
  ::kill(pid, GetParam());
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    FAIL() << "the program did not end after the signal:\n" << read_file(log);
  }
  ASSERT_TRUE(WIFEXITED(status)) << read_file(log);
  EXPECT_EQ(WEXITSTATUS(status), 0) << read_file(log);
  EXPECT_THAT(read_file(log), testing::HasSubstr("DEBUG - quit"));
  EXPECT_TRUE(fs::exists(root_ / "data" / "Tovana-AI-Chat" / "db" / "main.sqlite"));
  // No window and no setting changed: nothing to write.
  EXPECT_FALSE(fs::exists(root_ / "config" / "tovana-ai-chat" / "app_config.json"));
}

INSTANTIATE_TEST_SUITE_P(Signals, Program, testing::Values(SIGTERM, SIGINT));

}  // namespace
}  // namespace tovana_ai_chat
