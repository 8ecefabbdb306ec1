// A real window on the X11 platform, each sample in a fresh process (run under scripts/with-services):
//   idle         one 1000 x 1000 window with one box, the run loop and frame pacing, left alone:
//                CPU time and wake-ups (context switches of every thread) per 10 s from /proc, and
//                the resident memory by kind of mapping, threads and thread stacks.
//   first-frame  the process start (before exec) to the first presented frame, with a cold
//                shader cache (a new empty cache folder) and a warm one (kept from a first run),
//                with open_window to that frame and the CPU time of all threads to it beside.
// `--base BIN` runs the same program from another tree's build as a second side, interleaved
// sample by sample (A, B, A, B ...); min and median per side. `--floor` adds the driver's own floor
// as a side: a program of a few Xlib, EGL and GL calls showing one frame through the renderer's path
// (floor_window.cpp), what no program on this driver starts faster or idles smaller than.
//   bench_x11_window idle [--seconds S] [--rounds N] [--base BIN] [--floor]
//   bench_x11_window first-frame [--samples N] [--base BIN] [--floor]
#include <fcntl.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bare_window.h"
#include "floor_window.h"
#include "bench_support.h"
#include "process_support.h"

namespace fs = std::filesystem;

namespace {

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
  double started_ms = 0;
};

// Starts `binary <mode> --child` with HOME and the XDG folders under `home`.
Child start_child(const std::string& binary, const char* mode, const fs::path& home, const fs::path& cache) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::exit(1);
  Child child;
  child.started_ms = monotonic_ms();
  child.pid = fork();
  if (child.pid == 0) {
    dup2(pipe_fds[1], 1);
    close(pipe_fds[0]);
    close(pipe_fds[1]);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    execl(binary.c_str(), binary.c_str(), mode, "--child", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipe_fds[1]);
  child.out = fdopen(pipe_fds[0], "r");
  return child;
}

struct FrameLine {
  double stamp = 0, open_to_frame = 0, cpu = 0;
};

bool read_frame(Child& child, FrameLine& line) {
  char text[256];
  while (std::fgets(text, sizeof text, child.out)) {
    if (std::sscanf(text, "frame %lf %lf %lf", &line.stamp, &line.open_to_frame, &line.cpu) == 3) return true;
  }
  return false;
}

void end_child(Child& child, bool kill_it) {
  if (kill_it) kill(child.pid, SIGKILL);
  waitpid(child.pid, nullptr, 0);
  if (child.out) std::fclose(child.out);
}

fs::path fresh_folder(const char* what) {
  static int n = 0;
  fs::path p = fs::temp_directory_path() / ("tovana-x11-bench-" + std::to_string(getpid())) / (what + std::to_string(++n));
  fs::create_directories(p);
  return p;
}

struct Side {
  std::string label;
  std::string binary;
  fs::path warm_cache;  // kept from the first run
  const char* first_frame_mode = "first-frame";
  const char* idle_mode = "idle";
};

int run_idle(std::vector<Side>& sides, int rounds, double seconds) {
  std::map<std::string, Stats> cpu, wakeups, anon, rss;
  for (int round = 0; round < rounds; ++round) {
    for (Side& side : sides) {
      fs::path home = fresh_folder("home");
      Child child = start_child(side.binary, side.idle_mode, home, home / "cache");
      FrameLine line;
      if (!read_frame(child, line)) {
        std::fprintf(stderr, "%s: no first frame\n", side.label.c_str());
        return 1;
      }
      // What the start left (a pending present, input within a second) settles first.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      ProcessCounters before = read_counters(child.pid);
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      ProcessCounters after = read_counters(child.pid);
      auto memory = memory_breakdown(child.pid);
      end_child(child, true);
      double per10 = 10.0 / seconds;
      cpu[side.label].add((after.cpu_ms - before.cpu_ms) * per10);
      wakeups[side.label].add(static_cast<double>(after.switches - before.switches) / seconds);
      anon[side.label].add(static_cast<double>(memory["(anonymous pages in all)"]) / 1024.0);
      rss[side.label].add(static_cast<double>(resident_kb(memory)) / 1024.0);
      std::printf("round %d %s: CPU %.2f ms per 10 s, %.1f wake-ups/s, RSS %.1f MB (anonymous %.1f MB), %d threads\n",
                  round + 1, side.label.c_str(), cpu[side.label].samples.back(), wakeups[side.label].samples.back(),
                  rss[side.label].samples.back(), anon[side.label].samples.back(), after.threads);
      if (round == 0) {
        for (const auto& [kind, kb] : memory) std::printf("    %-28s %8.1f MB\n", kind.c_str(), static_cast<double>(kb) / 1024.0);
      }
    }
  }
  for (Side& side : sides) {
    const std::string& s = side.label;
    std::printf("%s: idle CPU per 10 s min %.2f / median %.2f ms; wake-ups/s %.1f / %.1f; RSS %.1f / %.1f MB; "
                "anonymous %.1f / %.1f MB\n",
                s.c_str(), cpu[s].min(), cpu[s].median(), wakeups[s].min(), wakeups[s].median(), rss[s].min(),
                rss[s].median(), anon[s].min(), anon[s].median());
  }
  return 0;
}

int run_first_frame(std::vector<Side>& sides, int samples) {
  std::map<std::string, Stats> start_to_frame, open_to_frame, cpu;
  auto sample = [&](Side& side, bool warm) -> bool {
    fs::path home = fresh_folder("home");
    fs::path cache = warm ? side.warm_cache : home / "cache";
    Child child = start_child(side.binary, side.first_frame_mode, home, cache);
    FrameLine line;
    bool ok = read_frame(child, line);
    end_child(child, false);
    if (!ok) {
      std::fprintf(stderr, "%s: no first frame\n", side.label.c_str());
      return false;
    }
    std::string key = side.label + (warm ? " warm" : " cold");
    start_to_frame[key].add(line.stamp - child.started_ms);
    open_to_frame[key].add(line.open_to_frame);
    cpu[key].add(line.cpu);
    return true;
  };
  for (Side& side : sides) {
    side.warm_cache = fresh_folder("warm-cache");
    Child child = start_child(side.binary, side.first_frame_mode, fresh_folder("home"), side.warm_cache);
    FrameLine line;
    read_frame(child, line);
    end_child(child, false);
  }
  for (int i = 0; i < samples; ++i) {
    for (bool warm : {false, true}) {
      for (Side& side : sides) {
        if (!sample(side, warm)) return 1;
      }
    }
  }
  for (const auto& [key, stats] : start_to_frame) {
    std::printf("%-14s process start to first frame min %.1f / median %.1f ms; open_window to frame %.1f / %.1f ms; "
                "CPU to frame %.1f / %.1f ms\n",
                key.c_str(), stats.min(), stats.median(), open_to_frame[key].min(), open_to_frame[key].median(),
                cpu[key].min(), cpu[key].median());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_x11_window idle|first-frame [--seconds S] [--rounds N] [--samples N] [--base BIN]\n");
    return 2;
  }
  std::string mode = argv[1];
  bool child = false;
  int rounds = 3, samples = 10;
  double seconds = 10;
  std::string base;
  bool floor = false;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--child")) child = true;
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc) samples = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (!std::strcmp(argv[i], "--base") && i + 1 < argc) base = argv[++i];
    else if (!std::strcmp(argv[i], "--floor")) floor = true;
  }
  if (child && (mode == "floor-frame" || mode == "floor-idle")) return run_floor_window(1000, 1000, mode == "floor-frame");
  if (child) return run_bare_window(1000, 1000, mode == "first-frame");
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::vector<Side> sides{{"this", fs::canonical("/proc/self/exe").string(), {}}};
  if (!base.empty()) sides.push_back({"base", base, {}});
  if (floor) sides.push_back({"floor", sides.front().binary, {}, "floor-frame", "floor-idle"});
  int result = 2;
  if (mode == "idle") result = run_idle(sides, rounds, seconds);
  if (mode == "first-frame") result = run_first_frame(sides, samples);
  std::error_code error;
  fs::remove_all(fs::temp_directory_path() / ("tovana-x11-bench-" + std::to_string(getpid())), error);
  return result;
}
