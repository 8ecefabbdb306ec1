// View listeners of the window-only and focus-change shapes: they run the view's handler inside an
// update of the view, only for the change they watch, and leave their set once the view is gone.
#include "zazi/elements/view_listener.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "zazi/elements/div.h"
#include "zazi/elements/headless_test_window.h"
#include "zazi/window/window_focus.h"

namespace zazi {
namespace {

// The log is shared with the test, so it can still be read after the view is released.
struct Watcher {
  std::shared_ptr<std::vector<std::string>> log;
  AnyElement render(Window&, Context<Watcher>&) { return into_element(div()); }
};

}  // namespace
}  // namespace zazi

// Stands at global scope, which is why the namespaces are closed and reopened around it;
// zazi::Watcher still finds the type inside the unnamed namespace.
XSTD_TYPE_NAME(zazi::Watcher, "zazi::elements::view_listener_test::Watcher");

namespace zazi {
namespace {

using test::HeadlessElementWindow;

// Registers a focus, a blur and an activation listener on one view, walks through the changes step
// by step, then releases the view and counts the calls that still arrive.
TEST(ViewListener, FocusBlurAndActivationRunTheHandlerAndLeaveOnceTheViewIsGone) {
  std::optional<FocusHandle> a, b;
  HeadlessElementWindow w([&](Window&, App& app) {
    // The handles are made on the first render and reused afterwards; new ones on each frame would
    // have ids the listeners do not watch.
    if (!a) a = new_focus_handle(app), b = new_focus_handle(app);
    return into_element(div().child(div().track_focus(*a)).child(div().track_focus(*b)));
  });
  auto log = std::make_shared<std::vector<std::string>>();
  auto calls = std::make_shared<int>(0);
  // This is the strong handle the test keeps, so resetting it later is what lets the view go.
  std::optional<Entity<Watcher>> watcher = w.app.t.update(
      [&](App& app) { return app.new_entity<Watcher>([&](Context<Watcher>&) { return Watcher{log}; }); });
  w.with_window([&](Window& win, App& app) {
    // Counts each call before passing it on, so calls show even when the handler stays silent. The
    // activation listener is not wrapped and does not count.
    auto counted = [calls](auto f) {
      return [calls, f](const WindowFocusEvent& e, Window& w, App& app) {
        ++*calls;
        return f(e, w, app);
      };
    };
    WeakEntity<Watcher> weak = watcher->downgrade();
    window_observe_focus(win, app, counted(weak_focus_listener(weak, a->id(), [](Watcher& v, Window&, Context<Watcher>&) {
                           v.log->push_back("focus");
                         }))).detach();
    window_observe_focus(win, app, counted(weak_blur_listener(weak, a->id(), [](Watcher& v, Window&, Context<Watcher>&) {
                           v.log->push_back("blur");
                         }))).detach();
    win.observe_activation(weak_window_listener(weak, [](Watcher& v, Window& w, Context<Watcher>&) {
      v.log->push_back(w.is_active() ? "active" : "inactive");
    })).detach();
  });
  // An empty handle means nothing is focused. A frame follows each change before the caller looks
  // at the log.
  auto focus = [&](const std::optional<FocusHandle>& h) {
    w.with_window([&](Window& win, App&) {
      if (h) window_focus(win, h->id());
      else window_blur(win);
    });
    w.frame();
  };
  struct Step {
    const char* name;
    std::function<void()> act;
    std::vector<std::string> logged;
  } steps[] = {
      {"a gains the focus", [&] { focus(a); }, {"focus"}},
      {"a loses it to b", [&] { focus(b); }, {"blur"}},
      {"b to nothing: not a's change", [&] { focus(std::nullopt); }, {}},
      {"back to a", [&] { focus(a); }, {"focus"}},
      {"a to nothing: lost", [&] { focus(std::nullopt); }, {"blur"}},
      {"the window goes inactive", [&] { w.control().simulate_active(false), w.frame(); }, {"inactive"}},
  };
  for (const Step& s : steps) {
    // Cleared for each step, so an empty expectation, as when b loses the focus, proves that no
    // handler ran.
    log->clear();
    s.act();
    EXPECT_EQ(*log, s.logged) << s.name;
  }
  // Released: the next change finds the view gone and the listeners leave their sets.
  watcher.reset();
  w.app.t.update([](App&) {});
  log->clear();
  const int before = *calls;
  focus(a);
  // Both focus listeners hear any focus change, whichever id they watch, hence two more calls.
  // Each finds the view gone and answers false, which takes it out of the set.
  EXPECT_EQ(*calls, before + 2) << "each answered false once";
  focus(b);
  EXPECT_EQ(*calls, before + 2) << "and is no longer called";
  // Activation is switched both ways because its handler would log either state.
  w.control().simulate_active(true);
  w.control().simulate_active(false);
  EXPECT_TRUE(log->empty());
}

}  // namespace
}  // namespace zazi
