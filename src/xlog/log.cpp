/*
 * Turns a filter string and a style into a configuration, then checks log records against it and
 * writes those that pass as single lines. init() and init_from_env() both go through install(),
 * which publishes the configuration through an atomic pointer; readers fetch it with current(),
 * which installs the environment's one on first use. g_install_mutex serialises installations,
 * g_write_mutex guards output and the sink. Where both are needed the install mutex comes first,
 * so code holding the write mutex must not trigger an installation.
 */
#include "xlog/log.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "xstd/text.h"

namespace xlog {

// Until a configuration is installed every record takes the full check, which installs the one
// from the environment.
std::atomic<std::uint8_t> g_max_level{static_cast<std::uint8_t>(Level::Trace)};

namespace {

struct Directive {
  std::string target;  // empty: every target
  Level level;
};

// Not changed once install() has published it, which is why readers can walk the directives
// without a lock.
struct Config {
  std::vector<Directive> directives;  // longest target first; one directive per target
  bool colour = false;
  std::chrono::system_clock::time_point start;
};

std::mutex g_install_mutex;
std::vector<std::unique_ptr<Config>> g_configs;  // every installed configuration stays alive: readers hold no lock
std::atomic<const Config*> g_config{nullptr};
bool g_env_installed = false;

std::mutex g_write_mutex;
std::function<void(std::string_view)> g_sink;

std::optional<Level> parse_level(std::string_view text) {
  static constexpr std::pair<std::string_view, Level> kLevels[] = {
      {"off", Level::Off},     {"error", Level::Error}, {"warn", Level::Warn},
      {"info", Level::Info},   {"debug", Level::Debug}, {"trace", Level::Trace},
  };
  for (const auto& [name, level] : kLevels) {
    if (xstd::equals_ignore_ascii_case(text, name)) return level;
  }
  return std::nullopt;
}

// Writes straight to standard error instead of logging a record: it runs while g_install_mutex is
// held, and a record during the first installation would go through current() back to that same
// non-recursive mutex.
void warn_stderr(const std::string& text) {
  std::string line = "warning: " + text + "\n";
  std::lock_guard lock(g_write_mutex);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::vector<Directive> parse_filter(std::string_view filter) {
  std::vector<Directive> out;
  std::size_t start = 0;
  // After a trailing comma start equals the size: for "info," it is 5, and the empty item is
  // skipped. The last item sets start past the size, which ends the loop.
  while (start <= filter.size()) {
    std::size_t comma = filter.find(',', start);
    if (comma == std::string_view::npos) comma = filter.size();
    std::string_view item = xstd::trim_ascii(filter.substr(start, comma - start));
    start = comma + 1;
    if (item.empty()) continue;

    std::size_t eq = item.find('=');
    if (eq == std::string_view::npos) {
      if (auto level = parse_level(item)) {
        out.push_back({std::string(), *level});
      } else {
        out.push_back({std::string(item), Level::Trace});
      }
      continue;
    }
    std::string_view target = xstd::trim_ascii(item.substr(0, eq));
    std::string_view level_text = xstd::trim_ascii(item.substr(eq + 1));
    auto level = parse_level(level_text);
    if (target.empty() || !level || level_text.find('=') != std::string_view::npos) {
      warn_stderr("invalid logging directive \"" + std::string(item) + "\" ignored");
      continue;
    }
    out.push_back({std::string(target), *level});
  }
  if (out.empty()) out.push_back({std::string(), Level::Error});

  // A later directive for the same target replaces an earlier one; then longest target first.
  std::vector<Directive> unique;
  // Walks backwards so that the first directive met for a target is the one written last:
  // "a=debug,a=warn" keeps only a at Warn.
  for (auto it = out.rbegin(); it != out.rend(); ++it) {
    bool seen = std::any_of(unique.begin(), unique.end(), [&](const Directive& d) { return d.target == it->target; });
    if (!seen) unique.push_back(std::move(*it));
  }
  std::stable_sort(unique.begin(), unique.end(),
                   [](const Directive& a, const Directive& b) { return a.target.size() > b.target.size(); });
  return unique;
}

bool parse_colour(std::string_view style) {
  style = xstd::trim_ascii(style);
  if (xstd::equals_ignore_ascii_case(style, "always")) return true;
  if (xstd::equals_ignore_ascii_case(style, "never")) return false;
  return ::isatty(STDERR_FILENO) == 1;  // "auto", and anything unrecognised
}

// Callers hold g_install_mutex, which also guards g_configs.
void install(std::string_view filter, std::string_view style) {
  auto config = std::make_unique<Config>();
  config->directives = parse_filter(filter);
  config->colour = parse_colour(style);
  config->start = std::chrono::system_clock::now();
  Level max = Level::Off;
  for (const auto& d : config->directives) max = std::max(max, d.level);
  // The release store pairs with the acquire load in current(), so a reader that sees the pointer
  // also sees the filled directives.
  g_config.store(config.get(), std::memory_order_release);
  g_configs.push_back(std::move(config));
  g_max_level.store(static_cast<std::uint8_t>(max), std::memory_order_relaxed);
}

// Must not be called with g_install_mutex held, since init_from_env() takes it. After that call
// g_config is set, by this thread or by one that got there first.
const Config& current() {
  const Config* config = g_config.load(std::memory_order_acquire);
  if (!config) {
    init_from_env();
    config = g_config.load(std::memory_order_acquire);
  }
  return *config;
}

bool target_matches(std::string_view directive, std::string_view target) {
  if (directive.empty()) return true;
  if (target.size() < directive.size() || target.substr(0, directive.size()) != directive) return false;
  // The name must end here or go on with "::". Directive "zazi" accepts "zazi::app", where the two
  // characters at offset 4 are "::", but not "zazix".
  return target.size() == directive.size() || target.substr(directive.size(), 2) == "::";
}

std::string_view level_colour(Level level) {
  switch (level) {
    case Level::Error: return "\x1b[31m";
    case Level::Warn: return "\x1b[33m";
    case Level::Info: return "\x1b[32m";
    case Level::Debug: return "\x1b[34m";
    case Level::Trace: return "\x1b[36m";
    case Level::Off: break;
  }
  return "";
}

void write_record(Level level, std::string_view file, std::uint32_t line, std::string_view message) {
  const Config& config = current();
  auto elapsed = std::chrono::system_clock::now() - config.start;
  long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
  // The system clock can be set back after the installation, which would make the elapsed time
  // negative.
  if (ms < 0) ms = 0;

  std::string text;
  text.reserve(file.size() + message.size() + 48);
  text.append(file.empty() ? std::string_view("unknown") : file);
  text.push_back(':');
  text.append(std::to_string(line));
  text.append(" [");
  text.append(std::to_string(ms));
  text.append("] - ");
  if (config.colour) {
    text.append(level_colour(level));
    text.append(level_text(level));
    text.append("\x1b[0m");
  } else {
    text.append(level_text(level));
  }
  text.append(" - ");
  text.append(message);
  text.push_back('\n');

  std::lock_guard lock(g_write_mutex);
  // The sink runs under the mutex, so it must not log or call set_sink() itself.
  if (g_sink) {
    g_sink(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
}

}  // namespace

std::string_view level_text(Level level) {
  switch (level) {
    case Level::Error: return "ERROR";
    case Level::Warn: return "WARN";
    case Level::Info: return "INFO";
    case Level::Debug: return "DEBUG";
    case Level::Trace: return "TRACE";
    case Level::Off: break;
  }
  return "OFF";
}

bool enabled_for(Level level, std::string_view target) {
  // Off is 0 and would pass the comparison below for any matching directive.
  if (level == Level::Off) return false;
  for (const auto& d : current().directives) {
    // Longest targets come first, so the first match is final. With "zazi::app=error,zazi=debug",
    // Debug for "zazi::app::x" stops at Error and is refused; the zazi directive is not tried.
    if (target_matches(d.target, target)) return level <= d.level;
  }
  return false;
}

void write(Level level, std::string_view /*target*/, const char* file, std::uint32_t line, std::string_view message) {
  // A null file becomes an empty view, printed as "unknown"; building a string_view from a null
  // pointer would be undefined.
  write_record(level, file ? std::string_view(file) : std::string_view(), line, message);
}

void init_from_env() {
  std::lock_guard lock(g_install_mutex);
  if (g_env_installed) return;
  g_env_installed = true;
  if (g_config.load(std::memory_order_acquire)) return;  // an explicit configuration came first
  const char* filter = std::getenv("TOVANA_LOG");
  const char* style = std::getenv("TOVANA_LOG_STYLE");
  install(filter ? filter : "", style ? style : "");
}

void init(std::string_view filter, std::string_view style) {
  std::lock_guard lock(g_install_mutex);
  g_env_installed = true;
  install(filter, style);
}

// Waits for a line in progress, so once this returns the old sink is no longer called and what it
// captured may go.
void set_sink(std::function<void(std::string_view line)> sink) {
  std::lock_guard lock(g_write_mutex);
  g_sink = std::move(sink);
}

std::string_view target_from_path(std::string_view path) {
  std::size_t first = path.find('/');
  if (first == std::string_view::npos) return {};
  // For "src/zazi/a.cpp" the slashes are at 3 and 8, giving the 4 characters from offset 4; "a//b"
  // gives an empty target.
  std::size_t second = path.find('/', first + 1);
  if (second == std::string_view::npos) return path.substr(first + 1);
  return path.substr(first + 1, second - first - 1);
}

void log_error_at_location(std::string_view file, std::uint32_t line, std::string_view message, Level level) {
  if (enabled_for(level, target_from_path(file))) write_record(level, file, line, message);
}

}  // namespace xlog
