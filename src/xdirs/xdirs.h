#pragma once
// Where the application keeps its files: the XDG data folder ($XDG_DATA_HOME, else
// ~/.local/share), the XDG configuration folder ($XDG_CONFIG_HOME, else ~/.config) and the XDG
// cache folder ($XDG_CACHE_HOME, else ~/.cache).
//   data:   <data home>/Tovana-AI-Chat/{db/main.sqlite, files/}
//   config: <config home>/tovana-ai-chat/app_config.json
//   cache:  <cache home>/tovana-ai-chat/ (the GL driver's compiled shaders)
// A relative XDG value is ignored, as the XDG rules say. Missing homes are fatal; folders are
// created when first needed ("db" with the store path, "files" at its first use; the config
// folder by whoever writes the config file, through ensure_dir). The program's folders are
// owner-only (0700) and its files too (0600): created so, and tightened at their first use in a
// run when an earlier one left them open.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string_view>

#include <tl/expected.hpp>

namespace xdirs {

inline constexpr std::string_view kAppDataName = "Tovana-AI-Chat";
inline constexpr std::string_view kAppConfigName = "tovana-ai-chat";

// The base folders, or absent when neither the variable nor HOME gives an absolute path.
std::optional<std::filesystem::path> data_home();
std::optional<std::filesystem::path> config_home();
std::optional<std::filesystem::path> cache_home();  // $XDG_CACHE_HOME, else ~/.cache

// data_home() / name, computed on every call; fatal "Data directory must exist" without a home.
std::filesystem::path data_dir(std::string_view name);
// config_home() / name of the FIRST call, kept for the process; later names are ignored.
// Fatal "Config directory must exist" without a home.
const std::filesystem::path& config_dir(std::string_view name);

// Creates `dir` and its missing parents, each with owner-only access (0700), as the XDG rules ask
// of folders an application creates; an existing folder is fine and left as it is. The error is
// the system's.
tl::expected<void, std::string> ensure_dir(const std::filesystem::path& dir);

// Takes group and other access away from an existing file or folder (a symbolic link's target);
// the owner's bits stay. Nothing to do for a path that does not exist; a failure is ignored.
void make_owner_only(const std::filesystem::path& path);

// The application's folders under one data folder. Thread-safe; each path is computed once.
class AppDirs {
 public:
  explicit AppDirs(std::filesystem::path data_dir);
  const std::filesystem::path& data_dir() const { return data_dir_; }
  const std::filesystem::path& db_dir() const { return db_dir_; }
  // Creates db_dir on first use (the data folder, the db folder and the store's files made
  // owner-only); fatal "db dir should be created: <error>".
  const std::filesystem::path& db_path();
  // Creates the folder on first use (made owner-only); fatal "files dir should be created: <error>".
  const std::filesystem::path& files_dir();

 private:
  std::filesystem::path data_dir_;
  std::filesystem::path db_dir_;
  std::filesystem::path db_path_;
  std::filesystem::path files_dir_;
  std::once_flag db_once_;
  std::once_flag files_once_;
};

// The process-wide folders, from the environment at first use.
const std::filesystem::path& app_data_dir();
const std::filesystem::path& app_db_dir();
const std::filesystem::path& app_db_path();
const std::filesystem::path& app_files_dir();
const std::filesystem::path& app_config_dir();
// <cache home>/tovana-ai-chat, computed on every call; absent without a home. Not created here.
std::optional<std::filesystem::path> app_cache_dir();

}  // namespace xdirs
