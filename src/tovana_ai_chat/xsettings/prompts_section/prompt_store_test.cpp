/*
 * Runs a real PromptStore over a list of eight prompts in a test app. One test sets search texts
 * and compares the ids shown, order included; the other changes the list under a fixed search and
 * checks when the rows move. Both go through the store's own entry points and read the rows back
 * from the entity, so filtering, notification and copying are covered together.
 */
#include "tovana_ai_chat/xsettings/prompts_section/prompt_store.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

class PromptSearch : public testing::Test {
 protected:
  void SetUp() override {
    list_ = t_.update([](zazi::App& app) { return zazi::VecEntity<Prompt>::create(app); });
    int id = 1;
    // These take the ids 1 to 6, with 5 for the unnamed prompt; the Poet then gets 7 and the
    // second Storyteller 8. The expected lists below depend on this numbering.
    for (const char* name : {"Travel Guide", "Storyteller", "Linux Terminal", "Tea Taster", "", "travel agent"}) {
      add(id++, name, std::string("content of ") + name);
    }
    add(id++, "Poet", "write like a Linux Terminal would");
    add(id, "Storyteller", "a second one of the same name");
    // Made after the list is filled, so the first rows come from the constructor's own computation
    // and not from a notification.
    store_ = t_.update([&](zazi::App& app) { return new_prompt_store(app, list_); });
  }
  void add(std::int64_t id, std::string name, std::string content) {
    t_.update([&](zazi::App& app) {
      list_.push(app, app.new_entity<Prompt>([&](auto&) {
        return Prompt{id, xstd::SharedString(std::move(name)), xstd::SharedString(std::move(content))};
      }));
    });
  }
  // The rows are rebuilt inside the update that sets the text, so they can be read directly
  // afterwards.
  std::vector<std::int64_t> shown(const std::string& search) {
    t_.update([&](zazi::App& app) { set_prompt_store_search(app, store_, search); });
    return ids();
  }
  std::vector<std::int64_t> ids() {
    std::vector<std::int64_t> out;
    for (const PromptRow& r : t_.read(store_, [](const PromptStore& s) { return s.rows; })) out.push_back(r.id);
    return out;
  }

  zazi::TestApp t_;
  zazi::VecEntity<Prompt> list_;
  zazi::Entity<PromptStore> store_;
};

TEST_F(PromptSearch, NamesOnlySmartCaseStable) {
  struct Case {
    const char* search;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"", {1, 2, 3, 4, 5, 6, 7, 8}},        // list order, the unnamed prompt too
      {"trm", {3}},                          // in order, not adjacent
      {"mrt", {}},                           // the same letters in another order
      {"Linux", {3}},                        // not the Poet, whose content holds it
      {"content", {}},                       // contents are not searched
      {"story", {2, 8}},                     // equal scores keep the list's order
      {"travel", {1, 6}},                    // case ignored (the exact case may score higher)
      {"Travel", {1}},                       // an upper-case letter makes case matter
      {"TRAVEL", {}},
      {"zzz", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    auto got = shown(c.search);
    // Sorted because the two names may score differently: this case fixes which prompts are kept,
    // while the others also fix their order.
    if (std::string_view(c.search) == "travel") std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.ids);
  }
}

TEST_F(PromptSearch, TheRowsFollowTheListWhileTheSearchStaysAsTyped) {
  shown("te");
  auto before = ids();
  int notified = 0;
  auto watch = t_.update([&](zazi::App& app) { return app.observe(store_, [&](zazi::App&) { ++notified; }); });
  t_.update([&](zazi::App& app) {
    // "Tester" holds "te", so it passes the search already set and must add exactly one row.
    auto p = app.new_entity<Prompt>([](auto&) { return Prompt{9, xstd::SharedString(std::string("Tester")), {}}; });
    list_.insert_first(app, p);
  });
  EXPECT_EQ(ids(), before);  // an insert event alone changes nothing: only a notification does
  t_.update([&](zazi::App& app) { app.notify(list_.entity().entity_id()); });
  auto after = ids();
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_NE(std::find(after.begin(), after.end(), 9), after.end());
  // Counted over both updates: the insert adds nothing, and the list's notification leads to a
  // single recompute with its single notify.
  EXPECT_EQ(notified, 1);

  auto rows = t_.read(store_, [](const PromptStore& s) { return s.rows; });
  auto tester = std::find_if(rows.begin(), rows.end(), [](const PromptRow& r) { return r.id == 9; });
  EXPECT_EQ(*tester, (PromptRow{9, "Tester", ""}));
}

}  // namespace
}  // namespace tovana_ai_chat
