#pragma once
// The key of an entity: a slot index (0 is never issued) and a version (odd while live).
// 64-bit form: version in the high half, index in the low half; printed as "EntityId(<index>v<version>)".
#include <cstddef>
#include <cstdint>
#include <string>

#include "xstd/slot_map.h"

namespace zazi {

XSTD_SLOT_KEY(EntityId);

std::string debug_string(EntityId id);

// Multiplicative hash of a 64-bit key; the sets keyed by ids only need a cheap, well-spread probe.
constexpr std::size_t fx_hash64(std::uint64_t key) noexcept {
  return static_cast<std::size_t>(key * 0x517cc1b727220a95ull);
}

struct EntityIdHash {
  std::size_t operator()(EntityId id) const noexcept { return fx_hash64(id.as_u64()); }
};

}  // namespace zazi
