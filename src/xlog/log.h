#pragma once
// The process logger. Filter from TOVANA_LOG ("info", "warn,zazi=debug"; default "error"), style from
// TOVANA_LOG_STYLE ("auto", "always", "never"). Each record is one line:
//   "<source file or unknown>:<line or 0> [<ms since install>] - <LEVEL> - <message>\n"
// A record below the filter costs one comparison; its message expression is never evaluated.
// Filter: comma-separated directives, each "level", "target=level" or "target" (every level); levels
// off/error/warn/info/debug/trace in any case. A directive's target matches that target and its
// "::" children; the longest matching directive decides, and a target no directive matches is off.
// Invalid directives are ignored with a warning on standard error; no valid directive means "error".
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace xlog {

enum class Level : std::uint8_t { Off = 0, Error = 1, Warn = 2, Info = 3, Debug = 4, Trace = 5 };

std::string_view level_text(Level level);  // "ERROR", "WARN", "INFO", "DEBUG", "TRACE"

// The most verbose level any directive allows; the cheap first check.
extern std::atomic<std::uint8_t> g_max_level;

// Full check of a record's level against the directives for its target (module path, "a::b::c").
bool enabled_for(Level level, std::string_view target);

inline bool enabled(Level level, std::string_view target) {
  return static_cast<std::uint8_t>(level) <= g_max_level.load(std::memory_order_relaxed) &&
         enabled_for(level, target);
}

// Writes one record (already filtered) to the installed writer.
void write(Level level, std::string_view target, const char* file, std::uint32_t line, std::string_view message);

// Installs the writer configured from the environment; later calls do nothing. Sets the start instant.
void init_from_env();
// Installs an explicit filter/style (tests). Replaces any earlier configuration.
void init(std::string_view filter, std::string_view style);
// Replaces the output sink (tests capture lines); nullptr restores standard error.
void set_sink(std::function<void(std::string_view line)> sink);

// The target of a record named only by its source path: the path's second "/"-separated component
// ("src/zazi/platform/x11/window.cpp" gives "zazi"); empty when the path has no "/".
std::string_view target_from_path(std::string_view path);

// Reports a failed platform call at its caller's location and goes on. The record bypasses the
// g_max_level fast path but still passes the filter for its target (target_from_path(file)).
void log_error_at_location(std::string_view file, std::uint32_t line, std::string_view message,
                           Level level = Level::Error);

}  // namespace xlog

#define XLOG_AT(LEVEL, TARGET, FILE, LINE, MESSAGE)                                  \
  do {                                                                               \
    if (::xlog::enabled((LEVEL), (TARGET))) {                                        \
      ::xlog::write((LEVEL), (TARGET), (FILE), (LINE), (MESSAGE));                   \
    }                                                                                \
  } while (0)

#define XLOG(LEVEL, TARGET, MESSAGE) XLOG_AT(LEVEL, TARGET, __FILE__, __LINE__, MESSAGE)
#define XLOG_ERROR(TARGET, MESSAGE) XLOG(::xlog::Level::Error, TARGET, MESSAGE)
#define XLOG_WARN(TARGET, MESSAGE) XLOG(::xlog::Level::Warn, TARGET, MESSAGE)
#define XLOG_INFO(TARGET, MESSAGE) XLOG(::xlog::Level::Info, TARGET, MESSAGE)
#define XLOG_DEBUG(TARGET, MESSAGE) XLOG(::xlog::Level::Debug, TARGET, MESSAGE)
#define XLOG_TRACE(TARGET, MESSAGE) XLOG(::xlog::Level::Trace, TARGET, MESSAGE)
