// The program itself: it opens its chat window and the store, loads the prompts, and ends
// cleanly through its quit path on SIGTERM and SIGINT, whenever during start-up the signal comes.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/migrate.h"
#include "xdb/connection.h"
#include "xdb/migrate.h"
#include "xstd/str.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kPromptsLoaded = "read_prompt_vec_entity, prompts.len=218";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The program is built beside this test binary.
fs::path program_path() { return fs::read_symlink("/proc/self/exe").parent_path() / "tovana-ai-chat"; }

// An X server of the test's own. The program's window on the suite's shared server could be mapped
// over another test's window and take the pointer that test is moving.
class PrivateXServer {
 public:
  PrivateXServer() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    const std::string fd = std::to_string(pipe_fds[1]);  // before the fork: the child only execs
    pid_ = ::fork();
    if (pid_ == 0) {
      // The server writes its display number to this end; only it may stay open across the exec.
      ::fcntl(pipe_fds[1], F_SETFD, 0);
      int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string number;
    char c = 0;
    for (ssize_t got = 0; pid_ > 0 && ((got = ::read(pipe_fds[0], &c, 1)) == 1 || (got < 0 && errno == EINTR));) {
      if (got != 1) continue;
      if (c == '\n') break;
      number += c;
    }
    ::close(pipe_fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;
  ~PrivateXServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }

  // Empty when the server could not be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// One run of the program on the fixture's folders, its standard error going to a log file.
class ProgramRun {
 public:
  ProgramRun(const fs::path& root, const fs::path& log, const std::string& display) : log_(log) {
    // Emptied before the fork: a log left by an earlier run would otherwise answer wait_for_log
    // before this run has even started, and the signal would kill it before it could quit.
    std::ofstream(log, std::ios::trunc).close();
    pid_ = ::fork();
    if (pid_ != 0) return;
    int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ::dup2(fd, 2);
    ::umask(022);  // the usual one: the modes the program gives its files must not come from it
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    ::setenv("TOVANA_LOG", "xapp=debug,xdb=debug,tovana_ai_chat=debug", 1);
    ::setenv("TOVANA_LOG_STYLE", "never", 1);
    ::unsetenv("TOVANA_UPDATE_SERVER");
    // Whatever the program asks of the network stays on this machine.
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
      ::setenv(proxy, "http://127.0.0.1:9", 1);
    }
    ::unsetenv("no_proxy");
    ::unsetenv("NO_PROXY");
    // The window's X11 EGL driver keeps two small blocks that the leak checker reports once the
    // driver is unloaded at exit, where no frame names them; the views' own leaks are checked on
    // the headless window.
    const char* lsan = std::getenv("LSAN_OPTIONS");
    ::setenv("LSAN_OPTIONS", (std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "detect_leaks=0").c_str(), 1);
    ::execl(program_path().c_str(), "tovana-ai-chat", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;
  ~ProgramRun() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  bool started() const { return pid_ > 0; }
  std::string log() const { return read_file(log_); }

  // Waits until the log holds `line`; false when the program ended or the time ran out first.
  bool wait_for_log(std::string_view line) {
    while (log().find(line) == std::string::npos) {
      if (ended() || std::chrono::steady_clock::now() > deadline_) return log().find(line) != std::string::npos;
      std::this_thread::sleep_for(5ms);
    }
    return true;
  }

  void signal(int number) { ::kill(pid_, number); }

  // The wait status once the program ended; nothing when it is still running at the deadline.
  std::optional<int> wait_for_end() {
    while (!ended() && std::chrono::steady_clock::now() < deadline_) std::this_thread::sleep_for(10ms);
    return status_;
  }

 private:
  bool ended() {
    if (status_) return true;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return status_.has_value();
  }

  fs::path log_;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::now() + 60s;
};

class ProgramFixture {
 protected:
  void make_root() {
    char pattern[] = "/tmp/program-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void remove_root() {
    std::error_code ec;
    if (!root_.empty()) fs::remove_all(root_, ec);
  }
  fs::path store_path() const { return root_ / "data" / "Tovana-AI-Chat" / "db" / "main.sqlite"; }

  // Sends `signal` once the log holds `moment` and expects a clean end: status 0 through the quit
  // path. Returns the log.
  std::string quit_at(std::string_view moment, int signal) {
    ProgramRun run(root_, root_ / "log.txt", x_server_->display());
    EXPECT_TRUE(run.started());
    EXPECT_TRUE(run.wait_for_log(moment)) << "never logged \"" << moment << "\":\n" << run.log();
    run.signal(signal);
    std::optional<int> status = run.wait_for_end();
    std::string log = run.log();
    if (!status) {
      ADD_FAILURE() << "the program did not end after the signal:\n" << log;
      return log;
    }
    EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ":\n" << log;
    if (WIFEXITED(*status)) {
      EXPECT_EQ(WEXITSTATUS(*status), 0) << log;
    }
    EXPECT_THAT(log, testing::HasSubstr("DEBUG - quit"));
    return log;
  }

  // A store left by a quit is whole: it passes SQLite's check, every migration is recorded as done,
  // and the built-in prompts are there.
  void expect_store_intact() {
    ::xdb::ConnectOptions options;
    auto conn = ::xdb::Connection::open(store_path().string(), options);
    ASSERT_TRUE(conn.has_value()) << conn.error().message;
    auto check = (*conn)->fetch_all("PRAGMA integrity_check");
    ASSERT_TRUE(check.has_value()) << check.error().message;
    ASSERT_EQ(check->size(), 1u);
    EXPECT_EQ(std::get<std::string>(check->front().at(0)), "ok");
    auto applied = (*conn)->fetch_one_i64(xstd::str("SELECT count(*) FROM ", ::xdb::kMigrationsTable, " WHERE success"));
    ASSERT_TRUE(applied.has_value()) << applied.error().message;
    EXPECT_EQ(*applied, static_cast<std::int64_t>(xdb::migrations().size()));
    auto prompts = (*conn)->fetch_one_i64("SELECT count(*) FROM prompts");
    ASSERT_TRUE(prompts.has_value()) << prompts.error().message;
    EXPECT_EQ(*prompts, 218);
  }

  fs::path root_;
  std::optional<PrivateXServer> x_server_;
};

template <class Param>
class ProgramWith : public ProgramFixture, public testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    if (!fs::exists(program_path())) GTEST_SKIP() << "program not built: " << program_path();
    x_server_.emplace();
    ASSERT_FALSE(x_server_->display().empty()) << "no private X server (Xvfb) could be started";
    make_root();
  }
  void TearDown() override { remove_root(); }
};

using Program = ProgramWith<int>;

TEST_P(Program, StartsLoadsThePromptsAndQuitsOnTheSignal) {
  std::string log = quit_at(kPromptsLoaded, GetParam());
  EXPECT_THAT(log, testing::HasSubstr("app_config_state=AppConfigState { ai_chat_window_display_id: None"));
  EXPECT_TRUE(fs::exists(store_path()));
  expect_store_intact();
  // The window was neither moved nor resized and no setting changed: nothing to write.
  EXPECT_FALSE(fs::exists(root_ / "config" / "tovana-ai-chat" / "app_config.json"));
}

INSTANTIATE_TEST_SUITE_P(Signals, Program, testing::Values(SIGTERM, SIGINT));

// Without a display there is no window to show: the program says why and ends with status 1
// instead of running on unseen.
class ProgramWithoutDisplay : public ProgramFixture, public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(program_path())) GTEST_SKIP() << "program not built: " << program_path();
    make_root();
  }
  void TearDown() override { remove_root(); }
};

TEST_F(ProgramWithoutDisplay, EndsWithStatusOneAndSaysWhy) {
  ProgramRun run(root_, root_ / "log.txt", ":9999");  // no server listens there
  ASSERT_TRUE(run.started());
  std::optional<int> status = run.wait_for_end();
  ASSERT_TRUE(status) << run.log();
  ASSERT_TRUE(WIFEXITED(*status)) << run.log();
  EXPECT_EQ(WEXITSTATUS(*status), 1) << run.log();
  EXPECT_THAT(run.log(), testing::HasSubstr("Unable to open the display"));
}

// What the program keeps is its owner's only: every folder and file it makes (the data folder,
// "db", "files", the store and its journals), and at a second start whatever an earlier run (or
// another program) left open, the configuration file and its folder too.
class ProgramFiles : public ProgramFixture, public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(program_path())) GTEST_SKIP() << "program not built: " << program_path();
    x_server_.emplace();
    ASSERT_FALSE(x_server_->display().empty()) << "no private X server (Xvfb) could be started";
    make_root();
  }
  void TearDown() override { remove_root(); }
  static mode_t mode_of(const fs::path& p) {
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 07777;
  }
  // The modes of the program's paths while it runs, "missing" for none.
  std::vector<std::string> modes_while_running() {
    ProgramRun run(root_, root_ / "log.txt", x_server_->display());
    EXPECT_TRUE(run.started());
    EXPECT_TRUE(run.wait_for_log(kPromptsLoaded)) << run.log();
    std::vector<std::string> out;
    for (const fs::path& p : paths()) {
      std::ostringstream text;
      text << p.lexically_relative(root_).string() << " ";
      if (fs::exists(p)) {
        text << std::oct << mode_of(p);
      } else {
        text << "missing";
      }
      out.push_back(text.str());
    }
    run.signal(SIGTERM);
    EXPECT_TRUE(run.wait_for_end()) << run.log();
    return out;
  }
  std::vector<fs::path> paths() const {
    const fs::path data = root_ / "data" / "Tovana-AI-Chat";
    return {root_ / "data", data, data / "db", data / "files", store_path(), fs::path(store_path().string() + "-wal"),
            fs::path(store_path().string() + "-shm"), root_ / "config" / "tovana-ai-chat",
            root_ / "config" / "tovana-ai-chat" / "app_config.json"};
  }
};

TEST_F(ProgramFiles, EveryFolderAndFileIsTheOwnersOnly) {
  using testing::ElementsAre;
  EXPECT_THAT(modes_while_running(),
              ElementsAre("data 700", "data/Tovana-AI-Chat 700", "data/Tovana-AI-Chat/db 700",
                          "data/Tovana-AI-Chat/files 700", "data/Tovana-AI-Chat/db/main.sqlite 600",
                          "data/Tovana-AI-Chat/db/main.sqlite-wal 600", "data/Tovana-AI-Chat/db/main.sqlite-shm 600",
                          "config/tovana-ai-chat missing", "config/tovana-ai-chat/app_config.json missing"));
  // Left open by someone else: the next start takes group and other access away again.
  fs::create_directories(root_ / "config" / "tovana-ai-chat");
  std::ofstream(root_ / "config" / "tovana-ai-chat" / "app_config.json") << "{}";
  for (const fs::path& p : paths()) {
    if (fs::exists(p)) ::chmod(p.c_str(), fs::is_directory(p) ? 0755 : 0644);
  }
  EXPECT_THAT(modes_while_running(),
              ElementsAre("data 755", "data/Tovana-AI-Chat 700", "data/Tovana-AI-Chat/db 700",
                          "data/Tovana-AI-Chat/files 700", "data/Tovana-AI-Chat/db/main.sqlite 600",
                          "data/Tovana-AI-Chat/db/main.sqlite-wal 600", "data/Tovana-AI-Chat/db/main.sqlite-shm 600",
                          "config/tovana-ai-chat 700", "config/tovana-ai-chat/app_config.json 600"));
}

// A quit while start-up is still under way: the tasks still running are cancelled, the store's
// start-up either never began or ran to its end, and the next start finds a usable store.
struct EarlyQuit {
  const char* name;
  const char* moment;     // the log line after which the signal is sent
  bool store_must_exist;  // the store's start-up had begun
};

void PrintTo(const EarlyQuit& quit, std::ostream* out) { *out << quit.name; }

using ProgramEarlyQuit = ProgramWith<EarlyQuit>;

TEST_P(ProgramEarlyQuit, EndsWithStatusZeroAndAWholeStore) {
  quit_at(GetParam().moment, SIGTERM);
  if (GetParam().store_must_exist) {
    EXPECT_TRUE(fs::exists(store_path()));
  }
  if (fs::exists(store_path())) expect_store_intact();
  // The next start opens what the first one left and gets to the prompts.
  quit_at(kPromptsLoaded, SIGTERM);
  expect_store_intact();
}

INSTANTIATE_TEST_SUITE_P(
    Moments, ProgramEarlyQuit,
    testing::Values(EarlyQuit{"StartUpWiring", "app_config_state=", false},
                    EarlyQuit{"StoreStartBegun", "init main db", true},
                    EarlyQuit{"StoreFileCreated", "db is being created", true},
                    EarlyQuit{"StoreMigrated", "main db migrated", true}),
    [](const testing::TestParamInfo<EarlyQuit>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovana_ai_chat
