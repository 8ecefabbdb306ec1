#pragma once
// A real, migrated store in a temporary folder, and small helpers to look into it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tovana_ai_chat/xdb/migrate.h"
#include "xdb/init.h"
#include "xdb/pool.h"
#include "xdb/test_support.h"
#include "xlog/log.h"
#include "xlog/test_capture.h"

namespace tovana_ai_chat::xdb::testing {

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void open() {
    auto p = ::xdb::open_database(path);
    ASSERT_TRUE(p) << p.error().message;
    pool = *p;
    auto c = pool->acquire();
    ASSERT_TRUE(c);
    auto m = migrate(c->get());
    ASSERT_TRUE(m) << m.error().message;
  }
  ::xdb::PooledConnection conn() { return std::move(*pool->acquire()); }
  std::int64_t i64(const std::string& sql) {
    auto c = conn();
    auto r = c->fetch_one_i64(sql);
    EXPECT_TRUE(r) << sql << ": " << (r ? "" : r.error().message);
    return r.value_or(-999);
  }
  // The storage class and value of one column as text, e.g. "integer:1", "null:", "text:x".
  std::string typed(const std::string& sql) {
    auto c = conn();
    auto rows = c->fetch_all("SELECT typeof(v) || ':' || coalesce(CAST(v AS TEXT), '') FROM (" + sql + ")");
    EXPECT_TRUE(rows && rows->size() == 1) << sql;
    if (!rows || rows->empty()) return "?";
    return std::get<std::string>(rows->front().at(0));
  }
  void exec(const std::string& sql) {
    auto c = conn();
    auto r = c->execute_script(sql);
    ASSERT_TRUE(r) << sql << ": " << r.error().message;
  }

  ::xdb::testing::TempDir dir;
  std::string path = dir.file("main.sqlite");
  std::shared_ptr<::xdb::Pool> pool;
};

// Captures debug records of the store's modules while alive.
class LogCapture : public xlog::testing::LogCapture {
 public:
  LogCapture() : xlog::testing::LogCapture("tovana_ai_chat::xdb=debug") {}
  // True when a debug record's message is exactly `message`.
  bool has(const std::string& message) const {
    for (const std::string& m : messages("DEBUG")) {
      if (m == message) return true;
    }
    return false;
  }
};

}  // namespace tovana_ai_chat::xdb::testing
