/*
 * Checks the tables that ActionManager builds from registrations: name order, alias lookup,
 * documentation, building by name, and the fatal messages for clashing names. Apart from the
 * static registration test, the managers get a hand-linked or null list, so their results do not
 * depend on what else the binary registers. The two actions registered by macro reach the manager
 * that is built without a list.
 */
#include "zazi/action/action.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string_view>

namespace zazi_test {
struct Quit : zazi::ActionBase<Quit> {};
struct Cancel : zazi::ActionBase<Cancel> {};
}  // namespace zazi_test
ZAZI_REGISTER_ACTION(zazi_test::Quit, "action_test::Quit");
ZAZI_REGISTER_ACTION(zazi_test::Cancel, "action_test::Cancel");

namespace zazi {
namespace {

using ::testing::ElementsAre;

// A hand-built registration list, newest first as registration builds it.
struct Registrations {
  std::vector<ActionRegistrationNode> nodes;
  // Linking waits for this call because push_back may reallocate and move the nodes: push them all
  // first, and keep this object alive while the list is in use. The bound is i + 1 < size()
  // because size() - 1 would wrap around for an empty vector.
  ActionRegistrationNode* head() {
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i].next = &nodes[i + 1];
    return nodes.empty() ? nullptr : &nodes[0];
  }
};

constexpr std::array<std::string_view, 2> kAliases = {"old::A1", "old::A2"};

// Attaches Quit's type and builder whatever the name, so entries differ by name alone.
ActionRegistration named(std::string_view name) {
  ActionRegistration r;
  r.name = name;
  r.build = &detail::build_default_action<zazi_test::Quit>;
  r.type = type_id<zazi_test::Quit>();
  return r;
}

TEST(ActionManagerTest, EmptyListYieldsEmptyTables) {
  ActionManager manager(nullptr);
  EXPECT_TRUE(manager.action_names().empty());
  EXPECT_FALSE(manager.build_action("action::Quit").has_value());
}

TEST(ActionManagerTest, AliasesPrecedeTheirNameAndResolveToIt) {
  Registrations regs;
  regs.nodes.push_back({+[] {
    ActionRegistration r = named("menu::Cancel");
    r.deprecated_aliases = kAliases;
    r.documentation = "Closes the menu";
    r.deprecation_message = "use menu::Cancel";
    return r;
  }});
  regs.nodes.push_back({+[] { return named("select::SelectNext"); }});
  ActionManager manager(regs.head());
  // List order is kept, not sorted, and an entry's aliases come just before its name.
  EXPECT_THAT(manager.action_names(), ElementsAre("old::A1", "old::A2", "menu::Cancel", "select::SelectNext"));
  EXPECT_EQ(manager.alias_target("old::A2"), "menu::Cancel");
  EXPECT_EQ(manager.documentation("menu::Cancel"), "Closes the menu");
  EXPECT_EQ(manager.deprecation_message("menu::Cancel"), "use menu::Cancel");
  EXPECT_FALSE(manager.documentation("select::SelectNext").has_value());
  auto built = manager.build_action("old::A1");
  ASSERT_TRUE(built.has_value());
  // Quit, not Cancel: named() gave menu::Cancel the builder of Quit.
  EXPECT_EQ((*built)->type(), type_id<zazi_test::Quit>());
}

TEST(ActionManagerTest, StaticRegistrationsAreBuiltIntoEveryManager) {
  ActionManager manager;
  EXPECT_EQ(manager.name_for_type(type_id<zazi_test::Quit>()), "action_test::Quit");
  auto cancel = manager.build_action("action_test::Cancel");
  ASSERT_TRUE(cancel.has_value());
  EXPECT_EQ((*cancel)->name(), "action_test::Cancel");
  EXPECT_TRUE((*cancel)->equals(zazi_test::Cancel{}));
  EXPECT_FALSE((*cancel)->equals(zazi_test::Quit{}));
}

TEST(ActionManagerDeathTest, NameClashesAreFatal) {
  EXPECT_DEATH(
      {
        Registrations regs;
        regs.nodes.push_back({+[] { return named("menu::Cancel"); }});
        regs.nodes.push_back({+[] { return named("menu::Cancel"); }});
        ActionManager manager(regs.head());
      },
      "Action with name `menu::Cancel` already registered \\(might be registered in "
      "`#\\[action\\(deprecated_aliases = \\[\\.\\.\\.\\]\\)\\]`\\.");
  // Here an alias of the second node meets the plain name of the first, so the message names both
  // the alias and the action declaring it.
  EXPECT_DEATH(
      {
        Registrations regs;
        regs.nodes.push_back({+[] { return named("old::A1"); }});
        regs.nodes.push_back({+[] {
          ActionRegistration r = named("menu::Cancel");
          r.deprecated_aliases = kAliases;
          return r;
        }});
        ActionManager manager(regs.head());
      },
      "Action with name `old::A1` already registered\\. `old::A1` is specified in "
      "`#\\[action\\(deprecated_aliases = \\[\\.\\.\\.\\]\\)\\]` for action `menu::Cancel`\\.");
}

}  // namespace
}  // namespace zazi
