#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace xdb {

using Sha384 = std::array<std::uint8_t, 48>;

// FIPS 180-4 SHA-384 of the bytes of `data`.
Sha384 sha384(std::string_view data);

}  // namespace xdb
