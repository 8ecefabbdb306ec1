/*
 * Keeps entity values in slots, lends them out for updates and hands back those whose last handle
 * is gone. take empties a slot and insert refills it, so a vacant slot may mean leased, reserved
 * but never filled, or freed. Boxes are destroyed outside the accessed set's borrow, because a
 * value's destructor may release other handles.
 */
#include "zazi/entity/entity_manager.h"

#include <mutex>

#include "xstd/str.h"

namespace zazi {

// Callers reach this for any failed access, so the wording is the same for a leased, unfilled or
// freed slot and for a read with the wrong type.
void fatal_entity_access(const char* verb, std::string_view type_name) {
  xstd::fatal(xstd::str("cannot ", verb, " ", type_name, " while it is already being updated"));
}

EntityManager::EntityManager() : ref_counts_(std::make_shared<EntityRefCounts>()) {}

EntityManager::~EntityManager() {
  // Values may hold handles of other entities; dispose of them while the count table still exists,
  // then the table dies with the store and later releases are silent.
  auto entities = std::exchange(entities_, {});
  // The member is already empty when the values die, so a destructor that looks into the store
  // finds no entry instead of a map halfway through clearing.
  entities.clear();
}

void EntityManager::record_access(EntityId id) const { accessed_.borrow_mut()->insert(id); }

const AnyBox* EntityManager::find(EntityId id) const {
  const std::unique_ptr<AnyBox>* box = entities_.get(id);
  return box ? box->get() : nullptr;
}

std::unique_ptr<AnyBox> EntityManager::take(EntityId id) {
  // Recorded before the lookup, so the id counts as accessed even if the slot turns out vacant.
  record_access(id);
  std::optional<std::unique_ptr<AnyBox>> box = entities_.remove(id);
  return box ? std::move(*box) : nullptr;
}

void EntityManager::insert(EntityId id, std::unique_ptr<AnyBox> box) {
  std::optional<std::unique_ptr<AnyBox>> disposed;
  {
    auto accessed = accessed_.borrow_mut();
    accessed->insert(id);
    disposed = entities_.insert_unless_newer(id, std::move(box));
  }
  // `disposed` dies after the borrow is released: its destructor may release handles.
}

void EntityManager::extend_accessed_entities(const EntityIdSet& ids) {
  auto accessed = accessed_.borrow_mut();
  // The sum is an upper bound, since ids present in both sets are stored once.
  accessed->reserve(accessed->size() + ids.size());
  accessed->insert(ids.begin(), ids.end());
}

void EntityManager::clear_accessed_entities() { accessed_.borrow_mut()->clear(); }

EntityIdSet EntityManager::accessed_entities() const { return *accessed_.borrow(); }

EntityIdSet EntityManager::take_accessed_entities() { return std::exchange(*accessed_.borrow_mut(), EntityIdSet{}); }

void EntityManager::restore_accessed_entities(EntityIdSet ids) { *accessed_.borrow_mut() = std::move(ids); }

std::vector<std::pair<EntityId, std::unique_ptr<AnyBox>>> EntityManager::take_dropped() {
  std::vector<std::pair<EntityId, std::unique_ptr<AnyBox>>> out;
  std::unique_lock guard(ref_counts_->lock);
  std::vector<EntityId> dropped = ref_counts_->take_dropped_locked();
  if (dropped.empty()) return out;
  auto accessed = accessed_.borrow_mut();
  for (EntityId id : dropped) {
    ref_counts_->free_slot_locked(id);
    accessed->erase(id);
    // Boxes go to the caller because destroying one here could release further handles while the
    // table's lock and the borrow are held. An id that was reserved but never filled loses its
    // slot without producing an entry.
    if (std::optional<std::unique_ptr<AnyBox>> box = entities_.remove(id)) out.emplace_back(id, std::move(*box));
  }
  return out;
}

}  // namespace zazi
