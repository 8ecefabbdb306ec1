// The desktop portal against a small fake portal service on the test's private session bus: the
// colour scheme and its change notification, and the FileChooser's open and save dialogs.
#include <gmock/gmock.h>

#include <atomic>
#include <mutex>

#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <gio/gio.h>

namespace x11test {
namespace {

constexpr const char* kXml = R"(<node>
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
  std::vector<std::string> uris;
  std::mutex mutex;
  std::string last_call;  // method and its options, printed

  void start() {
    context_ = g_main_context_new();
    loop_ = g_main_loop_new(context_, FALSE);
    thread_ = std::thread([this] {
      g_main_context_push_thread_default(context_);
      GError* error = nullptr;
      char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
      bus_ = g_dbus_connection_new_for_address_sync(
          address, static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                     G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, &error);
      g_free(address);
      GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kXml, nullptr);
      static const GDBusInterfaceVTable vtable = {&FakePortal::on_call, nullptr, nullptr, {}};
      for (int i = 0; i < 2; ++i) {
        g_dbus_connection_register_object(bus_, "/org/freedesktop/portal/desktop", node->interfaces[i], &vtable, this,
                                          nullptr, nullptr);
      }
      g_dbus_node_info_unref(node);
      GVariant* reply = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                    "org.freedesktop.DBus", "RequestName",
                                                    g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u), nullptr,
                                                    G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (reply) g_variant_unref(reply);
      ready_ = true;
      g_main_loop_run(loop_);
      g_object_unref(bus_);
      g_main_context_pop_thread_default(context_);
    });
    while (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void stop() {
    if (!loop_) return;
    g_main_loop_quit(loop_);
    thread_.join();
    g_main_loop_unref(loop_);
    g_main_context_unref(context_);
    loop_ = nullptr;
  }
  ~FakePortal() { stop(); }

  void emit_color_scheme(std::uint32_t value) {
    color_scheme = value;
    g_dbus_connection_emit_signal(bus_, nullptr, "/org/freedesktop/portal/desktop", "org.freedesktop.portal.Settings",
                                  "SettingChanged",
                                  g_variant_new("(ssv)", "org.freedesktop.appearance", "color-scheme",
                                                g_variant_new_uint32(value)),
                                  nullptr);
    g_dbus_connection_flush_sync(bus_, nullptr, nullptr);
  }

 private:
  static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<FakePortal*>(data);
    if (g_strcmp0(method, "ReadOne") == 0) {
      g_dbus_method_invocation_return_value(
          invocation, g_variant_new("(v)", g_variant_new_uint32(self->color_scheme.load())));
      return;
    }
    const gchar* parent = nullptr;
    const gchar* title = nullptr;
    GVariant* options = nullptr;
    g_variant_get(parameters, "(&s&s@a{sv})", &parent, &title, &options);
    const gchar* token = "t";
    g_variant_lookup(options, "handle_token", "&s", &token);
    {
      std::lock_guard lock(self->mutex);
      GVariant* without_token = options;
      char* printed = g_variant_print(without_token, FALSE);
      self->last_call = std::string(method) + " " + printed;
      g_free(printed);
    }
    std::string path = std::string("/org/freedesktop/portal/desktop/request/") + (sender + 1) + "/" + token;
    for (char& c : path) {
      if (c == '.') c = '_';
    }
    g_variant_unref(options);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE("a{sv}"));
    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const auto& uri : self->uris) g_variant_builder_add(&list, "s", uri.c_str());
    g_variant_builder_add(&results, "{sv}", "uris", g_variant_builder_end(&list));
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(ua{sv})", self->response.load(), &results), nullptr);
  }

  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  GDBusConnection* bus_ = nullptr;
  std::thread thread_;
  std::atomic<bool> ready_{false};
};

class PortalTest : public X11Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
    fake_.start();
    X11Test::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(platform_->portal().wait_until_ready(std::chrono::seconds(5)));
  }
  void TearDown() override {
    X11Test::TearDown();
    fake_.stop();
  }
  template <class T>
  T await(zazi::Task<T> task) {
    std::optional<T> out;
    platform_->foreground_executor()
        .spawn([](zazi::Task<T> t, std::optional<T>* out) -> zazi::Future<void> {
          T value = co_await t;
          out->emplace(std::move(value));
        }(std::move(task), &out))
        .detach();
    EXPECT_TRUE(pump_until([&] { return out.has_value(); }, std::chrono::seconds(5)));
    return std::move(*out);
  }
  FakePortal fake_;
};

TEST_F(PortalTest, TheColourSchemeGivesTheAppearanceAndItsChangesReachEveryWindow) {
  EXPECT_EQ(platform_->window_appearance(), zazi::WindowAppearance::Dark);
  auto& w = open(params(10, 10, 100, 100));
  EXPECT_EQ(w.appearance(), zazi::WindowAppearance::Dark);
  int changed = 0;
  w.on_appearance_changed([&] { ++changed; });
  fake_.emit_color_scheme(2);
  ASSERT_TRUE(pump_until([&] { return changed == 1; }));
  EXPECT_EQ(w.appearance(), zazi::WindowAppearance::Light);
  EXPECT_EQ(platform_->window_appearance(), zazi::WindowAppearance::Light);
  fake_.emit_color_scheme(2);  // the same scheme again changes nothing
  pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(changed, 1);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(dpy(), static_cast<Window>(w.raw_handle()), client().atoms().gtk_theme_variant, 0, 16, False,
                     AnyPropertyType, &type, &format, &count, &after, &data);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "light");
  XFree(data);
}

TEST_F(PortalTest, OpenFileAsksWithTheOptionsAndAnswersPathsOrNothing) {
  fake_.uris = {"file:///tmp/a%20b.txt", "file:///tmp/c"};
  zazi::PathPromptOptions options;
  options.multiple = true;
  options.prompt = "Attach";
  auto answer = await(platform_->prompt_for_paths(options));
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->has_value());
  EXPECT_THAT(**answer, ::testing::ElementsAre("/tmp/a b.txt", "/tmp/c"));
  {
    std::lock_guard lock(fake_.mutex);
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("OpenFile"));
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'multiple': <true>"));
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'directory': <false>"));
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'accept_label': <'Attach'>"));
  }
  fake_.response = 1;  // cancelled
  auto cancelled = await(platform_->prompt_for_paths({}));
  ASSERT_TRUE(cancelled);
  EXPECT_FALSE(cancelled->has_value());
}

TEST_F(PortalTest, SaveFileSendsTheFolderAndNameWithOneFilter) {
  fake_.uris = {"file:///tmp/out/notes.md"};
  auto answer = await(platform_->prompt_for_new_path("/tmp/out", std::string("notes.md")));
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->has_value());
  EXPECT_EQ(**answer, std::filesystem::path("/tmp/out/notes.md"));
  std::lock_guard lock(fake_.mutex);
  EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("SaveFile"));
  EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'current_name': <'notes.md'>"));
  EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'current_folder': <b'/tmp/out'>"));
  EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("[('All files', [(uint32 0, '*')])]"));
}

TEST_F(PortalTest, WithoutAPortalTheDialogFailsWithAClearError) {
  fake_.stop();
  auto answer = await(platform_->prompt_for_paths({}));
  ASSERT_FALSE(answer);
  EXPECT_THAT(answer.error().message(), ::testing::HasSubstr("no file chooser portal answered"));
}

}  // namespace
}  // namespace x11test
