#pragma once
// What the benchmarks share: sample statistics, and the line protocol with a headless Chromium page
// driver (a node script under bench/ that answers one line per request).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

struct Stats {
  std::vector<double> samples;
  void add(double v) { samples.push_back(v); }
  double min() const { return *std::min_element(samples.begin(), samples.end()); }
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

  // Starts `node <bench dir>/<script> <page>` and waits for its first line ("ready").
  bool start(const std::string& script, const std::string& page) {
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
      execlp("node", "node", path.c_str(), page.c_str(), static_cast<char*>(nullptr));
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

// CPU time (user + system, milliseconds) the processes below `root` have used so far, `root`
// itself left out: for a page driver, every process of the browser it started.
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
      cpu[pid] = static_cast<double>(utime + stime) * tick_ms;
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
