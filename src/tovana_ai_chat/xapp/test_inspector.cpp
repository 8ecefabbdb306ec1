/*
 * Answers one-line test queries about what the windows last drew. A socket thread reads lines from
 * one peer at a time, queues each in a Channel shared with the App's side, then blocks; a
 * coroutine on the App's thread takes the line, parses it, looks at the App and puts the answer
 * back. The socket thread never touches the App itself. Shutting down has to release the blocked
 * thread before joining it, because the join happens on the thread that would have answered.
 */
#include "tovana_ai_chat/xapp/test_inspector.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "xjson/json.h"
#include "zazi/window/window_layer.h"

#ifndef NDEBUG
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "tovana_ai_chat/xapp/app_tasks.h"
#include "xlog/log.h"
#include "xstd/str.h"
#endif

namespace tovana_ai_chat {

namespace {

std::string error_answer(std::string_view text) {
  xjson::Writer w;
  w.begin_object().key("error").string(text).end_object();
  return std::move(w).str();
}

// A name, or the decimal digits of an integer id (the rows and messages that stand for stored
// records carry their record's id).
bool named(const zazi::ElementId& id, std::string_view name) {
  if (const auto* n = std::get_if<zazi::ElementIdName>(&id.variant())) return n->name.view() == name;
  const auto* i = std::get_if<zazi::ElementIdInteger>(&id.variant());
  // The largest 64-bit unsigned value has 20 digits, so a longer name cannot match.
  if (i == nullptr || name.empty() || name.size() > 20) return false;
  if (!std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  // Comparing the printed value, not a parsed one, rules out leading zeros and overflow: for id
  // 42, "42" matches and "042" does not.
  return std::to_string(i->value) == name;
}

// Edges count as inside. Only the centre is tested, so a text wider than its box still belongs to
// it: a text at x 10, 140 wide, has its centre at 80, inside a box from 10 to 130, although it
// ends at 150.
bool contains_centre(const geometry::Bounds<geometry::Pixels>& outer, const geometry::Bounds<geometry::Pixels>& inner) {
  float cx = inner.origin.x.value + inner.size.width.value / 2;
  float cy = inner.origin.y.value + inner.size.height.value / 2;
  return cx >= outer.origin.x.value && cx <= outer.origin.x.value + outer.size.width.value &&
         cy >= outer.origin.y.value && cy <= outer.origin.y.value + outer.size.height.value;
}

std::string bounds_answer(const geometry::Bounds<geometry::Pixels>& b) {
  xjson::Writer w;
  w.begin_object().key("bounds").begin_object();
  w.key("x").f32(b.origin.x.value).key("y").f32(b.origin.y.value);
  w.key("width").f32(b.size.width.value).key("height").f32(b.size.height.value);
  w.end_object().end_object();
  return std::move(w).str();
}

// Matches texts to the element by position, not by the element tree, so any text whose centre
// falls in the bounds is listed, also that of nested or overlapping elements. With no match the
// answer is an empty "runs" array, not an error.
std::string text_answer(const zazi::Frame& frame, const geometry::Bounds<geometry::Pixels>& element) {
  xjson::Writer w;
  w.begin_object().key("runs").begin_array();
  for (const zazi::InspectedText& text : frame.inspected_texts) {
    if (!contains_centre(element, text.bounds)) continue;
    for (const zazi::InspectedTextRun& run : text.runs) {
      w.begin_object().key("text").string(run.text).key("weight").f32(run.weight).end_object();
    }
  }
  w.end_array().end_object();
  return std::move(w).str();
}

// The answer about the first element of the name in the last frame of the first window holding it.
std::optional<std::string> look_up_element(zazi::App& app, const InspectorQuery& query) {
  if (!zazi::has_window_layer(app)) return std::nullopt;
  for (zazi::AnyWindowHandle handle : zazi::window_handles(app)) {
    auto found = zazi::update_window(app, handle, [&](zazi::Window& window, zazi::App&) -> std::optional<std::string> {
      const zazi::Frame& frame = window.rendered_frame();
      for (const zazi::InspectedElement& e : frame.inspected_elements) {
        // Only the last part of the id path is compared, so equal names under different parents
        // are not told apart; the first in the frame's order wins.
        if (e.id.empty() || !named(e.id.back(), query.element_id)) continue;
        return query.kind == InspectorQuery::Kind::Bounds ? bounds_answer(e.bounds) : text_answer(frame, e.bounds);
      }
      return std::nullopt;
    });
    // Two levels: `found` tells whether the window could be updated, `*found` whether it held the
    // element. Either failing moves on to the next window.
    if (found && *found) return *found;
  }
  return std::nullopt;
}

}  // namespace

InspectorQuery parse_inspector_query(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  if (line == "idle") return {InspectorQuery::Kind::Idle, {}};
  for (auto [word, kind] : {std::pair{std::string_view("bounds "), InspectorQuery::Kind::Bounds},
                            std::pair{std::string_view("text "), InspectorQuery::Kind::Text}}) {
    // A word with nothing after it, such as "bounds ", is not matched and ends as Unknown, with
    // the whole line kept for the error text.
    if (line.starts_with(word) && line.size() > word.size()) return {kind, std::string(line.substr(word.size()))};
  }
  return {InspectorQuery::Kind::Unknown, std::string(line)};
}

bool app_is_idle(zazi::App& app) {
  if (app.pending_effect_count() > 0) return false;
  if (!zazi::has_window_layer(app)) return true;
  for (zazi::AnyWindowHandle handle : zazi::window_handles(app)) {
    auto busy = zazi::update_window(app, handle, [](zazi::Window& window, zazi::App&) {
      return window.dirty() || window.needs_present() || !window.next_frame_callbacks_->borrow()->empty();
    });
    // A window that cannot be updated counts as not busy.
    if (busy && *busy) return false;
  }
  // Looking at the windows queues nothing; anything queued now came from elsewhere.
  return app.pending_effect_count() == 0;
}

std::string answer_inspector_query(zazi::App& app, const InspectorQuery& query) {
  switch (query.kind) {
    case InspectorQuery::Kind::Idle: {
      xjson::Writer w;
      w.begin_object().key("idle").boolean(app_is_idle(app)).end_object();
      return std::move(w).str();
    }
    case InspectorQuery::Kind::Bounds:
    case InspectorQuery::Kind::Text: {
      std::optional<std::string> answer = look_up_element(app, query);
      if (!answer) return error_answer("no element \"" + query.element_id + "\" in the last frame");
      return std::move(*answer);
    }
    case InspectorQuery::Kind::Unknown:
      break;
  }
  return error_answer("unknown query: " + query.element_id);
}

#ifdef NDEBUG

bool start_test_inspector(zazi::App&) { return false; }

#else

namespace inspector_detail {
class Server;
// The App's hold on the running inspector: dropping it stops the server.
struct TestInspector {
  // Server is still incomplete here; shared_ptr allows that because it takes its deleter where the
  // object is made.
  std::shared_ptr<Server> server;
  zazi::Subscription quit;
};
}  // namespace inspector_detail

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::inspector_detail::TestInspector, "tovana_ai_chat::xapp::test_inspector::TestInspector");

namespace tovana_ai_chat {

namespace inspector_detail {

constexpr const char* kTarget = "tovana_ai_chat::xapp::test_inspector";

// The queries the socket thread hands to the main thread, and their answers.
struct Channel {
  std::mutex mutex;
  std::condition_variable answered;
  std::deque<std::string> queries;
  // One slot is enough: the single socket thread waits for each answer before it asks again.
  std::optional<std::string> answer;
  zazi::Waker waker;
  bool stopped = false;

  // Socket thread: blocks until the main thread answered, or the inspector stops.
  std::optional<std::string> ask(std::string line) {
    zazi::Waker w;
    {
      std::lock_guard lock(mutex);
      if (stopped) return std::nullopt;
      queries.push_back(std::move(line));
      // Copied under the lock because the coroutine may replace it, and woken after unlocking so
      // the woken side need not wait for the mutex.
      w = waker;
    }
    w.wake();
    std::unique_lock lock(mutex);
    answered.wait(lock, [&] { return answer.has_value() || stopped; });
    if (!answer) return std::nullopt;
    // Emptied on taking, or the next ask would return this answer at once.
    return std::exchange(answer, std::nullopt);
  }
  void stop() {
    {
      std::lock_guard lock(mutex);
      stopped = true;
    }
    answered.notify_all();
  }
};

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

class Server {
 public:
  Server(int listener, int wake, std::string path, std::shared_ptr<Channel> channel)
      : listener_(listener), wake_(wake), path_(std::move(path)), channel_(std::move(channel)) {
    thread_ = std::thread([this] { serve(); });
  }
  // The order matters. stop() frees a thread blocked in ask(), the eventfd one blocked in poll();
  // without them the join might never return. The descriptors are closed only after the join, as
  // the thread uses them until then.
  ~Server() {
    channel_->stop();
    std::uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
    ::close(wake_);
    ::unlink(path_.c_str());
  }

 private:
  // Waits for `fd` to be readable; false once the inspector stops.
  bool wait_readable(int fd) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      int n = ::poll(fds, 2, -1);
      if (n < 0 && errno == EINTR) continue;
      // The eventfd is never read, so once written it stays readable and each later wait also
      // returns false, ending converse() and then serve().
      if (n < 0 || (fds[1].revents & POLLIN)) return false;
      return true;
    }
  }
  void serve() {
    while (wait_readable(listener_)) {
      int peer = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (peer < 0) continue;
      ucred cred{};
      socklen_t len = sizeof cred;
      // Only the user who runs the program may ask.
      if (::getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid()) converse(peer);
      ::close(peer);
    }
  }
  void converse(int peer) {
    std::string buffer;
    char chunk[4096];
    while (wait_readable(peer)) {
      ssize_t n = ::recv(peer, chunk, sizeof chunk, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      buffer.append(chunk, static_cast<std::size_t>(n));
      if (buffer.size() > (1u << 16)) return;  // no line is that long
      // One read may hold several lines or part of one: "idle\nte" asks "idle" and keeps "te" for
      // the next read.
      for (std::size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
        std::string line = buffer.substr(0, nl);
        buffer.erase(0, nl + 1);
        std::optional<std::string> answer = channel_->ask(std::move(line));
        if (!answer || !write_all(peer, *answer + "\n")) return;
      }
    }
  }

  int listener_;
  int wake_;
  std::string path_;
  std::shared_ptr<Channel> channel_;
  std::thread thread_;
};

zazi::Future<void> answer_queries(std::shared_ptr<Channel> channel, zazi::WeakApp app) {
  Channel* shared = channel.get();
  for (;;) {
    auto next = zazi::poll_fn([shared](const zazi::Waker& waker) -> std::optional<std::string> {
      // Looking at the queue and storing the waker under one lock leaves no gap in which ask()
      // could queue a line and wake nobody.
      std::lock_guard lock(shared->mutex);
      if (!shared->queries.empty()) {
        std::string q = std::move(shared->queries.front());
        shared->queries.pop_front();
        return q;
      }
      if (!shared->waker.will_wake(waker)) shared->waker = waker;
      return std::nullopt;
    });
    std::string line = co_await next;
    auto answer = app.update([&](zazi::App& a) { return answer_inspector_query(a, parse_inspector_query(line)); });
    {
      std::lock_guard lock(shared->mutex);
      shared->answer = answer ? std::move(*answer) : error_answer(answer.error().message());
    }
    shared->answered.notify_all();
  }
}

tl::expected<int, std::string> listen_at(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The terminating zero must fit too: with the 108 bytes Linux gives sun_path, 107 characters are
  // the limit.
  if (path.empty() || path.size() >= sizeof addr.sun_path) return tl::unexpected(std::string("path too long or empty"));
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  struct stat st {};
  // lstat, not stat: a symbolic link is judged as a link and refused, even if it leads to a
  // socket.
  if (::lstat(path.c_str(), &st) == 0) {
    // A socket an earlier run left goes; anything else is not ours to remove.
    if (!S_ISSOCK(st.st_mode)) return tl::unexpected(std::string("the path exists and is no socket"));
    ::unlink(path.c_str());
  }
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return tl::unexpected(std::string(std::strerror(errno)));
  // Permissions are narrowed before listen(), and until then connects are refused, so no peer gets
  // in under the wider mode.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::chmod(path.c_str(), 0600) != 0 ||
      ::listen(fd, 4) != 0) {
    // Saved first, since close() and unlink() may change errno.
    std::string why = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
    return tl::unexpected(why);
  }
  return fd;
}

zazi::Future<void> nothing_to_await() { co_return; }

}  // namespace inspector_detail

bool start_test_inspector(zazi::App& app) {
  using namespace inspector_detail;
  const char* named = std::getenv(std::string(kTestInspectVariable).c_str());
  if (!named || !*named) return false;
  std::string path(named);
  auto listener = listen_at(path);
  if (!listener) {
    XLOG_ERROR(kTarget, xstd::str("test inspector at ", path, ": ", listener.error()));
    return false;
  }
  int wake = ::eventfd(0, EFD_CLOEXEC);
  if (wake < 0) {
    ::close(*listener);
    ::unlink(path.c_str());
    XLOG_ERROR(kTarget, xstd::str("test inspector: ", std::strerror(errno)));
    return false;
  }
  // Lookups read the elements and texts recorded in the frame, so recording goes on before the
  // inspector can answer.
  zazi::set_frame_inspection(true);
  auto channel = std::make_shared<Channel>();
  TestInspector inspector;
  inspector.server = std::make_shared<Server>(*listener, wake, path, channel);
  keep_task(app, app.spawn([channel](zazi::WeakApp& cx) { return answer_queries(channel, cx); }));
  // Stopped at quit, while the App still answers nothing more: a waiting client gets end of file.
  inspector.quit = app.on_app_quit([](zazi::App& app) {
    // Replacing the global drops the last hold on the Server, whose destructor joins the thread.
    app.set_global(TestInspector{});
    return nothing_to_await();
  });
  app.set_global(std::move(inspector));
  XLOG_DEBUG(kTarget, xstd::str("test inspector at ", path));
  return true;
}

#endif

}  // namespace tovana_ai_chat
