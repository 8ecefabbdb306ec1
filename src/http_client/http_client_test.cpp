#include "http_client/http_client.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "http_client/noop_http_client.h"
#include "xruntime/test_support.h"

namespace http_client {
namespace {

using xruntime::testing::block_on;

std::vector<std::size_t> read_counts(AsyncBody& body, std::size_t buffer_size, int reads) {
  std::vector<std::size_t> counts;
  std::vector<char> buffer(buffer_size);
  for (int i = 0; i < reads; ++i) {
    ReadPoll poll = body.poll_read(zazi::Waker(), std::span<char>(buffer.data(), buffer.size()));
    EXPECT_TRUE(poll.has_value() && poll->has_value());
    counts.push_back(**poll);
  }
  return counts;
}

TEST(AsyncBody, BytesBodyReadsInBufferSizedStepsThenZero) {
  struct Case {
    std::size_t body;
    std::size_t buffer;
    std::vector<std::size_t> counts;
  };
  for (const Case& c : std::vector<Case>{
           {10, 4, {4, 4, 2, 0, 0}},
           {3, 1, {1, 1, 1, 0, 0}},
           {5, 0, {0, 0, 0, 0, 0}},
           {0, 8, {0, 0, 0, 0, 0}},
       }) {
    AsyncBody body = AsyncBody::from_bytes(std::string(c.body, 'x'));
    EXPECT_EQ(read_counts(body, c.buffer, 5), c.counts) << c.body << "/" << c.buffer;
    if (c.buffer == 0) {
      EXPECT_EQ(body.position(), 0u);
    }
  }
  AsyncBody empty;
  EXPECT_EQ(read_counts(empty, 4, 1), std::vector<std::size_t>{0});
}

// Every line of the body; a read error ends the list with "<error>".
std::vector<std::string> all_lines(AsyncBody body) {
  BodyLineReader lines(std::move(body));
  std::vector<std::string> got;
  for (;;) {
    auto line = block_on(lines.next_line());
    if (!line) {
      got.push_back("<error>");
      return got;
    }
    if (!line->has_value()) return got;
    got.push_back(**line);
  }
}

TEST(AsyncBody, ReadToEndAndLinesKeepEveryByte) {
  AsyncBody body = AsyncBody::from_bytes(std::string("data: a\r\n\r\ndata: b\nlast"));
  EXPECT_EQ(all_lines(std::move(body)), (std::vector<std::string>{"data: a", "", "data: b", "last"}));
  std::string big(20000, 'q');
  big[19999] = 'z';
  auto all = block_on(read_to_end(AsyncBody::from_bytes(big), 4096));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, big);
}

TEST(AsyncBody, ManyReadsReadyAtOnceKeepTheStackFlat) {
  // 300,000 one-byte reads that never pend, and lines of every length across the reader's 4096-byte
  // reads with "\r\n" split between two reads.
  std::string bytes(300000, 'a');
  auto all = block_on(read_to_end(AsyncBody::from_bytes(bytes), 1));
  ASSERT_TRUE(all.has_value());
  EXPECT_EQ(*all, bytes);

  std::string text;
  std::vector<std::string> expected;
  for (std::size_t n = 0; text.size() < 3 * 4096; n += 7) {
    expected.push_back(std::string(n % 5000, static_cast<char>('a' + n % 26)));
    text += expected.back() + (n % 2 ? "\r\n" : "\n");
  }
  EXPECT_EQ(all_lines(AsyncBody::from_bytes(text)), expected);
}

// Records what reaches send().
class RecordingClient final : public HttpClient {
 public:
  std::string_view type_name() const override { return "test::RecordingClient"; }
  ResponseFuture send(Request request) const override {
    last = std::move(request);
    return failed_response(Error("recorded"));
  }
  mutable std::optional<Request> last;
};

class DropReader final : public AsyncRead {
 public:
  explicit DropReader(bool* dropped) : dropped_(dropped) {}
  ~DropReader() override { *dropped_ = true; }
  ReadPoll poll_read(const zazi::Waker&, std::span<char>) override { return std::size_t{0}; }

 private:
  bool* dropped_;
};

TEST(HttpClient, GetStoresTheRedirectRuleFromItsFlag) {
  RecordingClient client;
  for (bool follow : {false, true}) {
    auto ignored = block_on(client.http_client_get("http://example.test/a?b=1", AsyncBody::empty(), follow));
    ASSERT_TRUE(client.last.has_value());
    EXPECT_EQ(client.last->method, "GET");
    EXPECT_EQ(client.last->uri, "http://example.test/a?b=1");
    EXPECT_EQ(client.last->extensions.redirect_rule, follow ? RedirectRule::always() : RedirectRule::never());
    EXPECT_EQ(client.last->extensions.redirect_rule->count, 0u);
    EXPECT_TRUE(client.last->headers.empty());
  }
}

TEST(HttpClient, PostJsonHasOneContentTypeAndNoRedirectRule) {
  RecordingClient client;
  auto ignored = block_on(client.http_client_post_json("https://example.test/v1", AsyncBody::from_bytes(std::string("{}"))));
  ASSERT_TRUE(client.last.has_value());
  EXPECT_EQ(client.last->method, "POST");
  EXPECT_EQ(header_count(client.last->headers, "content-type"), 1u);
  EXPECT_EQ(header_value(client.last->headers, "Content-Type"), std::optional<std::string_view>("application/json"));
  EXPECT_FALSE(client.last->extensions.redirect_rule.has_value());
  EXPECT_EQ(*client.last->body.bytes(), "{}");
}

TEST(HttpClient, InvalidUriReleasesTheBodyAtTheCallAndFailsOnFirstPoll) {
  RecordingClient client;
  for (std::string_view uri : {"not a uri", "", "http://"}) {
    bool dropped = false;
    auto future = client.http_client_get(uri, AsyncBody::from_reader(std::make_unique<DropReader>(&dropped)), true);
    EXPECT_TRUE(dropped) << uri;
    auto result = block_on(std::move(future));
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message().find("invalid URI"), std::string::npos);
    EXPECT_FALSE(client.last.has_value()) << "nothing reaches send";
  }
}

TEST(NoopHttpClient, EveryValidRequestFailsAsNotProvided) {
  auto client = std::make_shared<NoopHttpClient>();
  EXPECT_EQ(client->type_name(), "http_client::noop_http_client::NoopHttpClient");
  EXPECT_EQ(client->configured_uri(), nullptr);
  EXPECT_EQ(client->configured_header_value(), nullptr);
  auto get = block_on(client->http_client_get("https://example.test/", AsyncBody::empty(), false));
  ASSERT_FALSE(get.has_value());
  EXPECT_EQ(get.error().message(), "http client is not provided");
  auto request = Request::build("GET", "https://example.test/");
  ASSERT_TRUE(request.has_value());
  auto sent = block_on(client->send_request(std::move(*request)));
  EXPECT_EQ(sent.error().message(), "http client is not provided");
  auto invalid = block_on(client->http_client_get("::", AsyncBody::empty(), false));
  EXPECT_NE(invalid.error().message(), "http client is not provided");
}

TEST(HttpClient, RedactUrlDropsQueryAndFragment) {
  struct Case {
    std::string_view in, out;
  };
  for (const Case& c : std::vector<Case>{
           {"https://h/v1beta/models/m:streamGenerateContent?alt=sse&key=SECRET", "https://h/v1beta/models/m:streamGenerateContent"},
           {"http://h/p#frag", "http://h/p"},
           {"http://h/p", "http://h/p"},
       }) {
    EXPECT_EQ(redact_url(c.in), c.out);
  }
}

}  // namespace
}  // namespace http_client
