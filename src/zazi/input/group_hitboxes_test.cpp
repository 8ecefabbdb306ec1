/*
 * Walks one App through nested and separate group names and checks which id is on top after the
 * pushes and pops.
 */
#include "zazi/input/group_hitboxes.h"

#include <gtest/gtest.h>

#include "zazi/app/app.h"
#include "zazi/platform/test/test_platform.h"

namespace zazi {
namespace {

TEST(GroupHitboxes, TheNearestGroupOfANameWins) {
  auto cell = App::create(std::make_shared<TestPlatform>());
  auto app = cell->borrow_mut();
  EXPECT_EQ(group_hitboxes_get(*app, "row"), std::nullopt);
  group_hitboxes_push(*app, "row", 1);
  group_hitboxes_push(*app, "row", 2);
  group_hitboxes_push(*app, "card", 7);
  // The last push wins, and the push for card went to a stack of its own.
  EXPECT_EQ(group_hitboxes_get(*app, "row"), 2u);
  group_hitboxes_pop(*app, "row");
  EXPECT_EQ(group_hitboxes_get(*app, "row"), 1u);
  EXPECT_EQ(group_hitboxes_get(*app, "card"), 7u);
  group_hitboxes_pop(*app, "row");
  group_hitboxes_pop(*app, "row");  // empty: nothing happens
  EXPECT_EQ(group_hitboxes_get(*app, "row"), std::nullopt);
  EXPECT_EQ(app->pending_effect_count(), 0u);  // painting notifies no global observers
  // The call ends the process, so it runs in a child process whose error output must match the
  // pattern.
  EXPECT_DEATH(group_hitboxes_pop(*app, "never"), "never pushed: never");
}

}  // namespace
}  // namespace zazi
