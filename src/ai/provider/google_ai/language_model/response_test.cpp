/*
 * Pins down how strictly Google replies are read, on three levels: a single payload through
 * decode_google_ai_response, a scripted event stream through StreamFlavour, and whole replies
 * turned into message content. The payload table reduces each decoded reply to a short text so
 * that one string comparison covers both acceptance and the joined text. The last test feeds
 * failed-request bodies to google_ai_response_error_message and checks the returned message
 * together with the record it logs. Log expectations rely on a LogCapture that is alive while the
 * code under test runs.
 */
#include "ai/provider/google_ai/language_model/response.h"

#include <gtest/gtest.h>

#include "ai/provider/google_ai/response_error.h"
#include "ai/provider/xresponse/test_support.h"

namespace ai::google_ai {
namespace {

// "text:<joined>" for a readable event, "fail" otherwise.
std::string outcome(std::string_view payload) {
  auto r = decode_google_ai_response(payload);
  if (!r) return "fail";
  // A readable event without text, such as one holding just usage counts, gives "text:" and so
  // stays distinct from "fail".
  return "text:" + response_text(*r);
}

// Absent, null and empty are different cases here: a content without "parts" reads as no text,
// "parts":null fails, and "index":null counts as absent. Unknown keys are skipped, so an
// {"error":...} payload reads as an empty reply rather than a failure. An unknown enum text, such
// as the probability "SOMETIMES", rejects the whole event, as do a repeated key and anything but
// whitespace after the closing brace.
TEST(GoogleResponse, AcceptanceTable) {
  // Counts must be written as plain non-negative integers: -1, 1.5 and even 1e3, which equals
  // 1000, are refused. A lone thoughtSignature fits no part form, but together with "thought":true
  // it is accepted and adds no text, while the text of a thought part is joined like any other.
  struct Case {
    std::string_view payload;
    std::string_view outcome;
  } cases[] = {
      {R"({"candidates":[{"content":{"parts":[{"text":"Hel"},{"text":"lo"}],"role":"model"}}]})", "text:Hello"},
      {R"({"candidates":[{"content":{"parts":[{"text":"A"}],"role":"model"}},{"content":{"parts":[{"text":"B"}],"role":"model"}}]})", "text:AB"},
      {R"({"candidates":[{"content":{"role":"model"}}]})", "text:"},
      {R"({"candidates":[{"content":{"parts":null,"role":"model"}}]})", "fail"},
      {R"({"candidates":[{"finishReason":"STOP"}]})", "fail"},
      {R"({"candidates":[{"content":{"parts":[],"role":"assistant"}}]})", "fail"},
      {R"({"usageMetadata":{"promptTokenCount":3,"totalTokenCount":9}})", "text:"},
      {R"({"promptFeedback":{"blockReason":"SAFETY","safetyRatings":[{"category":"HARM_CATEGORY_HARASSMENT","probability":"HIGH"}]}})", "text:"},
      {R"({"promptFeedback":{"blockReason":"SAFETY"}})", "fail"},
      {R"({"error":{"code":500,"message":"Internal"}})", "text:"},
      {R"({"candidates":[{"content":{"parts":[{"text":"x"}],"role":"model"},"citationMetadata":{}}]})", "fail"},
      {R"({"candidates":[{"content":{"parts":[{"text":"x"}],"role":"model"},"safetyRatings":[{"category":"HARM_CATEGORY_CIVIC_INTEGRITY","probability":"LOW"}]}]})", "fail"},
      {R"({"candidates":[{"content":{"parts":[{"text":"x"}],"role":"model"},"safetyRatings":[{"category":"HARM_CATEGORY_HATE_SPEECH","probability":"SOMETIMES"}]}]})", "fail"},
      {R"({"candidates":[{"index":-1,"content":{"parts":[],"role":"model"}}]})", "fail"},
      {R"({"candidates":[{"index":1.5,"content":{"parts":[],"role":"model"}}]})", "fail"},
      {R"({"candidates":[{"index":null,"content":{"parts":[],"role":"model"}}]})", "text:"},
      {R"({"usageMetadata":{"totalTokenCount":1e3}})", "fail"},
      {R"({"candidates":[],"candidates":[]})", "fail"},
      {R"({"candidates":[]} x)", "fail"},
      {R"({"candidates":[]}   )", "text:"},
      {"", "fail"},
      {R"({"candidates":[{"content":{"parts":[{"text":"shown","thought":true}],"role":"model"}}]})", "text:shown"},
      {R"({"candidates":[{"content":{"parts":[{"thoughtSignature":"sig"}],"role":"model"}}]})", "fail"},
      {R"({"candidates":[{"content":{"parts":[{"thought":true,"thoughtSignature":"sig"},{"text":"t"}],"role":"model"}}]})", "text:t"},
      {R"({"candidates":[{"content":{"parts":[{"functionCall":{"name":"f","args":{"a":1}}}],"role":"model"}}]})", "text:"},
      {R"({"candidates":[{"content":{"parts":[{"inlineData":{"mimeType":"image/png"}}],"role":"model"}}]})", "fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.payload), c.outcome) << c.payload;
}

// The error has to name the Part union, since a part is tried against several forms and no single
// missing field explains the failure.
TEST(GoogleResponse, PartThatFitsNoFormNamesTheUnion) {
  auto r = decode_google_ai_response(R"({"candidates":[{"content":{"parts":[{"other":1}],"role":"model"}}]})");
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("data did not match any variant of untagged enum Part"), std::string::npos);
}

TEST(GoogleStream, ReaderYieldsOneTextPerDataLine) {
  // Only records under the Google reader's own target are captured.
  testing::LogCapture log("ai::provider::google_ai::language_model::response::response_stream=error");
  // Covers CRLF and LF endings, a comment line, "data:" with and without the space, and a last
  // line that has no newline but must still be delivered.
  const std::string body =
      "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"Hel\"}],\"role\":\"model\"}}]}\r\n\r\n"
      ": comment\n"
      "data:{\"candidates\":[]}\n"
      "data: {\"usageMetadata\":{\"totalTokenCount\":2}}\n"
      "data: [DONE]\n"
      "data: \n"
      "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"lo\"}],\"role\":\"model\"},\"finishReason\":\"STOP\"}]}";
  // The body arrives in pieces, so the reader has to rejoin lines cut across them.
  ai::ResponseStream s = box_response_stream<StreamFlavour>(
      std::make_unique<testing::ScriptedSource>(testing::pieces(body, 7)));
  // Six data lines give five elements, because element() may return nothing for a record that
  // reads well. "[DONE]" and the empty payload each give an error, and the stream carries on to
  // "lo" after both.
  EXPECT_EQ(testing::drain(s), (std::vector<std::string>{"text:Hel", "text:", "error:Unexpected error: Invalid response format",
                                                         "error:Unexpected error: Invalid response format", "text:lo"}));
  auto errors = log.messages("ERROR");
  ASSERT_EQ(errors.size(), 2u);
  // rfind with position 0 equal to 0 is a starts-with check; the parser's own wording after the
  // prefix is left open.
  EXPECT_EQ(errors[0].rfind("Invalid response format, error=", 0), 0u);
  EXPECT_NE(errors[0].find(", string=[DONE]"), std::string::npos);
}

TEST(GoogleImageReply, TextAndInlineImagesBecomeParts) {
  // The function call must decode even with null args, yet leaves no part behind, so three parts
  // become two. The inline data is kept although its type is text/plain: the conversion does not
  // filter by media type.
  auto r = decode_google_ai_response(
      R"({"candidates":[{"content":{"parts":[{"text":"Here"},{"functionCall":{"name":"f","args":null}},{"inlineData":{"mimeType":"text/plain","data":"aGk="}}],"role":"model"}}]})");
  ASSERT_TRUE(r);
  ai::Content c = google_response_content_parts(std::move(*r));
  ASSERT_TRUE(c.is_parts());
  ASSERT_EQ(c.as_parts()->size(), 2u);
  EXPECT_EQ(*(*c.as_parts())[0].as_text(), "Here");
  // Asserted before the dereference below, as the accessor gives null for another kind of part.
  ASSERT_NE((*c.as_parts())[1].as_base64_file(), nullptr);
  EXPECT_EQ((*c.as_parts())[1].as_base64_file()->base64, "aGk=");
  // A reply without candidates still gives the parts form, just with an empty list.
  EXPECT_TRUE(google_response_content_parts(Response{}).as_parts()->empty());
}

// The vendor's message is used when the body reads, extra keys included. Plain text, a missing
// "error" and a message of the wrong type (5) fall back to the status text, and 599 shows a status
// that has no known name.
TEST(GoogleResponseError, MessageOrStatusText) {
  struct Case {
    std::uint16_t status;
    std::string body;
    std::string message;
  } cases[] = {
      {400, R"({"error":{"code":400,"message":"API key not valid.","status":"INVALID_ARGUMENT"},"extra":[]})", "API key not valid."},
      {404, "404 page not found", "response error, status=404 Not Found"},
      {429, R"({"other":1})", "response error, status=429 Too Many Requests"},
      {500, R"({"error":{"message":5}})", "response error, status=500 Internal Server Error"},
      {599, "", "response error, status=599 <unknown status code>"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case keeps the count below at one record per call.
    testing::LogCapture log("error");
    EXPECT_EQ(google_ai_response_error_message(c.status, BodyText{c.body, std::nullopt}), c.message);
    auto errors = log.messages("ERROR");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "response_error=ResponseError { error: Error { message: \"" + c.message + "\" } }");
  }
}

}  // namespace
}  // namespace ai::google_ai
