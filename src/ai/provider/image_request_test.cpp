/*
 * Runs image_request and speech_request against a fake HTTP client and checks both ends: the
 * result handed back and what was recorded as sent. A case builds a Fixture, queues a reply or a
 * transport failure on its client, runs the call to its end and then compares. The queueing has to
 * come before the run. Cases that must fail locally queue nothing and check that the client's sent
 * list stayed empty.
 */
#include "ai/provider/image_request.h"

#include <gtest/gtest.h>

#include "ai/provider/catalogue.h"
#include "ai/provider/fake_http_client_test_support.h"
#include "ai/provider/speech_request.h"

namespace ai {
namespace {

using testing::FakeHttpClient;
using testing::run;

// The test and the provider work on the same client. The fixture keeps its own reference, so
// sent() can still be read after the provider has been moved into the request.
struct Fixture {
  std::shared_ptr<FakeHttpClient> client = std::make_shared<FakeHttpClient>();

  // A provider of the given kind, with every vendor's base address replaced by one test host, so
  // expected URIs differ only in the path the vendor's builder adds. Passing std::nullopt leaves
  // the key unset, which is a different state from setting any key text.
  Provider provider(ProviderKind kind, std::optional<const char*> key = "sk-1") {
    Provider p = catalogue_provider(kind, client);
    p.record().api_base = SharedString(std::string_view("http://vendor.test"));
    if (key) set_provider_api_key(p, SharedString(std::string_view(*key)));
    return p;
  }
};

// A request with each field filled in. Size and n are set for every vendor on purpose: where an
// expected body lacks them, as for xAI's size or Google AI's n, the vendor's builder must have
// dropped them.
ImageRequest request(const char* model, const char* prompt = "a cat") {
  ImageRequest r;
  r.model_id = SharedString(std::string_view(model));
  r.prompt = SharedString(std::string_view(prompt));
  r.size = SharedString(std::string_view("1024x1024"));
  r.n = 1;
  return r;
}

// Joins the headers in stored order, one "name: value" line each, so comparing the text checks
// their order and number as well as their values.
std::string headers_text(const http_client::Headers& headers) {
  std::string out;
  for (const auto& [k, v] : headers) out += k + ": " + v + "\n";
  return out;
}

std::string parts_form(const Content& content) {
  std::string out;
  for (const Part& part : *content.as_parts()) {
    if (!out.empty()) out += " ";
    switch (part.kind()) {
      case PartKind::Text: out += "Text(" + part.as_text()->str() + ")"; break;
      case PartKind::RemoteFile: out += "RemoteFile(" + part.as_remote_file()->url.str() + ")"; break;
      case PartKind::Base64File: out += "Base64File(" + part.as_base64_file()->base64.str() + ")"; break;
      // The bytes sit behind a handle that may be null. "none" then shows up in the comparison
      // instead of a null dereference.
      case PartKind::BytesFile: {
        auto body = part.as_bytes_file()->bytes.get();
        out += "BytesFile(" + (body ? testing::drain(*body) : std::string("none")) + ")";
        break;
      }
      // A kind not named above still leaves a mark, so an unexpected extra part makes the
      // comparison fail.
      default: out += "other"; break;
    }
  }
  return out;
}

// The successful path, one row per vendor and reply shape: given this reply, exactly this address,
// these headers and this body were sent, and these parts came out.
TEST(ImageRequest, EachVendorsRequestAndReply) {
  struct Case {
    ProviderKind kind;
    const char* model;
    const char* reply;
    const char* uri;
    const char* headers;
    std::string body;
    const char* parts;
  };
  // The first row answers n = 1 with two images, which shows that the reply decides the number of
  // parts: each image gives its revised prompt and then its address, four parts in all. Google AI
  // repeats the model id in the path and the body, while Hugging Face and Stability carry it in
  // the path alone.
  const Case cases[] = {
      {ProviderKind::OpenAI, "dall-e-3",
       R"({"created":1,"data":[{"revised_prompt":"p1","url":"https://i/1"},{"revised_prompt":"p2","url":"https://i/2"}]})",
       "http://vendor.test/v1/images/generations", "Content-Type: application/json\nAuthorization: Bearer sk-1\n",
       R"({"model":"dall-e-3","n":1,"prompt":"a cat","size":"1024x1024"})",
       "Text(p1) RemoteFile(https://i/1) Text(p2) RemoteFile(https://i/2)"},
      {ProviderKind::OpenAI, "gpt-image-1",
       R"({"data":[{"b64_json":"QUJD"}],"output_format":"png","size":"1024x1024","usage":{"input_tokens":1,)"
       R"("input_tokens_details":{"image_tokens":0,"text_tokens":1},"output_tokens":2,"total_tokens":3}})",
       "http://vendor.test/v1/images/generations", "Content-Type: application/json\nAuthorization: Bearer sk-1\n",
       R"({"model":"gpt-image-1","n":1,"prompt":"a cat","size":"1024x1024"})", "Base64File(QUJD)"},
      // The vendor takes no size, whatever the request holds.
      {ProviderKind::XAI, "grok-2-image-1212", R"({"data":[{"url":"https://x/1","revised_prompt":"rp"}]})",
       "http://vendor.test/v1/images/generations", "Content-Type: application/json\nAuthorization: Bearer sk-1\n",
       R"({"model":"grok-2-image-1212","n":1,"prompt":"a cat"})", "Text(rp) RemoteFile(https://x/1)"},
      {ProviderKind::GoogleAI, "gemini-2.5-flash-image-preview",
       R"({"candidates":[{"content":{"parts":[{"text":"Here"},{"inlineData":{"mimeType":"image/png","data":"iVBO"}}],"role":"model"}}]})",
       "http://vendor.test/v1beta/models/gemini-2.5-flash-image-preview:generateContent",
       "Content-Type: application/json\nx-goog-api-key: sk-1\n",
       R"({"model":"gemini-2.5-flash-image-preview","contents":[{"parts":[{"text":"a cat"}],"role":"user"}],)"
       R"("generationConfig":{"responseModalities":["TEXT","IMAGE"]}})",
       "Text(Here) Base64File(iVBO)"},
      {ProviderKind::GoogleAI, "gemini-2.0-flash", R"({"candidates":[]})",
       "http://vendor.test/v1beta/models/gemini-2.0-flash:generateContent",
       "Content-Type: application/json\nx-goog-api-key: sk-1\n",
       R"({"model":"gemini-2.0-flash","contents":[{"parts":[{"text":"a cat"}],"role":"user"}],)"
       R"("generationConfig":{"responseModalities":["TEXT","IMAGE"]}})",
       ""},
      // Whatever a success body holds, it is handed on unread as the image.
      {ProviderKind::HuggingFace, "black-forest-labs/FLUX.1-dev", R"({"error":"not an image"})",
       "http://vendor.test/hf-inference/models/black-forest-labs/FLUX.1-dev",
       "Content-Type: application/json\nAuthorization: Bearer sk-1\n", R"({"inputs":"a cat"})",
       R"(BytesFile({"error":"not an image"}))"},
      {ProviderKind::Stability, "core", "\x89PNG",
       "http://vendor.test/generate/core",
       "Content-Type: multipart/form-data; boundary=boundary\nAccept: image/*\nAuthorization: Bearer sk-1\n",
       std::string("--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\na cat\r\n--boundary--"),
       "BytesFile(\x89PNG)"},
  };
  for (const Case& c : cases) {
    // A new fixture for each row keeps the recorded sends apart, which the count of exactly one
    // below relies on.
    Fixture f;
    f.client->reply(200, c.reply);
    auto result = run(image_request(f.provider(c.kind), request(c.model)));
    ASSERT_TRUE(result) << c.model << ": " << result.error().message();
    // The result has two layers, an error or a value, and within the value a content that may be
    // absent. Both are checked before the double dereference in the next line.
    ASSERT_TRUE(result->has_value());
    EXPECT_EQ(parts_form(**result), c.parts) << c.model;
    auto sent = f.client->sent();
    // This must be an ASSERT, because the lines after it index sent[0].
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].uri, c.uri);
    EXPECT_EQ(headers_text(sent[0].headers), c.headers) << c.model;
    // The body is compared as text, so key order counts and so do the CRLFs of the multipart form.
    EXPECT_EQ(sent[0].body, c.body) << c.model;
  }
}

// Mistakes that can be found without the network are reported without using it. Every row ends
// with a check that the client saw no request.
TEST(ImageRequest, FailsBeforeSending) {
  struct Case {
    ProviderKind kind;
    std::optional<const char*> key;
    const char* model;
    const char* error;
    std::vector<std::string> causes;
  };
  // Anthropic without a key is reported as unsupported, not as lacking a key, so support is
  // decided first. Ids are looked up in the vendor's own enumeration, which is why OpenAI refuses
  // an xAI id. xAI wraps the same id error: its text moves to the causes, under a more general
  // message.
  const Case cases[] = {
      {ProviderKind::Vercel, "k", "v0-1.5-md", "Vercel does not support image request", {}},
      {ProviderKind::Anthropic, std::nullopt, "x", "Anthropic does not support image request", {}},
      {ProviderKind::Ollama, std::nullopt, "x", "Ollama does not support image request", {}},
      {ProviderKind::OpenRouter, "k", "x", "OpenRouter does not support image request", {}},
      {ProviderKind::OpenAI, std::nullopt, "dall-e-3", "Provide your OpenAI API key in settings to continue", {}},
      {ProviderKind::Stability, std::nullopt, "core", "Provide your Stability API key in settings to continue", {}},
      {ProviderKind::XAI, std::nullopt, "grok-2-image-1212", "provide your xAI API key in the settings to continue", {}},
      {ProviderKind::OpenAI, "k", "dall-e-4", "model id should be valid", {}},
      {ProviderKind::OpenAI, "k", "grok-2-image-1212", "model id should be valid", {}},
      {ProviderKind::GoogleAI, "k", "gemini-9", "model id should be valid", {}},
      {ProviderKind::XAI, "k", "dall-e-3", "api request should be valid", {"model id should be valid"}},
      // A key that could not stand in a header never reaches the client.
      {ProviderKind::OpenAI, "sk\r\nX-Injected: 1", "dall-e-3", "invalid HTTP header value for Authorization", {}},
  };
  for (const Case& c : cases) {
    Fixture f;
    Provider p = f.provider(c.kind, c.key);
    // The provider is moved away here and must not be used again. The check on sent() goes through
    // the fixture's own reference.
    auto result = run(image_request(std::move(p), request(c.model)));
    ASSERT_FALSE(result) << c.error;
    EXPECT_EQ(result.error().message(), c.error);
    EXPECT_EQ(result.error().causes(), c.causes) << c.error;
    EXPECT_TRUE(f.client->sent().empty()) << c.error;
  }
}

// An unusable base address is an error of its own kind, found before anything is sent.
TEST(ImageRequest, BaseThatFormsNoAddressFailsUnsent) {
  Fixture f;
  // Hugging Face accepts an id such as "m/x" that is in no table, as its row in ReplyFailures
  // shows, so the address is the only thing that can fail here.
  Provider p = f.provider(ProviderKind::HuggingFace);
  p.record().api_base = SharedString(std::string_view("not a url"));
  auto result = run(image_request(std::move(p), request("m/x")));
  ASSERT_FALSE(result);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the message is left open.
  EXPECT_EQ(result.error().message().rfind("invalid URI", 0), 0u) << result.error().message();
  EXPECT_TRUE(f.client->sent().empty());
}

// Once a key is set, its content is not judged locally as missing: the request goes out, and the
// vendor's own message from the 401 reply becomes the error. Only an unset key gives the "Provide
// your OpenAI API key" text.
TEST(ImageRequest, EmptyKeyIsSentAsIs) {
  Fixture f;
  f.client->reply(401, R"({"error":{"message":"Incorrect API key provided","code":"invalid_api_key"}})");
  auto result = run(image_request(f.provider(ProviderKind::OpenAI, ""), request("dall-e-2")));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Incorrect API key provided");
  ASSERT_EQ(f.client->sent().size(), 1u);
  EXPECT_EQ(*http_client::header_value(f.client->sent()[0].headers, "Authorization"), "Bearer ");
}

// Replies that arrive but must end as errors: every status here outside 200, including the
// redirect 302, and 200 replies whose body cannot be decoded.
TEST(ImageRequest, ReplyFailures) {
  struct Case {
    ProviderKind kind;
    const char* model;
    std::uint16_t status;
    const char* body;
    const char* error;
  };
  // A JSON body with error.message supplies the text itself. A plain string under "error" is added
  // after the status, giving "429 Too Many Requests: quota", and a body that is not JSON leaves
  // the status line alone.
  const Case cases[] = {
      {ProviderKind::OpenAI, "dall-e-3", 400, R"({"error":{"message":"Your prompt was rejected"}})", "Your prompt was rejected"},
      {ProviderKind::XAI, "grok-2-image-1212", 401, "<html>no</html>", "401 Unauthorized"},
      {ProviderKind::GoogleAI, "gemini-2.0-flash", 429, R"({"error":"quota"})", "429 Too Many Requests: quota"},
      {ProviderKind::Stability, "ultra", 402, R"({"error":{"message":"insufficient credits"}})", "insufficient credits"},
      {ProviderKind::HuggingFace, "m/x", 503, "", "503 Service Unavailable"},
      {ProviderKind::OpenAI, "dall-e-3", 302, "", "302 Found"},
      // A success whose body is not the reply record fails with the reader's text.
      {ProviderKind::OpenAI, "dall-e-2", 200, R"({"created":1,"data":[{"revised_prompt":"p"}]})", "missing field `url`"},
      {ProviderKind::OpenAI, "gpt-image-1", 200, "", "EOF while parsing"},
      {ProviderKind::XAI, "grok-2-image-1212", 200, "\xff\xfe", "stream did not contain valid UTF-8"},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.client->reply(c.status, c.body);
    auto result = run(image_request(f.provider(c.kind), request(c.model)));
    ASSERT_FALSE(result) << c.body;
    // A substring is enough here, since the decoding errors may carry more detail around the
    // expected words.
    EXPECT_NE(result.error().message().find(c.error), std::string::npos) << c.body << ": " << result.error().message();
  }
  Fixture f;
  // No reply at all: the client's failure text must come through unchanged, hence the exact
  // comparison.
  f.client->fail("Request error, connection refused");
  auto result = run(image_request(f.provider(ProviderKind::Stability), request("core")));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message(), "Request error, connection refused");
}

// Speech follows the same path as images, but the caller gives just a provider and the text. The
// model and voice in the expected body are therefore chosen by speech_request.
TEST(SpeechRequest, SendsTheBodyAndHandsTheAudioOn) {
  Fixture f;
  f.client->reply(200, "ID3audio");
  // The quotes in the input check JSON escaping: they must appear as \" in the body sent.
  auto result = run(speech_request(f.provider(ProviderKind::OpenAI), SharedString(std::string_view("Read \"this\""))));
  ASSERT_TRUE(result) << result.error().message();
  EXPECT_EQ(testing::drain(*result), "ID3audio");
  auto sent = f.client->sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].uri, "http://vendor.test/v1/audio/speech");
  EXPECT_EQ(headers_text(sent[0].headers), "Content-Type: application/json\nAuthorization: Bearer sk-1\n");
  EXPECT_EQ(sent[0].body, R"({"model":"gpt-4o-mini-tts","input":"Read \"this\"","voice":"alloy"})");

  // The vendor's error message is unpacked for speech just as it is for images.
  Fixture g;
  g.client->reply(400, R"({"error":{"message":"input too long"}})");
  auto failed = run(speech_request(g.provider(ProviderKind::OpenAI), SharedString(std::string_view("x"))));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(), "input too long");

  // Two local failures share one client, so the single check at the end covers both. The xAI call
  // has a key, which leaves missing support as its only reason to fail.
  Fixture h;
  auto no_key = run(speech_request(h.provider(ProviderKind::OpenAI, std::nullopt), SharedString(std::string_view("x"))));
  ASSERT_FALSE(no_key);
  EXPECT_EQ(no_key.error().message(), "Provide your OpenAI API key in settings to continue");
  auto other = run(speech_request(h.provider(ProviderKind::XAI), SharedString(std::string_view("x"))));
  ASSERT_FALSE(other);
  EXPECT_EQ(other.error().message(), "xAI does not support speech request");
  EXPECT_TRUE(h.client->sent().empty());
}

}  // namespace
}  // namespace ai
