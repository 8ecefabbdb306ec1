#pragma once
// The error body of a failed vendor reply, in the two forms vendors send it: {"error": {"message": M}}
// and {"error": M}. A body that does not read falls back to the status in display form ("404 Not
// Found", "599 <unknown status code>").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "ai/provider/xresponse/response.h"
#include "ai/provider/xresponse/response_stream.h"
#include "xjson/decode.h"
#include "xstd/shared_string.h"

namespace ai {

struct ResponseError {
  Error error;
  const xstd::SharedString& message() const noexcept { return error.message; }
  static tl::expected<ResponseError, xjson::Error> decode_json(const xjson::Value& v);
};

struct ResponseStringError {
  xstd::SharedString error;
  const xstd::SharedString& message() const noexcept { return error; }
  static tl::expected<ResponseStringError, xjson::Error> decode_json(const xjson::Value& v);
};

enum class ErrorBodyForm : std::uint8_t { ResponseError, ResponseStringError };

// 200 to 299 inclusive.
constexpr bool is_success_status(std::uint16_t status) noexcept { return status >= 200 && status <= 299; }

// The standard reason phrase of a code, or "<unknown status code>".
std::string_view status_reason_phrase(std::uint16_t status) noexcept;
// "404 Not Found".
std::string status_display_text(std::uint16_t status);

// ResponseError { error: Error { message: "M" } } / ResponseStringError { error: "M" }.
std::string response_error_debug_form(ErrorBodyForm form, std::string_view message);

// The server's own message in a failed reply's body, bounded to a line, when the body is JSON that
// has one: "error.message" (the OpenAI, Anthropic and Google form) or a string "error" (Ollama's).
std::optional<std::string> server_error_message(std::string_view body);
// What a failed reply's status says, then what went wrong: "<status display>: <server message>";
// a body that is not JSON but one plain line of text gives that line. Markup, a blank body and
// JSON without a message give the status alone.
std::string status_failure_text(std::uint16_t status, std::string_view body);
// The status display text, then ": " and the cause unless it only repeats the status.
std::string status_with_cause(std::uint16_t status, std::optional<std::string> cause);
// `text`, then ": " and the cause when there is one.
std::string with_cause(std::string text, const std::optional<std::string>& cause);

// The message of a failed reply's body in the given form; when the body (read until a failure, if
// any) does not decode or is not UTF-8, the status display text followed by the server's message
// in the other form, if it has one. Writes the error record "response_error=<debug form>,
// body=<body>".
std::string response_error_message(std::uint16_t status, const BodyText& body, ErrorBodyForm form);

// A failed reply's body as a log record shows it: at most kErrorBodyLogLimit bytes, then "…" and
// how many bytes were read.
std::string error_body_log_text(std::string_view body);

// Reads at most kErrorBodyLimit bytes of a failed reply's body and gives response_error_message of
// them.
zazi::Future<std::string> response_error_from_body(std::uint16_t status, ByteSource& body, ErrorBodyForm form);

}  // namespace ai
