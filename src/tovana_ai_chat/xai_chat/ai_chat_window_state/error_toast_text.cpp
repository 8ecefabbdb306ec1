#include "tovana_ai_chat/xai_chat/ai_chat_window_state/error_toast_text.h"

#include <vector>

namespace tovana_ai_chat {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool is_scheme_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

struct Span {
  std::size_t begin, end;
};

// The addresses of `text`: a scheme, "://", then everything up to the next blank.
std::vector<Span> addresses(std::string_view text) {
  std::vector<Span> out;
  std::size_t from = 0;
  while (true) {
    const std::size_t mark = text.find("://", from);
    if (mark == std::string_view::npos) break;
    std::size_t begin = mark;
    while (begin > 0 && is_scheme_char(text[begin - 1])) --begin;
    std::size_t end = mark + 3;
    while (end < text.size() && !is_blank(text[end])) ++end;
    if (begin < mark) out.push_back({begin, end});
    from = end;
  }
  return out;
}

// The byte offset where `count` code points of `text` end (its size when it has fewer).
std::size_t code_point_offset(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (; i < text.size() && count > 0; --count) {
    ++i;
    while (i < text.size() && is_continuation(text[i])) ++i;
  }
  return i;
}

}  // namespace

std::string bound_toast_text(std::string_view text, std::size_t limit) {
  const std::size_t line_end = text.find_first_of("\r\n");
  if (line_end != std::string_view::npos) text = text.substr(0, line_end);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  if (limit == 0) return std::string();
  if (code_point_offset(text, limit) == text.size()) return std::string(text);
  // Room for the ellipsis.
  std::size_t cut = code_point_offset(text, limit - 1);
  bool moved = false;
  for (const Span& a : addresses(text)) {
    if (cut > a.begin && cut < a.end) {
      cut = a.begin;
      moved = true;
    }
  }
  // Else at the last blank, unless that leaves less than half the room.
  if (!moved) {
    const std::size_t blank = text.substr(0, cut + 1).find_last_of(" \t");
    if (blank != std::string_view::npos && blank >= cut / 2) cut = blank;
  }
  std::string_view kept = text.substr(0, cut);
  // An opening bracket or a separator left at the end says nothing.
  while (!kept.empty() && (is_blank(kept.back()) || kept.back() == '(' || kept.back() == '[' || kept.back() == ':' ||
                           kept.back() == ',')) {
    kept.remove_suffix(1);
  }
  return std::string(kept) + "\u2026";
}

std::string error_toast_text(const zazi::Error& error) {
  std::string text = error.message();
  if (!error.causes().empty() && !error.causes().front().empty()) {
    text += ": ";
    text += error.causes().front();
  }
  return bound_toast_text(text);
}

}  // namespace tovana_ai_chat
