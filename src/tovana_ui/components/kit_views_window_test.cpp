// The kit views on the headless window with the fake clock: toasts time out and stack, the update
// notice restarts, the sidebar folds and unfolds and keeps a dragged width, the toggles, rich text
// that reads no picture it may not, a code block's Copy that fails told in the window's toasts, and
// golden frames of them together.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tovana_ui/components/kit_views_page_test_support.h"
#include "tovana_ui/components/menu.h"
#include "tovana_ui/components/rich_text.h"
#include "tovana_ui/components/sidebar.h"
#include "tovana_ui/components/toast.h"
#include "tovana_ui/components/toggle_buttons.h"
#include "tovana_ui/components/window_notices.h"
#include "xlog/test_capture.h"
#include "zazi/elements/component.h"
#include "zazi/window/frame.h"

namespace tovana_ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::KitViewOptions;
using test::KitViewWindow;

// Changes only the size; the other options keep their defaults, such as the Light appearance and a
// scale of 1.
KitViewOptions sized(float width, float height) {
  KitViewOptions o;
  o.width = width;
  o.height = height;
  return o;
}

// Both sides are a fraction of 1.0, so the div covers its parent and a single pixel is enough to
// tell which panel lies there.
zazi::Div fill(zazi::Div d, zazi::Hsla c) {
  return std::move(d).style([c](zazi::StyleRefinement& s) {
    s.size.width = s.size.height = geometry::fraction_length(1.0f);
    s.background = zazi::Fill(c);
  });
}

// ---- toasts ---------------------------------------------------------------------------------------

struct ToastWindow {
  // The build runs again on later redraws, so the toaster is made only when the optional is empty.
  // Making a new one each time would lose the toasts already added.
  ToastWindow()
      : w([this](zazi::Window&, zazi::App& app) {
          if (!toaster) toaster = new_kit_toaster(app);
          return zazi::into_element(zazi::div()
                                        .style([](zazi::StyleRefinement& s) {
                                          s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                        })
                                        .child(zazi::AnyView::from(*toaster).into_element()));
        }) {}
  // A timed toast comes from kit_toast_new and leaves by itself; an untimed one comes from
  // kit_toast_construct and stays until dismissed. The handle is returned so that a test can
  // dismiss that toast.
  zazi::Entity<Toast> add(const std::string& text, bool timed = true) {
    return w.update([&](zazi::App& app) {
      auto toast = timed ? kit_toast_new(app) : kit_toast_construct(app);
      kit_toast_set_text(app, toast, text);
      kit_toaster_add_toast(app, *toaster, toast);
      return toast;
    });
  }
  // Counts the toasts the toaster holds, including those running their exit and those beyond the
  // five that are drawn.
  std::size_t count() { return w.app.t.read(*toaster).toast_entities.size(); }
  std::optional<zazi::Entity<KitToaster>> toaster;  // before the window, whose first frame makes it
  KitViewWindow w;
};

// The clock adds up to 2900 ms (still shown), 3100 ms (the three seconds are over but the exit is
// running, so the toast is still counted) and 3300 ms (gone).
TEST(KitToastWindow, AToastLeavesAfterThreeSecondsAndItsExit) {
  ToastWindow t;
  t.add("Please select a model");
  t.w.frame();
  EXPECT_EQ(t.count(), 1u);
  t.w.advance(2900ms);
  EXPECT_EQ(t.count(), 1u);
  t.w.advance(200ms);  // the timer fired: the exit runs
  EXPECT_EQ(t.count(), 1u);
  t.w.advance(200ms);
  // One frame more than advance draws itself, so that a removal set off by the last frame is done
  // before counting.
  t.w.frame();
  EXPECT_EQ(t.count(), 0u);
}

TEST(KitToastWindow, OfSevenToastsFiveAreDrawnAndAnotherOnceOneGoes) {
  ToastWindow t;
  // The number of drawn toasts is read from the toaster's debug log, because count() also includes
  // the ones held back. The capture has to start before the frames it checks.
  xlog::testing::LogCapture logs("headless::components::toaster=debug");
  std::vector<zazi::Entity<Toast>> toasts;
  // Untimed, so none of the seven leaves on its own while the clock is advanced below.
  for (int i = 0; i < 7; ++i) toasts.push_back(t.add("Toast " + std::to_string(i), false));
  t.w.frame();
  EXPECT_TRUE(logs.contains("toast_entities.len=5"));
  EXPECT_FALSE(logs.contains("toast_entities.len=6"));
  // Dismissing a shown one: after its exit the list has six, five of them drawn.
  t.w.update([&](zazi::App& app) {
    // Emitted on the toast itself, as its own dismissal would be; the toaster then runs the exit
    // and drops it from the list, 7 to 6.
    app.emit<headless::DismissEvent>(toasts[6].entity_id(), {});
    app.notify(toasts[6].entity_id());
  });
  t.w.frame();
  t.w.advance(300ms);
  t.w.frame();
  EXPECT_EQ(t.count(), 6u);
  // Drops the earlier lines, which already contain "len=5", so the last check can only be met by a
  // frame drawn from here on.
  logs.clear();
  t.w.frame();
  t.w.update([](zazi::App&) {});
  // Nothing has changed since the last frame, so a refresh is asked for to make the toaster draw,
  // and log, again.
  t.w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  t.w.frame();
  EXPECT_TRUE(logs.contains("toast_entities.len=5"));
}

TEST(KitToastWindow, TheUpdateNoticeHasACloseButtonAndAClickOnItRequestsARestart) {
  ToastWindow t;
  t.w.frame();
  t.w.update([&](zazi::App& app) { toast_app_update(app, *t.toaster, "1.2.3"); });
  t.w.frame();  // the entry run starts
  // Lets the entry run finish, so the notice is at its resting place when the click lands.
  t.w.advance(300ms);
  // The notice sits at the top right; its text is at its left end.
  t.w.click(330, 30);
  ASSERT_TRUE(t.w.app.t.platform().restart_requested().has_value());
  // Two optionals are nested: the outer one says that a restart was requested, the inner one that
  // the request carries a value.
  EXPECT_TRUE(t.w.app.t.platform().restart_requested()->has_value());
  EXPECT_EQ(t.count(), 1u);  // a notice without timeout stays
}

// ---- sidebar --------------------------------------------------------------------------------------

const zazi::Hsla kSideColour = zazi::test::kRed;
// Two plain colours far apart, so one sampled pixel shows whether the sidebar or the main panel is
// at a given x.
const zazi::Hsla kMainColour = zazi::test::kBlue;

// A sidebar beside a main panel in an 800 by 200 window, with a 48 pixel bar above them when
// with_toggle is set. Tests find the sidebar's edge by sampling pixels to either side of it.
struct SidebarWindow {
  explicit SidebarWindow(bool with_toggle = false)
      : w(
            [this, with_toggle](zazi::Window& window, zazi::App& app) {
              // The entities are made by the first build and kept in members. The panels further
              // down are rebuilt on each pass, while the width, drag and animation state has to
              // survive between passes.
              if (!width) {
                width = app.new_entity<SidebarWidth>([](auto&) { return SidebarWidth{geometry::Pixels(300)}; });
                group = headless::new_resizable_group(app, zazi::ElementId("AppWindowResizableGroup"), headless::Axis::Horizontal);
                animator = sidebar_animator_new(app, *width);
                // Carries a finished drag from the group over to the width entity; stored_width()
                // and the next fold read the result.
                stored = subscribe_sidebar_width(app, *group, *width);
              }
              headless::Resizable main = headless::resizable_panel_default();
              headless::push_resizable_child(main, fill(zazi::div(), kMainColour));
              SidebarResizable s =
                  sidebar_resizable_push_panel(sidebar_resizable_new(*group, zazi::into_element(fill(zazi::div(), kSideColour))),
                                               std::move(main));
              zazi::Div root = zazi::div().style([](zazi::StyleRefinement& st) {
                st.size.width = st.size.height = geometry::fraction_length(1.0f);
                st.display = zazi::Display::Flex;
                // A column lets the bar keep its 48 pixels while the sidebar's container grows
                // into the remaining height.
                st.flex_direction = zazi::FlexDirection::Column;
              });
              if (with_toggle) {
                root = std::move(root).child(
                    zazi::div()
                        .with_id(zazi::ElementId("Bar"))
                        .on_click([this](const zazi::ClickEvent&, zazi::Window&, zazi::App&) { ++bar_clicks; })
                        .style([](zazi::StyleRefinement& st) { st.size.height = geometry::Length(geometry::Pixels(48)); })
                        .child(zazi::component(sidebar_toggle_button(*animator))));
              }
              return zazi::into_element(std::move(root).child(
                  zazi::div()
                      .style([](zazi::StyleRefinement& st) { st.flex_grow = 1.0f; })
                      .child(sidebar_animator_render(*animator, std::move(s), window, app))));
            },
            sized(800, 200)) {
    w.frame();
  }
  bool side_at(float x) { return near_colour(x, kSideColour); }
  bool main_at(float x) { return near_colour(x, kMainColour); }
  bool near_colour(float x, zazi::Hsla c) {
    auto image = w.control().read_frame();
    // With no image both side_at and main_at are false, so a missing frame fails the expectation
    // instead of passing for the other colour.
    if (!image) return false;
    // The row at y 150 lies inside the 200 pixel height and well below the 48 pixel bar. At scale
    // 1 an image pixel equals a layout pixel, so x needs no conversion.
    const std::uint8_t* p = image->pixel(static_cast<int>(x), 150);
    // The colour passed in only selects the value to expect; the comparison below allows for small
    // rendering differences.
    const zazi::test::Rgb want = c == kSideColour ? zazi::test::kRedRgb : zazi::test::kBlueRgb;
    return zazi::test::near(zazi::test::Rgb{p[0], p[1], p[2]}, want);
  }
  // Drives the animator directly, without the button, so it works when no bar is shown.
  void toggle() {
    w.update([&](zazi::App& app) { sidebar_animator_toggle(app, *animator); });
    w.frame();
  }
  float stored_width() { return w.app.t.read(*width).width.value; }

  // These members must stay above w. The build runs while w is being constructed and fills them,
  // and members are initialised in order of declaration, so below w they would be written before
  // their own initialisation.
  std::optional<zazi::Entity<SidebarWidth>> width;
  std::optional<zazi::Entity<headless::ResizableGroup>> group;
  std::optional<zazi::Entity<SidebarAnimator>> animator;
  zazi::Subscription stored;
  int bar_clicks = 0;
  KitViewWindow w;
};

TEST(KitSidebarWindow, FoldedAtStartUnfoldsIn250msIgnoresAToggleMeanwhileAndFoldsAgain) {
  SidebarWindow t;
  EXPECT_TRUE(t.main_at(5));
  t.toggle();
  // Half of the 250 ms run puts the edge near 150, half of 300, so 140 is sidebar and 160 is main
  // panel.
  t.w.advance(125ms);
  EXPECT_TRUE(t.side_at(140));
  EXPECT_TRUE(t.main_at(160));
  t.toggle();  // still running: ignored
  // 125 + 130 = 255 ms, just past the end of the run, so the edge rests at 300. Had the second
  // toggle been obeyed, the sidebar would be folding instead.
  t.w.advance(130ms);
  t.w.frame();
  EXPECT_TRUE(t.side_at(295));
  EXPECT_TRUE(t.main_at(305));
  // More time shows that the ignored toggle was not merely put off until the run had ended.
  t.w.advance(100ms);
  EXPECT_TRUE(t.side_at(295));  // at rest, expanded
  t.toggle();
  // 260 ms is again just longer than the 250 ms run, so the sidebar is folded and the main panel
  // starts at the left edge.
  t.w.advance(260ms);
  t.w.frame();
  EXPECT_TRUE(t.main_at(5));
}

TEST(KitSidebarWindow, ADragTo420StoresItOnceAndTheNextFoldStartsThere) {
  SidebarWindow t;
  t.toggle();
  t.w.advance(300ms);
  t.w.frame();
  ASSERT_TRUE(t.side_at(295));
  int notified = 0;
  // The returned subscription is kept in a variable so that the observer lasts through the drag.
  auto observed = t.w.update([&](zazi::App& app) { return app.observe(*t.width, [&](zazi::App&) { ++notified; }); });
  // The sidebar is 300 wide, so this presses on the edge between the two panels.
  t.w.press(300, 150);
  // Sent directly because these moves must carry the held left button, which KitViewWindow::move
  // does not pass.
  for (float x : {304.0f, 350.0f, 400.0f, 420.0f}) t.w.send(zazi::test::move_to(x, 150, zazi::MouseButton::Left));
  // The width entity stays untouched during the drag; only the release stores the final 420, with
  // a single notification.
  EXPECT_EQ(notified, 0);
  t.w.release(420, 150);
  EXPECT_FLOAT_EQ(t.stored_width(), 420.0f);
  EXPECT_EQ(notified, 1);
  t.w.frame();
  EXPECT_TRUE(t.side_at(415));
  // Captured after the drag so that the log holds only the fold that follows.
  xlog::testing::LogCapture logs("tovana_ui::xsidebar=debug");
  t.toggle();
  t.w.advance(10ms);
  // The fold runs from the dragged 420 down to 0, not from the initial 300.
  EXPECT_TRUE(logs.contains("started=420, completed=0")) << logs.all();
}

TEST(KitSidebarWindow, TheToggleButtonsClickGoesNoFurther) {
  SidebarWindow t(true);
  // Inside the bar at half its height and over the button at its left end.
  t.w.click(20, 24);
  EXPECT_EQ(t.bar_clicks, 0);
  t.w.advance(300ms);
  t.w.frame();
  // The click was not lost either: it unfolded the sidebar, although the bar did not count it.
  EXPECT_TRUE(t.side_at(295));
  t.w.click(400, 24);  // beside the button: the bar hears it
  EXPECT_EQ(t.bar_clicks, 1);
}

TEST(KitThemeToggleWindow, OnSystemWithADarkWindowAClickStoresLight) {
  // Filled through theme_state_out before the window opens. The build runs while w is still being
  // constructed, so it reads this variable and not a member of w.
  std::optional<zazi::Entity<ThemeState>> state;
  KitViewWindow w(
      [&](zazi::Window&, zazi::App& app) {
        return zazi::component(theme_mode_toggle_button(app, *state));
      },
      [&] {
        KitViewOptions o;
        o.stored_theme_mode = AppThemeMode::System;
        o.appearance = zazi::WindowAppearance::Dark;
        o.theme_state_out = &state;
        return o;
      }());
  w.frame();
  // Two values are in play: app_theme_mode is the stored choice, here System, and theme_mode is
  // what it resolves to, here Dark from the window's appearance.
  EXPECT_EQ(w.app.t.read(*state).theme_mode, ThemeMode::Dark);
  EXPECT_EQ(theme_toggle_icon(w.app.t.read(*state)), tabler_icons::TablerIcon::Moon);
  w.click(12, 12);
  // The click replaces System with an explicit Light, which then holds although the window itself
  // is still dark.
  EXPECT_EQ(w.app.t.read(*state).app_theme_mode, AppThemeMode::Light);
  EXPECT_EQ(w.app.t.read(*state).theme_mode, ThemeMode::Light);
  EXPECT_EQ(theme_toggle_icon(w.app.t.read(*state)), tabler_icons::TablerIcon::Sun);
}

// The light/dark toggle inside a bar that listens for clicks: the toggle's click flips the
// appearance and goes no further; a click beside it reaches the bar.
TEST(KitThemeToggleWindow, TheToggleButtonsClickGoesNoFurther) {
  std::optional<zazi::Entity<ThemeState>> state;
  int bar_clicks = 0;
  KitViewWindow w(
      [&](zazi::Window&, zazi::App& app) {
        return zazi::into_element(
            zazi::div()
                .with_id(zazi::ElementId("Bar"))
                .on_click([&](const zazi::ClickEvent&, zazi::Window&, zazi::App&) { ++bar_clicks; })
                .style([](zazi::StyleRefinement& st) {
                  st.size.width = geometry::fraction_length(1.0f);
                  st.size.height = geometry::Length(geometry::Pixels(48));
                })
                .child(zazi::component(theme_mode_toggle_button(app, *state))));
      },
      [&] {
        KitViewOptions o;
        o.stored_theme_mode = AppThemeMode::Light;
        o.theme_state_out = &state;
        return o;
      }());
  w.frame();
  w.click(12, 12);
  EXPECT_EQ(w.app.t.read(*state).app_theme_mode, AppThemeMode::Dark);
  EXPECT_EQ(bar_clicks, 0);
  w.frame();
  w.click(300, 24);  // beside the button: the bar hears it
  EXPECT_EQ(bar_clicks, 1);
  // Still Dark after the second click, so a click on the bar does not flip the mode.
  EXPECT_EQ(w.app.t.read(*state).app_theme_mode, AppThemeMode::Dark);
}

// ---- rich text ------------------------------------------------------------------------------------

TEST(KitRichTextWindow, UnderShadcnTheViewShowsThePlaceholderWhateverItsText) {
  std::optional<zazi::Entity<RichText>> view;
  xstd::SharedString text("# A large heading");
  // A missing image fails the expectation here, so two empty results cannot pass unnoticed as
  // equal frames.
  auto frame_of = [&](KitViewWindow& w) {
    w.frame();
    auto image = w.control().read_frame();
    EXPECT_TRUE(image);
    return image ? image->pixels : std::vector<std::uint8_t>{};
  };
  KitViewWindow w(
      [&](zazi::Window&, zazi::App& app) {
        if (!view) view = rich_text_new(app, xstd::SharedString());
        // Set again on each build from the captured variable, so changing text and refreshing the
        // window is enough to hand the view new markdown.
        rich_text_set_markdown(app, *view, text);
        return zazi::into_element(*view);
      },
      [] {
        KitViewOptions o = sized(300, 100);
        o.family = ThemeFamily::ShadcnUi;
        return o;
      }());
  const auto heading = frame_of(w);
  text = xstd::SharedString("plain words, other words");
  w.with_window([](zazi::Window& window, zazi::App&) { window.refresh(); });
  // A large heading and a plain line would differ if they were drawn; equal pixels mean that
  // neither text reaches the screen.
  EXPECT_EQ(frame_of(w), heading);
  // Only the drawing is replaced: the view still holds and returns the markdown it was last given.
  EXPECT_EQ(w.app.t.update([&](zazi::App& app) { return rich_text_markdown(*view, app); }).view(),
            "plain words, other words");
}

TEST(KitRichTextWindow, AHostileReplyReadsNothingOutsideTheFilesFolderAndOpensNothingForBadLinks) {
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path files = fs::temp_directory_path() / ("kit_hostile_" + std::to_string(::getpid()));
  fs::create_directories(files);
  std::optional<zazi::Entity<RichText>> view;
  xlog::testing::LogCapture logs("error");
  KitViewWindow w(
      [&](zazi::Window&, zazi::App& app) {
        if (!view) {
          // Image loading is tied to the files folder before the view exists, so the first
          // markdown already meets that limit.
          zazi::set_app_image_loading(app, nullptr, files);
          view = rich_text_new(app, xstd::SharedString());
        }
        rich_text_set_markdown(app, *view,
                               xstd::SharedString("[a](javascript:alert(1))\n\n[b](file:///etc/passwd)\n\n[c](custom://x)\n\n"
                                                  "<img src=\"file:///etc/hostname\" class=\"assistant-content\">\n\n"
                                                  "<img src=\"http://127.0.0.1:9/x.png\" class=\"assistant-content\">"));
        return zazi::into_element(zazi::div().style([](zazi::StyleRefinement& s) { s.size.width = geometry::fraction_length(1.0f); }).child(*view));
      },
      sized(500, 400));
  w.frame();
  w.frame();
  // Neither picture started a load of its own: both are the placeholder in memory.
  const std::string keys = w.update([](zazi::App& app) {
    std::string all;
    // Joins the keys of the loads known to the app, so one search per picture covers them all.
    for (const auto& [key, load] : app.global<zazi::ImageAssets>().state->loads) all += key + "\n";
    return all;
  });
  EXPECT_EQ(keys.find("hostname"), std::string::npos) << keys;
  EXPECT_EQ(keys.find("127.0.0.1"), std::string::npos) << keys;
  // One click near the left end of each link paragraph, at three heights down the page.
  for (float y : {10.0f, 45.0f, 80.0f}) w.click(6, y);
  EXPECT_TRUE(w.app.t.platform().opened_urls().empty());
  EXPECT_TRUE(w.app.t.platform().opened_paths().empty());
  EXPECT_TRUE(logs.messages("ERROR").empty()) << logs.all();  // a missing or refused picture is no error
  std::error_code ec;
  // The overload taking an error code does not throw, so a failed clean-up cannot fail the test.
  fs::remove_all(files, ec);
}

// A reply's code block in a window with its notice toaster: Copy writes the code; when the write
// does not reach the clipboard the window shows one toast "Could not copy to the clipboard".
TEST(KitRichTextWindow, ACodeBlockCopyThatFailsShowsOneToastInTheWindow) {
  // Makes the rendered frame record element ids and bounds, which copy_button searches to find
  // where to click.
  zazi::set_frame_inspection(true);
  std::optional<zazi::Entity<RichText>> reply;
  std::optional<zazi::Entity<KitToaster>> toaster;
  KitViewWindow w(
      [&](zazi::Window&, zazi::App& app) {
        if (!reply) {
          auto manager = syntax::SyntaxManager::create(syntax::github_light_theme());
          if (!manager) xstd::fatal(manager.error());
          // The syntax manager is made a global before the reply, whose fenced code block is in
          // C++.
          app.set_global(std::move(*manager));
          reply = rich_text_new(app, xstd::SharedString("```cpp\nint main() { return 0; }\n```\n"));
          toaster = new_kit_toaster(app);
        }
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                      })
                                      .child(*reply)
                                      .child(zazi::AnyView::from(*toaster).into_element()));
      },
      sized(500, 300));
  w.frame();
  // Done after the first frame because the toaster is created by the first build. Registering it
  // for this window is what gives a failed copy a place to report to.
  w.update([&](zazi::App& app) { kit_set_window_toaster(app, w.handle, *toaster); });
  // Returns the centre of the Copy button. The outer dereference unwraps the result of
  // with_window; the inner optional is empty when no such element was drawn.
  auto copy_button = [&] {
    return *w.with_window([](zazi::Window& window, zazi::App&) -> std::optional<std::pair<float, float>> {
      for (const zazi::InspectedElement& e : window.rendered_frame().inspected_elements) {
        // Compares only the last part of the id, so the elements around the button do not matter.
        if (e.id.empty() || !(e.id.back() == zazi::ElementId("Copy"))) continue;
        return std::pair<float, float>{e.bounds.origin.x.value + e.bounds.size.width.value * 0.5f,
                                       e.bounds.origin.y.value + e.bounds.size.height.value * 0.5f};
      }
      return std::nullopt;
    });
  };
  auto toast_texts = [&] {
    return w.update([&](zazi::App& app) {
      std::vector<std::string> out;
      for (const auto& t : toaster->read(app).toast_entities) out.push_back(t.read(app).themed.read(app).message.str());
      return out;
    });
  };
  const auto at = copy_button();
  ASSERT_TRUE(at) << "the code block's Copy is drawn";
  w.click(at->first, at->second);
  auto written = w.app.t.platform().read_from_clipboard();
  ASSERT_TRUE(written);
  // The copied text is the code alone, without the fences and without the newline before the
  // closing one.
  EXPECT_EQ(written->text(), std::optional<std::string>("int main() { return 0; }"));
  EXPECT_TRUE(toast_texts().empty()) << "a copy that worked says nothing";

  xlog::testing::LogCapture logs("error");
  // From here on clipboard writes fail, so the same click at the same place takes the failing
  // path.
  w.app.t.platform().set_clipboard_writes_fail(true);
  w.click(at->first, at->second);
  w.frame();
  // Comparing the whole list checks the wording and also that there is exactly one toast.
  EXPECT_EQ(toast_texts(), std::vector<std::string>{"Could not copy to the clipboard"});
  // The failure is told to the user in the toast and is not logged as an error as well.
  EXPECT_TRUE(logs.messages("ERROR").empty()) << logs.all();
  w.advance(300ms);  // no timeout: it stays until closed
  EXPECT_EQ(toast_texts().size(), 1u);

  zazi::set_frame_inspection(false);
}

// ---- golden frames --------------------------------------------------------------------------------

struct GoldenCase {
  AppThemeMode mode;
  float scale;
  // Names both the golden frame and the test case: Dark at 2.0 gives "dark_2x", Light at 1.0 gives
  // "light".
  std::string suffix() const {
    return std::string(mode == AppThemeMode::Dark ? "dark" : "light") + (scale == 1.0f ? "" : "_2x");
  }
};

class KitViewsGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(KitViewsGolden, ReplyToastsSidebarAndToggles) {
  const fs::path files = fs::temp_directory_path() / ("kit_views_golden_" + std::to_string(::getpid())) / "files";
  {
    // The inner scope ends the window first and then the page, so both are gone before the folder
    // is removed.
    test::KitViewsPage page(files);
    KitViewWindow w(page.build(), page.window_options(800, 560, GetParam().mode, GetParam().scale));
    // Brings the page into the state to be compared; check_golden then draws one more frame before
    // comparing.
    page.unfold_and_notify(w);
    w.check_golden("kit_views_page_" + GetParam().suffix());
  }
  std::error_code ec;
  // Removes the parent, which is the folder named after the process and holds "files".
  fs::remove_all(files.parent_path(), ec);
}

INSTANTIATE_TEST_SUITE_P(Frames, KitViewsGolden,
                         ::testing::Values(GoldenCase{AppThemeMode::Light, 1.0f}, GoldenCase{AppThemeMode::Light, 2.0f},
                                           GoldenCase{AppThemeMode::Dark, 1.0f}, GoldenCase{AppThemeMode::Dark, 2.0f}),
                         [](const auto& info) { return info.param.suffix(); });

// A menu row's text given as a string that is gone by the time the row is drawn shows as the
// same text given as a literal.
TEST(KitMenuItemWindow, AChildTextFromAStringThatIsGoneDrawsAsTheLiteral) {
  // Draws a menu item's content alone in a small window of its own and returns the pixels, so two
  // items can be compared without sharing any state.
  auto frame_of = [](headless::ContentBuilder content) {
    KitViewWindow w(
        [content](zazi::Window& window, zazi::App& app) {
          zazi::Div row = zazi::div();
          for (zazi::AnyElement& child : (*content)(window, app)) row.children.push_back(std::move(child));
          return zazi::into_element(std::move(row));
        },
        KitViewOptions{.width = 300.0f, .height = 40.0f});
    w.frame();
    auto image = w.control().read_frame();
    EXPECT_TRUE(image.has_value());
    return image ? image->pixels : std::vector<std::uint8_t>{};
  };
  MenuItem from_literal = menu_item_with_children(MenuItem{}, "Rename this conversation");
  MenuItem from_string;
  {
    // Put together at run time, so the text is not a literal. The string is destroyed at the end
    // of this block, before from_string is drawn.
    const std::string label = std::string("Rename this ") + "conversation";
    from_string = menu_item_with_children(MenuItem{}, xstd::SharedString(label));
  }
  const std::vector<std::uint8_t> expected = frame_of(from_literal.content);
  // Without this check, two frames that both failed to draw would compare as equal.
  ASSERT_FALSE(expected.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both pixel buffers, as EXPECT_EQ
  // would.
  EXPECT_TRUE(frame_of(from_string.content) == expected);
}

}  // namespace
}  // namespace tovana_ui
