// XDND (version 5) file drops onto a window: Entered (with the paths read from text/uri-list at the
// first position), Hovering, Dropped and Exited records go to the window's input callback.
#include <chrono>

#include "xlog/log.h"
#include "zazi/platform/linux/x11_clipboard.h"
#include "zazi/platform/linux/x11_window.h"

#include <X11/Xatom.h>

namespace zazi {

namespace {

constexpr std::chrono::milliseconds kDropDataTimeout{1000};
constexpr long kMinXdndVersion = 3;

}  // namespace

void X11WindowCore::send_dnd_status(Window source, bool accept) {
  client->send_client_message(source, source, client->atoms().xdnd_status,
                              {static_cast<long>(window), accept ? 1 : 0, 0, 0,
                               accept ? static_cast<long>(client->atoms().xdnd_action_copy) : 0});
}

void X11WindowCore::handle_dnd_message(const XClientMessageEvent& e) {
  const auto& a = client->atoms();
  if (e.format != 32) return;
  auto source = static_cast<Window>(e.data.l[0]);
  if (e.message_type == a.xdnd_enter) {
    long version = (e.data.l[1] >> 24) & 0xff;
    // A new drag without the Leave of the last one: the last one ends here, or it would stay
    // active in the window for good.
    if (dnd_.accepted) deliver_file_drop(FileDropEvent{FileDropKind::Exited, {}, {}});
    dnd_ = DndState{};
    if (version < kMinXdndVersion) return;
    dnd_.source = source;
    if (e.data.l[1] & 1) {
      // More than three types: the list is a property of the source window.
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(client->display(), source, a.xdnd_type_list, 0, 256, False, XA_ATOM, &type, &format,
                             &count, &after, &data) == Success &&
          data != nullptr && format == 32) {
        const auto* list = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; ++i) dnd_.types.push_back(static_cast<Atom>(list[i]));
      }
      if (data) XFree(data);
    } else {
      for (int i = 2; i <= 4; ++i) {
        if (e.data.l[i] != 0) dnd_.types.push_back(static_cast<Atom>(e.data.l[i]));
      }
    }
    return;
  }
  // Messages from another source than the one that entered are not ours to answer.
  if (source != dnd_.source || dnd_.source == 0) return;
  if (e.message_type == a.xdnd_position) {
    int root_x = static_cast<int>((e.data.l[2] >> 16) & 0xffff);
    int root_y = static_cast<int>(e.data.l[2] & 0xffff);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(client->display(), client->root(), window, root_x, root_y, &x, &y, &child);
    dnd_.position = to_logical(x, y);
    if (!dnd_.entered) {
      dnd_.entered = true;
      bool has_uris = std::find(dnd_.types.begin(), dnd_.types.end(), a.uri_list) != dnd_.types.end();
      if (has_uris) {
        auto data = client->clipboard().convert(a.xdnd_selection, a.uri_list, X11Clipboard::Clock::now() + kDropDataTimeout);
        if (!data) {
          xlog::log_error_at_location(__FILE__, __LINE__, data.error().debug_text());
        } else if (data->format == 8) {
          auto paths = paths_from_uri_list(std::string(data->bytes.begin(), data->bytes.end()));
          if (!paths.empty()) {
            dnd_.accepted = true;
            FileDropEvent entered{FileDropKind::Entered, dnd_.position, {}};
            for (auto& p : paths) entered.paths.emplace_back(std::move(p));
            deliver_file_drop(std::move(entered));
          }
        }
      }
    } else if (dnd_.accepted) {
      deliver_file_drop(FileDropEvent{FileDropKind::Hovering, dnd_.position, {}});
    }
    send_dnd_status(source, dnd_.accepted);
    return;
  }
  if (e.message_type == a.xdnd_leave) {
    if (dnd_.accepted) deliver_file_drop(FileDropEvent{FileDropKind::Exited, {}, {}});
    dnd_ = DndState{};
    return;
  }
  if (e.message_type == a.xdnd_drop) {
    bool accepted = dnd_.accepted;
    if (accepted) deliver_file_drop(FileDropEvent{FileDropKind::Dropped, dnd_.position, {}});
    client->send_client_message(source, source, a.xdnd_finished,
                                {static_cast<long>(window), accepted ? 1 : 0,
                                 accepted ? static_cast<long>(a.xdnd_action_copy) : 0, 0, 0});
    dnd_ = DndState{};
  }
}

}  // namespace zazi
