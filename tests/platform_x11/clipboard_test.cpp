// The CLIPBOARD selection and XDND drops against a second X client of the test, which runs on its
// own connection and thread: text with metadata, images, paths, INCR-sized items (> 256 KiB) and
// malformed answers.
#include <gmock/gmock.h>

#include <atomic>
#include <cstring>
#include <map>

#include "x11_fixture.h"
#include "zazi/platform/clipboard.h"
#include "zazi/platform/linux/x11_clipboard.h"

#include <X11/Xatom.h>

namespace x11test {
namespace {

struct Offer {
  Atom type;
  int format;
  std::vector<unsigned char> bytes;
};

// A second client: owns a selection and answers it, or reads one, on its own connection.
class Peer {
 public:
  Peer() {
    dpy_ = XOpenDisplay(nullptr);
    window_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy_, window_, PropertyChangeMask);
  }
  ~Peer() {
    stop();
    XDestroyWindow(dpy_, window_);
    XCloseDisplay(dpy_);
  }
  Atom atom(const char* name) { return XInternAtom(dpy_, name, False); }
  Window window() const { return window_; }
  Display* display() const { return dpy_; }

  // Owns `selection` and answers requests for the offered targets until stopped.
  void serve(Atom selection, std::map<Atom, Offer> offers) {
    offers_ = std::move(offers);
    XSetSelectionOwner(dpy_, selection, window_, CurrentTime);
    XSync(dpy_, False);
    running_ = true;
    thread_ = std::thread([this] { loop(); });
  }
  void stop() {
    running_ = false;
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
    auto first = take(property);
    if (first.type != atom("INCR")) return first;
    Offer whole{0, 8, {}};
    while (true) {
      if (!wait([&](XEvent& ev) { return ev.type == PropertyNotify && ev.xproperty.state == PropertyNewValue; }, e)) {
        return std::nullopt;
      }
      auto chunk = take(property);
      if (chunk.bytes.empty()) break;
      whole.type = chunk.type;
      whole.bytes.insert(whole.bytes.end(), chunk.bytes.begin(), chunk.bytes.end());
    }
    return whole;
  }

  std::vector<XClientMessageEvent> messages;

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
          reply.xselection.property = None;
          if (r.target == atom("TARGETS")) {
            std::vector<long> list;
            for (const auto& [a, o] : offers_) list.push_back(static_cast<long>(a));
            XChangeProperty(dpy_, r.requestor, r.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
            reply.xselection.property = r.property;
          } else if (auto it = offers_.find(r.target); it != offers_.end()) {
            const Offer& o = it->second;
            if (o.bytes.size() > 256 * 1024) {
              long size = static_cast<long>(o.bytes.size());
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
            std::size_t n = std::min<std::size_t>(64 * 1024, it->offer.bytes.size() - it->offset);
            XChangeProperty(dpy_, it->requestor, it->property, it->offer.type, 8, PropModeReplace,
                            it->offer.bytes.data() + it->offset, static_cast<int>(n));
            it->offset += n;
            XFlush(dpy_);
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
  std::mutex mutex_;

 private:
  Display* dpy_ = nullptr;
  Window window_ = 0;
  std::map<Atom, Offer> offers_;
  std::atomic<bool> running_{false};
  std::thread thread_;
};

std::vector<unsigned char> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

std::vector<unsigned char> le64(std::uint64_t v) {
  std::vector<unsigned char> out(8);
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  return out;
}

class ClipboardTest : public X11Test {
 protected:
  // Runs `body` on another thread while this one pumps the platform, as a real peer would.
  template <class F>
  auto while_pumping(F body) {
    using R = decltype(body());
    std::optional<R> result;
    std::thread t([&] { result.emplace(body()); });
    pump_until([&] { return result.has_value(); }, std::chrono::seconds(10));
    t.join();
    return std::move(*result);
  }
};

TEST_F(ClipboardTest, WrittenTextWithMetadataIsReadByAnotherClient) {
  platform_->write_to_clipboard({{zazi::ClipboardString{"hello ✓", std::string("{\"k\":1}")}}});
  Peer peer;
  Atom clipboard = peer.atom("CLIPBOARD");
  auto text = while_pumping([&] { return peer.read(clipboard, peer.atom("UTF8_STRING")); });
  ASSERT_TRUE(text);
  EXPECT_EQ(std::string(text->bytes.begin(), text->bytes.end()), "hello ✓");
  auto hash = while_pumping([&] { return peer.read(clipboard, peer.atom("ZADI internal text hash")); });
  ASSERT_TRUE(hash);
  EXPECT_EQ(hash->bytes, le64(zazi::clipboard_text_hash("hello ✓")));
  auto metadata = while_pumping([&] { return peer.read(clipboard, peer.atom("ZADI internal metadata")); });
  ASSERT_TRUE(metadata);
  EXPECT_EQ(std::string(metadata->bytes.begin(), metadata->bytes.end()), "{\"k\":1}");
  // This process owns the selection: its own read gives the item back at once.
  auto own = platform_->read_from_clipboard();
  ASSERT_TRUE(own);
  EXPECT_EQ(*own, (zazi::ClipboardItem{{zazi::ClipboardString{"hello ✓", std::string("{\"k\":1}")}}}));
}

TEST_F(ClipboardTest, LargeItemsGoOutInIncrChunks) {
  std::string big(300 * 1024, 'x');
  big.back() = 'y';
  platform_->write_to_clipboard(zazi::ClipboardItem::from_string(big));
  Peer peer;
  auto text = while_pumping([&] { return peer.read(peer.atom("CLIPBOARD"), peer.atom("UTF8_STRING")); });
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes.size(), big.size());
  EXPECT_EQ(text->bytes.back(), 'y');
}

TEST_F(ClipboardTest, ReadsTextMetadataOnlyWhileTheHashMatches) {
  Peer peer;
  Atom utf8 = peer.atom("UTF8_STRING"), hash = peer.atom("ZADI internal text hash"),
       meta = peer.atom("ZADI internal metadata");
  struct Case {
    const char* name;
    std::vector<unsigned char> hash_bytes;
    std::optional<std::string> expected;
  };
  std::vector<Case> cases = {
      {"matching hash", le64(zazi::clipboard_text_hash("pasted")), std::string("meta")},
      {"text replaced since", le64(zazi::clipboard_text_hash("other")), std::nullopt},
      {"malformed three-byte hash", {1, 2, 3}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    peer.serve(peer.atom("CLIPBOARD"), {{utf8, {utf8, 8, bytes_of("pasted")}},
                                        {hash, {hash, 8, c.hash_bytes}},
                                        {meta, {meta, 8, bytes_of("meta")}}});
    auto item = platform_->read_from_clipboard();
    peer.stop();
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, (zazi::ClipboardItem{{zazi::ClipboardString{"pasted", c.expected}}}));
  }
}

TEST_F(ClipboardTest, ReadsImagesPathsAndSkipsMalformedTargets) {
  Peer peer;
  Atom clipboard = peer.atom("CLIPBOARD");
  std::vector<unsigned char> png(300 * 1024);
  for (std::size_t i = 0; i < png.size(); ++i) png[i] = static_cast<unsigned char>(i * 7);
  Atom image_png = peer.atom("image/png");
  peer.serve(clipboard, {{image_png, {image_png, 8, png}}});
  auto image = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(image);
  const auto& entry = std::get<zazi::ClipboardImage>(image->entries.at(0));
  EXPECT_EQ(entry.format, zazi::ImageFormat::Png);
  EXPECT_EQ(entry.bytes, std::vector<std::uint8_t>(png.begin(), png.end()));
  EXPECT_EQ(entry.id, zazi::image_identity_hash(entry.bytes));

  Atom uris = peer.atom("text/uri-list");
  peer.serve(clipboard, {{uris, {uris, 8, bytes_of("# copied\r\nfile:///tmp/a%20b.txt\r\nfile:///home/c\r\n")}}});
  auto paths = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->text(), "/tmp/a b.txt\n/home/c");

  // Text in 32-bit units is malformed: it is skipped, and nothing else is offered.
  Atom utf8 = peer.atom("UTF8_STRING");
  std::vector<unsigned char> words(4 * sizeof(long), 'a');
  peer.serve(clipboard, {{utf8, {utf8, 32, words}}});
  EXPECT_FALSE(platform_->read_from_clipboard());
  peer.stop();
}

TEST_F(ClipboardTest, AFileDropFromASyntheticSourceGivesEnteredHoveringDropped) {
  auto& w = open(params(100, 100, 300, 200));
  std::vector<std::string> events;
  w.on_input([&](zazi::InputEvent e) {
    if (std::holds_alternative<zazi::FileDropEvent>(e)) events.push_back(zazi::debug_string(e));
    return zazi::InputOutcome{};
  });
  pump();
  Peer peer;
  Atom uris = peer.atom("text/uri-list");
  peer.serve(peer.atom("XdndSelection"), {{uris, {uris, 8, bytes_of("file:///tmp/one.txt\r\nfile:///tmp/t%C3%BCr\r\n")}}});
  auto target = static_cast<Window>(w.raw_handle());
  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = peer.atom(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(peer.window());
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(peer.display(), target, False, NoEventMask, &e);
    XFlush(peer.display());
  };
  send("XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
  send("XdndPosition", 0, (150L << 16) | 130L, CurrentTime, static_cast<long>(peer.atom("XdndActionCopy")));
  ASSERT_TRUE(pump_until([&] { return events.size() == 1; }));
  send("XdndPosition", 0, (160L << 16) | 140L, CurrentTime, static_cast<long>(peer.atom("XdndActionCopy")));
  send("XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(pump_until([&] { return events.size() == 3; }));
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "FileDrop(Entered { position: Point { x: 50 px, y: 30 px }, paths: [\"/tmp/one.txt\", "
                          "\"/tmp/t\u00fcr\"] })",
                          "FileDrop(Hovering { position: Point { x: 60 px, y: 40 px } })",
                          "FileDrop(Dropped { position: Point { x: 60 px, y: 40 px } })"));
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(peer.mutex_);
    return std::any_of(peer.messages.begin(), peer.messages.end(),
                       [&](const XClientMessageEvent& m) { return m.message_type == peer.atom("XdndFinished"); });
  }));
  peer.stop();
  std::lock_guard lock(peer.mutex_);
  const auto& status = peer.messages.front();
  EXPECT_EQ(status.message_type, peer.atom("XdndStatus"));
  EXPECT_EQ(status.data.l[1] & 1, 1);
}


// The source side of XDND messages to one of the platform's windows.
void send_xdnd(Peer& peer, Window target, const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = peer.atom(type);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(peer.window());
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(peer.display(), target, False, NoEventMask, &e);
  XFlush(peer.display());
}

TEST_F(ClipboardTest, ADropOfNothingButForeignUrisIsRefusedAndFinishedUnaccepted) {
  auto& w = open(params(100, 100, 300, 200));
  std::vector<std::string> events;
  w.on_input([&](zazi::InputEvent e) {
    if (std::holds_alternative<zazi::FileDropEvent>(e)) events.push_back(zazi::debug_string(e));
    return zazi::InputOutcome{};
  });
  pump();
  Peer peer;
  Atom uris = peer.atom("text/uri-list");
  peer.serve(peer.atom("XdndSelection"),
             {{uris, {uris, 8, bytes_of("https://example.com/a\r\nfile://elsewhere/etc/passwd\r\nfile:///tmp/../etc\r\n")}}});
  auto target = static_cast<Window>(w.raw_handle());
  send_xdnd(peer, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
  send_xdnd(peer, target, "XdndPosition", 0, (150L << 16) | 130L, CurrentTime,
            static_cast<long>(peer.atom("XdndActionCopy")));
  send_xdnd(peer, target, "XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(peer.mutex_);
    return std::any_of(peer.messages.begin(), peer.messages.end(),
                       [&](const XClientMessageEvent& m) { return m.message_type == peer.atom("XdndFinished"); });
  }));
  peer.stop();
  EXPECT_TRUE(events.empty());
  std::lock_guard lock(peer.mutex_);
  const auto& status = peer.messages.front();
  EXPECT_EQ(status.message_type, peer.atom("XdndStatus"));
  EXPECT_EQ(status.data.l[1] & 1, 0);
  auto done = std::find_if(peer.messages.begin(), peer.messages.end(),
                           [&](const XClientMessageEvent& m) { return m.message_type == peer.atom("XdndFinished"); });
  EXPECT_EQ(done->data.l[1] & 1, 0);
  EXPECT_EQ(done->data.l[2], 0);
}

TEST_F(ClipboardTest, ASecondEnterWithoutLeaveEndsTheFirstDragAndALeaveEndsTheSecond) {
  auto& w = open(params(100, 100, 300, 200));
  std::vector<std::string> events;
  w.on_input([&](zazi::InputEvent e) {
    if (std::holds_alternative<zazi::FileDropEvent>(e)) events.push_back(zazi::debug_string(e));
    return zazi::InputOutcome{};
  });
  pump();
  Peer peer;
  Atom uris = peer.atom("text/uri-list");
  peer.serve(peer.atom("XdndSelection"), {{uris, {uris, 8, bytes_of("file:///tmp/one.txt\r\n")}}});
  auto target = static_cast<Window>(w.raw_handle());
  auto enter_at = [&](long x, long y) {
    send_xdnd(peer, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
    send_xdnd(peer, target, "XdndPosition", 0, (x << 16) | y, CurrentTime,
              static_cast<long>(peer.atom("XdndActionCopy")));
  };
  enter_at(150, 130);
  ASSERT_TRUE(pump_until([&] { return events.size() == 1; }));
  enter_at(170, 150);
  ASSERT_TRUE(pump_until([&] { return events.size() == 3; }));
  send_xdnd(peer, target, "XdndLeave", 0, 0, 0, 0);
  ASSERT_TRUE(pump_until([&] { return events.size() == 4; }));
  peer.stop();
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "FileDrop(Entered { position: Point { x: 50 px, y: 30 px }, paths: [\"/tmp/one.txt\"] })",
                          "FileDrop(Exited)",
                          "FileDrop(Entered { position: Point { x: 70 px, y: 50 px }, paths: [\"/tmp/one.txt\"] })",
                          "FileDrop(Exited)"));
}

}  // namespace
}  // namespace x11test
