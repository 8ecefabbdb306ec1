#pragma once
// Test helpers: LanguageModelRequest values in a line each.
#include <string>
#include <utility>
#include <vector>

#include "ai/api/language_model_request.h"

namespace ai::testing {

inline RequestMessage user(std::string text) {
  return {MessageRole::User, Content::text(SharedString(std::move(text)))};
}
inline RequestMessage assistant(std::string text) {
  return {MessageRole::Assistant, Content::text(SharedString(std::move(text)))};
}
// Parts are moved in one by one: an initializer list would copy them.
template <class... P>
RequestMessage user_parts(P... parts) {
  std::vector<Part> list;
  (list.push_back(std::move(parts)), ...);
  return {MessageRole::User, Content::parts(std::move(list))};
}

inline LanguageModelRequest request(std::string model, std::vector<RequestMessage> messages) {
  LanguageModelRequest r;
  r.model_id = SharedString(std::move(model));
  r.messages = std::move(messages);
  return r;
}

// Base64 of the first bytes of a PNG and of a JPEG file.
inline constexpr std::string_view kPngBase64 = "iVBORw0KGgoAAAANSUhEUg==";
inline constexpr std::string_view kJpegBase64 = "/9j/4AAQSkZJRgABAQ==";

}  // namespace ai::testing
