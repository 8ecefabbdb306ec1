// The new-conversation composer on a real X11 window with a real XIM server (nabi): a Hangul
// syllable composed on the spot in the focused text area and committed with the keys of the X
// server (XTest) is the text being composed, and Send stores it as the user message of the new
// conversation and sends it to the loopback vendor.
#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "ai/provider/catalogue.h"
#include "ai/provider/provider_entities.h"
#include "network_http_client/network_http_client.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tovana_ai_chat/ai_chat/ai_chat_window/ai_chat_window.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/app_asset_manager/app_asset_manager.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/chat_engine.h"
#include "tovana_ai_chat/xdb/init.h"
#include "tovana_ui/xtheme/theme.h"
#include "vendor_server.h"
#include "chat_app_support.h"
#include "x11_app_fixture.h"
#include "x11_readback.h"
#include "xim_server.h"
#include "xkeychain/keychain.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "xtest_pointer.h"
#include "zazi/elements/img_assets.h"
#include "zazi/window/frame.h"
#include "zazi/window/window_focus.h"

namespace x11test {
namespace {

using namespace tovana_ai_chat;
using std::chrono::milliseconds;

// Drives the composer from key press to stored message and vendor request. SetUp brings up the
// input method server, the loopback vendor and the app over a temporary directory; open_page then
// fills handle_, window_ and raw_, which the other helpers dereference, so it has to run first in
// a test. Input goes in through the X server, and the outcome is read back from the text area, the
// draft conversation, the database and the vendor's recorded requests. Closures given to update
// and in_window reach the app and the window, while pump_until repeats a condition until it holds
// or time runs out.
class ComposerXimX11Test : public ChatX11Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display (run under scripts/with-services)";
    if (!XimServer::installed()) GTEST_SKIP() << "no XIM server installed (scripts/setup installs nabi)";
    // Read when the platform opens its connection.
    ::setenv("XMODIFIERS", XimServer::kModifiers, 1);
    // Set before the server starts, so that a failed start still has TearDown unset XMODIFIERS.
    // After either skip above it stays false and the variable is left as it was found.
    with_input_method_ = true;
    ASSERT_TRUE(server_.start()) << "the XIM server did not start";
    X11AppTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns here and not out of this method, so
    // the platform has to be checked before it is dereferenced.
    if (!platform_) return;
    if (!xtest_available(*platform_)) GTEST_SKIP() << "no XTest";
    zazi::set_frame_inspection(true);
    std::filesystem::create_directories(dir_.path() / "config");
    std::filesystem::create_directories(dir_.path() / "files");
    vendor_.route("POST", "/v1/chat/completions", vendor_server::load_transcript("open_ai_chat.sse"));
    update([&](zazi::App& a) {
      install_chat_app(a, std::make_shared<AppAssetManager>(), dir_.path() / "files", dir_.path() / "main.sqlite",
                       dir_.path() / "keys.json");
    });
    // The pool comes from the app's own MainDb global, so the test queries the database the app
    // writes to. block_on waits for it here, and a null pool ends the set-up instead of failing
    // later in stored_user_messages.
    auto db = update([](zazi::App& a) { return a.global<tovana_ai_chat::xdb::MainDb>(); });
    pool_ = xruntime::testing::block_on(db.pool());
    ASSERT_TRUE(pool_);
    start_frame_pacing(*platform_);
  }
  void TearDown() override {
    // TearDown also runs after a skipped or failed SetUp, when there may be no platform to stop
    // pacing on.
    if (platform_) stop_frame_pacing(*platform_);
    window_.reset();
    app_state_.reset();
    X11AppTest::TearDown();
    zazi::element_arena_clear();
    zazi::set_frame_inspection(false);
    if (with_input_method_) {
      server_.stop();
      ::unsetenv("XMODIFIERS");
    }
  }

  // The chat window on the new-conversation page, active, with OpenAI's "gpt-4o" (at the loopback
  // vendor) listed and chosen for the conversation to be.
  void open_page() {
    handle_ = update([&](zazi::App& a) {
      auto [made, handle] = open_chat_window_at(a, 0, 0, 900, 600);
      app_state_ = made;
      return handle;
    });
    in_window(handle_, [](zazi::Window& window, zazi::App&) {
      load_app_fonts(window);
    });
    window_ = update([&](zazi::App& a) { return ai_chat_window_view(a, handle_); });
    raw_ = *in_window(handle_, [](zazi::Window& w, zazi::App&) { return w.platform_window().raw_handle(); });
    update([&](zazi::App& a) {
      const AppState& s = app_state_->read(a);
      // The assignment replaces the whole provider, so the base URL and the key have to be set
      // after it; set earlier, they would be overwritten.
      a.update_entity(s.open_ai_provider, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
        p = ai::catalogue_provider(ai::ProviderKind::OpenAI, network_http_client::network_http_client_new());
        ai::set_provider_api_base(p, xstd::SharedString(vendor_.base_url()));
        ai::set_provider_api_key(p, xstd::SharedString("sk-test"));
        cx.notify();
      });
      // Taken after the update above, so that the model item built from it carries the loopback
      // address and the key.
      const ai::Provider openai = ai::provider_snapshot(a, s.open_ai_provider);
      ai::LanguageModel m;
      m.id = xstd::SharedString("gpt-4o");
      m.name = xstd::SharedString("GPT-4o");
      m.input_modalities = {ai::Modality::Text};
      m.output_modalities = {ai::Modality::Text};
      m.is_enabled = true;
      std::vector<ai::ProviderModelItem> items;
      items.emplace_back(ai::ProviderModel(m), openai);
      replace_provider_model_entries(a, s.provider_model_vec_entity, std::move(items));
      // The ids chosen here are those of the provider and model just listed, so the choice names
      // an entry that exists. The tab is switched last, when all of this is in place.
      state(a).read(a).transient_thread.update(a, [&](TransientThread& t, zazi::Context<TransientThread>& cx) {
        t.settings.provider_id = ai::provider_id(openai);
        t.settings.model_id = m.id;
        cx.notify();
      });
      set_content_tab(a, state(a), 1);
    });
    // Activation is a request to the X server and is confirmed later by an event, hence the wait.
    // XTest keys go to whichever window has the keyboard focus, so typing before that could miss
    // this one.
    in_window(handle_, [](zazi::Window& w, zazi::App&) { w.activate(); });
    ASSERT_TRUE(pump_until([&] { return *in_window(handle_, [](zazi::Window& w, zazi::App&) { return w.is_active(); }); }));
    settle(handle_);
  }
  zazi::Entity<AIChatWindowState> state(zazi::App& a) { return window_->read(a).state; }
  zazi::Entity<tovana_ui::TextArea> area() {
    return update([&](zazi::App& a) { return *state(a).read(a).message_text_area; });
  }
  void focus_area() {
    auto e = area();
    const zazi::FocusId id = update([&](zazi::App& a) { return tovana_ui::kit_text_area_focus_handle(e.read(a)).id(); });
    in_window(handle_, [&](zazi::Window& w, zazi::App&) { zazi::window_focus(w, id); });
    settle(handle_);
  }
  std::string text() {
    auto e = area();
    return update([&](zazi::App& a) { return tovana_ui::kit_text_area_state(e.read(a))->text.str(); });
  }
  // The marked range covers text the input method has not yet committed. That text is already part
  // of text(), so a syllable can be read there while this is still true.
  bool composing() {
    auto e = area();
    return update([&](zazi::App& a) { return tovana_ui::kit_text_area_state(e.read(a))->marked_range.has_value(); });
  }
  void clear_text() {
    auto e = area();
    update([&](zazi::App& a) { replace_composer_text(a, e, xstd::SharedString("")); });
    settle(handle_);
  }
  // The draft's own copy of the message, kept apart from the text area. No value means that no
  // content was set, which differs from an empty string.
  std::optional<std::string> composed() {
    return update([&](zazi::App& a) -> std::optional<std::string> {
      const auto& content = state(a).read(a).transient_conversation.read(a).message_content;
      if (!content) return std::nullopt;
      return content->str();
    });
  }
  // The keys of one call form a chord, held together as in Shift_L with space; keys typed one
  // after another need a call apiece.
  void keys(std::initializer_list<const char*> syms) {
    xtest_chord(*platform_, syms);
    settle(handle_);
  }
  std::optional<std::pair<int, int>> centre_of(const char* id) {
    return *in_window(handle_, [&](zazi::Window& window, zazi::App&) { return element_centre(window, zazi::ElementId(id)); });
  }
  void click(const char* id) {
    // The position comes from the last frame drawn, so layout changes have to be settled before
    // the call.
    auto at = centre_of(id);
    ASSERT_TRUE(at) << "no element " << id;
    press_at(handle_, raw_, *at);
  }
  std::vector<std::string> stored_user_messages() {
    std::vector<std::string> out;
    auto c = pool_->acquire();
    auto rows = c->get().fetch_all("SELECT content FROM messages WHERE role = 'User' ORDER BY id");
    // A failed query gives the same empty list as a table without user messages, which a caller
    // polling for a message takes as "not yet" and tries again.
    if (!rows) return out;
    for (const ::xdb::Row& row : *rows) {
      const auto* content = std::get_if<std::string>(&row.at(0));
      out.push_back(content ? *content : std::string());
    }
    return out;
  }

  bool with_input_method_ = false;
  XimServer server_;
  vendor_server::VendorServer vendor_;
  xstd::testing::TempDir dir_{"composer-xim-x11"};
  // Members are built in declaration order and this one reads dir_, so it must stay below it.
  // Destruction runs in reverse: the variable is restored before the directory object goes.
  xstd::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", (dir_.path() / "config").string()};
  std::shared_ptr<::xdb::Pool> pool_;
  std::optional<zazi::Entity<AppState>> app_state_;
  std::optional<zazi::Entity<AIChatWindow>> window_;
  zazi::AnyWindowHandle handle_;
  std::uint64_t raw_ = 0;
};

// The two jamo keys build one syllable: "r" gives the consonant and "k" the vowel, which together
// are U+AC00. The space then commits it and is typed as well, so the message is that syllable
// followed by a space.
TEST_F(ComposerXimX11Test, AHangulSyllableCommittedByTheInputMethodIsTheMessageSendStores) {
  open_page();
  focus_area();
  keys({"Shift_L", "space"});  // the server's switch to Hangul
  // The server asks for the keys only once it has seen the switch: until then a jamo key types
  // its letter, which is taken back before the next try.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!composing() && std::chrono::steady_clock::now() < deadline) {
    // Without clearing, a letter left by the last try would satisfy the wait below at once. For
    // example, a first "r" typed as a plain letter ends the wait with composing() false; the next
    // round removes it and presses the key again.
    clear_text();
    keys({"r"});
    pump_until([&] { return composing() || !text().empty(); });
  }
  ASSERT_TRUE(composing()) << "no composition started";
  keys({"k"});
  ASSERT_TRUE(pump_until([&] { return text() == "\uac00"; })) << text();
  keys({"space"});  // ends the syllable, then types the space itself
  ASSERT_TRUE(pump_until([&] { return text() == "\uac00 "; })) << text();
  EXPECT_FALSE(composing());
  EXPECT_EQ(composed(), std::optional<std::string>("\uac00 ")) << "the message being composed";

  click("Send");
  ASSERT_TRUE(pump_until([&] { return !stored_user_messages().empty(); }, milliseconds(10000)));
  // One element means that Send stored a single user message. Substrings are matched here and in
  // the request body because both may wrap the text in JSON.
  EXPECT_THAT(stored_user_messages(), ::testing::ElementsAre(::testing::HasSubstr("\uac00 ")));
  ASSERT_TRUE(pump_until([&] { return !vendor_.requests().empty(); }, milliseconds(10000)));
  EXPECT_THAT(vendor_.requests().front().body, ::testing::HasSubstr("\uac00 "));
  EXPECT_TRUE(pump_until([&] { return text().empty(); })) << "Send clears the composer";
}

}  // namespace
}  // namespace x11test
