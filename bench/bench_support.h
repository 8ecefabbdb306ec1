#pragma once
// What the benchmarks share: sample statistics, the line protocol with a headless Chromium page
// driver (a node script under bench/ that answers one line per request), and the interleaved round
// loop of the benchmarks against the browser.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zazi/renderer/finish_all.h"

struct Stats {
  std::vector<double> samples;
  void add(double v) { samples.push_back(v); }
  double min() const { return *std::min_element(samples.begin(), samples.end()); }
  double max() const { return *std::max_element(samples.begin(), samples.end()); }
  double median() const {
    std::vector<double> s = samples;
    std::sort(s.begin(), s.end());
    std::size_t n = s.size();
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
};

// Wall and CPU time per unit of work (a frame, an open and close), one sample a round.
struct TimedSide {
  Stats wall, cpu;
};
inline void print_side(const char* what, const TimedSide& side, const char* unit) {
  std::printf("  %-9s wall min %.3f ms, median %.3f ms; cpu min %.3f ms, median %.3f ms per %s\n", what,
              side.wall.min(), side.wall.median(), side.cpu.min(), side.cpu.median(), unit);
}

// CPU time of the whole process, every thread: steadier than wall time on a loaded machine.
inline double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The options of a benchmark against Chromium: --rounds N, --frames F and --chromium (drive the
// browser side too); `rounds` and `frames` come in with their defaults.
struct ChromiumBenchArgs {
  int rounds;
  int frames;
  bool chromium = false;
};

inline ChromiumBenchArgs parse_chromium_bench_args(int argc, char** argv, ChromiumBenchArgs args) {
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) args.rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) args.frames = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--chromium")) args.chromium = true;
  }
  return args;
}

class ChromiumDriver {
 public:
  ChromiumDriver() = default;
  ChromiumDriver(const ChromiumDriver&) = delete;
  ChromiumDriver& operator=(const ChromiumDriver&) = delete;
  ~ChromiumDriver() {
    if (to_) std::fclose(to_);
    if (from_) std::fclose(from_);
    // The driver may hang while Chromium shuts down on a loaded machine; the figures are out.
    for (int waited = 0; child_ > 0 && waitpid(child_, nullptr, WNOHANG) == 0; ++waited) {
      if (waited == 100) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
        break;
      }
      usleep(100 * 1000);
    }
  }

  // Starts `node <bench dir>/<script> <page> <args…>` and waits for its first line ("ready").
  bool start(const std::string& script, const std::string& page, const std::vector<std::string>& args = {}) {
    int in_pipe[2], out_pipe[2];
    if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) return false;
    child_ = fork();
    if (child_ < 0) return false;
    if (child_ == 0) {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      // The driver ends when its input does: it must not hold the writing end itself.
      for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
      std::string path = std::string(TOVANA_BENCH_DIR) + "/" + script;
      std::vector<char*> argv{const_cast<char*>("node"), path.data(), const_cast<char*>(page.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execvp("node", argv.data());
      _exit(127);
    }
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_ = fdopen(in_pipe[1], "w");
    from_ = fdopen(out_pipe[0], "r");
    return !ask("").empty();
  }

  // The node process that drives the browser.
  pid_t pid() const noexcept { return child_; }

  // Sends `line` (nothing: only reads) and returns the answer line, empty when the driver is gone.
  std::string ask(const std::string& line) {
    if (!line.empty()) {
      std::fprintf(to_, "%s\n", line.c_str());
      std::fflush(to_);
    }
    std::string answer;
    char chunk[1 << 16];
    while (std::fgets(chunk, sizeof chunk, from_)) {
      answer += chunk;
      if (answer.back() == '\n') break;
    }
    return answer;
  }

 private:
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  pid_t child_ = -1;
};

// A text as a JSON string, as the store keeps a message's content (quotes, backslashes and line
// feeds escaped; the benches' texts hold no other control character).
inline std::string json_string(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out.push_back(c);
  }
  return out + "\"";
}

// CPU time (milliseconds) the processes below `root` have used so far, `root` itself left out: for
// a page driver, every process of the browser it started. Each process's CPU clock, to the
// nanosecond (the /proc ticks of 10 ms are the fallback): a sample of a few frames of 1-2 ms each
// is no longer quantised by the tick.
inline double descendant_cpu_ms(pid_t root) {
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, double> cpu;
  const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
      std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
      // The name may hold spaces; the fields after it are plain numbers.
      const std::size_t close = text.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream fields(text.substr(close + 2));
      std::string state;
      long ppid = 0, skip = 0;
      unsigned long long utime = 0, stime = 0;
      fields >> state >> ppid;
      for (int i = 0; i < 9; ++i) fields >> skip;
      fields >> utime >> stime;
      parent[pid] = static_cast<pid_t>(ppid);
      clockid_t clock = 0;
      timespec t{};
      if (clock_getcpuclockid(pid, &clock) == 0 && clock_gettime(clock, &t) == 0) {
        cpu[pid] = static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
      } else {
        cpu[pid] = static_cast<double>(utime + stime) * tick_ms;
      }
    }
    closedir(proc);
  }
  double total = 0;
  for (const auto& [pid, ms] : cpu) {
    for (pid_t up = parent[pid]; up > 1; up = parent.count(up) ? parent[up] : 0) {
      if (up == root) {
        total += ms;
        break;
      }
    }
  }
  return total;
}

// One sample of our side: `steps` calls of `step(i)`, each timed alone (wall, and this process's CPU
// time), the last until every renderer drew what it was handed; `between(i)` runs after each,
// untimed. The sample is the mean per step.
template <class Step, class Between>
void time_steps(TimedSide& side, int steps, Step&& step, Between&& between) {
  double wall = 0, cpu = 0;
  for (int i = 0; i < steps; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_ms();
    step(i);
    // Frames are drawn on the renderers' threads while the next is built: the last is waited for.
    if (i == steps - 1) zazi::finish_all_renderers();
    wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    cpu += process_cpu_ms() - cpu_start;
    between(i);
  }
  side.wall.add(wall / steps);
  side.cpu.add(cpu / steps);
}
template <class Step>
void time_steps(TimedSide& side, int steps, Step&& step) {
  time_steps(side, steps, std::forward<Step>(step), [](int) {});
}

// The browser's side of a benchmark: the page driver, and the browser's version once it started.
class ChromiumSide {
 public:
  // Starts `node <bench dir>/<script> <page> <args…>`; false, said on standard error, when it did not.
  bool start(const std::string& script, const std::string& page, const std::vector<std::string>& args = {}) {
    if (!driver_.start(script, page, args)) {
      std::fprintf(stderr, "chromium driver did not start\n");
      return false;
    }
    version_ = driver_.ask("version");
    if (!version_.empty() && version_.back() == '\n') version_.pop_back();
    return true;
  }

  // One sample: `request` answered by the page with its wall time per step, and the CPU time of
  // every process of the browser over it, per step. A driver that is gone ends the program.
  void measure(TimedSide& side, const std::string& request, int steps) {
    const double start = descendant_cpu_ms(driver_.pid());
    const std::string line = driver_.ask(request);
    if (line.empty()) std::exit(1);
    side.cpu.add((descendant_cpu_ms(driver_.pid()) - start) / steps);
    side.wall.add(std::atof(line.c_str()));
  }

  // The page's own account of its work, one line with its line feed.
  std::string describe() { return driver_.ask("describe"); }
  const std::string& version() const noexcept { return version_; }

 private:
  ChromiumDriver driver_;
  std::string version_;
};

// One measured thing of a benchmark against the browser: our side and the browser's (none when
// `theirs` is empty), a sample of each a round.
struct BenchCase {
  explicit BenchCase(std::string label = {}) : label(std::move(label)) {}
  std::string label;  // ahead of "round N" in each round's line ("scroll ", or nothing)
  std::function<void(TimedSide&)> ours;
  std::function<void(TimedSide&)> theirs;
  TimedSide mine, browser;
};

// A warm-up of each case (arena chunks, shaped lines, the browser's first layout), then `rounds`
// rounds of every case in turn, our side and the browser's interleaved, each round's samples printed.
inline void run_rounds(int rounds, std::span<BenchCase> cases) {
  for (BenchCase& c : cases) {
    TimedSide ignored;
    c.ours(ignored);
    if (c.theirs) c.theirs(ignored);
  }
  for (int round = 0; round < rounds; ++round) {
    for (BenchCase& c : cases) {
      c.ours(c.mine);
      std::printf("%sround %d: ours %.3f ms (cpu %.3f ms)", c.label.c_str(), round + 1, c.mine.wall.samples.back(),
                  c.mine.cpu.samples.back());
      if (c.theirs) {
        c.theirs(c.browser);
        std::printf(", chromium %.3f ms (cpu %.3f ms)", c.browser.wall.samples.back(), c.browser.cpu.samples.back());
      }
      std::printf("\n");
    }
  }
}
inline void run_rounds(int rounds, BenchCase& one) { run_rounds(rounds, std::span<BenchCase>(&one, 1)); }

// Both sides' min and median per `unit`, and the ratio of the medians beside the browser's
// version; `target` (the ratio wanted) is printed with it when above zero.
inline void print_comparison(const BenchCase& c, const char* unit, const std::string& version, double target = 0.5) {
  print_side("ours", c.mine, unit);
  if (!c.theirs) return;
  print_side("chromium", c.browser, unit);
  char wanted[32] = "";
  if (target > 0) std::snprintf(wanted, sizeof wanted, " (target <= %g)", target);
  std::printf("  ratio ours / chromium (medians): wall %.3f, cpu %.3f%s  [%s]\n", c.mine.wall.median() / c.browser.wall.median(),
              c.mine.cpu.median() / c.browser.cpu.median(), wanted, version.c_str());
}

// The file a browser's page loads one of the program's IBM Plex Sans faces from ("Regular",
// "Bold"…): the pinned package's WOFF2 file that face is unpacked from. The unpacked face is the
// table set FreeType rebuilds, which Chromium's font sanitiser refuses (its table directory and
// glyph offsets are not in the order it checks), and a page given it draws with a fallback face.
inline std::string browser_face(const char* woff2_dir, std::string_view style) {
  return std::string(woff2_dir) + "/IBMPlexSans-" + std::string(style) + ".woff2";
}

// 16,384 distinct lines of 63 characters (words of three to eight letters), each ended by a line
// feed: exactly 1 MiB.
inline std::string mebibyte_text() {
  constexpr std::size_t kLines = 16384, kLineLength = 63;
  std::string text;
  text.reserve(kLines * (kLineLength + 1));
  std::uint32_t seed = 12345;
  for (std::size_t i = 0; i < kLines; ++i) {
    std::string line;
    while (line.size() < kLineLength) {
      seed = seed * 1103515245u + 12345u;
      std::size_t len = 3 + (seed >> 16) % 6;
      for (std::size_t k = 0; k < len && line.size() < kLineLength; ++k) {
        seed = seed * 1103515245u + 12345u;
        line.push_back(static_cast<char>('a' + (seed >> 16) % 26));
      }
      if (line.size() < kLineLength) line.push_back(' ');
    }
    text += line;
    text.push_back('\n');
  }
  return text;
}

// `text` as the content of an HTML element ('<' and '&' escaped).
inline std::string html_text(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '<') escaped += "&lt;";
    else if (c == '&') escaped += "&amp;";
    else escaped.push_back(c);
  }
  return escaped;
}
