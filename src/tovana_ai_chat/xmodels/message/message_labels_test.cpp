/*
 * Checks two small message rules: the wording of the bookmark count and when a message may be
 * deleted.
 */
#include <gtest/gtest.h>

#include "tovana_ai_chat/xmodels/message/bookmark_count_label.h"
#include "tovana_ai_chat/xmodels/message/is_message_deletable.h"

namespace tovana_ai_chat {
namespace {

TEST(BookmarkCountLabel, ZeroOneMany) {
  EXPECT_EQ(bookmark_count_label(0), "No bookmarked messages");
  EXPECT_EQ(bookmark_count_label(1), "1 bookmarked message");
  EXPECT_EQ(bookmark_count_label(12), "12 bookmarked messages");
}

// Awaiting with content is deletable and so is an empty message in the other two statuses shown;
// the combination of no content and Awaiting is the one refused.
TEST(IsMessageDeletable, OnlyAnAwaitedReplyWithoutContentStays) {
  struct Case {
    bool content;
    AsyncStatus status;
    bool deletable;
  } cases[] = {
      {true, AsyncStatus::Awaiting, true},   {true, AsyncStatus::Completed, true},
      {false, AsyncStatus::Awaiting, false}, {false, AsyncStatus::Completed, true},
      {false, AsyncStatus::Ready, true},
  };
  for (const Case& c : cases) {
    Message m;
    if (c.content) m.content = ai::Content::text(xstd::SharedString("x"));
    m.async_status = c.status;
    // Prints the content flag and the status number on failure, since the cases have no names.
    EXPECT_EQ(is_message_deletable(m), c.deletable) << c.content << " " << int(c.status);
  }
}

}  // namespace
}  // namespace tovana_ai_chat
