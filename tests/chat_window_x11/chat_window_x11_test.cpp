// The chat window on a real X11 window, its conversation composer clicked with the server's own
// pointer: the "Attachment" button asks the (fake) desktop portal and the three files it answers
// become the attachment list; the "ScreenCapture" button writes a picture of the primary output in
// which the second client's window under the chat window shows where the chat window is, attaches
// it as a fourth file, and the chat window draws on while the capture runs.
#include <gmock/gmock.h>
#include <png.h>

#include <cstdlib>
#include <fstream>

#include "fake_portal.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ui/xtheme/theme.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "chat_app_support.h"
#include "x11_screen_peer.h"
#include "xdb/test_support.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "zazi/elements/img_assets.h"
#include "zazi/window/frame.h"
#include "xtest_pointer.h"

namespace x11test {
namespace {

using namespace tovana_ai_chat;
using std::chrono::milliseconds;

constexpr std::uint32_t kColour = 0x2A7FD4;
// The chat window's place on the root window.
constexpr int kX = 200, kY = 150, kWidth = 900, kHeight = 600;

struct Picture {
  std::uint32_t width = 0, height = 0;
  png_uint_32 format = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const {
    const std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 3;
    return (static_cast<std::uint32_t>(p[0]) << 16) | (static_cast<std::uint32_t>(p[1]) << 8) | p[2];
  }
};

Picture read_png(const std::filesystem::path& path) {
  Picture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return picture;
  picture.format = image.format;
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) picture.rgb.clear();
  return picture;
}

// Counts the window's frames; each one asks for the next and redraws the chat window's view.
struct Ticker {
  std::shared_ptr<int> count;
  std::shared_ptr<bool> running;
  zazi::EntityId view;
  void operator()(zazi::Window& window, zazi::App& app) {
    if (!*running) return;
    ++*count;
    app.notify(view);
    window.on_next_frame(Ticker{count, running, view});
  }
};

class ChatWindowX11 : public ChatX11Test {
 protected:
  void SetUp() override {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) GTEST_SKIP() << "no session bus";
    portal_.start();
    X11AppTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(wait_until_portal_ready(*platform_, milliseconds(5000)));
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    zazi::set_frame_inspection(true);
    std::filesystem::create_directories(dir.file("config"));
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_config_home = old;
    ::setenv("XDG_CONFIG_HOME", dir.file("config").c_str(), 1);
    files_dir = dir.file("files");
    std::filesystem::create_directories(files_dir);
    update([&](zazi::App& a) {
      install_chat_app(a, std::make_shared<AppAssetManager>(), files_dir, std::filesystem::path(dir.file("main.sqlite")),
                       std::filesystem::path(dir.file("keys.json")));
    });
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    if (platform_) stop_frame_pacing(*platform_);
    window_.reset();
    app_state_.reset();
    X11AppTest::TearDown();
    zazi::element_arena_clear();
    portal_.stop();
    if (old_config_home) {
      ::setenv("XDG_CONFIG_HOME", old_config_home->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
  }

  // The chat window at its place, on the conversation page (whose composer waits in the middle).
  void open_chat_window() {
    handle_ = update([&](zazi::App& a) {
      auto [made, handle] = open_chat_window_at(a, kX, kY, kWidth, kHeight);
      app_state_ = made;
      return handle;
    });
    in_window(handle_, [](zazi::Window& window, zazi::App&) {
      load_app_fonts(window);
    });
    window_ = update([&](zazi::App& a) { return ai_chat_window_view(a, handle_); });
    raw_ = *in_window(handle_, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
    update([&](zazi::App& a) { set_content_tab(a, state(a), 2); });
    settle(handle_);
  }
  zazi::Entity<AIChatWindowState> state(zazi::App& a) { return window_->read(a).state; }
  std::vector<std::filesystem::path> attached() {
    return update([&](zazi::App& a) {
      std::vector<std::filesystem::path> out;
      for (const auto& f : state(a).read(a).transient_conversation.read(a).file_path_vec_entity.read(a)) {
        out.push_back(f.read(a).path);
      }
      return out;
    });
  }
  std::vector<std::string> toasts() {
    return update([&](zazi::App& a) { return state(a).read(a).toaster.read(a).toasts; });
  }
  // The centre of the last frame's element with this id, in window coordinates.
  std::optional<std::pair<int, int>> centre_of(const char* id) {
    return *in_window(handle_, [&](zazi::Window& window, zazi::App&) { return element_centre(window, zazi::ElementId(id)); });
  }
  void click(const char* id) {
    // The composer slides into place as the page opens; a loaded machine draws that over many
    // frames, so the element is taken where it has come to rest.
    std::optional<std::pair<int, int>> at = centre_of(id);
    for (int i = 0; i < 50; ++i) {
      pump_until([] { return false; }, milliseconds(100));
      auto now = centre_of(id);
      const bool rested = now == at;
      at = now;
      if (rested) break;
    }
    ASSERT_TRUE(at) << "no element " << id;
    press_at(handle_, raw_, *at);
  }
  std::filesystem::path file(const std::string& name, const std::string& bytes) {
    std::filesystem::path p = dir.file(name);
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  FakePortal portal_;
  ::xdb::testing::TempDir dir;
  std::filesystem::path files_dir;
  std::optional<std::string> old_config_home;
  std::optional<zazi::Entity<AppState>> app_state_;
  std::optional<zazi::Entity<AIChatWindow>> window_;
  zazi::AnyWindowHandle handle_;
  std::uint64_t raw_ = 0;
};

TEST_F(ChatWindowX11, ThreeFilesThroughThePortalThenACaptureWithoutTheWindowWhileItDraws) {
  // Under the chat window, and around it.
  ColourWindow below(kX - 100, kY - 100, kWidth + 200, kHeight + 200, kColour);
  open_chat_window();
  ASSERT_TRUE(pump_until([&] { return below.root_pixel(kX + kWidth / 2, kY + kHeight / 2) != kColour; }))
      << "the chat window does not cover the other window";
  EXPECT_EQ(below.root_pixel(kX - 50, kY - 50), kColour);

  auto a = file("a.png", std::string("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16));
  auto b = file("notes.txt", "plain notes");
  auto c = file("doc.pdf", "%PDF-1.7\n");
  portal_.uris = {"file://" + a.string(), "file://" + b.string(), "file://" + c.string()};
  click("Attachment");
  ASSERT_TRUE(pump_until([&] { return attached().size() == 3; }, milliseconds(5000))) << ::testing::PrintToString(toasts());
  EXPECT_EQ(attached(), (std::vector<std::filesystem::path>{a, b, c}));
  {
    std::lock_guard lock(portal_.mutex);
    EXPECT_THAT(portal_.last_call, ::testing::HasSubstr("OpenFile"));
    EXPECT_THAT(portal_.last_call, ::testing::HasSubstr("'multiple': <true>"));
  }
  settle(handle_);
  ASSERT_TRUE(centre_of("notes.txt")) << "the chips are drawn";

  // The capture: the window draws every frame meanwhile.
  auto frames = std::make_shared<int>(0);
  auto running = std::make_shared<bool>(true);
  const zazi::EntityId view = window_->entity_id();
  in_window(handle_, [&](zazi::Window& w, zazi::App&) { w.on_next_frame(Ticker{frames, running, view}); });
  ASSERT_TRUE(pump_until([&] { return *frames >= 3; }));
  click("ScreenCapture");
  const int before = *frames;
  ASSERT_TRUE(pump_until([&] { return attached().size() == 4; }, milliseconds(10000))) << ::testing::PrintToString(toasts());
  EXPECT_GE(*frames - before, 3) << "the chat window stopped drawing during the capture";
  *running = false;

  const std::filesystem::path capture = attached().back();
  EXPECT_EQ(capture.parent_path(), files_dir);
  EXPECT_THAT(capture.filename().string(),
              ::testing::MatchesRegex("ScreenCapture-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.png"));
  Picture picture = read_png(capture);
  ASSERT_FALSE(picture.rgb.empty());
  EXPECT_EQ(picture.format, PNG_FORMAT_RGB);
  const OutputSize output = primary_output_size(*platform_);
  EXPECT_EQ(picture.width, output.width);
  EXPECT_EQ(picture.height, output.height);
  for (auto [x, y] : {std::pair{kX + kWidth / 2, kY + kHeight / 2}, std::pair{kX + 10, kY + 10},
                      std::pair{kX + kWidth - 10, kY + kHeight - 10}, std::pair{kX - 50, kY - 50}}) {
    EXPECT_EQ(picture.at(x, y), kColour) << x << "," << y;
  }
  // The chat window is back on the screen.
  EXPECT_TRUE(pump_until([&] { return below.root_pixel(kX + kWidth / 2, kY + kHeight / 2) != kColour; }));
  settle(handle_);
  EXPECT_TRUE(centre_of(capture.filename().string().c_str())) << "the capture's chip is drawn";
}

}  // namespace
}  // namespace x11test
