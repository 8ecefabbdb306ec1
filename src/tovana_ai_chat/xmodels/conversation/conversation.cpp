/*
 * Turns conversations into log text and titles into their display form. The title shortener walks
 * the name one UTF-8 character at a time, holding white space back until a visible character
 * follows it, so trimming, joining runs and counting to 50 happen in a single pass.
 */
#include "tovana_ai_chat/xmodels/conversation/conversation.h"

#include <cstdint>

#include "ai/debug_text.h"
#include "xstd/str.h"
#include "xstd/text.h"

namespace tovana_ai_chat {

namespace {

std::string opt_bool(const std::optional<bool>& v) { return !v ? "None" : (*v ? "Some(true)" : "Some(false)"); }

// Decodes one UTF-8 scalar at `i` (invalid bytes count as one character each).
std::uint32_t decode(std::string_view s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i]);
  // The lead byte's high bits give the length: 0xC3 >> 5 is 6, so two bytes.
  std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
  // A sequence cut off by the end of the text is read as one byte, which keeps the loop below
  // inside `s`.
  if (i + n > s.size()) n = 1;
  std::uint32_t cp = n == 1 ? b : n == 2 ? (b & 0x1f) : n == 3 ? (b & 0x0f) : (b & 0x07);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  i += n;
  return cp;
}

bool unicode_space(std::uint32_t c) { return xstd::is_unicode_white_space(static_cast<char32_t>(c)); }

}  // namespace

std::string debug_string(const Conversation& c) {
  std::string out = xstd::str("Conversation { id: ", c.id, ", name: ");
  ai::append_debug_optional(out, c.name);
  out += ", provider_id: ";
  ai::append_debug_optional(out, c.provider_id);
  return out + xstd::str(", is_temporary: ", c.is_temporary, " }");
}

std::string debug_string(const ConversationPreview& p) {
  std::string out = xstd::str("Conversation { id: ", p.id, ", name: ");
  ai::append_debug_optional(out, p.name);
  out += ", provider_id: ";
  ai::append_debug_optional(out, p.provider_id);
  return out + ", is_temporary: " + opt_bool(p.is_temporary) + ", is_pinned: " + opt_bool(p.is_pinned) + " }";
}

bool is_blank_text(std::string_view text) { return xstd::is_blank(text); }

std::string shorten_conversation_name(std::string_view name) {
  std::string out;
  std::size_t chars = 0;
  bool space = false;
  bool cut = false;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t start = i;
    std::uint32_t c = decode(name, i);
    // Tested before the white-space check, which would otherwise turn a line feed into a space. A
    // space already pending stays pending.
    if (c == '\n') continue;  // the characters around it join
    if (unicode_space(c)) {
      // Only remembered here; white space at the end of the name is therefore never written and
      // cannot cause a cut.
      space = true;
      continue;
    }
    // A pending space is counted together with the character after it; at the start of the output
    // it is dropped.
    std::size_t needed = (space && !out.empty()) ? 2 : 1;
    if (chars + needed > 50) {
      // Fill up to 50 with the separating space alone when only it fits.
      if (chars + 1 == 50 && space && !out.empty()) out += ' ';
      cut = true;
      break;
    }
    if (space && !out.empty()) {
      out += ' ';
      ++chars;
    }
    space = false;
    // Copies the original bytes, not the decoded value.
    out.append(name.substr(start, i - start));
    ++chars;
  }
  if (cut) out += "\u2026";
  return out;
}

}  // namespace tovana_ai_chat
