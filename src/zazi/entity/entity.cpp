/*
 * Keeps the count behind entity handles balanced. A copy adds a unit, a move transfers one, a
 * release gives one back, and an upgrade yields a handle only if the table grants a new unit. A
 * null id marks a handle that owns nothing.
 */
#include "zazi/entity/entity.h"

namespace zazi {

std::string debug_string(EntityId id) {
  return "EntityId(" + std::to_string(id.index) + "v" + std::to_string(id.version) + ")";
}

std::string debug_string(const AnyEntity& e) {
  return "AnyEntity { entity_id: " + std::to_string(e.entity_id().as_u64()) + " }";
}

AnyEntity::AnyEntity(const AnyEntity& other) : id_(other.id_), type_(other.type_), counts_(other.counts_) {
  if (id_.is_null()) return;
  if (auto counts = counts_.lock()) counts->increment(id_);
}

AnyEntity& AnyEntity::operator=(const AnyEntity& other) {
  if (this != &other) {
    // Takes the new unit before the move below gives up the old one.
    AnyEntity copy(other);
    *this = std::move(copy);
  }
  return *this;
}

AnyEntity& AnyEntity::operator=(AnyEntity&& other) noexcept {
  if (this != &other) {
    release();
    // Nulling the source's id stops its destructor from releasing the unit that has just moved
    // here.
    id_ = std::exchange(other.id_, EntityId{});
    type_ = other.type_;
    counts_ = std::move(other.counts_);
  }
  return *this;
}

void AnyEntity::release() noexcept {
  if (id_.is_null()) return;
  if (auto counts = counts_.lock()) counts->decrement(id_);
  id_ = EntityId{};
  counts_.reset();
}

AnyWeakEntity AnyEntity::downgrade() const { return AnyWeakEntity(id_, type_, counts_); }

std::optional<AnyEntity> AnyWeakEntity::upgrade() const {
  if (id_.is_null()) return std::nullopt;
  auto counts = counts_.lock();
  if (!counts) return std::nullopt;
  // A count that has reached zero is refused, so an entity queued for removal cannot be revived.
  // On success the returned handle adopts the unit taken here.
  if (!counts->try_increment(id_)) return std::nullopt;
  return AnyEntity(id_, type_, counts_);
}

}  // namespace zazi
