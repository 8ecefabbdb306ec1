#include "xim_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include <X11/Xlib.h>

extern char** environ;

namespace x11test {

XimServer::~XimServer() {
  stop();
  if (watcher_ != nullptr) XCloseDisplay(watcher_);
}

bool XimServer::installed() { return ::access(kPath, X_OK) == 0; }

// One connection asks throughout: a new connection per question would crowd the X server's
// backlog under load.
bool XimServer::running() {
  if (watcher_ == nullptr) {
    watcher_ = XOpenDisplay(nullptr);
    if (watcher_ == nullptr) return false;
    server_atom_ = XInternAtom(watcher_, "@server=nabi", False);
  }
  return XGetSelectionOwner(watcher_, server_atom_) != None;
}

bool XimServer::wait_for(bool up) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (running() != up) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool XimServer::start() {
  char* argv[] = {const_cast<char*>(kPath), nullptr};
  // Not on the test's output: a server left behind by a test that died would hold ctest's pipe
  // open, and ctest would wait for it until the test's time-out.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = ::posix_spawn(&pid_, kPath, &actions, nullptr, argv, environ);
  ::posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  return wait_for(true);
}

bool XimServer::stop() {
  if (pid_ <= 0) return true;
  ::kill(pid_, SIGKILL);
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = 0;
  return wait_for(false);
}

}  // namespace x11test
