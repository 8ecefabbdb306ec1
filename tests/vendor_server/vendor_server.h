#pragma once
// A loopback HTTP server that stands in for a model vendor in tests: each route replays a recorded
// reply (status, content type, body sent in the recorded pieces with a pause between them, so the
// client meets lines split across reads), and every request that arrives is kept for inspection.
//
//   vendor_server::VendorServer server;
//   server.route("POST", "/v1/chat/completions", vendor_server::load_transcript("open_ai_chat.sse"));
//   ... point the provider's API base at server.base_url() ...
//   EXPECT_EQ(server.requests().at(0).body, expected_body);
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vendor_server {

struct Reply {
  int status = 200;
  std::string content_type = "text/event-stream";
  // The body in the pieces the server writes; a reply with one piece and chunked == false is sent
  // with a Content-Length instead.
  std::vector<std::string> pieces;
  bool chunked = true;
  std::chrono::milliseconds pause{2};  // between pieces

  std::string body() const;
};

struct RecordedRequest {
  std::string method;
  std::string target;  // the path with its query
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;

  // The first value of a header, compared without regard to case; empty when absent.
  std::string header(std::string_view name) const;
  bool has_header(std::string_view name) const;
};

// A transcript file of tests/fixtures/vendors/:
//   status <code>            (default 200)
//   content-type <text>      (default text/event-stream)
//   line-end crlf            (every "\n" of the body is sent as "\r\n")
//   split <n>                (the body is cut into pieces of n bytes)
//   whole                    (one piece with a Content-Length)
//   pause <ms>               (the time between pieces, default 2)
//   ====                     (the body follows, byte for byte)
// In the body, the text "<<piece>>" ends the current piece wherever it stands; it is not sent.
// Lines before "====" starting with "#" are comments.
Reply parse_transcript(std::string_view text);
// Reads tests/fixtures/vendors/<name>.
Reply load_transcript(std::string_view name);
std::string fixture_path(std::string_view name);

class VendorServer {
 public:
  // Listens on 127.0.0.1 on a free port; serves until destroyed.
  VendorServer();
  ~VendorServer();
  VendorServer(const VendorServer&) = delete;
  VendorServer& operator=(const VendorServer&) = delete;

  // "http://127.0.0.1:<port>"
  std::string base_url() const;
  int port() const;

  // The reply for a method and a path (the query is not part of the match). A request without a
  // route gets 404 with the body "404 Not Found".
  void route(std::string method, std::string path, Reply reply);
  // A reply chosen by the request's body: for a method and path, the first such route (in the
  // order they were added) whose test passes answers; when none passes, the plain route does.
  using BodyTest = std::function<bool(std::string_view body)>;
  void route_when(std::string method, std::string path, BodyTest test, Reply reply);
  std::vector<RecordedRequest> requests() const;
  void clear_requests();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The body is a JSON object whose top-level "model" is exactly `model`.
VendorServer::BodyTest body_model_is(std::string model);
// The body holds `text`, byte for byte (a JSON string's escapes are not undone).
VendorServer::BodyTest body_contains(std::string text);

}  // namespace vendor_server
