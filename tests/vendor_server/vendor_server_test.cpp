#include "vendor_server.h"

#include <gtest/gtest.h>

namespace vendor_server {
namespace {

TEST(Transcript, SettingsAndPieces) {
  struct Case {
    std::string text;
    int status;
    std::string content_type;
    std::vector<std::string> pieces;
    bool chunked;
  } cases[] = {
      {"====\na\nb\n", 200, "text/event-stream", {"a\nb\n"}, true},
      {"# note\nstatus 404\ncontent-type text/plain\nwhole\n====\n404 Not Found", 404, "text/plain", {"404 Not Found"}, false},
      {"split 2\n====\nabcde", 200, "text/event-stream", {"ab", "cd", "e"}, true},
      {"line-end crlf\n====\nx\ny\n", 200, "text/event-stream", {"x\r\ny\r\n"}, true},
      {"====\nda<<piece>>ta\n<<piece>>z", 200, "text/event-stream", {"da", "ta\n", "z"}, true},
      {"line-end crlf\nsplit 3\n====\nab\n<<piece>>c\n", 200, "text/event-stream", {"ab\r", "\n", "c\r\n"}, true},
  };
  EXPECT_EQ(parse_transcript("pause 40\n====\nx").pause, std::chrono::milliseconds(40));
  for (const Case& c : cases) {
    Reply r = parse_transcript(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.content_type, c.content_type) << c.text;
    EXPECT_EQ(r.pieces, c.pieces) << c.text;
    EXPECT_EQ(r.chunked, c.chunked) << c.text;
  }
  EXPECT_THROW(parse_transcript("status 200\n"), std::runtime_error);
  EXPECT_THROW(parse_transcript("colour blue\n====\n"), std::runtime_error);
}

TEST(Transcript, EveryFixtureReads) {
  for (const char* name : {"open_ai_chat.sse", "open_ai_chat_crlf.sse", "anthropic_messages.sse", "google_stream.sse",
                           "open_router_chat.sse", "open_ai_error_401.json", "string_error_400.json", "google_error_400.json",
                           "not_found_404.txt", "unknown_599.txt", "ollama_generate.ndjson", "ollama_tags.json",
                           "ollama_model_missing.json", "models_lm_studio_three.json", "lm_studio_chat_markdown.sse",
                           "lm_studio_title.sse"}) {
    EXPECT_NO_THROW(load_transcript(name)) << name;
  }
}

}  // namespace
}  // namespace vendor_server
