#pragma once
// The markdown form of a message: what Copy puts on the clipboard, what the message views render
// and what a bookmark row shows.
#include <optional>

#include "ai/api/content.h"
#include "ai/api/message_role.h"
#include "xstd/shared_string.h"

namespace tovana_ai_chat {

// Absent without content. A text, or a list of one text part: the text unchanged. A list of one
// file part: "File\n" and the file's markup; of one part of another kind: "". Any other list: each
// part's piece in order, a text followed by "\n\n", a file as its markup, a link as
// "[title](url)\n" (the page title with character references decoded, cut to 50 characters and
// "..."), memory-only parts as nothing.
std::optional<xstd::SharedString> copy_message_markdown(ai::MessageRole role, const std::optional<ai::Content>& content);

// The link text of a link part: its page title (else its address) with character references
// decoded, more than 50 characters cut to 50 and "...", line breaks as spaces and the characters
// that would end the link text ("[", "]", "\") escaped.
std::string link_markdown_title(const ai::Link& link);

}  // namespace tovana_ai_chat
