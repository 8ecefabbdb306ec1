/*
 * Checks how the list reply and the error record are decoded from JSON, covering both the object
 * form and the one-element array form. Tables of documents go through xjson::from_json; accepted
 * ones are compared by value, refused ones by a piece of the error text. Entry stands in as the
 * smallest list element, so the list rules are tested apart from real model types.
 */
#include "ai/provider/xresponse/response.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

struct Entry {
  std::string id;
  static tl::expected<Entry, xjson::Error> decode_json(const xjson::Value& v) {
    xjson::ObjectReader r(v, "struct Entry");
    Entry e;
    e.id = r.required<std::string>("id");
    // A missing `id` does not stop the function at the read above; it surfaces here, as the error
    // in the returned value.
    return r.finish(std::move(e));
  }
};

// Flattens the reply so that one comparison covers the count, the order and the content of the
// entries.
std::vector<std::string> ids(const ModelsResponse<Entry>& response) {
  std::vector<std::string> out;
  for (const Entry& e : response.data) out.push_back(e.id);
  return out;
}

TEST(ModelsResponse, Reads) {
  struct Case {
    const char* json;
    std::vector<std::string> ids;
  };
  // Keys the types do not read, such as `object`, `has_more` and `owned_by`, must be passed over
  // without an error.
  const Case cases[] = {
      {R"({"data":[]})", {}},
      {R"({"object":"list","data":[{"id":"a"},{"id":"b","owned_by":"x"}],"has_more":false})", {"a", "b"}},
      {R"([[{"id":"a"}]])", {"a"}},  // the one-element array form
  };
  for (const Case& c : cases) {
    auto r = xjson::from_json<ModelsResponse<Entry>>(c.json);
    ASSERT_TRUE(r) << c.json << ": " << r.error().to_string();
    EXPECT_EQ(ids(*r), c.ids);
  }
}

TEST(ModelsResponse, Rejects) {
  struct Case {
    const char* json;
    const char* error;
  };
  // Columns count from 1 and point at the last character read: in {"data":null} the null fills
  // columns 9 to 12, hence column 12.
  const Case cases[] = {
      {R"({})", "missing field `data` at line 1 column 2"},
      {R"({"data":null})", "invalid type: null, expected a sequence at line 1 column 12"},
      {R"({"data":{}})", "invalid type: map, expected a sequence at line 1 column 10"},
      {R"({"data":[],"data":[]})", "duplicate field `data`"},
      {R"({"data":[{"id":"a"},{"name":"b"}]})", "missing field `id`"},
      {R"([])", "invalid length 0, expected struct ModelsResponse with 1 element"},
      {R"([[],[]])", "invalid length 2, expected struct ModelsResponse with 1 element"},
      {R"("data")", "invalid type: string \"data\", expected struct ModelsResponse"},
      {R"(null)", "invalid type: null, expected struct ModelsResponse"},
  };
  for (const Case& c : cases) {
    auto r = xjson::from_json<ModelsResponse<Entry>>(c.json);
    ASSERT_FALSE(r) << c.json;
    // A substring search lets rows leave out the position, while the first three pin it too.
    EXPECT_NE(r.error().to_string().find(c.error), std::string::npos) << c.json << ": " << r.error().to_string();
  }
}

TEST(ErrorRecord, ReadsAndRejects) {
  auto e = xjson::from_json<Error>(R"({"type":"invalid_request_error","code":400,"message":"Bad key"})");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->message, "Bad key");
  // An empty message is a valid value; only a null, mistyped or absent one is refused below.
  auto empty = xjson::from_json<Error>(R"({"message":""})");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->message, "");
  auto array = xjson::from_json<Error>(R"(["m"])");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->message, "m");

  const std::pair<const char*, const char*> bad[] = {
      {R"({"message":null})", "invalid type: null, expected a string"},
      {R"({"message":5})", "invalid type: integer `5`, expected a string"},
      {R"({"msg":"x"})", "missing field `message`"},
      {R"([])", "invalid length 0, expected struct Error with 1 element"},
      {R"(3)", "invalid type: integer `3`, expected struct Error"},
  };
  for (auto [json, error] : bad) {
    auto r = xjson::from_json<Error>(json);
    ASSERT_FALSE(r) << json;
    EXPECT_NE(r.error().to_string().find(error), std::string::npos) << json << ": " << r.error().to_string();
  }
}

}  // namespace
}  // namespace ai
