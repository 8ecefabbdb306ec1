// Shell operations: links and files reach a stand-in xdg-open on PATH only when allowed; a restart
// starts the program again once it has exited.
#include <gmock/gmock.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "x11_fixture.h"
#include "xlog/test_capture.h"

namespace x11test {
namespace {

// Gives each test a directory under the system's temporary folder, named by process id, and a
// script `bin/xdg-open` that comes first on PATH. The script appends each argument it gets to
// `opened`, one per line, so tests learn what was launched by reading that file. PATH belongs to
// the whole process, so TearDown puts the old value back before the directory goes.
class ShellTest : public X11Test {
 protected:
  void SetUp() override {
    X11Test::SetUp();
    // A skip inside the base SetUp returns from that function alone, so it has to be asked for
    // here. `dir_` then stays empty, which tells TearDown that there is nothing to remove.
    if (IsSkipped()) return;
    dir_ = std::filesystem::temp_directory_path() / ("zazi-shell-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_ / "bin");
    std::filesystem::create_directories(dir_ / "files");
    std::ofstream(dir_ / "bin" / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"" << (dir_ / "opened").string()
                                             << "\"\n";
    // A file written through a stream gets no execute permission, and a PATH search would pass it
    // over.
    std::filesystem::permissions(dir_ / "bin" / "xdg-open", std::filesystem::perms::owner_all);
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    if (!old_path_.empty()) ::setenv("PATH", old_path_.c_str(), 1);
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    X11Test::TearDown();
  }
  std::string opened() {
    std::ifstream in(dir_ / "opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Polls up to 500 times, 20 ms apart, so about ten seconds. The file is opened afresh each time
  // because the launched process may not have created it yet. It does not turn the platform's
  // event loop.
  bool wait_for_file(const std::filesystem::path& p, std::string_view needle) {
    for (int i = 0; i < 500; ++i) {
      std::ifstream in(p);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      if (all.find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  std::filesystem::path dir_;
  std::string old_path_;
};

TEST_F(ShellTest, OpenUrlPassesWebLinksAndRefusesFileAndJavascriptUrls) {
  xlog::testing::LogCapture logs;
  platform_->open_url("file:///etc/passwd");
  platform_->open_url("javascript:alert(1)");
  platform_->open_url("");
  // The space must arrive inside one argument: the script prints a line per argument, so a split
  // link would give two lines.
  platform_->open_url("https://example.com/?q=a b");
  ASSERT_TRUE(wait_for_file(dir_ / "opened", "https://example.com/?q=a b\n"));
  EXPECT_EQ(opened(), "https://example.com/?q=a b\n");
  // Three calls are refused but two are counted: the empty string does not log this message.
  EXPECT_EQ(logs.count("only http, https and mailto links are opened"), 2u);
}

TEST_F(ShellTest, OpenWithSystemOpensOnlyFilesOfTheFilesFolder) {
  std::ofstream(dir_ / "files" / "report.pdf") << "%PDF";
  std::ofstream(dir_ / "secret.txt") << "x";
  platform_->set_openable_folder(dir_ / "files");
  // The path starts with the allowed folder as text but resolves outside it, so comparing
  // unresolved prefixes would let it through.
  platform_->open_with_system(dir_ / "files" / ".." / "secret.txt");
  platform_->open_with_system(dir_ / "files" / "report.pdf");
  ASSERT_TRUE(wait_for_file(dir_ / "opened", "report.pdf"));
  EXPECT_EQ(opened(), (dir_ / "files" / "report.pdf").string() + "\n");
}

// No file manager answers on the test's bus, so revealing falls back to opening the folder; only
// an absolute path whose folder exists gets that far.
TEST_F(ShellTest, RevealPathOpensTheCanonicalFolderOfAnAbsolutePathOnly) {
  xlog::testing::LogCapture logs;
  std::filesystem::create_directories(dir_ / "files" / "sub");
  std::ofstream(dir_ / "files" / "report.pdf") << "%PDF";
  for (const std::filesystem::path& refused :
       {std::filesystem::path("files/report.pdf"), std::filesystem::path("--help"),
        std::filesystem::path("https://example.com/x"), std::filesystem::path("/"),
        dir_ / "missing" / "report.pdf", dir_ / "files" / "report.pdf" / "inner"}) {
    platform_->reveal_path(refused);
  }
  EXPECT_EQ(logs.count("No parent folder found"), 6u);
  // The `sub/..` detour must be gone from what is opened. The expected folder goes through
  // canonical() too, since the temporary directory may itself contain symbolic links.
  platform_->reveal_path(dir_ / "files" / "sub" / ".." / "report.pdf");
  auto folder = std::filesystem::canonical(dir_ / "files").string();
  ASSERT_TRUE(pump_until([&] { return opened().find('\n') != std::string::npos; }, std::chrono::seconds(10)));
  EXPECT_EQ(opened(), folder + "\n");
}

TEST_F(ShellTest, RestartRunsTheProgramAgainWithItsArgumentsAfterItExits) {
  auto probe = std::filesystem::path(TOVANA_BINARY_DIR) / "zazi_restart_probe";
  auto marker = dir_ / "marker";
  std::string command = probe.string() + " " + marker.string() + " 'arg with space'";
  // The quotes keep the last argument in one piece through the shell. system() waits for the first
  // run, while the restarted one is awaited through the marker file.
  ASSERT_EQ(std::system(command.c_str()), 0);
  ASSERT_TRUE(wait_for_file(marker, "second"));
  std::ifstream in(marker);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(all, "first arg with space\nsecond arg with space\n");
}

}  // namespace
}  // namespace x11test
