/*
 * Runs request_models and request_models_task against a fake HTTP client and compares the
 * resulting rows or error, and in many tests the requests that went out. A reply or failure is
 * queued on the fake first, then the provider built around that same client is passed in and the
 * future is run to its end. Checking that nothing was sent is how the tests show that a call
 * stopped before the network. The small helpers build JSON entries and flatten rows into one
 * string, while display names and single records are also tested directly, without a client.
 */
#include "ai/provider/request_models.h"

#include <gtest/gtest.h>

#include "ai/provider/catalogue.h"
#include "ai/provider/fake_http_client_test_support.h"

namespace ai {
namespace {

using testing::FakeHttpClient;
using testing::run;

// Owns the fake client and shares it with the providers it makes, so replies queued on `client`
// reach them and their requests show up in its sent().
struct Fixture {
  std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();

  Provider provider(ProviderKind kind, std::optional<const char*> key = std::nullopt, const char* base = "http://h.test") {
    Provider p = catalogue_provider(kind, client);
    set_provider_api_base(p, SharedString(std::string_view(base)));
    // Ollama requests go through the provider's own client object rather than the handle given to
    // the catalogue, so that client is replaced by one whose transport is the fake.
    if (kind == ProviderKind::Ollama) {
      p.get_if<OllamaProvider>()->client = p.get_if<OllamaProvider>()->client.with_transport(client);
    }
    // Without a key the provider keeps the state the catalogue gave it; a blank key such as "  "
    // is still set as given.
    if (key) set_provider_api_key(p, SharedString(std::string_view(*key)));
    return p;
  }
};

// Flattens rows to "id=name" plus flags, joined by " | ", so one string comparison covers order,
// count and flags: an enabled text model reads "qwen-vl=qwen-vl text enabled". Rows must be
// language models, because language() is dereferenced without a check.
std::string rows_form(const std::vector<ProviderModel>& rows) {
  std::string out;
  for (const ProviderModel& row : rows) {
    const LanguageModel& m = *row.language();
    if (!out.empty()) out += " | ";
    out += m.id.str() + "=" + m.name.str();
    // Tells only whether the input list is non-empty, not which modalities it holds; a row that
    // names none prints no " text".
    out += m.input_modalities.empty() ? "" : " text";
    if (m.is_reasoning_supported) out += " reasoning";
    if (m.is_enabled) out += " enabled";
  }
  return out;
}

// The arguments are pasted into the JSON unescaped, so they must hold no quotes or backslashes.
std::string open_router_entry(const std::string& id, const std::string& name) {
  return R"({"id":")" + id + R"(","name":")" + name + R"(","created":1,"description":"d"})";
}

TEST(OpenRouterDisplayName, LastSegmentTrimmed) {
  struct Case {
    const char* name;
    const char* shown;
  };
  // The cut is at the last colon and trimming comes after it: "Meta: Llama: 3 70B " leaves " 3 70B
  // ", then "3 70B". A name that ends in a colon becomes empty and does not fall back to the full
  // name.
  const Case cases[] = {
      {"OpenAI: GPT-4o", "GPT-4o"},
      {"Meta: Llama: 3 70B ", "3 70B"},
      {"  Plain name\t", "Plain name"},
      {"Ends with:", ""},
      {"Vendor:\u00a0\u2003Model\u3000", "Model"},  // non-breaking, em and ideographic spaces
      {"Caf\u00e9:\u00e9t\u00e9", "\u00e9t\u00e9"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(open_router_display_name(c.name), c.shown) << c.name;
}

TEST(RequestModels, OpenRouterSortsByNameStably) {
  Fixture f;
  // After the cut the names are beta, Alpha, Al and Alpha. "Al" is a prefix of "Alpha" and goes
  // first, a2 stays ahead of a1 because it was served first, and lower-case "beta" follows the
  // capitals in byte order.
  f.client->reply(200, R"({"data":[)" + open_router_entry("b", "V: beta") + "," + open_router_entry("a2", "Alpha") + "," +
                           open_router_entry("al", "X: Al") + "," + open_router_entry("a1", "W: Alpha") + "]}");
  auto rows = run(request_models(f.provider(ProviderKind::OpenRouter)));
  ASSERT_TRUE(rows) << rows.error().message();
  EXPECT_EQ(rows_form(*rows), "al=Al | a2=Alpha | a1=Alpha | b=beta");
  auto sent = f.client->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].uri, "http://h.test/api/v1/models");
  // The provider has no key here, so Accept is the whole header list.
  EXPECT_EQ(sent[0].headers, (http_client::Headers{{"Accept", "application/json"}}));
  EXPECT_EQ(sent[0].body_kind, http_client::AsyncBody::Kind::Empty);
}

TEST(RequestModels, PublicAIFiltersAndSendsTheKey) {
  Fixture f;
  // The id filter is case-sensitive: "CohereLabs/aya" is dropped but "x/cohere-small" stays. The
  // last entry fails on its object, not on its id.
  f.client->reply(200, R"({"data":[{"id":"swiss-ai/apertus","object":"model","created":1,"owned_by":"o"},)"
                       R"({"id":"meta-llama/Llama-3","object":"model","created":1,"owned_by":"o"},)"
                       R"({"id":"CohereLabs/aya","object":"model","created":1,"owned_by":"o"},)"
                       R"({"id":"x/cohere-small","object":"model","created":1,"owned_by":"o"},)"
                       R"({"id":"y","object":"embedding","created":1,"owned_by":"o"}]})");
  // A key of two spaces counts as present and is sent untrimmed, which gives three spaces after
  // "Bearer" in the header.
  auto rows = run(request_models(f.provider(ProviderKind::PublicAICo, "  ")));
  ASSERT_TRUE(rows) << rows.error().message();
  EXPECT_EQ(rows_form(*rows), "swiss-ai/apertus=swiss-ai/apertus text | x/cohere-small=x/cohere-small text");
  auto sent = f.client->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].uri, "http://h.test/v1/models");
  EXPECT_EQ(sent[0].headers, (http_client::Headers{{"Accept", "application/json"}, {"Authorization", "Bearer   "}}));

  // With no key at all the call fails before a request is made, and the message carries the
  // provider's display name.
  Fixture g;
  Provider keyless = g.provider(ProviderKind::PublicAICo);
  auto no_key = run(request_models(keyless));
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().message(), "Provide your " + provider_name(keyless).str() + " API key in settings to continue");
  EXPECT_TRUE(g.client->sent().empty());
}

// Fills in the remaining fields of an LM Studio entry so that only the three filtered or shown
// values vary. The arguments are not escaped.
std::string lm_entry(const std::string& id, const std::string& object, const std::string& type) {
  return R"({"id":")" + id + R"(","object":")" + object + R"(","type":")" + type +
         R"(","publisher":"p","arch":"a","compatibility_type":"gguf","quantization":"Q4","state":"loaded","max_context_length":4096})";
}

// Whatever the entry's owner and creation time, a passing entry becomes a disabled text-only
// model named by its id, with no description and no token limits; an empty list gives none.
TEST(RequestModels, PublicAIEntriesBecomeDisabledTextModels) {
  // Fields not set here are compared at their default values.
  LanguageModel expected;
  expected.id = SharedString(std::string_view("swiss-ai/apertus"));
  expected.name = expected.id;
  expected.input_modalities = {Modality::Text};
  expected.output_modalities = {Modality::Text};
  // The entries differ only in creation time and owner, including a negative time and an empty
  // owner, and must give equal models.
  const publicai_co::Model entries[] = {
      {SharedString(std::string_view("swiss-ai/apertus")), SharedString(std::string_view("model")), 1,
       SharedString(std::string_view("o"))},
      {SharedString(std::string_view("swiss-ai/apertus")), SharedString(std::string_view("model")), -7,
       SharedString(std::string_view(""))},
  };
  for (const publicai_co::Model& entry : entries) {
    std::optional<LanguageModel> model = public_ai_model_from_record(entry);
    ASSERT_TRUE(model) << entry.owned_by.str();
    EXPECT_EQ(*model, expected) << entry.owned_by.str();
  }
  EXPECT_TRUE(filter_public_ai_models({}).empty());
}

TEST(RequestModels, LMStudioKeepsChatModels) {
  Fixture f;
  // Both object and type must match exactly: "LLM" in capitals and the "list" object are dropped
  // along with the embeddings. The kept rows stay in server order, and of the two gpt-oss ids only
  // the one with the "openai/" prefix is expected to be marked as reasoning.
  f.client->reply(200, R"({"data":[)" + lm_entry("openai/gpt-oss-20b", "model", "llm") + "," +
                           lm_entry("qwen-vl", "model", "vlm") + "," + lm_entry("nomic-embed", "model", "embeddings") +
                           "," + lm_entry("big", "model", "LLM") + "," + lm_entry("listed", "list", "llm") + "," +
                           lm_entry("gpt-oss-120b", "model", "llm") + "]}");
  auto rows = run(request_models(f.provider(ProviderKind::LMStudio, std::nullopt, "http://127.0.0.1:1234/")));
  ASSERT_TRUE(rows) << rows.error().message();
  EXPECT_EQ(rows_form(*rows),
            "openai/gpt-oss-20b=openai/gpt-oss-20b text reasoning enabled | qwen-vl=qwen-vl text enabled | "
            "gpt-oss-120b=gpt-oss-120b text enabled");
  // The stored base is never trimmed.
  EXPECT_EQ(f.client->sent().at(0).uri, "http://127.0.0.1:1234//api/v0/models");

  Fixture g;
  // A list with no chat model in it is a success with zero rows, not an error.
  g.client->reply(200, R"({"data":[)" + lm_entry("e", "model", "embeddings") + "]}");
  auto none = run(request_models(g.provider(ProviderKind::LMStudio)));
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
}

TEST(RequestModels, Failures) {
  struct Case {
    ProviderKind kind;
    std::uint16_t status;
    std::string body;
    const char* error;
    const char* cause;  // empty: none expected
  };
  const Case cases[] = {
      {ProviderKind::LMStudio, 404, "", "LM Studio request models error: 404 Not Found", ""},
      // The server's own message, not its raw body.
      {ProviderKind::PublicAICo, 401, R"({"error":"bad key"})", "publicai.co request models error: 401 Unauthorized: bad key",
       ""},
      {ProviderKind::LMStudio, 404, R"j({"error":"Unexpected endpoint or method. (GET /api/v0/models)","code":"not_found"})j",
       "LM Studio request models error: 404 Not Found: Unexpected endpoint or method. (GET /api/v0/models)", ""},
      {ProviderKind::OpenRouter, 500, R"({"error":{"message":"No route\nat line 2","code":500}})",
       "OpenRouter request models error: 500 Internal Server Error: No route", ""},
      // A page or JSON without a message says nothing more than the status.
      {ProviderKind::LMStudio, 404, "<!DOCTYPE html>\n<html><head><title>404</title></head><body>Not Found</body></html>",
       "LM Studio request models error: 404 Not Found", ""},
      {ProviderKind::LMStudio, 404, R"({"detail":"nothing here"})", "LM Studio request models error: 404 Not Found", ""},
      {ProviderKind::OpenRouter, 599, "down", "OpenRouter request models error: 599 <unknown status code>: down", ""},
      {ProviderKind::OpenRouter, 404, "404 Not Found\n", "OpenRouter request models error: 404 Not Found", ""},
      {ProviderKind::OpenRouter, 200, "<html>", "OpenRouter request models error", "expected value"},
      {ProviderKind::LMStudio, 200, R"({"data":[)" + lm_entry("a", "model", "llm") + R"(,{"id":"b"}]})",
       "LM Studio request models error", "missing field `object`"},
      {ProviderKind::PublicAICo, 200, R"({"models":[]})", "publicai.co request models error", "missing field `data`"},
      {ProviderKind::OpenRouter, 200, "\xc3\x28", "stream did not contain valid UTF-8", ""},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.client->reply(c.status, c.body);
    // Every case gets a key, since PublicAI would otherwise fail before reaching the queued reply.
    auto rows = run(request_models(f.provider(c.kind, "k")));
    ASSERT_FALSE(rows) << c.body;
    EXPECT_EQ(rows.error().message(), c.error);
    if (*c.cause) {
      // Must stop the test on a mismatch, because the next line indexes the first cause.
      ASSERT_EQ(rows.error().causes().size(), 1u) << c.body;
      EXPECT_NE(rows.error().causes()[0].find(c.cause), std::string::npos) << rows.error().causes()[0];
    } else {
      EXPECT_TRUE(rows.error().causes().empty()) << c.body;
    }
  }
  // A line break in the key and an unparsable base are both caught while the request is being
  // built, so the one client they share has sent nothing at the end.
  Fixture bad_key;
  auto injected = run(request_models(bad_key.provider(ProviderKind::PublicAICo, "k\n")));
  ASSERT_FALSE(injected);
  EXPECT_EQ(injected.error().message(), "invalid HTTP header value for Authorization");
  auto bad_base = run(request_models(bad_key.provider(ProviderKind::OpenRouter, std::nullopt, "::")));
  ASSERT_FALSE(bad_base);
  // rfind from position 0 equals 0 only when the message starts with the text; what follows it is
  // left open.
  EXPECT_EQ(bad_base.error().message().rfind("invalid URI", 0), 0u) << bad_base.error().message();
  EXPECT_TRUE(bad_key.client->sent().empty());

  Fixture f;
  // A transport failure comes through word for word, without the "request models error" prefix
  // that status failures get.
  f.client->fail("Request error, Couldn't connect to server");
  auto rows = run(request_models(f.provider(ProviderKind::LMStudio)));
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().message(), "Request error, Couldn't connect to server");
}

TEST(RequestModels, OllamaThroughItsClient) {
  Fixture f;
  f.client->reply(200, R"({"models":[{"name":"qwen3:8b","modified_at":"2025-01-01T00:00:00Z","size":1},)"
                       R"({"name":"llama3.2:latest","modified_at":"2025-01-01T00:00:00Z","size":2}]})");
  auto rows = run(request_models(f.provider(ProviderKind::Ollama, std::nullopt, "http://127.0.0.1:11434")));
  ASSERT_TRUE(rows) << rows.error().message();
  // Unlike OpenRouter's, these rows keep the server's order: qwen3 stays before llama3.2.
  EXPECT_EQ(rows_form(*rows), "qwen3:8b=qwen3:8b | llama3.2:latest=llama3.2:latest");
  EXPECT_EQ(f.client->sent().at(0).uri, "http://127.0.0.1:11434/api/tags");
}

// A model list is a few hundred kilobytes at most: a longer one is refused, and the body of a failed
// list request is read only to the error body's limit.
TEST(RequestModels, ListsAndErrorBodiesAreReadToTheirLimits) {
  const std::string huge(kModelListLimit + 1, ' ');
  for (ProviderKind kind : {ProviderKind::LMStudio, ProviderKind::Ollama}) {
    SCOPED_TRACE(static_cast<int>(kind));
    Fixture f;
    // The body carries both "models" and "data" so that it suits either vendor. Trailing spaces
    // are legal JSON, so it would parse if it were read whole; only the size limit can make it
    // fail.
    f.client->reply(200, R"({"models":[],"data":[]})" + huge);
    auto rows = run(request_models(f.provider(kind)));
    ASSERT_FALSE(rows);
    EXPECT_NE(rows.error().message().find("the model list is larger than 8388608 bytes"), std::string::npos)
        << rows.error().message();
    // Text past the limit would show as the server's line: it is never read.
    f.client->reply(500, std::string(1 << 20, ' ') + "past the limit");
    auto failed = run(request_models(f.provider(kind)));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message().find("past the limit"), std::string::npos) << failed.error().message();
    EXPECT_NE(failed.error().message().find("500 Internal Server Error"), std::string::npos) << failed.error().message();
    // A failed reply shows at most one bounded line of it.
    f.client->reply(500, std::string(1 << 20, 'e'));
    auto long_line = run(request_models(f.provider(kind)));
    ASSERT_FALSE(long_line);
    // The bound covers the whole message, status text included, although the reply is a single
    // line of 1048576 bytes.
    EXPECT_LE(long_line.error().message().size(), 400u);
  }
}

TEST(RequestModels, FixedTableVendorsSendNothing) {
  Fixture f;
  Provider open_ai = f.provider(ProviderKind::OpenAI, "k");
  auto rows = run(request_models(open_ai));
  ASSERT_TRUE(rows);
  // The rows must be exactly the provider's own table, in the same order.
  EXPECT_EQ(*rows, provider_models(open_ai));
  EXPECT_FALSE(rows->empty());
  EXPECT_TRUE(f.client->sent().empty());
}

// Stands in for a finished validation. The outcome is taken by value so that it lives in the
// coroutine's frame until it is returned.
zazi::Future<tl::expected<Provider, AppError>> validated(tl::expected<Provider, AppError> outcome) { co_return outcome; }

TEST(RequestModelsTask, Outcomes) {
  Fixture f;
  auto fixed = run(request_models_task(validated(f.provider(ProviderKind::OpenAI, "k"))));
  ASSERT_TRUE(fixed);
  // An empty optional means "no served list to refresh", which callers must keep apart from a list
  // with zero rows.
  EXPECT_FALSE(fixed->has_value());

  auto invalid = run(request_models_task(validated(tl::unexpected(AppError("invalid base")))));
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message(), "invalid base");

  f.client->reply(200, R"({"data":[]})");
  auto fetched = run(request_models_task(validated(f.provider(ProviderKind::LMStudio))));
  ASSERT_TRUE(fetched);
  ASSERT_TRUE(fetched->has_value());
  // Here the server did answer, so the optional is set although its list is empty.
  EXPECT_TRUE((*fetched)->empty());
  // The fixture's client is also behind the OpenAI provider above, so a count of one shows that
  // the first call sent nothing.
  EXPECT_EQ(f.client->sent().size(), 1u);
}

}  // namespace
}  // namespace ai
