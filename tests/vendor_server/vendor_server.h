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
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vendor_server {

class StreamGroup;

struct Reply {
  int status = 200;
  std::string content_type = "text/event-stream";
  // The body in the pieces the server writes; a reply with one piece and chunked == false is sent
  // with a Content-Length instead.
  std::vector<std::string> pieces;
  bool chunked = true;
  std::chrono::milliseconds pause{2};  // between pieces
  // Piece k goes out at k pauses after the first, however long the sleeps and writes took, so the
  // rate holds on a loaded machine (else each pause follows the write before it).
  bool keep_rate = false;
  // Streams sent together with others (chunked replies only); none: on its own.
  std::shared_ptr<StreamGroup> group;

  std::string body() const;
};

// Streams that are sent together: each reply of the group waits until all `size` of its requests
// have arrived, then the replies write their pieces in turns (piece k of every stream, in the
// order the requests came, before piece k + 1 of any), so a client holds them all open at once and
// meets their pieces interleaved. A paced group writes a round of pieces only when the test
// releases it, so the test can look at what the client made of each round.
class StreamGroup {
 public:
  explicit StreamGroup(std::size_t size, bool paced = false);
  StreamGroup(const StreamGroup&) = delete;
  StreamGroup& operator=(const StreamGroup&) = delete;

  // Requests of the group that have arrived.
  std::size_t joined() const;
  // Rounds every stream still sending has written in full.
  std::size_t rounds_written() const;
  // Paced groups: one more round may go out; release_all lets the rest go.
  void release_round();
  void release_all();
  // The streams stop where they are and their connections are dropped (the server's end).
  void abandon();

  // For the server: the stream's place in the group, once all have arrived (nothing when the group
  // was abandoned or did not fill within `patience`).
  std::optional<std::size_t> join(std::chrono::milliseconds patience);
  // Waits for the turn to write piece `piece` of stream `index`; false when abandoned.
  bool wait_turn(std::size_t index, std::size_t piece);
  // The piece is written; the next stream's turn.
  void written(std::size_t index);
  // The stream has ended (sent all, or its client went away): its turns are skipped.
  void ended(std::size_t index);

 private:
  bool my_turn(std::size_t index, std::size_t piece) const;
  void advance();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  const std::size_t size_;
  const bool paced_;
  std::size_t joined_ = 0;
  std::size_t slot_ = 0;  // round * size + index of the stream whose turn it is
  std::size_t allowed_rounds_ = 0;
  std::vector<bool> ended_;
  bool abandoned_ = false;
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
  // As route_when, tried before the body routes added so far (a test's own reply over a fixture's).
  void route_first_when(std::string method, std::string path, BodyTest test, Reply reply);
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
