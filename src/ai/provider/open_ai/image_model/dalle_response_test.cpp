#include "ai/provider/open_ai/image_model/dalle_response.h"

#include <gtest/gtest.h>

#include "ai/provider/open_ai/image_model/gpt_image_response.h"
#include "ai/provider/x_ai/image_model/response.h"

namespace ai::open_ai {
namespace {

std::string parts_form(const Content& content) {
  std::string out;
  for (const Part& part : *content.as_parts()) {
    if (!out.empty()) out += " ";
    switch (part.kind()) {
      case PartKind::Text: out += "Text(" + part.as_text()->str() + ")"; break;
      case PartKind::RemoteFile: out += "RemoteFile(" + part.as_remote_file()->url.str() + ")"; break;
      case PartKind::Base64File: out += "Base64File(" + part.as_base64_file()->base64.str() + ")"; break;
      default: out += "other"; break;
    }
  }
  return out;
}

// The URL replies of both vendors read and turn into parts alike.
TEST(UrlImageReplies, DecodeIntoParts) {
  struct Case {
    const char* body;
    const char* parts;
  };
  const Case cases[] = {
      {R"({"created":1700000000,"data":[{"url":"https://i/1"}]})", "RemoteFile(https://i/1)"},
      {R"({"created":-1,"data":[{"url":"https://i/1","revised_prompt":null}]})", "RemoteFile(https://i/1)"},
      {R"({"created":1,"data":[{"revised_prompt":"a red cat","url":"https://i/1"},)"
       R"({"revised_prompt":"a blue cat","url":"https://i/2"}]})",
       "Text(a red cat) RemoteFile(https://i/1) Text(a blue cat) RemoteFile(https://i/2)"},
      {R"({"created":1,"data":[{"revised_prompt":"p","url":"u1"},{"url":"u2"}]})", "Text(p) RemoteFile(u1) RemoteFile(u2)"},
      {R"({"created":1,"data":[]})", ""},
      // Unlisted members at any depth are skipped; a final line feed is white space.
      {"{\"created\":1,\"extra\":{\"a\":[1,2]},\"data\":[{\"url\":\"u\",\"b64\":null}]}\n", "RemoteFile(u)"},
  };
  for (const Case& c : cases) {
    auto dalle = decode_dalle_response(c.body);
    ASSERT_TRUE(dalle) << c.body << ": " << dalle.error().to_string();
    EXPECT_EQ(parts_form(dalle_response_content_parts(std::move(*dalle))), c.parts) << c.body;
    auto x = x_ai::decode_x_ai_image_response(c.body);
    ASSERT_TRUE(x) << c.body << ": " << x.error().to_string();
    EXPECT_EQ(parts_form(x_ai::x_ai_image_response_content_parts(std::move(*x))), c.parts) << c.body;
  }
}

TEST(DalleResponse, RejectsWholeReply) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      // One incomplete image fails the reply even when the others are complete.
      {R"({"created":1,"data":[{"url":"u1"},{"revised_prompt":"p"}]})", "missing field `url`"},
      {R"({"created":1,"data":[{"url":null}]})", "invalid type: null, expected a string"},
      {R"({"created":1700000000.0,"data":[]})", "expected i64"},
      {R"({"created":1e3,"data":[]})", "expected i64"},
      {R"({"created":9223372036854775808,"data":[]})", "expected i64"},
      {R"({"data":[]})", "missing field `created`"},
      {R"({"created":1,"created":2,"data":[]})", "duplicate field `created`"},
      {R"({"created":1,"data":[]} x)", "trailing characters"},
      {R"({"created":1,"data":[]}{})", "trailing characters"},
      {R"({"created":1,"data":[{"url":5}]})", "invalid type: integer `5`, expected a string"},
      {R"("x")", "expected struct DALLEResponse"},
      {R"({"created":1,"data":["u"]})", "expected struct DALLEImage"},
      {R"([1])", "struct DALLEResponse with 2 elements"},
      {R"({"created":1,"data":[["p"]]})", "struct DALLEImage with 2 elements"},
      {"", "EOF while parsing"},
  };
  for (const Case& c : cases) {
    auto r = decode_dalle_response(c.body);
    ASSERT_FALSE(r) << c.body;
    EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.body << ": " << r.error().to_string();
  }
}

TEST(DalleResponse, ArrayFormOfTheRecord) {
  auto r = decode_dalle_response(R"([7,[[null,"u"],["p","v"]]])");
  ASSERT_TRUE(r) << r.error().to_string();
  EXPECT_EQ(r->created, 7);
  EXPECT_EQ(parts_form(dalle_response_content_parts(std::move(*r))), "RemoteFile(u) Text(p) RemoteFile(v)");
}

TEST(XAIImageResponse, RejectsWholeReply) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"data":[{"url":"u"},{}]})", "missing field `url`"},
      {R"({})", "missing field `data`"},
      {R"({"data":null})", "expected a sequence"},
      {R"(5)", "expected struct Response"},
      {R"({"data":[7]})", "expected struct Image"},
      {R"([])", "struct Response with 1 element"},
  };
  for (const Case& c : cases) {
    auto r = x_ai::decode_x_ai_image_response(c.body);
    ASSERT_FALSE(r) << c.body;
    EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.body << ": " << r.error().to_string();
  }
}

constexpr const char* kUsage =
    R"("usage":{"input_tokens":10,"input_tokens_details":{"image_tokens":0,"text_tokens":10},)"
    R"("output_tokens":4160,"total_tokens":4170})";

std::string gpt_reply(const std::string& data, const std::string& rest = std::string(",") + kUsage) {
  return R"({"created":1,"data":)" + data + R"(,"output_format":"png","size":"1024x1024")" + rest + "}";
}

TEST(GptImageResponse, DecodesIntoBase64Parts) {
  struct Case {
    std::string body;
    const char* parts;
  };
  const Case cases[] = {
      {gpt_reply(R"([{"b64_json":"iVBORw0"}])"), "Base64File(iVBORw0)"},
      {gpt_reply(R"([{"b64_json":"AAA","revised_prompt":"p"},{"b64_json":"BBB"}])"),
       "Text(p) Base64File(AAA) Base64File(BBB)"},
      {gpt_reply("[]"), ""},
      {gpt_reply(R"([{"b64_json":"A"}])", std::string(",") + kUsage + R"(,"quality":"high","background":"opaque")"),
       "Base64File(A)"},
  };
  for (const Case& c : cases) {
    auto r = decode_gpt_image_response(c.body);
    ASSERT_TRUE(r) << c.body << ": " << r.error().to_string();
    EXPECT_EQ(parts_form(gpt_image_response_content_parts(std::move(*r))), c.parts) << c.body;
  }
  auto r = decode_gpt_image_response(gpt_reply("[]"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->usage.output_tokens, 4160);
  EXPECT_EQ(r->usage.input_tokens_details.text_tokens, 10);
}

TEST(GptImageResponse, RejectsWholeReply) {
  struct Case {
    std::string body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"output_format":"png","size":"s",)" + std::string(kUsage) + "}", "missing field `data`"},
      {R"({"data":[],"size":"s",)" + std::string(kUsage) + "}", "missing field `output_format`"},
      {R"({"data":[],"output_format":"png",)" + std::string(kUsage) + "}", "missing field `size`"},
      {R"({"data":[],"output_format":"png","size":"s"})", "missing field `usage`"},
      {gpt_reply("[]", R"(,"usage":{"input_tokens":1,"output_tokens":1,"total_tokens":2})"),
       "missing field `input_tokens_details`"},
      {gpt_reply("[]", R"(,"usage":{"input_tokens":1,"input_tokens_details":{"text_tokens":1},"output_tokens":1,"total_tokens":2})"),
       "missing field `image_tokens`"},
      {gpt_reply("[]", R"(,"usage":{"input_tokens":1,"input_tokens_details":{"image_tokens":1},"output_tokens":1,"total_tokens":2})"),
       "missing field `text_tokens`"},
      {gpt_reply(R"([{"b64_json":"A"},{"revised_prompt":"p"}])"), "missing field `b64_json`"},
      {gpt_reply("[]", R"(,"usage":[])"), "struct Usage with 4 elements"},
      {gpt_reply("[]", R"(,"usage":"x")"), "expected struct Usage"},
      {gpt_reply("[]", R"(,"usage":{"input_tokens":1,"input_tokens_details":[1],"output_tokens":1,"total_tokens":2})"),
       "struct InputTokensDetails with 2 elements"},
      {gpt_reply(R"([[]])"), "struct GptImageImage with 2 elements"},
      {R"([[],"png"])", "struct GptImageResponse with 4 elements"},
  };
  for (const Case& c : cases) {
    auto r = decode_gpt_image_response(c.body);
    ASSERT_FALSE(r) << c.body;
    EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.body << ": " << r.error().to_string();
  }
}

}  // namespace
}  // namespace ai::open_ai
