/*
 * Drives the subscriber registry through passes over small integer keys and checks who was called,
 * in what order, and which slots remain. Callbacks append to a log and return whether they stay,
 * so one log shows both the calls and their order. The later tests change the set from inside a
 * running callback, where the walked subscribers are held by the pass and not by the slot.
 * Subscriptions sit in locals because dropping one removes its subscriber, and they are declared
 * after the set their callbacks refer to.
 */
#include "zazi/subscription/subscriber_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zazi {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Callback = std::function<bool(std::vector<std::string>&)>;
using Set = SubscriberSet<int, Callback>;

// Runs one pass over `key`, collecting what the callbacks record.
std::vector<std::string> pass(Set& set, int key) {
  // Each pass has a log of its own, so what a nested pass records does not show in the outer log
  // unless the callback copies it over.
  std::vector<std::string> log;
  set.retain(key, [&](Callback& callback) { return callback(log); });
  return log;
}

Callback says(std::string name, bool keep = true) {
  return [name = std::move(name), keep](std::vector<std::string>& log) {
    log.push_back(name);
    return keep;
  };
}

// Inserts and activates at once.
Subscription add(Set& set, int key, Callback callback) {
  auto [subscription, activate] = set.insert(key, std::move(callback));
  activate();
  // The move is required: a structured binding is not moved implicitly on return, and Subscription
  // cannot be copied.
  return std::move(subscription);
}

TEST(SubscriberSetTest, CallsActiveSubscribersInRegistrationOrder) {
  Set set;
  Subscription a = add(set, 1, says("a"));
  Subscription b = add(set, 1, says("b"));
  Subscription other = add(set, 2, says("other"));
  EXPECT_THAT(pass(set, 1), ElementsAre("a", "b"));
  EXPECT_THAT(pass(set, 3), IsEmpty());  // no slot: nothing, and nothing created
  EXPECT_EQ(set.len(), 2u);
}

TEST(SubscriberSetTest, InertSubscriberIsSkippedUntilActivated) {
  Set set;
  auto [subscription, activate] = set.insert(1, says("late"));
  EXPECT_THAT(pass(set, 1), IsEmpty());
  EXPECT_EQ(set.len(), 1u);  // it stays
  activate();
  EXPECT_THAT(pass(set, 1), ElementsAre("late"));
}

TEST(SubscriberSetTest, CallbackReturningFalseIsRemovedAndOthersStillRun) {
  Set set;
  Subscription once = add(set, 1, says("once", false));
  Subscription always = add(set, 1, says("always"));
  // The walk steps past "once" before taking it out, so its removal does not disturb the turn of
  // "always".
  EXPECT_THAT(pass(set, 1), ElementsAre("once", "always"));
  EXPECT_THAT(pass(set, 1), ElementsAre("always"));
}

TEST(SubscriberSetTest, DroppingTheLastSubscriptionRemovesTheSlot) {
  Set set;
  std::optional<Subscription> a = add(set, 1, says("a"));
  std::optional<Subscription> b = add(set, 1, says("b"));
  a.reset();
  EXPECT_THAT(pass(set, 1), ElementsAre("b"));
  EXPECT_EQ(set.len(), 1u);
  b.reset();
  EXPECT_EQ(set.len(), 0u);
}

TEST(SubscriberSetTest, DetachedSubscriberStaysUntilItsCallbackSaysNo) {
  Set set;
  int calls = 0;
  // Without detach the temporary Subscription would die at the end of this statement and take its
  // subscriber along. The callback returns true at count 1 and false at count 2, so the third pass
  // finds no slot.
  add(set, 1, [&calls](std::vector<std::string>&) { return ++calls < 2; }).detach();
  pass(set, 1);
  pass(set, 1);
  pass(set, 1);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(set.len(), 0u);
}

TEST(SubscriberSetTest, RemoveEmitterHandsBackActiveCallbacksInOrder) {
  Set set;
  Subscription a = add(set, 1, says("a"));
  auto [inert, activate_inert] = set.insert(1, says("inert"));
  Subscription b = add(set, 1, says("b"));
  std::vector<Callback> callbacks = set.remove(1);
  std::vector<std::string> log;
  for (Callback& callback : callbacks) callback(log);
  EXPECT_THAT(log, ElementsAre("a", "b"));
  EXPECT_EQ(set.len(), 0u);
  // Dropping subscriptions and activating after the emitter went changes nothing.
  activate_inert();
  { Subscription gone = std::move(a); }
  // The activation closure shares ownership of its flag, so it can run after the entry is gone.
  // The drop looks up slot 1, finds none and returns.
  EXPECT_EQ(set.len(), 0u);
  EXPECT_THAT(pass(set, 1), IsEmpty());
}

// --- re-entrancy ---

TEST(SubscriberSetTest, SubscriberAddedDuringItsEmittersPassJoinsAfterThePass) {
  Set set;
  std::vector<Subscription> added;
  Subscription adder = add(set, 1, [&](std::vector<std::string>& log) {
    log.push_back("adder");
    // The slot is marked as taken, so the new entry lands in its emptied map, apart from the
    // subscribers being walked, and is merged with them when the pass ends. The guard keeps the
    // second pass from adding another.
    if (added.empty()) added.push_back(add(set, 1, says("added")));
    return true;
  });
  EXPECT_THAT(pass(set, 1), ElementsAre("adder"));
  EXPECT_THAT(pass(set, 1), ElementsAre("adder", "added"));
}

TEST(SubscriberSetTest, SubscriptionDroppedDuringThePassIsNeverCalledAgain) {
  struct Case {
    const char* name;
    bool drop_self;        // the callback drops its own subscription, else a later one's
    bool insert_first;     // a subscriber is added to the same emitter earlier in the pass
  };
  const Case cases[] = {
      {"own", true, false},
      {"later", false, false},
      {"own after an insertion", true, true},
      {"later after an insertion", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Set set;
    std::optional<Subscription> victim;
    std::vector<Subscription> added;
    Subscription dropper = add(set, 1, [&](std::vector<std::string>& log) {
      log.push_back("dropper");
      if (c.insert_first && added.empty()) added.push_back(add(set, 1, says("added")));
      if (!c.drop_self) victim.reset();
      return true;
    });
    victim = add(set, 1, [&](std::vector<std::string>& log) {
      log.push_back("victim");
      // The running callback drops its own subscription. That is only recorded, and the entry
      // stays with the pass until its end, so the function is not destroyed while it executes.
      if (c.drop_self) victim.reset();
      return true;
    });
    if (c.drop_self) {
      EXPECT_THAT(pass(set, 1), ElementsAre("dropper", "victim"));
    } else {
      EXPECT_THAT(pass(set, 1), ElementsAre("dropper"));  // its turn had not come: skipped
    }
    if (c.insert_first) {
      EXPECT_THAT(pass(set, 1), ElementsAre("dropper", "added"));
    } else {
      EXPECT_THAT(pass(set, 1), ElementsAre("dropper"));
    }
  }
}

TEST(SubscriberSetTest, DropRecordedDuringAnotherEmittersPassIsKept) {
  Set set;
  std::optional<Subscription> victim;
  Subscription inner = add(set, 2, [&](std::vector<std::string>& log) {
    log.push_back("inner");
    // The end of the pass over 2 clears the recorded drops of key 2 alone. The one for key 1 must
    // survive it, since the outer pass has yet to reach the victim.
    victim.reset();  // the victim's emitter (1) is in its pass
    return true;
  });
  Subscription outer = add(set, 1, [&](std::vector<std::string>& log) {
    log.push_back("outer");
    for (const std::string& entry : pass(set, 2)) log.push_back(entry);
    return true;
  });
  victim = add(set, 1, says("victim"));
  EXPECT_THAT(pass(set, 1), ElementsAre("outer", "inner"));
  EXPECT_THAT(pass(set, 1), ElementsAre("outer", "inner"));
}

TEST(SubscriberSetTest, PassStartedInsideTheSameEmittersPassCallsNothing) {
  Set set;
  std::vector<std::string> nested;
  Subscription a = add(set, 1, [&](std::vector<std::string>& log) {
    log.push_back("a");
    nested = pass(set, 1);
    return true;
  });
  EXPECT_EQ(set.len(), 1u);
  EXPECT_THAT(pass(set, 1), ElementsAre("a"));
  EXPECT_THAT(nested, IsEmpty());
}

// The emitter's slot is removed and made anew inside its pass, so a second pass of the same
// emitter runs nested; a subscriber of the outer pass dropped after that nested pass ended (or
// during it) must still never be called again, nor come back.
TEST(SubscriberSetTest, DropAfterANestedPassOfTheSameEmitterHoldsForTheOuterPass) {
  for (bool drop_inside_nested : {false, true}) {
    SCOPED_TRACE(drop_inside_nested ? "dropped during the nested pass" : "dropped after it");
    Set set;
    std::optional<Subscription> victim;
    std::vector<Subscription> added;
    std::vector<std::string> nested;
    Subscription outer = add(set, 1, [&](std::vector<std::string>& log) {
      log.push_back("outer");
      if (!added.empty()) return true;
      // Takes out the slot marked as taken; the insertion below then makes a fresh one, which lets
      // the nested pass run. Two passes of key 1 are now counted, and the inner one ending brings
      // the count to 1, not 0, so drops of the victim are still recorded and kept.
      set.remove(1);
      added.push_back(add(set, 1, [&](std::vector<std::string>& inner_log) {
        inner_log.push_back("fresh");
        if (drop_inside_nested) victim.reset();
        return true;
      }));
      nested = pass(set, 1);
      if (!drop_inside_nested) victim.reset();
      return true;
    });
    victim = add(set, 1, says("victim"));
    EXPECT_THAT(pass(set, 1), ElementsAre("outer"));
    EXPECT_THAT(nested, ElementsAre("fresh"));
    EXPECT_THAT(pass(set, 1), ElementsAre("outer", "fresh"));
  }
}

TEST(SubscriberSetTest, SlotCountsWhileItsPassRuns) {
  Set set;
  std::size_t seen = 0;
  Subscription a = add(set, 1, [&](std::vector<std::string>&) {
    seen = set.len();
    return true;
  });
  pass(set, 1);
  EXPECT_EQ(seen, 1u);
}

TEST(SubscriberSetTest, RemovingTheEmitterDuringItsPassYieldsOnlyActiveAdditions) {
  Set set;
  std::vector<Callback> removed;
  std::vector<Subscription> added;
  Subscription remover = add(set, 1, [&](std::vector<std::string>& log) {
    log.push_back("remover");
    added.push_back(add(set, 1, says("added active")));
    auto [inert, activate] = set.insert(1, says("added inert"));
    added.push_back(std::move(inert));
    // The walked subscribers are with the pass, so the slot holds just the two additions, and the
    // inert one is left out of the result.
    removed = set.remove(1);
    return true;
  });
  EXPECT_THAT(pass(set, 1), ElementsAre("remover"));
  ASSERT_EQ(removed.size(), 1u);
  std::vector<std::string> log;
  removed[0](log);
  EXPECT_THAT(log, ElementsAre("added active"));
  EXPECT_EQ(set.len(), 1u);  // the subscribers of the pass are back
  // These ids went with the removed slot, so dropping them finds nothing to take, and the slot
  // made anew for the remover stays.
  added.clear();
  removed.clear();
  EXPECT_EQ(set.len(), 1u);
}

TEST(SubscriberSetTest, SubscriptionDroppedAfterItsEmitterWasRemovedMidPassStaysGone) {
  Set set;
  std::optional<Subscription> victim;
  Subscription remover = add(set, 1, [&](std::vector<std::string>& log) {
    log.push_back("remover");
    set.remove(1);
    // No slot exists for key 1 at this point, so the drop takes effect only because it is recorded
    // before the slot is looked up.
    victim.reset();
    return true;
  });
  victim = add(set, 1, says("victim"));
  EXPECT_THAT(pass(set, 1), ElementsAre("remover"));
  EXPECT_THAT(pass(set, 1), ElementsAre("remover"));  // the pass's subscribers are back, less the dropped
}

TEST(SubscriberSetTest, CallbacksOwningSubscriptionsOfTheSameSetAreDestroyedSafely) {
  // Destroying a removed callback drops a Subscription of the same set: that must happen while
  // the set is not borrowed.
  Set set;
  auto make_owner = [&](bool keep) {
    // A std::function needs a copyable callable and Subscription is move-only, hence the shared
    // pointer. The owned subscription is dropped with the last copy of the callback.
    auto owned = std::make_shared<Subscription>(add(set, 9, says("owned")));
    return [owned, keep](std::vector<std::string>& log) {
      log.push_back("owner");
      return keep;
    };
  };
  Subscription removed_by_flag = add(set, 1, make_owner(false));
  pass(set, 1);
  EXPECT_EQ(set.len(), 0u);  // the owner's slot emptied, and the owned subscription took slot 9
  // The owned subscriber is active, so if it had been left behind this pass would log "owned".
  EXPECT_THAT(pass(set, 9), IsEmpty());

  std::optional<Subscription> dropped_outside = add(set, 2, make_owner(true));
  dropped_outside.reset();
  EXPECT_THAT(pass(set, 9), IsEmpty());

  std::optional<Subscription> dropped_in_pass;
  Subscription dropper = add(set, 3, [&](std::vector<std::string>&) {
    // Here the owner's entry is taken out at the end of the pass and destroyed after the borrow is
    // released, which in turn drops the subscription in slot 9.
    dropped_in_pass.reset();
    return true;
  });
  dropped_in_pass = add(set, 3, make_owner(true));
  pass(set, 3);
  EXPECT_THAT(pass(set, 9), IsEmpty());
}

}  // namespace
}  // namespace zazi
