// The chat window on a real X11 window: the X server's pointer opens a stored conversation from the
// sidebar and presses the reply's Copy, after which a second X client reads the reply's markdown
// from CLIPBOARD as UTF8_STRING; or its Speak, after which the loopback vendor's MP3 reaches the
// null sink of a sound server of the test's own and the audio file is gone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "ai/provider/catalogue.h"
#include "network_http_client/network_http_client.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "title_bar/glyphs.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/conversation/create_conversation.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ai_chat/xdb/message/create_message.h"
#include "tovana_ai_chat/xdb/thread/create_thread.h"
#include "tovana_ui/xtheme/theme.h"
#include "vendor_server.h"
#include "chat_app_support.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "x11_text_peer.h"
#include "xaudio/test_support.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "xtest_pointer.h"
#include "zazi/elements/img_assets.h"
#include "zazi/window/frame.h"

namespace x11test {
namespace {

using namespace tovana_ai_chat;

// The program's assets and the caption glyphs, which the program's source does not serve.
class ChatAssets final : public zazi::AssetSource {
 public:
  // Title bar glyphs are looked up first, and a path that is not one of them goes on to the
  // program's assets, whose answer or error is passed through unchanged. The glyph is returned as
  // a view without a copy, so its bytes have to outlive the call.
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    if (auto glyph = title_bar::title_bar_glyphs_load(path)) {
      return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(glyph->data()), glyph->size());
    }
    return app_assets_.load(path);
  }
  // Lists what the program's source lists; the glyphs can be loaded by path but do not appear
  // here.
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view path) const override {
    return app_assets_.list(path);
  }

 private:
  AppAssetManager app_assets_;
};

// Runs the app over a temporary database that the test fills itself. A test calls store_reply
// first and passes the id to open_conversation, which opens the window and leaves it at rest on
// that conversation; after that, click and centre work on the drawn frame.
class ChatWindowX11Test : public ChatX11Test {
 protected:
  void SetUp() override {
    X11AppTest::SetUp();
    // The base SetUp may come back without a platform, and the lines below dereference it.
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    zazi::set_frame_inspection(true);
    std::filesystem::create_directories(dir_.path() / "config");
    std::filesystem::create_directories(dir_.path() / "files");
    update([&](zazi::App& a) {
      install_chat_app(a, std::make_shared<ChatAssets>(), dir_.path() / "files", dir_.path() / "main.sqlite",
                       dir_.path() / "keys.json");
    });
    // Conversations are stored through the app's own pool, so the window finds them in the
    // database it reads.
    auto db = update([](zazi::App& a) { return a.global<tovana_ai_chat::xdb::MainDb>(); });
    pool_ = xruntime::testing::block_on(db.pool());
    ASSERT_TRUE(pool_);
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    if (platform_) {
      stop_frame_pacing(*platform_);
      if (cell_ && handle_) {
        // Closes the window by the message a window manager sends, then waits until the app lists
        // no windows. A window that is already gone yields no raw handle and is passed over.
        if (auto raw = in_window(*handle_, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); })) {
          send_wm_delete(*platform_, *raw);
          pump_until([&] { return update([](zazi::App& app) { return zazi::window_handles(app).empty(); }); });
        }
      }
    }
    app_state_.reset();
    zazi::element_arena_clear();
    zazi::set_frame_inspection(false);
    X11AppTest::TearDown();
  }

  // Stores a conversation with one thread, a user message and the given reply, and returns the
  // conversation's id, which is also the element id of its sidebar row. Message content is JSON,
  // so a plain text reply has to come with its own quotes, as "hi" does below.
  std::int64_t store_reply(const std::string& reply_json) {
    auto c = pool_->acquire();
    const std::int64_t id = *tovana_ai_chat::xdb::create_conversation(c->get(), std::nullopt, false);
    EXPECT_TRUE(c->get().execute_script("UPDATE conversations SET name = 'Copied' WHERE id = " + std::to_string(id) + ";"));
    const std::int64_t thread = *tovana_ai_chat::xdb::create_thread(c->get(), id, {});
    // The user message goes in before the reply. The copy test counts on this order when it takes
    // the second Copy button as the reply's.
    tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::User, "\"hi\"");
    tovana_ai_chat::xdb::create_message(c->get(), thread, tovana_ai_chat::xdb::MessageRole::Assistant, reply_json);
    return id;
  }

  void open() {
    handle_ = update([&](zazi::App& a) {
      auto [made, handle] = open_chat_window_at(a, 0, 0, 1000, 640);
      app_state_ = made;
      return handle;
    });
    in_window(*handle_, [](zazi::Window& window, zazi::App&) {
      load_app_fonts(window);
      window.activate();
      window.refresh();
    });
    raw_ = *in_window(*handle_, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
    settle(*handle_);
  }
  // Finds the view through the window handle, so open() must have run. The result is a handle to
  // the live state, and reading it later gives the values of that moment.
  zazi::Entity<AIChatWindowState> state() {
    return update([&](zazi::App& a) {
      auto view = ai_chat_window_view(a, *handle_);
      return a.read_entity(*view).state;
    });
  }
  // The centre of the nth element of the last frame with this id; none when it was not drawn.
  std::optional<std::pair<int, int>> centre(const zazi::ElementId& id, std::size_t nth = 0) {
    return *in_window(*handle_, [&](zazi::Window& window, zazi::App&) { return element_centre(window, id, nth); });
  }
  // Pressed and released with the server's pointer, as a user clicks.
  void click(const zazi::ElementId& id, std::size_t nth = 0) {
    std::optional<std::pair<int, int>> at;
    // The predicate stores the position it finds, so the press uses the very lookup that ended the
    // wait and needs no second one.
    ASSERT_TRUE(pump_until([&] { return (at = centre(id, nth)).has_value(); })) << zazi::debug_string(id);
    press_at(*handle_, raw_, *at);
    settle(*handle_);
  }
  // The outer optional is empty when the reader had not finished within the wait, the inner one
  // when it finished without text.
  std::optional<std::optional<std::string>> read_as_peer() {
    TextPeer peer;
    std::optional<std::optional<std::string>> read;
    // The app owns the clipboard and answers the peer from its event loop. The read therefore
    // blocks a thread of its own while this one keeps pumping; on this thread it would hold up the
    // answer it waits for.
    std::thread reader([&] { read.emplace(peer.read()); });
    pump_until([&] { return read.has_value(); }, std::chrono::seconds(10));
    // The thread refers to peer and read, both local, so it has to end before they do.
    reader.join();
    return read;
  }

  // The conversation stored and opened, the pointer over the page.
  void open_conversation(std::int64_t id) {
    open();
    auto s = state();
    // The previews arrive some time after the window opens. Exactly one is expected, so a test
    // stores a single conversation before calling this.
    ASSERT_TRUE(pump_until(
        [&] { return update([&](zazi::App& a) { return s.read(a).conversation_preview_vec_entity.len(a); }) == 1; },
        std::chrono::seconds(10)));
    settle(*handle_);
    // The sidebar starts folded: the title bar's toggle opens it.
    click(zazi::ElementId("Sidebar"));
    // The condition never holds, so this just runs the event loop for half a second and gives the
    // sidebar time to unfold before the row's position is taken.
    pump_until([] { return false; }, std::chrono::milliseconds(500));
    settle(*handle_);
    click(zazi::ElementId(static_cast<std::uint64_t>(id)));
    ASSERT_TRUE(pump_until([&] { return update([&](zazi::App& a) { return s.read(a).content_tab.read(a).tab; }) == 2; },
                           std::chrono::seconds(10)));
    // Clicks use coordinates from the last frame, so buttons must have stopped moving before a
    // test looks for them.
    ASSERT_TRUE(pump_until([&] { return update([&](zazi::App& a) { return composer_at_rest(a, s); }); },
                           std::chrono::seconds(10)))
        << "the composer never came to rest";
    settle(*handle_);
  }

  xstd::testing::TempDir dir_{"chat-window-x11"};
  // Reads dir_ while being built, so it has to be declared after it.
  xstd::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  std::shared_ptr<::xdb::Pool> pool_;
  std::optional<zazi::Entity<AppState>> app_state_;
  std::optional<zazi::AnyWindowHandle> handle_;
  std::uint64_t raw_ = 0;
};

TEST_F(ChatWindowX11Test, CopyOfAReplyIsReadByAnotherClientAsItsMarkdown) {
  // The escapes are undone in two steps: the literal's \\n is \n in the stored JSON, which decodes
  // to the line break expected from the clipboard. The quotes around the text belong to the JSON
  // and must not be copied.
  const std::int64_t id = store_reply("\"# Heading\\n\\nSome **bold** text and `code`.\"");
  open_conversation(id);
  click(zazi::ElementId("CopyMessage"), 1);  // the reply's
  const auto read = read_as_peer();
  ASSERT_TRUE(read.has_value()) << "the reader never finished";
  EXPECT_EQ(*read, std::optional<std::string>("# Heading\n\nSome **bold** text and `code`."));
}

TEST_F(ChatWindowX11Test, SpeakOfAReplyPlaysTheVendorsAudioAndRemovesItsFile) {
  xstd::testing::TempDir runtime{"chat-window-x11-runtime"};
  // Set before the sound server starts and before Speak is pressed, because the speech folder
  // checked below lies under this directory.
  xstd::testing::ScopedEnv runtime_dir{"XDG_RUNTIME_DIR", runtime.path().string()};
  const std::filesystem::path folder = runtime.path() / "tovana-ai-chat" / "speech";
  xaudio::testing::NullSinkServer sound;
  ASSERT_TRUE(sound.ok()) << "the sound server did not start (package pulseaudio)";
  xaudio::testing::MonitorRecorder recorder;
  ASSERT_TRUE(recorder.ok());
  vendor_server::VendorServer server;
  vendor_server::Reply audio;
  audio.content_type = "audio/mpeg";
  audio.pieces = {xaudio::testing::mp3_tone(0.4, 440)};
  audio.chunked = false;
  server.route("POST", "/v1/audio/speech", audio);
  const std::int64_t id = store_reply("\"Hello there\"");
  open_conversation(id);
  update([&](zazi::App& a) {
    // A client of its own for this provider only: the others' model lists stay unasked.
    a.update_entity(app_state_->read(a).open_ai_provider, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      p = ai::catalogue_provider(ai::ProviderKind::OpenAI, network_http_client::network_http_client_new());
      ai::set_provider_api_base(p, xstd::SharedString(server.base_url()));
      ai::set_provider_api_key(p, xstd::SharedString("sk-test"));
      cx.notify();
    });
  });
  // The new provider can change what the message rows offer: the press goes to a frame drawn after it.
  settle(*handle_);
  // The reply's Speak: the last one drawn.
  std::size_t speaks = 0;
  while (centre(zazi::ElementId("SpeakMessage"), speaks)) ++speaks;
  // Also guards the subtraction below: speaks is unsigned, and 0 - 1 would wrap to a huge index.
  ASSERT_GT(speaks, 0u);
  click(zazi::ElementId("SpeakMessage"), speaks - 1);
  // Hearing the tone first gives the next check its meaning, since a folder could also be empty
  // before the audio was written.
  EXPECT_TRUE(pump_until([&] { return recorder.peak() > 8000; }, std::chrono::seconds(15))) << "the tone never arrived";
  // is_directory is asked first because is_empty throws on a path that does not exist.
  EXPECT_TRUE(pump_until([&] { return std::filesystem::is_directory(folder) && std::filesystem::is_empty(folder); },
                         std::chrono::seconds(5)))
      << "the audio file is left";
  struct stat st {};
  ASSERT_EQ(::stat(folder.c_str(), &st), 0);
  // The mask drops the file type bits: a directory's 040700 becomes 0700, meaning access for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  const auto requests = server.requests();
  // The count covers whatever reached this server, so the press asked for speech once and changing
  // the provider sent it nothing more.
  ASSERT_EQ(requests.size(), 1u);
  // The stored JSON string was decoded before it was sent; otherwise its quotes would show up
  // escaped inside the input.
  EXPECT_NE(requests[0].body.find("\"input\":\"Hello there\""), std::string::npos) << requests[0].body;
}

}  // namespace
}  // namespace x11test
