/*
 * Starts a program in a child process with a prepared environment, collects its output in a log
 * file and queries it over a Unix socket. The constructor forks and execs; ask() connects on first
 * use, sends one line and reads one line back, and bounds(), text() and idle() parse or compare
 * that answer. The waiting methods poll through wait_until(), which also watches running(). The
 * child is reaped in running() or in the destructor, and status_ records that running() has
 * already done it. run_capture() stands apart: it runs a command to its end and returns what it
 * printed.
 */
#include "program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string_view>
#include <thread>

#include "xjson/json.h"
#include "xstd/child_environment.h"

#ifndef TOVANA_PROGRAM
#define TOVANA_PROGRAM "tovana-ai-chat"
#endif

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

namespace {

// Counts across the whole process, so two runs on the same folders get separate logs: log-1.txt,
// then log-2.txt.
std::atomic<int> run_count{0};

// One shader cache for every run of the test process: a cold cache costs each start seconds of
// shader compiling, and the cache is no state of the program's own.
struct CacheFolder {
  fs::path path;
  CacheFolder() {
    char pattern[] = "/tmp/e2e-cache-XXXXXX";
    // When no folder can be made, path stays empty; the constructor of Program then uses a cache
    // below the test's own root.
    if (::mkdtemp(pattern)) path = pattern;
  }
  // The error code overload keeps a failed removal from throwing out of a destructor.
  ~CacheFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Created at the first call and removed when the test process exits, so it outlives the single
// runs.
const fs::path& shared_cache() {
  static const CacheFolder folder;
  return folder.path;
}

// Gives a rectangle only when x, y, width and height are all present as numbers; a partly filled
// one is never returned.
std::optional<Rect> rect_of(const xjson::Value& v) {
  if (!v.is_object()) return std::nullopt;
  Rect r;
  for (auto [key, field] : {std::pair{"x", &r.x}, std::pair{"y", &r.y}, std::pair{"width", &r.width},
                            std::pair{"height", &r.height}}) {
    const xjson::Value* n = v.find(key);
    if (!n || !n->is_number()) return std::nullopt;
    *field = std::stod(n->number());
  }
  return r;
}

}  // namespace

Program::Program(const Folders& folders, std::map<std::string, std::string> env)
    : socket_(folders.socket()), log_(folders.root / ("log-" + std::to_string(++run_count) + ".txt")) {
  // The open() below has no O_CREAT, so the file must exist by then. It also lets log() read an
  // empty text before the child has written anything.
  std::ofstream(log_, std::ios::trunc).close();
  std::error_code ec;
  fs::create_directories(folders.home(), ec);
  // The base environment: the test's folders, the inspector, logs without colour, the network
  // kept on this machine (every request but the loopback vendor's meets a closed proxy port), and
  // no update checks.
  std::map<std::string, std::string> all = {
      {"HOME", folders.home().string()},
      {"XDG_DATA_HOME", folders.data().string()},
      {"XDG_CONFIG_HOME", folders.config().string()},
      {"XDG_CACHE_HOME", shared_cache().empty() ? (folders.root / "cache").string() : shared_cache().string()},
      {"TOVANA_TEST_INSPECT", socket_.string()},
      {"TOVANA_LOG", "warn,xapp=debug"},
      {"TOVANA_LOG_STYLE", "never"},
      {"TOVANA_UPDATE_SERVER", ""},
      {"http_proxy", "http://127.0.0.1:9"},
      {"https_proxy", "http://127.0.0.1:9"},
      {"HTTPS_PROXY", "http://127.0.0.1:9"},
      {"ALL_PROXY", "http://127.0.0.1:9"},
      {"all_proxy", "http://127.0.0.1:9"},
      {"no_proxy", "127.0.0.1"},
      {"NO_PROXY", ""},
  };
  // The window's X11 EGL driver keeps two small blocks that the leak checker reports once the
  // driver is unloaded at exit; the views' own leaks are checked on the headless window.
  const char* lsan = std::getenv("LSAN_OPTIONS");
  // Options from the caller are kept and joined with a colon: "verbosity=1" becomes
  // "verbosity=1:detect_leaks=0", while an unset or empty variable gives just "detect_leaks=0".
  all["LSAN_OPTIONS"] = std::string(lsan ? lsan : "") + (lsan && *lsan ? ":" : "") + "detect_leaks=0";
  // A wider log for a look at a failing run: E2E_LOG=debug.
  if (const char* wanted = std::getenv("E2E_LOG")) all["TOVANA_LOG"] = wanted;
  // Applied last, so a test's own values win over the base and over E2E_LOG.
  for (auto& [k, v] : env) all[k] = v;
  // The strings and the pointer array are built before the fork: in the child of a process with
  // several threads, allocating could block on a lock that another thread held.
  std::vector<std::string> environment = xstd::environment_with(all);
  std::vector<char*> envp = xstd::pointers_to(environment);
  std::string name = "tovana-ai-chat";
  char* argv[] = {name.data(), nullptr};
  // O_CLOEXEC closes this descriptor at exec, while the dup2 copies on 1 and 2 stay open. Should
  // exec fail, the child ends with status 127, which wait_for_end() reports.
  const int fd = ::open(log_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    ::execve(TOVANA_PROGRAM, argv, envp.data());
    ::_exit(127);
  }
  if (fd >= 0) ::close(fd);
}

Program::~Program() {
  if (fd_ >= 0) ::close(fd_);
  // A set status_ means the child was already reaped and its pid may belong to another process, so
  // it must not be signalled. The waitpid after the kill leaves no zombie behind.
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string Program::log() const { return read_file(log_); }

// waitpid with WNOHANG returns 0 while the child lives and its pid once it ended. That call also
// reaps it, so the status can be fetched just once and is kept in status_ for later calls.
bool Program::running() {
  if (status_) return false;
  int status = 0;
  if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
  return !status_;
}

void Program::pause() { std::this_thread::sleep_for(10ms); }

// Keeps one connection across queries. A refused connect is expected while the program is still
// starting; ask() tries again.
bool Program::connect_inspector() {
  if (fd_ >= 0) return true;
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, socket_.c_str(), sizeof addr.sun_path - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Bytes left from an earlier connection would otherwise be read as the start of the next answer.
  buffer_.clear();
  return true;
}

std::optional<std::string> Program::ask(const std::string& line) {
  // The socket appears a moment after the program started.
  auto end = std::chrono::steady_clock::now() + kPatience;
  while (!connect_inspector()) {
    // The check on running() ends the wait early when the program died during its start.
    if (!running() || std::chrono::steady_clock::now() > end) return std::nullopt;
    pause();
  }
  std::string out = line + "\n";
  // MSG_NOSIGNAL turns a closed peer into an error return; without it SIGPIPE would end the test
  // process. A partial send counts as a failure too.
  if (::send(fd_, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size())) {
    ::close(fd_);
    fd_ = -1;
    return std::nullopt;
  }
  for (;;) {
    // What follows the newline stays for the next call: with "{}\nab" in the buffer the answer is
    // "{}" and "ab" remains.
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string answer = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return answer;
    }
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(kPatience.count()));
    char chunk[65536];
    ssize_t n = ready > 0 ? ::recv(fd_, chunk, sizeof chunk, 0) : -1;
    // Covers a timeout or error (-1) and a closed connection (0). Dropping the connection makes
    // the next ask() start afresh, so a late answer can't be taken for that of a later query.
    if (n <= 0) {
      ::close(fd_);
      fd_ = -1;
      return std::nullopt;
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
}

std::optional<Rect> Program::bounds(const std::string& element) {
  auto answer = ask("bounds " + element);
  if (!answer) return std::nullopt;
  auto parsed = xjson::parse(*answer);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const xjson::Value* b = parsed->find("bounds");
  return b ? rect_of(*b) : std::nullopt;
}

// An empty "runs" array gives an empty vector, which differs from nothing; a single run without a
// text or a numeric weight rejects the whole answer.
std::optional<std::vector<TextRun>> Program::text(const std::string& element) {
  auto answer = ask("text " + element);
  if (!answer) return std::nullopt;
  auto parsed = xjson::parse(*answer);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const xjson::Value* runs = parsed->find("runs");
  if (!runs || !runs->is_array()) return std::nullopt;
  std::vector<TextRun> out;
  for (const xjson::Value& run : runs->as_array()) {
    const xjson::Value* t = run.find("text");
    const xjson::Value* w = run.find("weight");
    if (!t || !t->is_string() || !w || !w->is_number()) return std::nullopt;
    out.push_back({t->as_string(), std::stod(w->number())});
  }
  return out;
}

// Compares the exact text, so a failed query or different spacing counts as not idle.
bool Program::idle() { return ask("idle") == std::optional<std::string>(R"({"idle":true})"); }

bool Program::wait_idle(std::chrono::milliseconds timeout) {
  return wait_until([&] { return idle() && idle(); }, timeout);
}

// Searches the whole log at each poll, so text written before the call matches as well.
// wait_until() looks once more after the program ended, which catches its last lines.
bool Program::wait_for_log(std::string_view text, std::chrono::milliseconds timeout) {
  return wait_until([&] { return log().find(text) != std::string::npos; }, timeout);
}

void Program::signal(int number) {
  if (running()) ::kill(pid_, number);
}

std::optional<int> Program::wait_for_end(std::chrono::milliseconds timeout) {
  auto end = std::chrono::steady_clock::now() + timeout;
  while (running() && std::chrono::steady_clock::now() < end) pause();
  // Collects a child that ended during the last pause before the deadline. The result is the raw
  // wait status, to be read with WIFEXITED and its kin.
  running();
  return status_;
}

std::optional<std::string> run_capture(const std::vector<std::string>& argv) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return std::nullopt;
  // Made before the fork (see xstd::environment_with).
  std::vector<std::string> texts(argv);
  std::vector<char*> args = xstd::pointers_to(texts);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(null, 2);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  // The parent must also close its write end of the pipe, or the read loop would never see the end
  // of the output.
  if (null >= 0) ::close(null);
  ::close(out[1]);
  std::string text;
  char chunk[4096];
  // Reads to the end before waitpid: a child with more output than the pipe holds would block in
  // write and never exit.
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A command that could not be started exits with 127 and gives nothing; one that succeeds
  // silently gives an empty string.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return text;
}

}  // namespace e2e
