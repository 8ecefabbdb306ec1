#pragma once
// Reading result rows column by column through the table identifiers, and the record builders.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "tovana_ai_chat/xdb/iden.h"
#include "tovana_ai_chat/xdb/records.h"
#include "xdb/error.h"
#include "xdb/row.h"

namespace tovana_ai_chat::xdb {

// Reader kinds: what a column is read as, and what NULL reads as.
namespace kind {
struct Integer {
  using type = std::int64_t;
};
struct OptInteger {
  using type = std::optional<std::int64_t>;
};
struct OptReal {
  using type = std::optional<double>;
};
struct Text {
  using type = std::string;
};
struct OptText {
  using type = std::optional<std::string>;
};
struct Boolean {
  using type = bool;
};
struct OptBoolean {
  using type = std::optional<bool>;
};
}  // namespace kind

// Reads one column by its bare name. Fails when the row has no such column, when a non-NULL value
// has another storage class than the kind accepts, or when a text is not UTF-8.
template <class Kind>
tl::expected<typename Kind::type, ::xdb::Error> row_get_named(const ::xdb::Row& row, std::string_view name);

template <class Kind, TableIden Iden>
tl::expected<typename Kind::type, ::xdb::Error> row_get(const ::xdb::Row& row, Iden iden) {
  std::string name;
  write_iden(name, iden);
  return row_get_named<Kind>(row, name);
}

template <class Kind, TableIden Iden>
std::optional<typename Kind::type> row_try_get(const ::xdb::Row& row, Iden iden) {
  auto v = row_get<Kind>(row, iden);
  if (!v) return std::nullopt;
  return std::move(*v);
}

// Line feeds become blanks; more than 50 characters (Unicode scalar values) are cut to 50 and "…"
// is appended.
std::string single_line_title(std::string_view text);

// A row that breaks the schema's rules fails the query that read it; it never ends the program.
tl::expected<ConversationPreviewRecord, ::xdb::Error> conversation_preview_from_row(const ::xdb::Row& row);
tl::expected<PromptRecord, ::xdb::Error> prompt_from_row(const ::xdb::Row& row);
tl::expected<MessageRecord, ::xdb::Error> message_from_row(const ::xdb::Row& row);
// Temperature and top P are clamped into 0..1, the penalties into -1..1.
tl::expected<ThreadRecord, ::xdb::Error> thread_from_row(const ::xdb::Row& row);

}  // namespace tovana_ai_chat::xdb
