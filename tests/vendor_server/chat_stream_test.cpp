// The chat dispatch over the real HTTP client against the loopback vendor server: each vendor's
// request bytes and headers, its recorded reply streamed in pieces, and failed replies.
#include <gtest/gtest.h>

#include "ai/provider/catalogue.h"
#include "ai/provider/ollama/ollama_generate.h"
#include "ai/provider/request_models.h"
#include "ai/provider/stream_language_request.h"
#include "network_http_client/network_http_client.h"
#include "vendor_server.h"
#include "xlog/log.h"
#include "xruntime/test_support.h"

namespace {

using vendor_server::load_transcript;
using vendor_server::VendorServer;

// Each test gets its own server and HTTP client. A test sets a route, sends a request through the
// dispatch, then compares the streamed elements and the requests the server recorded, so counts
// and indices into that record start at zero in every test.
class ChatStream : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xlog::init("off", "never"); }

  // Passing nullopt clears the key, which serves both the vendors that need none and the
  // missing-key test. The base is replaced on the finished catalogue provider, so the vendor's own
  // path is still appended and lands on the loopback server.
  ai::Provider provider(ai::ProviderKind kind, std::optional<std::string> key = "sk-test") {
    ai::Provider p = ai::catalogue_provider(kind, client_);
    ai::set_provider_api_base(p, ai::SharedString(server_.base_url()));
    ai::set_provider_api_key(p, key ? std::optional<ai::SharedString>(ai::SharedString(*key)) : std::nullopt);
    return p;
  }

  // The smallest request: one user message and none of the optional settings. What else turns up
  // in a recorded body was therefore either set by the test or added by the vendor's format.
  static ai::LanguageModelRequest request(std::string model, std::string text = "Hello") {
    ai::LanguageModelRequest r;
    r.model_id = ai::SharedString(std::move(model));
    r.messages.push_back({ai::MessageRole::User, ai::Content::text(ai::SharedString(std::move(text)))});
    return r;
  }

  // "text:..." / "error:..." per element, or "failed:<message>" when the request failed.
  static std::vector<std::string> run(ai::Provider p, ai::LanguageModelRequest r) {
    // There are two levels of failure. When the request itself fails there is no stream, and the
    // result is a single "failed:" entry; an error inside a running stream becomes one element
    // among the others.
    auto stream = xruntime::testing::block_on(ai::stream_language_request(std::move(p), std::move(r)));
    if (!stream) return {"failed:" + stream.error().message()};
    std::vector<std::string> out;
    for (;;) {
      auto element = xruntime::testing::block_on(ai::next_stream_element(*stream));
      // An empty element means the stream has ended. An element holding an error does not end the
      // loop, because text can still follow it, as the OpenAI and Anthropic replies below show.
      if (!element) break;
      out.push_back(*element ? "text:" + (*element)->text() : "error:" + element->error().message());
    }
    return out;
  }

  VendorServer server_;
  std::shared_ptr<network_http_client::NetworkHttpClient> client_ = network_http_client::NetworkHttpClient::create();
};

TEST_F(ChatStream, OpenAIBodyBytesAndReply) {
  server_.route("POST", "/v1/chat/completions", load_transcript("open_ai_chat.sse"));
  ai::LanguageModelRequest r = request("gpt-5");
  r.reasoning_effort = ai::ReasoningEffort::TWO;
  r.temperature = 0.7;
  r.output_token_limit = 1000;
  r.system_prompt = ai::SharedString("Be brief");
  // Errors keep their place between the texts: a chunk that cannot be read and an error sent by
  // the server each give one element, and the pieces after them still arrive. The empty text at
  // the start is delivered as well, not dropped.
  EXPECT_EQ(run(provider(ai::ProviderKind::OpenAI), std::move(r)),
            (std::vector<std::string>{"text:", "text:Hel", "error:Unexpected error: Invalid response format", "text:lo, ",
                                      "error:The server had an error while processing your request.", "text:wörld", "text:!"}));
  auto sent = server_.requests();
  // An ASSERT rather than an EXPECT, since the lines below index sent[0] and must not run on an
  // empty record.
  ASSERT_EQ(sent.size(), 1u);
  // Compared byte for byte, so field order counts. The system prompt is written after the user
  // message, effort TWO becomes "medium", and the temperature is doubled for this vendor: 0.7 on
  // the request is 1.4 in the body.
  EXPECT_EQ(sent[0].body,
            R"({"model":"gpt-5","messages":[{"role":"user","content":"Hello"},{"role":"system","content":"Be brief"}],)"
            R"("reasoning_effort":"medium","stream":true,"max_completion_tokens":1000,"temperature":1.4})");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
}

// These vendors share one path and one reply format. What differs is the model's name on the wire,
// where "Grok3" becomes "grok-3" but "repo/model:fast" passes unchanged, and whether a bearer key
// is sent.
TEST_F(ChatStream, CompatibleVendorsTable) {
  struct Case {
    ai::ProviderKind kind;
    std::string model;
    std::string wire_model;
    bool bearer;
  } cases[] = {
      {ai::ProviderKind::XAI, "Grok3", "grok-3", true},
      {ai::ProviderKind::LMStudio, "qwen/qwen3-8b@q4", "qwen/qwen3-8b@q4", false},
      {ai::ProviderKind::PublicAICo, "swiss-ai/apertus-70b", "swiss-ai/apertus-70b", true},
      {ai::ProviderKind::Vercel, "VZeroOnePointFiveMedium", "v0-1.5-md", true},
      {ai::ProviderKind::HuggingFace, "repo/model:fast", "repo/model:fast", true},
  };
  server_.route("POST", "/v1/chat/completions", load_transcript("open_ai_chat_crlf.sse"));
  for (const Case& c : cases) {
    // The route stays for the whole loop while the record is emptied for each case, so that
    // sent[0] is the request of the current case.
    server_.clear_requests();
    EXPECT_EQ(run(provider(c.kind, c.bearer ? std::optional<std::string>("sk-test") : std::nullopt), request(c.model)),
              (std::vector<std::string>{"text:Gr", "text:üß", "text:e"}))
        << c.model;
    auto sent = server_.requests();
    ASSERT_EQ(sent.size(), 1u);
    // rfind from position 0 that returns 0 is a prefix test. The body is pinned up to the end of
    // its messages, and the fields after them are left open.
    EXPECT_EQ(sent[0].body.rfind(R"({"model":")" + c.wire_model + R"(","messages":[{"role":"user","content":"Hello"}])", 0), 0u)
        << sent[0].body;
    // Without a key the header has to be missing altogether; an empty bearer value would fail
    // here.
    EXPECT_EQ(sent[0].has_header("Authorization"), c.bearer) << c.model;
  }
}

TEST_F(ChatStream, OpenRouterBody) {
  server_.route("POST", "/api/v1/chat/completions", load_transcript("open_router_chat.sse"));
  EXPECT_EQ(run(provider(ai::ProviderKind::OpenRouter), request("a/b")),
            (std::vector<std::string>{"text:", "text:Bon", "text:jour", "error:Unexpected error: Invalid response format", "text:"}));
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The test sets no temperature, yet this format writes 0.0 and a usage object, which the OpenAI
  // body above does not have.
  EXPECT_EQ(sent[0].body,
            R"({"model":"a/b","messages":[{"role":"user","content":"Hello"}],"stream":true,"temperature":0.0,"usage":{"include":false}})");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-test");
}

TEST_F(ChatStream, AnthropicBodyAndEvents) {
  server_.route("POST", "/v1/messages", load_transcript("anthropic_messages.sse"));
  ai::LanguageModelRequest r = request("claude-opus-4-1");
  r.reasoning_effort = ai::ReasoningEffort::THREE;
  r.output_token_limit = 1000;
  EXPECT_EQ(run(provider(ai::ProviderKind::Anthropic), std::move(r)),
            (std::vector<std::string>{"text:", "text:Hello", "error:Overloaded", "text: there"}));
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The output limit of 1000 does not appear as such. Effort THREE gives a thinking budget of
  // 8000, and Anthropic requires max_tokens to be greater than the budget, so 8001 is sent.
  EXPECT_EQ(sent[0].body,
            R"({"model":"claude-opus-4-1","messages":[{"role":"user","content":"Hello"}],"max_tokens":8001,"stream":true,)"
            R"("thinking":{"type":"enabled","budget_tokens":8000}})");
  // This vendor takes the key in a header of its own, so the bearer header must be absent rather
  // than sent beside it.
  EXPECT_EQ(sent[0].header("x-api-key"), "sk-test");
  EXPECT_EQ(sent[0].header("anthropic-version"), "2023-06-01");
  EXPECT_FALSE(sent[0].has_header("Authorization"));
}

TEST_F(ChatStream, GoogleBodyKeyHeaderAndReply) {
  server_.route("POST", "/v1beta/models/gemini-2.5-pro:streamGenerateContent", load_transcript("google_stream.sse"));
  ai::LanguageModelRequest r = request("gemini-2.5-pro");
  r.reasoning_effort = ai::ReasoningEffort::THREE;
  EXPECT_EQ(run(provider(ai::ProviderKind::GoogleAI), std::move(r)),
            (std::vector<std::string>{"text:Hel", "text:lo there", "error:Unexpected error: Invalid response format", "text:."}));
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The route was set without a query and still matched, so the query is checked here: alt=sse is
  // what asks Google for server-sent events instead of a JSON array.
  EXPECT_EQ(sent[0].target, "/v1beta/models/gemini-2.5-pro:streamGenerateContent?alt=sse");
  EXPECT_EQ(sent[0].header("x-goog-api-key"), "sk-test");
  // The model stands both in the path and in the body. Effort THREE means a budget of 20000 here
  // against 8000 for Anthropic, so the effort levels are mapped per vendor.
  EXPECT_EQ(sent[0].body,
            R"({"model":"gemini-2.5-pro","contents":[{"parts":[{"text":"Hello"}],"role":"user"}],)"
            R"("generationConfig":{"responseModalities":["TEXT"],"thinkingConfig":{"thinkingBudget":20000}}})");
}

// How a failed reply becomes one message. A body with a readable error gives the server's own
// words, otherwise the status line is used, and a code without a known reason reads "<unknown
// status code>". The wording depends on the vendor: the same 599 reply is reported differently for
// Anthropic and for Google.
TEST_F(ChatStream, FailedRepliesTable) {
  struct Case {
    ai::ProviderKind kind;
    std::string model;
    std::string path;
    std::string transcript;
    std::string message;
  } cases[] = {
      {ai::ProviderKind::OpenAI, "gpt-4o", "/v1/chat/completions", "open_ai_error_401.json",
       "Incorrect API key provided: sk-abc. You can find your API key at the settings page."},
      {ai::ProviderKind::OpenAI, "gpt-4o", "/v1/chat/completions", "not_found_404.txt", "404 Not Found"},
      {ai::ProviderKind::Anthropic, "m", "/v1/messages", "unknown_599.txt", "599 <unknown status code>"},
      {ai::ProviderKind::XAI, "Grok4", "/v1/chat/completions", "string_error_400.json",
       "Model grok-9 does not exist or you do not have access to it."},
      // The other form: the status, then the server's message.
      {ai::ProviderKind::OpenRouter, "m", "/api/v1/chat/completions", "string_error_400.json",
       "400 Bad Request: Model grok-9 does not exist or you do not have access to it."},
      {ai::ProviderKind::GoogleAI, "gemini-2.0-flash", "/v1beta/models/gemini-2.0-flash:streamGenerateContent",
       "google_error_400.json", "API key not valid. Please pass a valid API key."},
      {ai::ProviderKind::GoogleAI, "gemini-2.0-flash", "/v1beta/models/gemini-2.0-flash:streamGenerateContent",
       "unknown_599.txt", "response error, status=599 <unknown status code>"},
  };
  for (const Case& c : cases) {
    // A route for the same method and path replaces the earlier one. The table relies on this, as
    // several cases share a path with different replies.
    server_.route("POST", c.path, load_transcript(c.transcript));
    EXPECT_EQ(run(provider(c.kind), request(c.model)), std::vector<std::string>{"failed:" + c.message}) << c.transcript;
  }
  // A path the server does not serve.
  ai::Provider p = provider(ai::ProviderKind::LMStudio, std::nullopt);
  // The vendor's path is appended to this base, so the request matches no route and gets the
  // server's own 404.
  ai::set_provider_api_base(p, ai::SharedString(server_.base_url() + "/nowhere"));
  EXPECT_EQ(run(std::move(p), request("m")), std::vector<std::string>{"failed:404 Not Found"});
}

// The key is checked before anything is sent. The message names the vendor, and the empty record
// at the end shows that no request left the client.
TEST_F(ChatStream, MissingKeySendsNothing) {
  EXPECT_EQ(run(provider(ai::ProviderKind::XAI, std::nullopt), request("Grok4")),
            std::vector<std::string>{"failed:provide your xAI API key in the settings to continue"});
  EXPECT_EQ(run(provider(ai::ProviderKind::Anthropic, std::nullopt), request("m")),
            std::vector<std::string>{"failed:provide your Anthropic API key in the settings to continue"});
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(ChatStream, OllamaGenerationAndModelList) {
  server_.route("POST", "/api/generate", load_transcript("ollama_generate.ndjson"));
  server_.route("GET", "/api/tags", load_transcript("ollama_tags.json"));
  // Built from the test's client instead of through provider(), because this provider carries an
  // Ollama client of its own, which the model list below takes out of it.
  ai::Provider p = ai::ollama_provider(client_);
  ai::set_provider_api_base(p, ai::SharedString(server_.base_url()));
  ai::LanguageModelRequest r = request("llama3.2", "Why is the sky blue?");
  r.temperature = 0.5;
  // p is copied into the call, not moved, since the same provider is used again for the model list
  // and for the failing request.
  auto items = run(p, std::move(r));
  std::string joined;
  for (const std::string& i : items) {
    // Any error element stops the test here and is printed, so it cannot slip into the joined
    // text. The 5 below is the length of "text:".
    ASSERT_EQ(i.rfind("text:", 0), 0u) << i;
    joined += i.substr(5);
  }
  EXPECT_EQ(joined, "The sky is blue.");
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The user message goes out as a plain prompt, not as a list of messages. The temperature sits
  // under options and is not scaled: 0.5 stays 0.5, unlike in the OpenAI body.
  EXPECT_EQ(sent[0].body, R"({"model":"llama3.2","prompt":"Why is the sky blue?","options":{"temperature":0.5},"stream":true})");

  auto models = xruntime::testing::block_on(ai::ollama::ollama_list_local_models(p.get_if<ai::OllamaProvider>()->client));
  ASSERT_TRUE(models) << models.error().message();
  ASSERT_EQ(models->size(), 2u);
  EXPECT_EQ((*models)[0].name, "llama3.2:latest");
  // 5225388164 is above 4294967295, so a size read into 32 bits would fail this line.
  EXPECT_EQ((*models)[1].size, 5225388164u);

  // Replaces the reply used above. Here the message joins the status and the server's text, the
  // form OpenRouter's errors take too.
  server_.route("POST", "/api/generate", load_transcript("ollama_model_missing.json"));
  EXPECT_EQ(run(p, request("nope")),
            std::vector<std::string>{R"(failed:404 Not Found: model "nope" not found, try pulling it first)"});
}

// A body that stops before its vendor's end mark: what arrived, then the cut, one case per format.
TEST_F(ChatStream, ACutStreamEndsWithTheErrorAfterItsText) {
  // Each of these helpers builds one whole unit of its format, closing line ends included, so the
  // cut falls between units and not inside one. The text is pasted in without escaping and must
  // hold no quotes or backslashes. A null finish_reason says that the reply is still going on.
  auto chat_chunk = [](const std::string& text) {
    return "data: {\"id\":\"c\",\"object\":\"chat.completion.chunk\",\"created\":1,\"model\":\"m\",\"choices\":"
           "[{\"index\":0,\"delta\":{\"content\":\"" + text + "\"},\"finish_reason\":null}]}\n\n";
  };
  // Only a text delta: no case adds the message_stop event with which Anthropic ends a reply.
  auto anthropic_delta = [](const std::string& text) {
    return "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":"
           "{\"type\":\"text_delta\",\"text\":\"" + text + "\"}}\n\n";
  };
  // Google's events are separated by CRLF pairs here, and the chunk carries no finishReason.
  auto google_chunk = [](const std::string& text) {
    return "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"" + text + "\"}],\"role\":\"model\"},\"index\":0}]}\r\n\r\n";
  };
  // One JSON object per line with no event framing; done stays false, so no line announces the
  // end.
  auto ollama_line = [](const std::string& text) {
    return "{\"model\":\"llama3.2\",\"response\":\"" + text + "\",\"done\":false}\n";
  };
  struct Case {
    std::string name;
    ai::ProviderKind kind;
    std::string model;
    std::string path;
    std::vector<std::string> pieces;
  } cases[] = {
      {"OpenAI format", ai::ProviderKind::OpenAI, "gpt-5", "/v1/chat/completions",
       {chat_chunk("Second part, "), chat_chunk("and then")}},
      {"OpenRouter", ai::ProviderKind::OpenRouter, "a/b", "/api/v1/chat/completions",
       {chat_chunk("Second part, "), chat_chunk("and then")}},
      {"Anthropic", ai::ProviderKind::Anthropic, "claude-haiku-4-5", "/v1/messages",
       {"event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\",\"type\":\"message\","
        "\"role\":\"assistant\",\"model\":\"c\",\"content\":[]}}\n\n",
        anthropic_delta("Second part, "), anthropic_delta("and then")}},
      {"Google", ai::ProviderKind::GoogleAI, "gemini-2.5-pro", "/v1beta/models/gemini-2.5-pro:streamGenerateContent",
       {google_chunk("Second part, "), google_chunk("and then")}},
      {"Ollama", ai::ProviderKind::Ollama, "llama3.2", "/api/generate", {ollama_line("Second part, "), ollama_line("and then")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vendor_server::Reply reply;
    reply.pieces = c.pieces;
    // Ollama streams one JSON object per line, the other vendors server-sent events, and the
    // reply's type says which.
    reply.content_type = c.kind == ai::ProviderKind::Ollama ? "application/x-ndjson" : "text/event-stream";
    server_.route("POST", c.path, reply);
    ai::Provider p = c.kind == ai::ProviderKind::Ollama ? ai::ollama_provider(client_) : provider(c.kind);
    if (c.kind == ai::ProviderKind::Ollama) ai::set_provider_api_base(p, ai::SharedString(server_.base_url()));
    auto elements = run(p, request(c.model));
    ASSERT_FALSE(elements.empty());
    // The missing end mark must be reported after the text, so that a reply cut short is not taken
    // for a whole one. The check above makes back() valid.
    EXPECT_EQ(elements.back(), "error:the reply ended before the server finished it");
    std::string text;
    // Runs over all but the last element, which is the error. Each of them has to be text, so the
    // cut is reported once and nothing that arrived before it is lost.
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
      ASSERT_TRUE(elements[i].starts_with("text:")) << elements[i];
      text += elements[i].substr(5);
    }
    EXPECT_EQ(text, "Second part, and then");
  }
}

TEST_F(ChatStream, OllamaServerGone) {
  int port;
  {
    // The server exists only inside this block. Its port number outlives it, which gives an
    // address where nothing is expected to listen.
    VendorServer gone;
    port = gone.port();
  }
  ai::OllamaClient client(ai::SharedString("http://127.0.0.1:" + std::to_string(port)), client_);
  auto r = xruntime::testing::block_on(ai::ollama::ollama_generate_stream(client, ai::ollama::GenerateRequest{}));
  ASSERT_FALSE(r);
  // Only the prefix is compared; the detail after the colon is left open.
  EXPECT_EQ(r.error().message().rfind("Ollama server is not reachable: ", 0), 0u) << r.error().message();
}

}  // namespace

namespace {

// The routes of the end-to-end run: replies chosen by the body's model, the title request answered
// by its own reply, and the list of three chat models.
class EndToEndRoutes : public ChatStream {
 protected:
  // Runs before each test. The plain chat route is the fallback for bodies that no condition
  // matches. A title request also names one of the listed models, so two conditions fit it; the
  // title route is set ahead of the model routes, and its reply has to win.
  void SetUp() override {
    server_.route("GET", "/api/v0/models", load_transcript("models_lm_studio_three.json"));
    server_.route("POST", "/v1/chat/completions", load_transcript("not_found_404.txt"));
    server_.route_when("POST", "/v1/chat/completions", vendor_server::body_contains(kTitlePrompt),
                       load_transcript("lm_studio_title.sse"));
    for (const char* model : {"openai/gpt-oss-20b", "qwen/qwen3-4b", "google/gemma-3-12b"}) {
      server_.route_when("POST", "/v1/chat/completions", vendor_server::body_model_is(model),
                         load_transcript("lm_studio_chat_markdown.sse"));
    }
  }
  // Errors are kept in brackets instead of being skipped, so they spoil a comparison visibly:
  // "text:a" and "error:b" join to "a[error:b]".
  static std::string joined(const std::vector<std::string>& elements) {
    std::string out;
    for (const std::string& e : elements) out += e.starts_with("text:") ? e.substr(5) : "[" + e + "]";
    return out;
  }
  // Matched against the raw JSON body, where a line break is escaped. The string therefore ends in
  // a backslash and an n, while the prompt in the test below holds a real line break.
  static constexpr const char* kTitlePrompt = "Summarize title with max 5 words without punctuation.\\n";
};

TEST_F(EndToEndRoutes, EachModelGetsTheMarkdownReplyInPieces) {
  for (const char* model : {"openai/gpt-oss-20b", "qwen/qwen3-4b", "google/gemma-3-12b"}) {
    SCOPED_TRACE(model);
    auto elements = run(provider(ai::ProviderKind::LMStudio), request(model));
    // More than eight elements show that the reply was streamed in pieces and not delivered as one
    // block.
    EXPECT_GT(elements.size(), 8u);
    std::string text = joined(elements);
    EXPECT_NE(text.find("Here is **bold text** and another **bold run**."), std::string::npos) << text;
    // Searched in the joined text because a piece may end anywhere, even inside the code fence.
    // Line breaks, indentation and quotes must survive the JSON decoding and the joining.
    EXPECT_NE(text.find("```python\ndef greet(name):\n    return f\"Hello, {name}!\"\n```\n"), std::string::npos) << text;
  }
  // One request per model: the dispatch sends nothing of its own beside the chat request.
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(EndToEndRoutes, TheTitlePromptGetsTheTitleAndAnUnknownModelTheFallback) {
  ai::LanguageModelRequest title = request("openai/gpt-oss-20b", "Summarize title with max 5 words without punctuation.\nHi");
  EXPECT_EQ(joined(run(provider(ai::ProviderKind::LMStudio), std::move(title))), "Friendly Greeting Exchange");
  auto other = run(provider(ai::ProviderKind::LMStudio), request("no/such-model"));
  // The fallback's 404 fails the request before a stream exists, so run() gives exactly one entry.
  ASSERT_EQ(other.size(), 1u);
  EXPECT_TRUE(other[0].starts_with("failed:")) << other[0];
}

TEST_F(EndToEndRoutes, ThreeChatModelsAreListed) {
  auto models = xruntime::testing::block_on(ai::request_models(provider(ai::ProviderKind::LMStudio)));
  ASSERT_TRUE(models) << models.error().message();
  std::vector<std::string> ids;
  for (const ai::ProviderModel& m : *models) ids.push_back(ai::model_id(m).str());
  // The comparison covers the order too: the models come in the order expected from the server's
  // list.
  EXPECT_EQ(ids, (std::vector<std::string>{"openai/gpt-oss-20b", "qwen/qwen3-4b", "google/gemma-3-12b"}));
}

}  // namespace
