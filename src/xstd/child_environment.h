#pragma once
// A child process's environment, made before the fork: between the fork and the exec the child
// may only make async-signal-safe calls, since another thread may hold the allocator's lock at the
// fork, and setenv allocates (a child stuck there never starts its program).
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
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

}  // namespace xstd
