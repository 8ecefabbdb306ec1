#pragma once
// X11Clipboard: the CLIPBOARD selection. While this process holds an item it owns the selection
// (through the client's helper window) and answers requests for the item's targets; items larger
// than one request go out in INCR chunks, every transfer sharing the item's one copy, and a
// transfer whose requestor stops asking is dropped. Reading asks the owner for TARGETS, then for
// each supported target once, in the owner's order, all under one deadline (another program can
// never hold the main thread longer); every property read is bounded by its size, and a malformed
// answer is an error, never a crash. Text that enters is made valid UTF-8.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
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

  // False when this process did not become the selection's owner (or the picture did not convert).
  bool write(ClipboardItem item);
  std::optional<ClipboardItem> read();

  using Clock = std::chrono::steady_clock;

  // Fetches one target of a selection into the helper window; INCR transfers are followed. The
  // whole transfer ends by `deadline`.
  tl::expected<SelectionData, Error> convert(Atom selection, Atom target, Clock::time_point deadline);

  // Selection events for the helper window and INCR property deletions; true when handled.
  bool handle_event(const XEvent& event);

  // Items at or above this size go out in INCR chunks of this size.
  static constexpr std::size_t kChunk = 64 * 1024;
  // No answer larger than this is read.
  static constexpr std::size_t kMaxRead = 64 * 1024 * 1024;
  // A whole read (TARGETS, the target, its chunks, the text's metadata) ends by this.
  static constexpr std::chrono::milliseconds kReadDeadline{3000};
  // An INCR transfer whose requestor has not asked for the next chunk for this long is dropped
  // (at the next selection event: no timer runs for it).
  static constexpr std::chrono::seconds kIncrIdle{10};

  // For the tests: a shorter read deadline, and the clock that ages INCR transfers.
  void set_read_deadline(std::chrono::milliseconds deadline) { read_deadline_ = deadline; }
  void set_clock(std::function<Clock::time_point()> now) { now_ = std::move(now); }
  // The INCR transfers in progress, and the bytes they hold between them.
  std::size_t incr_send_count() const { return incr_sends_.size(); }
  std::size_t incr_send_bytes() const;

 private:
  using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
  struct Target {
    Atom atom;
    Atom type;
    Bytes bytes;
  };
  struct IncrSend {
    Window requestor;
    Atom property;
    Atom type;
    Bytes bytes;
    std::size_t offset = 0;
    Clock::time_point last_asked;
  };

  std::optional<std::vector<Target>> targets_for(const ClipboardItem& item);
  void answer_request(const XSelectionRequestEvent& request);
  bool send_target(Window requestor, Atom property, const Target& target);
  void drop_idle_sends();
  tl::expected<SelectionData, Error> read_property(Window window, Atom property, bool remove);
  std::optional<ClipboardItem> read_owned() const;
  std::optional<ClipboardEntry> read_target(Atom target, Clock::time_point deadline);

  X11Client& client_;
  std::optional<ClipboardItem> item_;
  std::vector<Target> targets_;
  std::map<std::pair<Window, Atom>, IncrSend> incr_sends_;
  std::chrono::milliseconds read_deadline_ = kReadDeadline;
  std::function<Clock::time_point()> now_ = [] { return Clock::now(); };
};

// Paths of a text/uri-list: local file URIs only, strictly decoded (xdnd_uri.h); the rest skipped.
// A drop takes them as a list; a paste joins them into lines of one text, so there a path with a
// line break or that is not UTF-8 is skipped (see X11Clipboard::read).
std::vector<std::string> paths_from_uri_list(std::string_view list);
std::string uri_list_from_paths(const std::vector<std::string>& paths);

}  // namespace zazi
