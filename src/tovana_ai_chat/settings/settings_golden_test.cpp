// Golden frames of the settings window, light and dark at scale 1 and 2: General; AI Providers with
// no key, with a key held, with the check and with the failure mark; Prompts with the built-in
// prompts and with a search that matches nothing; the new and the edit drawer; the delete dialog;
// three toasts stacked below the title bar, which they leave in reach.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tovana_ai_chat/app_golden_test_support.h"
#include "tovana_ai_chat/settings/settings_window_test_support.h"
#include "tovana_ai_chat/title_bar_test_support.h"

namespace tovana_ai_chat::settings {
namespace {

using testing::SettingsWindowTest;
using tovana_ai_chat::testing::covered_title_bar_hitboxes;
using tovana_ai_chat::testing::text_top;
using tovana_ai_chat::testing::golden_case_name;
using tovana_ai_chat::testing::golden_cases;
using tovana_ai_chat::testing::GoldenCase;

// Each test runs once per GoldenCase on a window of its own. The constructor opens it, and it
// starts on the General tab, which is why the first test takes its picture without a click.
class SettingsGolden : public ::testing::TestWithParam<GoldenCase> {
 protected:
  SettingsGolden() : w(GetParam().mode, GetParam().scale) { w.open(); }
  // "general" becomes "settings_general_" followed by the case's suffix. Names must differ between
  // tests, or two of them would compare against the same picture.
  void check(const std::string& name) { w.check_golden("settings_" + name + "_" + GetParam().suffix()); }
  void open_tab(std::string_view label) {
    w.click(label);
    w.settle();
  }
  // Goes from the window's root view to the typed entity. Both results are dereferenced untested,
  // so the window must be open with a SettingsWindow as its root. The reference points into the
  // app; use it within the same update.
  const SettingsWindow& settings_window(zazi::App& a) {
    const zazi::WindowRoot& r = a.read_entity(
        *zazi::update_window(a, *w.window, [](zazi::Window& window, zazi::App&) { return zazi::window_root(window); }));
    return a.read_entity(*zazi::AnyEntity(r.view.entity()).downcast<SettingsWindow>());
  }
  const AIProvidersSection& providers(zazi::App& a) {
    return a.read_entity(a.read_entity(settings_window(a).content).ai_providers_section);
  }
  // Writes the status straight into the state, so a mark can be shown without saving a key. The
  // index is not checked against the number of subsections.
  void set_status(std::size_t subsection, SubsectionStatus status) {
    w.app.t.update([&](zazi::App& a) {
      // The handle is copied out first, because setting the status changes the app that
      // providers(a) reads from.
      zazi::Entity<ProviderSubsectionState> state = providers(a).subsections[subsection].model.state;
      set_subsection_status(a, state, status);
    });
  }

  SettingsWindowTest w;
};

TEST_P(SettingsGolden, General) { check("general"); }

TEST_P(SettingsGolden, ProvidersWithoutKey) {
  open_tab("AI Providers");
  check("providers");
}

TEST_P(SettingsGolden, ProvidersKeyHeld) {
  // The key is set on the provider entity and not typed into the field; notify tells the
  // provider's observers of it.
  w.app.t.update([&](zazi::App& a) {
    w.state->read(a).open_ai_provider.update(a, [](ai::Provider& p, zazi::Context<ai::Provider>& cx) {
      ai::set_provider_api_key(p, xstd::SharedString("sk-test"));
      cx.notify();
    });
  });
  open_tab("AI Providers");
  check("providers_key_held");
}

TEST_P(SettingsGolden, ProvidersCheck) {
  open_tab("AI Providers");
  set_status(0, SubsectionStatus::Completed);
  check("providers_check");
}

TEST_P(SettingsGolden, ProvidersFailed) {
  open_tab("AI Providers");
  set_status(0, SubsectionStatus::Failed);
  // set_status brings up only the mark, so the toast is raised separately here.
  w.app.t.update([&](zazi::App& a) {
    const zazi::WindowRoot& r = a.read_entity(
        *zazi::update_window(a, *w.window, [](zazi::Window& window, zazi::App&) { return zazi::window_root(window); }));
    const SettingsWindow& sw = a.read_entity(*zazi::AnyEntity(r.view.entity()).downcast<SettingsWindow>());
    show_toast(a, sw.toaster, std::string(kSaveApiKeyFailedText));
  });
  w.redraw();  // the toast's entry starts with this frame
  w.settle();
  check("providers_failed");
}

TEST_P(SettingsGolden, ThreeToastsStackBelowTheTitleBar) {
  w.app.t.update([&](zazi::App& a) {
    // A copy of the handle, since each show_toast changes the app that settings_window(a) refers
    // into.
    const zazi::Entity<Toaster> toaster = settings_window(a).toaster;
    show_toast(a, toaster, std::string(kSaveApiKeyFailedText));
    show_toast(a, toaster, "Unable to save prompt");
    show_toast(a, toaster, "Unable to delete prompt");
  });
  w.redraw();  // the toasts' entry starts with this frame
  w.settle();
  w.app.update_window(*w.window, [&](zazi::Window& window, zazi::App&) {
    // Checked apart from the picture, which cannot tell whether the title bar can still be
    // clicked.
    EXPECT_THAT(covered_title_bar_hitboxes(window, kTitleBarHeight), ::testing::IsEmpty());
    const std::optional<float> top = text_top(window, "Unable to save prompt");
    // Stops before an empty optional is dereferenced. ASSERT returns from this lambda only, so the
    // picture below is still checked.
    ASSERT_TRUE(top) << "no toast shows";
    EXPECT_GT(*top, kTitleBarHeight);
  });
  check("toasts");
}

TEST_P(SettingsGolden, Prompts) {
  open_tab("Prompts");
  check("prompts");
}

TEST_P(SettingsGolden, PromptsSearchWithoutMatch) {
  open_tab("Prompts");
  const testing::Point add = w.centre_of("NewPrompt");
  // Aims 200 to the right of the button's centre, relying on the toolbar's layout; a change there
  // can make the click miss the field.
  w.click({add.x + 200, add.y});  // the search field
  w.type("zzzz");
  w.settle();
  check("prompts_no_match");
}

TEST_P(SettingsGolden, NewPromptDrawer) {
  open_tab("Prompts");
  w.click("NewPrompt");
  w.settle();
  check("new_prompt");
}

TEST_P(SettingsGolden, EditPromptDrawer) {
  open_tab("Prompts");
  // Relies on the built-in prompts: an empty table would have no edit button to click.
  w.click("EditPrompt");
  w.settle();
  check("edit_prompt");
}

TEST_P(SettingsGolden, DeletePromptDialog) {
  open_tab("Prompts");
  w.click("DeletePrompt");
  w.settle();
  check("delete_prompt");
}

// Without this line none of the TEST_P bodies above would run.
INSTANTIATE_TEST_SUITE_P(Frames, SettingsGolden, golden_cases(), golden_case_name);

}  // namespace
}  // namespace tovana_ai_chat::settings
