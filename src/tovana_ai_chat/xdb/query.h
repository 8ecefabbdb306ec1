#pragma once
// What the query operations share: the result type, the debug forms of values, row decoding.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "xdb/connection.h"
#include "xdb/error.h"
#include "xdb/pool.h"
#include "xdb/row.h"

namespace tovana_ai_chat::xdb {

template <class T>
using DbResult = ::xdb::Result<T>;

// "[1, 2, 3]"
std::string id_list_text(std::span<const std::int64_t> ids);
// None, or Some("text")
std::string optional_text_debug(const std::optional<std::string>& text);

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
