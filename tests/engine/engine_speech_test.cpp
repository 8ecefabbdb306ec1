// Reading a message aloud: a loopback vendor answers with MP3 frames made here, the sound goes to
// the null sink of a sound server of the test's own, and the audio file is gone afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "engine_fixture.h"
#include "tovana_ai_chat/xai_chat/message/speak_message.h"
#include "xaudio/test_support.h"
#include "xruntime/spawn_io.h"

namespace tovana_ai_chat::testing {
namespace {

// Points XDG_RUNTIME_DIR at a temporary folder, so the speech files land where folder() can
// inspect them.
class SpeechTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Copied before setenv, which may invalidate the pointer from getenv. An empty optional means
    // the variable was unset, so TearDown can restore exactly that.
    previous_ = std::getenv("XDG_RUNTIME_DIR") ? std::optional<std::string>(std::getenv("XDG_RUNTIME_DIR")) : std::nullopt;
    ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
    vendor_server::Reply reply;
    reply.content_type = "audio/mpeg";
    reply.pieces = {xaudio::testing::mp3_tone(0.4, 440)};
    // The audio is sent as one plain body, unlike the streamed chat replies.
    reply.chunked = false;
    server.route("POST", "/v1/audio/speech", reply);
  }
  void TearDown() override {
    if (previous_) {
      ::setenv("XDG_RUNTIME_DIR", previous_->c_str(), 1);
    } else {
      ::unsetenv("XDG_RUNTIME_DIR");
    }
    // Runs even when an assertion ended the test early, so no sink stays installed for the next
    // test.
    xlog::set_sink(nullptr);
    EngineTest::TearDown();
  }
  std::filesystem::path folder() const { return runtime.path() / "tovana-ai-chat" / "speech"; }
  bool folder_empty() const {
    // Requiring the directory shows that it was created and then emptied; is_empty would also
    // throw on a path that does not exist.
    return std::filesystem::is_directory(folder()) && std::filesystem::is_empty(folder());
  }
  xstd::testing::TempDir runtime{"speech-runtime"};
  std::optional<std::string> previous_;
};

TEST_F(SpeechTest, TheReplyIsPlayedAndItsFileRemoved) {
  // Must come before the recorder, and stays alive until the test ends.
  xaudio::testing::NullSinkServer sound;
  ASSERT_TRUE(sound.ok()) << "the sound server did not start (package pulseaudio)";
  xaudio::testing::MonitorRecorder recorder;
  ASSERT_TRUE(recorder.ok());
  ai::Provider open_ai = provider(ai::ProviderKind::OpenAI);
  auto played = await(t.update([&](zazi::App& app) {
    return xruntime::spawn_io(app, speak_message(open_ai, xstd::SharedString("**Hi** <img src=\"x\">")));
  }));
  ASSERT_TRUE(played);
  ASSERT_TRUE(*played) << played->error().debug_text();
  // Recorded sound can lag behind the end of playback, so this polls for up to 100 times 10 ms,
  // one second.
  for (int i = 0; i < 100 && recorder.peak() < 8000; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GT(recorder.peak(), 8000);  // the tone arrived
  EXPECT_TRUE(folder_empty());
  struct stat st {};
  ASSERT_EQ(::stat(folder().c_str(), &st), 0);
  // The mask keeps the permission bits; only the owner may enter the folder.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  // Markdown and HTML are sent unchanged; only the quotes are escaped for JSON.
  EXPECT_EQ(requests[0].body, R"({"model":"gpt-4o-mini-tts","input":"**Hi** <img src=\"x\">","voice":"alloy"})");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer sk-test");
}

TEST_F(SpeechTest, WithoutASoundServerTheErrorIsLoggedAndTheFileRemoved) {
  ::setenv("PULSE_SERVER", ("unix:" + (runtime.path() / "no-server").string()).c_str(), 1);
  // The sink shares ownership of the lines and the mutex, because it stays installed until
  // TearDown, after these locals are gone.
  auto lines = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  // The fixture switched logging off, so errors must be enabled before the sink can receive them.
  xlog::init("error", "never");
  xlog::set_sink([lines, mutex](std::string_view line) {
    std::lock_guard lock(*mutex);
    lines->emplace_back(line);
  });
  auto logged = [&] {
    std::lock_guard lock(*mutex);
    for (const auto& l : *lines) {
      if (l.find("No audio output") != std::string::npos) return true;
    }
    return false;
  };
  t.update([&](zazi::App& app) {
    auto entity = app.new_entity<ai::Provider>([&](auto&) { return provider(ai::ProviderKind::OpenAI); });
    // A click hands back nothing to await here, so the test watches the log for the outcome.
    speak_message_click(app, entity, xstd::SharedString("Hello"));
  });
  // The result is kept and asserted only after PULSE_SERVER is unset, since a failing ASSERT
  // returns at once and would leave it set.
  bool seen = xruntime::testing::pump_until(t, logged);
  ::unsetenv("PULSE_SERVER");
  ASSERT_TRUE(seen);
  // The audio was fetched before the output failed, so there is a file whose removal can be
  // checked.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_TRUE(folder_empty());
}

TEST_F(SpeechTest, AnotherVendorOrNoKeyFailsBeforeAnythingIsSent) {
  auto anthropic = await(t.update([&](zazi::App& app) {
    return xruntime::spawn_io(app, speak_message(provider(ai::ProviderKind::Anthropic), xstd::SharedString("x")));
  }));
  // The task must finish, and its result must be an error.
  ASSERT_TRUE(anthropic && !*anthropic);
  EXPECT_EQ(anthropic->error().message(), "Anthropic does not support speech request");
  auto keyless = await(t.update([&](zazi::App& app) {
    return xruntime::spawn_io(app, speak_message(provider(ai::ProviderKind::OpenAI, std::nullopt), xstd::SharedString("x")));
  }));
  ASSERT_TRUE(keyless && !*keyless);
  EXPECT_EQ(keyless->error().message(), "Provide your OpenAI API key in settings to continue");
  // Neither call reached the server, although SetUp registered a speech route.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace tovana_ai_chat::testing
