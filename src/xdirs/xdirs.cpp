#include "xdirs/xdirs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "xstd/os_error.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace xdirs {

namespace {

std::optional<std::filesystem::path> xdg_home(const char* variable, const char* fallback) {
  if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/') {
    return std::filesystem::path(value);
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    return std::filesystem::path(home) / fallback;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> data_home() { return xdg_home("XDG_DATA_HOME", ".local/share"); }
std::optional<std::filesystem::path> config_home() { return xdg_home("XDG_CONFIG_HOME", ".config"); }
std::optional<std::filesystem::path> cache_home() { return xdg_home("XDG_CACHE_HOME", ".cache"); }

std::filesystem::path data_dir(std::string_view name) {
  std::optional<std::filesystem::path> home = data_home();
  if (!home) xstd::fatal("Data directory must exist");
  return *home / std::filesystem::path(name);
}

const std::filesystem::path& config_dir(std::string_view name) {
  static const std::filesystem::path dir = [&] {
    std::optional<std::filesystem::path> home = config_home();
    if (!home) xstd::fatal("Config directory must exist");
    return *home / std::filesystem::path(name);
  }();
  return dir;
}

tl::expected<void, std::string> ensure_dir(const std::filesystem::path& dir) {
  // One folder at a time from the top, so that every folder made here gets 0700.
  std::filesystem::path at;
  for (const std::filesystem::path& part : dir) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) == 0) continue;
    const int error = errno;
    // A part that cannot be made may still exist (a root, a folder of another owner).
    std::error_code ec;
    if (!std::filesystem::is_directory(at, ec)) {
      return tl::unexpected(xstd::os_error_text(error == EEXIST ? ENOTDIR : error));
    }
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    return tl::unexpected(xstd::os_error_text(std::make_error_code(std::errc::not_a_directory)));
  }
  return {};
}

void make_owner_only(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return;
  if ((st.st_mode & 077) == 0) return;
  ::chmod(path.c_str(), st.st_mode & 07700);
}

AppDirs::AppDirs(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)),
      db_dir_(data_dir_ / "db"),
      db_path_(db_dir_ / "main.sqlite"),
      files_dir_(data_dir_ / "files") {}

const std::filesystem::path& AppDirs::db_path() {
  std::call_once(db_once_, [&] {
    if (auto made = ensure_dir(db_dir_); !made) xstd::fatal(xstd::str("db dir should be created: ", made.error()));
    make_owner_only(data_dir_);
    make_owner_only(db_dir_);
    // SQLite gives a new journal the store's own mode, so the store goes first.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) make_owner_only(db_path_.string() + suffix);
  });
  return db_path_;
}

const std::filesystem::path& AppDirs::files_dir() {
  std::call_once(files_once_, [&] {
    if (auto made = ensure_dir(files_dir_); !made) {
      xstd::fatal(xstd::str("files dir should be created: ", made.error()));
    }
    make_owner_only(data_dir_);
    make_owner_only(files_dir_);
  });
  return files_dir_;
}

namespace {

AppDirs& app_dirs() {
  static AppDirs* dirs = new AppDirs(data_dir(kAppDataName));  // kept for the whole process
  return *dirs;
}

}  // namespace

const std::filesystem::path& app_data_dir() { return app_dirs().data_dir(); }
const std::filesystem::path& app_db_dir() { return app_dirs().db_dir(); }
const std::filesystem::path& app_db_path() { return app_dirs().db_path(); }
const std::filesystem::path& app_files_dir() { return app_dirs().files_dir(); }
const std::filesystem::path& app_config_dir() { return config_dir(kAppConfigName); }

std::optional<std::filesystem::path> app_cache_dir() {
  std::optional<std::filesystem::path> home = cache_home();
  if (!home) return std::nullopt;
  return *home / std::filesystem::path(kAppConfigName);
}

}  // namespace xdirs
