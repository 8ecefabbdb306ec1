#include "xdirs/xdirs.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "xstd/test_temp_dir.h"

namespace xdirs {
namespace {

namespace fs = std::filesystem;

class TempDir : public xstd::testing::TempDir {
 public:
  TempDir() : xstd::testing::TempDir("xdirs") {}
};

class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvGuard() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Xdirs, HomesFollowTheXdgRules) {
  EnvGuard home("HOME"), data("XDG_DATA_HOME"), config("XDG_CONFIG_HOME"), cache("XDG_CACHE_HOME");
  struct Case {
    const char* home;
    const char* data;
    const char* config;
    const char* cache;
    std::optional<fs::path> want_data, want_config, want_cache;
  };
  const std::vector<Case> cases = {
      {"/home/u", nullptr, nullptr, nullptr, fs::path("/home/u/.local/share"), fs::path("/home/u/.config"),
       fs::path("/home/u/.cache")},
      {"/home/u", "/x/data", "/x/conf", "/x/cache", fs::path("/x/data"), fs::path("/x/conf"), fs::path("/x/cache")},
      {"/home/u", "relative", "", "rel", fs::path("/home/u/.local/share"), fs::path("/home/u/.config"),
       fs::path("/home/u/.cache")},
      {nullptr, nullptr, nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt},
      {"not-absolute", nullptr, nullptr, nullptr, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    c.data ? ::setenv("XDG_DATA_HOME", c.data, 1) : ::unsetenv("XDG_DATA_HOME");
    c.config ? ::setenv("XDG_CONFIG_HOME", c.config, 1) : ::unsetenv("XDG_CONFIG_HOME");
    c.cache ? ::setenv("XDG_CACHE_HOME", c.cache, 1) : ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(data_home(), c.want_data) << (c.home ? c.home : "(no HOME)");
    EXPECT_EQ(config_home(), c.want_config);
    EXPECT_EQ(cache_home(), c.want_cache);
    EXPECT_EQ(app_cache_dir(), c.want_cache ? std::optional(*c.want_cache / "tovana-ai-chat") : std::nullopt);
  }
}

TEST(Xdirs, DataDirIsRecomputedAndCreatesNothing) {
  TempDir tmp;
  EnvGuard data("XDG_DATA_HOME");
  ::setenv("XDG_DATA_HOME", tmp.path().c_str(), 1);
  EXPECT_EQ(data_dir("a"), tmp.path() / "a");
  EXPECT_EQ(data_dir("b"), tmp.path() / "b");
  EXPECT_FALSE(fs::exists(tmp.path() / "a"));
}

TEST(Xdirs, AppDirsCreateDbAndFilesOnFirstUseOnly) {
  TempDir tmp;
  AppDirs dirs(tmp.path() / "Tovana-AI-Chat");
  EXPECT_EQ(dirs.db_dir(), tmp.path() / "Tovana-AI-Chat" / "db");
  EXPECT_FALSE(fs::exists(dirs.db_dir()));
  EXPECT_EQ(dirs.db_path(), tmp.path() / "Tovana-AI-Chat" / "db" / "main.sqlite");
  EXPECT_TRUE(fs::is_directory(dirs.db_dir()));
  EXPECT_FALSE(fs::exists(dirs.db_path())) << "the store creates its own file";
  EXPECT_FALSE(fs::exists(tmp.path() / "Tovana-AI-Chat" / "files"));
  EXPECT_TRUE(fs::is_directory(dirs.files_dir()));
}

TEST(Xdirs, ExistingFilesFolderKeepsItsContents) {
  TempDir tmp;
  fs::create_directories(tmp.path() / "files");
  std::ofstream(tmp.path() / "files" / "keep.txt") << "kept";
  AppDirs dirs(tmp.path());
  EXPECT_TRUE(fs::exists(dirs.files_dir() / "keep.txt"));
}

// Sets the process's file mode mask for one test: the modes below must not depend on the caller's.
class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

mode_t mode_of(const fs::path& p) {
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// Folders the program makes are 0700 however many are missing; its folders and store files left
// open by an earlier run lose group and other access at first use, and the owner's bits stay.
TEST(Xdirs, FoldersAreMadeOwnerOnlyAndEarlierOnesTightened) {
  Umask mask(022);
  TempDir tmp;
  const fs::path data = tmp.path() / "share" / "Tovana-AI-Chat";
  AppDirs fresh(data);
  fresh.db_path();
  fresh.files_dir();
  for (const fs::path& p : {tmp.path() / "share", data, data / "db", data / "files"}) {
    EXPECT_EQ(mode_of(p), 0700u) << p;
  }

  const fs::path old = tmp.path() / "old";
  fs::create_directories(old / "db");
  fs::create_directories(old / "files");
  for (const char* f : {"db/main.sqlite", "db/main.sqlite-wal", "db/main.sqlite-shm", "db/main.sqlite-journal"}) {
    std::ofstream(old / f) << "x";
    ::chmod((old / f).c_str(), 0644);
  }
  ::chmod(old.c_str(), 0755);
  ::chmod((old / "db").c_str(), 0775);
  ::chmod((old / "files").c_str(), 0757);
  std::ofstream(old / "files" / "other.txt") << "x";  // inside files/ nothing is touched
  ::chmod((old / "files" / "other.txt").c_str(), 0644);
  AppDirs earlier(old);
  earlier.db_path();
  earlier.files_dir();
  struct Case {
    const char* path;
    mode_t mode;
  };
  for (const Case& c : {Case{"", 0700}, Case{"db", 0700}, Case{"files", 0700}, Case{"db/main.sqlite", 0600},
                        Case{"db/main.sqlite-wal", 0600}, Case{"db/main.sqlite-shm", 0600},
                        Case{"db/main.sqlite-journal", 0600}, Case{"files/other.txt", 0644}}) {
    EXPECT_EQ(mode_of(old / c.path), c.mode) << c.path;
  }
}

TEST(Xdirs, MakeOwnerOnlyDropsGroupAndOtherBitsOnly) {
  TempDir tmp;
  struct Case {
    mode_t before, after;
  };
  for (const Case& c : {Case{0644, 0600}, Case{0777, 0700}, Case{0400, 0400}, Case{0604, 0600}, Case{0750, 0700}}) {
    const fs::path p = tmp.path() / ("f" + std::to_string(c.before));
    std::ofstream(p) << "x";
    ::chmod(p.c_str(), c.before);
    make_owner_only(p);
    EXPECT_EQ(mode_of(p), c.after) << std::oct << c.before;
  }
  make_owner_only(tmp.path() / "missing");  // nothing to do
  EXPECT_FALSE(fs::exists(tmp.path() / "missing"));
}

TEST(XdirsDeath, PlainFileWhereAFolderShouldBeIsFatal) {
  // Forked children share the parent's folder, which the parent removes; a re-executed child would
  // make a folder of its own and die before removing it.
  GTEST_FLAG_SET(death_test_style, "fast");
  TempDir tmp;
  std::ofstream(tmp.path() / "files") << "x";
  std::ofstream(tmp.path() / "db") << "x";
  EXPECT_DEATH(AppDirs(tmp.path()).files_dir(), "files dir should be created: ");
  EXPECT_DEATH(AppDirs(tmp.path()).db_path(), "db dir should be created: ");
}

TEST(XdirsDeath, MissingHomesAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        ::unsetenv("HOME");
        ::unsetenv("XDG_DATA_HOME");
        data_dir("x");
      },
      "Data directory must exist");
  EXPECT_DEATH(
      {
        ::unsetenv("HOME");
        ::unsetenv("XDG_CONFIG_HOME");
        config_dir("x");
      },
      "Config directory must exist");
}

TEST(Xdirs, ConfigDirKeepsTheFirstName) {
  TempDir tmp;
  EnvGuard config("XDG_CONFIG_HOME");
  ::setenv("XDG_CONFIG_HOME", tmp.path().c_str(), 1);
  const fs::path& first = config_dir("a");
  EXPECT_EQ(first, tmp.path() / "a");
  EXPECT_EQ(config_dir("b"), tmp.path() / "a");
  EXPECT_FALSE(fs::exists(first));
}

}  // namespace
}  // namespace xdirs
