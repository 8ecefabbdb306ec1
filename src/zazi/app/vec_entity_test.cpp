/*
 * Drives a list of entity handles through TestApp updates and compares the events its subscriber
 * recorded with the list's contents. The fixture creates the list and subscribes to it before a
 * test body runs. Events reach the recorder only once an update has ended, so the tests change the
 * list in one update and check the record after it. The death tests pin down the messages for an
 * index out of range and for a nested update.
 */
#include "zazi/app/vec_entity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/app/test_app.h"

namespace zazi_test {
struct Row {
  std::int64_t id = 0;
};
}  // namespace zazi_test
// The registered name deliberately differs from the C++ spelling; the debug form and the lease
// error below are matched against this one.
XSTD_TYPE_NAME(zazi_test::Row, "zazi_test::vec::Row");

namespace zazi {
namespace {

using zazi_test::Row;
using ::testing::ElementsAre;
using Event = VecEntityEvent<Row>;

// A list with a recorder of its events: "+<index>:<id>", "-<index>:<id>", "clear".
class VecEntityTest : public ::testing::Test {
 protected:
  VecEntityTest() {
    list = t.update([](App& app) { return VecEntity<Row>::create(app); });
    sub = t.update([this](App& app) {
      return app.subscribe(list.entity(), [this](const Event& e, App& app) {
        switch (e.kind) {
          case Event::Kind::Inserted:
            events.push_back(xstd::str("+", e.index, ":", e.entity.read(app).id));
            break;
          case Event::Kind::Removed:
            // The event carries its own handle, so the id can still be read although the row has
            // already left the list.
            events.push_back(xstd::str("-", e.index, ":", e.entity.read(app).id));
            break;
          case Event::Kind::Cleared:
            events.push_back("clear");
            break;
        }
      });
    });
  }
  Entity<Row> row(std::int64_t id) {
    return t.update([id](App& app) { return app.new_entity<Row>([id](Context<Row>&) { return Row{id}; }); });
  }
  std::vector<std::int64_t> ids() {
    return t.update([this](App& app) {
      std::vector<std::int64_t> out;
      for (const auto& e : list.read(app)) out.push_back(e.read(app).id);
      return out;
    });
  }
  // Each push runs in its own update, so its event has been delivered by the time the record is
  // wiped and a test sees only the events of its own steps. An empty list of values just wipes the
  // record.
  void fill(std::vector<std::int64_t> values) {
    for (auto v : values) {
      auto r = row(v);
      t.update([&](App& app) { list.push(app, r); });
    }
    events.clear();
  }

  TestApp t;
  VecEntity<Row> list;
  // Declared after the app and the list, so the subscription is destroyed before either of them.
  Subscription sub;
  std::vector<std::string> events;
};

TEST_F(VecEntityTest, PushAppendsAtTheOldLengthAndInsertFirstAtZero) {
  auto a = row(1), b = row(2), c = row(3), d = row(4);
  t.update([&](App& app) {
    list.push(app, a);
    list.push(app, b);
    list.push(app, c);
    EXPECT_TRUE(events.empty()) << "subscribers hear of changes only after the updates";
  });
  t.update([&](App& app) { list.insert_first(app, d); });
  EXPECT_THAT(events, ElementsAre("+0:1", "+1:2", "+2:3", "+0:4"));
  EXPECT_THAT(ids(), ElementsAre(4, 1, 2, 3));
}

TEST_F(VecEntityTest, PushHoldsOneCountInTheListAndOneInThePendingEvent) {
  auto a = row(1);
  // with_app leaves the event queued, which makes the third count visible: the local handle, the
  // list's and the event's.
  t.with_app([&](App& app) {
    list.push(app, a);
    EXPECT_EQ(AppTestAccess::entities(app).ref_counts()->count(a.entity_id()), 3u);
  });
  // An empty update is enough to deliver the queued event and drop its handle, taking the count
  // from 3 to 2.
  t.update([](App&) {});
  t.with_app([&](App& app) { EXPECT_EQ(AppTestAccess::entities(app).ref_counts()->count(a.entity_id()), 2u); });
}

TEST_F(VecEntityTest, RemoveClosesTheGapAndHandsTheItemToTheEvent) {
  fill({1, 2, 3});
  t.update([&](App& app) { list.remove(app, 1); });
  EXPECT_THAT(events, ElementsAre("-1:2"));
  EXPECT_THAT(ids(), ElementsAre(1, 3));
}

TEST_F(VecEntityTest, ClearAfterwardsPushStartsAtZero) {
  t.update([&](App& app) { list.clear(app); });
  fill({});
  auto a = row(1);
  t.update([&](App& app) {
    // The list is already empty here, yet clearing it still emits an event; the push that follows
    // sees length 0 and reports index 0.
    list.clear(app);
    list.push(app, a);
  });
  EXPECT_THAT(events, ElementsAre("clear", "+0:1"));
}

TEST_F(VecEntityTest, RemoveByIdRemovesEveryMatchSilentlyAndKeepsOrder) {
  struct Case {
    std::vector<std::int64_t> before;
    std::vector<std::int64_t> remove;
    std::vector<std::int64_t> after;
  };
  const Case cases[] = {
      {{1, 2, 3, 4, 5}, {1}, {2, 3, 4, 5}},
      {{1, 2, 3, 4, 5}, {5, 1}, {2, 3, 4}},
      {{7, 2, 7}, {7}, {2}},
      {{1, 2}, {9}, {1, 2}},
      {{1, 2}, {}, {1, 2}},
  };
  for (const Case& c : cases) {
    // The event of this clear is wiped by fill, so the check for no events covers the removal
    // alone.
    t.update([&](App& app) { list.clear(app); });
    fill(c.before);
    t.update([&](App& app) { list.remove_by_ids<std::int64_t>(app, c.remove); });
    EXPECT_EQ(ids(), c.after);
    EXPECT_TRUE(events.empty());
  }
  // The last case left 1 and 2 in the list, so this makes it 1, 2, 3 before the single-id form
  // takes 3 out again.
  fill({3});
  t.update([&](App& app) { list.remove_by_id(app, std::int64_t{3}); });
  EXPECT_THAT(ids(), ElementsAre(1, 2));
}

TEST_F(VecEntityTest, RemovedHandleIsReleasedWhenTheEventIsDone) {
  fill({1});
  // The handles made in fill are gone, so the list holds the only strong one; after the removal
  // the event holds it until delivery.
  WeakEntity<Row> weak = t.update([&](App& app) { return list.read(app)[0].downgrade(); });
  t.update([&](App& app) { list.remove(app, 0); });
  EXPECT_FALSE(weak.upgrade().has_value());
}

TEST_F(VecEntityTest, DebugFormNamesTheListType) {
  EXPECT_THAT(debug_string(list),
              ::testing::MatchesRegex("VecEntity \\{ entity: Entity \\{ entity_id: [0-9]+, type_name: "
                                      "\"std::vector<zazi::entity::Entity<zazi_test::vec::Row>>\" \\} \\}"));
}

using VecEntityDeathTest = VecEntityTest;

TEST_F(VecEntityDeathTest, RemovalPastTheEndIsFatal) {
  fill({1, 2, 3});
  // With three rows the valid indices are 0 to 2, so 3 is the first one refused.
  EXPECT_DEATH(t.update([&](App& app) { list.remove(app, 3); }), "removal index \\(is 3\\) should be < len \\(is 3\\)");
}

TEST_F(VecEntityDeathTest, UpdatingTheListFromItsOwnUpdateNamesTheListType) {
  EXPECT_DEATH(t.update([&](App& app) {
    list.entity().update(app, [&](EntityList<Row>&, Context<EntityList<Row>>& cx) { list.clear(cx); });
  }),
               "cannot lease std::vector<zazi::entity::Entity<zazi_test::vec::Row>> while it is already being updated");
}

}  // namespace
}  // namespace zazi
