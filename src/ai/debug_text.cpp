#include "ai/debug_text.h"

namespace ai {

void append_debug_quoted(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\n': out.append("\\n"); break;
      case '\r': out.append("\\r"); break;
      case '\t': out.append("\\t"); break;
      case 0: out.append("\\0"); break;
      default:
        if (c < 0x20 || c == 0x7f) {
          out.append("\\u{");
          if (c >= 0x10) out.push_back(kHex[c >> 4]);
          out.push_back(kHex[c & 0xf]);
          out.push_back('}');
        } else {
          out.push_back(ch);
        }
    }
  }
  out.push_back('"');
}

void append_debug_optional(std::string& out, const std::optional<xstd::SharedString>& text) {
  if (!text) {
    out.append("None");
    return;
  }
  out.append("Some(");
  append_debug_quoted(out, text->view());
  out.push_back(')');
}

std::string cut_text(std::string_view text, std::size_t max_chars) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Count character starts: every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      if (chars == max_chars) {
        std::string out(text.substr(0, i));
        out.append("...");
        return out;
      }
      ++chars;
    }
  }
  return std::string(text);
}

}  // namespace ai
