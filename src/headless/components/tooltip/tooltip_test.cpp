// Tooltips: a new text replaces the content, and the view draws the global frame around it.
#include <gmock/gmock.h>

#include <memory>

#include "headless/components/tooltip/tooltip.h"
#include "headless/components/tooltip/tooltip_elements.h"
#include "zazi/elements/headless_test_window.h"

namespace headless {
namespace {

using zazi::test::HeadlessElementWindow;

TEST(Tooltip, ASecondTextReplacesTheFirstAndReleasesIt) {
  zazi::TestApp t;
  auto tooltip = t.update([](zazi::App& app) { return new_tooltip_view(app); });
  EXPECT_FALSE(t.read(tooltip, [](const Tooltip& tip) { return tip.content != nullptr; }));
  t.update([&](zazi::App& app) { set_tooltip_text(app, tooltip, xstd::SharedString("Close")); });
  // A weak pointer watches the first builder without keeping it alive, so it expires as soon as
  // the tooltip lets go of its own handle.
  std::weak_ptr<const ContentBuilder::element_type> first = t.read(tooltip, [](const Tooltip& tip) { return tip.content; });
  t.update([&](zazi::App& app) { set_tooltip_text(app, tooltip, xstd::SharedString("Copy")); });
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(t.read(tooltip, [](const Tooltip& tip) { return tip.content != nullptr; }));
}

TEST(Tooltip, TheViewDrawsTheGlobalFrameWithTheContentInside) {
  // The renderer below captures this counter by reference, so it is declared before the window
  // that draws with it.
  int frames = 0;
  HeadlessElementWindow w(
      [&](zazi::Window&, zazi::App& app) {
        // This root builder can run for more than one frame. The global is installed on the first
        // run and kept afterwards, while a new tooltip is made on each run.
        if (!app.has_global<TooltipElements>()) {
          TooltipElements elements;
          elements.set_render(std::make_shared<const std::function<zazi::Div(zazi::Window&, zazi::App&)>>(
              [&](zazi::Window&, zazi::App&) {
                ++frames;
                return zazi::div().style([](zazi::StyleRefinement& s) {
                  zazi::test::box(s, 40, 20, zazi::test::kRed);
                  // The text refinement is optional, so it has to exist before the font family can
                  // be set on it.
                  s.text.emplace();
                  s.text->font_family = xstd::SharedString("IBM Plex Sans");
                });
              }));
          app.set_global(std::move(elements));
        }
        return text_tooltip(app, xstd::SharedString("tip")).into_element();
      },
      100, 40);
  EXPECT_GE(frames, 1);
  // The frame is 40 by 20 px, so this point lies just inside its far corner.
  EXPECT_TRUE(zazi::test::near(w.rgb_at(38, 18), zazi::test::kRedRgb)) << w.rgb_at(38, 18);
  // Each letter of "tip" is drawn as one monochrome sprite, hence three.
  const std::size_t glyphs = *w.with_window(
      [](zazi::Window& window, zazi::App&) { return window.rendered_frame().scene.monochrome_sprites().size(); });
  EXPECT_EQ(glyphs, 3u) << "the text lies in the frame";
}

}  // namespace
}  // namespace headless
