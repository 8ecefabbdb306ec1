#include "xdirs/xdirs.h"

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
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return tl::unexpected(xstd::os_error_text(ec));
  // create_directories reports success for an existing non-folder on some paths: check.
  if (!std::filesystem::is_directory(dir, ec)) {
    return tl::unexpected(xstd::os_error_text(std::make_error_code(std::errc::not_a_directory)));
  }
  return {};
}

AppDirs::AppDirs(std::filesystem::path data_dir)
    : data_dir_(std::move(data_dir)),
      db_dir_(data_dir_ / "db"),
      db_path_(db_dir_ / "main.sqlite"),
      files_dir_(data_dir_ / "files") {}

const std::filesystem::path& AppDirs::db_path() {
  std::call_once(db_once_, [&] {
    if (auto made = ensure_dir(db_dir_); !made) xstd::fatal(xstd::str("db dir should be created: ", made.error()));
  });
  return db_path_;
}

const std::filesystem::path& AppDirs::files_dir() {
  std::call_once(files_once_, [&] {
    if (auto made = ensure_dir(files_dir_); !made) {
      xstd::fatal(xstd::str("files dir should be created: ", made.error()));
    }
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
