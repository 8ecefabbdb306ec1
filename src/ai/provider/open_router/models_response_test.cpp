#include "ai/provider/open_router/models_response.h"

#include <gtest/gtest.h>

#include "ai/provider/publicai_co/models_response.h"

namespace ai {
namespace {

constexpr const char* kEntry = R"({"id":"openai/gpt-4o","name":"OpenAI: GPT-4o","created":1715367049,"description":"d")";

TEST(OpenRouterModels, Decodes) {
  struct Case {
    std::string body;
    std::size_t count;
  };
  const Case cases[] = {
      {R"({"data":[]})", 0},
      {R"({"data":[)" + std::string(kEntry) + "}]}\n", 1},
      {R"({"data":[)" + std::string(kEntry) + R"(,"context_length":null}]})", 1},
      {R"({"data":[)" + std::string(kEntry) +
           R"(,"context_length":128000,"supported_parameters":["tools"],"architecture":{"input_modalities":["text","image"]},)"
           R"("pricing":{"prompt":"0.0000025","nested":{"x":[1]}}}],"extra":1})",
       1},
      {R"({"data":[)" + std::string(kEntry) + R"(,"architecture":null},)" + std::string(kEntry) +
           R"(,"architecture":{}}]})",
       2},
      {R"({"data":[{"id":"x","name":"y","created":-1,"description":""}]})", 1},
  };
  for (const Case& c : cases) {
    auto r = open_router::decode_open_router_models(c.body);
    ASSERT_TRUE(r) << c.body << ": " << r.error().to_string();
    EXPECT_EQ(r->size(), c.count) << c.body;
  }
  auto full = open_router::decode_open_router_models(cases[3].body);
  ASSERT_TRUE(full);
  EXPECT_EQ((*full)[0].context_length, 128000u);
  ASSERT_TRUE((*full)[0].architecture);
  EXPECT_EQ((*full)[0].architecture->input_modalities.size(), 2u);
}

TEST(OpenRouterModels, OneBadEntryFailsTheList) {
  struct Case {
    std::string body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"data":[)" + std::string(kEntry) + R"(,"supported_parameters":null}]})", "invalid type: null, expected a sequence"},
      {R"({"data":[)" + std::string(kEntry) + R"(,"context_length":-5}]})", "expected u64"},
      {R"({"data":[)" + std::string(kEntry) + R"(,"architecture":{"input_modalities":null}}]})", "expected a sequence"},
      {R"({"data":[)" + std::string(kEntry) + R"(},{"id":"a","name":"b","description":"c"}]})", "missing field `created`"},
      {R"({"data":[{"id":"a","name":"b","created":1700000000.5,"description":"c"}]})", "expected i64"},
      {R"({"data":[{"id":"a","created":1,"description":"c"}]})", "missing field `name`"},
      {R"({"data":[],"data":[]})", "duplicate field `data`"},
      {R"({})", "missing field `data`"},
      {R"({"data":[]}{"data":[]})", "trailing characters"},
  };
  for (const Case& c : cases) {
    auto r = open_router::decode_open_router_models(c.body);
    ASSERT_FALSE(r) << c.body;
    EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.body << ": " << r.error().to_string();
  }
}

TEST(PublicAIModels, DecodesAndRejects) {
  auto r = publicai_co::decode_publicai_models(
      R"({"object":"list","data":[{"id":"swiss-ai/apertus-8b","object":"model","created":-1,"owned_by":"x","root":"y"}]})");
  ASSERT_TRUE(r) << r.error().to_string();
  ASSERT_EQ(r->size(), 1u);
  EXPECT_EQ((*r)[0].id, "swiss-ai/apertus-8b");
  EXPECT_EQ((*r)[0].created, -1);

  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {R"({"data":[{"id":"a","object":"model","created":1}]})", "missing field `owned_by`"},
      {R"({"data":[{"id":"a","object":"model","created":1,"owned_by":null}]})", "expected a string"},
      {R"({"data":[{"id":"a","object":"model","created":"1","owned_by":"o"}]})", "expected i64"},
      {R"({"data":[{"id":"a","object":"model","created":1,"owned_by":"o"},{"object":"model"}]})", "missing field `id`"},
  };
  for (const Case& c : cases) {
    auto f = publicai_co::decode_publicai_models(c.body);
    ASSERT_FALSE(f) << c.body;
    EXPECT_NE(f.error().to_string().find(c.error), std::string::npos) << c.body << ": " << f.error().to_string();
  }
}

}  // namespace
}  // namespace ai
