// Files dragged onto a real X11 window by another program: through XDND, the platform, the
// window's drag and the drop listener of an element.
#include <gmock/gmock.h>

#include "x11_pump.h"
#include "xdnd_source.h"
#include "zazi/app/app.h"
#include "zazi/elements/div.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/drag.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/window_layer.h"

namespace x11test {
namespace {

using namespace zazi;

TEST(X11FileDrop, FilesFromAnotherProgramReachAnElementsDropListenerAndTheSourceHearsTheyWereTaken) {
  std::shared_ptr<Platform> platform = make_x11_platform();
  if (!platform) GTEST_SKIP() << "no X display (run under scripts/with-services)";
  std::shared_ptr<AppCell> cell = App::create(platform);
  std::vector<std::string> dropped;
  std::optional<Entity<TestView>> view;
  auto update = [&](auto&& f) { return app_update(*cell, f); };
  update([](App& app) { install_window_layer(app, std::make_shared<TextSystem>(test_text_system())); });
  AnyWindowHandle handle = update([&](App& app) {
    auto builder = WindowBuilder::for_root<TestView>([&](Window&, App& app) {
      view = app.new_entity<TestView>([&](Context<TestView>&) {
        return TestView{[&](Window&, App&) {
          // A 100x100 target at (100, 0) of a 300x200 window.
          return into_element(div()
                                  .style([](StyleRefinement& s) {
                                    s.display = zazi::Display::Flex;
                                    s.size.width = geometry::Length(Pixels(300));
                                    s.size.height = geometry::Length(Pixels(200));
                                  })
                                  .child(div().style([](StyleRefinement& s) { s.size.width = geometry::Length(Pixels(100)); }))
                                  .child(div()
                                             .style([](StyleRefinement& s) {
                                               s.size.width = geometry::Length(Pixels(100));
                                               s.size.height = geometry::Length(Pixels(100));
                                               s.background = Fill(Hsla{0.3f, 0.5f, 0.5f, 1.0f});
                                             })
                                             .on_drop<ExternalPaths>([&](const ExternalPaths& p, Window&, App&) {
                                               for (const auto& path : p.paths) dropped.push_back(path.string());
                                             })));
        }};
      });
      return AnyView::from(*view);
    });
    builder.window_bounds = WindowBounds::windowed({{Pixels(20), Pixels(20)}, {Pixels(300), Pixels(200)}});
    auto opened = open_window(app, std::move(builder));
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().debug_text());
    return *opened;
  });
  auto in_window = [&](auto&& f) { return update([&](App& app) { return *update_window(app, handle, f); }); };
  auto raw = in_window([](Window& w, App&) { return w.platform_window().raw_handle(); });
  ASSERT_TRUE(pump_until(*platform, [&] { return !in_window([](Window& w, App&) { return w.needs_present(); }); }));
  auto dragging = [&] { return update([](App& app) { return has_active_drag(app); }); };
  {
    XdndSource source("file:///tmp/report%20one.pdf\r\nhttps://example.com/skipped\r\nfile:///home/u/b.png\r\n");
    source.enter(raw);
    source.position(raw, 20, 20);  // over the window, off the target
    ASSERT_TRUE(pump_until(*platform, [&] { return source.status_accepted().has_value(); }));
    EXPECT_EQ(source.status_accepted(), true);
    ASSERT_TRUE(dragging());
    source.position(raw, 150, 50);
    pump_until(*platform, [] { return false; }, std::chrono::milliseconds(50));
    source.drop(raw);
    ASSERT_TRUE(pump_until(*platform, [&] { return source.finished_accepted().has_value(); }));
    EXPECT_EQ(source.finished_accepted(), true);
  }
  EXPECT_FALSE(dragging());
  EXPECT_THAT(dropped, ::testing::ElementsAre("/tmp/report one.pdf", "/home/u/b.png"));
  update([](App& app) { app.shutdown(); });
  view.reset();
  cell.reset();
  pump_until(*platform, [] { return false; }, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace x11test
