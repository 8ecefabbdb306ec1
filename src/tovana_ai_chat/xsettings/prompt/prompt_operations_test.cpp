// The prompt operations against a real store in a temporary folder: the list changes only after
// the store did, in the way each operation promises.
#include <filesystem>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/prompt/read_prompts.h"
#include "tovana_ai_chat/xsettings/prompt/create_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/delete_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/update_prompt.h"
#include "xdb/connection.h"
#include "xlog/test_capture.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/test_temp_dir.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;
using Kind = zazi::VecEntityEvent<Prompt>::Kind;

// Fixture with a real database file, a test app and a list filled from the store. The list's
// notifications and events are recorded, so a test can check how it changed as well as what it
// holds.
class PromptOperations : public testing::Test {
 protected:
  void SetUp() override {
    db_path_ = dir_.path() / "main.sqlite";
    // The runtime and the database global must be in place before stored() is first called below,
    // since it runs its read through that global.
    t_.update([&](zazi::App& app) {
      xruntime::init(app);
      app.set_global(xdb::MainDb(db_path_));
      list_ = zazi::VecEntity<Prompt>::create(app);
    });
    // The list as the start-up fills it: every stored row, in store order.
    for (const xdb::PromptRecord& row : stored()) add(row.id, row.name, row.content);
    // Watching starts after the list is filled, so the fill is not counted.
    observed_ = t_.update([&](zazi::App& app) { return app.observe(list_.entity(), [this](zazi::App&) { ++notified_; }); });
    subscribed_ = t_.update([&](zazi::App& app) {
      return app.subscribe(list_.entity(), [this](const zazi::VecEntityEvent<Prompt>& e, zazi::App&) {
        events_.push_back({e.kind, e.index});
      });
    });
  }
  std::vector<xdb::PromptRecord> stored() {
    auto db = t_.with_app([](zazi::App& app) { return app.global<xdb::MainDb>(); });
    auto rows = xruntime::testing::block_on(db.run([](::xdb::Pool& pool) { return xdb::read_prompts(pool); }));
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. A failed
    // read is reported and gives an empty vector.
    EXPECT_TRUE(rows);
    return rows.value_or(std::vector<xdb::PromptRecord>{});
  }
  void sql(const std::string& script) {
    auto db = t_.with_app([](zazi::App& app) { return app.global<xdb::MainDb>(); });
    auto done = xruntime::testing::block_on(db.run([script](::xdb::Pool& pool) -> ::xdb::Result<void> {
      auto c = pool.acquire();
      if (!c) return tl::unexpected(c.error());
      return c->get().execute_script(script);
    }));
    // A failure here ends this helper only; the calling test goes on.
    ASSERT_TRUE(done) << done.error().message;
  }
  // Adds to the list and not to the store, which lets a test make a second entity with an id that
  // already exists.
  zazi::Entity<Prompt> add(std::int64_t id, std::string name, std::string content) {
    return t_.update([&](zazi::App& app) {
      auto p = app.new_entity<Prompt>([&](zazi::Context<Prompt>&) {
        return Prompt{id, xstd::SharedString(std::move(name)), xstd::SharedString(std::move(content))};
      });
      list_.push(app, p);
      return p;
    });
  }
  // The task's result, once the store half and the main-thread half have run.
  EngineResult<void> finish(zazi::Task<EngineResult<void>> task) {
    // The outer optional tells a task that has not finished from one that finished with an error.
    // It is shared because the spawned coroutine writes it while this function polls it.
    auto out = std::make_shared<std::optional<EngineResult<void>>>();
    t_.update([&](zazi::App& app) {
      app.spawn([task = std::move(task), out](zazi::WeakApp&) mutable -> zazi::Future<void> { *out = co_await task; })
          .detach();
    });
    // Keeps pumping the app because the store half must finish before the main-thread half can be
    // run.
    EXPECT_TRUE(xruntime::testing::pump_until(t_, [&] { return out->has_value(); }));
    // Lets work still queued on the app finish, so the counters are settled when the test reads
    // them.
    t_.run_until_parked();
    return out->value_or(tl::unexpected(EngineError("did not finish")));
  }
  // Copies the prompts out of their entities, so a list taken before an operation can be compared
  // with one taken after it.
  std::vector<Prompt> shown() {
    return t_.with_app([&](zazi::App& app) {
      std::vector<Prompt> out;
      for (const auto& p : list_.read(app)) out.push_back(p.read(app));
      return out;
    });
  }
  void reset_counts() {
    notified_ = 0;
    events_.clear();
  }

  // Members are destroyed in reverse order, so the folder is declared first to outlive the app
  // that uses the database inside it.
  xstd::testing::TempDir dir_{"prompt-ops"};
  fs::path db_path_;
  zazi::TestApp t_;
  zazi::VecEntity<Prompt> list_;
  zazi::Subscription observed_;
  zazi::Subscription subscribed_;
  int notified_ = 0;
  std::vector<std::pair<Kind, std::uint64_t>> events_;
};

// The store starts with 218 prompts, so the new row gets id 219 and the list grows to 219 entries.
TEST_F(PromptOperations, ACreatedPromptStandsFirstWithTheStoresId) {
  reset_counts();
  // The filter is a prefix of the target used by create_prompt, so both of its debug records are
  // captured.
  xlog::testing::LogCapture logs("tovana_ai_chat::xsettings=debug");
  auto done = finish(t_.update([&](zazi::App& app) {
    return create_prompt(app, xstd::SharedString(std::string()), xstd::SharedString(std::string()), list_);
  }));
  ASSERT_TRUE(done) << done.error().message();
  auto list = shown();
  ASSERT_EQ(list.size(), 219u);
  EXPECT_EQ(list.front(), (Prompt{219, xstd::SharedString(std::string()), xstd::SharedString(std::string())}));
  // The former first prompt moved down by one place. In the store the new row is last, so list
  // order and store order differ from here on.
  EXPECT_EQ(list[1].id, 1);
  EXPECT_EQ(stored().back(), (xdb::PromptRecord{219, "", ""}));
  EXPECT_EQ(events_, (std::vector<std::pair<Kind, std::uint64_t>>{{Kind::Inserted, 0}}));
  // One notification in total, although the operation both inserts into the list and notifies it.
  EXPECT_EQ(notified_, 1);
  EXPECT_EQ(logs.count("DEBUG - create_prompt"), 1u);
  EXPECT_EQ(logs.count("DEBUG - prompt_id=219"), 1u);
}

TEST_F(PromptOperations, AnUpdateChangesTheFirstEntityOfTheIdOnly) {
  // The list is in store order with ids from 1, so index 4 holds id 5.
  zazi::Entity<Prompt> first = t_.with_app([&](zazi::App& app) { return list_.read(app)[4]; });
  // The twin goes to the end of the list, behind the original, so a search from the front meets
  // the original first.
  zazi::Entity<Prompt> twin = add(5, "twin", "twin content");
  int prompt_notified = 0;
  auto watch = t_.update([&](zazi::App& app) { return app.observe(first, [&](zazi::App&) { ++prompt_notified; }); });
  reset_counts();
  auto done = finish(t_.update([&](zazi::App& app) {
    return update_prompt(app, 5, xstd::SharedString(std::string("New name")), xstd::SharedString(std::string("New")), list_);
  }));
  ASSERT_TRUE(done) << done.error().message();
  EXPECT_EQ(t_.read(first), (Prompt{5, xstd::SharedString(std::string("New name")), xstd::SharedString(std::string("New"))}));
  EXPECT_EQ(t_.read(twin).name.view(), "twin");
  EXPECT_EQ(shown()[4].id, 5);  // not moved
  EXPECT_EQ(stored()[4], (xdb::PromptRecord{5, "New name", "New"}));
  // Both the changed prompt and the list are notified, once each, and the list emits no event
  // because nothing was inserted.
  EXPECT_EQ(prompt_notified, 1);
  EXPECT_EQ(notified_, 1);
  EXPECT_TRUE(events_.empty());
}

TEST_F(PromptOperations, AnUpdateOfAnIdNotInTheListStillWritesTheStore) {
  // Index 0 is prompt 1. It leaves the list but stays in the store, so the update finds a row and
  // no entity.
  t_.update([&](zazi::App& app) { list_.remove(app, 0); });  // prompt 1 no longer shown
  auto before = shown();
  reset_counts();
  ASSERT_TRUE(finish(t_.update([&](zazi::App& app) {
    return update_prompt(app, 1, xstd::SharedString(std::string("a")), xstd::SharedString(std::string("b")), list_);
  })));
  EXPECT_EQ(stored().front(), (xdb::PromptRecord{1, "a", "b"}));
  EXPECT_EQ(shown(), before);
  // With no entity to change, the list is not notified either.
  EXPECT_EQ(notified_, 0);
}

TEST_F(PromptOperations, ADeleteRemovesEveryEntityOfTheIdAndKeepsTheOrder) {
  add(3, "twin", "");
  reset_counts();
  ASSERT_TRUE(finish(t_.update([&](zazi::App& app) { return delete_prompt(app, 3, list_); })));
  auto list = shown();
  // The list had 218 prompts plus the twin, 219 in all, and loses two. The store never had the
  // twin, so it goes from 218 to 217 by losing one row.
  ASSERT_EQ(list.size(), 217u);
  EXPECT_EQ(list[1].id, 2);
  // Id 4 follows id 2 directly: the gap closed without reordering. The twin stood at the end, so
  // the loop below is what shows that it went too.
  EXPECT_EQ(list[2].id, 4);
  for (const Prompt& p : list) EXPECT_NE(p.id, 3);
  EXPECT_EQ(stored().size(), 217u);
  EXPECT_EQ(notified_, 1);
  EXPECT_TRUE(events_.empty());
}

TEST_F(PromptOperations, AFailingStatementLeavesListAndTableAsTheyWere) {
  // Each trigger aborts its kind of statement before a row changes, so the three operations fail
  // inside the database with a known message. Reads are unaffected, so stored() still works.
  sql("CREATE TRIGGER no_insert BEFORE INSERT ON prompts BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
      "CREATE TRIGGER no_update BEFORE UPDATE ON prompts BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;"
      "CREATE TRIGGER no_delete BEFORE DELETE ON prompts BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;");
  auto list_before = shown();
  auto table_before = stored();
  reset_counts();
  auto name = xstd::SharedString(std::string("n"));
  auto content = xstd::SharedString(std::string("c"));
  auto created = finish(t_.update([&](zazi::App& app) { return create_prompt(app, name, content, list_); }));
  auto updated = finish(t_.update([&](zazi::App& app) { return update_prompt(app, 2, name, content, list_); }));
  auto deleted = finish(t_.update([&](zazi::App& app) { return delete_prompt(app, 2, list_); }));
  for (const auto* r : {&created, &updated, &deleted}) {
    ASSERT_FALSE(*r);
    // The database's own message must survive the conversion to an engine error; other text may
    // surround it.
    EXPECT_NE(r->error().message().find("disk I/O error"), std::string::npos) << r->error().message();
  }
  EXPECT_EQ(shown(), list_before);
  EXPECT_EQ(stored(), table_before);
  // A failed store half ends the task before the apply half, so three failures leave the counter
  // at zero.
  EXPECT_EQ(notified_, 0);
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace tovana_ai_chat
