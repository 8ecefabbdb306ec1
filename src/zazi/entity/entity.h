#pragma once
// Entity handles. A counted handle (AnyEntity, Entity<T>) owns one unit of its entity's count and
// keeps the entity alive; a weak handle (AnyWeakEntity, WeakEntity<T>) owns none and must be
// upgraded before use. Handles reach the shared count table through a weak pointer: once the store
// is gone, clone copies without counting, release does nothing and upgrade yields nothing.
// Handles may be cloned, released and upgraded on any thread. Releasing the last counted handle
// queues the id for removal at the next effect flush; until then the value stays in the store.
// Reading and updating through a handle need the App (zazi/app/app.h defines those members).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "xstd/type_name.h"
#include "zazi/entity/entity_id.h"
#include "zazi/entity/ref_counts.h"
#include "zazi/entity/type_id.h"

namespace zazi {

class App;
class WeakApp;
template <class T>
class Context;
template <class T>
class Entity;
template <class T>
class WeakEntity;
class AnyWeakEntity;

class AnyEntity {
 public:
  AnyEntity() noexcept = default;
  // Makes a handle for a count the caller already holds (the store's reservation).
  AnyEntity(EntityId id, TypeId type, std::weak_ptr<EntityRefCounts> counts) noexcept
      : id_(id), type_(type), counts_(std::move(counts)) {}
  AnyEntity(const AnyEntity& other);
  AnyEntity(AnyEntity&& other) noexcept
      : id_(std::exchange(other.id_, EntityId{})), type_(other.type_), counts_(std::move(other.counts_)) {}
  AnyEntity& operator=(const AnyEntity& other);
  AnyEntity& operator=(AnyEntity&& other) noexcept;
  ~AnyEntity() { release(); }

  EntityId entity_id() const noexcept { return id_; }
  TypeId entity_type() const noexcept { return type_; }
  bool is_null() const noexcept { return id_.is_null(); }
  AnyWeakEntity downgrade() const;
  // Typed view of the same handle; on a type mismatch the handle comes back unchanged.
  template <class T>
  std::optional<Entity<T>> downcast() &&;
  template <class T>
  bool is() const noexcept {
    return type_ == type_id<T>();
  }
  const std::weak_ptr<EntityRefCounts>& ref_counts() const noexcept { return counts_; }

  friend bool operator==(const AnyEntity& a, const AnyEntity& b) noexcept { return a.id_ == b.id_; }

 protected:
  void release() noexcept;
  EntityId id_;
  TypeId type_;
  std::weak_ptr<EntityRefCounts> counts_;
};

// "AnyEntity { entity_id: <64-bit id> }"
std::string debug_string(const AnyEntity& e);

template <class T>
class Entity : public AnyEntity {
 public:
  Entity() noexcept = default;
  explicit Entity(AnyEntity&& any) noexcept : AnyEntity(std::move(any)) {}

  WeakEntity<T> downgrade() const;

  // Defined in zazi/app/app.h. Through a WeakApp (in a task) the update flushes like any entry
  // and fails with "app was released" once the App is gone.
  const T& read(const App& app) const;
  template <class F>
  decltype(auto) update(App& app, F&& f) const;
  template <class F>
  auto update(const WeakApp& app, F&& f) const;
};

static_assert(sizeof(Entity<int>) == sizeof(AnyEntity));

// "Entity { entity_id: <64-bit id>, type_name: \"<full type name>\" }"
template <xstd::Named T>
std::string debug_string(const Entity<T>& e) {
  std::string out = "Entity { entity_id: ";
  out += std::to_string(e.entity_id().as_u64());
  out += ", type_name: \"";
  out += xstd::type_name<T>();
  out += "\" }";
  return out;
}

class AnyWeakEntity {
 public:
  AnyWeakEntity() noexcept = default;
  AnyWeakEntity(EntityId id, TypeId type, std::weak_ptr<EntityRefCounts> counts) noexcept
      : id_(id), type_(type), counts_(std::move(counts)) {}

  EntityId entity_id() const noexcept { return id_; }
  TypeId entity_type() const noexcept { return type_; }
  std::optional<AnyEntity> upgrade() const;
  friend bool operator==(const AnyWeakEntity& a, const AnyWeakEntity& b) noexcept { return a.id_ == b.id_; }

 protected:
  EntityId id_;
  TypeId type_;
  std::weak_ptr<EntityRefCounts> counts_;
};

template <class T>
class WeakEntity : public AnyWeakEntity {
 public:
  WeakEntity() noexcept = default;
  explicit WeakEntity(AnyWeakEntity any) noexcept : AnyWeakEntity(std::move(any)) {}

  std::optional<Entity<T>> upgrade() const {
    auto any = AnyWeakEntity::upgrade();
    if (!any) return std::nullopt;
    return Entity<T>(std::move(*any));
  }

  // Defined in zazi/app/app.h: run `f` on the entity when it is still alive; fails with
  // "entity was released" otherwise (and with "app was released" through a WeakApp).
  template <class F>
  auto update(App& app, F&& f) const;
  template <class F>
  auto update(const WeakApp& app, F&& f) const;
};

template <class T>
WeakEntity<T> Entity<T>::downgrade() const {
  return WeakEntity<T>(AnyEntity::downgrade());
}

template <class T>
std::optional<Entity<T>> AnyEntity::downcast() && {
  if (type_ != type_id<T>()) return std::nullopt;
  return Entity<T>(std::move(*this));
}

}  // namespace zazi

template <>
struct std::hash<zazi::AnyEntity> {
  std::size_t operator()(const zazi::AnyEntity& e) const noexcept { return zazi::fx_hash64(e.entity_id().as_u64()); }
};
