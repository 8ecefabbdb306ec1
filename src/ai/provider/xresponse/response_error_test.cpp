#include "ai/provider/xresponse/response_error.h"

#include <gtest/gtest.h>

#include "ai/provider/xresponse/test_support.h"

namespace ai {
namespace {

TEST(ResponseError, MessageTable) {
  using F = ErrorBodyForm;
  struct Case {
    std::uint16_t status;
    std::string body;
    F form;
    std::string message;
  } cases[] = {
      {400, R"({"error":{"message":"M","code":"c"}})", F::ResponseError, "M"},
      {400, R"( {"error":{"message":""}} )", F::ResponseError, ""},
      {401, R"({"error":{"message":null}})", F::ResponseError, "401 Unauthorized"},
      {401, R"({"error":"text"})", F::ResponseError, "401 Unauthorized"},
      {429, "<html>slow down</html>", F::ResponseError, "429 Too Many Requests"},
      {500, "", F::ResponseError, "500 Internal Server Error"},
      {400, R"({"error":"M"})", F::ResponseStringError, "M"},
      {400, R"({"error":"M"}x)", F::ResponseStringError, "400 Bad Request"},
      {400, R"(["M"])", F::ResponseStringError, "M"},
      {400, R"(["M","N"])", F::ResponseStringError, "400 Bad Request"},
      {400, R"({"error":{"message":"M"}})", F::ResponseStringError, "400 Bad Request"},
      {599, "not json", F::ResponseError, "599 <unknown status code>"},
      {404, "404 Not Found", F::ResponseStringError, "404 Not Found"},
  };
  for (const Case& c : cases) {
    testing::LogCapture quiet("off");
    EXPECT_EQ(response_error_message(c.status, BodyText{c.body, std::nullopt}, c.form), c.message) << c.body;
  }
}

TEST(ResponseError, RecordShowsDebugFormAndBody) {
  testing::LogCapture log("ai::provider::xresponse::response_error::response_error_from_http_response=error");
  response_error_message(400, BodyText{R"({"error":{"message":"say \"hi\""}})", std::nullopt}, ErrorBodyForm::ResponseError);
  response_error_message(404, BodyText{"nope", std::nullopt}, ErrorBodyForm::ResponseStringError);
  response_error_message(500, BodyText{"bad\xff", std::nullopt}, ErrorBodyForm::ResponseError);
  EXPECT_EQ(log.messages("ERROR"),
            (std::vector<std::string>{
                R"(response_error=ResponseError { error: Error { message: "say \"hi\"" } }, body={"error":{"message":"say \"hi\""}})",
                R"(response_error=ResponseStringError { error: "404 Not Found" }, body=nope)",
                R"(response_error=ResponseError { error: Error { message: "500 Internal Server Error" } }, body=)"}));
}

TEST(ResponseError, ReadFailureKeepsWhatWasRead) {
  testing::LogCapture quiet("off");
  testing::ScriptedSource body({testing::ScriptedSource::bytes(R"({"error":)"), testing::ScriptedSource::bytes(R"("cut")"),
                                testing::ScriptedSource::error("reset")});
  auto f = response_error_from_body(502, body, ErrorBodyForm::ResponseStringError);
  zazi::Waker waker;
  ASSERT_TRUE(f.poll(waker));
  EXPECT_EQ(f.take(), "502 Bad Gateway");  // `{"error":"cut"` does not read
}

TEST(StatusText, Table) {
  EXPECT_EQ(status_display_text(404), "404 Not Found");
  EXPECT_EQ(status_display_text(429), "429 Too Many Requests");
  EXPECT_EQ(status_display_text(599), "599 <unknown status code>");
  EXPECT_TRUE(is_success_status(200));
  EXPECT_TRUE(is_success_status(204));
  EXPECT_TRUE(is_success_status(299));
  EXPECT_FALSE(is_success_status(199));
  EXPECT_FALSE(is_success_status(300));
  EXPECT_FALSE(is_success_status(302));
}

}  // namespace
}  // namespace ai
