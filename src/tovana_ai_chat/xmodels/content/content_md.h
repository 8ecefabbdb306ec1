#pragma once
// Markdown pieces of stored message content for the message views: the visible text of a fetched
// page's link, and the inline element of an attached file.
#include <filesystem>
#include <string>
#include <string_view>

#include "ai/api/content.h"
#include "ai/api/message_role.h"

namespace tovana_ai_chat {

// The page title found in the head section ("(?is)<title.*>(.*?)</title>" over the text between
// "<head" and "</head>"), unchanged; the address when there is none.
std::string link_content_md(const ai::Link& link);

// &, <, >, " and ' as character references, for attribute values and text of markup.
std::string escape_markup(std::string_view text);

// Every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) and `also_kept` as %XX in upper-case
// hex, UTF-8 bytes included.
std::string percent_encode_bytes(std::string_view text, std::string_view also_kept = {});

// "file://" + the absolute path with every byte outside the unreserved set and "/" percent-encoded
// (UTF-8 bytes included), so the reference always names the same file.
std::string file_uri(std::string_view path);

// An <img> for JPG and PNG parts ("\n\n" after), an <embed> for PDF parts ("\n" after), nothing
// for the other kinds; the class is "user-content" for a user message, else "assistant-content".
std::string attachment_markup(const ai::File& file, ai::MessageRole role);

}  // namespace tovana_ai_chat
