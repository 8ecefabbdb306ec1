/*
 * Tests the configuration record at three levels: its text form in memory, the file on disk, and
 * the entity an App builds from that file at start. The format tests touch no folder. The others
 * run on the ConfigHome fixture, which must redirect XDG_CONFIG_HOME before a path is computed and
 * puts it back afterwards. Two shared expectations serve both groups: a record with every field
 * set and the text of one with none. read_app_config_state hands a failure to its caller, while
 * the start path turns a missing or rejected file into an all-absent record, so the tests check
 * both routes.
 */
#include "tovana_ai_chat/app_config_state/app_config_state.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;
using geometry::Pixels;

// Compared byte for byte with the serializer's output, so key order and the lack of spaces matter.
// A new field in the record has to be added here at the place where it is written.
constexpr const char* kAllNull =
    R"({"ai_chat_window_display_id":null,"ai_chat_window_bounds":null,"ai_chat_sidebar_width":null,)"
    R"("settings_window_bounds":null,"settings_window_display_id":null,"app_theme_mode":null,)"
    R"("light_syntax_theme_name":null,"dark_syntax_theme_name":null,"ollama_api_base":null,)"
    R"("lm_studio_api_base":null})";

// A file that cannot be opened gives an empty string, not an error, so a comparison with non-empty
// text also proves that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// An ofstream does not create folders, hence the first step. The stream is a temporary, closed at
// the end of its statement, so the bytes are in the file when this returns.
void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// XDG_CONFIG_HOME pointed at a fresh folder for the length of a test.
class ConfigHome : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/app-config-XXXXXX";
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and root_ can
    // be taken from it only after the call. A failed assertion here keeps the test body from
    // running.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Copied into a string before setenv runs, because changing the environment may invalidate the
    // pointer getenv returned.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    if (old) old_ = old;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (old_) {
      ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    std::error_code ec;
    // One test leaves this folder without write permission, and an ordinary user could not delete
    // the entries in it. The error code absorbs the case where the folder was never made.
    fs::permissions(root_ / std::string(kAppIdentifier), fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path config_file() const { return root_ / std::string(kAppIdentifier) / std::string(kAppConfigFileName); }

  fs::path root_;
  // Empty optional means the variable was not set at all, which TearDown restores with unsetenv; a
  // variable set to an empty string is kept as a value.
  std::optional<std::string> old_;
};

// Values picked to strain the format: the largest 32-bit display id, a fraction, a negative
// coordinate, a name with quotes to escape, and two different window states. The floats are exact
// in binary, so equality after a round trip needs no tolerance.
AppConfigState full_record() {
  AppConfigState s;
  s.ai_chat_window_display_id = zazi::DisplayId{2};
  s.ai_chat_window_bounds = zazi::WindowBounds::windowed({{Pixels(510.0f), Pixels(252.0f)}, {Pixels(900.0f), Pixels(576.0f)}});
  s.ai_chat_sidebar_width = Pixels(280.0f);
  s.settings_window_bounds = zazi::WindowBounds::maximized({{Pixels(0.5f), Pixels(-10.0f)}, {Pixels(640.0f), Pixels(480.0f)}});
  s.settings_window_display_id = zazi::DisplayId{4294967295u};
  s.app_theme_mode = AppThemeMode::Dark;
  s.light_syntax_theme_name = xstd::SharedString("Github Light");
  s.dark_syntax_theme_name = xstd::SharedString("One \"Dark\"");
  s.ollama_api_base = xstd::SharedString("http://localhost:11434");
  s.lm_studio_api_base = xstd::SharedString("http://127.0.0.1:1234/");
  return s;
}

TEST(AppConfigStateFormat, AllAbsentWritesEveryKeyInOrderAsNull) {
  EXPECT_EQ(serialize_app_config_state(AppConfigState{}), kAllNull);
}

TEST(AppConfigStateFormat, FullRecordWritesCompactWithFloatsDotZeroAndReadsBack) {
  AppConfigState s = full_record();
  std::string text = serialize_app_config_state(s);
  // Pixel values keep a decimal part even when whole (510.0), while display ids are plain integers
  // (2). The theme is written in capitals, as the reader accepts no other case.
  EXPECT_EQ(text,
            R"({"ai_chat_window_display_id":2,)"
            R"("ai_chat_window_bounds":{"type":"windowed","origin":{"x":510.0,"y":252.0},"size":{"width":900.0,"height":576.0}},)"
            R"("ai_chat_sidebar_width":280.0,)"
            R"("settings_window_bounds":{"type":"maximized","origin":{"x":0.5,"y":-10.0},"size":{"width":640.0,"height":480.0}},)"
            R"("settings_window_display_id":4294967295,"app_theme_mode":"DARK",)"
            R"("light_syntax_theme_name":"Github Light","dark_syntax_theme_name":"One \"Dark\"",)"
            R"("ollama_api_base":"http://localhost:11434","lm_studio_api_base":"http://127.0.0.1:1234/"})");
  auto back = parse_app_config_state(text);
  ASSERT_TRUE(back.has_value()) << back.error().message();
  EXPECT_EQ(*back, s);
}

TEST(AppConfigStateFormat, NonFiniteWidthIsWrittenAsNull) {
  AppConfigState s;
  // JSON has no notation for infinity. Written as null, the width reads back as absent instead of
  // making the whole file unreadable.
  s.ai_chat_sidebar_width = Pixels(std::numeric_limits<float>::infinity());
  EXPECT_THAT(serialize_app_config_state(s), testing::HasSubstr(R"("ai_chat_sidebar_width":null,)"));
}

TEST(AppConfigStateFormat, ReadsWhatTheRulesAllow) {
  struct Case {
    const char* name;
    const char* json;
    AppConfigState expected;
  };
  AppConfigState theme;
  theme.app_theme_mode = AppThemeMode::System;
  AppConfigState width;
  width.ai_chat_sidebar_width = Pixels(300.5f);
  AppConfigState base;
  base.lm_studio_api_base = xstd::SharedString("http://x");
  // In the last case the wrongly cased App_Theme_Mode counts as an unknown key. Keys match by
  // exact case, so its invalid value "nope" is never checked against the theme names.
  const Case cases[] = {
      {"empty object", "{}", {}},
      {"all null", kAllNull, {}},
      {"white space around", " \n\t{ \"app_theme_mode\" : \"SYSTEM\" }\r\n ", theme},
      {"integer width", R"({"ai_chat_sidebar_width":300.5})", width},
      {"unknown keys ignored", R"({"zoom":3,"lm_studio_api_base":"http://x","App_Theme_Mode":"nope"})", base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = parse_app_config_state(c.json);
    // The assertion has to come before the dereference below; it also ends the whole test, so
    // cases after a failing one do not run.
    ASSERT_TRUE(s.has_value()) << s.error().message();
    EXPECT_EQ(*s, c.expected);
  }
}

TEST(AppConfigStateFormat, AnyFaultMakesTheWholeFileUnreadable) {
  // A valid entry placed ahead of the fault in most cases, so a parser that returned what it had
  // understood so far would fail here. Reading is all or nothing.
  const std::string good_bounds =
      R"("ai_chat_window_bounds":{"type":"windowed","origin":{"x":1,"y":2},"size":{"width":3,"height":4}})";
  // The id limits are tight: 4294967296 is refused, while 4294967295 passes in the full record. A
  // repeated key is refused even when both values are equal, as with good_bounds twice, and text
  // after the closing brace is a fault unless it is white space.
  const std::string cases[] = {
      "{" + good_bounds + R"(,"app_theme_mode":"dark"})",
      "{" + good_bounds + R"(,"app_theme_mode":"Dark"})",
      "{" + good_bounds + R"(,"app_theme_mode":{"DARK":null}})",
      "{" + good_bounds + R"(,"app_theme_mode":1})",
      "{" + good_bounds + R"(,"lm_studio_api_base":"a","lm_studio_api_base":"b"})",
      "{" + good_bounds + "," + good_bounds + "}",
      "{" + good_bounds + R"(,"ai_chat_window_display_id":-1})",
      "{" + good_bounds + R"(,"ai_chat_window_display_id":1.5})",
      "{" + good_bounds + R"(,"ai_chat_window_display_id":4294967296})",
      "{" + good_bounds + R"(,"settings_window_display_id":"1"})",
      "{" + good_bounds + R"(,"ai_chat_sidebar_width":"280"})",
      "{" + good_bounds + R"(,"ollama_api_base":11434})",
      R"({"ai_chat_window_bounds":{"type":"minimized","origin":{"x":1,"y":2},"size":{"width":3,"height":4}}})",
      R"({"ai_chat_window_bounds":{"origin":{"x":1,"y":2},"size":{"width":3,"height":4}}})",
      R"({"ai_chat_window_bounds":{"type":"windowed","origin":{"x":1,"y":2}}})",
      R"({"ai_chat_window_bounds":{"type":"windowed","origin":{"x":1,"x":2,"y":3},"size":{"width":3,"height":4}}})",
      "{" + good_bounds + "} x",
      "{" + good_bounds + "}{}",
      "[]",
      "null",
      "",
      "{" + good_bounds,
  };
  for (const std::string& json : cases) {
    SCOPED_TRACE(json);
    EXPECT_FALSE(parse_app_config_state(json).has_value());
  }
}

TEST(AppConfigStateFormat, DebugForm) {
  EXPECT_EQ(debug_string(AppConfigState{}),
            "AppConfigState { ai_chat_window_display_id: None, ai_chat_window_bounds: None, ai_chat_sidebar_width: "
            "None, settings_window_bounds: None, settings_window_display_id: None, app_theme_mode: None, "
            "light_syntax_theme_name: None, dark_syntax_theme_name: None, ollama_api_base: None, "
            "lm_studio_api_base: None }");
  // The debug form differs from the file: whole pixels have no decimals (510 px, not 510.0) and
  // the theme appears as Dark, not DARK.
  EXPECT_EQ(debug_string(full_record()),
            "AppConfigState { ai_chat_window_display_id: Some(DisplayId(2)), ai_chat_window_bounds: "
            "Some(Windowed(Bounds { origin: Point { x: 510 px, y: 252 px }, size: Size { 900 px \u00d7 576 px } })), "
            "ai_chat_sidebar_width: Some(280 px), settings_window_bounds: Some(Maximized(Bounds { origin: Point { "
            "x: 0.5 px, y: -10 px }, size: Size { 640 px \u00d7 480 px } })), settings_window_display_id: "
            "Some(DisplayId(4294967295)), app_theme_mode: Some(Dark), light_syntax_theme_name: Some(\"Github "
            "Light\"), dark_syntax_theme_name: Some(\"One \\\"Dark\\\"\"), ollama_api_base: "
            "Some(\"http://localhost:11434\"), lm_studio_api_base: Some(\"http://127.0.0.1:1234/\") }");
}

TEST_F(ConfigHome, MissingFileGivesAllAbsentAndTheEntityDefaults) {
  // The same missing file is a failure to the direct reader and a plain default to the entity.
  // Building the entity must not create the file either, which the last check covers.
  EXPECT_FALSE(read_app_config_state(kAppIdentifier).has_value());
  zazi::TestApp t;
  auto entity = t.update([](zazi::App& app) { return new_app_config_state_entity(app); });
  EXPECT_EQ(t.read(entity), AppConfigState{});
  EXPECT_FALSE(fs::exists(config_file()));
}

TEST_F(ConfigHome, PathFollowsTheConfigHome) {
  // Spelled out as literals, unlike config_file(), which is built from the constants. A change to
  // either constant passes the other tests but fails here, since it would move the place where
  // existing files are looked for.
  EXPECT_EQ(app_config_state_path(kAppIdentifier), root_ / "tovana-ai-chat" / "app_config.json");
}

TEST_F(ConfigHome, UnreadableFileGivesTheAllAbsentEntity) {
  write_file(config_file(), R"({"app_theme_mode":"DARK","app_theme_mode":"LIGHT"})");
  zazi::TestApp t;
  auto entity = t.update([](zazi::App& app) { return new_app_config_state_entity(app); });
  EXPECT_EQ(t.read(entity), AppConfigState{});
}

TEST_F(ConfigHome, FirstWriteCreatesTheFolderAndTheEntityReadsItBack) {
  // Proves the precondition: nothing but the write itself can have made the folder that the next
  // checks rely on.
  ASSERT_FALSE(fs::exists(config_file().parent_path()));
  ASSERT_TRUE(write_app_config_state(kAppIdentifier, AppConfigState{}).has_value());
  EXPECT_EQ(read_file(config_file()), kAllNull);

  // The second write goes over an existing file, so this covers replacement as well as creation.
  AppConfigState s = full_record();
  ASSERT_TRUE(write_app_config_state(kAppIdentifier, s).has_value());
  zazi::TestApp t;
  auto entity = t.update([](zazi::App& app) { return new_app_config_state_entity(app); });
  EXPECT_EQ(t.read(entity), s);
  // Nothing but the file itself is left in the folder.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(config_file().parent_path())) names.push_back(e.path().filename());
  EXPECT_THAT(names, testing::ElementsAre("app_config.json"));
}

TEST_F(ConfigHome, UnknownKeysAreDroppedAndSettingsWindowEntriesSurviveARewrite) {
  write_file(config_file(),
             R"({"extra":true,"settings_window_display_id":7,)"
             R"("settings_window_bounds":{"type":"fullscreen","origin":{"x":1,"y":2},"size":{"width":3,"height":4}}})");
  // Read, change one field, write: the cycle a running app performs. What the record cannot hold
  // is lost in it, and what it holds but nobody touched must come through.
  auto s = read_app_config_state(kAppIdentifier);
  ASSERT_TRUE(s.has_value()) << s.error().message();
  s->lm_studio_api_base = xstd::SharedString("http://127.0.0.1:1234");
  ASSERT_TRUE(write_app_config_state(kAppIdentifier, *s).has_value());
  std::string text = read_file(config_file());
  EXPECT_THAT(text, testing::Not(testing::HasSubstr("extra")));
  // The input had the display id before the bounds and integers for the coordinates. The output
  // has the fixed key order and 1.0 for 1, so the text is rebuilt from the record, not patched.
  EXPECT_THAT(text, testing::HasSubstr(
                        R"("settings_window_bounds":{"type":"fullscreen","origin":{"x":1.0,"y":2.0},"size":{"width":3.0,"height":4.0}},"settings_window_display_id":7,)"));
}

// Runs `f` as an unprivileged user when the test runs as root (root ignores folder permissions);
// returns f's result.
template <class F>
bool run_unprivileged(F f) {
  // An ordinary user is already bound by folder permissions, so no second process is needed.
  if (::geteuid() != 0) return f();
  // The child works on a copy of this process's memory. Assertions that fail in it would not be
  // counted by the parent, so f has to report through its return value.
  pid_t pid = ::fork();
  if (pid == 0) {
    // The group goes first: once the user id is given up, the process no longer has the right to
    // change its group. Exit code 2 reads as false below, so a failed switch cannot pass as
    // success. _exit skips the exit handlers and buffers inherited from the parent.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    ::_exit(f() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child ended by a signal counts as false too, not only one that returned false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(ConfigHome, WriteIntoReadOnlyFolderFailsCleanlyAndKeepsTheOldFile) {
  AppConfigState old_record;
  old_record.app_theme_mode = AppThemeMode::Light;
  ASSERT_TRUE(write_app_config_state(kAppIdentifier, old_record).has_value());
  const std::string old_text = read_file(config_file());
  // mkdtemp makes the root accessible to its owner alone. The added execute bits let the
  // unprivileged child pass through it, so that the refusal comes from the inner folder and not
  // from the path to it.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  // Read and execute for everyone, write for no one: the old file stays readable, but no entry can
  // be created or renamed in the folder.
  fs::permissions(config_file().parent_path(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                                   fs::perms::group_exec | fs::perms::others_read |
                                                   fs::perms::others_exec);

  // Both conditions are folded into one bool because only an exit code gets back from the child.
  bool failed_cleanly = run_unprivileged([&] {
    auto written = write_app_config_state(kAppIdentifier, full_record());
    return !written.has_value() && written.error().message().find("Permission denied") != std::string::npos;
  });
  EXPECT_TRUE(failed_cleanly);
  EXPECT_EQ(read_file(config_file()), old_text);
  // A count of one means the old file is alone, with no temporary file beside it.
  std::size_t entries = 0;
  for (const auto& e : fs::directory_iterator(config_file().parent_path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(ConfigHome, ReplacingAFolderInTheWayFailsAndLeavesNoTemporaryFile) {
  // A folder where the file should be: the rename cannot replace it.
  fs::create_directories(config_file() / "inside");
  auto written = write_app_config_state(kAppIdentifier, full_record());
  ASSERT_FALSE(written.has_value());
  // This wording places the failure at the replacing step, when the new content is already in a
  // temporary file. The folder listing below therefore tests that the file is cleaned up.
  EXPECT_THAT(written.error().message(), testing::HasSubstr("failed to replace"));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(config_file().parent_path())) names.push_back(e.path().filename());
  EXPECT_THAT(names, testing::ElementsAre("app_config.json"));
}

// Each call starts a new App, so the file is read afresh and the start-up work on it is repeated.
// The record is returned by value because the App ends with the call.
AppConfigState load_in_app() {
  zazi::TestApp t;
  auto entity = t.update([](zazi::App& app) { return new_app_config_state_entity(app); });
  return t.read(entity);
}

std::vector<std::string> folder_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  // Directory order is unspecified; sorting lets callers compare against a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

// Keeps the permission bits and drops the file type. stat follows symbolic links, so a link
// reports its target's mode, and a path that cannot be examined gives 0, which matches none of the
// expected modes.
mode_t mode_of(const fs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// The file and its folder are the owner's only: made so (the file is the temporary file renamed
// into place, its mode unchanged), and tightened at start when an earlier run left them open.
TEST_F(ConfigHome, TheFileAndItsFolderAreOwnerOnly) {
  // With this mask, default creation would give 0755 and 0644. Finding 0700 and 0600 then shows
  // that the code sets the modes itself and does not owe them to a strict mask. The mask belongs
  // to the whole process, so it is put back at the end.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(write_app_config_state(kAppIdentifier, full_record()).has_value());
  EXPECT_EQ(mode_of(config_file().parent_path()), 0700u);
  EXPECT_EQ(mode_of(config_file()), 0600u);
  ::chmod(config_file().parent_path().c_str(), 0755);
  ::chmod(config_file().c_str(), 0644);
  // Loading does two things here: it returns the record in full and narrows the modes loosened
  // just above.
  EXPECT_EQ(load_in_app(), full_record());
  EXPECT_EQ(mode_of(config_file().parent_path()), 0700u);
  EXPECT_EQ(mode_of(config_file()), 0600u);
  ::umask(mask);
}

TEST_F(ConfigHome, AnUnreadableFileIsIgnoredWithItsReasonLoggedAndLeftAsItIs) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // The value alone fills the limit, so the key and quotes around it push the file over.
  const std::string big_value(kMaxAppConfigFileBytes, 'v');
  const Case cases[] = {
      {"malformed", R"({"app_theme_mode":"DARK")", "EOF while parsing"},
      {"not UTF-8", "{\"light_syntax_theme_name\":\"caf\xe9\"}", "not UTF-8"},
      {"not UTF-8 outside strings", "{\xff}", "not UTF-8"},
      {"wrong type", R"({"ai_chat_sidebar_width":"280"})", "invalid type"},
      {"repeated key", R"({"app_theme_mode":"DARK","app_theme_mode":"LIGHT"})", "duplicate field"},
      {"over 1 MiB", R"({"dark_syntax_theme_name":")" + big_value + R"("})", "larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(config_file(), c.bytes);
    // Made anew for each case, after the file is written, so the count of one below covers a
    // single start.
    xlog::testing::LogCapture log("warn");
    EXPECT_EQ(load_in_app(), AppConfigState{});
    auto warnings = log.messages("WARN");
    ASSERT_EQ(warnings.size(), 1u) << log.all();
    EXPECT_THAT(warnings[0], testing::HasSubstr("ignoring the configuration file " + config_file().string()));
    EXPECT_THAT(warnings[0], testing::HasSubstr(c.reason));
    EXPECT_LT(warnings[0].size(), 600u);  // a reason quotes little of the file
    // Starting with defaults must not write them back over the rejected file.
    EXPECT_EQ(read_file(config_file()), c.bytes);
  }
}

TEST_F(ConfigHome, AMissingFileIsNoWarning) {
  xlog::testing::LogCapture log("warn");
  // The fresh root has no application folder at all, as on a first start; unlike a rejected file,
  // that is a normal state.
  EXPECT_EQ(load_in_app(), AppConfigState{});
  EXPECT_TRUE(log.messages("WARN").empty()) << log.all();
}

TEST_F(ConfigHome, TheSizeLimitIsOneMebibyte) {
  AppConfigState dark;
  dark.app_theme_mode = AppThemeMode::Dark;
  std::string text = serialize_app_config_state(dark);
  // Pads the object to exactly 1048576 bytes, the largest size still read.
  text.resize(kMaxAppConfigFileBytes, ' ');  // white space after the object is allowed
  write_file(config_file(), text);
  EXPECT_EQ(load_in_app(), dark);
  // One more space makes 1048577 bytes. The JSON is still valid, so only the size check can reject
  // it.
  write_file(config_file(), text + " ");
  EXPECT_EQ(load_in_app(), AppConfigState{});
}

TEST_F(ConfigHome, AFifoInThePlaceOfTheFileIsRefusedWithoutWaiting) {
  fs::create_directories(config_file().parent_path());
  // Nothing opens the other end, so a blocking open for reading would hang this test instead of
  // failing it.
  ASSERT_EQ(::mkfifo(config_file().c_str(), 0600), 0);
  xlog::testing::LogCapture log("warn");
  EXPECT_EQ(load_in_app(), AppConfigState{});  // opening it for reading waited for a writer before
  EXPECT_THAT(log.all(), testing::HasSubstr("is not a regular file"));
}

TEST_F(ConfigHome, AnOverlongBaseUrlIsDroppedWithItsLengthLoggedNotItsValue) {
  AppConfigState s;
  s.app_theme_mode = AppThemeMode::Light;
  s.lm_studio_api_base = xstd::SharedString("http://" + std::string(kMaxApiBaseBytes - 7, 'a'));  // just at the limit
  // 7 + 3000 gives the 3007 bytes expected in the warning.
  s.ollama_api_base = xstd::SharedString("http://" + std::string(3000, 'b'));
  write_file(config_file(), serialize_app_config_state(s));
  xlog::testing::LogCapture log("warn");
  AppConfigState loaded = load_in_app();
  EXPECT_EQ(loaded.app_theme_mode, AppThemeMode::Light);
  EXPECT_EQ(loaded.lm_studio_api_base, s.lm_studio_api_base);
  // Only the overlong field is dropped and the rest of the record stays, whereas a fault in the
  // format discards everything.
  EXPECT_FALSE(loaded.ollama_api_base.has_value());
  auto warnings = log.messages("WARN");
  ASSERT_EQ(warnings.size(), 1u) << log.all();
  EXPECT_THAT(warnings[0], testing::HasSubstr("ollama_api_base"));
  EXPECT_THAT(warnings[0], testing::HasSubstr("3007 bytes, over the limit of 2048"));
  // Eight letters are enough to catch a shortened quotation of the address as well as a full one.
  EXPECT_THAT(log.all(), testing::Not(testing::HasSubstr("bbbbbbbb")));
}

TEST_F(ConfigHome, WritingThroughASymbolicLinkReplacesItsTargetAndKeepsTheLink) {
  struct Case {
    const char* name;
    bool absolute;
    bool chained;
  };
  for (const Case& c : {Case{"relative", false, false}, Case{"absolute", true, false}, Case{"chained", false, true}}) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    // remove_all deletes a symbolic link without following it, so the target's folder needs its
    // own removal before the next case starts.
    fs::remove_all(root_ / std::string(kAppIdentifier), ec);
    fs::remove_all(root_ / "dotfiles", ec);
    fs::create_directories(root_ / "dotfiles");
    fs::create_directories(config_file().parent_path());
    const fs::path real = root_ / "dotfiles" / "tovana.json";
    write_file(real, kAllNull);
    // A relative target is resolved from the folder that holds the link, so ".." leads from the
    // application folder to the root.
    fs::path link_to = c.absolute ? real : fs::path("../dotfiles/tovana.json");
    if (c.chained) {
      // The chain is app_config.json to current.json to tovana.json. A write that resolved just
      // one step would replace current.json with a regular file.
      fs::create_symlink("tovana.json", root_ / "dotfiles" / "current.json");
      link_to = "../dotfiles/current.json";
    }
    fs::create_symlink(link_to, config_file());

    ASSERT_TRUE(write_app_config_state(kAppIdentifier, full_record()).has_value());
    EXPECT_TRUE(fs::is_symlink(config_file()));
    // read_symlink returns the stored text, so this also catches a link recreated with a different
    // spelling, such as a relative one made absolute.
    EXPECT_EQ(fs::read_symlink(config_file()), link_to);
    if (c.chained) {
      EXPECT_TRUE(fs::is_symlink(root_ / "dotfiles" / "current.json"));
    }
    EXPECT_FALSE(fs::is_symlink(real));
    EXPECT_EQ(read_file(real), serialize_app_config_state(full_record()));
    EXPECT_EQ(load_in_app(), full_record());
    EXPECT_THAT(folder_names(config_file().parent_path()), testing::ElementsAre("app_config.json"));
    auto dotfiles = folder_names(root_ / "dotfiles");
    // The chained case has the extra link beside the real file. A higher count would mean a
    // temporary file left next to the target.
    EXPECT_EQ(dotfiles.size(), c.chained ? 2u : 1u);
  }
}

TEST_F(ConfigHome, StaleTemporariesAreRemovedAtStart) {
  const fs::path folder = config_file().parent_path();
  write_file(config_file(), kAllNull);
  // Age separates an abandoned temporary from one in use: five minutes is old enough to be
  // removed, while the file written moments before the load is kept.
  auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const char* name : {".app_config.json.0123456789abcdef.tmp", ".app_config.json.fedcba9876543210.tmp"}) {
    write_file(folder / name, "{\"app_theme_mode\":");
    // Set after the write, because writing would move the time back to now.
    fs::last_write_time(folder / name, old);
  }
  // Kept: one being written right now, and files that only look alike.
  write_file(folder / ".app_config.json.1111111111111111.tmp", "{");
  // Each misses the pattern in one way: no hexadecimal part, no leading dot, or another ending.
  // They are aged like the stale ones, so only the name can be what saves them.
  for (const char* name : {".app_config.json.tmp", "app_config.json.0123456789abcdef.tmp", ".app_config.json.bak"}) {
    write_file(folder / name, "x");
    fs::last_write_time(folder / name, old);
  }
  // Name and age both match, but it is a folder. Being empty, it could be deleted by a plain
  // remove, so its survival shows that the kind of entry is checked.
  fs::create_directories(folder / ".app_config.json.aaaaaaaaaaaaaaaa.tmp");
  fs::last_write_time(folder / ".app_config.json.aaaaaaaaaaaaaaaa.tmp", old);

  EXPECT_EQ(load_in_app(), AppConfigState{});
  EXPECT_THAT(folder_names(folder),
              testing::ElementsAre(".app_config.json.1111111111111111.tmp", ".app_config.json.aaaaaaaaaaaaaaaa.tmp",
                                   ".app_config.json.bak", ".app_config.json.tmp", "app_config.json",
                                   "app_config.json.0123456789abcdef.tmp"));
}

}  // namespace
}  // namespace tovana_ai_chat
