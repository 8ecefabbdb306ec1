#pragma once
// What the benchmarks share: sample statistics, and the line protocol with a headless Chromium page
// driver (a node script under bench/ that answers one line per request).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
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
