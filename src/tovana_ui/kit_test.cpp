// The kit's pure pieces over a test App with the kit's set-up: the appearance state and its two
// globals, the families' space scales, the slider's clamping, the thread-settings selects and the
// quick prompt matching.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "radix_themes/theme.h"
#include "shadcn_ui/theme.h"
#include "tovana_ui/components/menu_builders.h"
#include "tovana_ui/components/popper_content.h"
#include "tovana_ui/components/select_builders.h"
#include "tovana_ui/components/slider.h"
#include "tovana_ui/xtheme/theme.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "zazi/app/test_app.h"

namespace tovana_ui {
namespace {

// Gives each test an app of its own with the kit set up, so changes to the theme globals can't
// reach the next test. The app is a member and therefore exists before the constructor's body
// runs.
class Kit : public ::testing::Test {
 protected:
  Kit() {
    t.update([](zazi::App& app) { kit_init(app); });
  }
  zazi::TestApp t;
};

TEST_F(Kit, ThemeStateStartsLightLightSystem) {
  // Returns a copy of the state, which can be checked after the update is over.
  const ThemeState s = t.update([](zazi::App& app) { return new_theme_state(app).read(app); });
  EXPECT_EQ(s.window_appearance, ThemeMode::Light);
  EXPECT_EQ(s.theme_mode, ThemeMode::Light);
  EXPECT_EQ(s.app_theme_mode, AppThemeMode::System);
}

// The setting, what the window reports, and the mode that should result from the two.
struct ModeCase {
  AppThemeMode app;
  ThemeMode window;
  ThemeMode expected;
};

// The six cases are all pairs of setting and window: Light and Dark win over the window, and
// System takes the window's mode.
TEST_F(Kit, ChangeThemeModeRebuildsBothGlobalsForTheModeInEffect) {
  const std::vector<ModeCase> cases = {
      {AppThemeMode::Light, ThemeMode::Light, ThemeMode::Light},   {AppThemeMode::Light, ThemeMode::Dark, ThemeMode::Light},
      {AppThemeMode::Dark, ThemeMode::Light, ThemeMode::Dark},     {AppThemeMode::Dark, ThemeMode::Dark, ThemeMode::Dark},
      {AppThemeMode::System, ThemeMode::Light, ThemeMode::Light},  {AppThemeMode::System, ThemeMode::Dark, ThemeMode::Dark},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(std::string(zizurez::display_name(c.app)) + " on a " + std::string(zizurez::debug_name(c.window)) +
                 " window");
    t.update([&](zazi::App& app) {
      zazi::Entity<ThemeState> state = new_theme_state(app);
      app.update_entity(state, [&](ThemeState& s, zazi::Context<ThemeState>& cx) {
        // Both inputs have to be set before `change_theme_mode`, which works the mode out from
        // them and rebuilds the globals.
        set_app_theme_mode(s, c.app);
        s.window_appearance = c.window;
        change_theme_mode(s, cx);
      });
      EXPECT_EQ(theme_mode(state.read(app)), c.expected);
      const Theme& kit = kit_theme_of(app);
      const radix_themes::Appearance want =
          c.expected == ThemeMode::Dark ? radix_themes::Appearance::Dark : radix_themes::Appearance::Light;
      EXPECT_EQ(kit.radix.colors.appearance, want);
      // The kit carries its own copy of the radix theme beside the global one. If only one were
      // rebuilt, pieces reading the other would keep the old colours.
      EXPECT_EQ(kit.radix, app.global<radix_themes::Theme>());
      EXPECT_EQ(kit.shadcn.is_dark, c.expected == ThemeMode::Dark);
      // The shadcn theme is held twice in the same way, so both copies are checked.
      EXPECT_EQ(app.global<shadcn_ui::Theme>().is_dark, c.expected == ThemeMode::Dark);
      // A change of mode must not touch the family.
      EXPECT_EQ(kit.family, ThemeFamily::RadixThemes);
      // Only the colours move: the radius and the compact shadcn spacing stay as set up.
      EXPECT_FALSE(kit.shadcn.normal_spacing);
    });
  }
}

// From System the first toggle goes to the opposite of what is on screen: a dark window gives
// Light. The second toggle then gives Dark, not System.
TEST_F(Kit, TheToggleLeavesAnExplicitSetting) {
  for (ThemeMode window : {ThemeMode::Light, ThemeMode::Dark}) {
    t.update([&](zazi::App& app) {
      zazi::Entity<ThemeState> state = new_theme_state(app);
      // Reported before the toggle, because under System it decides which way the first toggle
      // goes.
      set_window_appearance(state, window, app);
      change_binary_app_theme_mode(state, app);
      const AppThemeMode first = window == ThemeMode::Light ? AppThemeMode::Dark : AppThemeMode::Light;
      EXPECT_EQ(app_theme_mode(state.read(app)), first);
      change_binary_app_theme_mode(state, app);
      EXPECT_EQ(app_theme_mode(state.read(app)), first == AppThemeMode::Dark ? AppThemeMode::Light : AppThemeMode::Dark);
      EXPECT_EQ(theme_mode(state.read(app)), first == AppThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark);
    });
  }
}

TEST_F(Kit, AWindowReportNeverNotifiesTheState) {
  int notified = 0;
  t.update([&](zazi::App& app) {
    zazi::Entity<ThemeState> state = new_theme_state(app);
    // Done before the observer is added, so this change isn't counted.
    select_app_theme_mode(state, AppThemeMode::Light, app);
    app.observe(state, [&](zazi::Entity<ThemeState>, zazi::App&) {
         ++notified;
         return true;
       }).detach();
    // Deferred, so the report comes after the update that adds the observer.
    app.defer([state](zazi::App& a) {
      // The call returns the mode in effect, which stays Light under the explicit setting, while
      // the window's new appearance is still recorded.
      EXPECT_EQ(set_window_appearance(state, ThemeMode::Dark, a), ThemeMode::Light);
      EXPECT_EQ(state.read(a).window_appearance, ThemeMode::Dark);
    });
  });
  // Checked after the update has returned, when the deferred call has run.
  EXPECT_EQ(notified, 0);
}

TEST_F(Kit, StartAppliesTheStoredSettingOnce) {
  t.update([](zazi::App& app) {
    zazi::Entity<ThemeState> dark = new_theme_state(app);
    // The stored setting takes effect right away: the state and the kit's colours are dark before
    // the update ends.
    theme_state_start(dark, AppThemeMode::Dark, app);
    EXPECT_EQ(theme_mode(dark.read(app)), ThemeMode::Dark);
    EXPECT_EQ(kit_theme_of(app).radix.colors.appearance, radix_themes::Appearance::Dark);
    zazi::Entity<ThemeState> none = new_theme_state(app);
    // Nothing stored leaves the setting at System, so the mode comes from the desktop.
    theme_state_start(none, std::nullopt, app);
    // The test platform reports a light desktop.
    EXPECT_EQ(app_theme_mode(none.read(app)), AppThemeMode::System);
    EXPECT_EQ(theme_mode(none.read(app)), ThemeMode::Light);
  });
}

// The top section's side padding is the third step of the family's space scale.
TEST_F(Kit, TopSectionPaddingFollowsTheFamilyAndItsScaling) {
  struct Case {
    ThemeFamily family;
    bool normal;
    float padding;
  };
  // At normal spacing both families give 12, so only the compact cases tell them apart: 9.9 for
  // radix and 10.5 for shadcn.
  for (const Case& c : {Case{ThemeFamily::RadixThemes, true, 12.0f}, Case{ThemeFamily::RadixThemes, false, 9.9f},
                        Case{ThemeFamily::ShadcnUi, true, 12.0f}, Case{ThemeFamily::ShadcnUi, false, 10.5f}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.family)) + (c.normal ? " normal" : " compact"));
    t.update([&](zazi::App& app) {
      Theme& kit = app.global_mut<Theme>();
      kit.family = c.family;
      // Both families get the same spacing, so a value taken from the wrong scale shows in the
      // compact cases.
      kit.radix.spacing = c.normal ? radix_themes::SpacingMode::Normal : radix_themes::SpacingMode::Compact;
      kit.shadcn.normal_spacing = c.normal;
      // Index 2 is the third step, as the scale counts from 0.
      EXPECT_NEAR(kit_space_scale(kit)[2], c.padding, 1e-4f);
      const zazi::StyleRefinement s = xrender_top_section(app).interactivity.base_style;
      // The paddings are optional, and the lines below read through them, so the test has to end
      // here if either is missing.
      ASSERT_TRUE(s.padding.left && s.padding.right);
      EXPECT_NEAR(s.padding.left->value, c.padding, 1e-4f);
      EXPECT_NEAR(s.padding.right->value, c.padding, 1e-4f);
      // The separator is the radix gray step 7 whatever the family.
      EXPECT_EQ(s.border_color, radix_themes::theme_gray_scale(kit.radix.colors).step(7));
    });
  }
}

TEST(KitTheme, AMissingThemeIsFatal) {
  zazi::TestApp t;
  // This app never had the kit set up, so the theme has to be reported as missing rather than made
  // up from defaults.
  EXPECT_DEATH(t.update([](zazi::App& app) { (void)kit_theme_of(app); }),
               "no global of type tovana_ui::xtheme::theme::Theme exists");
}

// The percentage is the value's place in the range, (value + 1) / 2: 5 is cut to 1 and gives 1, -3
// is cut to -1 and gives 0, and 0 gives 0.5. Not-a-number fails every comparison, so clamping
// alone wouldn't settle it; it becomes 0.
TEST(KitSlider, SetValueClampsOnMinusOneToOne) {
  struct Case {
    float in;
    float value;
    float percentage;
  };
  zazi::TestApp t;
  t.update([](zazi::App& app) { kit_init(app); });
  for (const Case& c : {Case{5.0f, 1.0f, 1.0f}, Case{-3.0f, -1.0f, 0.0f}, Case{0.0f, 0.0f, 0.5f},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.5f}}) {
    SCOPED_TRACE(c.in);
    t.update([&](zazi::App& app) {
      zazi::Entity<Slider> slider = new_kit_slider(app);
      // Sets the range from -1 to 1 first, since the value is clamped to the range in place when
      // it is set.
      kit_slider_set_up_penalty(*kit_slider_state_mut(slider.read(app)), std::nullopt);
      app.update_entity(slider, [&](Slider& s, zazi::Context<Slider>& cx) { kit_slider_set_value(s, c.in, cx); });
      const Slider& s = slider.read(app);
      // Exact comparison is fine here, as all the expected numbers have an exact float form.
      EXPECT_EQ(kit_slider_state(s)->value, c.value);
      EXPECT_EQ(kit_slider_state(s)->percentage, c.percentage);
    });
  }
}

TEST(KitSlider, AnEmptyRangeIsZeroPercentAndAnInvertedOneIsFatal) {
  headless::SliderState s;
  // With min equal to max the usual formula would divide zero by zero, so this case has to give 0
  // on its own.
  s.min = s.max = 3.0f;
  s.value = 3.0f;
  kit_slider_update_percentage(s);
  EXPECT_EQ(s.percentage, 0.0f);
  // Replaces the range by -1 to 1 and the value by 0.4: (0.4 + 1) / 2 = 0.7.
  kit_slider_set_up_penalty(s, 0.4f);
  EXPECT_NEAR(s.percentage, 0.7f, 1e-6f);
  // The maximum is 1 since the set-up above, so a minimum of 2 turns the range round, and the
  // message names both ends.
  s.min = 2.0f;
  EXPECT_DEATH(kit_slider_update_percentage(s), "min > max, or either was NaN. min = 2, max = 1");
}

// Builds a select with the given filling and returns the number of rows and the chosen one. Both
// are copied out, so nothing refers to the select after the update.
class KitSelects : public Kit {
 protected:
  template <class Fill>
  std::pair<std::size_t, std::optional<std::size_t>> rows(Fill fill) {
    return t.update([&](zazi::App& app) {
      zazi::Entity<KitSelectContent> select = new_filled_select(app, fill);
      auto s = select.read(app).state->borrow();
      return std::pair(s->entries.size(), s->selected_ix);
    });
  }
};

TEST_F(KitSelects, ReasoningEffortRowsAndTheChosenOne) {
  // The callback is never run here, as only the rows and the mark are looked at.
  auto none = [](std::optional<ai::ReasoningEffort>, zazi::Window&, zazi::App&) {};
  using R = std::pair<std::size_t, std::optional<std::size_t>>;
  // No effort set is a choice of its own and takes row 0, which is why TWO is on row 2 and THREE
  // on row 3.
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_reasoning_effort_select(s, std::nullopt, none); }), R(4, 0));
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_reasoning_effort_select(s, ai::ReasoningEffort::TWO, none); }), R(4, 2));
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_reasoning_effort_select(s, ai::ReasoningEffort::THREE, none); }), R(4, 3));
}

// Row 0 stands for no limit, and a limit of n is on row n + 1: 0 is on row 1 and 10 on row 11,
// which makes twelve rows.
TEST_F(KitSelects, MessageContextHasTwelveRows) {
  auto none = [](std::optional<std::int64_t>, zazi::Window&, zazi::App&) {};
  using R = std::pair<std::size_t, std::optional<std::size_t>>;
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_message_context_select(s, std::nullopt, none); }), R(12, 0));
  // A limit of 0 is not the same as no limit, so the two must mark different rows.
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_message_context_select(s, 0, none); }), R(12, 1));
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_message_context_select(s, 10, none); }), R(12, 11));
  // A stored limit the select does not offer shows nothing chosen.
  EXPECT_EQ(rows([&](KitSelectContent& s) { fill_message_context_select(s, 25, none); }), R(12, std::nullopt));
  EXPECT_EQ(message_context_label(0), "No messages");
  // One message takes the singular; the counts around it check that the others don't.
  EXPECT_EQ(message_context_label(1), "Last 1 message");
  EXPECT_EQ(message_context_label(2), "Last 2 messages");
  EXPECT_EQ(message_context_label(10), "Last 10 messages");
}

TEST_F(KitSelects, ClearingRenumbersFromZero) {
  t.update([](zazi::App& app) {
    zazi::Entity<KitSelectContent> select = kit_select_content_new<SelectItem>(app);
    app.update_entity(select, [](KitSelectContent& s, zazi::Context<KitSelectContent>&) {
      select_content_push_item(s, select_item_label(select_item_with_id("a"), "A"));
      select_content_push_item(s, select_item_label(select_item_with_id("b"), "B"));
      // Two rows were pushed, so the next would get number 2 if clearing removed the rows but kept
      // the count.
      select_content_clear_items(s);
      select_content_push_item(s, select_item_label(select_item_with_id("c"), "C"));
      auto st = s.state->borrow();
      // Stops the block before the first entry is read if clearing or pushing went wrong.
      ASSERT_EQ(st->entries.size(), 1u);
      // Pushing gives the row its place as its id, in place of the "c" it was made with.
      EXPECT_EQ(std::get<SelectItem>(st->entries[0].value).interactivity.element_id, zazi::ElementId(std::uint64_t{0}));
    });
  });
}

TEST(QuickPrompts, MatchesByNameBestFirstTiesInListOrder) {
  const std::vector<QuickPrompt> prompts = {
      {"Summarize", "Shorten the text."}, {"Translate", "Into French."}, {"Fix grammar", "Correct it."},
      {"Fix spelling", "Correct the words."}};
  using V = std::vector<std::size_t>;
  // An empty query keeps every prompt in list order.
  EXPECT_EQ(quick_prompt_matches(prompts, ""), V({0, 1, 2, 3}));
  // Both names match equally well, so they keep their order. The results are places in the full
  // list, hence 2 and 3 and not 0 and 1.
  EXPECT_EQ(quick_prompt_matches(prompts, "fix"), V({2, 3}));
  EXPECT_EQ(quick_prompt_matches(prompts, "trans"), V({1}));
  // Only the names are searched.
  EXPECT_EQ(quick_prompt_matches(prompts, "french"), V());
  // No match gives an empty list, which the popup turns into its empty content.
  EXPECT_EQ(quick_prompt_matches(prompts, "zzz"), V());
  // A better match comes first.
  EXPECT_EQ(quick_prompt_matches({{"a big map", ""}, {"map", ""}}, "map"), V({1, 0}));
}

// Each rebuild of the quick prompt popup numbers its rows from 0 again; no match leaves one custom
// row (the empty content) and no items.
TEST_F(Kit, QuickPromptMenuRebuildsItsRowsForEachQuery) {
  const std::vector<QuickPrompt> prompts = {{"Summarize", "a"}, {"Fix grammar", "b"}, {"Fix spelling", "c"}};
  auto top = [](zazi::Window&, zazi::App& app) { return xrender_top_section(app); };
  auto none = [](const xstd::SharedString&, zazi::Window&, zazi::App&) {};
  t.update([&](zazi::App& app) {
    // One menu serves all the queries below, so rows left over from an earlier filling would show
    // up in a later one.
    zazi::Entity<KitMenuContent> menu = kit_menu_content_new<MenuItem>(app);
    // Refills the menu for a query and describes each entry: its number if its id is its place,
    // "other" if it isn't, and "empty" for a custom row.
    auto rows = [&](std::string_view query) {
      std::vector<std::string> out;
      app.update_entity(menu, [&](KitMenuContent& m, zazi::Context<KitMenuContent>&) {
        fill_quick_prompt_menu(m, prompts, query, none, top);
        auto s = m.state->borrow();
        // These settings are checked at every query, as a refill must not lose them.
        EXPECT_EQ(s->size_step, 1);
        EXPECT_EQ(s->color_role, 0);
        EXPECT_TRUE(s->top_section && s->style_modifier);
        for (const auto& e : s->entries) {
          const MenuItem* item = e.item();
          if (!item) {
            out.push_back("empty");
            continue;
          }
          // The length of `out` is the place of the current entry, because every entry adds
          // exactly one string.
          const auto ix = static_cast<std::uint64_t>(out.size());
          out.push_back(item->interactivity.element_id == zazi::ElementId(ix) ? std::to_string(ix) : "other");
        }
      });
      return out;
    };
    EXPECT_EQ(rows(""), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(rows("fix"), (std::vector<std::string>{"0", "1"}));
    // Exactly one entry: the rows of the "fix" query before it must be gone.
    EXPECT_EQ(rows("zzz"), (std::vector<std::string>{"empty"}));
    // Follows the query without matches, so it also shows that the empty row is cleared and that
    // the numbers begin at 0 again.
    EXPECT_EQ(rows("sum"), (std::vector<std::string>{"0"}));
  });
}

}  // namespace
}  // namespace tovana_ui
