/*
 * Builds the text of a link and the markup of an attached file. A link yields its page title, or
 * its address when no title is found. A file's path is percent-encoded into a URI and then, like
 * its name, escaped for use in an attribute. The title is returned as it stands in the page, so
 * escaping it for its place is left to the caller.
 */
#include "tovana_ai_chat/xmodels/content/content_md.h"

#include <re2/re2.h>

#include "xlog/log.h"

namespace tovana_ai_chat {

std::string link_content_md(const ai::Link& link) {
  std::string_view content = link.content.view();
  // These two searches are case-sensitive, unlike the title pattern: a page with <HEAD> yields the
  // address.
  std::size_t start = content.find("<head");
  std::size_t end = content.find("</head>");
  if (start == std::string_view::npos || end == std::string_view::npos || end < start) return link.url.str();
  // Static, so the pattern is compiled once. The first .* is greedy and runs to the last > that
  // still allows a match: "<title>A > B</title>" gives " B", and of two titles the second is
  // taken.
  static const RE2 title("(?is)<title.*>(.*?)</title>");
  if (!title.ok()) return link.url.str();
  re2::StringPiece head(content.data() + start, end - start);
  std::string found;
  if (!RE2::PartialMatch(head, title, &found)) return link.url.str();
  return found;
}

std::string escape_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string percent_encode_bytes(std::string_view text, std::string_view also_kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char ch : text) {
    // The conversion matters where char is signed: byte C3 would be negative and c >> 4 no valid
    // index. As unsigned it gives 12 and 3, so "%C3".
    auto c = static_cast<unsigned char>(ch);
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                c == '.' || c == '_' || c == '~' || also_kept.find(ch) != std::string_view::npos;
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string file_uri(std::string_view path) { return "file://" + percent_encode_bytes(path, "/"); }

std::string attachment_markup(const ai::File& file, ai::MessageRole role) {
  constexpr const char* kTarget = "tovana_ai_chat::xai_chat::content::content_md";
  // The level is tested first so that the log text is not built when debug logging is off.
  if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, "file=" + ai::to_log_string(file));
  std::string name = escape_markup(file.name ? file.name->view() : std::string_view());
  // Encoding comes before escaping; the other way round, the & and ; of a character reference
  // would be percent-encoded.
  std::string source = escape_markup(file_uri(file.path.view()));
  const char* css = role == ai::MessageRole::User ? "user-content" : "assistant-content";
  switch (file.file_type) {
    case ai::FileType::Jpg:
    case ai::FileType::Png:
      return "<img title=\"" + name + "\" src=\"" + source + "\" class=\"" + css + "\" />\n\n";
    case ai::FileType::Pdf:
      return "<embed name=\"" + name + "\" src=\"" + source + "\" class=\"" + css + "\" />\n";
    default:
      return "";
  }
}

}  // namespace tovana_ai_chat
