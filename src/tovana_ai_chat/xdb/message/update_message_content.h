#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Writes a message's content (its JSON text), or NULL when there is none. Taken by value: a long
// reply's text is bound where it lies, not copied.
DbResult<void> update_message_content(::xdb::Connection& conn, std::int64_t message_id, std::optional<std::string> content);

}  // namespace tovana_ai_chat::xdb
