#pragma once
// A real XIM server under the test's X server (nabi, a Hangul input method that composes on the
// spot), started and killed by a test. Clients find a server through the selection it owns.
#include <sys/types.h>

struct _XDisplay;

namespace x11test {

class XimServer {
 public:
  static constexpr const char* kPath = "/usr/bin/nabi";
  static constexpr const char* kModifiers = "@im=nabi";

  XimServer() = default;
  XimServer(const XimServer&) = delete;
  XimServer& operator=(const XimServer&) = delete;
  ~XimServer();

  static bool installed();
  // Spawns the server and waits until it owns its selection; false when it did not come up.
  bool start();
  // Kills it outright (a server that shuts down politely may wait on a client that waits on it)
  // and waits until its selection is gone.
  bool stop();
  bool running();

 private:
  bool wait_for(bool running);
  pid_t pid_ = 0;
  _XDisplay* watcher_ = nullptr;
  unsigned long server_atom_ = 0;
};

}  // namespace x11test
