#include "ai/provider/xresponse/response_error.h"

#include "ai/debug_text.h"
#include "xlog/log.h"
#include "xstd/str.h"
#include "xstd/utf8.h"

namespace ai {

namespace {
constexpr std::string_view kTarget = "ai::provider::xresponse::response_error::response_error_from_http_response";
}

tl::expected<ResponseError, xjson::Error> ResponseError::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseError");
  ResponseError e;
  e.error = r.required<Error>("error");
  return r.finish(std::move(e));
}

tl::expected<ResponseStringError, xjson::Error> ResponseStringError::decode_json(const xjson::Value& v) {
  xjson::ObjectReader r(v, "struct ResponseStringError");
  ResponseStringError e;
  e.error = r.required<xstd::SharedString>("error");
  return r.finish(std::move(e));
}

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
    append_debug_quoted(out, message);
    out += " } }";
  } else {
    out = "ResponseStringError { error: ";
    append_debug_quoted(out, message);
    out += " }";
  }
  return out;
}

std::string response_error_message(std::uint16_t status, const BodyText& body, ErrorBodyForm form) {
  // Bytes that are not UTF-8 count as an empty body.
  std::string_view text = is_valid_utf8(body.bytes) ? std::string_view(body.bytes) : std::string_view();
  std::string message;
  auto value = xjson::parse(text, xjson::DuplicateKeys::Keep);
  bool decoded = false;
  if (value) {
    if (form == ErrorBodyForm::ResponseError) {
      if (auto r = xjson::decode<ResponseError>(*value)) message = r->message().str(), decoded = true;
    } else {
      if (auto r = xjson::decode<ResponseStringError>(*value)) message = r->message().str(), decoded = true;
    }
  }
  if (!decoded) message = status_display_text(status);
  XLOG_ERROR(kTarget, "response_error=" + response_error_debug_form(form, message) + ", body=" + error_body_log_text(text));
  return message;
}

std::string error_body_log_text(std::string_view body) {
  if (body.size() <= kErrorBodyLogLimit) return std::string(body);
  std::string out(body.substr(0, xstd::utf8_whole_length(body.substr(0, kErrorBodyLogLimit))));
  out += "\u2026 (" + std::to_string(body.size()) + " bytes read)";
  return out;
}

zazi::Future<std::string> response_error_from_body(std::uint16_t status, ByteSource& body, ErrorBodyForm form) {
  BodyText text = co_await read_body(body, kErrorBodyLimit);
  co_return response_error_message(status, text, form);
}

}  // namespace ai
