/*
 * Converts values for the query operations: ids and optional texts into log form, optional
 * settings into statement values, and stored reasoning levels back into the enum.
 */
#include "tovana_ai_chat/xdb/query.h"

#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

// No ids give "[]".
std::string id_list_text(std::span<const std::int64_t> ids) {
  std::string out = "[";
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out.append(", ");
    out.append(std::to_string(ids[i]));
  }
  out.push_back(']');
  return out;
}

// Only quotes and backslashes are escaped, so a"b gives Some("a\"b"); line breaks stay as they
// are.
std::string optional_text_debug(const std::optional<std::string>& text) {
  if (!text) return "None";
  std::string out = "Some(\"";
  for (char c : *text) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.append("\")");
  return out;
}

::xdb::Value opt_text_value(const std::optional<xstd::SharedString>& text) {
  // Present but empty text is bound as text, not as NULL.
  return text ? ::xdb::text_value(text->view()) : ::xdb::null_value();
}

::xdb::Value opt_reasoning_effort_value(std::optional<ai::ReasoningEffort> effort) {
  return effort ? ::xdb::text_value(ai::reasoning_effort_as_str(*effort)) : ::xdb::null_value();
}

std::optional<ai::ReasoningEffort> reasoning_effort_from_text(std::string_view text) {
  auto effort = ai::parse_reasoning_effort(text);
  if (!effort) return std::nullopt;
  return *effort;
}

}  // namespace tovana_ai_chat::xdb
