/*
 * Provides the private folder for speech files and writes single files into it. speech_folder
 * reads the environment and keeps the state of the process under a lock, while speech_folder_in
 * does the work for a given runtime folder and can be called alone. Each level of the folder is
 * checked before it is used, and stale files are swept only after both checks pass. Failures of
 * the system calls come back as errors with the path and the system's text.
 */
#include "tovana_ai_chat/xai_chat/message/speech_folder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include "xfile/write_file.h"
#include "xlog/log.h"
#include "xstd/os_error.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTarget = "tovana_ai_chat::xai_chat::message::speech_folder";

zazi::Error os_error(std::string_view what, const fs::path& path, int error) {
  return zazi::Error(xstd::str(what, " ", path.string(), ": ", xstd::os_error_text(error)));
}

// `path` as a private folder of the user's: made 0700 when missing; an existing one must be a real
// folder (not a link) of the user's and is set to 0700.
tl::expected<void, zazi::Error> private_folder(const fs::path& path) {
  // An existing entry is no failure yet: the checks below decide whether it can be used.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return tl::unexpected(os_error("cannot make", path, errno));
  struct stat st {};
  // lstat describes a link itself and not its target, so a link to a folder fails the S_ISDIR
  // test.
  if (::lstat(path.c_str(), &st) != 0) return tl::unexpected(os_error("cannot read", path, errno));
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    return tl::unexpected(zazi::Error("not a folder of this user: " + path.string()));
  }
  // Covers an older folder left at 0755 as well as a new one whose owner bits the umask took away;
  // at exactly 0700 no call is made.
  if ((st.st_mode & 0777) != 0700 && ::chmod(path.c_str(), 0700) != 0) {
    return tl::unexpected(os_error("cannot restrict", path, errno));
  }
  return {};
}

// Files of an earlier run. A file another instance is about to open is younger than a minute.
void sweep(const fs::path& folder) {
  std::error_code ec;
  auto now = fs::file_time_type::clock::now();
  // A folder that cannot be opened sets ec and yields no entries, so the sweep then does nothing.
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::error_code ignored;
    if (!entry.is_regular_file(ignored)) continue;
    auto written = entry.last_write_time(ignored);
    // A file whose time cannot be read is kept. One written 59 seconds ago stays, one of 60
    // seconds goes.
    if (ignored || now - written < std::chrono::minutes(1)) continue;
    fs::remove(entry.path(), ignored);
    XLOG_DEBUG(kTarget, "removed stale speech file " + entry.path().filename().string());
  }
}

}  // namespace

tl::expected<fs::path, zazi::Error> speech_folder_in(const fs::path& runtime_dir, bool sweep_stale) {
  if (runtime_dir.empty() || !runtime_dir.is_absolute()) {
    // mkdtemp replaces the six X in place and makes the folder 0700, so the pattern must be
    // writable and afterwards holds the real path. A new folder has nothing to sweep.
    std::string pattern = (fs::temp_directory_path() / "tovana-ai-chat-speech-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return tl::unexpected(os_error("cannot make", pattern, errno));
    return fs::path(pattern);
  }
  fs::path app = runtime_dir / "tovana-ai-chat";
  fs::path folder = app / "speech";
  // The outer folder comes first because mkdir makes one level only.
  if (auto made = private_folder(app); !made) return tl::unexpected(made.error());
  if (auto made = private_folder(folder); !made) return tl::unexpected(made.error());
  if (sweep_stale) sweep(folder);
  return folder;
}

tl::expected<fs::path, zazi::Error> speech_folder() {
  static std::mutex mutex;
  static bool swept = false;
  static std::optional<fs::path> temporary;  // the mkdtemp folder, made once per process
  // Held for the whole call, so two first callers cannot both sweep or each make a temporary
  // folder.
  std::lock_guard lock(mutex);
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  fs::path runtime_dir = runtime ? fs::path(runtime) : fs::path();
  bool has_runtime = !runtime_dir.empty() && runtime_dir.is_absolute();
  // If the temporary folder has been deleted meanwhile, the code goes on and makes another.
  if (!has_runtime && temporary && fs::is_directory(*temporary)) return *temporary;
  auto folder = speech_folder_in(runtime_dir, has_runtime && !swept);
  if (!folder) return folder;
  if (has_runtime) {
    // Set only after success, so a failed first call leaves the sweep to the next one.
    swept = true;
  } else {
    temporary = *folder;
  }
  return folder;
}

tl::expected<fs::path, zazi::Error> write_speech_file(const fs::path& folder, std::string_view bytes) {
  fs::path path = folder / xfile::new_uuid_v4();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return tl::unexpected(os_error("cannot create", path, errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked: if 4 of 10 are taken, done is 4 and the next call
    // offers the other 6. An interrupted call is repeated from the same place.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first because close and unlink may overwrite errno.
      int error = errno;
      ::close(fd);
      ::unlink(path.c_str());
      return tl::unexpected(os_error("cannot write", path, error));
    }
    done += static_cast<std::size_t>(n);
  }
  // close can still report a failed write, so the path is returned only after it succeeds.
  if (::close(fd) != 0) {
    int error = errno;
    ::unlink(path.c_str());
    return tl::unexpected(os_error("cannot write", path, error));
  }
  return path;
}

}  // namespace tovana_ai_chat
