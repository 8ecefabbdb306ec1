/*
 * Checks and builds requests before they are sent, and looks up headers by name. Request::build
 * checks the method and the URL but not the headers, which are added afterwards; check_headers is
 * a separate step for them. The GET and POST helpers build a request, attach the body and pass it
 * to send. If the build fails they answer with a failed response, so callers handle one kind of
 * result.
 */
#include "http_client/http_client.h"
#include "http_client/request_method.h"

#include <array>
#include <cctype>
#include <string_view>

#include <curl/curl.h>

namespace http_client {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // std::tolower is undefined for negative values other than EOF, so a char that may be signed
    // is cast first.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> header_value(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // The first match wins when a name is repeated; header_count shows whether there are more. The
    // view points into `headers` and lasts only as long as that value does.
    if (same_name(key, name)) return std::string_view(value);
  }
  return std::nullopt;
}

std::size_t header_count(const Headers& headers, std::string_view name) {
  std::size_t n = 0;
  for (const auto& header : headers) n += same_name(header.first, name) ? 1 : 0;
  return n;
}

bool is_valid_header_value(std::string_view value) noexcept {
  for (char c : value) {
    auto b = static_cast<unsigned char>(c);
    // Carriage return and line feed fall under the first test, so a value cannot end its line and
    // begin another header. Bytes from 0x80 up pass, which needs the unsigned cast: as negative
    // chars they would count as below 0x20.
    if ((b < 0x20 && b != '\t') || b == 0x7f) return false;
  }
  return true;
}

namespace {

// The token characters of HTTP (letters, digits and "!#$%&'*+-.^_`|~"), looked up by byte: every
// request's method and header names go through it.
constexpr std::array<bool, 256> make_token_chars() {
  std::array<bool, 256> table{};
  for (int c = 'a'; c <= 'z'; ++c) table[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = true;
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kTokenChars = make_token_chars();

bool is_token_char(unsigned char c) { return kTokenChars[c]; }

bool is_token(std::string_view text) {
  // Starting from the emptiness test makes an empty method or header name invalid.
  bool ok = !text.empty();
  for (char c : text) ok = ok && is_token_char(static_cast<unsigned char>(c));
  return ok;
}

}  // namespace

tl::expected<void, Error> check_method(std::string_view method) {
  if (!is_token(method)) return tl::unexpected(Error("invalid HTTP method"));
  return {};
}

tl::expected<void, Error> check_headers(const Headers& headers) {
  for (const auto& [name, value] : headers) {
    if (!is_token(name)) return tl::unexpected(Error("invalid HTTP header name"));
    // The message names the header but leaves out its value.
    if (!is_valid_header_value(value)) return tl::unexpected(Error("invalid HTTP header value for " + name));
  }
  return {};
}

tl::expected<Request, Error> Request::build(std::string method, std::string_view uri) {
  if (auto checked = check_method(method); !checked) return tl::unexpected(std::move(checked.error()));
  std::string text(uri);
  // Requests go to the same few URLs again and again; the check gives the same answer for the same
  // text, so the last one that passed on this thread is not parsed again.
  thread_local std::string last_valid;
  // last_valid starts out empty, so without the first test an empty URI would match it and skip
  // the check.
  if (text.empty() || text != last_valid) {
    CURLU* parsed = curl_url();
    if (parsed == nullptr) return tl::unexpected(Error("invalid URI: out of memory"));
    // The flag accepts schemes that curl cannot transfer itself; only the syntax is judged here.
    CURLUcode code = curl_url_set(parsed, CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME);
    char* host = nullptr;
    // Asking for the host makes a URL without one fail. On failure host stays null, which
    // curl_free accepts.
    if (code == CURLUE_OK) code = curl_url_get(parsed, CURLUPART_HOST, &host, 0);
    curl_free(host);
    curl_url_cleanup(parsed);
    if (code != CURLUE_OK) return tl::unexpected(Error(std::string("invalid URI: ") + curl_url_strerror(code)));
    last_valid = text;
  }
  Request request;
  request.method = std::move(method);
  request.uri = std::move(text);
  return request;
}

std::string redact_url(std::string_view url) {
  std::size_t cut = url.find_first_of("?#");
  // With no "?" or "#" the cut is npos and the whole text is kept; "host/p?k=1#x" becomes
  // "host/p".
  return std::string(url.substr(0, cut));
}

ResponseFuture HttpClient::http_client_get(std::string_view uri, AsyncBody body, bool follow_redirects) const {
  auto request = Request::build("GET", uri);
  if (!request) {
    { AsyncBody released = std::move(body); }
    // The scope above destroys the body first, so whatever its reader holds is released before the
    // caller gets the failed response.
    return failed_response(std::move(request.error()));
  }
  // The redirect rule is set on this one request, so calls on the same client can differ.
  request->extensions.redirect_rule = follow_redirects ? RedirectRule::always() : RedirectRule::never();
  request->body = std::move(body);
  return send(std::move(*request));
}

ResponseFuture HttpClient::http_client_post_json(std::string_view uri, AsyncBody body) const {
  auto request = Request::build("POST", uri);
  if (!request) {
    { AsyncBody released = std::move(body); }
    return failed_response(std::move(request.error()));
  }
  request->headers.emplace_back("Content-Type", "application/json");
  request->body = std::move(body);
  return send(std::move(*request));
}

}  // namespace http_client
