// The start-up's own decisions: where the first window opens and the code highlighter it builds.
#include <gtest/gtest.h>

#include "tovana_ai_chat/xapp/first_window_bounds.h"
#include "tovana_ai_chat/xapp/new_syntax_manager.h"

namespace tovana_ai_chat {
namespace {

using geometry::Pixels;

// A display with chosen bounds. Each instance reports the same id, so the cases differ only by
// bounds.
class Display final : public zazi::PlatformDisplay {
 public:
  explicit Display(geometry::Bounds<Pixels> b) : bounds_(b) {}
  std::string debug_string() const override { return "Display"; }
  zazi::DisplayId id() const override { return zazi::DisplayId{1}; }
  zazi::DisplayUuid uuid() const override { return {}; }
  geometry::Bounds<Pixels> bounds() const override { return bounds_; }

 private:
  geometry::Bounds<Pixels> bounds_;
};

geometry::Bounds<Pixels> rect(float x, float y, float w, float h) { return {{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}}; }

TEST(FirstWindowBounds, StoredOrCentredOnThePrimaryDisplay) {
  const auto full_hd = std::make_shared<Display>(rect(0, 0, 1920, 1080));
  // Starts at x = 1920, which shows whether centring adds the display's origin.
  const auto right_of_it = std::make_shared<Display>(rect(1920, 0, 1280, 1024));
  AppConfigState none;
  AppConfigState maximized;
  maximized.ai_chat_window_bounds = zazi::WindowBounds::maximized(rect(100, 50, 1000, 700));
  AppConfigState off_screen;
  // Lies outside both displays, yet must come back unchanged rather than be moved into view.
  off_screen.ai_chat_window_bounds = zazi::WindowBounds::windowed(rect(-5000, 9000, 900, 576));
  struct Case {
    const char* name;
    // A reference, so the configurations above must outlive the table.
    const AppConfigState& config;
    std::shared_ptr<zazi::PlatformDisplay> display;
    // Centring takes half the spare room plus the origin: (1920 - 900) / 2 = 510 and (1080 - 576)
    // / 2 = 252; on the second display 1920 + (1280 - 900) / 2 = 2110 and (1024 - 576) / 2 = 224.
    zazi::WindowBounds expected;
  } cases[] = {
      {"centred", none, full_hd, zazi::WindowBounds::windowed(rect(510, 252, 900, 576))},
      {"second display", none, right_of_it, zazi::WindowBounds::windowed(rect(2110, 224, 900, 576))},
      {"no display", none, nullptr, zazi::WindowBounds::windowed(rect(0, 0, 900, 576))},
      {"stored maximized", maximized, full_hd, *maximized.ai_chat_window_bounds},
      {"stored off every display", off_screen, full_hd, *off_screen.ai_chat_window_bounds},
  };
  for (const Case& c : cases) {
    // Names the failing case, since the expectation's line is shared by the whole table.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(first_window_bounds(c.config, c.display), c.expected);
  }
}

TEST(NewSyntaxManager, UsesGithubLightAndAFailedCreationStopsTheProgram) {
  syntax::SyntaxManager manager = new_syntax_manager();
  EXPECT_EQ(manager.theme().name.view(), kStartSyntaxThemeName);
  // The death test runs the call in a child process, so the fatal stop does not end the test
  // binary; the pattern also requires the creation's own error after the prefix.
  EXPECT_DEATH(syntax_manager_or_die(tl::unexpected(std::string("query error, name=rust"))),
               "syntax manager should be created: query error, name=rust");
}

}  // namespace
}  // namespace tovana_ai_chat
