#pragma once
// The test inspector of Debug builds: with TOVANA_TEST_INSPECT naming a path, the program answers
// one-line queries on a Unix socket there (mode 0600, peers of the same user only), one line of
// JSON per query, so an end-to-end test can wait and look without sleeping:
//   "idle"               {"idle":true} when no window needs a frame and no effect is queued
//   "bounds <element>"   {"bounds":{"x":..,"y":..,"width":..,"height":..}} of the window's last frame
//                        (an element named so, or one whose integer id has these decimal digits)
//   "text <element>"     {"runs":[{"text":"..","weight":400},..]}: the text laid out inside it
// An unknown query, or an element not in the last frame, answers {"error":"..."}. Queries are
// answered on the main thread between its other work; the socket is served by a thread of its own.
// Release builds leave all of this out.
#include <optional>
#include <string>
#include <string_view>

#include "zazi/app/app.h"

namespace tovana_ai_chat {

inline constexpr std::string_view kTestInspectVariable = "TOVANA_TEST_INSPECT";

struct InspectorQuery {
  enum class Kind : std::uint8_t { Idle, Bounds, Text, Unknown };
  Kind kind = Kind::Unknown;
  std::string element_id;
  friend bool operator==(const InspectorQuery&, const InspectorQuery&) = default;
};

// "idle", "bounds <id>", "text <id>" (the id is the rest of the line, spaces kept; a trailing
// "\r" dropped); anything else is Unknown.
InspectorQuery parse_inspector_query(std::string_view line);

// No window has a frame to draw and the App has no effect queued.
bool app_is_idle(zazi::App& app);

// The answer line (without its line end) for `query`.
std::string answer_inspector_query(zazi::App& app, const InspectorQuery& query);

// Debug builds: starts the inspector on the path named by TOVANA_TEST_INSPECT, if any; it stops
// when the App quits (the socket file is removed). A path that cannot be served is logged. True
// while it runs.
bool start_test_inspector(zazi::App& app);

}  // namespace tovana_ai_chat
