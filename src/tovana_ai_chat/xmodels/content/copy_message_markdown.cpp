/*
 * Turns message content into one markdown string. Plain text and a single text part are passed
 * through, a single file gets a heading line, and longer lists are joined from the pieces
 * part_piece makes. Link titles go through link_markdown_title, which decodes, cuts and escapes
 * them in that order.
 */
#include "tovana_ai_chat/xmodels/content/copy_message_markdown.h"

#include "tovana_ai_chat/xmodels/content/content_md.h"
#include "xcommonmark/references.h"
#include "xstd/text.h"

namespace tovana_ai_chat {

namespace {

constexpr std::size_t kTitleChars = 50;

// The byte length of the first `n` characters of `text` (an invalid byte counts as one).
std::size_t prefix_bytes(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t chars = 0; i < text.size() && chars < n; ++chars) {
    auto decoded = xstd::decode_utf8_at(text, i);
    // second is the character's length in bytes. Stepping by one over an invalid byte keeps the
    // loop moving.
    i += decoded ? decoded->second : 1;
  }
  return i;
}

std::string part_piece(const ai::Part& part, ai::MessageRole role) {
  if (const auto* text = part.as_text()) return text->str() + "\n\n";
  if (const auto* file = part.as_file()) return attachment_markup(*file, role);
  if (const auto* link = part.as_link()) return "[" + link_markdown_title(*link) + "](" + link->url.str() + ")\n";
  return {};
}

}  // namespace

std::string link_markdown_title(const ai::Link& link) {
  // Decoding comes before the cut, so "&amp;" counts as one character and is not split.
  std::string title = xcommonmark::decode_character_references(link_content_md(link));
  std::size_t cut = prefix_bytes(title, kTitleChars);
  // A title of exactly 50 characters has cut equal to its size and gets no dots. The backslashes
  // are added later, so they do not count towards the 50 and the cut cannot part one from its
  // bracket.
  if (cut < title.size()) title = title.substr(0, cut) + "...";
  // A page's title is outside text: it must not close the link text or open a new block.
  std::string out;
  out.reserve(title.size());
  for (char c : title) {
    if (c == '\n' || c == '\r') {
      out += ' ';
    } else {
      // The backslash is escaped too: a title ending in one would otherwise escape the closing
      // bracket of the link.
      if (c == '[' || c == ']' || c == '\\') out += '\\';
      out += c;
    }
  }
  return out;
}

std::optional<xstd::SharedString> copy_message_markdown(ai::MessageRole role, const std::optional<ai::Content>& content) {
  if (!content) return std::nullopt;
  if (const auto* text = content->as_text()) return *text;
  const std::vector<ai::Part>& parts = *content->as_parts();
  // A single part does not go through part_piece: a text gets no trailing blank line, and a lone
  // link gives an empty string although the same link among other parts is written out.
  if (parts.size() == 1) {
    const ai::Part& only = parts.front();
    if (const auto* text = only.as_text()) return *text;
    if (const auto* file = only.as_file()) return xstd::SharedString("File\n" + attachment_markup(*file, role));
    return xstd::SharedString();
  }
  std::string out;
  for (const ai::Part& part : parts) out += part_piece(part, role);
  return xstd::SharedString(std::move(out));
}

}  // namespace tovana_ai_chat
