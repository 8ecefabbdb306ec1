// The desktop portal against a small fake portal service on the test's private session bus: the
// colour scheme and its change notification, and the FileChooser's open and save dialogs.
#include <gmock/gmock.h>

#include <atomic>
#include <mutex>

#include "fake_portal.h"
#include "x11_fixture.h"

#include <X11/Xatom.h>
#include <gio/gio.h>

namespace x11test {
namespace {

// Runs the platform's portal client against a fake service that answers with the uris and response
// a test sets and keeps the text of the last call it received. The fake is started before the
// platform and stopped after it, and SetUp waits until the client is ready. Dialog requests return
// tasks, which await drives by pumping the event loop until the answer is in. Tests read last_call
// under the fake's mutex.
class PortalTest : public X11Test {
 protected:
  void SetUp() override {
    // GoogleTest still runs TearDown after a skip here, so the calls there can meet a fixture that
    // was never set up.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
    fake_.start();
    X11Test::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(platform_->portal().wait_until_ready(std::chrono::seconds(5)));
  }
  void TearDown() override {
    X11Test::TearDown();
    // One test stops the fake in its own body, so stop is then reached a second time.
    fake_.stop();
  }
  template <class T>
  T await(zazi::Task<T> task) {
    std::optional<T> out;
    // The task and the result pointer are passed as parameters, not captured: a coroutine keeps
    // its parameters in its own frame, while captures would die with the temporary lambda at its
    // first suspension.
    platform_->foreground_executor()
        .spawn([](zazi::Task<T> t, std::optional<T>* out) -> zazi::Future<void> {
          T value = co_await t;
          out->emplace(std::move(value));
        }(std::move(task), &out))
        .detach();
    // The coroutine writes into the local out, so the function has to keep pumping until the value
    // is there.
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
  // No event marks the absence of a change, so the test waits a fixed time before checking that
  // the count is still 1.
  pump_for(std::chrono::milliseconds(100));
  EXPECT_EQ(changed, 1);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length 16 counts 32-bit units, so up to 64 bytes are read. The item count then gives the
  // string its exact length.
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
  // The answer has two layers: the outer one says whether the request worked, the inner one
  // whether any paths were chosen.
  ASSERT_TRUE(answer);
  ASSERT_TRUE(answer->has_value());
  EXPECT_THAT(**answer, ::testing::ElementsAre("/tmp/a b.txt", "/tmp/c"));
  {
    // The block releases the mutex before the next request, while which the fake may need it.
    std::lock_guard lock(fake_.mutex);
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("OpenFile"));
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'multiple': <true>"));
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'directory': <false>"));
    EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'accept_label': <'Attach'>"));
  }
  // The uris set above are still in place, yet a cancelled dialog must give no paths, and it
  // counts as a success with an empty answer, not as an error.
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
  // The folder travels as a byte string, hence the b prefix, while the name is an ordinary string.
  EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("'current_folder': <b'/tmp/out'>"));
  EXPECT_THAT(fake_.last_call, ::testing::HasSubstr("[('All files', [(uint32 0, '*')])]"));
}

TEST_F(PortalTest, WithoutAPortalTheDialogFailsWithAClearError) {
  // The client was already found ready in SetUp, so the loss of the service has to show up in the
  // request itself.
  fake_.stop();
  auto answer = await(platform_->prompt_for_paths({}));
  ASSERT_FALSE(answer);
  EXPECT_THAT(answer.error().message(), ::testing::HasSubstr("no file chooser portal answered"));
}

}  // namespace
}  // namespace x11test
