#pragma once
// Where the composers stand, from the text area's visible rows (at most 5 are shown; more scroll).
// Pixels throughout.
#include <cstddef>

namespace tovana_ai_chat {

inline constexpr std::size_t kComposerMaxRows = 5;

// The rows a composer shows for a text of `rows` lines: 1 to 5.
std::size_t composer_visible_rows(std::size_t rows);
// The composer card: 130 + 26 per visible row, 156 to 260.
float composer_card_height(std::size_t rows);
// The space the conversation page keeps free below its threads for the composer (the card).
float conversation_composer_reserve(std::size_t rows);
// The distance from the bottom that centres the card in the area below the title bar.
float input_centering_offset(float viewport_height, float title_bar_height, std::size_t rows);
// The card's top inset once the conversation composer has slid to the bottom.
float composer_bottom_top_offset(float viewport_height, float title_bar_height, std::size_t rows);
// The new-conversation page's gap that keeps its heading just above the card: card + 16.
float new_conversation_heading_gap(std::size_t rows);

}  // namespace tovana_ai_chat
