/*
 * Answers portal calls over D-Bus from a thread with its own main loop, so that code under test
 * can make them without a real desktop. start() returns once the service has asked for its bus
 * name, and stop() ends the thread. In between, the test sets the public fields, triggers calls in
 * its own code, and reads back what was asked. A file dialog is answered in two steps: the method
 * returns a request path, then a Response signal on that path carries the result. The atomics and
 * the mutex are there because the test and the service run on different threads.
 */
#pragma once
// A small desktop portal service on the test's session bus (org.freedesktop.portal.Desktop, on its
// own connection and thread): the Settings colour scheme with its change signal, and FileChooser's
// OpenFile and SaveFile, which answer `uris` with `response` at once.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>

namespace x11test {

// start() registers the interfaces by position, the first two in this text, so a third one would
// also need a larger loop bound there.
inline constexpr const char* kFakePortalXml = R"(<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadOne"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="v" direction="out"/></method>
    <signal name="SettingChanged"><arg type="s"/><arg type="s"/><arg type="v"/></signal>
  </interface>
  <interface name="org.freedesktop.portal.FileChooser">
    <method name="OpenFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SaveFile"><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
  </interface>
</node>)";

// Owns org.freedesktop.portal.Desktop on its own connection and thread.
class FakePortal {
 public:
  std::atomic<std::uint32_t> color_scheme{1};
  std::atomic<std::uint32_t> response{0};
  // Read without the mutex while a dialog call is answered, so it has to be set before the call is
  // made.
  std::vector<std::string> uris;
  std::mutex mutex;
  // Written on the service thread, so a test has to hold `mutex` while it reads this.
  std::string last_call;  // method and its options, printed

  void start() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
      // GDBus delivers calls to the context that is the thread's default when an object is
      // registered. This has to come first for on_call to run in this loop.
      g_main_context_push_thread_default(context_);
      GError* error = nullptr;
      char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
      // A private connection makes the service a client of its own on the bus, separate from the
      // shared connection the code under test may use in the same process.
      bus_ = g_dbus_connection_new_for_address_sync(
          address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      g_free(address);
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFakePortalXml, nullptr);
      static const GDBusInterfaceVTable vtable = {&FakePortal::on_call, nullptr, nullptr, {}};
      for (int i = 0; i < 2; ++i) {
        g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[i], &vtable, this,
                                          nullptr, nullptr);
      }
      g_dbus_node_info_unref(node);
      // The name is requested after the objects are registered, so a client that finds the name
      // also finds the objects behind it.
      GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply) g_variant_unref(reply);
      // Set once `bus_` is assigned, so emit_color_scheme can use the connection as soon as
      // start() has returned.
      ready_ = true;
      g_main_loop_run(loop_);
      g_object_unref(bus_);
      g_main_context_pop_thread_default(context_);
    });
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void stop() {
    // Makes a second call do nothing, such as the destructor's after an explicit stop(), and
    // covers an object that was never started.
    if (!loop_) return;
    g_main_loop_quit(loop_);
    // The thread uses the loop and the context until it ends, so both are released after the join.
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    loop_ = nullptr;
  }
  ~FakePortal() { stop(); }

  void emit_color_scheme(std::uint32_t value) {
    // Stored before the signal goes out, so a client that answers the signal with ReadOne gets the
    // new value.
    color_scheme = value;
    // The null destination makes this a broadcast, which reaches the clients that subscribed to
    // the signal.
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(value)),
                                  nullptr);
    // Emitting only queues the message; the flush waits until it has been written to the bus.
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    // The namespace and key asked for are not looked at: each ReadOne gets the colour scheme.
    if (g_strcmp0(method, "ReadOne") == 0) {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(v)", g_variant_new_uint32(self->color_scheme.load())));
      return;
    }
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    // The & strings point into `parameters` and are not freed, while @ gives a new reference to
    // the options, which is released below.
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    {
      std::lock_guard lock(self->mutex);
      // The options are printed just as they came, handle_token included.
      GVariant* without_token = options;
      char* printed = g_variant_print(without_token, FALSE);
      self->last_call = std::string(method) + " " + printed;
      g_free(printed);
    }
    // The portal convention lets a caller work out this path in advance and subscribe before
    // calling. For sender :1.42 and token t the colon is dropped and the dot replaced, so the path
    // ends in 1_42/t.
    std::string path = std::string("/org/freedesktop/portal/desktop/request/") + (sender + 1) + "/" + token;
    for (char& c : path) {
      if (c == '.') c = '_';
    }
    // `token` may point into the options, so they are released only after the path has copied it.
    g_variant_unref(options);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& uri : self->uris) g_variant_builder_add(&list, "s", uri.c_str());
    g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&list));
    // Sent to the caller alone, and after the method's reply, so the request path arrives before
    // its result. Building the message also uses up `results`.
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", self->response.load(), &results), nullptr);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ready_{false};
};

}  // namespace x11test
