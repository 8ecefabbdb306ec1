/*
 * Drives the provider settings logic without a window: a test types into plain text entities, runs
 * Save or Reset to the end, then looks at the provider, the toasts or the configuration file.
 * SetUp starts the runtime and then builds the application state and toaster inside one test App,
 * which the helpers enter for each step. Save and Reset share one runner that pumps the App and
 * the runtime until the task has a result. The configuration folder is redirected through the
 * environment before the App exists, so the tests write into a temporary folder.
 */
#pragma once
// An App on the test platform with the application state over the network HTTP client, the I/O
// runtime, a configuration folder of its own, a settings toaster and plain text fields standing in
// for the settings view's.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "network_http_client/network_http_client.h"
#include "tovana_ai_chat/app_config_state/app_config_writer.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/provider_subsection.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/reset_provider_subsection.h"
#include "tovana_ai_chat/xsettings/ai_providers_section/save_provider_subsection.h"
#include "xlog/test_capture.h"
#include "xruntime/io_runtime.h"
#include "xruntime/test_support.h"
#include "xstd/test_env.h"
#include "xstd/test_temp_dir.h"
#include "zazi/app/test_app.h"

namespace tovana_ai_chat::testing {

namespace fs = std::filesystem;

struct PlainField {
  std::string text;
};

}  // namespace tovana_ai_chat::testing

XSTD_TYPE_NAME(tovana_ai_chat::testing::PlainField, "tovana_ai_chat::testing::PlainField");

namespace tovana_ai_chat::testing {

// A file that can't be opened gives an empty string and no error; config_with relies on this while
// the file doesn't exist yet.
inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "config");
    t_.update([&](zazi::App& app) { xruntime::init(app); });
    state_ = t_.update([&](zazi::App& app) { return new_app_state(app, client_); });
    toaster_ = t_.update([](zazi::App& app) { return app.new_entity<Toaster>([](auto&) { return Toaster{}; }); });
  }
  // Releases the subsections, and the entity handles inside their fields, while the App is still
  // alive.
  void TearDown() override { subsections_.clear(); }

  fs::path config_file() const { return root_ / "config" / "tovana-ai-chat" / "app_config.json"; }

  zazi::Entity<ai::Provider> provider(ai::ProviderKind kind) {
    return t_.with_app([&](zazi::App& app) {
      for (const auto& p : state_.read(app).provider_vec_entity.read(app)) {
        if (p.read(app).kind() == kind) return p;
      }
      // A non-fatal failure, since a fatal assertion can't be used in a function that returns a
      // value. The caller gets an empty handle.
      ADD_FAILURE() << "no provider";
      return zazi::Entity<ai::Provider>();
    });
  }
  // The subsection of `kind` with plain fields, as the section builds it.
  ProviderSubsection& subsection(ai::ProviderKind kind) {
    // Looked up before the update below begins, because provider() enters the App itself.
    auto entity = provider(kind);
    // Held by pointer so that the returned reference stays valid when the vector grows. Each call
    // builds a new subsection with empty fields, even for a kind asked for before.
    return *subsections_.emplace_back(std::make_unique<ProviderSubsection>(t_.update([&](zazi::App& app) {
      auto base = app.new_entity<PlainField>([](auto&) { return PlainField{}; });
      auto key = app.new_entity<PlainField>([](auto&) { return PlainField{}; });
      fields_.push_back(base);
      fields_.push_back(key);
      return new_provider_subsection(app, entity, field(base), field(key));
    })));
  }
  // Both closures capture the same entity handle by value, so text written through one is read
  // back through the other, and they don't depend on this function's parameter.
  static SubsectionField field(zazi::Entity<PlainField> e) {
    return SubsectionField{[e](const zazi::App& app) { return e.read(app).text; },
                           [e](zazi::App& app, std::string text) {
                             e.update(app, [&](PlainField& f, zazi::Context<PlainField>& cx) {
                               f.text = std::move(text);
                               cx.notify();
                             });
                           }};
  }
  // With base_field true the text goes to the API base field, otherwise to the key field. It
  // replaces the old text and doesn't append to it.
  void type(const ProviderSubsection& s, bool base_field, std::string text) {
    t_.update([&](zazi::App& app) { (base_field ? s.api_base_field : s.api_key_field)->set_text(app, std::move(text)); });
  }
  std::string text_of(const ProviderSubsection& s, bool base_field) {
    return t_.with_app([&](zazi::App& app) { return (base_field ? s.api_base_field : s.api_key_field)->text(app); });
  }
  // Answers with what sync_api_key_field returns from a fresh call, not with a stored flag.
  bool key_field_disabled(const ProviderSubsection& s) {
    return t_.update([&](zazi::App& app) { return sync_api_key_field(app, s); });
  }
  SubsectionStatus status(const ProviderSubsection& s) {
    return t_.with_app([&](zazi::App& app) { return s.state.read(app).status; });
  }
  std::optional<std::string> key_of(ai::ProviderKind kind) {
    return t_.read(provider(kind), [](const ai::Provider& p) -> std::optional<std::string> {
      auto key = ai::provider_api_key(p);
      if (!key) return std::nullopt;
      return key->str();
    });
  }
  std::string base_of(ai::ProviderKind kind) {
    return t_.read(provider(kind), [](const ai::Provider& p) { return ai::provider_api_base(p).str(); });
  }
  std::vector<std::string> toasts() {
    return t_.with_app([&](zazi::App& app) { return toaster_.read(app).toasts; });
  }

  using Start = zazi::Task<EngineResult<void>> (*)(zazi::App&, const ProviderSubsection&, const zazi::Entity<Toaster>&);
  // Runs Save or Reset to its end; the status mark is then shown.
  EngineResult<void> run(Start start, const ProviderSubsection& s) {
    // The outer optional tells "not finished" from "finished with an error": it stays empty until
    // the task ends, and then holds either success or the error.
    auto out = std::make_shared<std::optional<EngineResult<void>>>();
    t_.update([&](zazi::App& app) {
      auto task = start(app, s, toaster_);
      app.spawn([task = std::move(task), out](zazi::WeakApp&) mutable -> zazi::Future<void> { *out = co_await task; })
          .detach();
    });
    EXPECT_TRUE(xruntime::testing::pump_until(t_, [&] { return out->has_value(); }));
    t_.run_until_parked();
    // If pumping gave up, the expectation above has already failed; an error is returned here so
    // that no empty optional is read.
    return out->value_or(tl::unexpected(EngineError("did not finish")));
  }
  EngineResult<void> save(const ProviderSubsection& s) { return run(&save_provider_subsection, s); }
  EngineResult<void> reset(const ProviderSubsection& s) { return run(&reset_provider_subsection, s); }
  // The configuration file once the writer has run (its delay on the fake clock, its job on the
  // runtime) and the file holds `needle`.
  std::string config_with(const std::string& needle) {
    t_.advance_clock(kAppConfigWriteDelay);
    std::string text;
    // The pump's result isn't checked: on a timeout the last text read is returned, and the
    // caller's own assertion then shows it. An empty needle matches on the first read, even with
    // no file.
    xruntime::testing::pump_until(t_, [&] {
      text = read_file(config_file());
      return text.find(needle) != std::string::npos;
    });
    return text;
  }

  // The order of these members matters. The folder's path feeds root_, which feeds the environment
  // variable, and that must be set before the App starts. Destruction runs backwards, so the
  // entity handles go before the App, and the App before the folder.
  xstd::testing::TempDir dir_{"settings"};
  fs::path root_ = dir_.path();
  xstd::testing::ScopedEnv config_home_{"XDG_CONFIG_HOME", (root_ / "config").string()};
  std::shared_ptr<network_http_client::NetworkHttpClient> client_ = network_http_client::NetworkHttpClient::create();
  zazi::TestApp t_;
  zazi::Entity<AppState> state_;
  zazi::Entity<Toaster> toaster_;
  std::vector<zazi::Entity<PlainField>> fields_;
  std::vector<std::unique_ptr<ProviderSubsection>> subsections_;
};

}  // namespace tovana_ai_chat::testing
