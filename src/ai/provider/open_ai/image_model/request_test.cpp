#include "ai/provider/open_ai/image_model/request.h"

#include <gtest/gtest.h>

#include "ai/provider/hugging_face/image_model/request.h"
#include "ai/provider/open_ai/speech/request.h"
#include "ai/provider/stability/image_model/request.h"
#include "ai/provider/x_ai/image_model/request.h"

namespace ai {
namespace {

ImageRequest image_request(const char* model, const char* prompt, std::optional<const char*> size, std::int64_t n = 1) {
  ImageRequest r;
  r.model_id = SharedString(std::string_view(model));
  r.prompt = SharedString(std::string_view(prompt));
  if (size) r.size = SharedString(std::string_view(*size));
  r.n = n;
  return r;
}

TEST(OpenAIImageRequest, BodyBytes) {
  struct Case {
    ImageRequest request;
    const char* body;
    const char* debug;
  };
  const Case cases[] = {
      {image_request("dall-e-3", "a cat", "1024x1024"), R"({"model":"dall-e-3","n":1,"prompt":"a cat","size":"1024x1024"})",
       R"(Request_ { model: DallE3, n: 1, prompt: "a cat", size: Some("1024x1024") })"},
      {image_request("dall-e-2", "x", std::nullopt, 2), R"({"model":"dall-e-2","n":2,"prompt":"x"})",
       R"(Request_ { model: DallE2, n: 2, prompt: "x", size: None })"},
      {image_request("gpt-image-1", "say \"hi\"\n", "512x512"),
       R"({"model":"gpt-image-1","n":1,"prompt":"say \"hi\"\n","size":"512x512"})",
       R"(Request_ { model: GPTImage1, n: 1, prompt: "say \"hi\"\n", size: Some("512x512") })"},
  };
  for (const Case& c : cases) {
    auto built = open_ai::open_ai_image_request(c.request);
    ASSERT_TRUE(built) << c.body;
    EXPECT_EQ(open_ai::serialize_image_request(*built), c.body);
    EXPECT_EQ(open_ai::image_request_debug_form(*built), c.debug);
  }
}

TEST(ImageRequestBuilders, RejectForeignModelIds) {
  for (const char* id : {"dall-e-4", "DALL-E-3", "gpt-image-1 ", "", "grok-2-image-1212", "gemini-2.5-flash"}) {
    auto r = open_ai::open_ai_image_request(image_request(id, "p", std::nullopt));
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().message(), "model id should be valid");
  }
  for (const char* id : {"grok-2-image", "Grok2Image1212", "dall-e-3", ""}) {
    auto r = x_ai::x_ai_image_request(image_request(id, "p", std::nullopt));
    ASSERT_FALSE(r) << id;
    EXPECT_EQ(r.error().message(), "model id should be valid");
  }
}

TEST(XAIImageRequest, BodyBytes) {
  auto built = x_ai::x_ai_image_request(image_request("grok-2-image-1212", "a dog", std::nullopt));
  ASSERT_TRUE(built);
  EXPECT_EQ(x_ai::serialize_image_request(*built), R"({"model":"grok-2-image-1212","n":1,"prompt":"a dog"})");
}

TEST(HuggingFaceImageRequest, BodyBytes) {
  hugging_face::ImageRequest r{SharedString(std::string_view("a \"tree\"\u00e9"))};
  EXPECT_EQ(hugging_face::serialize_hugging_face_image_request(r), "{\"inputs\":\"a \\\"tree\\\"\u00e9\"}");
  EXPECT_EQ(hugging_face::image_request_debug_form(r), "Request { inputs: \"a \\\"tree\\\"\u00e9\" }");
}

TEST(SpeechRequest, BodyKeepsKeyOrder) {
  auto r = open_ai::speech_request_for_text(SharedString(std::string_view("Hello, \"world\"")));
  EXPECT_EQ(open_ai::serialize_speech_request(r),
            R"({"model":"gpt-4o-mini-tts","input":"Hello, \"world\"","voice":"alloy"})");
  EXPECT_EQ(open_ai::speech_request_debug_form(r),
            R"(Request { model: "gpt-4o-mini-tts", input: "Hello, \"world\"", voice: "alloy" })");
}

TEST(StabilityForm, ExactBytes) {
  struct Case {
    const char* prompt;
    const char* boundary;
    std::string body;
  };
  const Case cases[] = {
      {"a lighthouse", "boundary",
       std::string("--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\na lighthouse\r\n--boundary--")},
      // Line breaks, quotes and non-ASCII bytes are copied unchanged, not escaped.
      {"two\nlines \"q\" \u00e9", "boundary",
       std::string("--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\ntwo\nlines \"q\" \u00e9\r\n--boundary--")},
      // The word alone cannot end the field; only its delimiter text forces another boundary.
      {"draw a boundary", "boundary",
       std::string("--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\ndraw a boundary\r\n--boundary--")},
      {"x\r\n--boundary--\r\ny", "boundary-1",
       std::string("--boundary-1\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\nx\r\n--boundary--\r\ny\r\n--boundary-1--")},
      {"--boundary --boundary-1 --boundary-2", "boundary-3",
       std::string("--boundary-3\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\n--boundary --boundary-1 "
                   "--boundary-2\r\n--boundary-3--")},
      {"", "boundary", std::string("--boundary\r\nContent-Disposition: form-data; name=\"prompt\"\r\n\r\n\r\n--boundary--")},
  };
  for (const Case& c : cases) {
    stability::Form form = stability::stability_form({SharedString(std::string_view(c.prompt))});
    EXPECT_EQ(form.boundary, c.boundary) << c.prompt;
    EXPECT_EQ(form.body, c.body) << c.prompt;
    EXPECT_EQ(form.content_type(), std::string("multipart/form-data; boundary=") + c.boundary);
  }
  EXPECT_EQ(stability::request_debug_form({SharedString(std::string_view("a\tb"))}), R"(Request { prompt: "a\tb" })");
}

}  // namespace
}  // namespace ai
