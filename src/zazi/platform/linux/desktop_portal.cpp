/*
 * Serves the desktop portal and the file manager from one thread that runs a GLib main loop.
 * Main-thread methods hand their work to that loop with invoke(); the D-Bus callbacks there fulfil
 * an AnswerSlot, and a foreground task waiting on the slot delivers the result. The colour scheme
 * takes another path: the bus thread stores it in an atomic and raises ChangeSignal, and a
 * long-lived main-thread task runs the callback. bus_ is set before the loop starts, so invoked
 * work finds it either connected or null for want of a session bus.
 */
#include "zazi/platform/linux/desktop_portal.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "xlog/log.h"
#include "xstd/str.h"
#include "zazi/executor/foreground_executor.h"
#include "zazi/future/future.h"
#include "zazi/platform/linux/answer_slot.h"

#include <gio/gio.h>

namespace zazi {

namespace {

constexpr const char* kTarget = "zazi::platform::linux::portal";
constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
// Bounds ReadOne and ShowItems; the file dialogs wait for the user and do not use it.
constexpr int kCallTimeoutMs = 5000;

template <class T>
using Slot = AnswerSlot<T>;

template <class T>
Future<T> receive(std::shared_ptr<Slot<T>> slot) {
  return receive_answer(std::move(slot));
}

// Takes ownership: the error is freed here and must not be used afterwards. Null gives "unknown
// error".
std::string error_text(GError* error) {
  std::string text = error ? error->message : "unknown error";
  if (error) g_error_free(error);
  return text;
}

// A URI with no local path makes g_file_get_path return null, which becomes an empty string that
// uris_of drops.
std::string uri_to_path(const char* uri) {
  GFile* file = g_file_new_for_uri(uri);
  char* path = g_file_get_path(file);
  std::string out = path ? path : "";
  g_free(path);
  g_object_unref(file);
  return out;
}

// The request object a portal call will answer on, from the caller's unique name and a token.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;  // without ':'
  // Dots are not allowed in an object path, so the unique name :1.42 becomes 1_42.
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(kPortalPath) + "/request/" + sender + "/" + token;
}

// What the response handler needs for one pending request. It is heap-allocated by
// file_chooser_call and deleted by on_response_signal, or by the method call's callback if that
// call fails.
struct RequestState {
  GDBusConnection* bus;
  guint subscription = 0;
  std::function<void(guint32, GVariant*)> on_response;
};

void on_response_signal(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                        gpointer data) {
  auto* state = static_cast<RequestState*>(data);
  // A nonzero start value, which the callers treat as nothing chosen; g_variant_get overwrites it.
  guint32 response = 2;
  GVariant* results = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &results);
  // A request has one response, so the subscription ends before the state its handler points to is
  // deleted.
  g_dbus_connection_signal_unsubscribe(state->bus, state->subscription);
  // The callback only borrows results, which are released right after it returns, so it has to
  // copy out what it needs.
  state->on_response(response, results);
  if (results) g_variant_unref(results);
  delete state;
}

// Counts up for each request, so two dialogs open at once get different tokens and therefore
// different request paths.
std::atomic<std::uint64_t> g_token{0};

}  // namespace

// A flag that can be raised again and again, unlike AnswerSlot, which keeps its first value. Two
// raises before the task looks collapse into one, which loses nothing because the task reads the
// latest appearance from the atomic.
struct DesktopPortal::ChangeSignal {
  std::mutex mutex;
  bool pending = false;
  std::optional<Waker> waker;
  void raise() {
    std::optional<Waker> w;
    {
      std::lock_guard lock(mutex);
      pending = true;
      // The waker is moved out under the lock but called after it, so a waker that polled at once
      // could still take the mutex.
      w = std::move(waker);
    }
    if (w) w->wake();
  }
};

WindowAppearance appearance_for_color_scheme(std::uint32_t value) {
  return value == 1 ? WindowAppearance::Dark : WindowAppearance::Light;
}

// The order matters: the context and loop exist before the thread that runs them, and change_
// exists before start_settings can raise it. Work passed to invoke() before the loop runs waits in
// the context.
DesktopPortal::DesktopPortal(std::shared_ptr<PlatformDispatcher> dispatcher) : dispatcher_(std::move(dispatcher)) {
  context_ = g_main_context_new();
  loop_ = g_main_loop_new(context_, FALSE);
  change_ = std::make_shared<ChangeSignal>();
  // The lambda gets this and the signal as parameters, not captures: parameters are copied into
  // the coroutine frame, while captures would vanish with the temporary closure.
  change_task_.emplace(ForegroundExecutor(dispatcher_).spawn(
      [](DesktopPortal* self, std::shared_ptr<ChangeSignal> change) -> Future<void> {
        while (true) {
          auto raised = poll_fn([change](const Waker& w) -> std::optional<bool> {
            // One lock covers both testing the flag and storing the waker, so a raise cannot fall
            // between the two and leave the task asleep.
            std::lock_guard lock(change->mutex);
            if (change->pending) {
              change->pending = false;
              return true;
            }
            change->waker = w;
            return std::nullopt;
          });
          co_await raised;
          // Loads the value now, so after several quick changes the callback sees the newest one.
          if (self->on_appearance_) self->on_appearance_(self->appearance_.load());
        }
      }(this, change_)));
  thread_ = std::thread([this] { run(); });
}

DesktopPortal::~DesktopPortal() {
  *alive_ = false;
  // The change task holds a raw pointer to this object, so it is dropped first. The bus, loop and
  // context are released only after the join, when run() can no longer touch them.
  change_task_.reset();
  // Quitting from the loop's own thread: a quit before the loop has started would be lost.
  invoke([loop = loop_] { g_main_loop_quit(loop); });
  if (thread_.joinable()) thread_.join();
  if (bus_) g_object_unref(bus_);
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

void DesktopPortal::run() {
  // GDBus delivers signals and call results to the context that was the thread's default when the
  // subscription or call was made. Without this push they would go to the global default context,
  // which this loop does not run.
  g_main_context_push_thread_default(context_);
  GError* error = nullptr;
  bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus_ == nullptr) {
    XLOG_INFO(kTarget, "no session bus: " + error_text(error));
    // With no bus there is no first read to wait for. The loop still runs below, so that requests
    // get an answer: an error for the dialogs, false for show_item.
    ready_ = true;
  } else {
    start_settings();
  }
  g_main_loop_run(loop_);
  if (bus_ && settings_subscription_) g_dbus_connection_signal_unsubscribe(bus_, settings_subscription_);
  if (bus_) g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  // Runs what the unsubscription and the last answers left behind, so nothing leaks.
  while (g_main_context_iteration(context_, FALSE)) {
  }
  g_main_context_pop_thread_default(context_);
}

// Queues body for the bus thread. GLib carries just a pointer, so the function is boxed on the
// heap; the destroy notify frees the box after the run, or when the source is dropped without
// running.
void DesktopPortal::invoke(std::function<void()> body) {
  auto* boxed = new std::function<void()>(std::move(body));
  g_main_context_invoke_full(
      context_, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      boxed, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

// Subscribes before it reads, so a change made while ReadOne is under way is not missed. Both
// routes end in the same apply function, which ignores values that are not a uint32.
void DesktopPortal::start_settings() {
  auto apply = [this](GVariant* value) {
    // ReadOne answers v; the older Read answers a v holding a v.
    GVariant* inner = value;
    while (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_VARIANT)) inner = g_variant_get_variant(inner);
    if (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) {
      auto appearance = appearance_for_color_scheme(g_variant_get_uint32(inner));
      // exchange stores and returns the old value in one step, so only a real change raises the
      // signal. A scheme going from 0 to 2 is Light both times and raises nothing, as does a first
      // answer of Light.
      auto old = appearance_.exchange(appearance);
      if (old != appearance) change_->raise();
    }
  };
  // The subscription owns its own heap copy of apply, since the local one ends with this method.
  // The copy is freed by the destroy notify after run() unsubscribes.
  settings_subscription_ = g_dbus_connection_signal_subscribe(
      bus_, kPortalName, "org.freedesktop.portal.Settings", "SettingChanged", kPortalPath, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer data) {
        const gchar* ns = nullptr;
        const gchar* key = nullptr;
        GVariant* value = nullptr;
        // The &s strings are borrowed from parameters and must not be freed; v yields a new
        // reference, released below.
        g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
        // SettingChanged reports other settings as well, so both the namespace and the key have to
        // match.
        if (g_strcmp0(ns, "org.freedesktop.appearance") == 0 && g_strcmp0(key, "color-scheme") == 0) {
          (*static_cast<std::function<void(GVariant*)>*>(data))(value);
        }
        if (value) g_variant_unref(value);
      },
      new std::function<void(GVariant*)>(apply), [](gpointer data) { delete static_cast<std::function<void(GVariant*)>*>(data); });
  // Carries a copy of apply to the reply callback, which runs after start_settings has returned.
  struct ReadState {
    DesktopPortal* self;
    std::function<void(GVariant*)> apply;
  };
  g_dbus_connection_call(
      bus_, kPortalName, kPortalPath, "org.freedesktop.portal.Settings", "ReadOne",
      g_variant_new("(ss)", "org.freedesktop.appearance", "color-scheme"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* state = static_cast<ReadState*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
          GVariant* value = nullptr;
          g_variant_get(reply, "(v)", &value);
          state->apply(value);
          if (value) g_variant_unref(value);
          g_variant_unref(reply);
        } else {
          XLOG_INFO(kTarget, "no appearance from the desktop portal: " + error_text(error));
        }
        // Set after a failed read too, so ready means that the read has finished, not that a
        // portal answered.
        state->self->ready_ = true;
        delete state;
      },
      new ReadState{this, apply});
}

// Blocks the calling thread, testing the flag about every 2 ms. A timeout returns false unless the
// flag was set in the meantime.
bool DesktopPortal::wait_until_ready(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ready_ && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return ready_;
}

namespace {

// Sends one FileChooser request; `done` gets the response code and results, or an error text.
void file_chooser_call(GDBusConnection* bus, const char* method, GVariant* (*build)(const std::string& token, void*),
                       void* build_data, std::function<void(tl::expected<std::pair<guint32, GVariant*>, std::string>)> done) {
  if (bus == nullptr) {
    done(tl::unexpected(std::string("no session bus")));
    return;
  }
  // The token goes both into the request's options and into the path subscribed to below.
  // Subscribing before the call is sent means that even an immediate response finds its handler.
  std::string token = xstd::str("zazi", ::getpid(), "_", ++g_token);
  auto* state = new RequestState{bus, 0, nullptr};
  // The outcome is reported from the response handler or from the failed call, so both hold the
  // same callback.
  auto shared_done = std::make_shared<decltype(done)>(std::move(done));
  state->on_response = [shared_done](guint32 response, GVariant* results) { (*shared_done)(std::make_pair(response, results)); };
  state->subscription = g_dbus_connection_signal_subscribe(bus, kPortalName, "org.freedesktop.portal.Request",
                                                           "Response", request_path(bus, token).c_str(), nullptr,
                                                           G_DBUS_SIGNAL_FLAGS_NONE, on_response_signal, state,
                                                           nullptr);
  struct CallState {
    RequestState* request;
    std::shared_ptr<std::function<void(tl::expected<std::pair<guint32, GVariant*>, std::string>)>> done;
  };
  // G_MAXINT means no timeout for this call.
  g_dbus_connection_call(
      bus, kPortalName, kPortalPath, "org.freedesktop.portal.FileChooser", method, build(token, build_data),
      G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, G_MAXINT, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<CallState*>(data);
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (reply) {
          // The reply carries only the request's handle and is not the user's choice, which comes
          // later as the Response signal. Nothing is reported yet.
          g_variant_unref(reply);
        } else {
          // The failed call leaves no request to wait for, so the subscription and its state are
          // removed before the error is reported.
          g_dbus_connection_signal_unsubscribe(call->request->bus, call->request->subscription);
          delete call->request;
          (*call->done)(tl::unexpected("no file chooser portal answered: " + error_text(error)));
        }
        delete call;
      },
      new CallState{state, shared_done});
}

// Gives the local paths in a response. A missing uris entry and URIs without a local path add
// nothing, so the list may be empty even after a successful response.
std::vector<std::filesystem::path> uris_of(GVariant* results) {
  std::vector<std::filesystem::path> paths;
  if (results == nullptr) return paths;
  GVariant* uris = g_variant_lookup_value(results, "uris", G_VARIANT_TYPE("as"));
  if (uris == nullptr) return paths;
  GVariantIter iter;
  const gchar* uri = nullptr;
  g_variant_iter_init(&iter, uris);
  // &s borrows each string from uris, so it is converted before uris is released and is not freed
  // here.
  while (g_variant_iter_next(&iter, "&s", &uri)) {
    auto path = uri_to_path(uri);
    if (!path.empty()) paths.emplace_back(std::move(path));
  }
  g_variant_unref(uris);
  return paths;
}

// Reaches the options builder as a void pointer, because build is a plain function pointer and its
// lambda cannot capture.
struct OpenArgs {
  std::string parent;
  PathPromptOptions options;
};
struct SaveArgs {
  std::string parent;
  std::filesystem::path directory;
  std::optional<std::string> name;
};

// Builds a list with one filter, "All files", whose single pattern is *. The result is a floating
// reference, which the options builder in save_file takes over.
GVariant* all_files_filter() {
  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  GVariantBuilder patterns;
  g_variant_builder_init(&patterns, G_VARIANT_TYPE("a(us)"));
  g_variant_builder_add(&patterns, "(us)", 0u, "*");
  // Passing &patterns ends that builder and uses it up, so it needs no clearing of its own.
  g_variant_builder_add(&filters, "(sa(us))", "All files", &patterns);
  return g_variant_builder_end(&filters);
}

}  // namespace

// The answer has three forms: an error if the call could not be made or failed, an empty optional
// if the dialog gave no usable path, or a list with at least one path.
PathsAnswer DesktopPortal::open_file(std::string parent, PathPromptOptions options) {
  using Answer = tl::expected<std::optional<std::vector<std::filesystem::path>>, Error>;
  auto slot = std::make_shared<Slot<Answer>>();
  auto args = std::make_shared<OpenArgs>(OpenArgs{std::move(parent), std::move(options)});
  invoke([this, slot, args] {
    file_chooser_call(
        bus_, "OpenFile",
        [](const std::string& token, void* data) -> GVariant* {
          auto* a = static_cast<OpenArgs*>(data);
          GVariantBuilder opts;
          g_variant_builder_init(&opts, G_VARIANT_TYPE("a{sv}"));
          // Makes the portal answer on the request path that file_chooser_call has already
          // subscribed to.
          g_variant_builder_add(&opts, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
          g_variant_builder_add(&opts, "{sv}", "multiple", g_variant_new_boolean(a->options.multiple));
          g_variant_builder_add(&opts, "{sv}", "directory", g_variant_new_boolean(a->options.directories));
          if (a->options.prompt) {
            g_variant_builder_add(&opts, "{sv}", "accept_label", g_variant_new_string(a->options.prompt->c_str()));
          }
          return g_variant_new("(ssa{sv})", a->parent.c_str(), "", &opts);
        },
        args.get(), [slot, args](auto outcome) {
          if (!outcome) return slot->fulfil(tl::unexpected(Error(outcome.error())));
          auto [response, results] = *outcome;
          if (response != 0) return slot->fulfil(std::optional<std::vector<std::filesystem::path>>{});
          auto paths = uris_of(results);
          if (paths.empty()) return slot->fulfil(std::optional<std::vector<std::filesystem::path>>{});
          slot->fulfil(std::optional<std::vector<std::filesystem::path>>(std::move(paths)));
        });
  });
  // It does not matter whether the answer or the task's first poll comes first: the slot keeps the
  // value until it is taken.
  return ForegroundExecutor(dispatcher_).spawn(receive(slot));
}

// Takes the same route as open_file but answers with a single path, the first one in the response.
NewPathAnswer DesktopPortal::save_file(std::string parent, std::filesystem::path directory,
                                       std::optional<std::string> name) {
  using Answer = tl::expected<std::optional<std::filesystem::path>, Error>;
  auto slot = std::make_shared<Slot<Answer>>();
  auto args = std::make_shared<SaveArgs>(SaveArgs{std::move(parent), std::move(directory), std::move(name)});
  invoke([this, slot, args] {
    file_chooser_call(
        bus_, "SaveFile",
        [](const std::string& token, void* data) -> GVariant* {
          auto* a = static_cast<SaveArgs*>(data);
          GVariantBuilder opts;
          g_variant_builder_init(&opts, G_VARIANT_TYPE("a{sv}"));
          g_variant_builder_add(&opts, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
          g_variant_builder_add(&opts, "{sv}", "filters", all_files_filter());
          // With an empty directory the option is left out, and the portal picks the starting
          // folder.
          if (!a->directory.empty()) {
            // current_folder is a NUL-terminated byte string.
            g_variant_builder_add(&opts, "{sv}", "current_folder", g_variant_new_bytestring(a->directory.c_str()));
          }
          if (a->name) g_variant_builder_add(&opts, "{sv}", "current_name", g_variant_new_string(a->name->c_str()));
          return g_variant_new("(ssa{sv})", a->parent.c_str(), "", &opts);
        },
        args.get(), [slot, args](auto outcome) {
          if (!outcome) return slot->fulfil(tl::unexpected(Error(outcome.error())));
          auto [response, results] = *outcome;
          auto paths = response == 0 ? uris_of(results) : std::vector<std::filesystem::path>{};
          // A nonzero response and a response without a local path both end here, so front() below
          // always has an element.
          if (paths.empty()) return slot->fulfil(std::optional<std::filesystem::path>{});
          slot->fulfil(std::optional<std::filesystem::path>(std::move(paths.front())));
        });
  });
  return ForegroundExecutor(dispatcher_).spawn(receive(slot));
}

// Needs no request object, unlike the dialogs: the method's own reply is the answer. An error, or
// no reply within kCallTimeoutMs, gives false.
Task<bool> DesktopPortal::show_item(std::filesystem::path path) {
  auto slot = std::make_shared<Slot<bool>>();
  invoke([this, slot, path] {
    if (bus_ == nullptr) return slot->fulfil(false);
    GFile* file = g_file_new_for_path(path.c_str());
    char* uri = g_file_get_uri(file);
    g_object_unref(file);
    const gchar* uris[] = {uri, nullptr};
    g_dbus_connection_call(
        bus_, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          // The shared_ptr travels through the C callback in a heap box, which keeps the slot
          // alive until the reply and is deleted below.
          auto* s = static_cast<std::shared_ptr<Slot<bool>>*>(data);
          GError* error = nullptr;
          GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
          if (reply) g_variant_unref(reply);
          if (error) g_error_free(error);
          (*s)->fulfil(reply != nullptr);
          delete s;
        },
        new std::shared_ptr<Slot<bool>>(slot));
    // ^as copied the string into the message's variant, so it can be freed while the call is still
    // pending.
    g_free(uri);
  });
  return ForegroundExecutor(dispatcher_).spawn(receive(slot));
}

}  // namespace zazi
