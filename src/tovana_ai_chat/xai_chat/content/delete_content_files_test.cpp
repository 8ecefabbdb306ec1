/*
 * Runs delete_content_files_now on real files in a temporary folder and checks which of them are
 * left. The files folder sits one level below the test's root, so files outside it can be made and
 * still be cleaned up with the root.
 */
#include "tovana_ai_chat/xai_chat/content/delete_content_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace tovana_ai_chat {
namespace {

class DeleteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time apart; the remove_all after it
    // clears what an earlier run with the same id left behind.
    root = std::filesystem::temp_directory_path() / ("h-engine-del-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    files = root / "files";
    std::filesystem::create_directories(files);
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  std::filesystem::path touch(const std::filesystem::path& p) {
    std::ofstream(p) << "x";
    return p;
  }
  ai::Part part(const std::filesystem::path& p) {
    return ai::Part::file(ai::File{xstd::SharedString(p.string()), std::nullopt, ai::FileType::Txt});
  }
  std::filesystem::path root, files;
};

TEST_F(DeleteFiles, RemovesOnlyFilePartsInsideTheFilesFolder) {
  auto a = touch(files / "a.txt");
  auto b = touch(files / "b.png");
  auto outside = touch(root / "outside.txt");
  std::filesystem::create_directories(files / "sub");
  auto nested = touch(files / "sub" / "n.txt");
  // b.png is named by a link part and by a file part, and it is the file part that removes it.
  // outside.txt is named directly and through "..", and both resolve to a parent other than the
  // files folder. The missing file cannot be resolved and is passed over.
  ai::Content content = ai::Content::parts(
      {ai::Part::text(xstd::SharedString("t")), part(a),
       ai::Part::link(ai::Link{xstd::SharedString(b.string()), xstd::SharedString("")}), part(b), part(outside),
       part(files / ".." / "outside.txt"), part(nested), part(files / "missing.txt")});
  delete_content_files_now(content, files);
  EXPECT_FALSE(std::filesystem::exists(a));
  EXPECT_FALSE(std::filesystem::exists(b));
  EXPECT_TRUE(std::filesystem::exists(outside));
  EXPECT_TRUE(std::filesystem::exists(nested));
}

TEST_F(DeleteFiles, SymlinkOutOfTheFolderIsNotFollowed) {
  auto outside = touch(root / "secret.txt");
  std::filesystem::create_symlink(outside, files / "link.txt");
  // The link resolves to secret.txt, whose parent is the root and not the files folder, so the
  // part is skipped.
  delete_content_files_now(ai::Content::parts({part(files / "link.txt")}), files);
  EXPECT_TRUE(std::filesystem::exists(outside));
}

TEST_F(DeleteFiles, TextContentRemovesNothing) {
  auto a = touch(files / "a.txt");
  // The text is the path of an existing file, yet text is not read as a file part.
  delete_content_files_now(ai::Content::text(xstd::SharedString(a.string())), files);
  EXPECT_TRUE(std::filesystem::exists(a));
}

}  // namespace
}  // namespace tovana_ai_chat
