// A writer killed with SIGKILL at an arbitrary moment must leave a store that opens, passes the
// integrity check and holds every row whose commit returned, and none of an unfinished transaction.
#include <gtest/gtest.h>
#include <signal.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/message/update_message_content.h"
#include "tovana_ai_chat/xdb/migrate.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "xdb/init.h"
#include "xdb/test_support.h"

namespace tovana_ai_chat::xdb {
namespace {

using namespace std::chrono_literals;

// One line per committed change: "<id> <content>\n", written only after the commit returned.
void report(int fd, std::int64_t id, const std::string& content) {
  // The parent splits at newlines and then at the first space, so content may hold spaces but no
  // newline.
  std::string line = std::to_string(id) + " " + content + "\n";
  const char* p = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    // The child leaves with _exit throughout, so it never runs the exit handlers inherited from
    // the test process. Code 2 stands for opening the store, 3 for the pipe and 4 for a database
    // step.
    if (n <= 0) _exit(3);
    p += n;
    left -= static_cast<std::size_t>(n);
  }
}

// The child: inserts messages, grows one of them, and every tenth round commits a batch in one
// transaction; it never stops by itself.
[[noreturn]] void writer(const std::string& path, std::int64_t thread, int fd, bool hold_open_transaction) {
  // Opened after the fork, because an SQLite connection must not be carried into a child process.
  auto pool = ::xdb::open_database(path);
  if (!pool) _exit(2);
  auto conn = (*pool)->acquire();
  if (!conn) _exit(2);
  ::xdb::Connection& c = conn->get();
  // Kept without its closing quote, which is added only when writing. Round 0 stores "x" and round
  // 1 stores "xxx", so each version minus its last quote is a prefix of the next; verify depends
  // on that.
  std::string growing = "\"";
  std::int64_t growing_id = -1;
  for (std::int64_t round = 0;; ++round) {
    if (hold_open_transaction && round == 50) {
      if (!c.execute("BEGIN IMMEDIATE")) _exit(4);
      // Id -1 marks the open transaction and isn't a row. No line follows it, as nothing after
      // this point commits.
      report(fd, -1, "begun");
      for (;;) {
        if (!create_message(c, thread, MessageRole::User, "\"uncommitted\"")) _exit(4);
      }
    }
    const std::string content = "\"m" + std::to_string(round) + "\"";
    if (round % 10 == 9) {
      if (!c.execute("BEGIN")) _exit(4);
      std::vector<std::pair<std::int64_t, std::string>> batch;
      for (int k = 0; k < 5; ++k) {
        std::string text = "\"b" + std::to_string(round) + "." + std::to_string(k) + "\"";
        auto id = create_message(c, thread, MessageRole::Assistant, text);
        if (!id) _exit(4);
        batch.emplace_back(*id, text);
      }
      if (!c.execute("COMMIT")) _exit(4);
      // Reported only after COMMIT: a kill before it leaves rows the parent never heard of, so it
      // doesn't expect them.
      for (auto& [id, text] : batch) report(fd, id, text);
      continue;
    }
    auto id = create_message(c, thread, MessageRole::User, content);
    if (!id) _exit(4);
    report(fd, *id, content);
    // Created once, in round 0, with no content. Its id is first reported after the update below
    // has given it some.
    if (growing_id < 0) {
      auto g = create_message(c, thread, MessageRole::Assistant, std::nullopt);
      if (!g) _exit(4);
      growing_id = *g;
    }
    growing.append(std::string(static_cast<std::size_t>(round % 7 + 1), 'x'));
    if (!update_message_content(c, growing_id, growing + "\"")) _exit(4);
    report(fd, growing_id, growing + "\"");
  }
}

struct WriterRun {
  std::map<std::int64_t, std::string> committed;
  bool began = false;
};

// Forks the writer, collects its reports and kills it after lines_wanted lines, or 200 ms after it
// reports an open transaction.
WriterRun crash_writer(const std::string& path, std::int64_t thread, bool hold_open_transaction, std::size_t lines_wanted) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  std::fflush(nullptr);
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    writer(path, thread, fds[1], hold_open_transaction);
  }
  ::close(fds[1]);
  // The parent has closed its copy of the write end; otherwise read would never see the end of the
  // pipe after the child's death.
  WriterRun run;
  std::string buffer;
  std::size_t lines = 0;
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  char chunk[4096];
  bool killed = false;
  // The maximum time means "not set"; only the -1 marker replaces it.
  auto settle_until = std::chrono::steady_clock::time_point::max();
  while (std::chrono::steady_clock::now() < deadline) {
    if (!killed && (lines >= lines_wanted || std::chrono::steady_clock::now() >= settle_until)) {
      ::kill(child, SIGKILL);  // in the middle of whatever it is doing
      // The loop goes on after the kill, because lines still in the pipe stand for commits that
      // had returned and must be checked too.
      killed = true;
    }
    pollfd pfd{fds[0], POLLIN, 0};
    // The 20 ms limit is needed since the child falls silent after the marker; a blocking read
    // would never get back to the kill check.
    if (::poll(&pfd, 1, 20) == 0) continue;  // nothing yet: look at the clock again
    ssize_t n = ::read(fds[0], chunk, sizeof chunk);
    if (n <= 0) break;  // the child is gone and the pipe drained
    buffer.append(chunk, static_cast<std::size_t>(n));
    std::size_t nl;
    // A read can end inside a line, so the rest waits in the buffer. A last line cut off by the
    // kill is never parsed.
    while ((nl = buffer.find('\n')) != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      auto space = line.find(' ');
      const std::int64_t id = std::stoll(line.substr(0, space));
      if (id == -1) {
        run.began = true;
        settle_until = std::chrono::steady_clock::now() + 200ms;  // let it write uncommitted rows
      } else {
        run.committed[id] = line.substr(space + 1);  // the latest committed content of each row
        ++lines;
      }
    }
  }
  if (!killed) ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(fds[0]);
  // A child that left through _exit fails here; on Linux, exit code 4 prints as status 1024.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child ended by itself: " << status;
  return run;
}

class StoreCrash : public ::testing::Test {
 protected:
  // The pool and connection are local, so they are closed before any test forks.
  void SetUp() override {
    auto pool = *::xdb::open_database(path);
    auto c = std::move(*pool->acquire());
    ASSERT_TRUE(migrate(c.get()));
    auto conversation = *create_conversation(c.get(), "open-ai", false);
    thread = *create_thread(c.get(), conversation, ThreadSettings{});
  }
  void verify(const WriterRun& run, bool expect_uncommitted_absent) {
    auto pool = ::xdb::open_database(path);
    ASSERT_TRUE(pool);
    auto c = std::move(*(*pool)->acquire());
    auto check = c->fetch_all("PRAGMA integrity_check");
    ASSERT_TRUE(check);
    // SQLite answers with the single row "ok" for a sound database and with descriptions of the
    // problems otherwise.
    ASSERT_EQ(check->size(), 1u);
    EXPECT_EQ(check->front().at(0), ::xdb::Value{std::string("ok")});
    auto migrated = migrate(c.get());  // the next start opens it normally
    EXPECT_TRUE(migrated) << (migrated ? "" : migrated.error().message);
    for (const auto& [id, content] : run.committed) {
      const ::xdb::Value p[] = {::xdb::int_value(id)};
      auto rows = c->fetch_all("SELECT content FROM messages WHERE id = ?", p);
      ASSERT_TRUE(rows);
      ASSERT_EQ(rows->size(), 1u) << "committed message " << id << " is missing";
      // The row may hold a newer write whose report the kill cut off, never an older one.
      const auto& stored = std::get<std::string>(rows->front().at(0));
      // For a reported "xxx" and a stored "xxxxxx", the sizes are 5 and 8 and the first 4
      // characters agree, so the newer write passes. A lost update would leave a shorter text and
      // fail.
      EXPECT_GE(stored.size(), content.size()) << id;
      EXPECT_EQ(stored.substr(0, content.size() - 1), content.substr(0, content.size() - 1)) << id;
    }
    if (expect_uncommitted_absent) {
      EXPECT_EQ(c->fetch_one_i64("SELECT count(*) FROM messages WHERE content = '\"uncommitted\"'").value(), 0);
    }
  }
  ::xdb::testing::TempDir dir;
  std::string path = dir.file("main.sqlite");
  std::int64_t thread = 0;
};

TEST_F(StoreCrash, EveryCommittedRowSurvivesAKilledWriter) {
  // The rounds share one store, so the second and third writers start from what a killed one left.
  // The kills come after 200, 350 and 500 lines.
  for (std::size_t round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    WriterRun run = crash_writer(path, thread, false, 200 + 150 * round);
    // Lines outnumber rows because the growing row is reported again and again. Ten rounds give 9
    // * 2 + 5 = 23 lines for 14 new rows, so 200 lines cover about 121 rows.
    EXPECT_GE(run.committed.size(), 100u);
    verify(run, false);
  }
}

TEST_F(StoreCrash, AKilledTransactionLeavesNothingBehind) {
  // Converted to size_t, -1 is the largest value, so the line count never triggers the kill and
  // the marker's delay does.
  WriterRun run = crash_writer(path, thread, true, static_cast<std::size_t>(-1));
  EXPECT_TRUE(run.began);
  verify(run, true);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
