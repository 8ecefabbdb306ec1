#pragma once
// The provider-neutral request of a language-model send, built from a thread's latest messages and
// its settings. Attachment files are read here (whole), so call it on the IoRuntime with copies of
// the messages: images go as base64, PDF files as their extracted text, text files as their text,
// links as their address and the page as markdown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/api/language_model_request.h"
#include "ai/provider/provider_model.h"
#include "tovana_ai_chat/xmodels/message/message.h"
#include "tovana_ai_chat/xmodels/thread/thread_settings.h"

namespace tovana_ai_chat {

// The window is the last (limit + 1) messages (all when no limit); a message without content is
// skipped but uses up its slot. A limit of 0 or less counts as 1, so the new user message is always
// sent. Reasoning effort and top-k go only to models that support them; the provider and model ids
// of the settings are not read (the model is given).
ai::LanguageModelRequest request_from_message(const std::vector<Message>& messages, const ai::LanguageModel& model,
                                              const ThreadSettings& settings);

// One user text and the model id, nothing else.
ai::LanguageModelRequest request_from_text(xstd::SharedString text, xstd::SharedString model_id);

// Nothing for a message without content.
std::optional<ai::RequestMessage> build_message_with_attachments(const Message& message);

// The text of a PDF document, or the reason there is none.
tl::expected<std::string, std::string> pdf_text(std::string_view bytes);

}  // namespace tovana_ai_chat
