/*
 * Turns the status and body of a failed reply into an error text and a log record.
 * response_error_message first tries the exact form its caller names and returns that message
 * uncut; when that fails it joins the status with whatever server_error_message finds in either
 * form. status_failure_text skips the exact form and also accepts a plain one-line body. Both
 * fallbacks end in status_with_cause, so the status comes first and is not said twice.
 */
#include "ai/provider/xresponse/response_error.h"

#include "ai/debug_text.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "xstd/utf8.h"

namespace ai {

namespace {
// Log filters select the error record by this exact text, as the tests do, so changing it means
// changing them too.
constexpr std::string_view kTarget = "ai::provider::xresponse::response_error::response_error_from_http_response";

// A server's message in a toast: its first line, at most this many bytes.
constexpr std::size_t kServerMessageLimit = 300;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The first non-blank line of `text`, trimmed and bounded; none when there is none.
std::optional<std::string> first_line(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_blank(text[begin])) ++begin;
  std::size_t end = text.find_first_of("\r\n", begin);
  if (end == std::string_view::npos) end = text.size();
  while (end > begin && is_blank(text[end - 1])) --end;
  // Reached with equal ends when the text is empty or all blank, so callers get no cause rather
  // than an empty one.
  if (end == begin) return std::nullopt;
  std::string_view line = text.substr(begin, end - begin);
  if (line.size() <= kServerMessageLimit) return std::string(line);
  // The cut moves back to a whole character, so 299 letters followed by a two-byte one keep 299
  // bytes. The ellipsis comes on top of the limit.
  return std::string(line.substr(0, xstd::utf8_whole_length(line.substr(0, kServerMessageLimit)))) + "\u2026";
}

}  // namespace

tl::expected<ResponseError, xjson::Error> ResponseError::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseError");
  ResponseError e;
  // A plain string under "error" does not decode as an Error, so such a body fails here and is
  // left to the fallback in response_error_message.
  e.error = r.required<Error>("error");
  return r.finish(std::move(e));
}

tl::expected<ResponseStringError, xjson::Error> ResponseStringError::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseStringError");
  ResponseStringError e;
  // An array of one element decodes by position as well: ["M"] gives M, while ["M","N"] fails.
  e.error = r.required<xstd::SharedString>("error");
  return r.finish(std::move(e));
}

// The returned views point at string literals and stay valid for the whole run. status_with_cause
// compares server messages with these phrases, so their spelling also decides which messages are
// dropped as repeats.
std::string_view status_reason_phrase(std::uint16_t status) noexcept {
  switch (status) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 102: return "Processing";
    case 103: return "Early Hints";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 203: return "Non Authoritative Information";
    case 204: return "No Content";
    case 205: return "Reset Content";
    case 206: return "Partial Content";
    case 207: return "Multi-Status";
    case 208: return "Already Reported";
    case 226: return "IM Used";
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 305: return "Use Proxy";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 406: return "Not Acceptable";
    case 407: return "Proxy Authentication Required";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 414: return "URI Too Long";
    case 415: return "Unsupported Media Type";
    case 416: return "Range Not Satisfiable";
    case 417: return "Expectation Failed";
    case 418: return "I'm a teapot";
    case 421: return "Misdirected Request";
    case 422: return "Unprocessable Entity";
    case 423: return "Locked";
    case 424: return "Failed Dependency";
    case 426: return "Upgrade Required";
    case 428: return "Precondition Required";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 451: return "Unavailable For Legal Reasons";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    case 505: return "HTTP Version Not Supported";
    case 506: return "Variant Also Negotiates";
    case 507: return "Insufficient Storage";
    case 508: return "Loop Detected";
    case 510: return "Not Extended";
    case 511: return "Network Authentication Required";
    default: return "<unknown status code>";
  }
}

std::string status_display_text(std::uint16_t status) {
  return xstd::str(static_cast<unsigned>(status), ' ', status_reason_phrase(status));
}

std::string response_error_debug_form(ErrorBodyForm form, std::string_view message) {
  std::string out;
  if (form == ErrorBodyForm::ResponseError) {
    out = "ResponseError { error: Error { message: ";
    // Quotes inside the message are escaped, so say "hi" is logged as "say \"hi\"" and the end of
    // the message stays visible.
    append_debug_quoted(out, message);
    out += " } }";
  } else {
    out = "ResponseStringError { error: ";
    append_debug_quoted(out, message);
    out += " }";
  }
  return out;
}

// Looks by key instead of decoding a record, so it takes either error form whatever the caller
// expected. A value of another type, or a message that is blank, gives none.
std::optional<std::string> server_error_message(std::string_view body) {
  if (!is_valid_utf8(body)) return std::nullopt;
  auto value = xjson::parse(body, xjson::DuplicateKeys::Keep);
  if (!value || !value->is_object()) return std::nullopt;
  const xjson::Value* error = value->find("error");
  if (!error) return std::nullopt;
  if (error->is_string()) return first_line(error->as_string());
  if (!error->is_object()) return std::nullopt;
  const xjson::Value* message = error->find("message");
  if (!message || !message->is_string()) return std::nullopt;
  return first_line(message->as_string());
}

std::string with_cause(std::string text, const std::optional<std::string>& cause) {
  // An empty cause is treated like a missing one, so the text does not end in a bare ": ".
  if (cause && !cause->empty()) {
    text += ": ";
    text += *cause;
  }
  return text;
}

std::string status_failure_text(std::uint16_t status, std::string_view body) {
  std::optional<std::string> cause = server_error_message(body);
  // Only a body without a usable JSON message gets here. The first non-blank character then
  // decides whether it may count as plain text.
  if (!cause && is_valid_utf8(body)) {
    std::size_t at = 0;
    while (at < body.size() && is_blank(body[at])) ++at;
    // JSON without a message and markup (an HTML error page) say nothing a line of a toast can.
    const bool plain = at < body.size() && body[at] != '<' && body[at] != '{' && body[at] != '[';
    if (plain) {
      std::string_view rest = body.substr(at);
      // `rest` starts on a non-blank character, so the first break ends a real line and only
      // blanks may follow it. "plain reason \n" passes and is trimmed to "plain reason"; "line
      // one\nline two" is refused and leaves the status alone.
      const std::size_t line_end = rest.find_first_of("\r\n");
      // Only a body of one line: a longer text is a page, not a message.
      if (line_end == std::string_view::npos || rest.find_first_not_of(" \t\r\n", line_end) == std::string_view::npos) {
        cause = first_line(rest);
      }
    }
  }
  return status_with_cause(status, cause);
}

// The comparison is exact: with 404, "Not Found" is dropped but "not found" is kept, giving "404
// Not Found: not found".
std::string status_with_cause(std::uint16_t status, std::optional<std::string> cause) {
  std::string text = status_display_text(status);
  // A message that only repeats the status ("Not Found", "404 Not Found") adds nothing.
  if (cause && (*cause == text || *cause == status_reason_phrase(status))) cause.reset();
  return with_cause(std::move(text), cause);
}

std::string response_error_message(std::uint16_t status, const BodyText& body, ErrorBodyForm form) {
  // Bytes that are not UTF-8 count as an empty body.
  std::string_view text = is_valid_utf8(body.bytes) ? std::string_view(body.bytes) : std::string_view();
  std::string message;
  auto value = xjson::parse(text, xjson::DuplicateKeys::Keep);
  // Kept apart from `message` because an empty message is a valid result: {"error":{"message":""}}
  // gives "" and not the status.
  bool decoded = false;
  if (value) {
    if (form == ErrorBodyForm::ResponseError) {
      if (auto r = xjson::decode<ResponseError>(*value)) message = r->message().str(), decoded = true;
    } else {
      if (auto r = xjson::decode<ResponseStringError>(*value)) message = r->message().str(), decoded = true;
    }
  }
  // With 401 and the ResponseError form, {"error":"text"} ends here as "401 Unauthorized: text".
  // Plain text is not used as a cause on this path, so "not json" gives only the status.
  if (!decoded) message = status_with_cause(status, server_error_message(text));
  XLOG_ERROR(kTarget, "response_error=" + response_error_debug_form(form, message) + ", body=" + error_body_log_text(text));
  return message;
}

std::string error_body_log_text(std::string_view body) {
  // A body of exactly the limit is logged whole, with no ellipsis or count.
  if (body.size() <= kErrorBodyLogLimit) return std::string(body);
  std::string out(body.substr(0, xstd::utf8_whole_length(body.substr(0, kErrorBodyLogLimit))));
  // The count is the size of the text passed in, which the read limit may already have cut, and
  // not the length the server sent.
  out += "\u2026 (" + std::to_string(body.size()) + " bytes read)";
  return out;
}

zazi::Future<std::string> response_error_from_body(std::uint16_t status, ByteSource& body, ErrorBodyForm form) {
  // `body` is a reference and must outlive the future. A read failure is not returned as such: the
  // bytes received before it are still tried as an error message.
  BodyText text = co_await read_body(body, kErrorBodyLimit);
  co_return response_error_message(status, text, form);
}

}  // namespace ai
