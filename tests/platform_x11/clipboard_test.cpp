// The CLIPBOARD selection and XDND drops against a second X client of the test, which runs on its
// own connection and thread: text with metadata, images, paths, INCR-sized items (> 256 KiB) and
// malformed answers.
#include <gmock/gmock.h>

#include <thread>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

#include "x11_fixture.h"
#include "x11_peer.h"
#include "xlog/test_capture.h"
#include "zazi/image/decoders.h"
#include "zazi/platform/clipboard.h"
#include "zazi/platform/linux/x11_clipboard.h"

#include <X11/Xatom.h>

namespace x11test {
namespace {

// The copy takes the view's full length, so no terminating zero is added to what the peer serves.
std::vector<unsigned char> bytes_of(std::string_view s) { return {s.begin(), s.end()}; }

// Puts bits 8i to 8i+7 of the value into byte i, which gives the same bytes on a host of either
// byte order. For 0x0102 the result starts 02, 01 and goes on with six zeros.
std::vector<unsigned char> le64(std::uint64_t v) {
  std::vector<unsigned char> out(8);
  for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  return out;
}

// Each test has two sides: the platform under test, which this thread drives, and a Peer with its
// own connection. Where the platform reads from the peer, a plain call is enough, because the peer
// answers on its own thread. Where the peer reads from the platform, the call goes through
// while_pumping, because the platform answers only while its events are pumped.
class ClipboardTest : public X11Test {
 protected:
  void SetUp() override {
    // The converter is state of the whole program, not of one platform object. The test of refused
    // pictures takes it out for a moment and puts it back itself.
    zazi::install_clipboard_png_converter();
    X11Test::SetUp();
  }
  // Runs `body` on another thread while this one pumps the platform, as a real peer would.
  template <class F>
  auto while_pumping(F body) {
    using R = decltype(body());
    std::optional<R> result;
    // The peer's read waits for an answer that this thread must produce, so running the body here
    // would leave it waiting on its own caller.
    std::thread t([&] { result.emplace(body()); });
    pump_until([&] { return result.has_value(); }, std::chrono::seconds(10));
    // The body captures locals of the calling test by reference, so the thread has to end before
    // this returns, also when pumping gave up after ten seconds.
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
  // The hash covers the text alone, not the metadata, and travels as eight bytes with the lowest
  // first.
  EXPECT_EQ(hash->bytes, le64(zazi::clipboard_text_hash("hello ✓")));
  // The metadata as every program that shares the target writes it: UTF-16LE and a 0x0000 unit.
  auto metadata = while_pumping([&] { return peer.read(clipboard, peer.atom("ZADI internal metadata")); });
  ASSERT_TRUE(metadata);
  // The seven characters of {"k":1} become 14 bytes, and the closing zero unit makes 16.
  EXPECT_EQ(metadata->bytes, (std::vector<unsigned char>{'{', 0, '"', 0, 'k', 0, '"', 0, ':', 0, '1', 0, '}', 0, 0, 0}));
  // This process owns the selection: its own read gives the item back at once.
  auto own = platform_->read_from_clipboard();
  ASSERT_TRUE(own);
  EXPECT_EQ(*own, (zazi::ClipboardItem{{zazi::ClipboardString{"hello ✓", std::string("{\"k\":1}")}}}));
}

TEST_F(ClipboardTest, LargeItemsGoOutInIncrChunks) {
  // 307200 bytes lie above the 262144 from which items go out in chunks. The last byte differs
  // from the others, so the two checks below catch both a missing chunk and a wrong end.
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
  // The text and metadata served are the same in each case. Just the hash bytes change, so the
  // hash alone decides whether the metadata is used.
  struct Case {
    const char* name;
    // Eight little-endian bytes are a well-formed hash. The third case offers three, which must
    // count as no match rather than be read beyond their end.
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
                                        {meta, {meta, 8, {'m', 0, 'e', 0, 't', 0, 'a', 0, 0, 0}}}});
    auto item = platform_->read_from_clipboard();
    peer.stop();
    ASSERT_TRUE(item);
    // A hash that does not match costs the metadata only; the pasted text itself still arrives in
    // all three cases.
    EXPECT_EQ(*item, (zazi::ClipboardItem{{zazi::ClipboardString{"pasted", c.expected}}}));
  }
}

TEST_F(ClipboardTest, ReadsImagesPathsAndSkipsMalformedTargets) {
  Peer peer;
  Atom clipboard = peer.atom("CLIPBOARD");
  std::vector<unsigned char> png(300 * 1024);
  // The bytes run 0, 7, 14 and so on modulo 256, so neighbours differ and shifted data shows up in
  // the comparison. They are no real PNG file either, so the read has to hand them over without
  // decoding them.
  for (std::size_t i = 0; i < png.size(); ++i) png[i] = static_cast<unsigned char>(i * 7);
  Atom image_png = peer.atom("image/png");
  peer.serve(clipboard, {{image_png, {image_png, 8, png}}});
  auto image = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(image);
  const auto& entry = std::get<zazi::ClipboardImage>(image->entries.at(0));
  EXPECT_EQ(entry.format, zazi::ImageFormat::Png);
  EXPECT_EQ(entry.bytes, std::vector<std::uint8_t>(png.begin(), png.end()));
  // The id is derived from the bytes received, so the same picture copied twice gets the same id.
  EXPECT_EQ(entry.id, zazi::image_identity_hash(entry.bytes));

  Atom uris = peer.atom("text/uri-list");
  // The list covers three rules of the format: a line starting with # is a comment, lines end in
  // CR LF, and %20 stands for a space. The two paths left are joined by a newline in text().
  peer.serve(clipboard, {{uris, {uris, 8, bytes_of("# copied\r\nfile:///tmp/a%20b.txt\r\nfile:///home/c\r\n")}}});
  auto paths = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->text(), "/tmp/a b.txt\n/home/c");

  // Text in 32-bit units is malformed: it is skipped, and nothing else is offered.
  Atom utf8 = peer.atom("UTF8_STRING");
  // Xlib hands over 32-bit property data as an array of long, so four units take 4 * sizeof(long)
  // bytes in memory, which is 32 where a long has eight.
  std::vector<unsigned char> words(4 * sizeof(long), 'a');
  peer.serve(clipboard, {{utf8, {utf8, 32, words}}});
  EXPECT_FALSE(platform_->read_from_clipboard());
  peer.stop();
}

// Another program decides how fast it answers: a whole read, TARGETS, each target and its INCR
// chunks, ends at one deadline, and each target is asked once however often it is listed.
TEST_F(ClipboardTest, AReadOfAnOwnerThatStallsEndsAtOneDeadline) {
  // Short enough to keep the test quick, and far below the four seconds the dripping owner needs,
  // so the deadline is what ends that read.
  client().clipboard().set_read_deadline(std::chrono::milliseconds(400));
  Peer peer;
  Atom clipboard = peer.atom("CLIPBOARD"), utf8 = peer.atom("UTF8_STRING"), png = peer.atom("image/png");
  struct Case {
    const char* name;
    Manner manner;
  };
  Manner drip;  // 41 bytes, one every 100 ms: 4 s when each chunk has its own wait
  drip.incr_above = 0;
  drip.chunk = 1;
  drip.chunk_delay = std::chrono::milliseconds(100);
  Manner mute;  // 80 listed targets, none answered: one wait each was 80 waits
  mute.silent = true;
  for (int i = 0; i < 40; ++i) {
    mute.listed.push_back(utf8);
    mute.listed.push_back(png);
  }
  const Case cases[] = {{"one byte per chunk", drip}, {"unanswered targets", mute}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At one byte per 100 ms about four of the 41 bytes have come when the 400 ms are over. The
    // read must then give nothing, not the piece of text received so far.
    peer.serve(clipboard, {{utf8, {utf8, 8, bytes_of(std::string(41, 'z'))}}}, c.manner);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(platform_->read_from_clipboard());
    auto took = std::chrono::steady_clock::now() - start;
    peer.stop();
    // The bound is five times the deadline, which leaves room for a slow machine, yet half of what
    // a separate wait for each chunk would take.
    EXPECT_LT(took, std::chrono::milliseconds(2000));
  }
  // A prompt owner is read within the same deadline as before. Requests the stalled cases left in
  // flight are let die first, so a late answer meant for them cannot be taken for this read's.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  peer.serve(clipboard, {{utf8, {utf8, 8, bytes_of("quick")}}});
  auto item = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->text(), "quick");
}

// Requestors that start an INCR transfer and never ask for its next chunk: every transfer shares the
// item's one copy, and one left idle longer than the limit is dropped at the next request.
TEST_F(ClipboardTest, IncrTransfersShareOneCopyAndIdleOnesAreDropped) {
  // The clipboard's idle limit is measured with a clock the test can set, so the transfers grow
  // old without any real waiting.
  auto& clipboard = client().clipboard();
  auto now = std::chrono::steady_clock::now();
  clipboard.set_clock([&] { return now; });
  struct RealClockAfter {  // `now` ends with this test, the clipboard does not
    zazi::X11Clipboard& clipboard;
    // This object is declared after `now` and so is destroyed before it. As a destructor it also
    // runs when a failed ASSERT leaves the test early, so the clipboard does not keep a reference
    // to a dead local.
    ~RealClockAfter() { clipboard.set_clock([] { return std::chrono::steady_clock::now(); }); }
  } real_clock_after{clipboard};
  const std::string big(1 << 20, 'q');
  platform_->write_to_clipboard(zazi::ClipboardItem::from_string(big));
  Peer peer;
  // Each request names a property of its own. Thirty transfers to one window would otherwise share
  // a single property and could not be told apart.
  auto request = [&](int i) {
    Atom property = peer.atom(("PEER_INCR_" + std::to_string(i)).c_str());
    // In the INCR protocol a requestor asks for the next chunk by deleting the property. Nothing
    // here deletes it, so each transfer stays at its start.
    XConvertSelection(peer.display(), peer.atom("CLIPBOARD"), peer.atom("UTF8_STRING"), property, peer.window(), CurrentTime);
    // Xlib buffers requests, and no call that would send them follows on this connection, so
    // without the flush the platform might not see them.
    XFlush(peer.display());
  };
  for (int i = 0; i < 30; ++i) request(i);
  ASSERT_TRUE(pump_until([&] { return clipboard.incr_send_count() == 30; }));
  // With a copy for each transfer this would be 30 MiB instead of 1 MiB.
  EXPECT_EQ(clipboard.incr_send_bytes(), big.size()) << "one copy for all";
  // One second past the limit makes all thirty transfers idle. Moving the clock drops none of them
  // by itself.
  now += zazi::X11Clipboard::kIncrIdle + std::chrono::seconds(1);
  // The request numbered 30 is the 31st. Handling it removes the thirty idle transfers and adds
  // its own, which is why the count below is 1 and not 0 or 31.
  request(30);
  ASSERT_TRUE(pump_until([&] { return clipboard.incr_send_count() == 1; }));
  EXPECT_EQ(clipboard.incr_send_bytes(), big.size());
  // The one still asking gets its whole item.
  peer.discard_events();
  auto text = while_pumping([&] { return peer.read(peer.atom("CLIPBOARD"), peer.atom("UTF8_STRING")); });
  ASSERT_TRUE(text);
  EXPECT_EQ(text->bytes.size(), big.size());
}

// Pasted text is valid UTF-8 where it enters; a path of a uri-list stays one path or is left out.
TEST_F(ClipboardTest, PastedTextIsMadeValidAndPathsStayWhole) {
  Peer peer;
  Atom clipboard = peer.atom("CLIPBOARD"), utf8 = peer.atom("UTF8_STRING"), uris = peer.atom("text/uri-list");
  // The literal is split because a hex escape takes in all hex digits that follow, and b is one.
  // FF is no UTF-8 byte and becomes one replacement character; E2 82 is the start of a three-byte
  // character that is cut off, and becomes one as well, not two.
  peer.serve(clipboard, {{utf8, {utf8, 8, bytes_of("a\xFF" "b\xE2\x82")}}});
  auto text = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "a\uFFFDb\uFFFD");
  // Since paths are joined by newlines, a decoded %0A would turn the first entry into two paths,
  // the second being /etc/passwd. The entries with %0D and with %FF, which is not UTF-8, are left
  // out too, and the good path between them is kept.
  peer.serve(clipboard, {{uris, {uris, 8, bytes_of("file:///tmp/one%0A/etc/passwd\r\nfile:///tmp/two\r\n"
                                                   "file:///tmp/%FF\r\nfile:///tmp/th%0Dree\r\n")}}});
  auto paths = platform_->read_from_clipboard();
  peer.stop();
  ASSERT_TRUE(paths);
  EXPECT_EQ(paths->text(), "/tmp/two");
}

// A file that cannot be opened gives an empty vector, not an error, so a missing fixture shows up
// later as a picture that does not convert.
std::vector<std::uint8_t> image_fixture(const char* name) {
  std::ifstream in(std::filesystem::path(TOVANA_SOURCE_DIR) / "tests/fixtures/images" / name, std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration.
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every raster picture is offered as PNG (JPEG and GIF also as themselves); one that does not
// convert leaves the clipboard with its owner.
TEST_F(ClipboardTest, PicturesAreOfferedAsPngAndABrokenOneLeavesTheOwner) {
  // `targets` is the exact list another client must see, in order: the picture's own format first
  // where it is offered, then PNG. WebP, BMP and TIFF are offered as PNG alone.
  struct Case {
    zazi::ImageFormat format;
    const char* file;
    std::vector<std::string> targets;
  };
  const Case cases[] = {
      {zazi::ImageFormat::Png, "still.png", {"image/png"}},
      {zazi::ImageFormat::Jpeg, "still.jpg", {"image/jpeg", "image/png"}},
      {zazi::ImageFormat::Gif, "anim.gif", {"image/gif", "image/png"}},
      {zazi::ImageFormat::Webp, "still.webp", {"image/png"}},
      {zazi::ImageFormat::Bmp, "still.bmp", {"image/png"}},
      {zazi::ImageFormat::Tiff, "still.tif", {"image/png"}},
  };
  Peer peer;
  Atom clipboard = peer.atom("CLIPBOARD");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    zazi::ClipboardImage image{c.format, image_fixture(c.file), 0};
    // A new capture for each picture keeps the messages of one case out of the next.
    xlog::testing::LogCapture log("zazi::platform::linux::clipboard=warn");
    platform_->write_to_clipboard(zazi::ClipboardItem{{image}});
    EXPECT_TRUE(log.messages("WARN").empty()) << "a picture that converts is no failure";
    auto listed = while_pumping([&] { return peer.read(clipboard, peer.atom("TARGETS")); });
    ASSERT_TRUE(listed);
    std::vector<std::string> names;
    // TARGETS is a property of 32-bit units, so each atom takes sizeof(long) bytes here. The
    // condition leaves out an incomplete unit at the end, and memcpy reads the value without
    // relying on the alignment of the byte buffer.
    for (std::size_t i = 0; i + sizeof(long) <= listed->bytes.size(); i += sizeof(long)) {
      long atom = 0;
      std::memcpy(&atom, listed->bytes.data() + i, sizeof(long));
      char* name = XGetAtomName(peer.display(), static_cast<Atom>(atom));
      // TARGETS is itself a target that can be listed. It says nothing about the picture, so it is
      // left out of the comparison.
      if (std::string(name) != "TARGETS") names.emplace_back(name);
      // XGetAtomName allocates the string. `names` holds its own copy by now.
      XFree(name);
    }
    EXPECT_EQ(names, c.targets);
    auto png = while_pumping([&] { return peer.read(clipboard, peer.atom("image/png")); });
    ASSERT_TRUE(png);
    auto decoded = zazi::decode_png(std::vector<std::uint8_t>(png->bytes.begin(), png->bytes.end()));
    ASSERT_TRUE(decoded.has_value()) << decoded.error();
    // The GIF fixture is 4 pixels wide and the others 8, so the width shows that the PNG was made
    // from this picture. front() is the first frame.
    EXPECT_EQ(decoded->front().width, c.format == zazi::ImageFormat::Gif ? 4u : 8u);
  }
  // A picture that does not decode, and one in a program that installed no decoders.
  std::vector<std::uint8_t> broken = image_fixture("still.webp");
  // Half the file still begins like a WebP, so the failure comes from decoding it and not from an
  // unknown format.
  broken.resize(broken.size() / 2);
  struct Refused {
    const char* what;
    zazi::ClipboardImage image;
    bool decoders;
  };
  const Refused refused[] = {
      {"broken WebP", {zazi::ImageFormat::Webp, broken, 0}, true},
      {"JPEG without decoders", {zazi::ImageFormat::Jpeg, image_fixture("still.jpg"), 0}, false},
  };
  Atom utf8 = peer.atom("UTF8_STRING");
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    // The peer must own the selection before the write, or there would be no owner for the refused
    // write to leave in place.
    peer.serve(clipboard, {{utf8, {utf8, 8, bytes_of("kept")}}});
    xlog::testing::LogCapture log("zazi::platform::linux::clipboard=warn");
    if (!r.decoders) zazi::set_clipboard_png_converter(nullptr);
    platform_->write_to_clipboard(zazi::ClipboardItem{{r.image}});
    // The converter goes back in right after the write and ahead of the checks, so a failing check
    // cannot leave later tests without it.
    zazi::install_clipboard_png_converter();
    // This asks the X server who owns the selection, independently of what the platform believes.
    EXPECT_EQ(XGetSelectionOwner(dpy(), client().atoms().clipboard), peer.window());
    EXPECT_EQ(log.messages("ERROR").size(), 1u);
    EXPECT_TRUE(log.messages("WARN").empty());
    // Getting "kept" back shows that the refused picture was not stored as the platform's own item
    // either, since an owner answers its own reads directly.
    auto still = platform_->read_from_clipboard();
    peer.stop();
    ASSERT_TRUE(still);
    EXPECT_EQ(still->text(), "kept");
  }
}

TEST_F(ClipboardTest, AFileDropFromASyntheticSourceGivesEnteredHoveringDropped) {
  // The window's origin is at (100, 100). Drag positions are sent in root coordinates and reported
  // relative to the window, so 150, 130 becomes 50, 30.
  auto& w = open(params(100, 100, 300, 200));
  std::vector<std::string> events;
  w.on_input([&](zazi::InputEvent e) {
    // Other input is ignored, so pointer or focus events cannot upset the event counts the test
    // waits for.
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
    // With an empty event mask the server delivers the event to the client that created the
    // window, whatever that client selected.
    XSendEvent(peer.display(), target, False, NoEventMask, &e);
    XFlush(peer.display());
  };
  // XDND keeps the protocol version in the top byte of this value, here 5. The lowest bit is
  // clear, which means that the types are all in the three fields that follow and no longer list
  // has to be fetched.
  send("XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
  // The position is packed with x in the high 16 bits and y in the low 16.
  send("XdndPosition", 0, (150L << 16) | 130L, CurrentTime, static_cast<long>(peer.atom("XdndActionCopy")));
  // Entered carries the paths, so it can come only after the platform has fetched XdndSelection
  // from the peer.
  ASSERT_TRUE(pump_until([&] { return events.size() == 1; }));
  send("XdndPosition", 0, (160L << 16) | 140L, CurrentTime, static_cast<long>(peer.atom("XdndActionCopy")));
  // A drop message has no position. The Dropped event repeats 60, 40 from the last XdndPosition.
  send("XdndDrop", 0, CurrentTime, 0, 0);
  ASSERT_TRUE(pump_until([&] { return events.size() == 3; }));
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "FileDrop(Entered { position: Point { x: 50 px, y: 30 px }, paths: [\"/tmp/one.txt\", "
                          "\"/tmp/t\u00fcr\"] })",
                          "FileDrop(Hovering { position: Point { x: 60 px, y: 40 px } })",
                          "FileDrop(Dropped { position: Point { x: 60 px, y: 40 px } })"));
  // The peer's thread adds to `messages`, so they are read under its mutex. Waiting for
  // XdndFinished also makes sure that the list is not empty when front() is used below.
  ASSERT_TRUE(pump_until([&] {
    std::lock_guard lock(peer.mutex_);
    return std::any_of(peer.messages.begin(), peer.messages.end(),
                       [&](const XClientMessageEvent& m) { return m.message_type == peer.atom("XdndFinished"); });
  }));
  peer.stop();
  std::lock_guard lock(peer.mutex_);
  const auto& status = peer.messages.front();
  EXPECT_EQ(status.message_type, peer.atom("XdndStatus"));
  // Bit 0 of this field tells the source whether the target would take the drop.
  EXPECT_EQ(status.data.l[1] & 1, 1);
}


// The source side of XDND messages to one of the platform's windows.
void send_xdnd(Peer& peer, Window target, const char* type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = peer.atom(type);
  e.xclient.format = 32;
  // The first field names the source window, which is where the target sends its XdndStatus and
  // XdndFinished.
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
  // Each entry fails for a reason of its own: the first is no file URI, the second names another
  // host, and the third climbs out of its folder with "..".
  peer.serve(peer.atom("XdndSelection"),
             {{uris, {uris, 8, bytes_of("https://example.com/a\r\nfile://elsewhere/etc/passwd\r\nfile:///tmp/../etc\r\n")}}});
  auto target = static_cast<Window>(w.raw_handle());
  send_xdnd(peer, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
  send_xdnd(peer, target, "XdndPosition", 0, (150L << 16) | 130L, CurrentTime,
            static_cast<long>(peer.atom("XdndActionCopy")));
  // The drop is sent although the status refuses it. The target must still answer with
  // XdndFinished, as the source may be waiting for it.
  send_xdnd(peer, target, "XdndDrop", 0, CurrentTime, 0, 0);
  // No input event is expected here, so the closing message to the source is the only sign that
  // the drag has been handled.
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
  // In XdndFinished bit 0 says whether the drop was accepted, and the next field is the action
  // performed, where 0 is None.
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
  // Sends no leave first, so the second call looks like a new drag starting while the first is
  // still open.
  auto enter_at = [&](long x, long y) {
    send_xdnd(peer, target, "XdndEnter", 5L << 24, static_cast<long>(uris), 0, 0);
    send_xdnd(peer, target, "XdndPosition", 0, (x << 16) | y, CurrentTime,
              static_cast<long>(peer.atom("XdndActionCopy")));
  };
  enter_at(150, 130);
  ASSERT_TRUE(pump_until([&] { return events.size() == 1; }));
  enter_at(170, 150);
  // The second enter adds two events, the Exited of the first drag and then the Entered of its
  // own, so the count goes from 1 to 3.
  ASSERT_TRUE(pump_until([&] { return events.size() == 3; }));
  send_xdnd(peer, target, "XdndLeave", 0, 0, 0, 0);
  ASSERT_TRUE(pump_until([&] { return events.size() == 4; }));
  // The events are the platform's own and are complete by now, so the peer can stop before they
  // are compared.
  peer.stop();
  EXPECT_THAT(events, ::testing::ElementsAre(
                          "FileDrop(Entered { position: Point { x: 50 px, y: 30 px }, paths: [\"/tmp/one.txt\"] })",
                          "FileDrop(Exited)",
                          "FileDrop(Entered { position: Point { x: 70 px, y: 50 px }, paths: [\"/tmp/one.txt\"] })",
                          "FileDrop(Exited)"));
}

}  // namespace
}  // namespace x11test
