/*
 * Checks the speech folder against real files: its modes, the refusal of a link, the sweep by age,
 * the temporary fallback and the files written into it. Most tests pass their own temporary
 * directory as the runtime folder, so they depend on neither the environment nor the state that
 * speech_folder keeps for the process.
 */
#include "tovana_ai_chat/xai_chat/message/speech_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>

#include "xstd/test_temp_dir.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;

// Only the permission bits, so the results compare directly with values such as 0700.
unsigned mode_of(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st.st_mode & 0777;
}

TEST(SpeechFolder, PrivateFolderUnderTheRuntimeFolder) {
  xstd::testing::TempDir runtime("speech");
  auto folder = speech_folder_in(runtime.path(), true);
  ASSERT_TRUE(folder) << folder.error().message();
  EXPECT_EQ(*folder, runtime.path() / "tovana-ai-chat" / "speech");
  EXPECT_EQ(mode_of(runtime.path() / "tovana-ai-chat"), 0700u);
  EXPECT_EQ(mode_of(*folder), 0700u);
  // A folder left open to others is closed again.
  ::chmod(folder->c_str(), 0755);
  ASSERT_TRUE(speech_folder_in(runtime.path(), false));
  EXPECT_EQ(mode_of(*folder), 0700u);
}

TEST(SpeechFolder, ALinkInItsPlaceIsRefused) {
  xstd::testing::TempDir runtime("speech");
  fs::create_directories(runtime.path() / "elsewhere");
  fs::create_directories(runtime.path() / "tovana-ai-chat");
  // mkdir meets the link and reports EEXIST, so the refusal has to come from the lstat check.
  fs::create_directory_symlink(runtime.path() / "elsewhere", runtime.path() / "tovana-ai-chat" / "speech");
  auto folder = speech_folder_in(runtime.path(), true);
  ASSERT_FALSE(folder);
  EXPECT_NE(folder.error().message().find("not a folder of this user"), std::string::npos);
}

TEST(SpeechFolder, StaleFilesGoYoungOnesStay) {
  xstd::testing::TempDir runtime("speech");
  auto folder = speech_folder_in(runtime.path(), false);
  ASSERT_TRUE(folder);
  std::ofstream(*folder / "old") << "x";
  std::ofstream(*folder / "new") << "x";
  // Two hours is well past the one-minute limit, while "new" was written moments ago.
  fs::last_write_time(*folder / "old", fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_TRUE(speech_folder_in(runtime.path(), true));
  EXPECT_FALSE(fs::exists(*folder / "old"));
  EXPECT_TRUE(fs::exists(*folder / "new"));
}

TEST(SpeechFolder, WithoutARuntimeFolderATemporaryOne) {
  auto folder = speech_folder_in({}, true);
  ASSERT_TRUE(folder);
  EXPECT_EQ(mode_of(*folder), 0700u);
  EXPECT_EQ(folder->filename().string().rfind("tovana-ai-chat-speech-", 0), 0u);
  // This folder lies outside any TempDir, so the test removes it itself.
  fs::remove_all(*folder);
}

TEST(SpeechFolder, FilesAreTheUsersOnlyAndNamedByANewUuid) {
  xstd::testing::TempDir runtime("speech");
  auto folder = speech_folder_in(runtime.path(), false);
  auto a = write_speech_file(*folder, "ID3 audio");
  auto b = write_speech_file(*folder, "ID3 audio");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // The third group must begin with 4, the UUID version, and the fourth with 8, 9, a or b, the
  // variant.
  EXPECT_TRUE(std::regex_match(a->filename().string(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ(mode_of(*a), 0600u);
  EXPECT_EQ(fs::file_size(*a), 9u);
  // The file is created but never its parent folder, so a missing folder is an error.
  EXPECT_FALSE(write_speech_file(runtime.path() / "missing", "x"));
}

}  // namespace
}  // namespace tovana_ai_chat
