#pragma once
// The Debug program as a child process on folders of its own, and the client of its test
// inspector: the test asks the program what its last frame showed and whether it is idle.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

// The folders of one test: HOME, XDG_DATA_HOME and XDG_CONFIG_HOME below a fresh temporary root,
// removed with it.
struct Folders {
  std::filesystem::path root;
  std::filesystem::path home() const { return root / "home"; }
  std::filesystem::path data() const { return root / "data"; }
  std::filesystem::path config() const { return root / "config"; }
  std::filesystem::path store() const { return data() / "Tovana-AI-Chat" / "db" / "main.sqlite"; }
  std::filesystem::path config_file() const { return config() / "tovana-ai-chat" / "app_config.json"; }
  std::filesystem::path socket() const { return root / "inspect.sock"; }
};

// How long a step may take before the test gives up: generous, since a Debug + ASan program on a
// loaded machine takes many seconds to open its window; a passing run never waits this long.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(120);

struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double centre_x() const { return x + width / 2; }
  double centre_y() const { return y + height / 2; }
  double bottom() const { return y + height; }
  double right() const { return x + width; }
};

struct TextRun {
  std::string text;
  double weight = 400;
};

std::string read_file(const std::filesystem::path& path);

class Program {
 public:
  // Starts the program with the test's folders and `env` over the test's own environment (an empty
  // value unsets the variable). Its standard error goes to root/log-<n>.txt.
  Program(const Folders& folders, std::map<std::string, std::string> env = {});
  ~Program();  // a program still running is killed
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  std::string log() const;
  bool running();

  // One query to the inspector; nothing when the program is gone or does not answer in time.
  std::optional<std::string> ask(const std::string& line);
  // The element's window-relative bounds in the last frame; nothing when it is not in it.
  std::optional<Rect> bounds(const std::string& element);
  // The text runs laid out inside the element in the last frame.
  std::optional<std::vector<TextRun>> text(const std::string& element);
  bool idle();

  // Polls (the inspector, the log, the process) until `done` holds or the deadline passes.
  template <class F>
  bool wait_until(F done, std::chrono::milliseconds timeout = kPatience) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (done()) return true;
      if (!running() || std::chrono::steady_clock::now() > end) return done();
      pause();
    }
  }
  // Until the inspector answers "idle" twice in a row: a frame requested between the two breaks it.
  bool wait_idle(std::chrono::milliseconds timeout = kPatience);
  bool wait_for_log(std::string_view text, std::chrono::milliseconds timeout = kPatience);

  void signal(int number);
  // The wait status once it ended; nothing when it still runs at the deadline.
  std::optional<int> wait_for_end(std::chrono::milliseconds timeout = kPatience);

 private:
  static void pause();
  bool connect_inspector();

  std::filesystem::path socket_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
  int fd_ = -1;
  std::string buffer_;
  std::optional<int> status_;
};

// Runs a program (no shell) and returns its standard output; nothing when it did not exit with 0.
std::optional<std::string> run_capture(const std::vector<std::string>& argv);

}  // namespace e2e
