#pragma once
// HttpClient: the application's one HTTP interface, shared (std::shared_ptr) and used from any
// thread at once. Implementations provide send(); http_client_get, http_client_post_json and
// send_request are shared and end in send().
//
//   auto response = co_await client->http_client_get(url, AsyncBody::empty(), /*follow*/ true);
//   if (!response) ... response.error().message() ...
//   auto text = co_await read_to_end(std::move(response->body));
//
// Status codes are not errors: a 404 comes back as a Response with status 404.
// Error texts never carry a URL's query string (an API key may travel there).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "http_client/async_body.h"
#include "zazi/future/error.h"
#include "zazi/future/future.h"

namespace http_client {

// How many redirects a request follows; carried as a request extension.
struct RedirectRule {
  enum class Tag : std::uint32_t { Never = 0, Count = 1, Always = 2 };
  Tag tag = Tag::Never;
  std::uint32_t count = 0;

  static RedirectRule never() { return {Tag::Never, 0}; }
  static RedirectRule limit(std::uint32_t n) { return {Tag::Count, n}; }
  static RedirectRule always() { return {Tag::Always, 0}; }
  friend bool operator==(const RedirectRule&, const RedirectRule&) = default;
};

struct Extensions {
  // Absent: the client's default (10 redirects).
  std::optional<RedirectRule> redirect_rule;
  // A body read as it arrives (server-sent events): it may take as long as it likes as long as
  // bytes keep coming; otherwise the whole exchange is bounded by the client's time limit.
  bool streamed_response = false;
  // When set, a connection is made only to an address (numeric text) it accepts: checked when the
  // socket is opened, for the first hop and every redirect, on a connection of its own, so a name
  // that resolves one way for a check and another way for the connection cannot get past it.
  std::function<bool(const std::string& address)> allow_peer_address;
};

enum class Version : std::uint8_t { Http10, Http11, Http2, Http3 };

// Ordered; names compare without regard to case.
using Headers = std::vector<std::pair<std::string, std::string>>;
// The first value of `name`, if any.
std::optional<std::string_view> header_value(const Headers& headers, std::string_view name);
std::size_t header_count(const Headers& headers, std::string_view name);
// A value may hold no control character but tab: a CR or LF would start a header of its own.
bool is_valid_header_value(std::string_view value) noexcept;
// Every name is a token and every value valid; else "invalid HTTP header name" or
// "invalid HTTP header value for <name>". Clients call it before anything is sent.
tl::expected<void, Error> check_headers(const Headers& headers);

struct Request {
  std::string method = "GET";
  std::string uri;
  Version version = Version::Http11;
  Headers headers;
  Extensions extensions;
  AsyncBody body;

  // Checks the URI text; the error is the URI parser's description.
  static tl::expected<Request, Error> build(std::string method, std::string_view uri);
};

struct Response {
  std::uint16_t status = 200;
  Version version = Version::Http11;
  Headers headers;
  AsyncBody body;
};

using ResponseResult = tl::expected<Response, Error>;
using ResponseFuture = zazi::Future<ResponseResult>;

// A URL for error texts and logs: without its query string and fragment.
std::string redact_url(std::string_view url);

// A future that fails with `error` on its first poll.
ResponseFuture failed_response(Error error);

class HttpClient {
 public:
  virtual ~HttpClient() = default;

  virtual std::string_view type_name() const = 0;
  virtual const std::string* configured_header_value() const { return nullptr; }
  virtual ResponseFuture send(Request request) const = 0;
  virtual const std::string* configured_uri() const { return nullptr; }

  // GET with the body; follow_redirects stores RedirectRule always, else never. An invalid URI
  // releases the body at once and gives a future failing with the parser's error.
  ResponseFuture http_client_get(std::string_view uri, AsyncBody body, bool follow_redirects) const;
  // POST with "Content-Type: application/json" and no redirect rule.
  ResponseFuture http_client_post_json(std::string_view uri, AsyncBody body) const;
  ResponseFuture send_request(Request request) const { return send(std::move(request)); }
};

}  // namespace http_client
