#pragma once
// VecEntity<T>: an ordered list of counted handles of T kept as an entity of its own. Each change
// of membership runs as one update of the list entity and emits a VecEntityEvent from it, so views
// that subscribed can follow the list item by item; none of them notifies. Removal by id changes
// the list in place inside the caller's update and announces nothing.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xstd/fatal.h"
#include "xstd/str.h"
#include "xstd/type_name.h"
#include "zazi/app/app.h"
#include "zazi/app/wrapped_type_name.h"

namespace zazi {

template <class T>
using EntityList = std::vector<Entity<T>>;

namespace detail {

struct EntityListParts {
  static constexpr std::string_view prefix = "std::vector<zazi::entity::Entity<";
  static constexpr std::string_view suffix = ">>";
};
template <class T>
using EntityListName = WrappedTypeName<EntityListParts, T>;

}  // namespace detail

template <class T>
struct VecEntityEvent {
  enum class Kind : std::uint8_t { Inserted = 0, Removed = 1, Cleared = 2 };
  Kind kind;
  std::uint64_t index = 0;
  Entity<T> entity;  // the inserted or removed item; empty for Cleared
};

// In-place removal inside an update of the list: every item whose entity passes `matches`
// (called with the item's value) is released; the others keep their order.
template <xstd::Named T, class Pred>
void vec_entity_remove_where(EntityList<T>& list, App& app, Pred&& matches) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (matches(list[i].read(app))) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(kept), list.end());
}

template <xstd::Named T, class Id>
void vec_entity_remove_by_id(EntityList<T>& list, const Id& id, App& app) {
  vec_entity_remove_where(list, app, [&](const T& item) { return item.id == id; });
}

template <xstd::Named T, class Id>
void vec_entity_remove_by_ids(EntityList<T>& list, std::span<const Id> ids, App& app) {
  if (ids.empty()) return;
  vec_entity_remove_where(list, app, [&](const T& item) {
    for (const Id& id : ids) {
      if (item.id == id) return true;
    }
    return false;
  });
}

template <xstd::Named T>
class VecEntity {
 public:
  using List = EntityList<T>;
  using Event = VecEntityEvent<T>;

  VecEntity() = default;
  explicit VecEntity(Entity<List> entity) : entity_(std::move(entity)) {}
  static VecEntity create(App& app, List items = {}) {
    return VecEntity(app.new_entity<List>([&](Context<List>&) { return std::move(items); }));
  }

  const Entity<List>& entity() const noexcept { return entity_; }
  const List& read(const App& app) const { return entity_.read(app); }
  std::size_t len(const App& app) const { return read(app).size(); }

  void push(App& app, const Entity<T>& item) const {
    entity_.update(app, [&](List& list, Context<List>& cx) {
      std::uint64_t index = list.size();
      list.push_back(item);
      cx.emit(Event{Event::Kind::Inserted, index, item});
    });
  }
  void insert_first(App& app, const Entity<T>& item) const {
    entity_.update(app, [&](List& list, Context<List>& cx) {
      list.insert(list.begin(), item);
      cx.emit(Event{Event::Kind::Inserted, 0, item});
    });
  }
  void remove(App& app, std::size_t index) const {
    entity_.update(app, [&](List& list, Context<List>& cx) {
      if (index >= list.size()) {
        xstd::fatal(xstd::str("removal index (is ", index, ") should be < len (is ", list.size(), ")"));
      }
      Entity<T> removed = std::move(list[index]);
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
      cx.emit(Event{Event::Kind::Removed, index, std::move(removed)});
    });
  }
  void clear(App& app) const {
    entity_.update(app, [&](List& list, Context<List>& cx) {
      List old = std::move(list);
      list.clear();
      old.clear();  // released first to last
      cx.emit(Event{Event::Kind::Cleared, 0, Entity<T>()});
    });
  }
  template <class Id>
  void remove_by_id(App& app, const Id& id) const {
    entity_.update(app, [&](List& list, Context<List>& cx) { vec_entity_remove_by_id<T>(list, id, cx); });
  }
  template <class Id>
  void remove_by_ids(App& app, std::span<const Id> ids) const {
    entity_.update(app, [&](List& list, Context<List>& cx) { vec_entity_remove_by_ids<T>(list, ids, cx); });
  }

 private:
  Entity<List> entity_;
};

// "VecEntity { entity: Entity { entity_id: ..., type_name: \"...\" } }"
template <xstd::Named T>
std::string debug_string(const VecEntity<T>& v) {
  return "VecEntity { entity: " + debug_string(v.entity()) + " }";
}

}  // namespace zazi

template <xstd::Named T>
struct xstd::TypeName<std::vector<zazi::Entity<T>>> {
  static constexpr std::string_view value = zazi::detail::EntityListName<T>::value;
};
