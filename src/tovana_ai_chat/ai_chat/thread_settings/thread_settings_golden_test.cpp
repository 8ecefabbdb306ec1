// Golden frames of the two thread settings drawers, light and dark at scale 1 and 2: with every
// setting absent (a model with reasoning), with every setting set, and with a model without
// reasoning (its stored level shown on a disabled trigger).
#include <gtest/gtest.h>

#include "tovana_ai_chat/ai_chat/thread_settings/thread_settings_test_support.h"
#include "tovana_ai_chat/app_golden_test_support.h"

namespace tovana_ai_chat::testing {
namespace {

// Each test builds a ThreadSettings value, gives it to a stored thread or to the thread-to-be,
// opens that drawer in a window made from the golden case, and compares the frame. The two paths
// differ in when the settings go in: a stored thread gets them before the window opens, the
// thread-to-be only once its page is up.
class ThreadSettingsGolden : public ThreadSettingsTest, public ::testing::WithParamInterface<GoldenCase> {
 protected:
  void open_here() {
    // The height is set after the case's options are taken, so it replaces whatever height they
    // carry.
    ChatWindowOptions o = GetParam().window_options<ChatWindowOptions>();
    // Tall enough for the whole drawer.
    o.height = 1000.0f;
    open_window(o);
  }
  void check(const std::string& name) { check_golden("thread_settings_" + name + "_" + GetParam().suffix()); }

  // Sliders sit off their defaults (temperature 0.8 against 0.5, top P 0.9 against 1.0), so a
  // control that ignored its value would change the frame.
  static ThreadSettings all_set() {
    ThreadSettings s;
    s.reasoning_effort = ai::ReasoningEffort::TWO;
    s.message_context_limit = 1;
    s.output_token_limit = 8192;
    s.system_prompt = xstd::SharedString("You are a careful reviewer.\nPoint out risks first.");
    s.temperature = 0.8;
    s.presence_penalty = -0.5;
    s.frequency_penalty = 0.3;
    s.top_p = 0.9;
    return s;
  }
  static ThreadSettings reasoning_disabled() {
    ThreadSettings s;
    s.reasoning_effort = ai::ReasoningEffort::THREE;
    return s;
  }

  void created(const std::string& name, const ThreadSettings& settings) {
    const auto [conversation, thread] = store_thread(settings);
    open_here();
    open_conversation(conversation);
    open_drawer();
    settle();
    check("created_" + name);
    (void)thread;
  }
  void transient_drawer(const std::string& name, const ThreadSettings& settings) {
    open_here();
    open_new_page();
    auto s = state();
    app.t.update([&](zazi::App& a) {
      // Must precede open_drawer(): the fields and sliders take their values when the drawer
      // opens.
      s.read(a).transient_thread.update(a, [&](TransientThread& t, auto&) { t.settings = settings; });
    });
    open_drawer();
    settle();
    check("transient_" + name);
  }
};

// Even the defaults name a model, because without one the reasoning select would be disabled.
TEST_P(ThreadSettingsGolden, CreatedDefaults) { created("defaults", with_model({}, kReasoningModel)); }
TEST_P(ThreadSettingsGolden, CreatedAllSet) { created("all_set", with_model(all_set(), kReasoningModel)); }
TEST_P(ThreadSettingsGolden, CreatedReasoningDisabled) {
  created("reasoning_disabled", with_model(reasoning_disabled(), kPlainModel));
}
TEST_P(ThreadSettingsGolden, TransientDefaults) { transient_drawer("defaults", with_model({}, kReasoningModel)); }
TEST_P(ThreadSettingsGolden, TransientAllSet) { transient_drawer("all_set", with_model(all_set(), kReasoningModel)); }
TEST_P(ThreadSettingsGolden, TransientReasoningDisabled) {
  transient_drawer("reasoning_disabled", with_model(reasoning_disabled(), kPlainModel));
}

// The case's suffix ends each golden's name, as in "thread_settings_created_defaults_" plus
// suffix, so suffixes must differ between cases.
INSTANTIATE_TEST_SUITE_P(Frames, ThreadSettingsGolden, golden_cases(), golden_case_name);

}  // namespace
}  // namespace tovana_ai_chat::testing
