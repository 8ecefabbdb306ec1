#pragma once
// SubscriberSet<Key, Callback>: the registry behind every observer and listener. Main thread only.
//   insert(key, callback) -> {Subscription, activate}. The subscriber is inert until `activate`
//       runs (the App defers it through its effect queue so that it never sees earlier effects).
//   retain(key, f)  calls f(callback) -> keep flag for each active subscriber of `key` in
//       registration order; false removes that subscriber.
//   remove(key)     takes the emitter's slot out; returns its active callbacks in order.
//   len()           number of emitter slots (a slot whose pass is running counts).
// Dropping a Subscription removes its subscriber; `std::move(s).detach()` keeps it for the life of
// the set. Callbacks run while the set is released, so they may insert, drop and run passes
// anywhere in the set: subscribers added to the running emitter join after its pass; a
// subscription dropped during its emitter's pass is never called again (not even later in that
// pass) and is removed when the pass ends; a pass started for an emitter whose pass is running
// calls nothing, but one can run over a slot made anew after the running one was removed: passes
// of one emitter nest, and a drop during any of them holds until the outermost ends. Removed callbacks are destroyed only while the set is not borrowed.
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "xstd/cell.h"

namespace zazi {

// The key of sets with one implicit emitter.
struct UnitKey {
  friend auto operator<=>(UnitKey, UnitKey) = default;
};

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> unsubscribe) : unsubscribe_(std::move(unsubscribe)) {}
  Subscription(Subscription&& other) noexcept : unsubscribe_(std::exchange(other.unsubscribe_, nullptr)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      Subscription old(std::move(*this));
      unsubscribe_ = std::exchange(other.unsubscribe_, nullptr);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() {
    if (unsubscribe_) std::exchange(unsubscribe_, nullptr)();
  }

  // Keeps the subscriber until its callback returns false or its emitter is removed.
  void detach() && { unsubscribe_ = nullptr; }

 private:
  std::function<void()> unsubscribe_;
};

template <class Key, class Callback>
class SubscriberSet {
  struct Entry {
    std::shared_ptr<bool> active;
    Callback callback;
  };
  using Map = std::map<std::uint64_t, Entry>;
  struct Slot {
    bool taken = false;  // its subscribers are out, being called
    Map map;             // while taken: the subscribers added during the pass
  };
  struct State {
    std::map<Key, Slot> emitters;
    std::set<std::pair<Key, std::uint64_t>> pending_drops;
    // Emitters whose pass is running, with the number of nested passes (their slot may have been
    // removed and made anew, so a nested pass of the same emitter can run).
    std::map<Key, std::size_t> running;
    std::uint64_t next_id = 0;
  };
  using Cell = xstd::RefCell<State>;

 public:
  SubscriberSet() : state_(std::make_shared<Cell>()) {}

  // Copies refer to the same set.
  SubscriberSet(const SubscriberSet&) = default;
  SubscriberSet& operator=(const SubscriberSet&) = default;

  std::pair<Subscription, std::function<void()>> insert(Key key, Callback callback) {
    auto active = std::make_shared<bool>(false);
    std::uint64_t id;
    {
      auto state = state_->borrow_mut();
      id = state->next_id++;
      state->emitters[key].map.emplace(id, Entry{active, std::move(callback)});
    }
    Subscription subscription([state = state_, key = std::move(key), id]() mutable { remove_one(state, key, id); });
    return {std::move(subscription), [active = std::move(active)] { *active = true; }};
  }

  template <class F>
  void retain(const Key& key, F&& f) {
    Map walked;
    {
      auto state = state_->borrow_mut();
      auto it = state->emitters.find(key);
      if (it == state->emitters.end() || it->second.taken) return;
      walked = std::move(it->second.map);
      it->second.map.clear();
      it->second.taken = true;
      ++state->running[key];
    }
    for (auto entry = walked.begin(); entry != walked.end();) {
      if (!*entry->second.active || dropped_during_pass(key, entry->first)) {
        ++entry;
        continue;
      }
      if (f(entry->second.callback)) {
        ++entry;
      } else {
        auto node = walked.extract(entry++);
      }
    }
    Map added;
    std::vector<typename Map::node_type> dropped;
    {
      auto state = state_->borrow_mut();
      auto depth = state->running.find(key);
      bool outermost = --depth->second == 0;
      if (outermost) state->running.erase(depth);
      auto it = state->emitters.find(key);
      if (it != state->emitters.end()) {
        added = std::move(it->second.map);
        state->emitters.erase(it);
      }
      walked.merge(added);
      auto first = state->pending_drops.lower_bound({key, 0});
      auto last = first;
      while (last != state->pending_drops.end() && !(key < last->first) && !(last->first < key)) {
        auto node = walked.extract(last->second);
        if (!node.empty()) dropped.push_back(std::move(node));
        ++last;
      }
      // An outer pass of the same emitter still holds walked subscribers of its own: their drops
      // must outlive this pass.
      if (outermost) state->pending_drops.erase(first, last);
      if (!walked.empty()) state->emitters[key].map = std::move(walked);
    }
  }

  std::vector<Callback> remove(const Key& key) {
    typename std::map<Key, Slot>::node_type slot;
    {
      auto state = state_->borrow_mut();
      slot = state->emitters.extract(key);
    }
    std::vector<Callback> callbacks;
    if (slot.empty()) return callbacks;
    for (auto& [id, entry] : slot.mapped().map) {
      if (*entry.active) callbacks.push_back(std::move(entry.callback));
    }
    return callbacks;
  }

  std::size_t len() const { return state_->borrow()->emitters.size(); }
  bool is_empty() const { return len() == 0; }

 private:
  bool dropped_during_pass(const Key& key, std::uint64_t id) const {
    auto state = state_->borrow();
    return state->pending_drops.count({key, id}) != 0;
  }

  static void remove_one(const std::shared_ptr<Cell>& cell, const Key& key, std::uint64_t id) {
    typename Map::node_type node;
    {
      auto state = cell->borrow_mut();
      if (state->running.count(key) != 0) state->pending_drops.insert({key, id});
      auto it = state->emitters.find(key);
      if (it == state->emitters.end()) return;
      if (it->second.taken) {
        node = it->second.map.extract(id);
      } else {
        node = it->second.map.extract(id);
        if (it->second.map.empty()) state->emitters.erase(it);
      }
    }
  }

  std::shared_ptr<Cell> state_;
};

}  // namespace zazi
