/*
 * Tests both halves of editing a message: listing its texts as labelled fields, and writing a
 * changed text back by part index. Both use a list that starts with a file, so that a part's index
 * differs from its place among the texts.
 */
#include <gtest/gtest.h>

#include "tovana_ai_chat/xmodels/message/apply_message_edit.h"
#include "tovana_ai_chat/xmodels/message/message_edit_fields.h"

namespace tovana_ai_chat {
namespace {

using ai::Content;
using ai::Part;
using xstd::SharedString;

Part png() { return Part::file(ai::File{SharedString("/f/a.png"), SharedString("a.png"), ai::FileType::Png}); }

// Joins label and text into one string, so a single comparison covers index, text and order.
std::vector<std::string> labels(const std::optional<Content>& content) {
  std::vector<std::string> out;
  for (const auto& f : message_edit_fields(content)) out.push_back(message_edit_field_label(f.part_index) + "=" + f.text.str());
  return out;
}

TEST(MessageEditFields, OnePerText) {
  EXPECT_TRUE(labels(std::nullopt).empty());
  EXPECT_EQ(labels(Content::text(SharedString("hi"))), (std::vector<std::string>{"Content 1=hi"}));
  // The file holds index 0 and gets no field, so the labels start at "Content 2".
  EXPECT_EQ(labels(Content::parts({png(), Part::text(SharedString("a")), Part::text(SharedString("b"))})),
            (std::vector<std::string>{"Content 2=a", "Content 3=b"}));
  EXPECT_TRUE(labels(Content::parts({png()})).empty());
}

TEST(ApplyMessageEdit, ByContentKind) {
  Message none;
  // The index 3 has no effect here, because a message without content simply becomes the new text.
  EXPECT_TRUE(apply_message_edit(none, 3, SharedString("new")));
  EXPECT_EQ(none.content, Content::text(SharedString("new")));

  Message plain;
  plain.content = Content::text(SharedString("old"));
  EXPECT_TRUE(apply_message_edit(plain, 0, SharedString("new")));
  EXPECT_EQ(plain.content, Content::text(SharedString("new")));

  Message parts;
  parts.content = Content::parts({png(), Part::text(SharedString("a")), Part::text(SharedString("b"))});
  EXPECT_TRUE(apply_message_edit(parts, 2, SharedString("B")));
  // Index 0 is the file and 9 is past the end; both edits are refused, and the final comparison
  // shows that they left the parts alone.
  EXPECT_FALSE(apply_message_edit(parts, 0, SharedString("not a text part")));
  EXPECT_FALSE(apply_message_edit(parts, 9, SharedString("no such part")));
  EXPECT_EQ(parts.content, Content::parts({png(), Part::text(SharedString("a")), Part::text(SharedString("B"))}));
}

}  // namespace
}  // namespace tovana_ai_chat
