// Keyboard input end to end on a headless window: keystrokes from the platform window reach action
// listeners through the dispatch tree the frame built, and a held prefix times out on the fake
// clock into the key listeners and, as typed text, into the frame's input handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/input/keymap.h"
#include "zazi/window/headless/window_test_support.h"
#include "zazi/window/key_dispatch.h"
#include "zazi/window/window_focus.h"

namespace key_dispatch_window_test {
struct Save : zazi::ActionBase<Save> {};
struct Chord : zazi::ActionBase<Chord> {};
struct Unheard : zazi::ActionBase<Unheard> {};
}  // namespace key_dispatch_window_test
ZAZI_REGISTER_ACTION(key_dispatch_window_test::Save, "key_dispatch_window_test::Save");
ZAZI_REGISTER_ACTION(key_dispatch_window_test::Chord, "key_dispatch_window_test::Chord");
ZAZI_REGISTER_ACTION(key_dispatch_window_test::Unheard, "key_dispatch_window_test::Unheard");

namespace zazi {
namespace {

using namespace std::chrono_literals;
using key_dispatch_window_test::Chord;
using key_dispatch_window_test::Save;
using key_dispatch_window_test::Unheard;

using Log = std::shared_ptr<std::vector<std::string>>;

struct RecordingInput final : PlatformInputHandler {
  Log log;
  std::string owner;
  RecordingInput(Log l, std::string o) : log(std::move(l)), owner(std::move(o)) {}
  std::optional<SelectedTextRange> selected_text_range() override { return std::nullopt; }
  std::optional<Utf16Range> marked_text_range() override { return std::nullopt; }
  std::optional<std::string> text_for_range(Utf16Range, Utf16Range&) override { return std::nullopt; }
  void replace_text_in_range(std::optional<Utf16Range>, std::string_view text) override {
    log->push_back("text " + owner + " " + std::string(text));
  }
  void replace_and_mark_text_in_range(std::optional<Utf16Range>, std::string_view, std::optional<Utf16Range>) override {}
  void unmark_text() override {}
  std::optional<geometry::Bounds<Pixels>> bounds_for_range(Utf16Range) override { return std::nullopt; }
  std::optional<std::size_t> character_index_for_point(geometry::Point<Pixels>) override { return std::nullopt; }
};

// An element with a dispatch node of its own: a key context, an optional focus handle, listeners
// for Save and Chord and a key listener, each logging "<name> <phase> ...".
struct KeyedBox final : ElementObject {
  std::string name;
  std::string context;
  std::optional<FocusHandle> focus;
  Log log;
  std::vector<AnyElement> children;
  bool input_handler = false;
  DispatchNodeId node = 0;
  LayoutId layout_id;

  LayoutId request_layout(Window& window, App& app) override {
    std::vector<LayoutId> ids;
    for (AnyElement& child : children) ids.push_back(child.request_layout(window, app));
    layout_id = window.request_layout(sized_style(100, 50), ids);
    return layout_id;
  }
  void prepaint(Window& window, App& app) override {
    node = window.next_frame_.input.dispatch_tree.push_node();
    if (focus) window_make_focusable(window, focus->id());
    for (AnyElement& child : children) child.prepaint(window, app);
    window.next_frame_.input.dispatch_tree.pop_node();
  }
  void paint(Window& window, App& app) override {
    window.next_frame_.input.dispatch_tree.set_active_node(node);
    window_set_key_context(window, key_context_parse(context));
    Log l = log;
    std::string n = name;
    window_on_key_event(window, std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>(
                                    [l, n](const InputEvent& e, DispatchPhase phase, Window&, App&) {
                                      if (const auto* down = std::get_if<KeyDownEvent>(&e)) {
                                        if (phase == DispatchPhase::Bubble)
                                          l->push_back(n + " key " + keystroke_text(down->keystroke));
                                      }
                                    }));
    for (TypeId type : {type_id<Save>(), type_id<Chord>()}) {
      window_on_action(window, type,
                       std::make_shared<std::function<void(const Action&, DispatchPhase, Window&, App&)>>(
                           [l, n](const Action& a, DispatchPhase phase, Window&, App&) {
                             l->push_back(n + (phase == DispatchPhase::Capture ? " capture " : " bubble ") +
                                          std::string(a.name()));
                           }));
    }
    if (input_handler && focus) window.handle_input(*focus, std::make_unique<RecordingInput>(log, name));
    for (AnyElement& child : children) child.paint(window, app);
  }
};

class KeyDispatchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.t.update([&](App& app) {
      editor_focus = new_focus_handle(app);
      std::vector<KeyBinding> bindings;
      bindings.push_back(key_binding_new("ctrl-s", Save{}, "Editor"));
      bindings.push_back(key_binding_new("ctrl-k ctrl-c", Chord{}));
      bind_keys(app, std::move(bindings));
    });
    handle = t.open([this](Window&, App&) {
      KeyedBox editor;
      editor.name = "editor";
      editor.context = "Editor";
      editor.focus = editor_focus;
      editor.log = log;
      editor.input_handler = true;
      KeyedBox root;
      root.name = "root";
      root.context = "Workspace";
      root.log = log;
      root.children.push_back(AnyElement::make(std::move(editor)));
      return AnyElement::make(std::move(root));
    });
    t.update_window(handle, [&](Window& w, App&) { window_focus(w, editor_focus->id()); });
    t.windows.last().request_frame();
  }
  InputOutcome press(std::string_view keystroke) {
    return t.windows.last().simulate_input(KeyDownEvent{*keystroke_parse(keystroke), false});
  }
  std::vector<std::string> take_log() { return std::exchange(*log, {}); }

  WindowTestApp t;
  AnyWindowHandle handle;
  std::optional<FocusHandle> editor_focus;
  Log log = std::make_shared<std::vector<std::string>>();
  bool stop_in_capture = false;
};

TEST_F(KeyDispatchWindowTest, AKeyPressReachesTheFocusedElementsActionThroughTheDispatchTree) {
  InputOutcome out = press("ctrl-s");
  EXPECT_EQ(take_log(), (std::vector<std::string>{"root capture key_dispatch_window_test::Save",
                                                  "editor capture key_dispatch_window_test::Save",
                                                  "editor bubble key_dispatch_window_test::Save"}));
  EXPECT_FALSE(out.propagate);
  // Without focus the root's path is used, where the Editor binding does not apply.
  t.update_window(handle, [](Window& w, App&) { window_blur(w); });
  t.windows.last().request_frame();
  press("ctrl-s");
  EXPECT_EQ(take_log(), (std::vector<std::string>{"root key ctrl-s"}));
}

TEST_F(KeyDispatchWindowTest, APendingPrefixTimesOutIntoKeyListenersAndTypedText) {
  press("ctrl-k");
  EXPECT_TRUE(take_log().empty());
  t.t.advance_clock(999ms);
  EXPECT_TRUE(take_log().empty());
  t.t.advance_clock(1ms);
  // ctrl-k types nothing; the key listeners run from the leaf up.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"editor key ctrl-k", "root key ctrl-k"}));

  // A prefix whose key types a character: replayed as text when it times out.
  t.t.update([](App& app) {
    std::vector<KeyBinding> b;
    b.push_back(key_binding_new("g g", Chord{}));
    bind_keys(app, std::move(b));
  });
  t.windows.last().request_frame();
  t.windows.last().simulate_input(KeyDownEvent{Keystroke{Modifiers{}, "g", "g"}, false});
  EXPECT_TRUE(take_log().empty());
  t.t.advance_clock(1s);
  EXPECT_EQ(take_log(), (std::vector<std::string>{"editor key g->g", "root key g->g", "text editor g"}));
}

// An application menu about to open takes the keyboard: a held prefix is forgotten, its time-out
// never fires, and the next key starts afresh.
TEST_F(KeyDispatchWindowTest, AnApplicationMenuOpeningDropsTheHeldPrefix) {
  press("ctrl-k");
  ASSERT_TRUE(*t.update_window(handle, [](Window& w, App&) { return window_has_pending_keystrokes(w); }));
  t.t.platform().simulate_will_open_app_menu();
  EXPECT_FALSE(*t.update_window(handle, [](Window& w, App&) { return window_has_pending_keystrokes(w); }));
  t.t.advance_clock(2s);
  EXPECT_TRUE(take_log().empty());
  press("ctrl-c");
  EXPECT_EQ(take_log(), (std::vector<std::string>{"editor key ctrl-c", "root key ctrl-c"}));
}

TEST_F(KeyDispatchWindowTest, ACompletedSequenceFiresAndTheTimeOutThenDoesNothing) {
  press("ctrl-k");
  press("ctrl-c");
  EXPECT_EQ(take_log(), (std::vector<std::string>{"root capture key_dispatch_window_test::Chord",
                                                  "editor capture key_dispatch_window_test::Chord",
                                                  "editor bubble key_dispatch_window_test::Chord"}));
  t.t.advance_clock(2s);
  EXPECT_TRUE(take_log().empty());
}

const std::vector<std::string> kSaveAtEditor{"root capture key_dispatch_window_test::Save",
                                             "editor capture key_dispatch_window_test::Save",
                                             "editor bubble key_dispatch_window_test::Save"};

// A listener may dispatch an action on its window: it runs after the listener's update, from the
// element that was focused when it was asked for.
TEST_F(KeyDispatchWindowTest, AWindowDispatchRunsAfterTheUpdateFromTheFocusCapturedThen) {
  t.update_window(handle, [&](Window& w, App& app) {
    window_dispatch_action(w, Save{}, app);
    EXPECT_TRUE(log->empty()) << "not inside the caller's update";
    window_blur(w);
  });
  EXPECT_EQ(take_log(), kSaveAtEditor);
  // Asked for while nothing is focused: from the root.
  t.update_window(handle, [&](Window& w, App& app) { window_dispatch_action(w, Save{}, app); });
  EXPECT_EQ(take_log(), (std::vector<std::string>{"root capture key_dispatch_window_test::Save",
                                                  "root bubble key_dispatch_window_test::Save"}));
}

TEST_F(KeyDispatchWindowTest, AMenuActionGoesToGlobalListenersElseToTheActiveWindow) {
  TestPlatform& platform = t.t.platform();
  auto dispatch = [&](const Action& action) { t.t.update([&](App& app) { app.dispatch_action(action); }); };
  // No active window of this App: dropped.
  dispatch(Save{});
  EXPECT_TRUE(take_log().empty());
  platform.set_active_window(t.windows.last().raw_handle);
  dispatch(Save{});
  EXPECT_EQ(take_log(), kSaveAtEditor);
  platform.set_active_window(99);  // not one of ours
  dispatch(Save{});
  EXPECT_TRUE(take_log().empty());

  // Global listeners take it first; the first stopping it in the capture phase keeps the second
  // and the bubble phase out, and the window too.
  platform.set_active_window(t.windows.last().raw_handle);
  t.t.update([&](App& app) {
    app.on_action<Save>([this](const Save&, DispatchPhase phase, App& a) {
      log->push_back(std::string("global1 ") + (phase == DispatchPhase::Capture ? "capture" : "bubble"));
      if (phase == DispatchPhase::Capture && stop_in_capture) a.stop_propagation();
    });
    app.on_action<Save>([this](const Save&, DispatchPhase phase, App&) {
      log->push_back(std::string("global2 ") + (phase == DispatchPhase::Capture ? "capture" : "bubble"));
    });
  });
  dispatch(Save{});
  EXPECT_EQ(take_log(), (std::vector<std::string>{"global1 capture", "global2 capture", "global2 bubble",
                                                  "global1 bubble"}));
  stop_in_capture = true;
  dispatch(Save{});
  EXPECT_EQ(take_log(), std::vector<std::string>{"global1 capture"});
}

TEST_F(KeyDispatchWindowTest, AMenuCommandIsAvailableOnTheFocusedPathOrWithAGlobalListener) {
  TestPlatform& platform = t.t.platform();
  auto available = [&](const Action& action) {
    return t.t.update([&](App& app) { return app.is_action_available(action); });
  };
  EXPECT_FALSE(available(Save{})) << "no active window, no global listener";
  platform.set_active_window(t.windows.last().raw_handle);
  EXPECT_TRUE(available(Save{}));
  EXPECT_FALSE(available(Unheard{}));
  t.t.update([](App& app) { app.on_action<Unheard>([](const Unheard&, DispatchPhase, App&) {}); });
  EXPECT_TRUE(available(Unheard{}));
  platform.set_active_window(std::nullopt);
  EXPECT_TRUE(available(Unheard{}));
  EXPECT_FALSE(available(Save{}));
}

// Only a focused element's handler is registered; of several, the platform gets the last.
TEST_F(KeyDispatchWindowTest, InputHandlersRegisterOnlyForTheFocusedHandle) {
  t.update_window(handle, [&](Window& w, App& app) {
    FocusHandle other = new_focus_handle(app);
    w.next_frame_.input_handlers.clear();
    w.handle_input(*editor_focus, std::make_unique<RecordingInput>(log, "first"));
    w.handle_input(other, std::make_unique<RecordingInput>(log, "unfocused"));
    w.handle_input(*editor_focus, std::make_unique<RecordingInput>(log, "last"));
    ASSERT_EQ(w.next_frame_.input_handlers.size(), 2u);
    w.next_frame_.input_handlers.back()->replace_text_in_range(std::nullopt, "x");
    w.next_frame_.input_handlers.clear();
  });
  EXPECT_EQ(take_log(), std::vector<std::string>{"text last x"});
  // Drawn without focus, the editor registers nothing: a timed-out prefix types nowhere.
  t.update_window(handle, [](Window& w, App&) { window_blur(w); });
  t.windows.last().request_frame();
  EXPECT_EQ(t.windows.last().input_handler, nullptr);
}

// The focused element's last handle goes: the next flush blurs the window and refreshes it, and
// the next frame announces the lost focus.
TEST_F(KeyDispatchWindowTest, DroppingTheFocusedElementsLastHandleBlursTheWindow) {
  auto events = std::make_shared<std::vector<std::string>>();
  t.update_window(handle, [&](Window& w, App& app) {
    window_observe_focus(w, app, [events](const WindowFocusEvent& e, Window&, App&) {
      events->push_back(std::to_string(e.previous_focus_path.size()) + "->" +
                        std::to_string(e.current_focus_path.size()));
      return true;
    }).detach();
    window_on_focus_lost(w, app, [events](Window&, App&) {
      events->push_back("lost");
      return true;
    }).detach();
  });
  FocusId id = editor_focus->id();
  editor_focus.reset();  // the render closure held the last copy
  t.t.update([](App&) {});
  t.update_window(handle, [&](Window& w, App&) {
    EXPECT_FALSE(window_is_focused(w, id));
    EXPECT_TRUE(w.dirty());
  });
  t.windows.last().request_frame();
  EXPECT_EQ(*events, (std::vector<std::string>{"lost", "1->0"}));
  press("ctrl-s");
  EXPECT_EQ(take_log(), std::vector<std::string>{"root key ctrl-s"});
}

}  // namespace
}  // namespace zazi
