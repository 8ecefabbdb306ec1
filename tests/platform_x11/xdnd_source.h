#pragma once
// A drag source of another program for tests: its own X connection owns XdndSelection, answers
// text/uri-list from a thread, sends the XDND messages to a target window and records the
// target's answers. Only this header's implementation touches Xlib (its Window type clashes with
// the framework's).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace x11test {

class XdndSource {
 public:
  explicit XdndSource(std::string uri_list);
  ~XdndSource();
  XdndSource(const XdndSource&) = delete;
  XdndSource& operator=(const XdndSource&) = delete;

  void enter(std::uint64_t target);
  // At (x, y) of the target window's content, in device pixels.
  void position(std::uint64_t target, int x, int y);
  void drop(std::uint64_t target);
  void leave(std::uint64_t target);
  // The target's last XdndStatus and its XdndFinished: whether it accepted; none before one came.
  std::optional<bool> status_accepted() const;
  std::optional<bool> finished_accepted() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace x11test
