#pragma once
// A child process's environment, made before the fork: between the fork and the exec the child
// may only make async-signal-safe calls, since another thread may hold the allocator's lock at the
// fork, and setenv allocates (a child stuck there never starts its program).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace xstd {

// This process's environment with `over` laid over it (an empty value unsets the variable).
inline std::vector<std::string> environment_with(const std::map<std::string, std::string>& over) {
  std::vector<std::string> out;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (!over.contains(std::string(text.substr(0, text.find('='))))) out.emplace_back(text);
  }
  for (const auto& [k, v] : over) {
    if (!v.empty()) out.push_back(k + "=" + v);
  }
  return out;
}

// The null-ended list of pointers exec takes; `texts` must outlive it.
inline std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts) out.push_back(t.data());
  out.push_back(nullptr);
  return out;
}

// Runs the test `test` of this test binary again in a process of its own, with `over` laid over the
// environment (a test that must see a fresh process, or one without the suite's settings); the
// process's exit status, or -1 when it did not exit or could not be started.
inline int exit_status_of_test_alone(const std::string& test, const std::map<std::string, std::string>& over) {
  std::vector<std::string> env = environment_with(over);
  std::vector<std::string> args{"/proc/self/exe", "--gtest_filter=" + test};
  std::vector<char*> argv = pointers_to(args), envp = pointers_to(env);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Runs `steps` in a process of this test binary of its own (the test `test`, which calls this, is
// started again with `child_variable` set): what a fresh process sees, such as the libraries it
// maps at its first call. The child's steps' result (0: all as it should be, else the step that
// went wrong), or -1 when it did not exit.
inline int status_of_steps_alone(const std::string& test, const char* child_variable, int (*steps)()) {
  if (std::getenv(child_variable) != nullptr) std::_Exit(steps());
  return exit_status_of_test_alone(test, {{child_variable, "1"}});
}

// Whether a library whose path holds `name` (e.g. "/libcurl.so") is mapped in this process.
inline bool library_mapped(std::string_view name) {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find(name) != std::string::npos;
}

}  // namespace xstd
