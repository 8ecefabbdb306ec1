#include "tovana_ai_chat/xmodels/conversation/composer_geometry.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat {
namespace {

TEST(ComposerGeometry, ByRows) {
  struct Case {
    std::size_t rows;
    float card;
    float centring;  // 800 px viewport, 48 px title bar
    float bottom;
    float gap;
  } cases[] = {
      {0, 156, 298, 596, 172},  // an empty text area still shows one row
      {1, 156, 298, 596, 172}, {2, 182, 285, 570, 198}, {3, 208, 272, 544, 224},
      {4, 234, 259, 518, 250}, {5, 260, 246, 492, 276},
      {6, 260, 246, 492, 276},  // beyond five the text scrolls
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    EXPECT_EQ(composer_card_height(c.rows), c.card);
    EXPECT_EQ(conversation_composer_reserve(c.rows), c.card);
    EXPECT_EQ(input_centering_offset(800, 48, c.rows), c.centring);
    EXPECT_EQ(composer_bottom_top_offset(800, 48, c.rows), c.bottom);
    EXPECT_EQ(new_conversation_heading_gap(c.rows), c.gap);
  }
  // A window shorter than the card: the card rises above the middle instead of vanishing below.
  EXPECT_EQ(input_centering_offset(150, 48, 1), -27.0f);
}

}  // namespace
}  // namespace tovana_ai_chat
