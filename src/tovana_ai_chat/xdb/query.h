#pragma once
// What the query operations share: the result type, the debug forms of values, statement values,
// row decoding.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ai/api/reasoning_effort.h"
#include "xdb/connection.h"
#include "xdb/error.h"
#include "xdb/pool.h"
#include "xdb/row.h"
#include "xdb/value.h"
#include "xstd/shared_string.h"

namespace tovana_ai_chat::xdb {

template <class T>
using DbResult = ::xdb::Result<T>;

// "[1, 2, 3]"
std::string id_list_text(std::span<const std::int64_t> ids);
// None, or Some("text")
std::string optional_text_debug(const std::optional<std::string>& text);

// Statement values of the settings' types: NULL for an absent value; a reasoning level as "ONE",
// "TWO" or "THREE".
::xdb::Value opt_text_value(const std::optional<xstd::SharedString>& text);
::xdb::Value opt_reasoning_effort_value(std::optional<ai::ReasoningEffort> effort);
// The stored text of a reasoning level, read back; nothing for any other text.
std::optional<ai::ReasoningEffort> reasoning_effort_from_text(std::string_view text);

// Decodes every row in order; the first row that cannot be read fails the whole read.
template <class Decode>
auto decode_rows(const std::vector<::xdb::Row>& rows, Decode&& decode)
    -> DbResult<std::vector<typename decltype(decode(rows.front()))::value_type>> {
  std::vector<typename decltype(decode(rows.front()))::value_type> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    auto r = decode(row);
    if (!r) return tl::unexpected(r.error());
    out.push_back(std::move(*r));
  }
  return out;
}

}  // namespace tovana_ai_chat::xdb
