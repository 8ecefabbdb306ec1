/*
 * Drives stream_language_request against in-memory HTTP clients, so no network is needed.
 * FakeClient gives a fixed reply and records what it was sent, while FailingClient fails at the
 * send. run() polls the returned future by hand, and texts() flattens a stream or an error into
 * strings, so many tests are tables of one expected result per row. with_key() sets the key and
 * base URL that a case needs. Tests about logging create their LogCapture before the request runs,
 * so that its records are caught.
 */
#include "ai/provider/stream_language_request.h"

#include <gtest/gtest.h>

#include <mutex>

#include "ai/provider/catalogue.h"
#include "ai/provider/request_test_support.h"
#include "ai/provider/xresponse/test_support.h"
#include "http_client/http_client.h"

namespace ai {
namespace {

using testing::request;
using testing::user;

// Answers every request with one canned status and body; keeps what it was sent.
class FakeClient final : public http_client::HttpClient {
 public:
  // Holds copies of the parts the tests compare, because the request itself is gone once send()
  // returns.
  struct Sent {
    std::string method;
    std::string uri;
    http_client::Headers headers;
    std::string body;
    bool streamed = false;
  };

  FakeClient(std::uint16_t status, std::string body) : status_(status), body_(std::move(body)) {}

  std::string_view type_name() const override { return "fake"; }
  // The interface makes send() const, hence the mutable mutex and list. This is a plain function
  // and not a coroutine, so a request is recorded at the call, even if the returned future is
  // never polled.
  http_client::ResponseFuture send(http_client::Request request) const override {
    Sent s{request.method, request.uri, request.headers, {}, request.extensions.streamed_response};
    // A body that offers no bytes leaves the recorded text empty.
    if (const auto& bytes = request.body.bytes()) s.body = *bytes;
    {
      // The inner block releases the lock before the reply is made, so the mutex guards only the
      // list.
      std::lock_guard lock(mutex_);
      sent_.push_back(std::move(s));
    }
    return reply(status_, body_);
  }
  // Returns a copy taken under the lock, so a caller can index it while the client goes on
  // recording.
  std::vector<Sent> sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
  }

 private:
  // A coroutine with by-value parameters: its frame holds its own copy of the body, so the future
  // does not depend on the client staying alive.
  static http_client::ResponseFuture reply(std::uint16_t status, std::string body) {
    http_client::Response r;
    r.status = status;
    r.body = http_client::AsyncBody::from_bytes(std::move(body));
    co_return r;
  }
  std::uint16_t status_;
  std::string body_;
  mutable std::mutex mutex_;
  mutable std::vector<Sent> sent_;
};

// Polls in a loop, with a waker that nothing here waits on. That is enough because the fake
// clients' futures need no outside event; the cap of 1000 polls turns a future that never
// completes into a reported failure and not a hang.
template <class T>
T run(zazi::Future<T> f) {
  zazi::Waker waker;
  for (int i = 0; i < 1000; ++i) {
    if (f.poll(waker)) return f.take();
  }
  // ADD_FAILURE only records the failure and goes on, so abort() has to end the run: there is no T
  // to return.
  ADD_FAILURE() << "future never completed";
  std::abort();
}

// The "failed:" prefix keeps an error apart from stream elements such as "text:Hi", so one
// comparison of vectors covers success and failure.
std::vector<std::string> texts(tl::expected<ResponseStream, AppError> r) {
  if (!r) return {"failed:" + r.error().message()};
  return testing::drain(*r);
}

// An empty key is passed on as such, so the provider ends up without one. The base is replaced on
// each call, which keeps the expected URIs independent of the providers' default addresses.
Provider with_key(Provider p, std::optional<std::string> key, std::string base = "https://api.example") {
  set_provider_api_key(p, key ? std::optional<SharedString>(SharedString(*key)) : std::nullopt);
  set_provider_api_base(p, SharedString(std::move(base)));
  return p;
}

// One content chunk and then the end marker, which drains to the single element "text:Hi". The
// OpenRouter row uses it too, although that road has its own reader.
const std::string kOpenAIReply =
    "data: {\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Hi\"}}]}\n\ndata: [DONE]\n";

// The lambdas capture nothing and so convert to function pointers, which lets each row build its
// provider around a client made inside the loop. LM Studio is given the key like the others, yet
// its row expects no header beyond Content-Type.
TEST(StreamLanguageRequest, EachVendorReachesItsPathWithItsHeaders) {
  struct Case {
    std::string name;
    Provider (*make)(HttpClientHandle);
    std::string model;
    std::string path;
    http_client::Headers headers;  // after Content-Type
    std::string reply;
    std::string text;
  } cases[] = {
      {"OpenAI", [](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "gpt-5", "/v1/chat/completions",
       {{"Authorization", "Bearer sk-1"}}, kOpenAIReply, "text:Hi"},
      {"HuggingFace", [](HttpClientHandle c) { return Provider(hugging_face_provider(c)); }, "r/m:p", "/v1/chat/completions",
       {{"Authorization", "Bearer sk-1"}}, kOpenAIReply, "text:Hi"},
      {"PublicAICo", [](HttpClientHandle c) { return Provider(publicai_co_provider(c, std::nullopt)); }, "any", "/v1/chat/completions",
       {{"Authorization", "Bearer sk-1"}}, kOpenAIReply, "text:Hi"},
      {"XAI", [](HttpClientHandle c) { return Provider(x_ai_provider(c)); }, "Grok3", "/v1/chat/completions",
       {{"Authorization", "Bearer sk-1"}}, kOpenAIReply, "text:Hi"},
      {"Vercel", [](HttpClientHandle c) { return Provider(vercel_provider(c)); }, "VZeroOnePointFiveLarge", "/v1/chat/completions",
       {{"Authorization", "Bearer sk-1"}}, kOpenAIReply, "text:Hi"},
      {"LMStudio", [](HttpClientHandle c) { return Provider(lm_studio_provider(c)); }, "whatever/model", "/v1/chat/completions",
       {}, kOpenAIReply, "text:Hi"},
      {"OpenRouter", [](HttpClientHandle c) { return Provider(open_router_provider(c)); }, "a/b", "/api/v1/chat/completions",
       {{"Authorization", "Bearer sk-1"}}, kOpenAIReply, "text:Hi"},
      {"Anthropic", [](HttpClientHandle c) { return Provider(anthropic_provider(c)); }, "claude-haiku-4-5", "/v1/messages",
       {{"anthropic-version", "2023-06-01"}, {"x-api-key", "sk-1"}},
       "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Hi\"}}\n"
       "event: message_stop\ndata: {\"type\":\"message_stop\"}\n",
       "text:Hi"},
      {"GoogleAI", [](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "gemini-2.5-pro",
       "/v1beta/models/gemini-2.5-pro:streamGenerateContent?alt=sse", {{"x-goog-api-key", "sk-1"}},
       "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"Hi\"}],\"role\":\"model\"},\"finishReason\":\"STOP\"}]}\n",
       "text:Hi"},
  };
  for (const Case& c : cases) {
    auto client = std::make_shared<FakeClient>(200, c.reply);
    Provider p = with_key(c.make(client), "sk-1");
    LanguageModelRequest r = request(c.model, {});
    r.messages.push_back(user("hello"));
    // The replies differ in format, so a road that chose the wrong reader would not drain to the
    // expected text.
    EXPECT_EQ(texts(run(stream_language_request(p, std::move(r)))), std::vector<std::string>{c.text}) << c.name;
    auto sent = client->sent();
    // An ASSERT, because the checks below index sent[0], which does not exist if nothing was sent.
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].uri, "https://api.example" + c.path) << c.name;
    http_client::Headers expected{{"Content-Type", "application/json"}};
    expected.insert(expected.end(), c.headers.begin(), c.headers.end());
    // Compares the whole list, so an extra header or a changed order fails as well as a wrong
    // value.
    EXPECT_EQ(sent[0].headers, expected) << c.name;
    EXPECT_TRUE(sent[0].streamed);
    // Looks for the user's text alone, since each vendor wraps it in a body of its own shape.
    EXPECT_NE(sent[0].body.find("hello"), std::string::npos) << c.name;
    EXPECT_EQ(sent[0].uri.find("sk-1"), std::string::npos) << c.name;
  }
}

// The rows also pin the order of the checks. With no key, Google, xAI and Vercel report the key
// although the model "nope" is bad too, whereas OpenAI reports the bad model "gpt-6" first.
TEST(StreamLanguageRequest, MissingKeyTextsAndNothingSent) {
  struct Case {
    Provider (*make)(HttpClientHandle);
    std::string model;
    std::string error;
  } cases[] = {
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "gpt-5",
       "Provide your OpenAI API key in settings to continue"},
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "gpt-6", "api request should be valid"},
      {[](HttpClientHandle c) { return Provider(hugging_face_provider(c)); }, "m",
       "Provide your HuggingFace API key in settings to continue"},
      {[](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "nope",
       "Provide your GoogleAI API key in settings to continue"},
      {[](HttpClientHandle c) { return Provider(x_ai_provider(c)); }, "nope", "provide your xAI API key in the settings to continue"},
      {[](HttpClientHandle c) { return Provider(vercel_provider(c)); }, "nope",
       "provide your Vercel API key in the settings to continue"},
      {[](HttpClientHandle c) { return Provider(open_router_provider(c)); }, "m",
       "provide your Open Router API key in the settings to continue"},
      {[](HttpClientHandle c) { return Provider(anthropic_provider(c)); }, "m",
       "provide your Anthropic API key in the settings to continue"},
      {[](HttpClientHandle c) { return Provider(stability_provider(c)); }, "m", "Stability does not support stream language request"},
  };
  for (const Case& c : cases) {
    auto client = std::make_shared<FakeClient>(200, "");
    Provider p = with_key(c.make(client), std::nullopt);
    std::string expected = c.error;
    // A starts-with test: a search backwards from position 0 can match only there. Case matters,
    // so "Provide your OpenAI..." is replaced by the text built from the provider's name, while
    // "provide your xAI..." is compared as written.
    if (expected.rfind("Provide your ", 0) == 0) {
      expected = missing_api_key_error(provider_name(p).view());  // the display name of the catalogue
    }
    EXPECT_EQ(texts(run(stream_language_request(p, request(c.model, {})))), std::vector<std::string>{"failed:" + expected});
    // Shows that the error arose before the client was reached, whatever its text.
    EXPECT_TRUE(client->sent().empty()) << expected;
  }
}

// xAI and Vercel put a general message in front, so the builder's error moves down to be the one
// cause. Google passes the builder's error on as it is, so the same kind of fault appears as the
// message and the causes are empty.
TEST(StreamLanguageRequest, BuilderErrorsTable) {
  struct Case {
    Provider (*make)(HttpClientHandle);
    std::string message;
    std::vector<std::string> causes;
  } cases[] = {
      {[](HttpClientHandle c) { return Provider(x_ai_provider(c)); }, "api request should be valid", {"model id should be valid"}},
      {[](HttpClientHandle c) { return Provider(vercel_provider(c)); }, "api request should be valid", {"Matching variant not found"}},
      {[](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "Matching variant not found", {}},
  };
  for (const Case& c : cases) {
    auto client = std::make_shared<FakeClient>(200, "");
    auto r = run(stream_language_request(with_key(c.make(client), "k"), request("unknown-model", {})));
    // Has to stop the test on success, because r.error() may be read only when r holds an error.
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message(), c.message);
    EXPECT_EQ(r.error().causes(), c.causes);
    EXPECT_TRUE(client->sent().empty());
  }
}

// The first rows walk the edge of the success range: 299 streams, while 199 and 300 fail, and with
// an empty body only the status line is left. The others pair error bodies with each vendor's way
// of reading them. For xAI, {"error":"Bad model"} gives the bare text, but a nested message gets
// the status in front: "400 Bad Request: nested". LM Studio's JSON followed by a stray x does not
// parse, so the status stands alone.
TEST(StreamLanguageRequest, StatusBoundariesAndErrorBodies) {
  struct Case {
    Provider (*make)(HttpClientHandle);
    std::string model;
    std::uint16_t status;
    std::string body;
    std::string result;
  } cases[] = {
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "o1", 299, kOpenAIReply, "text:Hi"},
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "o1", 199, "", "failed:199 <unknown status code>"},
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "o1", 300, "", "failed:300 Multiple Choices"},
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "o1", 401,
       R"({"error":{"message":"Incorrect API key provided","code":"invalid_api_key"}})", "failed:Incorrect API key provided"},
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "o1", 404, "404 Not Found", "failed:404 Not Found"},
      {[](HttpClientHandle c) { return Provider(x_ai_provider(c)); }, "Grok3", 400, R"({"error":"Bad model"})", "failed:Bad model"},
      {[](HttpClientHandle c) { return Provider(x_ai_provider(c)); }, "Grok3", 400, R"({"error":{"message":"nested"}})",
       "failed:400 Bad Request: nested"},
      // LM Studio's string form meets an OpenAI-format body: the status, then the server's message.
      {[](HttpClientHandle c) { return Provider(lm_studio_provider(c)); }, "m", 500,
       R"j({"error":{"message":"Model crashed while loading (out of memory)","type":"server_error"}})j",
       "failed:500 Internal Server Error: Model crashed while loading (out of memory)"},
      {[](HttpClientHandle c) { return Provider(lm_studio_provider(c)); }, "m", 404,
       "<!DOCTYPE html>\n<html><body><h1>Not Found</h1></body></html>", "failed:404 Not Found"},
      {[](HttpClientHandle c) { return Provider(anthropic_provider(c)); }, "m", 529,
       R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})", "failed:Overloaded"},
      {[](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "gemini-2.5-pro", 503, R"({"error":"busy"})",
       "failed:response error, status=503 Service Unavailable: busy"},
      {[](HttpClientHandle c) { return Provider(ollama_provider(c)); }, "llama3", 404,
       R"({"error":"model 'llama3' not found, try pulling it first"})",
       "failed:404 Not Found: model 'llama3' not found, try pulling it first"},
      {[](HttpClientHandle c) { return Provider(ollama_provider(c)); }, "llama3", 502, "", "failed:502 Bad Gateway"},
      {[](HttpClientHandle c) { return Provider(lm_studio_provider(c)); }, "m", 500, R"({"error":"model not loaded"} x)",
       "failed:500 Internal Server Error"},
      {[](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "gemini-2.5-pro", 400,
       R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"}})", "failed:API key not valid."},
      {[](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "gemini-2.5-pro", 599, "oops",
       "failed:response error, status=599 <unknown status code>"},
  };
  for (const Case& c : cases) {
    testing::LogCapture quiet("off");
    auto client = std::make_shared<FakeClient>(c.status, c.body);
    // Each row sets a key, so the roads that require one get past that check and reach the fake
    // reply.
    auto r = run(stream_language_request(with_key(c.make(client), "k"), request(c.model, {})));
    std::vector<std::string> got = texts(std::move(r));
    EXPECT_EQ(got, std::vector<std::string>{c.result}) << c.status << " " << c.body;
  }
}

// The 401 reply takes each road through its error path as well, so the key is looked for in the
// records of the request, of the status and of the failure.
TEST(StreamLanguageRequest, NoRecordHoldsTheKey) {
  testing::LogCapture log("trace");
  const std::string key = "sk-secret-123";
  Provider (*makers[])(HttpClientHandle) = {
      [](HttpClientHandle c) { return Provider(open_ai_provider(c)); },
      [](HttpClientHandle c) { return Provider(hugging_face_provider(c)); },
      [](HttpClientHandle c) { return Provider(open_router_provider(c)); },
      [](HttpClientHandle c) { return Provider(anthropic_provider(c)); },
      [](HttpClientHandle c) { return Provider(google_ai_provider(c)); },
      [](HttpClientHandle c) { return Provider(publicai_co_provider(c, std::nullopt)); },
  };
  // Runs parallel to makers: index i picks both, so a new maker needs its model at the same
  // position. OpenAI and Google get known names because their builders reject unknown ones; "m"
  // will do for the others.
  const char* models[] = {"gpt-5", "m", "m", "m", "gemini-2.5-pro", "m"};
  for (std::size_t i = 0; i < std::size(makers); ++i) {
    auto client = std::make_shared<FakeClient>(401, R"({"error":{"message":"bad key"}})");
    LanguageModelRequest r = request(models[i], {});
    r.messages.push_back(user("hello"));
    run(stream_language_request(with_key(makers[i](client), key), std::move(r)));
  }
  std::string all = log.all();
  // Proves that something was captured; on an empty log the search for the key below would pass
  // without showing anything.
  EXPECT_NE(all.find("request="), std::string::npos);
  EXPECT_EQ(all.find(key), std::string::npos);
  // Bodies and request forms are trace records only.
  for (const std::string& m : log.messages("DEBUG")) EXPECT_EQ(m.find("hello"), std::string::npos) << m;
}

// Fails each send with a fixed error and never gives a response, which stands for a server that
// cannot be reached.
class FailingClient final : public http_client::HttpClient {
 public:
  std::string_view type_name() const override { return "failing"; }
  http_client::ResponseFuture send(http_client::Request) const override {
    return http_client::failed_response(AppError("Request error, connection refused"));
  }
};

TEST(StreamLanguageRequest, SendFailurePassesTheClientError) {
  // The filter names the target that open_ai_road sets as send_error_target, at error level, so
  // the trace of the request body does not get in.
  testing::LogCapture log("ai::provider::open_ai::language_model::xrequest=error");
  auto client = std::make_shared<FailingClient>();
  // The unary plus turns each lambda into a function pointer. Without it the two lambdas have
  // different types and the braced list has no common element type to loop over.
  for (auto make : {+[](HttpClientHandle c) { return Provider(open_ai_provider(c)); },
                    +[](HttpClientHandle c) { return Provider(anthropic_provider(c)); }}) {
    Provider p = with_key(make(client), "k");
    // OpenAI needs a model that its builder accepts, or the call would end before the send; the
    // Anthropic road takes "m".
    EXPECT_EQ(texts(run(stream_language_request(p, request(p.kind() == ProviderKind::OpenAI ? "gpt-5" : "m", {})))),
              std::vector<std::string>{"failed:Request error, connection refused"});
  }
  // Only the OpenAI road writes the record.
  EXPECT_EQ(log.messages("ERROR"), std::vector<std::string>{"error=Request error, connection refused"});
}

// Pins the wording per vendor: OpenAI and Google join the number with ".status=", OpenRouter and
// Anthropic with ", status=". The xAI and Vercel rows expect no record, because their road leaves
// status_target empty.
TEST(StreamLanguageRequest, StatusRecordsTable) {
  struct Case {
    Provider (*make)(HttpClientHandle);
    std::string model;
    std::string target;
    std::vector<std::string> records;
  } cases[] = {
      {[](HttpClientHandle c) { return Provider(open_ai_provider(c)); }, "gpt-5", "ai::provider::open_ai::provider",
       {"http_response.status=200"}},
      {[](HttpClientHandle c) { return Provider(open_router_provider(c)); }, "m", "ai::provider::open_router::provider",
       {"http_response, status=200"}},
      {[](HttpClientHandle c) { return Provider(anthropic_provider(c)); }, "m", "ai::provider::anthropic::provider",
       {"http_response, status=200"}},
      {[](HttpClientHandle c) { return Provider(google_ai_provider(c)); }, "gemini-2.5-pro", "ai::provider::google_ai::provider",
       {"http_response.status=200"}},
      {[](HttpClientHandle c) { return Provider(x_ai_provider(c)); }, "Grok4", "ai::provider::x_ai::provider", {}},
      {[](HttpClientHandle c) { return Provider(vercel_provider(c)); }, "VZeroOnePointFiveLarge", "ai::provider::vercel::provider", {}},
  };
  for (const Case& c : cases) {
    // Listens to one target at debug level, which leaves trace records out. It is made anew for
    // each row, so the records of one vendor cannot count for the next.
    testing::LogCapture log(c.target + "=debug");
    // An empty body is enough, since the status record is written before any of the body is read.
    auto client = std::make_shared<FakeClient>(200, "");
    run(stream_language_request(with_key(c.make(client), "k"), request(c.model, {})));
    EXPECT_EQ(log.messages("DEBUG"), c.records) << c.target;
    EXPECT_TRUE(log.messages("TRACE").empty()) << "bodies are trace records";
  }
}

// One client serves all three requests, so its list shows that the first two sent nothing and that
// the third was sent once.
TEST(StreamLanguageRequest, MalformedRequestsSendNothing) {
  auto client = std::make_shared<FakeClient>(200, "");
  // The header value becomes "Bearer sk\r\nX-Injected: 1", and the line break inside it makes
  // exchange() refuse it before the request is sent.
  auto bad_key = run(stream_language_request(with_key(Provider(open_ai_provider(client)), "sk\r\nX-Injected: 1"),
                                             request("gpt-5", {})));
  ASSERT_FALSE(bad_key);
  EXPECT_EQ(bad_key.error().message(), "failed to parse header value");
  // The joined text "not a url/v1/messages" cannot be built into a request. Only the failure is
  // checked, not its wording, which comes from the request builder.
  auto bad_base = run(stream_language_request(with_key(Provider(anthropic_provider(client)), "k", "not a url"), request("m", {})));
  EXPECT_FALSE(bad_base);
  EXPECT_TRUE(client->sent().empty());
  // A base ending in "/" is not normalised.
  run(stream_language_request(with_key(Provider(lm_studio_provider(client)), std::nullopt, "http://h:1/"), request("m", {})));
  // LM Studio needs no key, so this request goes out although none is set. The count covers the
  // client's whole life, including the two refused requests above.
  ASSERT_EQ(client->sent().size(), 1u);
  EXPECT_EQ(client->sent()[0].uri, "http://h:1//v1/chat/completions");
}

// Ollama has its own path to the client, so its transport errors are tested apart from those that
// pass through exchange().
TEST(StreamLanguageRequest, OllamaTransportFailureFailsAtOnce) {
  auto r = run(stream_language_request(ollama_provider(std::make_shared<FailingClient>()), request("llama3", {})));
  ASSERT_FALSE(r);
  // Compares only the beginning, so whatever follows that prefix in the message is left open.
  EXPECT_EQ(r.error().message().rfind("Ollama server is not reachable", 0), 0u);
  // A record built without a client fails the same way instead of reaching for one of its own.
  auto missing = run(stream_language_request(ollama_provider(nullptr), request("llama3", {})));
  ASSERT_FALSE(missing);
  // Here the whole message is fixed: the same prefix, then the text that exchange() also uses for
  // a null client.
  EXPECT_EQ(missing.error().message(), "Ollama server is not reachable: http client is not provided");
}

}  // namespace
}  // namespace ai
