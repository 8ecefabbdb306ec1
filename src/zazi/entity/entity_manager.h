#pragma once
// The store that owns every entity value (main thread only). Values live in boxes keyed by
// EntityId; an update leases the box out of its slot and inserts it back, so while an entity is
// updated its slot is vacant and any read or second lease of it is fatal, naming the type:
// "cannot read <type> while it is already being updated" / "cannot lease <type> while ...".
// Every read, lease and insert records the id in the accessed set, which windows use to learn
// what a frame depended on. take_dropped frees the entities whose last counted handle went away.
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "xstd/cell.h"
#include "xstd/fatal.h"
#include "xstd/slot_map.h"
#include "xstd/type_name.h"
#include "zazi/entity/any_box.h"
#include "zazi/entity/entity.h"
#include "zazi/entity/ref_counts.h"

namespace zazi {

using EntityIdSet = std::unordered_set<EntityId, EntityIdHash>;

// Whether the sets share an id (the smaller one walked, the larger one looked up).
inline bool entity_sets_meet(const EntityIdSet& a, const EntityIdSet& b) {
  const EntityIdSet& walked = a.size() <= b.size() ? a : b;
  const EntityIdSet& looked_up = a.size() <= b.size() ? b : a;
  for (EntityId id : walked) {
    if (looked_up.contains(id)) return true;
  }
  return false;
}

[[noreturn]] void fatal_entity_access(const char* verb, std::string_view type_name);

class EntityManager {
 public:
  EntityManager();
  EntityManager(const EntityManager&) = delete;
  EntityManager& operator=(const EntityManager&) = delete;
  ~EntityManager();

  template <class T>
  Entity<T> reserve() {
    EntityId id = ref_counts_->reserve();
    return Entity<T>(AnyEntity(id, type_id<T>(), ref_counts_));
  }

  // Stores a value (also ends a lease). A slot holding a newer version keeps its value and the
  // given box is disposed of.
  void insert(EntityId id, std::unique_ptr<AnyBox> box);

  template <xstd::Named T>
  const T& read(const AnyEntity& handle) const {
    record_access(handle.entity_id());
    const AnyBox* box = find(handle.entity_id());
    const T* value = box ? box->downcast<T>() : nullptr;
    if (!value) fatal_entity_access("read", xstd::type_name<T>());
    return *value;
  }

  // Takes the box out of its slot; the type is checked by the caller.
  template <xstd::Named T>
  std::unique_ptr<AnyBox> lease(const AnyEntity& handle) {
    std::unique_ptr<AnyBox> box = take(handle.entity_id());
    if (!box) fatal_entity_access("lease", xstd::type_name<T>());
    return box;
  }

  void extend_accessed_entities(const EntityIdSet& ids);
  void clear_accessed_entities();
  EntityIdSet accessed_entities() const;   // a copy
  EntityIdSet take_accessed_entities();    // leaves an empty set
  void restore_accessed_entities(EntityIdSet ids);

  // Frees every entity whose count reached zero since the last call, in drop order, and hands
  // their values (when one was ever inserted) to the caller.
  std::vector<std::pair<EntityId, std::unique_ptr<AnyBox>>> take_dropped();

  const std::shared_ptr<EntityRefCounts>& ref_counts() const noexcept { return ref_counts_; }
  std::size_t len() const noexcept { return entities_.size(); }
  bool contains(EntityId id) const { return find(id) != nullptr; }

 private:
  void record_access(EntityId id) const;
  const AnyBox* find(EntityId id) const;
  std::unique_ptr<AnyBox> take(EntityId id);

  xstd::SecondaryMap<EntityId, std::unique_ptr<AnyBox>> entities_;
  std::shared_ptr<EntityRefCounts> ref_counts_;
  mutable xstd::RefCell<EntityIdSet> accessed_;
};

}  // namespace zazi
