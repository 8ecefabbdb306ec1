#pragma once
// For tests: captures every log line written while the object lives, under the given filter. On the
// way out the sink is dropped and the filter goes back to "error".
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "xlog/log.h"

namespace xlog::testing {

class LogCapture {
 public:
  explicit LogCapture(std::string_view filter = "trace") {
    xlog::init(filter, "never");
    xlog::set_sink([this](std::string_view line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(line);
    });
  }
  ~LogCapture() {
    xlog::set_sink(nullptr);
    xlog::init("error", "never");
  }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Forgets the lines captured so far.
  void clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Every line, one after the other.
  std::string all() const {
    std::string out;
    for (const std::string& l : lines()) out += l;
    return out;
  }
  // How many lines hold `text` anywhere.
  std::size_t count(std::string_view text) const {
    std::size_t n = 0;
    for (const std::string& l : lines()) n += l.find(text) != std::string::npos;
    return n;
  }
  bool contains(std::string_view text) const { return count(text) > 0; }
  // The messages of the records at `level` ("ERROR", "DEBUG", ...), without the line prefix.
  std::vector<std::string> messages(std::string_view level) const {
    std::vector<std::string> out;
    std::string marker = " - " + std::string(level) + " - ";
    for (const std::string& l : lines()) {
      auto at = l.find(marker);
      if (at == std::string::npos) continue;
      std::string m = l.substr(at + marker.size());
      while (!m.empty() && m.back() == '\n') m.pop_back();
      out.push_back(std::move(m));
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace xlog::testing
