#pragma once
// The conversation composer's way from the middle of the page to its bottom: a width animator
// (32 rem at most, widening to 48 rem), a top animator (the centred offset, sliding to the bottom)
// and a border animator (the separator line above the composer, fading in once the slide ended).
// They belong to the window state, so the composer keeps its place from one conversation to the
// next; only a reset brings it back to the middle.
#include <cstdint>
#include <string>

#include "xstd/type_name.h"
#include "zazi/elements/animator.h"
#include "zazi/elements/div.h"

namespace tovana_ai_chat {

struct AIChatWindowState;

enum class ConversationInputWidthAnimatorStep : std::uint8_t {
  ConversationInputWidthCompact = 0,
  ConversationInputWidthExpanded = 1,
};
enum class ConversationInputSectionTopAnimatorStep : std::uint8_t {
  ConversationInputSectionTopMiddle = 0,
  ConversationInputSectionTopBottom = 1,
};
enum class ConversationInputSectionBorderAnimatorStep : std::uint8_t {
  ConversationInputSectionBorderInvisible = 0,
  ConversationInputSectionBorderVisible = 1,
};
std::string debug_string(ConversationInputWidthAnimatorStep step);
std::string debug_string(ConversationInputSectionTopAnimatorStep step);
std::string debug_string(ConversationInputSectionBorderAnimatorStep step);

using ConversationInputWidthAnimator = zazi::Animator<ConversationInputWidthAnimatorStep, zazi::Div>;
using ConversationInputTopAnimator = zazi::Animator<ConversationInputSectionTopAnimatorStep, zazi::Div>;
using ConversationInputBorderAnimator = zazi::Animator<ConversationInputSectionBorderAnimatorStep, zazi::Div>;

struct ConversationInputAnimator {
  zazi::Entity<ConversationInputBorderAnimator> border;
  zazi::Entity<ConversationInputTopAnimator> top;
  zazi::Entity<ConversationInputWidthAnimator> width;
};

// The three on their first steps. The top animator reads the window state at each frame (weakly:
// the state holds this entity).
zazi::Entity<ConversationInputAnimator> new_conversation_input_animator(zazi::App& app,
                                                                        const zazi::WeakEntity<AIChatWindowState>& state);
// The width animator's steps: 100 % wide at most 32 rem; then, over 500 ms eased, at most 48 rem.
void configure_input_width_animator(zazi::App& app, const zazi::Entity<ConversationInputWidthAnimator>& width);

// Width and top to their second steps, each running from the first frame drawn in it; an animator
// already there keeps its course.
void conversation_input_animator_expand(zazi::App& app, const zazi::Entity<ConversationInputAnimator>& animator);
// All three back on their first steps, every start instant forgotten: the next expand plays again.
void conversation_input_animator_reset(zazi::App& app, const zazi::Entity<ConversationInputAnimator>& animator);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::ConversationInputAnimator,
               "tovana_ai_chat::ai_chat::conversation_input_section::conversation_input_animator::ConversationInputAnimator");
template <>
struct xstd::TypeName<tovana_ai_chat::ConversationInputWidthAnimator> {
  static constexpr std::string_view value = "zazi::animation::animator::Animator";
};
template <>
struct xstd::TypeName<tovana_ai_chat::ConversationInputTopAnimator> {
  static constexpr std::string_view value = "zazi::animation::animator::Animator";
};
template <>
struct xstd::TypeName<tovana_ai_chat::ConversationInputBorderAnimator> {
  static constexpr std::string_view value = "zazi::animation::animator::Animator";
};
