/*
 * Feeds literal replies to decode_lm_studio_models and checks which variations are accepted and
 * which error the others give. Most bodies are made by entry(), which changes one piece of a valid
 * entry, so a failure points to that piece.
 */
#include "ai/provider/lm_studio/models_response.h"

#include <gtest/gtest.h>

namespace ai::lm_studio {
namespace {

// Replaces the first occurrence of a piece of the valid entry: entry("32768", "-1") gives a
// negative context length. The EXPECT catches a piece that is misspelt and would change nothing.
std::string entry(const std::string& replace_from = "", const std::string& replace_to = "") {
  std::string e =
      R"({"id":"m","object":"model","type":"llm","publisher":"p","arch":"a","compatibility_type":"c",)"
      R"("quantization":"q","state":"s","max_context_length":32768})";
  if (!replace_from.empty()) {
    auto at = e.find(replace_from);
    EXPECT_NE(at, std::string::npos) << replace_from;
    e.replace(at, replace_from.size(), replace_to);
  }
  return e;
}

TEST(LMStudioModels, Decodes) {
  // The second entry has an unknown member and the reply ends in a newline; neither is an error.
  auto r = decode_lm_studio_models(R"({"object":"list","data":[)" + entry() + "," +
                                   entry(R"("id":"m")", R"("id":"e","extra":{"k":[1]})") + "]}\n");
  ASSERT_TRUE(r) << r.error().to_string();
  ASSERT_EQ(r->size(), 2u);
  EXPECT_EQ((*r)[0].id, "m");
  EXPECT_EQ((*r)[0].max_context_length, 32768);
  EXPECT_EQ((*r)[1].id, "e");

  auto empty = decode_lm_studio_models(R"({"data":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());

  // The length is only decoded, not range-checked, so -1 passes.
  auto negative = decode_lm_studio_models(R"({"data":[)" + entry("32768", "-1") + "]}");
  ASSERT_TRUE(negative) << negative.error().to_string();
  EXPECT_EQ((*negative)[0].max_context_length, -1);

  // An entry written as an array is read by position.
  auto array_form = decode_lm_studio_models(R"({"data":[["i","model","vlm","p","a","c","q","s",1]]})");
  ASSERT_TRUE(array_form) << array_form.error().to_string();
  EXPECT_EQ((*array_form)[0].type, "vlm");
}

TEST(LMStudioModels, OneBadEntryFailsTheList) {
  struct Case {
    std::string body;
    const char* error;
  };
  // 9223372036854775808 is one more than the largest 64-bit signed value. Arrays of three and of
  // ten values both miss the required nine.
  const Case cases[] = {
      {R"({"data":[)" + entry() + "," + entry(R"("state":"s",)", "") + "]}", "missing field `state`"},
      {R"({"data":[)" + entry(R"("quantization":"q")", R"("quantization":null)") + "]}", "invalid type: null, expected a string"},
      {R"({"data":[)" + entry("32768", "32768.5") + "]}", "expected i64"},
      {R"({"data":[)" + entry("32768", "null") + "]}", "invalid type: null, expected i64"},
      {R"({"data":[)" + entry("32768", "\"32768\"") + "]}", "expected i64"},
      {R"({"data":[)" + entry("32768", "9223372036854775808") + "]}", "expected i64"},
      {R"({"data":[)" + entry(R"("id":"m")", R"("id":"m","id":"n")") + "]}", "duplicate field `id`"},
      {R"({"data":[["i","model","llm"]]})", "struct Model with 9 elements"},
      {R"({"data":[["i","model","llm","p","a","c","q","s",1,2]]})", "struct Model with 9 elements"},
      {R"({"models":[]})", "missing field `data`"},
      {R"({"data":[]} [])", "trailing characters"},
  };
  for (const Case& c : cases) {
    auto r = decode_lm_studio_models(c.body);
    ASSERT_FALSE(r) << c.body;
    EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.body << ": " << r.error().to_string();
  }
}

}  // namespace
}  // namespace ai::lm_studio
