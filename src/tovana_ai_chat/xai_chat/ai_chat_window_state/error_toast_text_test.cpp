/*
 * Checks how toast texts are shortened, with a table of texts and limits, and how an error's
 * message and first cause are joined.
 */
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/error_toast_text.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

// The limit includes the ellipsis. For "one two three four five" at 12, 11 code points remain,
// "one two thr", and the cut falls back to the blank at offset 7, giving "one two" and the
// ellipsis.
TEST(ErrorToastText, BoundedToALineAndNeverCutInsideAnAddress) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::string shown;
  } cases[] = {
      {"Please select a model", 30, "Please select a model"},
      {"first line\nsecond line", 30, "first line"},
      {"trailing   ", 30, "trailing"},
      // At the last blank before the bound.
      {"one two three four five", 12, "one two\u2026"},
      // A bound inside the address ends the text before it.
      {"Request error, Couldn't connect to server (http://127.0.0.1:47699/v1/chat/completions)", 60,
       "Request error, Couldn't connect to server\u2026"},
      {"see https://example.test/a/very/long/path here", 20, "see\u2026"},
      // After the address the cut is an ordinary one.
      {"at (http://h.test/x): Failed to connect to 127.0.0.1 port 1 after 0 ms", 40,
       "at (http://h.test/x): Failed to connect\u2026"},
      // Code points, not bytes: "é" is one.
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 4, "\u00e9\u00e9\u00e9\u2026"},
      {"\u00e9\u00e9\u00e9\u00e9", 4, "\u00e9\u00e9\u00e9\u00e9"},
  };
  // EXPECT_EQ lets the loop go on after a failure, so the text is printed to tell which row
  // failed.
  for (const Case& c : cases) EXPECT_EQ(bound_toast_text(c.text, c.limit), c.shown) << c.text;
}

TEST(ErrorToastText, TheMessageThenItsFirstCause) {
  EXPECT_EQ(error_toast_text(zazi::Error("Unable to create conversation")), "Unable to create conversation");
  // context() makes its argument the message and turns the wrapped error into the first cause.
  EXPECT_EQ(error_toast_text(zazi::Error("missing field `object` at line 1").context("LM Studio request models error")),
            "LM Studio request models error: missing field `object` at line 1");
  const std::string url = "http://127.0.0.1:47699/v1/chat/completions";
  const std::string shown = error_toast_text(zazi::Error(
      "Request error, Couldn't connect to server: Failed to connect to 127.0.0.1 port 47699 after 0 ms (" + url + ")"));
  EXPECT_EQ(shown.rfind("Request error, Couldn't connect to server", 0), 0u) << shown;
  // The address may be missing or complete, but a part of it fails the test.
  EXPECT_TRUE(shown.find("http") == std::string::npos || shown.find(url) != std::string::npos) << shown;
}

}  // namespace
}  // namespace tovana_ai_chat
