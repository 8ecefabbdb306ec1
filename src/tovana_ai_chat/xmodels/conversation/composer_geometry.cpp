/*
 * Each pixel offset here is derived from the one card height, which clamps the rows itself, so
 * callers may pass the raw line count.
 */
#include "tovana_ai_chat/xmodels/conversation/composer_geometry.h"

#include <algorithm>

namespace tovana_ai_chat {

std::size_t composer_visible_rows(std::size_t rows) { return std::clamp<std::size_t>(rows, 1, kComposerMaxRows); }

// Three rows give 130 + 26 * 3 = 208; nine rows clamp to five and give 260.
float composer_card_height(std::size_t rows) { return 130.0f + 26.0f * static_cast<float>(composer_visible_rows(rows)); }

float conversation_composer_reserve(std::size_t rows) { return composer_card_height(rows); }

float input_centering_offset(float viewport_height, float title_bar_height, std::size_t rows) {
  // Not clamped: 150 - 48 - 156 = -54, so the result is -27 when the card does not fit.
  return (viewport_height - title_bar_height - composer_card_height(rows)) * 0.5f;
}

float composer_bottom_top_offset(float viewport_height, float title_bar_height, std::size_t rows) {
  return viewport_height - title_bar_height - composer_card_height(rows);
}

float new_conversation_heading_gap(std::size_t rows) { return composer_card_height(rows) + 16.0f; }

}  // namespace tovana_ai_chat
