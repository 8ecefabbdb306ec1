/*
 * Checks AppState against a TestApp: how the providers and lists are built, how a changed local
 * base reaches the JSON file through the observers and the delayed writer, and how a provider
 * change recomputes the selector entries. The fixture points XDG_CONFIG_HOME at a fresh temporary
 * folder, so a test sees only the configuration it wrote itself. A test that needs stored settings
 * has to write them before the state is created, since that is when they are read. Later edits go
 * through set_base, which returns once the write has run.
 */
#include "tovana_ai_chat/app_state/app_state.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/provider/catalogue.h"
#include "tovana_ai_chat/app_config_state/app_config_writer.h"
#include "http_client/noop_http_client.h"
#include "xlog/log.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// substring match in the caller.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class Logs : public xlog::testing::LogCapture {
 public:
  Logs() : xlog::testing::LogCapture("error") {}
};

// TearDown runs before the members are destroyed, so the App in t_ still exists while the folder
// is removed and the variable is put back.
class AppStateTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so this has to be a writable array, and root_ is
    // taken from it only after the call.
    char pattern[] = "/tmp/app-state-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Copied into a string because the setenv below may invalidate the pointer. An absent value
    // stays nullopt, which lets TearDown tell "unset" from "set but empty".
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_config_home_ = old;
    ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    if (old_config_home_) {
      ::setenv("XDG_CONFIG_HOME", old_config_home_->c_str(), 1);
    } else {
      ::unsetenv("XDG_CONFIG_HOME");
    }
    // The error_code overload keeps a failed removal from throwing out of TearDown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  fs::path config_file() const { return root_ / "tovana-ai-chat" / "app_config.json"; }
  // The temporary stream closes at the end of its statement, so the text is in the file before a
  // following create() reads it.
  void write_config(std::string_view text) {
    fs::create_directories(config_file().parent_path());
    std::ofstream(config_file(), std::ios::binary) << text;
  }
  zazi::Entity<AppState> create() {
    return t_.update([](zazi::App& app) { return new_app_state(app, nullptr); });
  }
  AppConfigState config(const zazi::Entity<AppState>& state) {
    return t_.with_app([&](zazi::App& app) { return state.read(app).app_config_state.read(app); });
  }
  // The text is copied inside the closure, because the view must not outlive the string it points
  // into.
  std::string api_base(const zazi::Entity<ai::Provider>& provider) {
    return t_.read(provider, [](const ai::Provider& p) { return std::string(ai::provider_api_base(p).view()); });
  }
  // Sets the base and lets the configuration's writer run (no I/O runtime here: it writes in place).
  void set_base(const zazi::Entity<ai::Provider>& provider, std::string base) {
    t_.update([&](zazi::App& app) {
      // The observers run on the notify, not on a difference in value: setting a base equal to the
      // current one still leads to a write.
      provider.update(app, [&](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
        ai::set_provider_api_base(p, xstd::SharedString(base));
        cx.notify();
      });
    });
    // The write waits for a timer. Moving the clock makes it due, and running until parked lets
    // the write finish before the caller looks at the file.
    t_.advance_clock(kAppConfigWriteDelay);
    t_.run_until_parked();
  }

  fs::path root_;
  std::optional<std::string> old_config_home_;
  zazi::TestApp t_;
};

// Two orders are checked separately: the order in which the entities come into being, and the
// order of the list shown to the user.
TEST_F(AppStateTest, BuildsTheElevenProvidersInConstructionOrderAndListsThemInSelectorOrder) {
  std::vector<ai::ProviderKind> created;
  // Has to be registered before create(), or the providers would already exist. The subscription
  // is held in a local so that it lasts through the creation.
  auto watch = t_.update([&](zazi::App& app) {
    return app.observe_new<ai::Provider>(
        [&](zazi::Entity<ai::Provider> p, const std::optional<zazi::AnyWindowHandle>&, zazi::App& app) {
          created.push_back(p.read(app).kind());
        });
  });
  auto state = create();
  EXPECT_THAT(created, testing::ElementsAreArray(ai::kCatalogueConstructionOrder));

  std::vector<std::string> listed;
  t_.with_app([&](zazi::App& app) {
    const AppState& s = state.read(app);
    for (const auto& p : s.provider_vec_entity.read(app)) listed.emplace_back(ai::provider_name(p.read(app)).view());
    // The members share one type, so the compiler would accept two of them swapped. This table
    // ties each member to the kind it must hold, and also serves to build the expected list.
    struct Field {
      const zazi::Entity<ai::Provider>* entity;
      ai::ProviderKind kind;
    };
    const Field fields[] = {
        {&s.open_ai_provider, ai::ProviderKind::OpenAI},       {&s.hugging_face_provider, ai::ProviderKind::HuggingFace},
        {&s.stability_provider, ai::ProviderKind::Stability},  {&s.open_router_provider, ai::ProviderKind::OpenRouter},
        {&s.anthropic_provider, ai::ProviderKind::Anthropic},  {&s.google_ai_provider, ai::ProviderKind::GoogleAI},
        {&s.public_ai_provider, ai::ProviderKind::PublicAICo}, {&s.x_ai_provider, ai::ProviderKind::XAI},
        {&s.vercel_provider, ai::ProviderKind::Vercel},        {&s.lm_studio_provider, ai::ProviderKind::LMStudio},
        {&s.ollama_provider, ai::ProviderKind::Ollama},
    };
    for (const Field& f : fields) EXPECT_EQ(f.entity->read(app).kind(), f.kind);
    std::vector<std::string> expected;
    for (ai::ProviderKind kind : ai::kCatalogueListOrder) {
      for (const Field& f : fields) {
        if (f.kind == kind) expected.emplace_back(ai::provider_name(f.entity->read(app)).view());
      }
    }
    EXPECT_EQ(listed, expected);
    // No computation is installed in this App, so building the state leaves the entries empty.
    EXPECT_EQ(s.provider_model_vec_entity.len(app), 0u);
    EXPECT_EQ(s.prompt_vec_entity.len(app), 0u);
    EXPECT_FALSE(s.ai_chat_window.has_value());
    EXPECT_FALSE(s.settings_window.has_value());
  });
  // Comparing the two lists alone would pass if a kind were missing from the catalogue order and
  // from the list alike; the count rules that out.
  EXPECT_EQ(listed.size(), 11u);
}

TEST_F(AppStateTest, WithoutAFileEverySettingIsAbsentAndNothingIsWritten) {
  auto state = create();
  EXPECT_EQ(config(state), AppConfigState{});
  // Building the state registers the observers but must not itself trigger a write.
  EXPECT_FALSE(fs::exists(config_file()));
  t_.with_app([&](zazi::App& app) {
    const xupdate::UpdateState& u = state.read(app).update_state.read(app);
    EXPECT_EQ(u.app_id.view(), xapp::kAppId);
    EXPECT_EQ(u.app_id.view().size(), 36u);
    EXPECT_EQ(u.app_name.view(), "Tovana AI Chat");
    EXPECT_EQ(xupdate::to_string(u.app_version), "0.9.4");
    EXPECT_EQ(u.app_channel, xapp::AppChannel::STABLE);
    EXPECT_TRUE(u.status.is_idle());
  });
}

TEST_F(AppStateTest, StoredLocalBasesAreApplied) {
  // The two ports differ, so bases applied to the wrong provider would fail the checks below.
  write_config(R"({"lm_studio_api_base":"http://127.0.0.1:5555","ollama_api_base":"http://127.0.0.1:6666"})");
  auto state = create();
  auto [lm, ollama] = t_.with_app([&](zazi::App& app) {
    return std::pair(state.read(app).lm_studio_provider, state.read(app).ollama_provider);
  });
  EXPECT_EQ(api_base(lm), "http://127.0.0.1:5555");
  EXPECT_EQ(api_base(ollama), "http://127.0.0.1:6666");
}

TEST_F(AppStateTest, UnreadableFileKeepsTheBuiltInBases) {
  // Built while no file exists, so its LM Studio base is the built-in one to compare with.
  auto defaults = create();
  auto [lm0, ollama0] = t_.with_app([&](zazi::App& app) {
    return std::pair(defaults.read(app).lm_studio_provider, defaults.read(app).ollama_provider);
  });
  write_config(R"({"lm_studio_api_base":"http://127.0.0.1:5555","app_theme_mode":"dark"})");
  auto state = create();
  auto lm = t_.with_app([&](zazi::App& app) { return state.read(app).lm_studio_provider; });
  // The file holds the same LM Studio base that the previous test sees applied, yet it is not
  // taken here: a rejected file is dropped whole, not field by field.
  EXPECT_EQ(api_base(lm), api_base(lm0));
  EXPECT_EQ(config(state), AppConfigState{});
}

TEST_F(AppStateTest, AChangedLocalBaseIsWrittenToTheFile) {
  auto state = create();
  auto [lm, ollama, open_ai] = t_.with_app([&](zazi::App& app) {
    const AppState& s = state.read(app);
    return std::tuple(s.lm_studio_provider, s.ollama_provider, s.open_ai_provider);
  });
  const std::string lm_default = api_base(lm);

  // Other providers write nothing.
  set_base(open_ai, "https://elsewhere.test/v1");
  EXPECT_FALSE(fs::exists(config_file()));

  // The default value itself is stored once the provider changed.
  set_base(lm, lm_default);
  std::string text = read_file(config_file());
  // Only the provider that changed gets a value; Ollama's base stays null although that provider
  // has a built-in one.
  EXPECT_THAT(text, testing::HasSubstr(R"("ollama_api_base":null,"lm_studio_api_base":")" + lm_default + "\"}"));
  EXPECT_EQ(config(state).lm_studio_api_base->view(), lm_default);

  set_base(ollama, "http://127.0.0.1:9999");
  text = read_file(config_file());
  // The second write must carry the LM Studio value along, as the whole configuration is written
  // each time.
  EXPECT_THAT(text, testing::HasSubstr(R"("ollama_api_base":"http://127.0.0.1:9999","lm_studio_api_base":")" +
                                       lm_default + "\"}"));
  // Reading the file back and comparing it with the entity covers the fields that the substring
  // checks leave out.
  auto reread = read_app_config_state(kAppIdentifier);
  ASSERT_TRUE(reread.has_value());
  EXPECT_EQ(*reread, config(state));
}

TEST_F(AppStateTest, AFailedWriteIsLoggedAndTheChangeKept) {
  auto state = create();
  auto lm = t_.with_app([&](zazi::App& app) { return state.read(app).lm_studio_provider; });
  // This turns app_config.json itself into a non-empty folder, which a file cannot replace, so the
  // write fails at that step.
  fs::create_directories(config_file() / "blocked");  // a folder where the file should be
  Logs logs;
  set_base(lm, "http://127.0.0.1:7777");
  // The entity keeps the new base although the file could not be written.
  EXPECT_EQ(config(state).lm_studio_api_base->view(), "http://127.0.0.1:7777");
  auto lines = logs.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], testing::HasSubstr("app_config_writer.cpp"));
  EXPECT_THAT(lines[0], testing::HasSubstr("ERROR - failed to replace"));

  // With the folder gone, the next change is written, so one failure does not stop the writer.
  fs::remove_all(config_file());
  set_base(lm, "http://127.0.0.1:8888");
  EXPECT_THAT(read_file(config_file()), testing::HasSubstr("http://127.0.0.1:8888"));
}

// A small computation for the hook: the first model of each provider that has one, in list order.
// Providers without models are skipped, so the result can be shorter than the provider list.
std::vector<ai::ProviderModelItem> one_item_per_provider(const zazi::App& app, const AppState& state) {
  std::vector<ai::ProviderModelItem> items;
  for (const auto& p : state.provider_vec_entity.read(app)) {
    const ai::Provider& provider = p.read(app);
    auto models = ai::provider_models(provider);
    if (!models.empty()) items.emplace_back(models.front(), provider);
  }
  return items;
}

TEST_F(AppStateTest, AProviderChangeRebuildsTheSelectorEntries) {
  auto state = create();
  auto [open_ai, list] = t_.with_app([&](zazi::App& app) {
    return std::pair(state.read(app).open_ai_provider, state.read(app).provider_model_vec_entity);
  });
  // Without a computation the entries stay.
  set_base(open_ai, "https://a.test");
  EXPECT_EQ(t_.with_app([&](zazi::App& app) { return list.len(app); }), 0u);

  t_.update([](zazi::App& app) { set_provider_models_compute(app, &one_item_per_provider); });
  // Subscribed after the first change, so that only events of the recomputation are recorded.
  std::vector<zazi::VecEntityEvent<ai::ProviderModelItem>::Kind> events;
  auto sub = t_.update([&](zazi::App& app) {
    return app.subscribe(list.entity(), [&](const zazi::VecEntityEvent<ai::ProviderModelItem>& e, zazi::App&) {
      events.push_back(e.kind);
    });
  });
  set_base(open_ai, "https://b.test");
  std::size_t first = t_.with_app([&](zazi::App& app) { return list.len(app); });
  EXPECT_GT(first, 0u);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), zazi::VecEntityEvent<ai::ProviderModelItem>::Kind::Cleared);
  // One Cleared event, then one per pushed entry: three entries would give four events.
  EXPECT_EQ(events.size(), first + 1);
  // A second change replaces the entries, not adds to them.
  set_base(open_ai, "https://c.test");
  EXPECT_EQ(t_.with_app([&](zazi::App& app) { return list.len(app); }), first);
  t_.with_app([&](zazi::App& app) {
    // The front entry belongs to OpenAI, which is first in selector order, so its base shows that
    // the entries come from the latest change.
    const auto& entries = list.read(app);
    EXPECT_EQ(ai::provider_api_base(entries.front().read(app).provider()).view(), "https://c.test");
  });
}

// With the computation installed first (as at start-up) the selectors are filled before any
// provider changes.
TEST_F(AppStateTest, TheSelectorEntriesAreThereBeforeAnyProviderChanges) {
  t_.update([](zazi::App& app) { set_provider_models_compute(app, &one_item_per_provider); });
  auto state = create();
  std::size_t expected = t_.with_app([&](zazi::App& app) { return one_item_per_provider(app, state.read(app)).size(); });
  // Without this check, an empty list on both sides would pass the comparison below.
  EXPECT_GT(expected, 0u);
  EXPECT_EQ(t_.with_app([&](zazi::App& app) { return state.read(app).provider_model_vec_entity.len(app); }), expected);
}

// A second App in the process shares neither the selector computation nor the Ollama client.
TEST_F(AppStateTest, TwoAppsKeepTheirOwnSelectorComputationAndOllamaClient) {
  auto shared = std::make_shared<http_client::NoopHttpClient>();
  zazi::TestApp other;
  auto build = [&](zazi::TestApp& t) {
    return t.update([&](zazi::App& app) { return new_app_state(app, shared); });
  };
  auto mine = build(t_), theirs = build(other);
  auto ollama_transport = [](zazi::TestApp& t, const zazi::Entity<AppState>& state) {
    return t.with_app([&](zazi::App& app) {
      return state.read(app).ollama_provider.read(app).get_if<ai::OllamaProvider>()->client.transport();
    });
  };
  auto a = ollama_transport(t_, mine), b = ollama_transport(other, theirs);
  // Checked first because a null handle on one side would satisfy the inequality below without
  // proving anything.
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_NE(a, ai::HttpClientHandle(shared));  // its own pool, apart from the shared client

  // Installed in the first App only; the second gets the same provider change below and must stay
  // without entries.
  t_.update([](zazi::App& app) { set_provider_models_compute(app, &one_item_per_provider); });
  auto entries = [](zazi::TestApp& t, const zazi::Entity<AppState>& state) {
    return t.with_app([&](zazi::App& app) { return state.read(app).provider_model_vec_entity.len(app); });
  };
  // The clock is not moved here: the entries are recomputed without waiting for the
  // configuration's write delay.
  auto base_change = [](zazi::TestApp& t, const zazi::Entity<AppState>& state) {
    t.update([&](zazi::App& app) {
      state.read(app).open_ai_provider.update(app, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
        ai::set_provider_api_base(p, xstd::SharedString("https://b.test"));
        cx.notify();
      });
    });
  };
  base_change(t_, mine);
  base_change(other, theirs);
  EXPECT_GT(entries(t_, mine), 0u);
  EXPECT_EQ(entries(other, theirs), 0u);
}

}  // namespace
}  // namespace tovana_ai_chat
