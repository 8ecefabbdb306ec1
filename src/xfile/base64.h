#pragma once
// Strict Base64 (standard alphabet): padding required, length a multiple of 4, no whitespace,
// and no set bits after the last encoded byte (canonical form only).
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace xfile {

tl::expected<std::string, std::string> base64_decode(std::string_view text);
std::string base64_encode(std::string_view bytes);

}  // namespace xfile
