#pragma once
// The media type of an image held as base64 text, told by its first bytes, so that an attachment goes
// out labelled as what it is.
#include <string_view>

namespace ai {

// "image/png", "image/jpeg", "image/gif" or "image/webp"; "image/png" when the bytes name none.
std::string_view base64_image_media_type(std::string_view base64) noexcept;

}  // namespace ai
