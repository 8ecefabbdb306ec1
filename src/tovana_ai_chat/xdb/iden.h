#pragma once
// Table identifiers: one enumeration per table, the first member naming the table and the others its
// columns. A member's text is the bare name under which result rows are read; its quoted form is the
// SQL identifier.
#include <string>
#include <string_view>

namespace tovana_ai_chat::xdb {

enum class ConversationIden { Table, Id, Name, ProviderId, IsPinned, IsTemporary, UpdatedAt, CreatedAt };
enum class ThreadIden {
  Table,
  Id,
  ConversationId,
  ProviderId,
  ModelId,
  MessageContextLimit,
  OutputTokenLimit,
  Temperature,
  PresencePenalty,
  FrequencyPenalty,
  TopP,
  TopK,
  SystemPrompt,
  ReasoningEffort,
  UpdatedAt,
  CreatedAt
};
enum class MessageIden { Table, Id, ThreadId, Role, Content, IsPinned, UpdatedAt, CreatedAt };
enum class PromptIden { Table, Id, Name, Content, UpdatedAt, CreatedAt };

std::string_view iden_text(ConversationIden iden);
std::string_view iden_text(ThreadIden iden);
std::string_view iden_text(MessageIden iden);
std::string_view iden_text(PromptIden iden);

template <class Iden>
concept TableIden = requires(Iden i) {
  { iden_text(i) } -> std::same_as<std::string_view>;
};

// Writes the bare name into `out`.
template <TableIden Iden>
void write_iden(std::string& out, Iden iden) {
  out.append(iden_text(iden));
}

// The name between two double quotes.
template <TableIden Iden>
std::string quoted(Iden iden) {
  std::string out = "\"";
  out.append(iden_text(iden));
  out.push_back('"');
  return out;
}

}  // namespace tovana_ai_chat::xdb
