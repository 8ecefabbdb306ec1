// Image, speech and model-list requests over the real HTTP client against the loopback vendor
// server: the bytes and headers each vendor receives, and its recorded replies read back.
#include <gtest/gtest.h>

#include "ai/provider/catalogue.h"
#include "ai/provider/image_request.h"
#include "ai/provider/request_models.h"
#include "ai/provider/speech_request.h"
#include "network_http_client/network_http_client.h"
#include "network_http_client/test_server.h"
#include "vendor_server.h"
#include "xlog/log.h"
#include "xruntime/test_support.h"

namespace {

using vendor_server::load_transcript;
using vendor_server::VendorServer;
using xruntime::testing::block_on;

// Takes the body over by moving from it, so a body can be drained once. A read error is returned
// as text, which makes the caller's comparison fail and show the cause.
std::string drain(http_client::AsyncBody& body) {
  auto r = block_on(http_client::read_to_end(std::move(body)));
  return r ? *r : "<read error: " + r.error().message() + ">";
}

// Puts content on one line so that a whole reply can be compared as a string, part order included.
// The content must consist of parts, as the pointer from as_parts() is used unchecked.
std::string parts_form(const ai::Content& content) {
  std::string out;
  for (const ai::Part& part : *content.as_parts()) {
    if (!out.empty()) out += " | ";
    switch (part.kind()) {
      case ai::PartKind::Text: out += "Text(" + part.as_text()->str() + ")"; break;
      case ai::PartKind::RemoteFile: out += "RemoteFile(" + part.as_remote_file()->url.str() + ")"; break;
      case ai::PartKind::Base64File: out += "Base64File(" + part.as_base64_file()->base64.str() + ")"; break;
      // Binary data is shown by its length only. Counting it drains the body, so content with such
      // a part can be formatted just once.
      case ai::PartKind::BytesFile: out += "BytesFile(" + std::to_string(drain(*part.as_bytes_file()->bytes.get()).size()) + " bytes)"; break;
      default: out += "other"; break;
    }
  }
  return out;
}

// The body of a recorded reply without its status and headers. Expected values taken from it
// follow the transcript when that is recorded anew.
std::string body_of(std::string_view transcript) { return load_transcript(transcript).body(); }

// Server and client are made anew for each test, so the request counts checked at the end of a
// test include only its own requests.
class VendorRequests : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { xlog::init("off", "never"); }

  ai::Provider provider(ai::ProviderKind kind, std::optional<std::string> key = "sk-test") {
    ai::Provider p = ai::catalogue_provider(kind, client_);
    ai::set_provider_api_base(p, ai::SharedString(server_.base_url()));
    // Ollama's provider holds a client of its own, whose transport has to be exchanged separately.
    // This comes after the base is set, so the new client is derived from one that already points
    // at the loopback server. The test on the kind guards the get_if pointers.
    if (kind == ai::ProviderKind::Ollama) {
      p.get_if<ai::OllamaProvider>()->client = p.get_if<ai::OllamaProvider>()->client.with_transport(client_);
    }
    ai::set_provider_api_key(p, key ? std::optional<ai::SharedString>(ai::SharedString(*key)) : std::nullopt);
    return p;
  }

  // Size and count are set for every vendor, also for those whose format has no such field; the
  // bodies below show which vendors leave them out.
  static ai::ImageRequest image(std::string model, std::string prompt = "a lighthouse") {
    ai::ImageRequest r;
    r.model_id = ai::SharedString(std::move(model));
    r.prompt = ai::SharedString(std::move(prompt));
    r.size = ai::SharedString(std::string_view("1024x1024"));
    r.n = 1;
    return r;
  }

  // The parts form, or "failed:<message>".
  std::string run_image(ai::Provider p, ai::ImageRequest r) {
    auto result = block_on(ai::image_request(std::move(p), std::move(r)));
    if (!result) return "failed:" + result.error().message();
    // The first star unwraps the result, the second reaches the content it holds.
    return parts_form(**result);
  }

  VendorServer server_;
  std::shared_ptr<network_http_client::NetworkHttpClient> client_ = network_http_client::NetworkHttpClient::create();
};

TEST_F(VendorRequests, ImageRepliesOfEachVendor) {
  // The OpenAI and xAI replies share one path, and each new route replaces the last. Every route
  // must therefore be set right before the request it is meant for.
  server_.route("POST", "/v1/images/generations", load_transcript("images_dalle_3.json"));
  // Each image's text comes just before its URL, and the URL keeps its query unchanged.
  EXPECT_EQ(run_image(provider(ai::ProviderKind::OpenAI), image("dall-e-3")),
            "Text(A watercolour lighthouse on a cliff at dawn) | "
            "RemoteFile(https://images.vendor.test/img-1.png?se=2025&sig=abc) | "
            "Text(A watercolour lighthouse at dusk, seen from the sea) | "
            "RemoteFile(https://images.vendor.test/img-2.png?se=2025&sig=def)");

  server_.route("POST", "/v1/images/generations", load_transcript("images_gpt_image_1.json"));
  EXPECT_EQ(run_image(provider(ai::ProviderKind::OpenAI), image("gpt-image-1")),
            "Base64File(iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGNgYGD4DwABBAEAwS2OUAAAAABJRU5ErkJggg==)");

  server_.route("POST", "/v1/images/generations", load_transcript("images_x_ai.json"));
  EXPECT_EQ(run_image(provider(ai::ProviderKind::XAI), image("grok-2-image-1212")),
            "Text(A 3D render of a lighthouse on a rocky coast.) | "
            "RemoteFile(https://imgen.x.test/xai-imgen/xai-tmp-imgen-1.jpeg)");

  server_.route("POST", "/v1beta/models/gemini-2.5-flash-image-preview:generateContent", load_transcript("images_google.json"));
  EXPECT_EQ(run_image(provider(ai::ProviderKind::GoogleAI), image("gemini-2.5-flash-image-preview")),
            "Text(Here is your lighthouse.) | Base64File(iVBORw0KGgo=)");

  auto sent = server_.requests();
  // The four requests are recorded in the order of the calls above, so a call added between them
  // shifts the indices below.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].body, R"({"model":"dall-e-3","n":1,"prompt":"a lighthouse","size":"1024x1024"})");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-test");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[1].body, R"({"model":"gpt-image-1","n":1,"prompt":"a lighthouse","size":"1024x1024"})");
  // The request asked for 1024x1024, but xAI's body carries no size; only the count is kept.
  EXPECT_EQ(sent[2].body, R"({"model":"grok-2-image-1212","n":1,"prompt":"a lighthouse"})");
  // Google's key travels in its header only.
  EXPECT_EQ(sent[3].target, "/v1beta/models/gemini-2.5-flash-image-preview:generateContent");
  EXPECT_EQ(sent[3].header("x-goog-api-key"), "sk-test");
  EXPECT_FALSE(sent[3].has_header("Authorization"));
  // Neither size nor count is written for Google. Both TEXT and IMAGE are asked for, while a chat
  // request asks for TEXT alone, and so the reply may hold words beside the picture.
  EXPECT_EQ(sent[3].body,
            R"({"model":"gemini-2.5-flash-image-preview","contents":[{"parts":[{"text":"a lighthouse"}],"role":"user"}],)"
            R"("generationConfig":{"responseModalities":["TEXT","IMAGE"]}})");
}

TEST_F(VendorRequests, HuggingFaceImageBytes) {
  // The expected length comes from the same transcript that the route serves, so the two cannot
  // drift apart.
  std::string png = body_of("image_bytes.png.reply");
  // The model's id is part of the path, and its slash stays a plain slash. The reply is the image
  // itself and not JSON, hence a part made of bytes.
  server_.route("POST", "/hf-inference/models/black-forest-labs/FLUX.1-schnell", load_transcript("image_bytes.png.reply"));
  EXPECT_EQ(run_image(provider(ai::ProviderKind::HuggingFace), image("black-forest-labs/FLUX.1-schnell")),
            "BytesFile(" + std::to_string(png.size()) + " bytes)");

  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"inputs":"a lighthouse"})");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-test");
}

// The form is checked on the raw bytes a bare socket receives: the test server's own form parser
// wants a line end after the closing delimiter, which the vendor's form does not carry.
std::string raw_reply(int status, const char* reason, const std::string& type, const std::string& body) {
  // The length is counted from the string, so it is also right for image data with zero bytes in
  // it. Connection: close tells the client not to keep the connection for another request.
  return "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Polls because a bare socket may receive one request in several reads. It gives up after 2000
// tries with a sleep of 1 ms each, so after about two seconds or somewhat more, and then returns
// whatever has arrived, so that the caller's checks fail with the real bytes in view.
std::string wait_for_request(const network_http_client::testing::RawServer& raw, std::string_view ending) {
  for (int i = 0; i < 2000; ++i) {
    std::string r = raw.request();
    // The size is compared first, since the unsigned subtraction after it would wrap for a request
    // shorter than the ending.
    if (r.size() >= ending.size() && r.compare(r.size() - ending.size(), ending.size(), ending) == 0) return r;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return raw.request();
}

TEST_F(VendorRequests, StabilityFormBytes) {
  std::string png = body_of("image_bytes.png.reply");
  network_http_client::testing::RawServer raw(raw_reply(200, "OK", "image/png", png));
  ai::Provider p = provider(ai::ProviderKind::Stability);
  // Replaces the base that provider() set, so this request goes to the bare socket and not to
  // server_.
  ai::set_provider_api_base(p, ai::SharedString(raw.url("")));
  // The quotes and the line break in the prompt show that the form carries the text as it is,
  // without escaping.
  auto stability = block_on(ai::image_request(std::move(p), image("core", "a \"tall\"\nlighthouse")));
  ASSERT_TRUE(stability) << stability.error().message();
  // The whole image is compared here, not just its length, and that drains the part's body.
  EXPECT_EQ(drain(*(**stability).as_parts()->at(0).as_bytes_file()->bytes.get()), png);

  const std::string form =
      "--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\na \"tall\"\nlighthouse\r\n--boundary--";
  // The form is the end of the request, so once it has arrived the head is complete too.
  std::string request = wait_for_request(raw, form);
  std::size_t head_end = request.find("\r\n\r\n");
  ASSERT_NE(head_end, std::string::npos) << request;
  // The + 2 keeps the line end of the last header, so that the search below finds that line as
  // well. With "A: b\r\n\r\nxyz" head_end is 4, the head is "A: b\r\n", and the body starts at 8
  // with "xyz".
  std::string head = request.substr(0, head_end + 2);
  EXPECT_EQ(request.substr(head_end + 4), form);
  EXPECT_EQ(head.rfind("POST /generate/core HTTP/1.1\r\n", 0), 0u) << head;
  // Each header is looked for on its own, as their order does not matter.
  for (const char* line : {"Content-Type: multipart/form-data; boundary=boundary\r\n", "Accept: image/*\r\n",
                           "Authorization: Bearer sk-test\r\n"}) {
    EXPECT_NE(head.find(line), std::string::npos) << line << head;
  }
}

TEST_F(VendorRequests, StabilityFailure) {
  // The reply has both an errors list and an error object; the message is taken from the object,
  // so "denied" is not reported.
  network_http_client::testing::RawServer raw(
      raw_reply(403, "Forbidden", "application/json", R"({"errors":["denied"],"error":{"message":"content moderation"}})"));
  ai::Provider p = provider(ai::ProviderKind::Stability);
  ai::set_provider_api_base(p, ai::SharedString(raw.url("")));
  EXPECT_EQ(run_image(std::move(p), image("ultra")), "failed:content moderation");
}

TEST_F(VendorRequests, ImageFailures) {
  server_.route("POST", "/v1/images/generations", load_transcript("images_error_400.json"));
  EXPECT_EQ(run_image(provider(ai::ProviderKind::OpenAI), image("dall-e-2")),
            "failed:Your request was rejected as a result of our safety system.");
  server_.route("POST", "/v1/images/generations", load_transcript("images_bad_reply.json"));
  std::string bad = run_image(provider(ai::ProviderKind::OpenAI), image("dall-e-3"));
  // Only the part that names the missing field is looked for, so further detail from the JSON
  // reader may follow it.
  EXPECT_NE(bad.find("failed:missing field `url`"), std::string::npos) << bad;
  EXPECT_EQ(run_image(provider(ai::ProviderKind::HuggingFace), image("no/route")), "failed:404 Not Found");
  EXPECT_EQ(run_image(provider(ai::ProviderKind::XAI, std::nullopt), image("grok-2-image-1212")),
            "failed:provide your xAI API key in the settings to continue");
  // Three and not four: the two OpenAI requests and the one without a route are recorded, while
  // the xAI call without a key stops before sending.
  EXPECT_EQ(server_.requests().size(), 3u);
}

TEST_F(VendorRequests, Speech) {
  server_.route("POST", "/v1/audio/speech", load_transcript("speech_audio.mp3.reply"));
  auto audio = block_on(ai::speech_request(provider(ai::ProviderKind::OpenAI), ai::SharedString(std::string_view("Hello there"))));
  ASSERT_TRUE(audio) << audio.error().message();
  // Both sides come from one transcript, so the audio must pass through unchanged. Draining moves
  // from the body, so audio cannot be read again after this.
  EXPECT_EQ(drain(*audio), body_of("speech_audio.mp3.reply"));
  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 1u);
  // The caller gives only the text; the model and the voice are filled in by the speech request
  // itself.
  EXPECT_EQ(sent[0].body, R"({"model":"gpt-4o-mini-tts","input":"Hello there","voice":"alloy"})");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer sk-test");

  // The same path now answers with an error. The call has to fail with the server's message and
  // must not hand the JSON out as audio.
  server_.route("POST", "/v1/audio/speech", load_transcript("open_ai_error_401.json"));
  auto denied = block_on(ai::speech_request(provider(ai::ProviderKind::OpenAI), ai::SharedString(std::string_view("x"))));
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error().message(),
            "Incorrect API key provided: sk-abc. You can find your API key at the settings page.");
}

// "id=name" per row, or "failed:<message> / <cause>".
std::string rows(const ai::ModelsResult& result) {
  if (!result) {
    std::string out = "failed:" + result.error().message();
    // The causes are added because the message may name only the failed step: for a bad entry, the
    // missing field stands in a cause.
    for (const std::string& c : result.error().causes()) out += " / " + c;
    return out;
  }
  std::string out;
  for (const ai::ProviderModel& m : *result) {
    if (!out.empty()) out += " | ";
    out += ai::model_id(m).str() + "=" + ai::model_name(m).str();
  }
  return out;
}

TEST_F(VendorRequests, ModelListsOfTheFourServers) {
  // The four servers use four different paths, so all routes can be set at once without replacing
  // each other.
  server_.route("GET", "/api/v1/models", load_transcript("models_open_router.json"));
  server_.route("GET", "/v1/models", load_transcript("models_publicai.json"));
  server_.route("GET", "/api/v0/models", load_transcript("models_lm_studio.json"));
  server_.route("GET", "/api/tags", load_transcript("ollama_tags.json"));

  // Asked for without a key: OpenRouter's list is fetched all the same, whereas a chat request to
  // xAI or Anthropic is refused without one.
  EXPECT_EQ(rows(block_on(ai::request_models(provider(ai::ProviderKind::OpenRouter, std::nullopt)))),
            "openrouter/auto=Auto Router | anthropic/claude-sonnet-4=Claude Sonnet 4 | openai/gpt-4o=GPT-4o | "
            "deepseek/deepseek-r1:free=R1 (free)");
  // The rows of this server and of the next two show the id as the name as well; only OpenRouter's
  // list gives names that differ.
  EXPECT_EQ(rows(block_on(ai::request_models(provider(ai::ProviderKind::PublicAICo, "pk")))),
            "swiss-ai/apertus-70b-instruct=swiss-ai/apertus-70b-instruct | "
            "aisingapore/gemma-sea-lion=aisingapore/gemma-sea-lion");
  EXPECT_EQ(rows(block_on(ai::request_models(provider(ai::ProviderKind::LMStudio)))),
            "openai/gpt-oss-20b=openai/gpt-oss-20b | qwen2-vl-7b-instruct=qwen2-vl-7b-instruct");
  EXPECT_EQ(rows(block_on(ai::request_models(provider(ai::ProviderKind::Ollama)))),
            "llama3.2:latest=llama3.2:latest | qwen3:8b=qwen3:8b");

  auto sent = server_.requests();
  ASSERT_EQ(sent.size(), 4u);
  for (const auto& r : sent) EXPECT_EQ(r.method, "GET") << r.target;
  EXPECT_EQ(sent[0].header("Accept"), "application/json");
  EXPECT_FALSE(sent[0].has_header("Authorization"));
  EXPECT_EQ(sent[1].header("Authorization"), "Bearer pk");
  // The LM Studio provider was given the default key, yet no Authorization header goes out with
  // its list request.
  EXPECT_FALSE(sent[2].has_header("Authorization"));
  EXPECT_EQ(sent[3].target, "/api/tags");
}

TEST_F(VendorRequests, ModelListFailuresAndEmptyLists) {
  server_.route("GET", "/api/v0/models", load_transcript("models_lm_studio_bad_entry.json"));
  std::string bad = rows(block_on(ai::request_models(provider(ai::ProviderKind::LMStudio))));
  // One entry without the field fails the whole list; the entry is not skipped. The prefix test
  // leaves room for detail after the field's name.
  EXPECT_EQ(bad.rfind("failed:LM Studio request models error / missing field `quantization`", 0), 0u) << bad;

  server_.route("GET", "/api/v1/models", load_transcript("not_found_404.txt"));
  // The body is plain text, not JSON, and is appended to the status as it stands, so the 404
  // appears twice.
  EXPECT_EQ(rows(block_on(ai::request_models(provider(ai::ProviderKind::OpenRouter)))),
            "failed:OpenRouter request models error: 404 Not Found: 404 page not found");

  server_.route("GET", "/v1/models", load_transcript("open_ai_error_401.json"));
  std::string denied = rows(block_on(ai::request_models(provider(ai::ProviderKind::PublicAICo, "pk"))));
  EXPECT_EQ(denied.rfind("failed:publicai.co request models error: 401 Unauthorized: ", 0), 0u) << denied;

  // These routes replace the failing ones set above, so they have to come after those checks.
  server_.route("GET", "/api/v0/models", load_transcript("models_empty.json"));
  server_.route("GET", "/api/v1/models", load_transcript("models_empty.json"));
  server_.route("GET", "/v1/models", load_transcript("models_empty.json"));
  server_.route("GET", "/api/tags", load_transcript("ollama_tags_empty.json"));
  for (ai::ProviderKind kind :
       {ai::ProviderKind::LMStudio, ai::ProviderKind::OpenRouter, ai::ProviderKind::PublicAICo, ai::ProviderKind::Ollama}) {
    auto result = block_on(ai::request_models(provider(kind, "k")));
    ASSERT_TRUE(result) << result.error().message();
    // An empty list is a success with no rows, not an error.
    EXPECT_TRUE(result->empty());
  }
}

TEST_F(VendorRequests, ServerNotRunning) {
  std::string base;
  {
    // The server ends with this block, and only its address is kept for a request that should find
    // nobody listening.
    VendorServer gone;
    base = gone.base_url();
  }
  ai::Provider p = provider(ai::ProviderKind::LMStudio);
  ai::set_provider_api_base(p, ai::SharedString(base));
  auto result = block_on(ai::request_models(std::move(p)));
  ASSERT_FALSE(result);
  // A failure to connect has no status to report, so the message is told apart by these words;
  // what surrounds them is left open.
  EXPECT_NE(result.error().message().find("Request error"), std::string::npos) << result.error().message();
}

}  // namespace
