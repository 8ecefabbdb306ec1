/*
 * Checks the body and request code without a network: scripted readers stand behind AsyncBody, and
 * a client that records its request stands behind HttpClient. Body tests poll by hand where read
 * counts or pending turns matter, and go through block_on where only the result does. PieceReader
 * supplies the hard cases: pieces cut at a chosen size, a pending turn before each and an optional
 * error. body_from puts the same text behind a bytes, a lending and a copying body, so one
 * expectation covers the three. Request tests call the shared helpers and then look at what
 * arrived in send(), or that nothing did.
 */
#include "http_client/http_client.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#include "http_client/noop_http_client.h"
#include "http_client/request_method.h"
#include "xruntime/test_support.h"

namespace http_client {
namespace {

using xruntime::testing::block_on;

// Polls exactly `reads` times, going on after a zero, so a caller also sees what a finished body
// answers. Only for bodies that are ready at once: each poll is dereferenced.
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
  // Ten bytes through a 4-byte buffer come as 4, 4, 2, and then zeros for the end. With an empty
  // buffer a zero says nothing about the end.
  for (const Case& c : std::vector<Case>{
           {10, 4, {4, 4, 2, 0, 0}},
           {3, 1, {1, 1, 1, 0, 0}},
           {5, 0, {0, 0, 0, 0, 0}},
           {0, 8, {0, 0, 0, 0, 0}},
       }) {
    AsyncBody body = AsyncBody::from_bytes(std::string(c.body, 'x'));
    EXPECT_EQ(read_counts(body, c.buffer, 5), c.counts) << c.body << "/" << c.buffer;
    // Reads into an empty buffer must not use up any of the body.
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
    // Two layers: the outer one is empty on a read error, the inner one at the end of the body. An
    // empty line is a value, not the end.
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
  // Both line endings in one text, an empty line between them that must be kept, and a last line
  // with no ending.
  AsyncBody body = AsyncBody::from_bytes(std::string("data: a\r\n\r\ndata: b\nlast"));
  EXPECT_EQ(all_lines(std::move(body)), (std::vector<std::string>{"data: a", "", "data: b", "last"}));
  // 20000 is no multiple of 4096: four full reads leave 3616 bytes, and the 'z' marks the very
  // last one.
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
  // n grows by an odd step, so the endings alternate: 0 gives "\n", 7 gives "\r\n", 14 gives "\n"
  // again.
  for (std::size_t n = 0; text.size() < 3 * 4096; n += 7) {
    expected.push_back(std::string(n % 5000, static_cast<char>('a' + n % 26)));
    text += expected.back() + (n % 2 ? "\r\n" : "\n");
  }
  EXPECT_EQ(all_lines(AsyncBody::from_bytes(text)), expected);
}

// A reader that hands out scripted pieces, pending once before each (woken at once) and failing
// where told; lending ones lend the piece they hold, the others copy it out.
class PieceReader final : public AsyncRead {
 public:
  // Pieces must not be empty, since an empty view means the end to whoever reads. The default
  // fail_at is an index never reached, so such a reader does not fail.
  PieceReader(std::vector<std::string> pieces, bool lend, std::size_t fail_at = SIZE_MAX)
      : pieces_(std::move(pieces)), lend_(lend), fail_at_(fail_at) {}
  ReadPoll poll_read(const zazi::Waker& waker, std::span<char> buffer) override {
    auto piece = next(waker);
    if (!piece) return std::nullopt;
    if (!*piece) return tl::expected<std::size_t, Error>(tl::unexpect, piece->error());
    std::size_t n = std::min(buffer.size(), (*piece)->size());
    // At the end the view has a null pointer, which memcpy may not be given even for zero bytes.
    if (n > 0) std::memcpy(buffer.data(), (*piece)->data(), n);
    consume(n);
    return n;
  }
  bool lends() const noexcept override { return lend_; }
  // Moves nothing: until consume is called, another borrow gives the same bytes, and without a new
  // pending turn because pended_ is still set.
  BorrowPoll poll_borrow(const zazi::Waker& waker) override {
    auto piece = next(waker);
    if (!piece) return std::nullopt;
    if (!*piece) return tl::expected<std::span<const char>, Error>(tl::unexpect, piece->error());
    return tl::expected<std::span<const char>, Error>(std::span<const char>((*piece)->data(), (*piece)->size()));
  }
  // The one place the position moves on: poll_read calls it for what it copied, a borrower for
  // what it used. With "ab" and "cd", consume(1) leaves "b" on offer; a second consume(1) goes to
  // index_ 1, offset_ 0, and clears pended_ so that "cd" pends first. Taking more than the rest of
  // the piece fails the test; after the last piece only 0 is allowed.
  void consume(std::size_t n) override {
    ASSERT_LE(offset_ + n, index_ < pieces_.size() ? pieces_[index_].size() : 0);
    offset_ += n;
    if (index_ < pieces_.size() && offset_ == pieces_[index_].size()) {
      ++index_;
      offset_ = 0;
      pended_ = false;
    }
  }

 private:
  // The rest of the current piece; nullopt once while pending before a piece.
  std::optional<tl::expected<std::string_view, Error>> next(const zazi::Waker& waker) {
    // Tested before the end, so a fail_at equal to the number of pieces gives an error where the
    // end would have been.
    if (index_ == fail_at_ && !failed_) {
      failed_ = true;  // once, then it goes on
      return tl::expected<std::string_view, Error>(tl::unexpect, Error("connection reset"));
    }
    if (index_ == pieces_.size()) return std::string_view();
    if (!pended_ && offset_ == 0) {
      pended_ = true;
      // Woken before pending is returned; an executor that sleeps until the wake would otherwise
      // never poll again.
      waker.wake();
      return std::nullopt;
    }
    return std::string_view(pieces_[index_]).substr(offset_);
  }

  std::vector<std::string> pieces_;
  bool lend_;
  std::size_t fail_at_;
  bool failed_ = false;
  std::size_t index_ = 0;
  std::size_t offset_ = 0;
  bool pended_ = false;
};

// The last piece holds what is left: "abcde" by 2 gives "ab", "cd", "e". Empty text gives no
// pieces, hence a reader already at its end.
std::vector<std::string> pieces_of(std::string_view text, std::size_t size) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < text.size(); i += size) pieces.emplace_back(text.substr(i, size));
  return pieces;
}

// Which bodies a case runs on: bytes, a lending reader, a reader read through the body's buffer.
enum class Source { Bytes, LendingReader, CopyingReader };

// `piece` has no effect on a bytes body.
AsyncBody body_from(Source source, std::string_view text, std::size_t piece) {
  switch (source) {
    case Source::Bytes:
      return AsyncBody::from_bytes(std::string(text));
    case Source::LendingReader:
      return AsyncBody::from_reader(std::make_unique<PieceReader>(pieces_of(text, piece), true));
    case Source::CopyingReader:
      return AsyncBody::from_reader(std::make_unique<PieceReader>(pieces_of(text, piece), false));
  }
  return AsyncBody();
}

// Borrowing reads with partial consumes (none at all, some, all of a view), re-borrows of an
// unconsumed view and copying reads in between: every byte comes once, in order.
TEST(AsyncBody, MixedReadsDeliverEveryByteOnceInOrder) {
  std::string text;
  // Neighbouring letters differ and the pattern repeats only after 26 bytes, so a lost, doubled or
  // swapped byte shows up in the comparison.
  for (int i = 0; i < 70000; ++i) text += static_cast<char>('a' + (i * 7) % 26);
  for (Source source : {Source::Bytes, Source::LendingReader, Source::CopyingReader}) {
    for (std::size_t piece : {std::size_t{1}, std::size_t{777}, std::size_t{40000}}) {
      SCOPED_TRACE(::testing::Message() << "source " << static_cast<int>(source) << ", pieces of " << piece);
      AsyncBody body = body_from(source, text, piece);
      EXPECT_EQ(body.lends(), source != Source::CopyingReader);
      std::string got;
      char buffer[300];
      std::size_t pendings = 0;
      // The bound turns a body that never reaches its end into a failed comparison instead of a
      // hang.
      for (unsigned step = 0; step < 1000000; ++step) {
        // Each fifth step copies instead of borrowing, often right after a view was left partly
        // consumed. Buffer sizes run 5, 10, up to 300 and are never zero, so a zero count below
        // can only be the end.
        if (step % 5 == 4) {
          ReadPoll read = body.poll_read(zazi::Waker(), std::span<char>(buffer, 1 + step % sizeof buffer));
          if (!read) {
            ++pendings;
            continue;
          }
          ASSERT_TRUE(read->has_value());
          if (**read == 0) break;
          got.append(buffer, **read);
          continue;
        }
        BorrowPoll view = body.poll_borrow(zazi::Waker());
        if (!view) {
          ++pendings;
          continue;
        }
        ASSERT_TRUE(view->has_value());
        if ((*view)->empty()) break;
        // Consume nothing, one byte, a part, or all of it.
        std::size_t size = (*view)->size();
        // For a view of 777 bytes the four cases take 0, 1, 389 and 777. Rounding the half up
        // makes a one-byte view give its byte.
        std::size_t n = step % 4 == 0 ? 0 : step % 4 == 1 ? 1 : step % 4 == 2 ? (size + 1) / 2 : size;
        got.append((*view)->data(), n);
        body.consume(n);
      }
      EXPECT_EQ(got.size(), text.size());
      EXPECT_TRUE(got == text) << "bytes out of order or repeated";
      // The readers pend before each piece, a bytes body has nothing to wait for.
      EXPECT_EQ(pendings > 0, source != Source::Bytes);
      // At the end both reads say so, and keep saying so.
      for (int i = 0; i < 2; ++i) {
        BorrowPoll end = body.poll_borrow(zazi::Waker());
        ASSERT_TRUE(end.has_value() && end->has_value());
        EXPECT_TRUE((*end)->empty());
        ReadPoll read = body.poll_read(zazi::Waker(), std::span<char>(buffer, sizeof buffer));
        ASSERT_TRUE(read.has_value() && read->has_value());
        EXPECT_EQ(**read, 0u);
      }
    }
  }
}

// A failing reader's error reaches the borrowing read, and reading goes on after it; the bytes
// before it stay delivered.
TEST(AsyncBody, BorrowingReadReportsTheReadersError) {
  for (bool lend : {true, false}) {
    SCOPED_TRACE(lend ? "lending" : "copying");
    AsyncBody body = AsyncBody::from_reader(std::make_unique<PieceReader>(std::vector<std::string>{"ab", "cd"}, lend, 1));
    std::vector<std::string> seen;
    // The reader goes through pending, "ab", the error, pending, "cd" and the end, well within 20
    // turns.
    for (int guard = 0; guard < 20; ++guard) {
      BorrowPoll view = body.poll_borrow(zazi::Waker());
      if (!view) continue;
      if (!*view) {
        seen.push_back("<" + view->error().message() + ">");
        continue;
      }
      if ((*view)->empty()) break;
      seen.emplace_back((*view)->data(), (*view)->size());
      body.consume((*view)->size());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "<connection reset>", "cd"}));
  }
  // The error of a whole-body read is the reader's.
  auto all = block_on(read_to_end(AsyncBody::from_reader(std::make_unique<PieceReader>(std::vector<std::string>{"ab"}, true, 1))));
  // Here the error stands in place of the end, after "ab" was read: the partial text must not be
  // returned as a success.
  ASSERT_FALSE(all.has_value());
  EXPECT_EQ(all.error().message(), "connection reset");
}

// Lines cut from views and gathered across them, "\r\n" split between two, for every kind of body.
TEST(AsyncBody, LinesAndWholeBodiesFromEveryKindOfBody) {
  std::string text;
  std::vector<std::string> expected;
  for (std::size_t n = 0; text.size() < 50000; n += 13) {
    expected.push_back(std::string(n % 3000, static_cast<char>('a' + n % 26)));
    text += expected.back() + (n % 2 ? "\r\n" : "\n");
  }
  // A lone "\r" before the end of the body is dropped from the last line, just as one before "\n"
  // is.
  text += "last\r";
  expected.push_back("last");
  for (Source source : {Source::Bytes, Source::LendingReader, Source::CopyingReader}) {
    // One-byte pieces split each "\r\n"; the largest size exceeds the text, which then comes as a
    // single piece.
    for (std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{4096}, std::size_t{1} << 20}) {
      SCOPED_TRACE(::testing::Message() << "source " << static_cast<int>(source) << ", pieces of " << piece);
      EXPECT_EQ(all_lines(body_from(source, text, piece)), expected);
      auto all = block_on(read_to_end(body_from(source, text, piece), 100));
      ASSERT_TRUE(all.has_value());
      EXPECT_TRUE(*all == text);
    }
  }
}

// Records what reaches send().
class RecordingClient final : public HttpClient {
 public:
  std::string_view type_name() const override { return "test::RecordingClient"; }
  // Not a coroutine, so the request is recorded during the call itself, before the future is
  // polled. The failure spares the tests from making up a response.
  ResponseFuture send(Request request) const override {
    last = std::move(request);
    return failed_response(Error("recorded"));
  }
  mutable std::optional<Request> last;
};

// Sets the caller's flag when destroyed, which shows when a body lets go of its reader. The flag
// must outlive the reader.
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
    // An absent rule equals neither value, so this also shows that false stores an explicit
    // "never" instead of leaving the client's default of 10.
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
  // Looked up in lower case on purpose: a second header differing only in case would be counted
  // too.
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
    // Checked before the future is polled: a body kept inside the waiting future would fail here.
    EXPECT_TRUE(dropped) << uri;
    auto result = block_on(std::move(future));
    ASSERT_FALSE(result.has_value());
    EXPECT_NE(result.error().message().find("invalid URI"), std::string::npos);
    EXPECT_FALSE(client.last.has_value()) << "nothing reaches send";
  }
}

// The same text gets the same answer however often and in whatever order it comes (the last valid
// URI is remembered, and nothing else).
TEST(HttpClient, BuildAnswersEachUriTheSameWhenRepeated) {
  // Invalid texts come right after a valid one and twice in a row, and the valid one returns after
  // a failure, so neither answer may leak into the next.
  const std::pair<std::string_view, bool> uris[] = {
      {"https://example.test/a", true}, {"https://example.test/a", true}, {"http://", false},
      {"https://example.test/a", true}, {"http://", false},                {"not a uri", false},
      {"not a uri", false},             {"", false},                       {"https://example.test/b?q=1", true},
      {"https://example.test/b?q=1", true}, {"", false},
  };
  for (const auto& [uri, valid] : uris) {
    auto request = Request::build("GET", uri);
    ASSERT_EQ(request.has_value(), valid) << "'" << uri << "'";
    if (valid) {
      EXPECT_EQ(request->uri, uri);
    }
  }
}

// A method with a space, CR or LF in it would put a request of its own on the wire.
TEST(HttpClient, BuildTakesOnlyAMethodThatIsAToken) {
  // The NUL case gives its length, 4, because a plain literal would be cut to the valid "GET".
  const std::pair<std::string, bool> methods[] = {
      {"GET", true},
      {"POST", true},
      {"M-SEARCH", true},
      {"PROPFIND", true},
      {"", false},
      {"GET /admin HTTP/1.1\r\nHost: other\r\n\r\nGET", false},
      {"GET\n", false},
      {"GE T", false},
      {std::string("GET\0", 4), false},
      {"G\xC3\x89T", false},
  };
  for (const auto& [method, valid] : methods) {
    auto request = Request::build(method, "https://example.test/");
    ASSERT_EQ(request.has_value(), valid) << "'" << method << "'";
    if (!valid) {
      EXPECT_EQ(request.error().message(), "invalid HTTP method");
    }
    EXPECT_EQ(check_method(method).has_value(), valid) << "'" << method << "'";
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
  // An invalid URI is turned down before send(), so the parser's error comes back and not this
  // client's own.
  auto invalid = block_on(client->http_client_get("::", AsyncBody::empty(), false));
  EXPECT_NE(invalid.error().message(), "http client is not provided");
}

TEST(HttpClient, RedactUrlDropsQueryAndFragment) {
  struct Case {
    std::string_view in, out;
  };
  // The colon inside the path must survive; only what starts at "?" or "#" goes.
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
