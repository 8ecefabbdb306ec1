#include "network_http_client/network_http_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "http_client/io_wait.h"
#include "network_http_client/test_server.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/child_environment.h"
#include "xstd/mapped_allocator.h"
#include "xstd/text.h"
#include "xstd/thread_heaps.h"

namespace network_http_client {
namespace {

using namespace std::chrono_literals;
using http_client::AsyncBody;
using http_client::RedirectRule;
using http_client::Request;
using testing::LoopbackServer;
using testing::RawServer;
using xruntime::testing::block_on;

std::string body_text(http_client::Response& response) {
  auto text = block_on(http_client::read_to_end(std::move(response.body)));
  EXPECT_TRUE(text.has_value()) << text.error().message();
  return text.value_or("");
}

// The two reads of a body: copying into a buffer of `step` bytes, or borrowing and consuming at most
// `step` bytes of each view (the rest of a view is lent again).
enum class Read { Copying, Borrowing };

zazi::Future<tl::expected<std::string, http_client::Error>> read_all(AsyncBody body, Read read, std::size_t step = 8192) {
  std::string out;
  std::vector<char> buffer(read == Read::Copying ? step : 0);
  for (;;) {
    if (read == Read::Copying) {
      auto leaf = http_client::read_some(body, std::span<char>(buffer.data(), buffer.size()));
      tl::expected<std::size_t, http_client::Error> n = co_await leaf;
      if (!n) co_return tl::unexpected(std::move(n.error()));
      if (*n == 0) co_return out;
      out.append(buffer.data(), *n);
      continue;
    }
    AsyncBody* target = &body;
    auto leaf = zazi::poll_fn([target](const zazi::Waker& waker) { return target->poll_borrow(waker); });
    tl::expected<std::span<const char>, http_client::Error> view = co_await leaf;
    if (!view) co_return tl::unexpected(std::move(view.error()));
    if (view->empty()) co_return out;
    std::size_t n = std::min(step, view->size());
    out.append(view->data(), n);
    body.consume(n);
  }
}

// One borrowing poll, awaited.
zazi::Future<tl::expected<std::span<const char>, http_client::Error>> borrow_once(AsyncBody* body) {
  auto leaf = zazi::poll_fn([body](const zazi::Waker& waker) { return body->poll_borrow(waker); });
  tl::expected<std::span<const char>, http_client::Error> view = co_await leaf;
  co_return view;
}
tl::expected<std::span<const char>, http_client::Error> borrow(AsyncBody& body) { return block_on(borrow_once(&body)); }

// The large bodies of these tests: byte i is i % 251, so a byte out of place shows.
char pattern_at(std::size_t i) { return static_cast<char>(i % 251); }
// `length` bytes of the pattern from offset `from`.
std::string pattern_piece(std::size_t from, std::size_t length) {
  std::string piece(length, '\0');
  for (std::size_t i = 0; i < length; ++i) piece[i] = pattern_at(from + i);
  return piece;
}
// How many bytes of `text`, which starts at offset `from` of the body, are not the pattern's.
std::size_t off_pattern(std::string_view text, std::size_t from = 0) {
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < text.size(); ++i) wrong += text[i] != pattern_at(from + i);
  return wrong;
}
// A RawServer's whole reply: the head and `size` bytes of the pattern, sent in one write.
std::string pattern_reply(std::size_t size) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(size) + "\r\nConnection: close\r\n\r\n" +
         pattern_piece(0, size);
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// Every case runs three ways: the polling thread never waits on sockets (the transfer thread runs
// everything); it may wait as long as a runtime worker (quick answers on the polling thread, slow
// ones handed over); it may wait a second (the polling thread runs through stalls and time limits).
template <class Base>
class ClientFixture : public Base {
 protected:
  void SetUp() override {
    auto& s = server.server();
    s.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Echo-Agent", req.get_header_value("User-Agent"));
      res.set_header("X-Had-Encoding", req.has_header("Accept-Encoding") ? "yes" : "no");
      res.set_content("hello world", "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("X-Content-Types", std::to_string(req.get_header_value_count("Content-Type")) + ":" +
                                            req.get_header_value("Content-Type"));
      res.set_header("X-Transfer-Encoding", req.get_header_value("Transfer-Encoding"));
      res.set_content(req.body, "application/octet-stream");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("<html>not here</html>", "text/html");
    });
    // /hop/<n>: n more redirects, then the text "end".
    s.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      int n = std::stoi(req.matches[1]);
      if (n == 0) {
        res.set_content("end", "text/plain");
      } else {
        res.set_redirect("/hop/" + std::to_string(n - 1));
      }
    });
    s.Get("/injected", [this](const httplib::Request&, httplib::Response& res) {
      reached_injected = true;
      res.set_content("reached", "text/plain");
    });
    // Chunked body: "one", then waits for the test's go-ahead, then "two" and "three".
    s.Get("/chunks", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        sink.write("one", 3);
        std::unique_lock lock(mutex);
        go_ahead.wait_for(lock, 5s, [&] { return released; });
        lock.unlock();
        sink.write("two", 3);
        sink.write("three", 5);
        sink.done();
        return true;
      });
    });
    // Trickles a byte every 50 ms, 12 times.
    s.Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 12; ++i) {
          std::this_thread::sleep_for(50ms);
          if (!sink.write("x", 1)) return false;
        }
        sink.done();
        return true;
      });
    });
    // One chunk, then silence until the client goes away (recorded).
    s.Get("/stall-body", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        sink.write("first", 5);
        for (int i = 0; i < 500 && sink.is_writable(); ++i) {
          std::this_thread::sleep_for(10ms);
          sink.write("", 0);
        }
        client_gone = !sink.is_writable();
        return false;
      });
    });
    // 16 MiB of a repeating pattern, more than the client buffers before it pauses the transfer.
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(16 << 20, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
        std::string block = pattern_piece(offset, std::min<size_t>(length, 65536));
        return sink.write(block.data(), block.size());
      });
    });
    // /big whose body waits, after the head, until the test opens the gate once more.
    s.Get("/held-big", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          std::unique_lock lock(mutex);
          int mine = ++big_gates_asked;
          go_ahead.wait_for(lock, 10s, [&] { return big_gates_open >= mine; });
        }
        constexpr size_t kSize = 16 << 20;
        if (offset >= kSize) {
          sink.done();
          return true;
        }
        std::string block = pattern_piece(offset, std::min<size_t>(kSize - offset, 65536));
        return sink.write(block.data(), block.size());
      });
    });
    // Sends its head, then holds the body "held back" until the test lets it go.
    s.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
        std::unique_lock lock(mutex);
        go_ahead.wait_for(lock, 10s, [&] { return held_released; });
        lock.unlock();
        sink.write("held back", 9);
        sink.done();
        return true;
      });
    });
    // The client's port: which connection the request came on.
    s.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    // /late/<ms>: answers that many milliseconds late.
    s.Get(R"(/late/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(req.matches[1])));
      res.set_content("late", "text/plain");
    });
    server.start();
  }

  void release_held() {
    {
      std::lock_guard lock(mutex);
      held_released = true;
    }
    go_ahead.notify_all();
  }

  void open_big_gate(int count = 1) {
    {
      std::lock_guard lock(mutex);
      big_gates_open += count;
    }
    go_ahead.notify_all();
  }

  // With the calling thread not waiting on sockets: a /held-big body whose reader waited for it
  // once (so the transfer thread runs the transfer to its end), its gate then opened.
  http_client::ResponseResult held_big_waited_for(Read read) {
    auto response = get(client, "/held-big", RedirectRule::never(), true);
    if (!response) return response;
    char byte;
    bool pending = read == Read::Copying ? !response->body.poll_read(zazi::Waker(), std::span<char>(&byte, 1)).has_value()
                                         : !response->body.poll_borrow(zazi::Waker()).has_value();
    EXPECT_TRUE(pending) << "the body came before its gate opened";
    open_big_gate();
    return response;
  }

  void release_chunks() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    go_ahead.notify_all();
  }
  void TearDown() override {
    release_chunks();
    release_held();
    open_big_gate(1000);
    client.reset();  // closes its pooled connections, so the server need not wait them out
    server.stop();
  }

  http_client::ResponseResult get(const std::shared_ptr<NetworkHttpClient>& client, const std::string& path,
                                  std::optional<RedirectRule> rule, bool streamed = false) {
    auto request = Request::build("GET", server.url(path));
    EXPECT_TRUE(request.has_value());
    request->extensions.redirect_rule = rule;
    request->extensions.streamed_response = streamed;
    return block_on(client->send(std::move(*request)));
  }

  LoopbackServer server;
  std::shared_ptr<NetworkHttpClient> client = NetworkHttpClient::create();
  std::mutex mutex;
  std::condition_variable go_ahead;
  bool released = false;
  bool held_released = false;
  int big_gates_asked = 0;
  int big_gates_open = 0;
  std::atomic<bool> client_gone{false};
  std::atomic<bool> reached_injected{false};
};

class NetworkClient : public ClientFixture<::testing::TestWithParam<std::chrono::microseconds>> {
 protected:
  void SetUp() override {
    io_wait.emplace(GetParam());
    ClientFixture::SetUp();
  }
  void TearDown() override {
    ClientFixture::TearDown();
    io_wait.reset();
  }
  std::optional<http_client::ScopedIoWait> io_wait;
};

class NetworkClientDriving : public ClientFixture<::testing::Test> {};

TEST_P(NetworkClient, GetReturnsStatusHeadersAndBody) {
  auto response = block_on(client->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(http_client::header_value(response->headers, "content-type"), std::optional<std::string_view>("text/plain"));
  EXPECT_EQ(http_client::header_value(response->headers, "X-Had-Encoding"), std::optional<std::string_view>("no"));
  EXPECT_EQ(http_client::header_value(response->headers, "X-Echo-Agent"), std::optional<std::string_view>(kDefaultUserAgent));
  EXPECT_EQ(kDefaultUserAgent.size(), 111u);
  EXPECT_EQ(body_text(*response), "hello world");
  EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
}

TEST_P(NetworkClient, OwnUserAgentIsKept) {
  auto request = Request::build("GET", server.url("/hello"));
  request->headers.emplace_back("User-Agent", "tovana-test/1");
  auto response = block_on(client->send(std::move(*request)));
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(http_client::header_value(response->headers, "X-Echo-Agent"), std::optional<std::string_view>("tovana-test/1"));
}

// A CR or LF in a header would let whoever chose the value add headers or a request of their own.
TEST_P(NetworkClient, HeadersThatCouldSplitTheRequestAreRefusedBeforeSending) {
  struct Case {
    std::string name;
    std::string value;
    std::string error;
  } cases[] = {
      {"X-Key", "abc\r\nX-Admin: 1", "invalid HTTP header value for X-Key"},
      {"X-Key", "abc\nGET /other", "invalid HTTP header value for X-Key"},
      {"X-Key", std::string("a\0b", 3), "invalid HTTP header value for X-Key"},
      {"X-Bad\r\nName", "v", "invalid HTTP header name"},
      {"X Key", "v", "invalid HTTP header name"},
      {"", "v", "invalid HTTP header name"},
  };
  for (const auto& c : cases) {
    auto request = Request::build("GET", server.url("/injected"));
    ASSERT_TRUE(request.has_value());
    request->headers.emplace_back(c.name, c.value);
    auto response = block_on(client->send(std::move(*request)));
    ASSERT_FALSE(response.has_value()) << c.name;
    EXPECT_EQ(response.error().message(), c.error);
  }
  EXPECT_FALSE(reached_injected.load());
  // A tab inside a value is allowed.
  auto request = Request::build("GET", server.url("/injected"));
  request->headers.emplace_back("X-Key", "a\tb");
  auto response = block_on(client->send(std::move(*request)));
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_TRUE(reached_injected.load());
}

// A method set on the request after it was built is checked again before anything is sent.
TEST_P(NetworkClient, AMethodThatIsNoTokenIsRefusedBeforeSending) {
  for (std::string method : {"GET /injected HTTP/1.1\r\nHost: x\r\n\r\nGET", "GET\n", "GE T"}) {
    auto request = Request::build("GET", server.url("/other"));
    ASSERT_TRUE(request.has_value());
    request->method = method;
    auto response = block_on(client->send(std::move(*request)));
    ASSERT_FALSE(response.has_value()) << method;
    EXPECT_EQ(response.error().message(), "invalid HTTP method");
  }
  EXPECT_FALSE(reached_injected.load());
}

TEST_P(NetworkClient, PostJsonSendsTheWholeBufferWithOneContentType) {
  AsyncBody body = AsyncBody::from_bytes(std::string(R"({"model":"m","stream":true})"));
  char skip[5];
  ASSERT_TRUE(body.poll_read(zazi::Waker(), std::span<char>(skip, sizeof skip)).has_value());  // partly read already
  auto response = block_on(client->http_client_post_json(server.url("/echo"), std::move(body)));
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(http_client::header_value(response->headers, "X-Content-Types"), std::optional<std::string_view>("1:application/json"));
  EXPECT_EQ(body_text(*response), R"({"model":"m","stream":true})");
}

// The client reuses the handles of ended exchanges: nothing of one request (method, body, no-body
// flag, user agent, redirect rule) may carry over into the next.
TEST_P(NetworkClient, RequestsInARowGoOutEachAsAsked) {
  struct Case {
    std::string method;
    std::string path;
    std::string body;       // sent as JSON when not empty
    std::string agent;      // a User-Agent of the request's own, or none
    int status;
    std::optional<std::string> reply;  // the body, when it is ours to check
    std::string echoed_agent;          // what /hello saw, or nothing to check
    bool no_redirects = false;
  } cases[] = {
      {"GET", "/hop/1", "", "", 200, "end", ""},
      {"GET", "/hop/1", "", "", 302, std::nullopt, "", true},
      {"GET", "/hop/1", "", "", 200, "end", ""},
      {"GET", "/hello", "", "", 200, "hello world", std::string(kDefaultUserAgent), true},
      {"POST", "/echo", R"({"a":1})", "", 200, R"({"a":1})", ""},
      {"GET", "/hello", "", "", 200, "hello world", std::string(kDefaultUserAgent)},
      {"HEAD", "/hello", "", "", 200, "", ""},
      {"GET", "/hello", "", "tovana-test/2", 200, "hello world", "tovana-test/2"},
      {"GET", "/hello", "", "", 200, "hello world", std::string(kDefaultUserAgent)},
      {"POST", "/hello", R"({"b":2})", "", 404, std::nullopt, ""},
      {"GET", "/missing", "", "", 404, "<html>not here</html>", ""},
      {"GET", "/hello", "", "", 200, "hello world", std::string(kDefaultUserAgent)},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "request " << index++ << ": " << c.method << " " << c.path);
    auto request = Request::build(c.method, server.url(c.path));
    ASSERT_TRUE(request.has_value());
    if (c.no_redirects) request->extensions.redirect_rule = RedirectRule::never();
    if (!c.body.empty()) {
      request->headers.emplace_back("Content-Type", "application/json");
      request->body = AsyncBody::from_bytes(c.body);
    }
    if (!c.agent.empty()) request->headers.emplace_back("User-Agent", c.agent);
    auto response = block_on(client->send(std::move(*request)));
    ASSERT_TRUE(response.has_value()) << response.error().message();
    EXPECT_EQ(response->status, c.status);
    if (!c.echoed_agent.empty()) {
      EXPECT_EQ(http_client::header_value(response->headers, "X-Echo-Agent"), std::optional<std::string_view>(c.echoed_agent));
    }
    std::string text = body_text(*response);
    if (c.reply) {
      EXPECT_EQ(text, *c.reply);
    }
  }
}

// The values of a request's User-Agent lines as a server received them (any case of the name).
std::vector<std::string> user_agents(const std::string& request) {
  std::vector<std::string> agents;
  std::size_t at = 0;
  while (at < request.size()) {
    std::size_t end = request.find("\r\n", at);
    if (end == std::string::npos) end = request.size();
    std::string_view line(request.data() + at, end - at);
    constexpr std::string_view kName = "user-agent:";
    if (line.size() >= kName.size() && xstd::equals_ignore_ascii_case(line.substr(0, kName.size()), kName)) {
      std::string_view value = line.substr(kName.size());
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      agents.emplace_back(value);
    }
    at = end + 2;
  }
  return agents;
}

TEST_P(NetworkClient, EveryRequestCarriesOneUserAgentTheDefaultOrItsOwn) {
  struct Case {
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string agent;  // what the server is to see
  };
  const std::string fallback(kDefaultUserAgent);
  const Case cases[] = {
      {"GET", {}, "", fallback},
      {"GET", {{"X-Other", "1"}}, "", fallback},
      {"GET", {{"user-agent", "tovana-test/3"}}, "", "tovana-test/3"},
      {"POST", {{"Content-Type", "application/json"}}, "{}", fallback},
      {"HEAD", {}, "", fallback},
      {"GET", {}, "", fallback},
  };
  // Twice through: the handles of each kind of request serve the next ones.
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "round " << round << ": " << c.method << " with " << c.headers.size()
                                        << " headers");
      RawServer peer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      auto request = Request::build(c.method, peer.url("/agent"));
      ASSERT_TRUE(request.has_value());
      request->headers = c.headers;
      if (!c.body.empty()) request->body = AsyncBody::from_bytes(c.body);
      auto response = block_on(client->send(std::move(*request)));
      ASSERT_TRUE(response.has_value()) << response.error().message();
      body_text(*response);
      EXPECT_EQ(user_agents(peer.request()), std::vector<std::string>{c.agent}) << peer.request();
    }
  }
}

// An exchange ends for the client with its body, while curl lets go of its handle only during the
// next exchange: a run of them keeps to one connection and to a pair of handles, and none stays
// counted as running; one of another kind in between (a POST, a HEAD, a 404) changes neither.
TEST_P(NetworkClient, ExchangesInARowKeepOneConnectionAndAPairOfHandles) {
  std::set<std::string> ports;
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(::testing::Message() << "request " << i);
    if (i == 8) {
      auto post = block_on(client->http_client_post_json(server.url("/echo"), AsyncBody::from_bytes("{}")));
      ASSERT_TRUE(post.has_value()) << post.error().message();
      EXPECT_EQ(body_text(*post), "{}");
      auto missing = get(client, "/missing", std::nullopt);
      ASSERT_TRUE(missing.has_value()) << missing.error().message();
      EXPECT_EQ(missing->status, 404);
      EXPECT_EQ(body_text(*missing), "<html>not here</html>");
      auto head = Request::build("HEAD", server.url("/hello"));
      ASSERT_TRUE(head.has_value());
      auto headed = block_on(client->send(std::move(*head)));
      ASSERT_TRUE(headed.has_value()) << headed.error().message();
      EXPECT_EQ(body_text(*headed), "");
    }
    auto response = get(client, "/port", std::nullopt);
    ASSERT_TRUE(response.has_value()) << response.error().message();
    EXPECT_EQ(response->status, 200);
    std::string port = body_text(*response);
    EXPECT_FALSE(port.empty());
    ports.insert(port);
    EXPECT_EQ(client->active_transfers(), 0u);
  }
  EXPECT_EQ(ports.size(), 1u);
  EXPECT_LE(client->handles_made(), 2u);
}

// A request body that arrives in pieces, some of them pending first.
class PiecesReader final : public http_client::AsyncRead {
 public:
  explicit PiecesReader(std::vector<std::string> pieces) : pieces_(std::move(pieces)) {}
  http_client::ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) override {
    if (index_ == pieces_.size()) return std::size_t{0};
    if (!pended_) {
      pended_ = true;
      std::thread([waker] {
        std::this_thread::sleep_for(5ms);
        waker.wake();
      }).detach();
      return std::nullopt;
    }
    pended_ = false;
    std::string& piece = pieces_[index_++];
    std::size_t n = std::min(piece.size(), buffer.size());
    std::memcpy(buffer.data(), piece.data(), n);
    return n;
  }

 private:
  std::vector<std::string> pieces_;
  std::size_t index_ = 0;
  bool pended_ = false;
};

TEST_P(NetworkClient, ReaderBodyIsStreamedChunked) {
  auto request = Request::build("POST", server.url("/echo"));
  request->headers.emplace_back("Content-Type", "text/plain");
  request->body = AsyncBody::from_reader(std::make_unique<PiecesReader>(std::vector<std::string>{"alpha-", "beta-", "gamma"}));
  auto response = block_on(client->send(std::move(*request)));
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(http_client::header_value(response->headers, "X-Transfer-Encoding"), std::optional<std::string_view>("chunked"));
  EXPECT_EQ(body_text(*response), "alpha-beta-gamma");
}

TEST_P(NetworkClient, NotFoundWithAnHtmlBodyIsAResponse) {
  auto response = block_on(client->http_client_get(server.url("/missing"), AsyncBody::empty(), true));
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->status, 404);
  EXPECT_EQ(body_text(*response), "<html>not here</html>");
}

TEST_P(NetworkClient, ChunkedBodyArrivesAsItIsSent) {
  auto response = get(client, "/chunks", RedirectRule::never(), true);
  ASSERT_TRUE(response.has_value());
  char buffer[64];
  auto first = block_on(http_client::read_some(response->body, std::span<char>(buffer, sizeof buffer)));
  ASSERT_TRUE(first.has_value());
  // The server holds the rest back until we have seen the first chunk.
  EXPECT_EQ(std::string(buffer, *first), "one");
  release_chunks();
  EXPECT_EQ(body_text(*response), "twothree");
}

TEST_P(NetworkClient, RedirectRules) {
  struct Case {
    std::string path;
    std::optional<RedirectRule> rule;
    int status;  // 0: a request error
    std::string body;
  };
  const std::vector<Case> cases = {
      {"/hop/1", RedirectRule::never(), 302, ""},
      {"/hop/20", RedirectRule::always(), 200, "end"},
      {"/hop/101", RedirectRule::always(), 0, ""},
      {"/hop/5", std::nullopt, 200, "end"},
      {"/hop/11", std::nullopt, 0, ""},
      {"/hop/3", RedirectRule::limit(3), 200, "end"},
      {"/hop/4", RedirectRule::limit(3), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto response = get(client, c.path, c.rule);
    if (c.status == 0) {
      ASSERT_FALSE(response.has_value());
      EXPECT_EQ(response.error().message().rfind("Request error, ", 0), 0u) << response.error().message();
      continue;
    }
    ASSERT_TRUE(response.has_value()) << response.error().message();
    EXPECT_EQ(response->status, c.status);
    if (c.status == 302) {
      EXPECT_EQ(http_client::header_value(response->headers, "Location"), std::optional<std::string_view>("/hop/0"));
    } else {
      EXPECT_EQ(body_text(*response), c.body);
    }
  }
}

// A reused handle keeps the URL it was given (parsed once) while curl follows redirects from it:
// the same URL asked again starts from itself, whatever the rule, not from where it led.
TEST_P(NetworkClient, AUrlAskedAgainAfterItsRedirectsStartsFromItself) {
  struct Case {
    std::optional<RedirectRule> rule;
    int status;  // 0: a request error
  } cases[] = {
      {RedirectRule::always(), 200}, {RedirectRule::limit(1), 0}, {RedirectRule::never(), 302},
      {std::nullopt, 200},           {RedirectRule::limit(2), 200}, {RedirectRule::never(), 302},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "request " << index++);
    auto response = get(client, "/hop/2", c.rule);
    if (c.status == 0) {
      EXPECT_FALSE(response.has_value());
      continue;
    }
    ASSERT_TRUE(response.has_value()) << response.error().message();
    EXPECT_EQ(response->status, c.status);
    if (c.status == 302) {
      EXPECT_EQ(http_client::header_value(response->headers, "Location"), std::optional<std::string_view>("/hop/1"));
    } else {
      EXPECT_EQ(body_text(*response), "end");
    }
  }
}

TEST_P(NetworkClient, ErrorsShowTheUrlWithoutItsQuery) {
  // Nothing listens on port 1.
  auto response = block_on(client->http_client_get("http://127.0.0.1:1/v1/x?key=SECRET-KEY", AsyncBody::empty(), false));
  ASSERT_FALSE(response.has_value());
  const std::string& message = response.error().message();
  // The reason first, said once, then the address.
  EXPECT_EQ(message.rfind("Request error, Couldn't connect to server", 0), 0u) << message;
  EXPECT_EQ(message.find("Couldn't connect to server", 1 + message.find("Couldn't connect to server")), std::string::npos)
      << message;
  EXPECT_NE(message.find(" (http://127.0.0.1:1/v1/x)"), std::string::npos) << message;
  EXPECT_EQ(message.find("SECRET"), std::string::npos) << message;
}

// A loopback port nothing listens on (bound, then let go).
int closed_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  return ntohs(address.sin_port);
}

TEST_P(NetworkClient, EachFailureOnAReusedHandleGivesItsOwnDetail) {
  // The handles of failed and answered exchanges alike serve the next ones: each failure tells
  // its own address (the library's detail), never the one of a failure before it.
  const std::string first = std::to_string(closed_port());
  const std::string second = std::to_string(closed_port());
  struct Case {
    std::string port;  // empty: the test server answers
    bool post;
  };
  const Case cases[] = {{first, false}, {second, false}, {"", false}, {first, false},
                        {"", true},     {second, true},  {first, false}, {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.port.empty() ? "server" : c.port) << (c.post ? " post" : " get"));
    std::string url = !c.port.empty() ? "http://127.0.0.1:" + c.port + "/v1/x" : server.url(c.post ? "/echo" : "/hello");
    auto response = c.post ? block_on(client->http_client_post_json(url, AsyncBody::from_bytes("{}")))
                           : block_on(client->http_client_get(url, AsyncBody::empty(), false));
    if (c.port.empty()) {
      ASSERT_TRUE(response.has_value()) << response.error().message();
      body_text(*response);
      continue;
    }
    ASSERT_FALSE(response.has_value());
    const std::string& message = response.error().message();
    const std::string& other = c.port == first ? second : first;
    EXPECT_NE(message.find("127.0.0.1 port " + c.port), std::string::npos) << message;
    EXPECT_EQ(message.find("port " + other), std::string::npos) << message;
  }
  EXPECT_LE(client->handles_made(), 2u);
}

TEST_P(NetworkClient, StreamedBodyMayOutliveTheTimeLimitWhileBytesKeepComing) {
  Options options;
  options.time_limit = 300ms;
  auto quick = NetworkHttpClient::create(options);
  for (Read read : {Read::Copying, Read::Borrowing}) {
    SCOPED_TRACE(read == Read::Copying ? "copying" : "borrowing");
    // 12 bytes over ~600 ms: fine when streamed, a time-out when read as a whole body.
    auto streamed = get(quick, "/trickle", RedirectRule::never(), true);
    ASSERT_TRUE(streamed.has_value());
    auto all = block_on(read_all(std::move(streamed->body), read));
    ASSERT_TRUE(all.has_value()) << all.error().message();
    EXPECT_EQ(*all, std::string(12, 'x'));

    auto whole = get(quick, "/trickle", RedirectRule::never(), false);
    ASSERT_TRUE(whole.has_value()) << whole.error().message();
    auto text = block_on(read_all(std::move(whole->body), read));
    ASSERT_FALSE(text.has_value());
    EXPECT_NE(text.error().message().find("timed out"), std::string::npos) << text.error().message();
  }
}

TEST_P(NetworkClient, StalledStreamFailsAfterTheLimitWithoutBytes) {
  Options options;
  options.time_limit = 300ms;
  auto quick = NetworkHttpClient::create(options);
  for (Read read : {Read::Copying, Read::Borrowing}) {
    SCOPED_TRACE(read == Read::Copying ? "copying" : "borrowing");
    auto response = get(quick, "/stall-body", RedirectRule::never(), true);
    ASSERT_TRUE(response.has_value());
    auto start = std::chrono::steady_clock::now();
    auto text = block_on(read_all(std::move(response->body), read));
    ASSERT_FALSE(text.has_value());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
    EXPECT_NE(text.error().message().find("no data received"), std::string::npos) << text.error().message();
  }
}

TEST_P(NetworkClient, ServerThatNeverAnswersTimesOutBeforeTheHead) {
  RawServer silent;
  Options options;
  options.time_limit = 300ms;
  auto client = NetworkHttpClient::create(options);
  auto start = std::chrono::steady_clock::now();
  auto response = block_on(client->http_client_get(silent.url("/slow?token=abc"), AsyncBody::empty(), false));
  ASSERT_FALSE(response.has_value());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 250ms);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_NE(response.error().message().find("timed out"), std::string::npos) << response.error().message();
  EXPECT_EQ(response.error().message().find("token=abc"), std::string::npos);
  EXPECT_TRUE(silent.received_request());
}

TEST_P(NetworkClient, DroppingTheSendFutureAbortsTheExchange) {
  RawServer silent;
  auto client = NetworkHttpClient::create();
  {
    auto future = client->http_client_get(silent.url("/wait"), AsyncBody::empty(), false);
    // Dropped unpolled: nothing is sent.
  }
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(silent.received_request());
  {
    auto future = client->http_client_get(silent.url("/wait"), AsyncBody::empty(), false);
    EXPECT_FALSE(future.poll(zazi::Waker()));
    ASSERT_TRUE(eventually([&] { return silent.received_request(); }));
  }
  EXPECT_TRUE(eventually([&] { return silent.client_closed(); }));
  EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
}

TEST_P(NetworkClient, DroppingTheBodyAbortsTheTransfer) {
  auto response = get(client, "/stall-body", RedirectRule::never(), true);
  ASSERT_TRUE(response.has_value());
  char buffer[16];
  auto first = block_on(http_client::read_some(response->body, std::span<char>(buffer, sizeof buffer)));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(std::string(buffer, *first), "first");
  response->body = AsyncBody::empty();
  EXPECT_TRUE(eventually([&] { return client_gone.load(); }));
  EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
}

// Transfers under way together end in another order than they started, the one started between
// the others first: each of the others still ends, whole.
TEST_P(NetworkClient, TransfersEndingOutOfOrderEachEnd) {
  auto first = get(client, "/held", RedirectRule::never(), true);
  auto middle = get(client, "/stall-body", RedirectRule::never(), true);
  auto last = get(client, "/held", RedirectRule::never(), true);
  ASSERT_TRUE(first.has_value() && middle.has_value() && last.has_value());
  EXPECT_EQ(client->active_transfers(), 3u);
  middle->body = AsyncBody::empty();
  EXPECT_TRUE(eventually([&] { return client_gone.load(); }));
  EXPECT_TRUE(eventually([&] { return client->active_transfers() == 2; }));
  release_held();
  EXPECT_EQ(body_text(*last), "held back");
  EXPECT_EQ(body_text(*first), "held back");
  EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
}

// A body dropped while a view of it is lent out: the transfer ends, and nothing writes into the
// lent bytes (a stalled body, and one whose bytes keep coming behind the view).
TEST_P(NetworkClient, DroppingTheBodyWithAViewLentOutAbortsTheTransfer) {
  for (std::string path : {"/stall-body", "/big"}) {
    SCOPED_TRACE(path);
    auto response = get(client, path, RedirectRule::never(), true);
    ASSERT_TRUE(response.has_value());
    auto view = borrow(response->body);
    ASSERT_TRUE(view.has_value()) << view.error().message();
    ASSERT_FALSE(view->empty());
    if (path == "/stall-body") {
      EXPECT_EQ(std::string(view->data(), view->size()), "first");
    } else {
      EXPECT_EQ((*view)[0], '\0');
      EXPECT_EQ((*view)[view->size() - 1], pattern_at(view->size() - 1));
    }
    response->body = AsyncBody::empty();
    if (path == "/stall-body") {
      EXPECT_TRUE(eventually([&] { return client_gone.load(); }));
    }
    EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
    EXPECT_EQ(client->paused_transfers(), 0u);
  }
}

TEST_P(NetworkClient, LargeBodyArrivesWholeAndInOrder) {
  // Reads larger and smaller than what the transfer receives at once (the small ones leave part of
  // the received bytes behind while more arrive), after a pause for back-pressure or at once.
  // A borrowing read consumes at most `read` bytes of each view.
  struct Case {
    std::size_t read;
    bool fill_first;
    Read kind = Read::Copying;
  };
  for (Case c : {Case{65536, true}, Case{1000, true}, Case{1000, false}, Case{1 << 20, false},
                 Case{SIZE_MAX, true, Read::Borrowing}, Case{SIZE_MAX, false, Read::Borrowing},
                 Case{1000, true, Read::Borrowing}, Case{100000, false, Read::Borrowing}}) {
    SCOPED_TRACE(::testing::Message() << (c.kind == Read::Copying ? "copying " : "borrowing ") << c.read
                                      << (c.fill_first ? ", paused first" : ""));
    bool thread_fills = c.fill_first && GetParam() == 0us;
    auto response = thread_fills ? held_big_waited_for(c.kind) : get(client, "/big", RedirectRule::never(), true);
    ASSERT_TRUE(response.has_value());
    if (thread_fills) {
      // The transfer thread fills the client's buffer meanwhile, and pauses; megabytes buffered
      // are pages of their own, which go back to the system with the buffer.
      ASSERT_TRUE(eventually([&] { return client->paused_transfers() == 1; }));
      EXPECT_GE(xstd::mapped_bytes(), std::size_t{1} << 20);
    } else if (c.fill_first) {
      std::this_thread::sleep_for(300ms);  // nobody drives yet: the server fills the socket
    }
    auto text = block_on(read_all(std::move(response->body), c.kind, c.read));
    ASSERT_TRUE(text.has_value()) << text.error().message();
    ASSERT_EQ(text->size(), std::size_t{16} << 20);
    EXPECT_EQ(off_pattern(*text), 0u);
    EXPECT_EQ(client->paused_transfers(), 0u);
    // A reader that fell behind grew the buffer to megabytes; the body's end does not keep them.
    EXPECT_LE(client->spare_inbox_bytes(), std::size_t{4} << 20);
    EXPECT_LE(xstd::mapped_bytes(), client->spare_inbox_bytes());
  }
}

// A stream's end keeps one receive buffer for the next transfer, and only a small one: one that
// grew past what a reader keeping pace is handed (a long reply read as fast as it comes, a reader
// that fell behind for a while) goes back to the system, whatever it grew to.
TEST_P(NetworkClient, AStreamsEndKeepsOnlySmallReceiveBuffers) {
  struct Case {
    std::size_t read;
    Read kind;
    bool fill_first;
  };
  for (Case c : {Case{65536, Read::Copying, false}, Case{1 << 20, Read::Copying, true}, Case{SIZE_MAX, Read::Borrowing, false},
                 Case{SIZE_MAX, Read::Borrowing, true}, Case{100000, Read::Borrowing, true}}) {
    SCOPED_TRACE(::testing::Message() << (c.kind == Read::Copying ? "copying " : "borrowing ") << c.read
                                      << (c.fill_first ? ", socket filled first" : ""));
    auto response = get(client, "/big", RedirectRule::never(), true);
    ASSERT_TRUE(response.has_value());
    if (c.fill_first) std::this_thread::sleep_for(100ms);
    auto text = block_on(read_all(std::move(response->body), c.kind, c.read));
    ASSERT_TRUE(text.has_value()) << text.error().message();
    ASSERT_EQ(text->size(), std::size_t{16} << 20);
    EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
    // One buffer of at most 256 KiB, whatever the transfers before left.
    EXPECT_LE(client->spare_inbox_bytes(), std::size_t{256} << 10);
    EXPECT_LE(xstd::mapped_bytes(), client->spare_inbox_bytes());
  }
}

// A lent view stays as it was while the transfer goes on behind it, fills the client's buffer and
// pauses; once consumed (in part, the rest read by copying), what follows comes in order and the
// transfer resumes. The end of the body is
// an empty view, again and again.
TEST_F(NetworkClientDriving, ALentViewHoldsWhileTheTransferPausesAndResumes) {
  http_client::ScopedIoWait scope(0us);
  auto response = held_big_waited_for(Read::Borrowing);
  ASSERT_TRUE(response.has_value());
  auto first = borrow(response->body);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  ASSERT_FALSE(first->empty());
  std::string copy(first->data(), first->size());
  ASSERT_TRUE(eventually([&] { return client->paused_transfers() == 1; }));
  EXPECT_TRUE(std::string_view(first->data(), first->size()) == copy);
  // Lent again as it is, while not consumed.
  auto again = borrow(response->body);
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->data(), first->data());
  EXPECT_EQ(again->size(), first->size());
  // Half of it consumed; a copying read then goes on where the view ended, and borrowing after it.
  std::size_t half = first->size() / 2;
  response->body.consume(half);
  char buffer[1000];
  auto copied = block_on(http_client::read_some(response->body, std::span<char>(buffer, sizeof buffer)));
  ASSERT_TRUE(copied.has_value()) << copied.error().message();
  auto rest = block_on(read_all(std::move(response->body), Read::Borrowing, 4096));
  ASSERT_TRUE(rest.has_value()) << rest.error().message();
  std::string text = copy.substr(0, half) + std::string(buffer, *copied) + *rest;
  ASSERT_EQ(text.size(), std::size_t{16} << 20);
  EXPECT_EQ(off_pattern(text), 0u);
  EXPECT_EQ(client->paused_transfers(), 0u);

  auto small = get(client, "/hello", RedirectRule::never());
  ASSERT_TRUE(small.has_value());
  auto hello = borrow(small->body);
  ASSERT_TRUE(hello.has_value());
  EXPECT_EQ(std::string(hello->data(), hello->size()), "hello world");
  small->body.consume(hello->size());
  for (int i = 0; i < 3; ++i) {
    auto end = borrow(small->body);
    ASSERT_TRUE(end.has_value()) << end.error().message();
    EXPECT_TRUE(end->empty());
  }
}

TEST_P(NetworkClient, SendsFromRuntimeWorkersRunConcurrently) {
  auto runtime = xruntime::IoRuntime::create(5);
  std::vector<zazi::Task<std::string>> tasks;
  for (int i = 0; i < 8; ++i) {
    tasks.push_back(runtime.spawn([](std::shared_ptr<NetworkHttpClient> c, std::string url) -> zazi::Future<std::string> {
      auto response = co_await c->http_client_get(url, AsyncBody::empty(), true);
      if (!response) co_return response.error().message();
      auto text = co_await http_client::read_to_end(std::move(response->body));
      co_return text.value_or("read failed");
    }(client, server.url("/hop/2"))));
  }
  for (auto& task : tasks) EXPECT_EQ(block_on(zazi::into_future(std::move(task))), "end");
}

TEST(NetworkClientProxy, ProxyFromTheEnvironmentCarriesPlainRequests) {
  RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
  std::optional<std::string> old_proxy, old_no_proxy;
  if (const char* v = std::getenv("http_proxy")) old_proxy = v;
  if (const char* v = std::getenv("no_proxy")) old_no_proxy = v;
  ::setenv("http_proxy", proxy.url("").c_str(), 1);
  ::unsetenv("no_proxy");
  auto client = NetworkHttpClient::create();
  auto response = block_on(client->http_client_get("http://example.invalid/models", AsyncBody::empty(), false));
  old_proxy ? ::setenv("http_proxy", old_proxy->c_str(), 1) : ::unsetenv("http_proxy");
  if (old_no_proxy) ::setenv("no_proxy", old_no_proxy->c_str(), 1);
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(body_text(*response), "proxied");
  EXPECT_EQ(proxy.request().rfind("GET http://example.invalid/models HTTP/1.1\r\n", 0), 0u) << proxy.request();
}

// The proxy variables set aside for a test and put back after it.
class ProxyEnvironment {
 public:
  ProxyEnvironment() {
    for (const char* name : kNames) {
      if (const char* v = std::getenv(name)) saved_.emplace_back(name, v);
      ::unsetenv(name);
    }
  }
  ~ProxyEnvironment() {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                           "ALL_PROXY",  "no_proxy",    "NO_PROXY"};
  std::vector<std::pair<std::string, std::string>> saved_;
};

// One proxy for http and https alike is read as the client is made and handed to curl, with the
// hosts the environment exempts from it.
TEST(NetworkClientProxy, OneProxyForEverySchemeCarriesRequestsExceptTheExemptHosts) {
  ProxyEnvironment environment;
  {
    RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
    ::setenv("all_proxy", proxy.url("").c_str(), 1);
    auto client = NetworkHttpClient::create();
    auto response = block_on(client->http_client_get("http://example.invalid/models", AsyncBody::empty(), false));
    ASSERT_TRUE(response.has_value()) << response.error().message();
    EXPECT_EQ(body_text(*response), "proxied");
    EXPECT_EQ(proxy.request().rfind("GET http://example.invalid/models HTTP/1.1\r\n", 0), 0u) << proxy.request();
  }
  RawServer proxy("HTTP/1.1 200 OK\r\nContent-Length: 7\r\nConnection: close\r\n\r\nproxied");
  RawServer direct("HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\ndirect");
  ::setenv("ALL_PROXY", proxy.url("").c_str(), 1);
  ::unsetenv("all_proxy");
  ::setenv("NO_PROXY", "127.0.0.1", 1);
  auto client = NetworkHttpClient::create();
  auto proxied = block_on(client->http_client_get("http://example.invalid/other", AsyncBody::empty(), false));
  ASSERT_TRUE(proxied.has_value()) << proxied.error().message();
  EXPECT_EQ(body_text(*proxied), "proxied");
  auto response = block_on(client->http_client_get(direct.url("/models"), AsyncBody::empty(), false));
  ASSERT_TRUE(response.has_value()) << response.error().message();
  EXPECT_EQ(body_text(*response), "direct");
  EXPECT_EQ(proxy.request().find("/models"), std::string::npos) << proxy.request();
}

// A tunnel's request goes to the proxy alone, without the request's headers: it still says who asks.
TEST(NetworkClientProxy, ATunnelsRequestToTheProxyCarriesTheUserAgent) {
  ProxyEnvironment environment;
  RawServer proxy("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  ::setenv("all_proxy", proxy.url("").c_str(), 1);
  auto client = NetworkHttpClient::create();
  auto response = block_on(client->http_client_get("https://example.invalid/models", AsyncBody::empty(), false));
  EXPECT_FALSE(response.has_value());
  const std::string request = proxy.request();
  EXPECT_EQ(request.rfind("CONNECT example.invalid:443 HTTP/1.1\r\n", 0), 0u) << request;
  EXPECT_EQ(user_agents(request), std::vector<std::string>{std::string(kDefaultUserAgent)}) << request;
}

TEST_P(NetworkClient, TrustsTheGivenAuthorityAndRefusesUnknownOnes) {
  LoopbackServer tls(true);
  tls.server().Get("/secure", [](const httplib::Request&, httplib::Response& res) { res.set_content("over tls", "text/plain"); });
  tls.start();
  Options options;
  options.ca_file = testing::tls_fixture("ca.pem");
  auto trusting = NetworkHttpClient::create(options);
  auto ok = block_on(trusting->http_client_get(tls.url("/secure"), AsyncBody::empty(), false));
  ASSERT_TRUE(ok.has_value()) << ok.error().message();
  EXPECT_EQ(body_text(*ok), "over tls");

  auto system_roots = NetworkHttpClient::create();
  auto refused = block_on(system_roots->http_client_get(tls.url("/secure"), AsyncBody::empty(), false));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message().rfind("Request error, ", 0), 0u);
}

// A checked name that answers a public address to the check and loopback to the connection must not
// reach loopback: the address is checked when the socket opens. "rebind.test" resolves to 127.0.0.1
// through the client's test resolver, standing in for a name whose answer changed.
TEST_P(NetworkClient, PeerAddressFilterRefusesTheAddressActuallyConnectedTo) {
  Options options;
  options.resolve = {"rebind.test:" + std::to_string(server.port()) + ":127.0.0.1"};
  auto rebinding = NetworkHttpClient::create(options);
  auto public_only = [](const std::string& address) { return address != "127.0.0.1" && address != "::1"; };
  std::string url = "http://rebind.test:" + std::to_string(server.port()) + "/injected";

  auto request = Request::build("GET", url);
  ASSERT_TRUE(request.has_value());
  request->extensions.allow_peer_address = public_only;
  auto refused = block_on(rebinding->send(std::move(*request)));
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().message().find("connection to 127.0.0.1 refused: not a public address"), std::string::npos)
      << refused.error().message();
  EXPECT_FALSE(reached_injected.load());

  // Every redirect hop is checked too: a public first hop that redirects to loopback.
  auto redirected = Request::build("GET", server.url("/hop/1"));
  std::vector<std::string> seen;
  redirected->extensions.allow_peer_address = [&seen](const std::string& address) {
    seen.push_back(address);
    return seen.size() == 1;  // the first connection stands in for a public host
  };
  redirected->extensions.redirect_rule = RedirectRule::always();
  auto hop = block_on(client->send(std::move(*redirected)));
  ASSERT_FALSE(hop.has_value());
  EXPECT_EQ(seen.size(), 2u);

  // The same name without the filter is fetched: the filter, not the resolver, refused it.
  auto plain = Request::build("GET", url);
  auto reached = block_on(rebinding->send(std::move(*plain)));
  ASSERT_TRUE(reached.has_value()) << reached.error().message();
  EXPECT_TRUE(reached_injected.load());
}

INSTANTIATE_TEST_SUITE_P(Drivers, NetworkClient, ::testing::Values(0us, xruntime::kWorkerIoWait, std::chrono::microseconds(1s)),
                         [](const ::testing::TestParamInfo<std::chrono::microseconds>& info) {
                           return info.param == 0us                     ? std::string("TransferThread")
                                  : info.param == xruntime::kWorkerIoWait ? std::string("WorkerWait")
                                                                          : std::string("CallerWaitsLong");
                         });

// A thread that may wait runs its own exchanges: request out, answer in, no transfer thread; one
// that may not hands every exchange over.
TEST_F(NetworkClientDriving, APollingThreadThatMayWaitNeedsNoTransferThread) {
  for (auto wait : {std::chrono::microseconds(10s), 0us}) {
    SCOPED_TRACE(wait.count());
    http_client::ScopedIoWait scope(wait);
    auto fresh = NetworkHttpClient::create();
    for (int i = 0; i < 20; ++i) {
      auto response = block_on(fresh->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
      ASSERT_TRUE(response.has_value()) << response.error().message();
      EXPECT_EQ(body_text(*response), "hello world");
    }
    if (wait > 0us) {
      EXPECT_EQ(fresh->transfer_thread_turns(), 0u);
    } else {
      EXPECT_GT(fresh->transfer_thread_turns(), 0u);
    }
    EXPECT_EQ(fresh->active_transfers(), 0u);
  }
}

// With the heap's free top kept (a software renderer), what the transfer thread freed stays in its
// heap unless the thread notes itself for the next give-back: it does once its turn ends, and again
// after each give-back. An exchange its caller drives takes no turn and notes nothing.
TEST_F(NetworkClientDriving, TheTransferThreadNotesItsHeapWhenItsTurnEnds) {
  struct KeptTop {
    KeptTop() { xstd::keep_heap_free_top(std::size_t{64} << 20); }
    ~KeptTop() {
      xstd::give_back_free_heap();
      xstd::keep_heap_free_top(std::size_t{128} << 10);  // the allocator's default value
    }
  } kept;
  struct Case {
    std::chrono::microseconds wait;
    bool turns;
  };
  for (Case c : {Case{0us, true}, Case{0us, true}, Case{std::chrono::microseconds(10s), false}}) {
    SCOPED_TRACE(c.wait.count());
    xstd::give_back_free_heap();
    ASSERT_EQ(xstd::noted_thread_heaps(), 0u);
    http_client::ScopedIoWait scope(c.wait);
    const std::size_t turns = client->transfer_thread_turns();
    for (int i = 0; i < 5; ++i) {
      auto response = block_on(client->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
      ASSERT_TRUE(response.has_value()) << response.error().message();
      EXPECT_EQ(body_text(*response), "hello world");
    }
    EXPECT_EQ(client->transfer_thread_turns() > turns, c.turns);
    if (c.turns) {
      EXPECT_TRUE(eventually([&] { return xstd::noted_thread_heaps() == 1; }));
      // A later turn of these exchanges may still be running, and would note after the next
      // case's give-back: that case starts once the thread rests.
      EXPECT_TRUE(eventually([&] { return client->transfer_thread_at_rest(); }));
    } else {
      std::this_thread::sleep_for(50ms);
      EXPECT_EQ(xstd::noted_thread_heaps(), 0u);
    }
  }
}

// While one thread waits on its own slow body, another thread's exchange is carried by it (the
// driver serves every transfer), and the slow one completes once its bytes come.
TEST_F(NetworkClientDriving, AWaitingPollingThreadCarriesOtherThreadsExchanges) {
  std::atomic<bool> head{false};
  std::optional<tl::expected<std::string, http_client::Error>> slow;
  std::thread waiter([&] {
    http_client::ScopedIoWait scope(10s);
    auto response = block_on(client->send(*Request::build("GET", server.url("/held"))));
    head = true;
    if (!response) {
      slow = tl::unexpected(response.error());
      return;
    }
    slow = block_on(http_client::read_to_end(std::move(response->body)));
  });
  // The waiter now runs the transfers for its held body.
  EXPECT_TRUE(eventually([&] { return head.load() && client->driven_by_polling_thread(); }));
  std::size_t turns = client->transfer_thread_turns();
  auto quick = block_on(client->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
  EXPECT_TRUE(quick.has_value()) << quick.error().message();
  if (quick) {
    EXPECT_EQ(body_text(*quick), "hello world");
  }
  EXPECT_EQ(client->transfer_thread_turns(), turns) << "the transfer thread was needed";
  EXPECT_TRUE(client->driven_by_polling_thread());
  release_held();
  waiter.join();
  ASSERT_TRUE(slow.has_value());
  ASSERT_TRUE(slow->has_value()) << slow->error().message();
  EXPECT_EQ(**slow, "held back");
}

// A reader that waits on its own transfer is handed what arrives in small views, however much a fast
// server has waiting in the socket, from the first view on (the body's start comes with the head):
// the client pauses early for it rather than pile megabytes up (without that, views of more than a
// megabyte).
TEST_F(NetworkClientDriving, AWaitingBorrowerIsHandedSmallViews) {
  constexpr std::size_t kWhole = std::size_t{4} << 20;
  // The server's head and body sent in one write, so the body's start is there with the head.
  RawServer whole(pattern_reply(kWhole));
  struct Case {
    const char* name;
    std::string url;
    std::size_t size;
  };
  const Case cases[] = {
      {"a body written piece by piece", server.url("/big"), std::size_t{16} << 20},
      {"head and body in one write", whole.url("/whole"), kWhole},
  };
  http_client::ScopedIoWait scope(10s);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = Request::build("GET", c.url);
    ASSERT_TRUE(request.has_value());
    request->extensions.streamed_response = true;
    auto response = block_on(client->send(std::move(*request)));
    ASSERT_TRUE(response.has_value()) << response.error().message();
    std::size_t largest = 0;
    std::size_t total = 0;
    std::size_t wrong = 0;
    std::size_t views = 0;
    std::size_t in_the_last_ones_buffer = 0;
    const char* last = nullptr;
    for (;;) {
      auto view = borrow(response->body);
      ASSERT_TRUE(view.has_value()) << view.error().message();
      if (view->empty()) break;
      // The first view too: what came with the head, which this thread awaited.
      largest = std::max(largest, view->size());
      wrong += off_pattern(std::string_view(view->data(), view->size()), total);
      total += view->size();
      ++views;
      in_the_last_ones_buffer += view->data() == last;
      last = view->data();
      response->body.consume(view->size());
    }
    EXPECT_EQ(total, c.size);
    EXPECT_EQ(wrong, 0u);
    EXPECT_LE(largest, std::size_t{256} << 10);
    // Each view consumed whole before the next poll: the transfer refills the buffer just read
    // (still in cache) instead of going back and forth between two.
    EXPECT_GE(in_the_last_ones_buffer, views * 3 / 4) << views << " views";
    EXPECT_EQ(client->paused_transfers(), 0u);
  }
}

// A waiting reader's transfer pauses as its inbox fills, or as the buffer of a copying read fills,
// from inside curl's callback over HTTP/1: a body whose last byte fills either still ends once the
// reader has taken it, and one a byte longer or shorter, or a few buffers long, comes whole too,
// read borrowing or copying.
TEST_F(NetworkClientDriving, BodiesEndingAsTheBufferFillsEndWhole) {
  constexpr std::size_t kFill = std::size_t{128} << 10;
  constexpr std::size_t kRead = 65536;  // the copying read's buffer
  http_client::ScopedIoWait scope(10s);
  for (std::size_t size : {kFill - 1, kFill, kFill + 1, 2 * kFill, 2 * kFill + 16384, 3 * kRead - 1, 3 * kRead,
                           3 * kRead + 1, 5 * kRead, 7 * kRead + 100}) {
    for (Read kind : {Read::Borrowing, Read::Copying}) {
      SCOPED_TRACE(::testing::Message() << size << (kind == Read::Copying ? " bytes, copying" : " bytes, borrowing"));
      // Head and body in one write: all of it waits in the socket when the transfer reads.
      RawServer raw(pattern_reply(size));
      auto request = Request::build("GET", raw.url("/whole"));
      ASSERT_TRUE(request.has_value());
      request->extensions.streamed_response = true;
      auto response = block_on(client->send(std::move(*request)));
      ASSERT_TRUE(response.has_value()) << response.error().message();
      auto text = block_on(read_all(std::move(response->body), kind, kind == Read::Copying ? kRead : SIZE_MAX));
      ASSERT_TRUE(text.has_value()) << text.error().message();
      ASSERT_EQ(text->size(), size);
      EXPECT_EQ(off_pattern(*text), 0u);
      EXPECT_TRUE(eventually([&] { return client->active_transfers() == 0; }));
      EXPECT_EQ(client->paused_transfers(), 0u);
    }
  }
}

// A polling thread whose answer takes longer than its wait hands the transfer to the transfer
// thread and is woken by it.
TEST_F(NetworkClientDriving, ASlowAnswerIsHandedToTheTransferThread) {
  http_client::ScopedIoWait scope(20ms);
  auto response = block_on(client->send(*Request::build("GET", server.url("/held"))));
  ASSERT_TRUE(response.has_value());
  std::size_t turns = client->transfer_thread_turns();
  std::thread releaser([&] {
    std::this_thread::sleep_for(200ms);
    release_held();
  });
  auto text = block_on(http_client::read_to_end(std::move(response->body)));
  releaser.join();
  ASSERT_TRUE(text.has_value()) << text.error().message();
  EXPECT_EQ(*text, "held back");
  EXPECT_GT(client->transfer_thread_turns(), turns);
}

// A poller that gives up waiting summons the transfer thread for its answer; another poller that
// takes the driving before the thread wakes, and whose own answer comes while it drives, must leave
// the driving to the thread again, or the first answer is never read.
TEST_F(NetworkClientDriving, AWaiterIsServedAfterAnotherPollerDroveInItsPlace) {
  constexpr int kRounds = 40;
  int stranded = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::atomic<bool> slow_done{false};
    std::optional<std::string> slow_text;
    std::thread slow([&] {
      http_client::ScopedIoWait scope(xruntime::kWorkerIoWait);
      auto response = block_on(client->http_client_get(server.url("/late/20"), AsyncBody::empty(), false));
      slow_text = response ? body_text(*response) : response.error().message();
      slow_done = true;
    });
    // Quick exchanges, one after another, around the moment the slow poller stops waiting.
    std::thread quick([&] {
      http_client::ScopedIoWait scope(xruntime::kWorkerIoWait);
      auto until = std::chrono::steady_clock::now() + 6ms;
      while (std::chrono::steady_clock::now() < until) {
        auto response = block_on(client->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
        if (response) (void)body_text(*response);
      }
    });
    quick.join();
    if (!eventually([&] { return slow_done.load(); }, 3s)) {
      ++stranded;
      // Any later summons of the transfer thread frees a stranded waiter.
      http_client::ScopedIoWait scope(0us);
      while (!slow_done.load()) (void)block_on(client->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
    }
    slow.join();
    EXPECT_EQ(slow_text, "late");
  }
  EXPECT_EQ(stranded, 0) << "of " << kRounds << " rounds";
}

TEST(NetworkClientUrl, UnsupportedSchemesAreRequestErrors) {
  auto client = NetworkHttpClient::create();
  auto request = Request::build("GET", "ftp://127.0.0.1:1/file");
  ASSERT_TRUE(request.has_value());
  auto response = block_on(client->send(std::move(*request)));
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().message().rfind("Request error, ", 0), 0u);
}

// Dropping an answer hands its transfer to the transfer thread to be let go; dropping the client
// right after can leave that thread holding the client's last reference when it lets go.
TEST_F(NetworkClientDriving, AClientDroppedWhileItsThreadLetsGoOfATransferEndsCleanly) {
  for (int i = 0; i < 300; ++i) {
    auto fresh = NetworkHttpClient::create();
    {
      auto response = block_on(fresh->http_client_get(server.url("/hello"), AsyncBody::empty(), false));
      ASSERT_TRUE(response.has_value()) << response.error().message();
      EXPECT_EQ(body_text(*response), "hello world");
    }
    fresh.reset();
  }
}

// What a process of its own sees, from its start through clients made and dropped to its first
// exchange: 0 when all is as it should be, else the step that went wrong.
int clients_then_first_exchange() {
  if (xstd::library_mapped("/libcurl.so")) return 1;
  LoopbackServer server;
  server.server().Get("/agent", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("User-Agent"), "text/plain");
  });
  server.start();
  Options options;
  options.user_agent = "tovana-test/2";
  options.resolve = {"made.test:" + std::to_string(server.port()) + ":127.0.0.1"};
  { auto dropped = NetworkHttpClient::create(options); }
  auto client = NetworkHttpClient::create(options);
  if (xstd::library_mapped("/libcurl.so")) return 2;
  // The name and the agent line the client was made with reach its first exchange.
  auto request = Request::build("GET", "http://made.test:" + std::to_string(server.port()) + "/agent");
  if (!request) return 3;
  auto response = block_on(client->send(std::move(*request)));
  if (!response || response->status != 200) return 4;
  auto text = block_on(http_client::read_to_end(std::move(response->body)));
  if (!text || *text != "tovana-test/2") return 5;
  if (!xstd::library_mapped("/libcurl.so")) return 6;
  return 0;
}

// A client opens libcurl at its first exchange, not when it is made: the program makes its clients
// early in its start, before its first frame. Looked at in a process of this binary started for it.
TEST(NetworkClientStart, ClientsOpenCurlAtTheirFirstExchange) {
  // 1: mapped at the start; 2: mapped by made clients; 3-5: the exchange, its name or its agent;
  // 6: not mapped after; -1: no exit.
  EXPECT_EQ(xstd::status_of_steps_alone("NetworkClientStart.ClientsOpenCurlAtTheirFirstExchange",
                                        "TOVANA_CURL_AT_FIRST_EXCHANGE_CHILD", clients_then_first_exchange),
            0);
}

}  // namespace
}  // namespace network_http_client
