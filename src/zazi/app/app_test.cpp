/*
 * Exercises the App's entities and effect queue: creation, leases, notify, events, release,
 * globals, tasks and shutdown. A TestApp drives the tests: its update enters the App and flushes
 * queued effects on the way out, while with_app enters without that flush, so a test can look at
 * the queue or leave effects for a later update. AppTestAccess reaches internal state such as the
 * queue, the reference counts and the observer sets. A Subscription removes its listener when
 * dropped unless it was detached, and tasks make progress when the test runs the executor or
 * advances the clock.
 */
#include "zazi/app/app.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "http_client/noop_http_client.h"
#include "zazi/app/test_app.h"

namespace zazi_test {
struct Counter {
  int n = 0;
};
struct Parent {
  zazi::Entity<Counter> first;
  zazi::Entity<Counter> second;
};
struct Holder {
  std::vector<zazi::Subscription> subscriptions;
  std::vector<std::string> seen;
};
// Counts destroyed values through the shared counter. A moved-from Theme has a null drops and is
// not counted, so moving one into the App's storage leaves the count alone.
struct Theme {
  std::string name;
  std::shared_ptr<int> drops;
  ~Theme() {
    if (drops) ++*drops;
  }
  Theme(std::string n, std::shared_ptr<int> d) : name(std::move(n)), drops(std::move(d)) {}
  // Must be declared by hand: the user-written destructor suppresses the implicit move, and a copy
  // would share drops and count temporaries too.
  Theme(Theme&& o) noexcept = default;
};
struct Settings {
  int size = 12;
};
// No test sets this as a global, so looking it up takes the fatal path.
struct Missing {};
}  // namespace zazi_test
// The death tests match these names in the fatal messages, so changing the string for Counter or
// Missing means changing their patterns as well.
XSTD_TYPE_NAME(zazi_test::Counter, "zazi_test::app::Counter");
XSTD_TYPE_NAME(zazi_test::Parent, "zazi_test::app::Parent");
XSTD_TYPE_NAME(zazi_test::Holder, "zazi_test::app::Holder");
XSTD_TYPE_NAME(zazi_test::Theme, "zazi_test::app::Theme");
XSTD_TYPE_NAME(zazi_test::Settings, "zazi_test::app::Settings");
XSTD_TYPE_NAME(zazi_test::Missing, "zazi_test::app::Missing");

namespace zazi {
namespace {

using namespace zazi_test;
using ::testing::ElementsAre;

struct Changed {
  int value;
};
struct Other {
  std::string text;
};

// The returned handle is one of two counts on the new entity until the next flush; the queued
// creation effect holds the other.
Entity<Counter> new_counter(App& app, int n = 0) {
  return app.new_entity<Counter>([n](Context<Counter>&) { return Counter{n}; });
}

// Collects log lines at error level while it is in scope. The sink captures this, so the
// destructor removes it before lines goes away. Tests declare it ahead of their TestApp, so the
// App is torn down first and can still log into it. Each line arrives as a view and is copied into
// an owned string.
class LogCapture {
 public:
  LogCapture() {
    xlog::init("error", "never");
    xlog::set_sink([this](std::string_view line) { lines.emplace_back(line); });
  }
  ~LogCapture() {
    xlog::set_sink(nullptr);
    xlog::init("error", "never");
  }
  std::vector<std::string> lines;
};

// ---- creation ----------------------------------------------------------------------------------

TEST(NewEntityTest, ChildrenAreAnnouncedBeforeTheirParentOutsideAnyWindow) {
  TestApp t;
  // Entered through with_app, so the three creation effects are still queued when the loop below
  // walks them.
  t.with_app([](App& app) {
    auto parent = app.new_entity<Parent>([](Context<Parent>& cx) {
      auto first = cx.new_entity<Counter>([](Context<Counter>&) { return Counter{1}; });
      auto second = cx.new_entity<Counter>([](Context<Counter>&) { return Counter{2}; });
      return Parent{first, second};
    });
    std::vector<EntityId> announced;
    for (const Effect& e : AppTestAccess::pending_effects(app)) {
      const auto* created = std::get_if<EntityCreatedEffect>(&e);
      ASSERT_NE(created, nullptr);
      EXPECT_FALSE(created->window.has_value());
      announced.push_back(created->entity.entity_id());
    }
    const Parent& p = parent.read(app);
    // The parent's effect is queued once its constructor closure has returned. Both children are
    // created inside that closure, so theirs are already ahead of it.
    EXPECT_THAT(announced, ElementsAre(p.first.entity_id(), p.second.entity_id(), parent.entity_id()));
  });
}

TEST(NewEntityTest, InnermostUpdatingWindowIsRecorded) {
  TestApp t;
  t.with_app([](App& app) {
    AnyWindowHandle outer{WindowId{1, 1}, type_id<Parent>()};
    AnyWindowHandle inner{WindowId{2, 1}, type_id<Counter>()};
    app.push_window_update(outer);
    app.push_window_update(inner);
    // The window stack is {1, 1} below {2, 1} here, so the effect must carry {2, 1}. The returned
    // handle is dropped at once, and the entity stays alive through the queued effect.
    new_counter(app);
    app.pop_window_update();
    app.pop_window_update();
    app.pop_window_update();  // one too many: nothing happens
    EXPECT_FALSE(app.updating_window().has_value());
    const auto& created = std::get<EntityCreatedEffect>(AppTestAccess::pending_effects(app).back());
    ASSERT_TRUE(created.window.has_value());
    EXPECT_EQ(*created.window, inner);
  });
}

TEST(NewEntityTest, QueuedAnnouncementKeepsADroppedEntityUntilTheFlush) {
  TestApp t;
  std::optional<WeakEntity<Counter>> weak;
  int released = 0;
  t.update([&](App& app) {
    auto e = new_counter(app, 5);
    weak = e.downgrade();
    app.observe_release(e, [&](Counter& c, App&) { released += c.n; }).detach();
    // One count is e and the other is the creation effect; the weak handle adds none.
    EXPECT_EQ(AppTestAccess::entities(app).ref_counts()->count(e.entity_id()), 2u) << "the effect holds a count";
  });
  // e goes away when the closure returns, and the flush then drops the effect's handle, which was
  // the last. A release that ran twice would give 10.
  EXPECT_EQ(released, 5);
  EXPECT_FALSE(weak->upgrade().has_value());
}

TEST(NewEntityTest, ConstructorCanHoldCountedOrWeakHandlesOfItself) {
  struct SelfRef {
    std::optional<Entity<SelfRef>> strong;
    WeakEntity<SelfRef> weak;
  };
  TestApp t;
  t.update([](App& app) {
    auto e = app.new_entity<Counter>([](Context<Counter>& cx) {
      // The entity's id exists before its value does, so a handle can be taken while the value is
      // still being built.
      WeakEntity<Counter> w = cx.weak_entity();
      EXPECT_EQ(w.entity_id(), cx.entity_id());
      return Counter{};
    });
    // Still two, for e and the creation effect: the weak handle taken during construction left no
    // count behind.
    EXPECT_EQ(AppTestAccess::entities(app).ref_counts()->count(e.entity_id()), 2u);
  });
}

// ---- updates and fatal misuse -------------------------------------------------------------------

TEST(UpdateEntityTest, ReturnsTheResultAndRestoresTheCount) {
  TestApp t;
  t.update([](App& app) {
    auto e = new_counter(app, 1);
    auto other = new_counter(app, 10);
    auto before = AppTestAccess::entities(app).ref_counts()->count(e.entity_id());
    int result = e.update(app, [&](Counter& c, Context<Counter>& cx) {
      // The update holds a counted handle of its own while the closure runs. With e and its queued
      // creation effect, before is 2 and the count here is 3, so the entity cannot be released in
      // the middle of its update.
      EXPECT_EQ(AppTestAccess::entities(app).ref_counts()->count(e.entity_id()), before + 1);
      // Another entity may be read and updated inside.
      other.update(cx, [](Counter& o, Context<Counter>&) { o.n++; });
      // c.n is 1 and other went from 10 to 11 just above, which gives the 12 expected below.
      return c.n + other.read(cx).n;
    });
    EXPECT_EQ(result, 12);
    EXPECT_EQ(AppTestAccess::entities(app).ref_counts()->count(e.entity_id()), before);
    // An update counts as an access, just as a read does; window redraws depend on this set.
    EXPECT_TRUE(AppTestAccess::entities(app).accessed_entities().contains(e.entity_id()));
  });
}

TEST(UpdateEntityDeathTest, ReentrantUseOfTheSameEntityNamesItsType) {
  // The statement of a death test runs in a child process, so each block builds its own TestApp
  // and leaves no state behind for the next one.
  EXPECT_DEATH(
      {
        TestApp t;
        t.update([](App& app) {
          auto e = new_counter(app);
          e.update(app, [&](Counter&, Context<Counter>& cx) { e.update(cx, [](Counter&, Context<Counter>&) {}); });
        });
      },
      "cannot lease zazi_test::app::Counter while it is already being updated");
  EXPECT_DEATH(
      {
        TestApp t;
        t.update([](App& app) {
          auto e = new_counter(app);
          e.update(app, [&](Counter&, Context<Counter>& cx) { (void)e.read(cx); });
        });
      },
      "cannot read zazi_test::app::Counter while it is already being updated");
  EXPECT_DEATH(
      {
        TestApp t;
        t.update([](App& app) {
          // There is no value to read until this closure returns, so reading through the entity's
          // own handle fails with the same message as a read during an update.
          app.new_entity<Counter>([](Context<Counter>& cx) {
            (void)cx.entity().read(cx);
            return Counter{};
          });
        });
      },
      "cannot read zazi_test::app::Counter while it is already being updated");
}

TEST(AppDeathTest, CreatingTheAppOffTheMainThreadIsFatal) {
  // The platform is made on the test's thread and only App::create runs on the other one, so the
  // thread check is what ends the process.
  EXPECT_DEATH(
      {
        auto platform = std::make_shared<TestPlatform>();
        std::thread([&] { App::create(platform); }).join();
      },
      "app should run on main thread");
}

TEST(AppDeathTest, EnteringTheAppFromInsideAnUpdateIsFatal) {
  // t.update already has the App borrowed. The nested weak.update dies on the second borrow and
  // does not report it through its result, unlike the case where the App has been released.
  EXPECT_DEATH(
      {
        TestApp t;
        WeakApp weak = t.weak_app();
        t.update([&](App&) { (void)weak.update([](App&) {}); });
      },
      "already borrowed");
}

// ---- notify and observe -------------------------------------------------------------------------

TEST(NotifyTest, DeduplicatedUntilDeliveredAndRequeuedByObservers) {
  TestApp t;
  int calls = 0;
  auto e = t.update([](App& app) { return new_counter(app); });
  Subscription s = t.update([&](App& app) {
    return app.observe(e, [&](Entity<Counter> c, App& app) {
      ++calls;
      // The notify being delivered has already left the queue, so this one is queued as a new
      // effect and brings calls to 2. The guard stops it there; without it the flush would go on
      // forever.
      if (calls == 1) c.update(app, [](Counter&, Context<Counter>& cx) { cx.notify(); });
    });
  });
  t.update([&](App& app) {
    e.update(app, [](Counter&, Context<Counter>& cx) {
      cx.notify();
      cx.notify();
      cx.notify();
    });
    // The creation effect of e was flushed by the earlier update, so the single pending effect is
    // the merged notify.
    EXPECT_EQ(app.pending_effect_count(), 1u);
  });
  EXPECT_EQ(calls, 2) << "three notifies deliver once; the observer's own notify once more";
}

TEST(NotifyTest, ObserverSubscribedAfterANotifyDoesNotSeeIt) {
  TestApp t;
  int calls = 0;
  auto e = t.update([](App& app) { return new_counter(app); });
  Subscription s;
  t.update([&](App& app) {
    // Queued ahead of the subscription. A new observer becomes active only after the effects
    // queued before it, so this notify passes it by, and the one in the next update is the first
    // it hears.
    app.notify(e.entity_id());
    s = app.observe(e, [&](App&) { ++calls; });
  });
  EXPECT_EQ(calls, 0);
  t.update([&](App& app) { app.notify(e.entity_id()); });
  EXPECT_EQ(calls, 1);
}

TEST(NotifyTest, ObserverReturningFalseIsRemoved) {
  TestApp t;
  int calls = 0;
  auto e = t.update([](App& app) { return new_counter(app); });
  t.update([&](App& app) {
     app.observe(e, [&](App&) {
          ++calls;
          // The subscription is detached, so this return value is the only thing that ends it:
          // calls stays at 1 over three flushes.
          return false;
        }).detach();
  });
  for (int i = 0; i < 3; ++i) t.update([&](App& app) { app.notify(e.entity_id()); });
  EXPECT_EQ(calls, 1);
}

TEST(NotifyTest, DrawingWindowStillQueuesTheNotifyButIsNotMarkedDirty) {
  TestApp t;
  auto e = t.update([](App& app) { return new_counter(app); });
  auto drawing = std::make_shared<WindowInvalidatorCell>();
  auto idle = std::make_shared<WindowInvalidatorCell>();
  drawing->borrow_mut()->drawing = true;
  int calls = 0;
  Subscription s = t.update([&](App& app) {
    // The last two arguments are the entities the window's previous frame accessed and those its
    // new frame accessed. With an empty previous set, both windows are simply added to the entry
    // of e.
    app.record_rendered_entities(WindowId{1, 1}, drawing, {}, {e.entity_id()});
    app.record_rendered_entities(WindowId{2, 1}, idle, {}, {e.entity_id()});
    return app.observe(e, [&](App&) { ++calls; });
  });
  t.update([&](App& app) { app.notify(e.entity_id()); });
  EXPECT_EQ(calls, 1);
  // The view is recorded even while the window draws; only the window's own dirty flag is held
  // back. The idle window gets the flag from the same notify.
  EXPECT_TRUE(drawing->borrow()->dirty_views.contains(e.entity_id()));
  EXPECT_FALSE(drawing->borrow()->dirty);
  EXPECT_TRUE(idle->borrow()->dirty);
}

TEST(NotifyTest, AWindowIsDirtiedOnlyByWhatItsLastFrameAccessed) {
  TestApp t;
  auto kept = t.update([](App& app) { return new_counter(app); });
  auto dropped = t.update([](App& app) { return new_counter(app); });
  auto window = std::make_shared<WindowInvalidatorCell>();
  auto other = std::make_shared<WindowInvalidatorCell>();
  WindowId id{1, 1};
  // Resets window before each notify, so the result reflects that notify alone. The state of other
  // is left to build up, which the check on it below relies on.
  auto dirtied_by = [&](const Entity<Counter>& e) {
    *window->borrow_mut() = WindowInvalidator{};
    t.update([&](App& app) { app.notify(e.entity_id()); });
    return window->borrow()->dirty;
  };
  EntityIdSet first{kept.entity_id(), dropped.entity_id()};
  EntityIdSet second{kept.entity_id()};
  t.with_app([&](App& app) {
    app.record_rendered_entities(id, window, {}, first);
    app.record_rendered_entities(WindowId{2, 1}, other, {}, {dropped.entity_id()});
    // Moving from first to second takes this window out of the entry for dropped. Window {2, 1}
    // remains there, which is why windows_rendering reports 1 below.
    app.record_rendered_entities(id, window, first, second);
  });
  EXPECT_TRUE(dirtied_by(kept));
  EXPECT_FALSE(dirtied_by(dropped)) << "the second frame no longer read it";
  EXPECT_TRUE(other->borrow()->dirty) << "another window's entry stays";
  t.with_app([&](App& app) {
    EXPECT_EQ(AppTestAccess::windows_rendering(app, dropped.entity_id()), 1u);
    app.record_rendered_entities(id, window, second, {});  // the window closes
    EXPECT_EQ(AppTestAccess::windows_rendering(app, kept.entity_id()), 0u);
  });
  EXPECT_FALSE(dirtied_by(kept));
}

TEST(PropagateNotifyTest, NotifiesThroughAnUpdateOfTheTarget) {
  TestApp t;
  auto followed = t.update([](App& app) { return new_counter(app); });
  auto target = t.update([](App& app) { return new_counter(app); });
  Subscription s = t.update([&](App& app) { return app.propagate_notify(followed, target); });
  // As a window's frame does: start from an empty accessed set, then see what the flush touched.
  t.with_app([](App& app) { app.clear_accessed_entities(); });
  t.update([&](App& app) { app.notify(followed.entity_id()); });
  EntityIdSet accessed = t.with_app([](App& app) { return app.take_accessed_entities(); });
  // A notify queued by id alone would not touch the target's value. The target is in the set
  // because the propagation goes through an update of it, and updates are recorded as accesses.
  EXPECT_TRUE(accessed.contains(target.entity_id())) << "the propagation leased the target";
}

TEST(PropagateNotifyDeathTest, TargetInTheMiddleOfItsOwnUpdateIsTheLeaseFatal) {
  EXPECT_DEATH(
      {
        TestApp t;
        auto followed = t.update([](App& app) { return new_counter(app); });
        auto target = t.update([](App& app) { return new_counter(app); });
        Subscription s = t.update([&](App& app) { return app.propagate_notify(followed, target); });
        t.update([&](App& app) {
          target.update(app, [&](Counter&, Context<Counter>& cx) {
            cx.app().notify(followed.entity_id());
            // Flushed by hand because the flush at the end of t.update would come after the
            // target's lease has ended. Here it delivers the notify of followed while the target
            // is leased, and the propagation tries to lease it again.
            cx.app().flush_effects();
          });
        });
      },
      "cannot lease zazi_test::app::Counter while it is already being updated");
}

TEST(AppHttpClientTest, NoOpUntilReplacedAndAnOldClientLivesWhileAHolderKeepsIt) {
  TestApp t;
  std::shared_ptr<http_client::HttpClient> initial = t.with_app([](App& app) { return app.http_client(); });
  ASSERT_NE(initial, nullptr);
  // Nothing needs to listen at this address: the no-op client answers with an error itself, on the
  // first poll.
  auto request = http_client::Request::build("GET", "http://127.0.0.1:9/");
  ASSERT_TRUE(request.has_value());
  http_client::ResponseFuture sent = initial->send(std::move(*request));
  Waker none;
  ASSERT_TRUE(sent.poll(none));
  http_client::ResponseResult result = sent.take();
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().message(), "http client is not provided");

  auto replacement = std::make_shared<http_client::NoopHttpClient>();
  // Watches the old client without owning it. That leaves two owners, the App and initial, whose
  // releases are checked one after the other.
  std::weak_ptr<http_client::HttpClient> old = initial;
  t.update([&](App& app) { app.set_http_client(replacement); });
  EXPECT_EQ(t.with_app([](App& app) { return app.http_client(); }), replacement);
  EXPECT_FALSE(old.expired()) << "a holder of the old client keeps it";
  initial.reset();
  EXPECT_TRUE(old.expired()) << "the App released its reference";
}

TEST(PropagateNotifyTest, FollowsWhileBothLive) {
  TestApp t;
  auto followed = t.update([](App& app) { return new_counter(app); });
  auto target = t.update([](App& app) { return new_counter(app); });
  int target_notified = 0;
  Subscription watch = t.update([&](App& app) { return app.observe(target, [&](App&) { ++target_notified; }); });
  Subscription s = t.update([&](App& app) { return app.propagate_notify(followed, target); });
  std::vector<std::string> order;
  // Registered after the propagation, so it is called after it for the same notify. If the
  // target's notify merely waited in the queue, "second observer" would be logged first.
  Subscription later = t.update([&](App& app) { return app.observe(followed, [&](App&) { order.push_back("second observer"); }); });
  Subscription watch_order = t.update([&](App& app) { return app.observe(target, [&](App&) { order.push_back("target"); }); });
  t.update([&](App& app) { app.notify(followed.entity_id()); });
  EXPECT_EQ(target_notified, 1);
  EXPECT_THAT(order, ElementsAre("target", "second observer")) << "the propagation flushes at once";
  // The next flush releases the target and drops its observers, so the propagation finds the
  // target gone and removes itself.
  target = Entity<Counter>();
  t.update([&](App& app) { app.notify(followed.entity_id()); });
  // This observer is on followed, which is still alive, so it has to be dropped by hand. The two
  // on the target went with its release, and a count of 0 therefore shows that the propagation is
  // gone too.
  later = Subscription();
  EXPECT_EQ(t.with_app([](App& app) { return AppTestAccess::observer_count(app); }), 0u) << "the propagation removed itself";
}

// ---- emit and subscribe -------------------------------------------------------------------------

TEST(EmitTest, ListenersSeeEventsOfTheirTypeInOrderAndOnlyAfterActivation) {
  TestApp t;
  auto e = t.update([](App& app) { return new_counter(app); });
  std::vector<int> changed;
  std::vector<std::string> other;
  std::vector<Subscription> subs;
  t.update([&](App& app) {
    e.update(app, [](Counter&, Context<Counter>& cx) { cx.emit(Changed{1}); });
    // The handler's event parameter selects what it hears, so the two subscriptions on e listen
    // for different types. Changed{1} was queued before either became active and reaches neither.
    subs.push_back(app.subscribe(e, [&](Entity<Counter>, const Changed& c, App&) { changed.push_back(c.value); }));
    subs.push_back(app.subscribe(e, [&](const Other& o, App&) { other.push_back(o.text); }));
    e.update(app, [](Counter&, Context<Counter>& cx) {
      cx.emit(Changed{2});
      cx.emit(Changed{2});
    });
  });
  EXPECT_THAT(changed, ElementsAre(2, 2)) << "equal events are both delivered; the earlier one is not";
  EXPECT_TRUE(other.empty());
  t.update([&](App& app) { e.update(app, [](Counter&, Context<Counter>& cx) { cx.emit(Other{"x"}); }); });
  EXPECT_THAT(other, ElementsAre("x")) << "a listener of another type stayed registered";
}

TEST(EmitTest, EntityScopedSubscriptionUpdatesTheSubscriberAndEndsWithIt) {
  TestApp t;
  auto emitter = t.update([](App& app) { return new_counter(app); });
  auto holder = t.update([&](App& app) {
    return app.new_entity<Holder>([&](Context<Holder>& cx) {
      Holder h;
      // The holder owns the subscription whose handler updates it. The handler's link back must
      // not be a counted handle, or the holder would keep itself alive and never be released
      // below.
      h.subscriptions.push_back(cx.subscribe(emitter, [](Holder& self, Entity<Counter>, const Changed& c,
                                                          Context<Holder>&) { self.seen.push_back(std::to_string(c.value)); }));
      return h;
    });
  });
  auto emit = [&](int v) {
    t.update([&](App& app) { emitter.update(app, [v](Counter&, Context<Counter>& cx) { cx.emit(Changed{v}); }); });
  };
  emit(7);
  EXPECT_THAT(t.read(holder, [](const Holder& h) { return h.seen; }), ElementsAre("7"));
  // The subscriber keeps its own subscription: releasing it removes the listener with it.
  holder = Entity<Holder>();
  // The flush of this update releases the holder first, which destroys its subscriptions vector,
  // so the event finds no listener.
  emit(8);
  EXPECT_EQ(t.with_app([](App& app) { return AppTestAccess::event_listener_count(app); }), 0u);
}

TEST(EmitTest, ForwardingRelaysEveryEventWhileTheTargetLives) {
  TestApp t;
  auto from = t.update([](App& app) { return new_counter(app); });
  auto to = t.update([](App& app) { return new_counter(app); });
  int relayed = 0;
  std::vector<Subscription> subs;
  t.update([&](App& app) {
    subs.push_back(app.subscribe(to, [&](const Changed&, App&) { ++relayed; }));
    subs.push_back(app.forward_event<Changed>(from, to));
  });
  for (int i = 0; i < 2; ++i) {
    t.update([&](App& app) { from.update(app, [](Counter&, Context<Counter>& cx) { cx.emit(Changed{0}); }); });
  }
  EXPECT_EQ(relayed, 2);
  to = Entity<Counter>();
  // The listener on to is dropped with that entity's release, and the relay removes itself once
  // its target is gone. Both entries in subs are still held, so the count of 0 is not caused by
  // dropping them.
  t.update([&](App& app) { from.update(app, [](Counter&, Context<Counter>& cx) { cx.emit(Changed{0}); }); });
  EXPECT_EQ(t.with_app([](App& app) { return AppTestAccess::event_listener_count(app); }), 0u);
}

// ---- release at the flush -----------------------------------------------------------------------

TEST(ReleaseTest, LastHandleDroppedInAnObserverIsReleasedInTheNextPass) {
  TestApp t;
  auto trigger = t.update([](App& app) { return new_counter(app); });
  std::optional<Entity<Counter>> victim = t.update([](App& app) { return new_counter(app, 3); });
  std::vector<std::string> log;
  std::vector<Subscription> subs;
  t.update([&](App& app) {
    subs.push_back(app.observe_release(*victim, [&](Counter& c, App&) { log.push_back("released " + std::to_string(c.n)); }));
    subs.push_back(app.observe(*victim, [&](App&) { log.push_back("victim notified"); }));
    subs.push_back(app.observe(trigger, [&](App& app) {
      log.push_back("trigger");
      // Queues a notify for an entity that loses its last handle on the next line. Releases come
      // before the next effect, so the victim's observers are already gone when this notify is
      // applied.
      app.notify(victim->entity_id());
      victim.reset();
      app.defer([&](App&) { log.push_back("later effect"); });
    }));
  });
  t.update([&](App& app) { app.notify(trigger.entity_id()); });
  EXPECT_THAT(log, ElementsAre("trigger", "released 3", "later effect"))
      << "released before any later effect; its observers were dropped uncalled";
}

TEST(ReleaseTest, ReleaseListenerDroppingAnotherEntityCascades) {
  TestApp t;
  auto inner = t.update([](App& app) { return new_counter(app, 2); });
  std::optional<Entity<Counter>> outer = t.update([](App& app) { return new_counter(app, 1); });
  std::vector<int> released;
  t.update([&](App& app) {
    app.observe_release(inner, [&](Counter& c, App&) { released.push_back(c.n); }).detach();
    // held is a second counted handle on inner, owned by the release listener. It keeps inner
    // alive after the test's own handle is cleared, until this listener resets it.
    app.observe_release(*outer, [&, held = std::optional<Entity<Counter>>(inner)](Counter& c, App&) mutable {
         released.push_back(c.n);
         held.reset();
       }).detach();
  });
  inner = Entity<Counter>();
  // The flush releases outer and logs 1. Its listener then drops the last handle on inner, which
  // is released in the same flush and logs 2.
  t.update([&](App&) { outer.reset(); });
  EXPECT_THAT(released, ElementsAre(1, 2));
}

TEST(FlushTest, DeferQueuedByADeferRunsInTheSameFlushAfterEarlierEffects) {
  TestApp t;
  std::vector<int> order;
  t.update([&](App& app) {
    // The queue starts as this closure and the one that pushes 2. Running this one appends the
    // closure that pushes 3 behind them, which gives 1, 2, 3.
    app.defer([&](App& app) {
      order.push_back(1);
      app.defer([&](App&) { order.push_back(3); });
    });
    app.defer([&](App&) { order.push_back(2); });
  });
  EXPECT_THAT(order, ElementsAre(1, 2, 3));
  EXPECT_EQ(t.with_app([](App& app) { return app.pending_effect_count(); }), 0u);
}

// Records the window layer's part of each flush pass.
class RecordingWindowLayer final : public WindowLayer {
 public:
  explicit RecordingWindowLayer(std::vector<std::string>& log) : log_(log) {}
  void release_dropped_focus_handles(App&) override { log_.push_back("sweep"); }
  void refresh_windows(App&) override { log_.push_back("refresh"); }
  void process_pending_windows(App&) override { log_.push_back("pending windows"); }
  void drop_all_windows(App&) override { log_.push_back("drop windows"); }

 private:
  std::vector<std::string>& log_;
};

TEST(FlushTest, EachPassReleasesThenSweepsFocusThenAppliesOneEffect) {
  TestApp t;
  std::vector<std::string> log;
  std::optional<Entity<Counter>> doomed = t.update([](App& app) { return new_counter(app, 4); });
  t.with_app([&](App& app) {
    // Installed without a flush, so the log starts with the update below.
    app.set_window_layer(std::make_unique<RecordingWindowLayer>(log));
    app.observe_release(*doomed, [&](Counter&, App&) { log.push_back("released"); }).detach();
  });
  t.update([&](App& app) {
    doomed.reset();
    // Traced by pass: released, sweep, refresh; then sweep, refresh; then sweep, defer. A last
    // sweep finds the queue empty and ends the flush, and pending windows are handled once after
    // it.
    app.refresh_windows();
    app.refresh_windows();
    app.defer([&](App&) { log.push_back("defer"); });
  });
  EXPECT_THAT(log, ElementsAre("released", "sweep", "refresh", "sweep", "refresh", "sweep", "defer", "sweep",
                               "pending windows"))
      << "refreshes are never merged; pending windows are processed after the flush";
  log.clear();
  t.with_app([](App& app) { app.shutdown(); });
  // with_app does not flush, so this sweep comes from shutdown itself. The windows are dropped
  // before it, so focus handles freed with them can be swept.
  EXPECT_THAT(log, ElementsAre("drop windows", "sweep"));
}

TEST(TrackAccessedTest, ReportsOnlyFirstAccessesAndNests) {
  TestApp t;
  auto [a, b, c] = t.update([](App& app) { return std::tuple(new_counter(app), new_counter(app), new_counter(app)); });
  t.with_app([&](App& app) {
    // Starts from an empty set, so that the read of a on the next line is the only access made
    // before tracking begins.
    app.clear_accessed_entities();
    (void)a.read(app);
    auto [outer, outer_ids] = app.track_accessed_entities([&](App& app) {
      (void)a.read(app);
      auto [inner, inner_ids] = app.track_accessed_entities([&](App& app) {
        (void)b.read(app);
        return 1;
      });
      EXPECT_EQ(inner_ids, EntityIdSet{b.entity_id()});
      c.update(app, [](Counter&, Context<Counter>&) {});
      return inner + 1;
    });
    EXPECT_EQ(outer, 2);
    // a was accessed before tracking began, so reading it again inside is not reported. b was
    // first read in the inner call and still counts for the outer one, and c is there because of
    // its update.
    EXPECT_EQ(outer_ids, (EntityIdSet{b.entity_id(), c.entity_id()}));
    // The surrounding set already holds a, b and c, but a closure that accesses nothing must still
    // report nothing.
    auto [none, none_ids] = app.track_accessed_entities([](App&) { return 0; });
    EXPECT_TRUE(none_ids.empty());
  });
}

// ---- globals -----------------------------------------------------------------------------------

TEST(GlobalTest, SetReplacesAndDestroysTheOldValueWithoutQueueing) {
  TestApp t;
  auto drops = std::make_shared<int>(0);
  t.with_app([&](App& app) {
    app.set_global(Theme("light", drops));
    app.set_global(Theme("dark", drops));
    // The one destruction is the stored "light" value. Both temporaries were moved from, so their
    // destructors count nothing.
    EXPECT_EQ(*drops, 1);
    EXPECT_EQ(app.global<Theme>().name, "dark");
    // Replacing a global with set_global notifies nobody, in contrast to the access through
    // global_mut in the next test.
    EXPECT_EQ(app.pending_effect_count(), 0u);
  });
}

TEST(GlobalTest, ChangesQueueOneNotificationPerTypeUntilDelivered) {
  TestApp t;
  int notified = 0;
  t.update([&](App& app) {
    // Inserts straight into the observer set, which hands back the subscription and a closure that
    // activates it. The observer is not called until that closure has run.
    auto [sub, activate] = AppTestAccess::global_observers(app).insert(type_id<Settings>(), [&](App&) {
      ++notified;
      return true;
    });
    activate();
    std::move(sub).detach();
    // No Settings was set, so the default with size 12 is stored. This access and the global_mut
    // below leave one pending notification between them.
    EXPECT_EQ(app.global_or_default<Settings>().size, 12);
    app.global_mut<Settings>().size = 14;
    EXPECT_EQ(app.pending_effect_count(), 1u);
  });
  EXPECT_EQ(notified, 1);
  // The earlier notification has been delivered, so this change queues a fresh one. The size goes
  // from 14 to 15.
  t.update([](App& app) { app.global_mut<Settings>().size++; });
  EXPECT_EQ(notified, 2);
  EXPECT_EQ(t.with_app([](App& app) { return app.global<Settings>().size; }), 15);
}

TEST(GlobalDeathTest, MissingGlobalsAreFatalWithTheirTypeName) {
  // Reading and changing a missing global fail with different texts, "no global of type" and "no
  // state of type", so each pattern has to match its own path.
  EXPECT_DEATH(
      {
        TestApp t;
        t.with_app([](App& app) { (void)app.global<Missing>(); });
      },
      "no global of type zazi_test::app::Missing exists");
  EXPECT_DEATH(
      {
        TestApp t;
        t.with_app([](App& app) { (void)app.global_mut<Missing>(); });
      },
      "no state of type zazi_test::app::Missing exists");
}

// ---- tasks -------------------------------------------------------------------------------------

TEST(SpawnTest, ClosureRunsLaterAndSeesStateChangedAfterSpawn) {
  TestApp t;
  auto e = t.update([](App& app) { return new_counter(app, 1); });
  Task<int> task = t.update([&](App& app) {
    auto task = e.update(app, [](Counter&, Context<Counter>& cx) {
      return cx.spawn([](WeakEntity<Counter> self, AsyncApp cx) -> Future<int> {
        auto r = self.update(cx, [](Counter& c, Context<Counter>& cx) {
          cx.notify();
          return c.n * 10;
        });
        co_return r.value();
      });
    });
    // Runs before the task is first polled, so the task sees 4 and yields 40. Had its closure run
    // inside spawn, the result would be 10.
    e.update(app, [](Counter& c, Context<Counter>&) { c.n = 4; });
    // The task has to leave the closure with the caller: a Task dropped here would be cancelled
    // before it ran.
    return task;
  });
  t.run_until_parked();
  Waker none;
  ASSERT_TRUE(task.poll(none));
  EXPECT_EQ(task.take(), 40);
}

TEST(SpawnTest, DroppedBeforeItsFirstPollNeverRuns) {
  TestApp t;
  bool ran = false;
  t.update([&](App& app) {
    // The handle dies at the end of the enclosing closure, before the executor has polled it, and
    // dropping a Task cancels it. Detaching is what lets the tasks in the next tests outlive their
    // handle.
    Task<void> task = app.spawn([&](AsyncApp&) -> Future<void> {
      ran = true;
      co_return;
    });
  });
  t.run_until_parked();
  EXPECT_FALSE(ran);
}

TEST(SpawnTest, DetachedTaskRunsToItsEndAcrossATimer) {
  TestApp t;
  auto e = t.update([](App& app) { return new_counter(app); });
  t.update([&](App& app) {
    e.update(app, [](Counter&, Context<Counter>& cx) {
       // self and cx are taken by value, so they live in the coroutine's frame and are still valid
       // when it resumes after the timer.
       cx.spawn([](WeakEntity<Counter> self, AsyncApp cx) -> Future<void> {
           co_await cx.background_executor().timer(std::chrono::milliseconds(500));
           (void)self.update(cx, [](Counter& c, Context<Counter>&) { c.n = 9; });
         }).detach();
    });
  });
  // Runs the task up to its timer and no further, as the clock stands still until advance_clock
  // moves it; n is therefore still 0.
  t.run_until_parked();
  EXPECT_EQ(t.read(e).n, 0);
  t.advance_clock(std::chrono::milliseconds(500));
  EXPECT_EQ(t.read(e).n, 9);
}

TEST(SpawnTest, TaskOutlivingTheAppFindsItReleased) {
  TestApp t;
  // Has two layers: the optional shows whether the task resumed at all, and the expected inside it
  // whether the App could still be entered.
  std::optional<tl::expected<void, Error>> result;
  t.update([&](App& app) {
    app.spawn([&](AsyncApp& cx) -> Future<void> {
         co_await cx.background_executor().timer(std::chrono::milliseconds(10));
         result = cx.update([](App&) {});
       }).detach();
  });
  t.run_until_parked();
  // The task is waiting on its timer at this point. Its AsyncApp does not keep the App alive, so
  // the later update returns an error and its closure is not run.
  t.drop_app();
  t.advance_clock(std::chrono::milliseconds(10));
  ASSERT_TRUE(result.has_value());
  ASSERT_FALSE(result->has_value());
  EXPECT_EQ(result->error().message(), "app was released");
}

TEST(WeakAppTest, UpdateFlushesAndReadDoesNot) {
  TestApp t;
  auto e = t.update([](App& app) { return new_counter(app, 2); });
  int calls = 0;
  Subscription s = t.update([&](App& app) { return app.observe(e, [&](App&) { ++calls; }); });
  WeakApp weak = t.weak_app();
  ASSERT_TRUE(weak.update_entity(e, [](Counter&, Context<Counter>& cx) { cx.notify(); }).has_value());
  EXPECT_EQ(calls, 1);
  // Queued without a flush, so it is still pending during the read below. The empty update after
  // that delivers it and takes calls from 1 to 2.
  t.with_app([&](App& app) { app.notify(e.entity_id()); });
  auto n = weak.read_entity(e, [](const Counter& c, App&) { return c.n; });
  EXPECT_EQ(n.value(), 2);
  EXPECT_EQ(calls, 1) << "a read leaves queued effects queued";
  t.update([](App&) {});
  EXPECT_EQ(calls, 2);
}

// ---- quitting ----------------------------------------------------------------------------------

TEST(ShutdownTest, HungQuitFutureTimesOutAfterAbout100ms) {
  LogCapture logs;
  TestApp t;
  Instant start = t.dispatcher()->now();
  t.with_app([](App& app) {
    app.on_app_quit([](App&) -> Future<void> {
         // The waker is thrown away, so nothing can resume this future and shutdown can only end
         // by its timeout.
         auto never = suspend_with([](Waker) {});  // never woken
         co_await never;
       }).detach();
  });
  t.with_app([](App& app) { app.shutdown(); });
  // Measured on the test dispatcher's clock, the same one timers use. The upper bound of 150 ms
  // leaves room for the wait to overshoot a little but not to run for a second period.
  auto waited = t.dispatcher()->now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(100));
  EXPECT_LT(waited, std::chrono::milliseconds(150));
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_THAT(logs.lines[0], ::testing::HasSubstr("ERROR - timed out waiting on app shutdown"));
  // A timeout has to clear the quitting state as well, or later use of the foreground executor
  // would go on logging the spawn error.
  EXPECT_FALSE(t.with_app([](App& app) { return app.quitting(); }));
}

TEST(ShutdownTest, FinishedQuitFuturesLogNothingAndRunOnce) {
  LogCapture logs;
  TestApp t;
  int runs = 0;
  t.with_app([&](App& app) {
    app.on_app_quit([&](App&) -> Future<void> {
         ++runs;
         co_return;
       }).detach();
    app.shutdown();
    // The callback is detached, so nothing but the first shutdown can have removed it: a quit
    // callback is used up by the shutdown that runs it.
    app.shutdown();
  });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(logs.lines.empty());
}

TEST(ShutdownTest, SpawningWhileQuittingIsLoggedAndStillSpawns) {
  LogCapture logs;
  TestApp t;
  std::optional<Task<void>> spawned;
  t.with_app([&](App& app) {
    app.on_app_quit([&](App& app) -> Future<void> {
         // This lambda is a temporary that is gone once the outer callback returns, while its
         // coroutine can run later. It therefore captures nothing and takes what it needs as
         // parameters; the references stay valid because the App and spawned both outlive the
         // shutdown.
         return [](App& app, std::optional<Task<void>>& spawned) -> Future<void> {
           // Runs inside the blocking wait, while the App is quitting.
           spawned = app.spawn([](AsyncApp&) -> Future<void> { co_return; });
           co_return;
         }(app, spawned);
       }).detach();
    app.shutdown();
  });
  ASSERT_TRUE(spawned.has_value());
  ASSERT_EQ(logs.lines.size(), 1u);
  // The log line names the file that called spawn, so the message points at the caller and not at
  // the App's own source.
  EXPECT_THAT(logs.lines[0], ::testing::HasSubstr("app_test.cpp"));
  EXPECT_THAT(logs.lines[0], ::testing::HasSubstr("ERROR - Can't spawn on main thread after on_app_quit\n"));
  t.run_until_parked();
  Waker none;
  // The error is only a report: the task was still scheduled and finishes once the executor runs.
  EXPECT_TRUE(spawned->poll(none));
}

TEST(ShutdownTest, ReachingTheForegroundExecutorWhileQuittingIsLogged) {
  LogCapture logs;
  TestApp t;
  t.with_app([&](App& app) {
    // Asking for the executor is enough to log the error, even though nothing is spawned on it.
    app.on_app_quit([](App& app) -> Future<void> {
         (void)app.foreground_executor();
         co_return;
       }).detach();
    app.shutdown();
    (void)app.foreground_executor();  // no longer quitting: nothing logged
  });
  ASSERT_EQ(logs.lines.size(), 1u);
  EXPECT_THAT(logs.lines[0], ::testing::HasSubstr("Can't spawn on main thread after on_app_quit"));
}

TEST(ObserveTest, NewEntityObserversSeeEntitiesOfTheirTypeOnly) {
  TestApp t;
  std::vector<int> created;
  Subscription s = t.update([&](App& app) {
    return app.observe_new<Counter>([&](Entity<Counter> e, const std::optional<AnyWindowHandle>& window, App& app) {
      EXPECT_FALSE(window.has_value());
      // The observer runs at the flush, after the entity's constructor has returned and its lease
      // has ended, so the value can be read here.
      created.push_back(e.read(app).n);
    });
  });
  t.update([](App& app) {
    // The returned handles are dropped at once. The queued creation effects keep the entities
    // alive long enough for the observer to receive them.
    new_counter(app, 1);
    app.new_entity<Settings>([](Context<Settings>&) { return Settings{}; });
    new_counter(app, 2);
  });
  EXPECT_THAT(created, ElementsAre(1, 2));
}

TEST(ObserveTest, ObserveAllRegistersOneCopyPerId) {
  TestApp t;
  auto [a, b] = t.update([](App& app) { return std::pair(new_counter(app), new_counter(app)); });
  // Shared through a pointer because each id gets its own copy of the closure; a counter held by
  // value would be counted separately in every copy.
  auto calls = std::make_shared<int>(0);
  auto subs = t.update([&](App& app) {
    return app.observe_all({a.entity_id(), b.entity_id()}, [calls](App&) { ++*calls; });
  });
  EXPECT_EQ(subs.size(), 2u);
  t.update([&](App& app) {
    app.notify(a.entity_id());
    app.notify(b.entity_id());
  });
  EXPECT_EQ(*calls, 2);
  // Both subscriptions go at once, so the notify that follows must leave the total at 2.
  subs.clear();
  t.update([&](App& app) { app.notify(a.entity_id()); });
  EXPECT_EQ(*calls, 2);
}

TEST(WeakAppTest, ReadGlobalCopiesAndWeakEntityUpdateReportsRelease) {
  TestApp t;
  t.with_app([](App& app) { app.set_global(Settings{20}); });
  WeakApp weak = t.weak_app();
  EXPECT_EQ(weak.read_global<Settings>().value().size, 20);
  auto e = t.update([](App& app) { return new_counter(app); });
  WeakEntity<Counter> w = e.downgrade();
  ASSERT_TRUE(w.update(weak, [](Counter& c, Context<Counter>&) { c.n = 3; }).has_value());
  EXPECT_EQ(t.read(e).n, 3);
  e = Entity<Counter>();
  // An update with nothing to do still flushes, and that releases the entity whose last handle was
  // just dropped.
  t.update([](App&) {});
  auto gone = w.update(weak, [](Counter&, Context<Counter>&) { ADD_FAILURE() << "must not run"; });
  ASSERT_FALSE(gone.has_value());
  EXPECT_EQ(gone.error().message(), "entity was released");
  t.drop_app();
  // A released entity and a released App give different errors, so a caller can tell which of the
  // two is gone.
  EXPECT_EQ(weak.update([](App&) { return 1; }).error().message(), "app was released");
}

}  // namespace
}  // namespace zazi
