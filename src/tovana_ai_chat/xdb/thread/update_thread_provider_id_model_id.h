#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tovana_ai_chat/xdb/query.h"
#include "tovana_ai_chat/xdb/records.h"

namespace tovana_ai_chat::xdb {

// Binds a thread to another provider and model.
DbResult<void> update_thread_provider_id_model_id(::xdb::Connection& conn, std::int64_t thread_id, std::string_view provider_id, std::string_view model_id);

}  // namespace tovana_ai_chat::xdb
