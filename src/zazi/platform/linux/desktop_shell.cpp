/*
 * Decides whether a URL or path may be opened, and starts programs straight from argument vectors.
 * The two checks are separate from the spawning: spawn_detached runs whatever it is given, so a
 * caller has to check first. own_arguments includes argv[0], while spawn_restart_helper puts the
 * binary there itself, so the first element must be dropped between the two.
 */
#include "zazi/platform/linux/desktop_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "xstd/str.h"

extern char** environ;

namespace zazi {

namespace {

// The result points into argv's strings, so argv must stay alive and unchanged while it is used.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  out.reserve(argv.size() + 1);
  for (const auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

bool is_openable_url(std::string_view url) {
  auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  // Control characters never reach the opener, whatever the scheme.
  for (unsigned char c : url) {
    if (c < 0x20 || c == 0x7f) return false;
  }
  std::string scheme;
  for (char c : url.substr(0, colon)) scheme.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
  if (scheme == "mailto") return colon + 1 < url.size();
  if (scheme != "http" && scheme != "https") return false;
  // A host must follow.
  return url.substr(colon + 1, 2) == "//" && url.size() > colon + 3;
}

bool is_inside_folder(const std::filesystem::path& path, const std::filesystem::path& folder) {
  std::error_code error;
  auto file = std::filesystem::canonical(path, error);
  if (error) return false;
  auto root = std::filesystem::canonical(folder, error);
  if (error) return false;
  // Compares whole path components, so /a/files2 is not inside /a/files. A component must be left
  // over after the root, which rules out the folder itself.
  auto [root_end, file_it] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  return root_end == root.end() && file_it != file.end() && std::filesystem::is_regular_file(file, error);
}

tl::expected<void, Error> spawn_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return tl::unexpected(Error("nothing to start"));
  auto args = c_argv(argv);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  // posix_spawnp returns the error number instead of setting errno.
  if (rc != 0) return tl::unexpected(Error(xstd::str("unable to start ", argv[0], ": ", std::strerror(rc))));
  // Collect the exit status so the child leaves no zombie behind.
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return {};
}

std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> out;
  std::size_t start = 0;
  // Every argument ends in a NUL, so empty ones are kept. An unreadable file gives an empty list.
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (all[i] == '\0') {
      out.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  return out;
}

tl::expected<void, Error> spawn_restart_helper(const std::filesystem::path& binary,
                                               const std::vector<std::string>& arguments) {
  // Opened before the fork so that the helper inherits it; the descriptor becomes readable when
  // this process exits.
  int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, ::getpid(), 0));
  if (pidfd < 0) return tl::unexpected(Error(xstd::str("unable to watch this process: ", std::strerror(errno))));
  std::vector<std::string> argv{binary.string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  auto args = c_argv(argv);
  pid_t child = ::fork();
  if (child < 0) {
    // Saved first, because close may overwrite errno.
    int error = errno;
    ::close(pidfd);
    return tl::unexpected(Error(xstd::str("failed to spawn restart helper: ", std::strerror(error))));
  }
  if (child == 0) {
    // The helper: a grandchild in its own session, so it outlives this process and its group.
    if (::fork() != 0) ::_exit(0);
    ::setsid();
    pollfd fd{pidfd, POLLIN, 0};
    while (::poll(&fd, 1, -1) < 0 && errno == EINTR) {
    }
    ::close(pidfd);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(pidfd);
  // Reaps the middle child, which exits right after its own fork. Success does not cover the later
  // execv.
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return {};
}

}  // namespace zazi
