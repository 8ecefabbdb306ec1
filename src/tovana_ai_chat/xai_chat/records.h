#pragma once
// Store records into chat models (main thread).
#include "tovana_ai_chat/xdb/records.h"
#include "tovana_ai_chat/xmodels/conversation/conversation.h"
#include "tovana_ai_chat/xmodels/message/message.h"
#include "tovana_ai_chat/xmodels/thread/thread.h"

namespace tovana_ai_chat {

// Ready; an unreadable stored content reads as absent.
Message message_from_record(const xdb::MessageRecord& record);
Thread thread_from_record(zazi::App& app, const xdb::ThreadRecord& record);
ConversationPreview preview_from_record(const xdb::ConversationPreviewRecord& record);

}  // namespace tovana_ai_chat
