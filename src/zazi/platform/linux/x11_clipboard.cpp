// Before the X11 headers, whose None macro would rename its enumerator.
#include "xstd/utf8.h"

#include "zazi/platform/linux/x11_clipboard.h"

#include <algorithm>
#include <cstring>

#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/platform/linux/x11_client.h"
#include "zazi/platform/linux/xdnd_uri.h"

#include <X11/Xatom.h>

namespace zazi {

namespace {

// Carries text and pictures between this process and other X programs through the CLIPBOARD
// selection. Writing turns an item into a list of targets, takes ownership with the helper window,
// and then waits for other programs to ask; the event handler answers from that list. Data of 64
// KiB or more is remembered as a transfer and sent on piece by piece as the requestor deletes each
// chunk. Reading goes the other way: it asks the owner for its targets, converts them one by one
// into the helper window's property, and shares a single deadline across all those waits.
constexpr const char* kTarget = "zazi::platform::linux::clipboard";

// Works on bytes, not characters: unreserved ASCII and the slash stay, and each other byte becomes
// a percent sign and two hex digits. A space (0x20) gives %20, and a two-byte UTF-8 letter C3 A9
// gives %C3%A9.
std::string percent_encode_path(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // The unsigned type matters: with a signed char, a byte above 0x7F would be negative and index
  // kHex out of bounds.
  for (unsigned char c : path) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
                c == '_' || c == '.' || c == '~';
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::shared_ptr<const std::vector<std::uint8_t>> to_bytes(std::string_view text) {
  return std::make_shared<const std::vector<std::uint8_t>>(text.begin(), text.end());
}

// Text from another program, as valid UTF-8 whatever it sent.
std::string to_text(const std::vector<std::uint8_t>& bytes) {
  return xstd::utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Clamped at zero, so a deadline that has already passed gives an empty wait instead of a negative
// one.
std::chrono::milliseconds left_until(X11Clipboard::Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - X11Clipboard::Clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace

std::vector<std::string> paths_from_uri_list(std::string_view list) {
  return local_paths_from_uri_list(list, local_host_name());
}

std::string uri_list_from_paths(const std::vector<std::string>& paths) {
  std::string out;
  for (const auto& p : paths) out += "file://" + percent_encode_path(p) + "\r\n";
  return out;
}

// Keeps a reference only, so the client must outlive this object.
X11Clipboard::X11Clipboard(X11Client& client) : client_(client) {}

// Two results look alike but differ: an empty list means the item has no entries, while nullopt
// means the PNG conversion failed and write() must give up. List order counts, since TARGETS is
// answered in this order and a reader may take the first format it knows.
std::optional<std::vector<X11Clipboard::Target>> X11Clipboard::targets_for(const ClipboardItem& item) {
  const auto& a = client_.atoms();
  std::vector<Target> targets;
  if (item.entries.empty()) return targets;
  if (const auto* text = std::get_if<ClipboardString>(&item.entries.front())) {
    Bytes bytes = to_bytes(text->text);
    // Both text targets point at the same buffer, so offering a second name costs no second copy.
    targets.push_back({a.utf8_string, a.utf8_string, bytes});
    targets.push_back({a.text_plain_utf8, a.text_plain_utf8, bytes});
    if (text->metadata) {
      std::uint64_t hash = clipboard_text_hash(text->text);
      std::vector<std::uint8_t> le(8);
      // Lowest byte first, whatever the machine's own order: a hash of 0x0102 is stored as 02 01
      // followed by six zeros. read_target() rebuilds it the same way, so both loops must change
      // together.
      for (int i = 0; i < 8; ++i) le[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(hash >> (8 * i));
      targets.push_back({a.text_hash, a.text_hash, std::make_shared<const std::vector<std::uint8_t>>(std::move(le))});
      targets.push_back({a.metadata, a.metadata,
                         std::make_shared<const std::vector<std::uint8_t>>(xstd::utf16le_terminated(*text->metadata))});
    }
    return targets;
  }
  const auto& image = std::get<ClipboardImage>(item.entries.front());
  auto own = std::make_shared<const std::vector<std::uint8_t>>(image.bytes);
  if (image.format == ImageFormat::Svg) {
    targets.push_back({a.image_svg, a.image_svg, own});
    return targets;
  }
  // Every raster picture is offered as PNG, which every program reads; JPEG and GIF also as
  // themselves.
  if (image.format == ImageFormat::Png) {
    targets.push_back({a.image_png, a.image_png, own});
    return targets;
  }
  // The original bytes are listed ahead of the PNG, so a reader that goes through the list in
  // order, as read() does, gets the picture as it was before conversion.
  if (image.format == ImageFormat::Jpeg) targets.push_back({a.image_jpeg, a.image_jpeg, own});
  if (image.format == ImageFormat::Gif) targets.push_back({a.image_gif, a.image_gif, own});
  ClipboardPngConverter convert = clipboard_png_converter();
  auto png = convert ? convert(image.bytes, image.format)
                     : tl::unexpected(std::string("this program has no image decoders installed"));
  if (!png) {
    XLOG_ERROR(kTarget, xstd::str("unable to convert the ", debug_name(image.format),
                                  " image to PNG for the clipboard: ", png.error()));
    return std::nullopt;
  }
  targets.push_back({a.image_png, a.image_png, std::make_shared<const std::vector<std::uint8_t>>(std::move(*png))});
  return targets;
}

// The targets are built before any state changes, so a failed conversion leaves the current item
// and its owner as they were. After that the new item is stored and ownership requested.
bool X11Clipboard::write(ClipboardItem item) {
  const auto& a = client_.atoms();
  if (!item.entries.empty()) item.entries.resize(1);  // only the first entry travels
  // A picture that does not convert leaves the clipboard to whoever holds it now.
  std::optional<std::vector<Target>> targets = targets_for(item);
  if (!targets) return false;
  targets_ = std::move(*targets);
  incr_sends_.clear();
  item_ = std::move(item);
  XSetSelectionOwner(client_.display(), a.clipboard, client_.helper_window(), client_.last_event_time());
  // XSetSelectionOwner reports no result, and the server ignores a request whose time is older
  // than the last ownership change. Asking who owns the selection is the way to learn whether it
  // worked.
  if (XGetSelectionOwner(client_.display(), a.clipboard) != client_.helper_window()) {
    XLOG_ERROR(kTarget, "unable to take the clipboard selection");
    item_.reset();
    targets_.clear();
    XFlush(client_.display());
    return false;
  }
  XFlush(client_.display());
  return true;
}

// Hands out a copy of the stored entry without going through the X server. A picture's id is
// computed from its bytes, as read_target() does, so the same picture has the same id on both
// paths.
std::optional<ClipboardItem> X11Clipboard::read_owned() const {
  if (!item_ || item_->entries.empty()) return std::nullopt;
  ClipboardItem copy;
  copy.entries.push_back(item_->entries.front());
  if (auto* image = std::get_if<ClipboardImage>(&copy.entries.front())) image->id = image_identity_hash(image->bytes);
  return copy;
}

// Returns the first target that can be read, in the owner's order. A target that fails is logged
// and the next is tried, as long as the shared deadline has not passed.
std::optional<ClipboardItem> X11Clipboard::read() {
  const auto& a = client_.atoms();
  Window owner = XGetSelectionOwner(client_.display(), a.clipboard);
  if (owner == None) return std::nullopt;
  if (owner == client_.helper_window()) return read_owned();
  const Clock::time_point deadline = Clock::now() + read_deadline_;
  auto targets = convert(a.clipboard, a.targets, deadline);
  if (!targets) {
    xlog::log_error_at_location(__FILE__, __LINE__, targets.error().debug_text());
    return std::nullopt;
  }
  // Xlib hands over format 32 data as an array of long, which is 8 bytes per item on 64-bit Linux
  // although the wire uses 4. Three atoms therefore arrive as 24 bytes, and the size must divide
  // by sizeof(long).
  if (targets->format != 32 || targets->bytes.size() % sizeof(long) != 0) {
    XLOG_ERROR(kTarget, "the clipboard owner answered TARGETS with a malformed list");
    return std::nullopt;
  }
  std::vector<Atom> list(targets->bytes.size() / sizeof(long));
  for (std::size_t i = 0; i < list.size(); ++i) {
    long value = 0;
    // Copied out rather than cast, because a byte vector makes no promise that its contents are
    // typed as long.
    std::memcpy(&value, targets->bytes.data() + i * sizeof(long), sizeof(long));
    list[i] = static_cast<Atom>(value);
  }
  // Each target once, however often the owner lists it.
  std::vector<Atom> asked;
  for (Atom target : list) {
    if (std::find(asked.begin(), asked.end(), target) != asked.end()) continue;
    asked.push_back(target);
    if (auto entry = read_target(target, deadline)) return ClipboardItem{{std::move(*entry)}};
    if (Clock::now() >= deadline) {
      XLOG_ERROR(kTarget, "the clipboard owner did not hand over its data in time");
      return std::nullopt;
    }
  }
  for (Atom target : asked) {
    char* name = XGetAtomName(client_.display(), target);
    XLOG_WARN(kTarget, xstd::str("Try to paste with unsupported clipboard format: ", target, ", ", name ? name : "", "."));
    if (name) XFree(name);
  }
  return std::nullopt;
}

// A target that is not supported falls through to nullopt without any request to the owner, so
// unknown entries in the list cost no waiting.
std::optional<ClipboardEntry> X11Clipboard::read_target(Atom target, Clock::time_point deadline) {
  const auto& a = client_.atoms();
  auto fetch = [&](Atom t) -> std::optional<SelectionData> {
    auto data = convert(a.clipboard, t, deadline);
    if (!data) {
      xlog::log_error_at_location(__FILE__, __LINE__, data.error().debug_text());
      return std::nullopt;
    }
    if (data->format != 8) {
      XLOG_ERROR(kTarget, xstd::str("clipboard data in format ", data->format, " where bytes were expected"));
      return std::nullopt;
    }
    return std::move(*data);
  };
  if (target == a.utf8_string || target == a.text_plain_utf8) {
    auto data = fetch(target);
    if (!data) return std::nullopt;
    ClipboardString entry{to_text(data->bytes), std::nullopt};
    // Metadata only while the text is the one it was written with.
    auto hash = convert(a.clipboard, a.text_hash, deadline);
    if (hash && hash->format == 8 && hash->bytes.size() == 8) {
      std::uint64_t stored = 0;
      for (int i = 0; i < 8; ++i) stored |= static_cast<std::uint64_t>(hash->bytes[static_cast<std::size_t>(i)]) << (8 * i);
      // The comparison uses the text actually received, so text replaced or altered since the
      // metadata was written fails to match and the metadata is not fetched.
      if (stored == clipboard_text_hash(entry.text)) {
        auto metadata = convert(a.clipboard, a.metadata, deadline);
        if (metadata && metadata->format == 8) entry.metadata = xstd::utf8_from_utf16le(metadata->bytes);
      }
    }
    return entry;
  }
  std::optional<ImageFormat> format;
  if (target == a.image_png) format = ImageFormat::Png;
  if (target == a.image_jpeg) format = ImageFormat::Jpeg;
  if (target == a.image_gif) format = ImageFormat::Gif;
  if (target == a.image_svg) format = ImageFormat::Svg;
  if (format) {
    auto data = fetch(target);
    if (!data) return std::nullopt;
    ClipboardImage image{*format, std::move(data->bytes), 0};
    // Hashes image.bytes, since data->bytes was moved from on the line before.
    image.id = image_identity_hash(image.bytes);
    return image;
  }
  if (target == a.uri_list) {
    auto data = fetch(target);
    if (!data) return std::nullopt;
    std::string list(data->bytes.begin(), data->bytes.end());
    // The paths become lines of one text: a path that would not stay one line of UTF-8 is left out.
    std::string joined;
    for (const auto& p : paths_from_uri_list(list)) {
      if (p.find_first_of("\r\n") != std::string::npos || !xstd::valid_utf8(p)) {
        XLOG_WARN(kTarget, "a pasted path with a line break or bytes that are not UTF-8 was left out");
        continue;
      }
      joined += (joined.empty() ? "" : "\n") + p;
    }
    // A list with no usable path still gives an entry with empty text, so read() ends here instead
    // of trying the owner's next target.
    return ClipboardString{std::move(joined), std::nullopt};
  }
  return std::nullopt;
}

// With remove set, the server deletes the property once it has been read to the end; during INCR
// that deletion is what asks the owner for the next chunk.
tl::expected<SelectionData, Error> X11Clipboard::read_property(Window window, Atom property, bool remove) {
  Display* dpy = client_.display();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Ask for the size first, then for exactly that much: the read never exceeds the property.
  if (XGetWindowProperty(dpy, window, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data) !=
      Success) {
    return tl::unexpected(Error("unable to read the selection property"));
  }
  if (data) XFree(data);
  // A property that does not exist is still a successful call, reported through the type None.
  if (type == None) return tl::unexpected(Error("the selection property is missing"));
  if (after > kMaxRead) return tl::unexpected(Error(xstd::str("the selection data is too large (", after, " bytes)")));
  // The length is counted in 32-bit units whatever the format, so it is rounded up: 5 bytes need 2
  // units. After the zero-length read, the remaining byte count is the size of the whole property.
  long words = static_cast<long>((after + 3) / 4);
  data = nullptr;
  if (XGetWindowProperty(dpy, window, property, 0, words, remove ? True : False, AnyPropertyType, &type, &format,
                         &count, &after, &data) != Success) {
    return tl::unexpected(Error("unable to read the selection property"));
  }
  SelectionData out;
  out.type = type;
  out.format = format;
  // The size in memory, not on the wire: format 32 items are long here, so using 4 would cut the
  // data in half on a 64-bit system.
  std::size_t unit = format == 32 ? sizeof(long) : format == 16 ? sizeof(short) : 1;
  if (data != nullptr && (format == 8 || format == 16 || format == 32)) {
    out.bytes.assign(data, data + count * unit);
  }
  if (data) XFree(data);
  if (format != 8 && format != 16 && format != 32 && count > 0) {
    return tl::unexpected(Error(xstd::str("the selection property has the invalid format ", format)));
  }
  return out;
}

// All conversions use the same property on the helper window, so they must run one after another.
// Each returns the whole data or an error, never a partial transfer.
tl::expected<SelectionData, Error> X11Clipboard::convert(Atom selection, Atom target, Clock::time_point deadline) {
  Display* dpy = client_.display();
  Window helper = client_.helper_window();
  Atom property = client_.atoms().zazi_selection;
  // Clears whatever an earlier conversion left behind, so old data cannot be taken for this
  // answer.
  XDeleteProperty(dpy, helper, property);
  XConvertSelection(dpy, selection, target, property, helper, client_.last_event_time());
  XFlush(dpy);
  XEvent event{};
  // An owner that answered an earlier request late answers it for its own target: that answer is
  // not this one's.
  bool answered = client_.wait_for_event(
      left_until(deadline),
      [helper, selection, target](const XEvent& e) {
        return e.type == SelectionNotify && e.xselection.requestor == helper && e.xselection.selection == selection &&
               e.xselection.target == target;
      },
      event);
  if (!answered) return tl::unexpected(Error("the selection owner did not answer in time"));
  // By the selection protocol, an owner that cannot supply the target answers with the property
  // None.
  if (event.xselection.property == None) return tl::unexpected(Error("the selection owner refused the request"));
  auto data = read_property(helper, property, false);
  if (!data) return data;
  if (data->type != client_.atoms().incr) {
    XDeleteProperty(dpy, helper, property);
    XFlush(dpy);
    return data;
  }
  // INCR: deleting the property asks for each next chunk; an empty chunk ends the transfer.
  SelectionData whole;
  whole.format = 8;
  XDeleteProperty(dpy, helper, property);
  XFlush(dpy);
  while (true) {
    XEvent notify{};
    bool more = client_.wait_for_event(
        left_until(deadline),
        [helper, property](const XEvent& e) {
          return e.type == PropertyNotify && e.xproperty.window == helper && e.xproperty.atom == property &&
                 e.xproperty.state == PropertyNewValue;
        },
        notify);
    // Every chunk waits on the same deadline, so an owner sending slowly cannot extend the
    // transfer by making steady progress.
    if (!more) return tl::unexpected(Error("the selection owner stopped in the middle of a transfer"));
    auto chunk = read_property(helper, property, true);
    XFlush(dpy);
    if (!chunk) return tl::unexpected(std::move(chunk.error()));
    if (chunk->bytes.empty()) break;
    whole.type = chunk->type;
    whole.format = chunk->format;
    // Each chunk is already limited on its own; this limits their sum, and is checked before
    // appending so the buffer does not grow past the limit.
    if (whole.bytes.size() + chunk->bytes.size() > kMaxRead) {
      return tl::unexpected(Error("the selection data is too large"));
    }
    whole.bytes.insert(whole.bytes.end(), chunk->bytes.begin(), chunk->bytes.end());
  }
  return whole;
}

// Small data is written to the requestor's property at once. From kChunk upwards, with exactly
// 65536 bytes included, only the INCR marker and the total size are written, and handle_event()
// sends the content.
bool X11Clipboard::send_target(Window requestor, Atom property, const Target& target) {
  Display* dpy = client_.display();
  if (target.bytes->size() >= kChunk) {
    long size = static_cast<long>(target.bytes->size());
    // Must come before the marker is written: the requestor may delete it at once, and without
    // this mask that deletion would not be reported here.
    XSelectInput(dpy, requestor, PropertyChangeMask);
    XChangeProperty(dpy, requestor, property, client_.atoms().incr, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&size), 1);
    // The entry shares ownership of the bytes, so the transfer can go on after targets_ is
    // emptied. A repeated request for the same window and property starts again from offset 0.
    incr_sends_[{requestor, property}] = IncrSend{requestor, property, target.type, target.bytes, 0, now_()};
    return true;
  }
  XChangeProperty(dpy, requestor, property, target.type, 8, PropModeReplace, target.bytes->data(),
                  static_cast<int>(target.bytes->size()));
  return true;
}

void X11Clipboard::drop_idle_sends() {
  const Clock::time_point now = now_();
  std::erase_if(incr_sends_, [&](const auto& entry) { return now - entry.second.last_asked > kIncrIdle; });
}

// Counts each buffer once by its address: two requestors fetching the same 200000-byte picture add
// up to 200000, not 400000.
std::size_t X11Clipboard::incr_send_bytes() const {
  std::vector<const std::vector<std::uint8_t>*> seen;
  std::size_t total = 0;
  for (const auto& [key, send] : incr_sends_) {
    if (std::find(seen.begin(), seen.end(), send.bytes.get()) != seen.end()) continue;
    seen.push_back(send.bytes.get());
    total += send.bytes->size();
  }
  return total;
}

// Builds the reply as a refusal and fills in the property only once data has been written there. A
// reply goes out in either case, since a requestor left without one would wait until its own
// timeout.
void X11Clipboard::answer_request(const XSelectionRequestEvent& request) {
  const auto& a = client_.atoms();
  Display* dpy = client_.display();
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // Obsolete clients name no property: the target's name is used.
  Atom property = request.property == None ? request.target : request.property;
  reply.xselection.property = None;
  drop_idle_sends();
  if (request.selection == a.clipboard && item_) {
    if (request.target == a.targets) {
      // Format 32 data must be passed to Xlib as long values, even though atoms are 32 bits on the
      // wire.
      std::vector<long> list{static_cast<long>(a.targets)};
      for (const auto& t : targets_) list.push_back(static_cast<long>(t.atom));
      XChangeProperty(dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(list.data()), static_cast<int>(list.size()));
      reply.xselection.property = property;
    } else {
      for (const auto& t : targets_) {
        if (t.atom == request.target && send_target(request.requestor, property, t)) {
          reply.xselection.property = property;
          break;
        }
      }
    }
  }
  // Sent after the property is written, because this event tells the requestor that the data is
  // ready to read.
  XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
  XFlush(dpy);
}

bool X11Clipboard::handle_event(const XEvent& event) {
  const auto& a = client_.atoms();
  if (event.type == SelectionRequest && event.xselectionrequest.owner == client_.helper_window()) {
    answer_request(event.xselectionrequest);
    return true;
  }
  if (event.type == SelectionClear && event.xselectionclear.window == client_.helper_window()) {
    if (event.xselectionclear.selection == a.clipboard) {
      // Another program owns the selection now, so later requests and read() must not see the old
      // item. INCR transfers already started keep their own reference to the bytes and continue.
      item_.reset();
      targets_.clear();
    }
    return true;
  }
  if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete) {
    // Runs before the lookup, so a transfer idle for more than ten seconds is dropped even when
    // its requestor asks again.
    drop_idle_sends();
    auto it = incr_sends_.find({event.xproperty.window, event.xproperty.atom});
    if (it == incr_sends_.end()) return false;
    IncrSend& send = it->second;
    // For 150000 bytes the chunks are 65536, 65536, 18928 and then 0, as the offset reaches the
    // full size.
    std::size_t n = std::min(kChunk, send.bytes->size() - send.offset);
    XChangeProperty(client_.display(), send.requestor, send.property, send.type, 8, PropModeReplace,
                    send.bytes->data() + send.offset, static_cast<int>(n));
    send.offset += n;
    send.last_asked = now_();
    // The empty chunk after the last one ends the transfer.
    if (n == 0) incr_sends_.erase(it);
    XFlush(client_.display());
    return true;
  }
  return false;
}

}  // namespace zazi
