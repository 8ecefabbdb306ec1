#include "xdnd_source.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace x11test {

struct XdndSource::Impl {
  Display* dpy = nullptr;
  ::Window window = 0;
  std::string uris;
  Atom selection = 0, uri_list = 0, action_copy = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0,
       finished = 0;
  mutable std::mutex mutex;  // every Xlib call on `dpy`
  std::optional<bool> status_accepted, finished_accepted;
  std::atomic<bool> running{true};
  std::thread thread;

  void send(std::uint64_t target, Atom type, long l1, long l2, long l3, long l4) {
    std::lock_guard lock(mutex);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = static_cast<::Window>(target);
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(window);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, e.xclient.window, False, NoEventMask, &e);
    XFlush(dpy);
  }

  void answer(const XSelectionRequestEvent& r) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.requestor = r.requestor;
    reply.xselection.selection = r.selection;
    reply.xselection.target = r.target;
    reply.xselection.time = r.time;
    reply.xselection.property = None;
    if (r.target == uri_list && r.property != None) {
      XChangeProperty(dpy, r.requestor, r.property, uri_list, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
      reply.xselection.property = r.property;
    }
    XSendEvent(dpy, r.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
  }

  void loop() {
    while (running) {
      {
        std::lock_guard lock(mutex);
        while (XPending(dpy)) {
          XEvent e{};
          XNextEvent(dpy, &e);
          if (e.type == SelectionRequest) answer(e.xselectionrequest);
          if (e.type == ClientMessage && e.xclient.message_type == status) status_accepted = (e.xclient.data.l[1] & 1) != 0;
          if (e.type == ClientMessage && e.xclient.message_type == finished) {
            finished_accepted = (e.xclient.data.l[1] & 1) != 0;
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

XdndSource::XdndSource(std::string uri_list) : impl_(std::make_unique<Impl>()) {
  Impl& s = *impl_;
  s.uris = std::move(uri_list);
  s.dpy = XOpenDisplay(nullptr);
  s.window = XCreateSimpleWindow(s.dpy, DefaultRootWindow(s.dpy), 0, 0, 1, 1, 0, 0, 0);
  s.selection = XInternAtom(s.dpy, "XdndSelection", False);
  s.uri_list = XInternAtom(s.dpy, "text/uri-list", False);
  s.action_copy = XInternAtom(s.dpy, "XdndActionCopy", False);
  s.enter = XInternAtom(s.dpy, "XdndEnter", False);
  s.position = XInternAtom(s.dpy, "XdndPosition", False);
  s.status = XInternAtom(s.dpy, "XdndStatus", False);
  s.leave = XInternAtom(s.dpy, "XdndLeave", False);
  s.drop = XInternAtom(s.dpy, "XdndDrop", False);
  s.finished = XInternAtom(s.dpy, "XdndFinished", False);
  XSetSelectionOwner(s.dpy, s.selection, s.window, CurrentTime);
  XSync(s.dpy, False);
  s.thread = std::thread([&s] { s.loop(); });
}

XdndSource::~XdndSource() {
  impl_->running = false;
  impl_->thread.join();
  XDestroyWindow(impl_->dpy, impl_->window);
  XCloseDisplay(impl_->dpy);
}

void XdndSource::enter(std::uint64_t target) {
  impl_->send(target, impl_->enter, 5L << 24, static_cast<long>(impl_->uri_list), 0, 0);
}

void XdndSource::position(std::uint64_t target, int x, int y) {
  int root_x = 0, root_y = 0;
  {
    std::lock_guard lock(impl_->mutex);
    ::Window child = 0;
    XTranslateCoordinates(impl_->dpy, static_cast<::Window>(target), DefaultRootWindow(impl_->dpy), x, y, &root_x,
                          &root_y, &child);
  }
  impl_->send(target, impl_->position, 0, (static_cast<long>(root_x) << 16) | root_y, CurrentTime,
              static_cast<long>(impl_->action_copy));
}

void XdndSource::drop(std::uint64_t target) { impl_->send(target, impl_->drop, 0, CurrentTime, 0, 0); }

void XdndSource::leave(std::uint64_t target) { impl_->send(target, impl_->leave, 0, 0, 0, 0); }

std::optional<bool> XdndSource::status_accepted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->status_accepted;
}

std::optional<bool> XdndSource::finished_accepted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->finished_accepted;
}

}  // namespace x11test
