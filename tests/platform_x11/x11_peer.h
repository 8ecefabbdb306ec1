/*
 * Plays either side of a selection transfer over a separate X connection. To offer data, serve
 * takes the selection and starts a thread whose loop answers requests and feeds INCR chunks until
 * stop joins it. To fetch data, read asks on the caller's thread, using wait to pick out events
 * and take to collect the property. Both sides draw from the same event queue, so read, wait and
 * discard_events belong to a peer that is not serving at that moment.
 */
#pragma once
// A second X client of a test: it owns a selection and answers it (INCR for large offers), or reads
// one, on its own connection and thread, and keeps the client messages it is sent.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace x11test {

struct Offer {
  Atom type;
  int format;
  // Laid out as Xlib passes properties: a format 32 item fills a whole long, so three atoms take
  // 24 bytes where long has 8.
  std::vector<unsigned char> bytes;
};

// How a peer answers: items above `incr_above` bytes go out in INCR chunks of `chunk` bytes, each
// after `chunk_delay`; a silent peer answers TARGETS and nothing else. `listed` is what it answers
// TARGETS with (the offered targets when empty).
struct Manner {
  // The limit itself still goes out whole: 262144 bytes use one property, 262145 use INCR.
  std::size_t incr_above = 256 * 1024;
  std::size_t chunk = 64 * 1024;
  std::chrono::milliseconds chunk_delay{0};
  bool silent = false;
  std::vector<Atom> listed;
};

// A second client: owns a selection and answers it, or reads one, on its own connection.
class Peer {
 public:
  Peer() {
    dpy_ = XOpenDisplay(nullptr);
    window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    // Without this mask read would never see the PropertyNotify that announces each INCR chunk.
    XSelectInput(dpy_, window_, PropertyChangeMask);
  }
  ~Peer() {
    // The thread uses dpy_, so it has to be joined before the connection closes.
    stop();
    XDestroyWindow(dpy_, window_);
    XCloseDisplay(dpy_);
  }
  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }
  Window window() const { return window_; }
  Display* display() const { return dpy_; }

  // Owns `selection` and answers requests for the offered targets until stopped.
  void serve(Atom selection, std::map<Atom, Offer> offers, Manner manner = {}) {
    // Set before the thread starts, because loop reads the offers and the manner without a lock.
    offers_ = std::move(offers);
    manner_ = std::move(manner);
    XSetSelectionOwner(dpy_, selection, window_, CurrentTime);
    // The round trip makes the server handle the ownership change before serve returns, so a
    // request made afterwards finds this owner.
    XSync(dpy_, False);
    running_ = true;
    thread_ = std::thread([this] { loop(); });
  }
  void stop() {
    running_ = false;
    // The flag is checked between batches of events, so this may wait out a chunk delay. Stopping
    // twice, or without serve, does nothing more.
    if (thread_.joinable()) thread_.join();
  }

  // Reads a target of a selection owned by someone else, following INCR.
  std::optional<Offer> read(Atom selection, Atom target) {
    Atom property = atom("PEER_DATA");
    XConvertSelection(dpy_, selection, target, property, window_, CurrentTime);
    XSync(dpy_, False);
    XEvent e{};
    if (!wait([&](XEvent& ev) { return ev.type == SelectionNotify; }, e)) return std::nullopt;
    if (e.xselection.property == None) return std::nullopt;
    // Taking the property also deletes it, which is the owner's signal to send the first INCR
    // chunk.
    auto first = take(property);
    if (first.type != atom("INCR")) return first;
    Offer whole{0, 8, {}};
    while (true) {
      // Our own deletions raise PropertyNotify too, hence the check for a new value. Every chunk
      // gets a fresh timeout.
      if (!wait([&](XEvent& ev) { return ev.type == PropertyNotify && ev.xproperty.state == PropertyNewValue; }, e)) {
        return std::nullopt;
      }
      auto chunk = take(property);
      // An empty chunk ends an INCR transfer.
      if (chunk.bytes.empty()) break;
      whole.type = chunk.type;
      whole.bytes.insert(whole.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    return whole;
  }

  std::vector<XClientMessageEvent> messages;

  // Drops every event that has come so far (answers to earlier requests).
  void discard_events() {
    // Brings in events the server has already produced, so the loop drops those too. Client
    // messages dropped here are not kept in messages.
    XSync(dpy_, False);
    while (XPending(dpy_)) {
      XEvent e{};
      XNextEvent(dpy_, &e);
    }
  }

  // Polls ms / 2 times with 2 ms sleeps, so 3000 gives 1500 rounds and a value below 2 gives none.
  // Events that do not match are consumed; those after the match stay queued.
  bool wait(const std::function<bool(XEvent&)>& match, XEvent& out, int ms = 3000) {
    for (int i = 0; i < ms / 2; ++i) {
      while (XPending(dpy_)) {
        XNextEvent(dpy_, &out);
        if (out.type == ClientMessage) messages.push_back(out.xclient);
        if (match(out)) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

 private:
  Offer take(Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 24 allows 64 MiB. True deletes the property once it
    // has been read to its end.
    XGetWindowProperty(dpy_, window_, property, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after, &data);
    Offer o{type, format, {}};
    std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
    if (data) o.bytes.assign(data, data + count * unit);
    if (data) XFree(data);
    XSync(dpy_, False);
    return o;
  }

  void loop() {
    struct Incr {
      Window requestor;
      Atom property;
      Offer offer;
      std::size_t offset;
    };
    std::vector<Incr> sends;
    while (running_) {
      while (XPending(dpy_)) {
        XEvent e{};
        XNextEvent(dpy_, &e);
        if (e.type == SelectionRequest) {
          const auto& r = e.xselectionrequest;
          XEvent reply{};
          reply.xselection.type = SelectionNotify;
          reply.xselection.requestor = r.requestor;
          reply.xselection.selection = r.selection;
          reply.xselection.target = r.target;
          // None tells the requestor it was refused, and it stays so for a target that is not
          // offered.
          reply.xselection.property = None;
          if (r.target == atom("TARGETS")) {
            std::vector<long> list;
            for (const auto& [a, o] : offers_) list.push_back(static_cast<long>(a));
            // Replaces the real list, so a peer can advertise targets it will then refuse.
            if (!manner_.listed.empty()) list.assign(manner_.listed.begin(), manner_.listed.end());
            XChangeProperty(dpy_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.xselection.property = r.property;
          } else if (manner_.silent) {
            // Skips the reply altogether, leaving the requestor to its own timeout.
            continue;
          } else if (auto it = offers_.find(r.target); it != offers_.end()) {
            const Offer& o = it->second;
            if (o.bytes.size() > manner_.incr_above) {
              long size = static_cast<long>(o.bytes.size());
              // Selected before the reply goes out: the requestor's deletions drive the transfer,
              // and an early one would otherwise be missed.
              XSelectInput(dpy_, r.requestor, PropertyChangeMask);
              XChangeProperty(dpy_, r.requestor, r.property, atom("INCR"), 32, PropModeReplace,
                              reinterpret_cast<unsigned char*>(&size), 1);
              sends.push_back({r.requestor, r.property, o, 0});
            } else {
              int units = static_cast<int>(o.bytes.size() / (o.format == 32 ? sizeof(long) : 1));
              XChangeProperty(dpy_, r.requestor, r.property, o.type, o.format, PropModeReplace, o.bytes.data(), units);
            }
            reply.xselection.property = r.property;
          }
          XSendEvent(dpy_, r.requestor, False, NoEventMask, &reply);
          XFlush(dpy_);
        } else if (e.type == PropertyNotify && e.xproperty.state == PropertyDelete) {
          for (auto it = sends.begin(); it != sends.end(); ++it) {
            if (it->requestor != e.xproperty.window || it->property != e.xproperty.atom) continue;
            std::this_thread::sleep_for(manner_.chunk_delay);
            // With 64 KiB chunks, 150000 bytes go out as 65536, 65536 and 18928, then n is 0 and
            // the empty write marks the end.
            std::size_t n = std::min<std::size_t>(manner_.chunk, it->offer.bytes.size() - it->offset);
            XChangeProperty(dpy_, it->requestor, it->property, it->offer.type, 8, PropModeReplace,
                            it->offer.bytes.data() + it->offset, static_cast<int>(n));
            it->offset += n;
            XFlush(dpy_);
            // Erasing invalidates the iterator, so the break that follows is needed.
            if (n == 0) sends.erase(it);
            break;
          }
        } else if (e.type == ClientMessage) {
          std::lock_guard lock(mutex_);
          messages.push_back(e.xclient);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 public:
  // Guards messages against the serving thread; hold it to read them while the peer serves.
  std::mutex mutex_;

 private:
  Display* dpy_ = nullptr;
  Window window_ = 0;
  std::map<Atom, Offer> offers_;
  Manner manner_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};


}  // namespace x11test
