// The kit gallery driven on the headless window with the fake clock: selects, menus, dialog and
// drawer from opening to the end of their exit, the slider, the tooltip, and the appearance and
// code-theme settings from the choice to what the application is handed.
#include <gmock/gmock.h>

#include <chrono>
#include <string>
#include <vector>

#include "syntax/syntax_manager.h"
#include "tovana_ui/gallery/gallery_places.h"
#include "tovana_ui/gallery/gallery_test_support.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"

namespace tovana_ui::gallery {
namespace {

using namespace std::chrono_literals;
using test::GalleryWindow;
using test::Point;
using ::testing::ElementsAre;

// A row of an open popup: `first` is the first row's centre, rows are `pitch` apart.
Point row(Point first, float pitch, int ix) { return {first.x, first.y + pitch * static_cast<float>(ix)}; }

// Counts the live entities of the whole app, so a popup that is still held after closing shows up
// as a higher number.
std::size_t entity_count(GalleryWindow& w) {
  return w.app.t.update([](zazi::App& app) { return zazi::AppTestAccess::entities(app).len(); });
}

// Gives the highlighted row of a popup. The result is nullopt both when no row is highlighted and
// when the popup is already released. The strong handle lives only inside the call, so asking
// doesn't keep the popup alive.
template <class C>
std::optional<std::size_t> focused_ix(GalleryWindow& w, const zazi::WeakEntity<C>& weak) {
  return w.app.t.update([&](zazi::App& app) -> std::optional<std::size_t> {
    auto held = weak.upgrade();
    if (!held) return std::nullopt;
    return app.read_entity(*held).state->borrow()->focused_ix;
  });
}

// The callback must run at the click and not again when the exit ends, which is why the choices
// are checked before and after the clock moves.
TEST(KitGallery, ASelectRowChosenByClickRunsItsCallbackOnceAndClosesAfterItsExit) {
  GalleryWindow w;
  w.press(places::kReasoningTrigger);
  ASSERT_EQ(w.layers(), 1u);
  // Rows count from 0, so this clicks two pitches below the first row's centre.
  w.click(row(places::kReasoningFirstRow, places::kSelectRowPitch, 2));  // "Medium reasoning effort"
  EXPECT_THAT(w.read().choices, ElementsAre("reasoning:TWO"));
  w.settle(160ms);
  EXPECT_EQ(w.layers(), 0u);
  EXPECT_THAT(w.read().choices, ElementsAre("reasoning:TWO"));
  EXPECT_EQ(w.read().reasoning_effort, ai::ReasoningEffort::TWO);
  // The next opening shows the choice.
  w.press(places::kReasoningTrigger);
  // Each opening adds a weak handle to the list, so the last one belongs to the popup that is open
  // now.
  auto select = w.read().opened->selects.back().upgrade();
  ASSERT_TRUE(select);
  // Row 2 is the row clicked in the first opening, here read back from a newly built popup.
  EXPECT_EQ(w.app.t.update([&](zazi::App& app) { return app.read_entity(*select).state->borrow()->selected_ix; }), 2u);
}

TEST(KitGallery, UpDownMoveTheHighlightAndEscapeClosesWithoutAChoice) {
  GalleryWindow w;
  w.press(places::kMessageContextTrigger);
  // A weak handle, so that the check at the end can tell whether the closed popup was really
  // released.
  const zazi::WeakEntity<KitSelectContent> select = w.read().opened->selects.back();
  // Two presses end on row 1 and not on row 2: the first one enters the list at row 0.
  w.key("down");
  w.key("down");
  EXPECT_EQ(focused_ix(w, select), 1u);
  w.key("up");
  EXPECT_EQ(focused_ix(w, select), 0u);
  w.key("escape");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  // Moving the highlight is not a choice; nothing is logged unless a row is picked.
  EXPECT_TRUE(w.read().choices.empty());
  EXPECT_FALSE(select.upgrade());
}

TEST(KitGallery, QuickPromptMenuListsEveryPromptAndHandsTheChosenContent) {
  GalleryWindow w;
  w.press(places::kQuickPromptTrigger);
  auto menu = w.read().opened->menus.back().upgrade();
  ASSERT_TRUE(menu);
  EXPECT_EQ(w.app.t.update([&](zazi::App& app) { return app.read_entity(*menu).state->borrow()->entries.size(); }),
            gallery_prompts().size());
  // Drops the test's strong handle before the menu closes, as it would otherwise keep the entity
  // alive.
  menu.reset();
  w.click(row(places::kQuickPromptFirstRow, places::kMenuRowPitch, 1));
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  // What is handed over is the prompt's content, not the name that the search goes by.
  EXPECT_THAT(w.read().choices, ElementsAre("prompt:" + std::string(gallery_prompts()[1].content.view())));
}

// How many items the quick prompt popup lists, whether each item's element id is its place, and
// whether it shows its empty content instead.
struct Rows {
  std::size_t items = 0;
  // Stays true when there are no items, so read it together with `items`.
  bool numbered = true;
  bool empty_content = false;
};
// Reads the rows from the state of the latest quick prompt popup. If that popup is gone, the
// default comes back with 0 items and no empty content, which differs from an open popup without
// matches, where `empty_content` is true.
Rows quick_prompt_rows(GalleryWindow& w) {
  auto menu = w.read().opened->menus.back().upgrade();
  if (!menu) return {};
  return w.app.t.update([&](zazi::App& app) {
    Rows rows;
    auto s = app.read_entity(*menu).state->borrow();
    // The expected id is the place among all entries, so a row that kept its number from an
    // earlier filling clears `numbered`.
    for (std::size_t i = 0; i < s->entries.size(); ++i) {
      if (const MenuItem* item = s->entries[i].item()) {
        rows.numbered = rows.numbered && item->interactivity.element_id == zazi::ElementId(static_cast<std::uint64_t>(i));
        ++rows.items;
      } else {
        // An entry that holds no menu item is the custom row shown when nothing matches.
        rows.empty_content = true;
      }
    }
    return rows;
  });
}

TEST(KitGallery, TypingInTheQuickPromptSearchRefiltersTheRows) {
  GalleryWindow w;
  w.press(places::kQuickPromptTrigger);
  EXPECT_EQ(quick_prompt_rows(w).items, gallery_prompts().size());
  // The search field has the focus: typing goes to it.
  w.type("fr");
  // The expected count comes from the matcher itself, so this test covers only whether the popup
  // follows it. The two asserts make sure that "fr" narrows the list without emptying it;
  // otherwise an unfiltered popup could pass.
  const std::size_t expected = quick_prompt_matches(gallery_prompts(), "fr").size();
  ASSERT_GT(expected, 0u);
  ASSERT_LT(expected, gallery_prompts().size());
  Rows rows = quick_prompt_rows(w);
  EXPECT_EQ(rows.items, expected);
  EXPECT_TRUE(rows.numbered) << "the rows are numbered from 0 again";
  // Adds to the query, which is now "frqqq" and matches nothing.
  w.type("qqq");
  rows = quick_prompt_rows(w);
  EXPECT_EQ(rows.items, 0u);
  EXPECT_TRUE(rows.empty_content);
  // Five presses delete the five characters of "frqqq", and an empty query lists every prompt
  // again.
  for (int i = 0; i < 5; ++i) w.key("backspace");
  EXPECT_EQ(quick_prompt_rows(w).items, gallery_prompts().size());
  // A filtered row hands its own prompt over.
  w.type("explain");
  // The filtered list's first row is prompt 2 of the full list. Looking the prompt up by row
  // number would hand over prompt 0 instead.
  w.click(places::kQuickPromptFirstRow);
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  EXPECT_THAT(w.read().choices, ElementsAre("prompt:" + std::string(gallery_prompts()[2].content.view())));
}

TEST(KitGallery, AModelRowChosenByClickHandsBothIdsOverAndADisabledOneNothing) {
  GalleryWindow w;
  w.press(places::kModelSelectTrigger);
  ASSERT_EQ(w.layers(), 1u);
  // A click on a disabled row neither logs a choice nor closes the popup, so the same popup can
  // take the next click.
  w.click(row(places::kModelSelectFirstRow, places::kSelectRowPitch, 4));  // "claude-opus", disabled
  EXPECT_TRUE(w.read().choices.empty());
  EXPECT_EQ(w.layers(), 1u);
  w.click(row(places::kModelSelectFirstRow, places::kSelectRowPitch, 1));  // "gpt-5"
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  // The provider's id and the model's id arrive joined by a slash, in that order.
  EXPECT_THAT(w.read().choices, ElementsAre("model:open-ai/gpt-5"));
  // The next opening marks the new choice.
  w.press(places::kModelSelectTrigger);
  auto select = w.read().opened->selects.back().upgrade();
  ASSERT_TRUE(select);
  // The mark follows the row that was clicked, not the disabled one that was tried first.
  EXPECT_EQ(w.app.t.update([&](zazi::App& app) { return app.read_entity(*select).state->borrow()->selected_ix; }), 1u);
}

TEST(KitGallery, ConversationMenuOffersItsThreeActions) {
  GalleryWindow w;
  w.press(places::kConversationMenuTrigger);
  // Conversation menus are recorded in a list of their own, apart from the quick prompt menus in
  // `menus`.
  auto menu = w.read().opened->row_menus.back().upgrade();
  ASSERT_TRUE(menu);
  EXPECT_EQ(w.app.t.update([&](zazi::App& app) { return app.read_entity(*menu).state->borrow()->entries.size(); }), 3u);
  // Released before the click, so the handle doesn't outlast the menu's closing.
  menu.reset();
  w.click(row(places::kConversationFirstRow, places::kMenuRowPitch, 0));
  w.settle();
  EXPECT_THAT(w.read().choices, ElementsAre("menu:Star"));
  EXPECT_EQ(w.layers(), 0u);
}

TEST(KitGallery, DialogClosesByItsButtonByEscapeAndOnceForTwoBackdropClicks) {
  GalleryWindow w;
  w.press(places::kDialogTrigger);
  ASSERT_EQ(w.layers(), 1u);
  w.settle();  // past its entrance
  w.click(places::kDialogCancel);
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  // Later closings by escape and backdrop are not choices; only the button logs one.
  EXPECT_THAT(w.read().choices, ElementsAre("dialog:Cancel"));

  w.press(places::kDialogTrigger);
  // Pressed without settling first, so escape has to work while the dialog is still entering.
  w.key("escape");
  w.settle();
  EXPECT_EQ(w.layers(), 0u);

  w.press(places::kDialogTrigger);
  w.settle();
  // Capture starts once the dialog is open and settled, so it holds only the messages of this one
  // closing. The filter lets debug messages of the "headless" target through.
  xlog::testing::LogCapture logs("headless=debug");
  w.click(places::kBackdrop);
  // Arrives before the clock is settled, while the dialog is already leaving. It must not start a
  // second exit, hence the single completion message expected below.
  w.click(places::kBackdrop);
  w.settle();
  EXPECT_EQ(w.layers(), 0u);
  EXPECT_EQ(logs.count("dialog content, notify dismiss completed event"), 1u);
  // The finished exit also has to release the dialog's entity, not just remove its layer.
  EXPECT_FALSE(w.read().opened->dialogs.back().upgrade());
}

TEST(KitGallery, DrawerClosesByEscapeAndGivesFocusBack) {
  GalleryWindow w;
  w.press(places::kDrawerTrigger);
  ASSERT_EQ(w.layers(), 1u);
  w.key("escape");
  // The exit takes longer than 100ms and is over by 160ms: the layer is still there at the first
  // check and gone after 60ms more.
  w.settle(100ms);
  EXPECT_EQ(w.layers(), 1u);
  w.settle(60ms);
  EXPECT_EQ(w.layers(), 0u);
  EXPECT_FALSE(w.read().opened->drawers.back().upgrade());
  // No element has the focus once the drawer is gone, so the focus isn't left on something inside
  // it.
  EXPECT_FALSE(*w.with_window([](zazi::Window& win, zazi::App& app) { return zazi::window_focused(win, app).has_value(); }));
}

TEST(KitGallery, OpeningAndClosingTheOverlaysAHundredTimesLeavesNoEntityBehind) {
  GalleryWindow w;
  const std::vector<Point> triggers = {places::kReasoningTrigger,        places::kModelSelectTrigger,
                                       places::kQuickPromptTrigger,      places::kConversationMenuTrigger,
                                       places::kDialogTrigger,           places::kDrawerTrigger};
  // One opening and closing: odd rounds close by escape, even ones by a click on the backdrop.
  auto cycle = [&](Point trigger, int i) {
    w.press(trigger);
    if (i % 2) {
      w.key("escape");
    } else {
      w.click(places::kBackdrop);
    }
    // An overlay stays up until its exit ends, so without this the next round would begin with the
    // old one still leaving.
    w.settle();
  };
  // Each overlay's two ways of closing once, so the count is taken where the loop ends.
  for (Point trigger : triggers) {
    cycle(trigger, 0);
    cycle(trigger, 1);
  }
  // Whatever is created on first use and then kept is already in this count. The warm-up ends with
  // round 1 and each series below with round 19, both odd, so both counts are taken after an
  // escape.
  const std::size_t before = entity_count(w);
  for (Point trigger : triggers) {
    // Six triggers at 20 rounds each make 120 openings, ten per way of closing for each overlay.
    // One entity left behind per round would raise the final count by 120.
    for (int i = 0; i < 20; ++i) cycle(trigger, i);
  }
  EXPECT_EQ(w.layers(), 0u);
  // Must be equal, not merely close: a single entity too many means that something still holds a
  // closed overlay.
  EXPECT_EQ(entity_count(w), before);
}

// The centre of a kit input as the page last drew it.
template <class Kit>
Point centre_of(GalleryWindow& w, const zazi::Entity<Kit>& input) {
  // The bounds come from the last drawing, so the page must have been drawn before. An origin of
  // 100 and a width of 40 give an x of 120.
  return w.app.t.update([&](zazi::App& app) {
    auto s = app.read_entity(input).state->borrow();
    const auto& b = s->bounds;
    return Point{b.origin.x.value + b.size.width.value / 2, b.origin.y.value + b.size.height.value / 2};
  });
}
// Returns a copy, so the text can be compared after the borrow of the state has ended.
template <class Kit>
std::string text_of(GalleryWindow& w, const zazi::Entity<Kit>& input) {
  return w.app.t.update([&](zazi::App& app) { return app.read_entity(input).state->borrow()->text.str(); });
}

TEST(KitGallery, TypingAndCompositionInAKitField) {
  GalleryWindow w;
  const zazi::Entity<TextField> field = *w.read().search_field;
  // The click gives the field the focus; only then do typing and the input handler reach it.
  w.click(centre_of(w, field));
  w.type("ab");
  // An input method composes, then commits.
  w.control().input_handler->replace_and_mark_text_in_range(std::nullopt, "\xE3\x81\x8B", std::nullopt);
  w.frame();
  // Text that is still being composed already counts as the field's text.
  EXPECT_EQ(text_of(w, field), "ab\xE3\x81\x8B");
  w.control().input_handler->replace_text_in_range(std::nullopt, "\xE6\xBC\xA2");
  w.frame();
  // With no range given, the commit replaces the marked text. Had it been inserted instead, both
  // the composed and the committed character would follow "ab".
  EXPECT_EQ(text_of(w, field), "ab\xE6\xBC\xA2");
  // One entry for the focus, then one per change: each typed letter, the composition and the
  // commit. The order is part of the check.
  EXPECT_THAT(w.read().field_log, ElementsAre("search:Focus", "search:Change(a)", "search:Change(ab)",
                                              "search:Change(ab\xE3\x81\x8B)", "search:Change(ab\xE6\xBC\xA2)"));
  // The area takes several lines.
  const zazi::Entity<TextArea> area = *w.read().content_area;
  w.click(centre_of(w, area));
  w.type("one");
  // Shift-enter puts a line break into the area, as the text at the end shows.
  w.key("shift-enter");
  w.type("two");
  EXPECT_EQ(text_of(w, area), "one\ntwo");
}

TEST(KitGallery, AReadOnlyFieldIgnoresTyping) {
  GalleryWindow w;
  const zazi::Entity<TextField> field = *w.read().read_only_field;
  const std::string before = text_of(w, field);
  EXPECT_EQ(before, "Your API key is securely stored in your keychain.");
  w.click(centre_of(w, field));
  w.type("x");
  w.key("backspace");
  // Goes straight to the input handler, a second way in that the checks on key presses don't
  // cover.
  w.control().input_handler->replace_and_mark_text_in_range(std::nullopt, "y", std::nullopt);
  w.frame();
  EXPECT_EQ(text_of(w, field), before);
  // A read-only field still takes the focus, but reports no change.
  EXPECT_THAT(w.read().field_log, ElementsAre("read_only:Focus"));
}

TEST(KitGallery, ASliderDragReportsEachValueOnce) {
  GalleryWindow w;
  const Point start = places::kSliderThumb;
  // Press, moves and release are separate steps, because a single click would not drag.
  w.press(start);  // on the thumb at 0
  w.move({start.x + 5, start.y});  // the drag starts
  w.move({start.x + 40, start.y});
  w.move({start.x + 80, start.y});
  w.release({start.x + 80, start.y});
  const KitGallery& g = w.read();
  // Without any value, the call to `back()` below would be undefined.
  ASSERT_FALSE(g.slider_values.empty());
  // Compares neighbours only: a value may return later in a drag, but must not be reported twice
  // in a row.
  for (std::size_t i = 1; i < g.slider_values.size(); ++i) EXPECT_NE(g.slider_values[i], g.slider_values[i - 1]);
  const float value = w.app.t.update([&](zazi::App& app) { return kit_slider_state(app.read_entity(g.slider))->value; });
  // The last value reported has to be the one the slider ends on, so a listener never lags behind
  // the thumb.
  EXPECT_EQ(g.slider_values.back(), value);
  EXPECT_GT(value, 0.0f);
}

TEST(KitGallery, TheFirstTooltipIsTheKits) {
  GalleryWindow w;
  w.move(places::kCopyButton);
  // Time passes on the fake clock, so the two waits of a second cost no real time. The one-pixel
  // move between them keeps the pointer on the button.
  w.settle(1s);
  w.move({places::kCopyButton.x + 1, places::kCopyButton.y});
  w.settle(1s);
  // The kit draws its tooltips in the gray step 12, nearly black in the light.
  const test::Rgb under = w.rgb_at(places::kCopyTooltip);
  // A sum below 200 means an average under 67 per channel, which rules out the light page behind
  // the tooltip.
  EXPECT_LT(under.r + under.g + under.b, 200) << under.r << "," << under.g << "," << under.b;
}

TEST(KitGallery, ChoosingDarkAppliesItAtOnceAndHandsTheSettingOn) {
  GalleryWindow w;
  // Taken before the choice, so that the corner is known to have been light and to have changed.
  const test::Rgb light = w.rgb_at(places::kPageCorner);
  w.press(places::kAppearanceTrigger);
  w.click(row(places::kAppearanceFirstRow, places::kSelectRowPitch, 1));
  w.settle();
  const test::Rgb dark = w.rgb_at(places::kPageCorner);
  // One channel is enough to tell light from dark. The wide gap between 200 and 60 keeps the test
  // from depending on the exact colours.
  EXPECT_GT(light.r, 200);
  EXPECT_LT(dark.r, 60);
  EXPECT_THAT(w.read().choices, ElementsAre("app_theme_mode:Dark"));
  const zazi::Entity<ThemeState> state = w.read().theme_state;
  // The state has to agree with what was handed on, or the next reading of the setting would
  // contradict the stored one.
  EXPECT_EQ(w.app.t.update([&](zazi::App& app) { return app_theme_mode(state.read(app)); }), AppThemeMode::Dark);
}

TEST(KitGallery, ACodeThemeChoiceHandsBothNamesOnAndReachesTheSyntaxManager) {
  // The manager is switched on here because the last check reads it as a global of the app.
  GalleryWindow w(GalleryOptions{.syntax_manager = true});
  w.press(places::kLightCodeThemeTrigger);
  w.click(row(places::kLightCodeThemeFirstRow, places::kSelectRowPitch, 1));
  w.settle();
  const KitGallery& g = w.read();
  // The window's first appearance report handed the names on too; the choice is the last.
  ASSERT_FALSE(g.choices.empty());
  // Both names are read from the state, so the message below is compared with what is really in
  // effect. The light name comes first, then the dark one.
  const std::string light = w.app.t.update([&](zazi::App& app) {
    return std::string(g.syntax_theme_state.read(app).light_theme.name.view());
  });
  const std::string dark = w.app.t.update([&](zazi::App& app) {
    return std::string(g.syntax_theme_state.read(app).dark_theme.name.view());
  });
  EXPECT_EQ(g.choices.back(), "syntax_themes:" + light + "," + dark);
  EXPECT_EQ(light, "Catppuccin Latte");
  // The window is light, so the manager has to be using the light theme of the pair.
  EXPECT_EQ(w.app.t.update([](zazi::App& app) { return std::string(app.global<syntax::SyntaxManager>().theme().name.view()); }),
            light);
}

TEST(KitGallery, UnderSystemTheDesktopTurnsTheWindowDarkAndBackWithoutRewritingTheSetting) {
  GalleryWindow w;
  const test::Rgb light = w.rgb_at(places::kPageCorner);
  // No setting was stored, so the page follows the window's appearance. A frame has to be drawn
  // before the pixel can show it.
  w.control().simulate_appearance(zazi::WindowAppearance::Dark);
  w.frame();
  const test::Rgb dark = w.rgb_at(places::kPageCorner);
  w.control().simulate_appearance(zazi::WindowAppearance::Light);
  w.frame();
  EXPECT_GT(light.r, 200);
  EXPECT_LT(dark.r, 60);
  // Going back must give exactly the first colour, not just a light one.
  EXPECT_EQ(w.rgb_at(places::kPageCorner).r, light.r);
  // The code theme followed, but nothing was handed on to store.
  EXPECT_TRUE(w.read().choices.empty());
}

TEST(KitGallery, AStoredLightSettingIgnoresTheDesktop) {
  GalleryWindow w(GalleryOptions{.stored_theme_mode = AppThemeMode::Light});
  const test::Rgb light = w.rgb_at(places::kPageCorner);
  w.control().simulate_appearance(zazi::WindowAppearance::Dark);
  w.frame();
  // An exact match: the stored setting wins, and the report changes nothing on the page.
  EXPECT_EQ(w.rgb_at(places::kPageCorner).r, light.r);
  EXPECT_GT(light.r, 200);
}

TEST(KitGallery, AStoredDarkSettingDrawsTheFirstFrameDark) {
  GalleryWindow w(GalleryOptions{.stored_theme_mode = AppThemeMode::Dark});
  // The test draws no further frame before reading the pixel, so a page that began light and
  // turned dark later would fail.
  EXPECT_LT(w.rgb_at(places::kPageCorner).r, 60);
}

}  // namespace
}  // namespace tovana_ui::gallery
