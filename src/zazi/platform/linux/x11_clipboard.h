#pragma once
// X11Clipboard: the CLIPBOARD selection. While this process holds an item it owns the selection
// (through the client's helper window) and answers requests for the item's targets; items larger
// than one request go out in INCR chunks. Reading asks the owner for TARGETS, then for the first
// supported target, waiting a bounded time; every property read is bounded by its size, and a
// malformed answer is an error, never a crash.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>
#include <tl/expected.hpp>

#include "zazi/future/error.h"
#include "zazi/platform/clipboard.h"
#include "zazi/platform/platform.h"

#include <X11/Xlib.h>

namespace zazi {

class X11Client;

struct SelectionData {
  Atom type = 0;
  int format = 8;
  std::vector<std::uint8_t> bytes;
};

class X11Clipboard {
 public:
  explicit X11Clipboard(X11Client& client);

  void write(ClipboardItem item);
  std::optional<ClipboardItem> read();

  // Fetches one target of a selection into the helper window; INCR transfers are followed.
  tl::expected<SelectionData, Error> convert(Atom selection, Atom target, std::chrono::milliseconds timeout);

  // Selection events for the helper window and INCR property deletions; true when handled.
  bool handle_event(const XEvent& event);

  // Items at or above this size go out in INCR chunks of this size.
  static constexpr std::size_t kChunk = 64 * 1024;
  // No answer larger than this is read.
  static constexpr std::size_t kMaxRead = 64 * 1024 * 1024;

 private:
  struct Target {
    Atom atom;
    Atom type;
    std::vector<std::uint8_t> bytes;
  };
  struct IncrSend {
    Window requestor;
    Atom property;
    Atom type;
    std::vector<std::uint8_t> bytes;
    std::size_t offset = 0;
  };

  void answer_request(const XSelectionRequestEvent& request);
  bool send_target(Window requestor, Atom property, const Target& target);
  tl::expected<SelectionData, Error> read_property(Window window, Atom property, bool remove);
  std::optional<ClipboardItem> read_owned() const;
  std::optional<ClipboardEntry> read_target(Atom target);

  X11Client& client_;
  std::optional<ClipboardItem> item_;
  std::vector<Target> targets_;
  std::map<std::pair<Window, Atom>, IncrSend> incr_sends_;
};

// Paths of a text/uri-list: local file URIs only, strictly decoded (xdnd_uri.h); the rest skipped.
std::vector<std::string> paths_from_uri_list(std::string_view list);
std::string uri_list_from_paths(const std::vector<std::string>& paths);

}  // namespace zazi
