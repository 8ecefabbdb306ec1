#pragma once
// The open conversation, a sidebar row, and the unsaved state of the composer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xmodels/thread/thread.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/vec_entity.h"

namespace tovana_ai_chat {

struct Conversation {
  std::int64_t id = 0;  // 0 while none is open
  std::optional<xstd::SharedString> name;
  std::optional<xstd::SharedString> provider_id;
  bool is_temporary = false;
  zazi::VecEntity<Thread> thread_vec_entity;
};

struct ConversationPreview {
  std::int64_t id = 0;
  std::optional<xstd::SharedString> name;
  std::optional<xstd::SharedString> provider_id;
  std::optional<bool> is_temporary;
  std::optional<bool> is_pinned;  // starred
  std::int64_t score = 0;         // the search's match score, set only in a computed list
};

// One attached file of the composer.
struct FilePath {
  std::filesystem::path path;
};

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::FilePath, "std::path::PathBuf");

namespace tovana_ai_chat {

struct TransientConversation {
  std::optional<xstd::SharedString> message_content;
  bool is_web_search_enabled = false;
  bool is_temporary = false;
  zazi::VecEntity<FilePath> file_path_vec_entity;
};

// The threads are not shown.
std::string debug_string(const Conversation& conversation);
std::string debug_string(const ConversationPreview& preview);

// Empty, or only Unicode white space.
bool is_blank_text(std::string_view text);

// The display form of a title: line feeds removed, white-space runs as one space, trimmed, and more
// than 50 characters cut to 50 followed by "…".
std::string shorten_conversation_name(std::string_view name);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::Conversation, "tovana_ai_chat::xmodels::conversation::conversation::Conversation");
XSTD_TYPE_NAME(tovana_ai_chat::ConversationPreview, "tovana_ai_chat::xmodels::conversation_preview::ConversationPreview");
XSTD_TYPE_NAME(tovana_ai_chat::TransientConversation,
               "tovana_ai_chat::xmodels::transient_conversation::TransientConversation");
