#pragma once
// What the benchmarks of whole processes share: a monotonic clock to stamp a child's start and its
// frames with, and a child's CPU time, context switches and resident memory read from /proc.
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

inline double monotonic_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The CPU time of every thread `pid` ran, those that ended included, to the nanosecond (the
// scheduler's own account, through the process's CPU clock); negative when it cannot be read.
inline double process_cpu_clock_ms(pid_t pid) {
  clockid_t clock = 0;
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// CPU time (the process's CPU clock; else its threads' ticks) and context switches of every
// thread of `pid`.
struct ProcessCounters {
  double cpu_ms = 0;
  long switches = 0;
  int threads = 0;
};

inline ProcessCounters read_counters(pid_t pid) {
  ProcessCounters c;
  const double clock_ms = process_cpu_clock_ms(pid);
  const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::filesystem::path task = std::filesystem::path("/proc") / std::to_string(pid) / "task";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(task, error)) {
    ++c.threads;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::size_t close = text.rfind(')');
    if (close != std::string::npos) {
      std::istringstream fields(text.substr(close + 2));
      std::string skip;
      for (int i = 0; i < 11; ++i) fields >> skip;
      unsigned long long utime = 0, stime = 0;
      fields >> utime >> stime;
      c.cpu_ms += static_cast<double>(utime + stime) * tick_ms;
    }
    std::ifstream status(entry.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("voluntary_ctxt_switches:", 0) == 0 || line.rfind("nonvoluntary_ctxt_switches:", 0) == 0) {
        c.switches += std::atol(line.substr(line.find(':') + 1).c_str());
      }
    }
  }
  if (clock_ms >= 0) c.cpu_ms = clock_ms;
  return c;
}

// A field of /proc/PID/status in kilobytes ("VmRSS", "VmHWM", "RssAnon"); 0 when it has none.
inline long status_kb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return 0;
}

// Resident kilobytes by kind of mapping, from /proc/PID/smaps; "(anonymous pages in all)" counts
// the anonymous pages of every mapping.
inline std::map<std::string, long> memory_breakdown(pid_t pid) {
  std::map<std::string, long> kb;
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::string line, kind = "other";
  while (std::getline(smaps, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) && line.find('-') < 16) {
      std::istringstream fields(line);
      std::string range, perms, offset, dev, inode, path;
      fields >> range >> perms >> offset >> dev >> inode;
      std::getline(fields, path);
      path.erase(0, path.find_first_not_of(' '));
      if (path.empty()) kind = "anonymous";
      else if (path == "[heap]") kind = "anonymous: heap";
      else if (path.rfind("[stack", 0) == 0) kind = "anonymous: main stack";
      else if (path.rfind("/memfd:", 0) == 0 || path.rfind("/dev/", 0) == 0) kind = "shared memory";
      else if (path.find("libLLVM") != std::string::npos) kind = "file: libLLVM";
      else if (path.find("dri") != std::string::npos || path.find("libgallium") != std::string::npos) kind = "file: GL driver";
      else if (path[0] == '/') kind = "file: other";
      else kind = "other";
      continue;
    }
    if (line.rfind("Rss:", 0) == 0) kb[kind] += std::atol(line.c_str() + 4);
    if (line.rfind("Anonymous:", 0) == 0) kb["(anonymous pages in all)"] += std::atol(line.c_str() + 10);
  }
  return kb;
}

// The resident set of a breakdown, its summary lines left out.
inline long resident_kb(const std::map<std::string, long>& breakdown) {
  long total = 0;
  for (const auto& [kind, kb] : breakdown) {
    if (kind[0] != '(') total += kb;
  }
  return total;
}

// The load average line of /proc/loadavg ("1.00 0.80 0.70"), for the figures' context.
inline std::string load_average() {
  std::ifstream in("/proc/loadavg");
  std::string one, five, fifteen;
  in >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
}
