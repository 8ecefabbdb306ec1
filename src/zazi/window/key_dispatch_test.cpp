/*
 * Drives the window's key dispatch on a hand-built frame, without layout or drawing. The fixture
 * makes a three-node dispatch tree whose listeners write to a shared log; tests add bindings and
 * action listeners, send events through window_dispatch_event, and compare the log, the returned
 * outcome and the pending input. Subscriptions become active at an effect flush, so tests that
 * observe or intercept call flush_effects before the first key. Focus and tab order are tested on
 * the same record, and keyboard clicks by calling their listener directly.
 */
#include "zazi/window/key_dispatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zazi/app/app.h"
#include "zazi/input/keymap.h"
#include "zazi/platform/test/test_platform.h"
#include "zazi/window/window_focus.h"
#include "zazi/window/window_internal.h"

namespace key_dispatch_test {
// The actions carry no data: dispatch tells them apart by type, and the log by the name each
// listener was given.
struct Save : zazi::ActionBase<Save> {};
struct Chord : zazi::ActionBase<Chord> {};
struct Lone : zazi::ActionBase<Lone> {};
}  // namespace key_dispatch_test
// The observer test expects this same string back from the action's name().
ZAZI_REGISTER_ACTION(key_dispatch_test::Save, "key_dispatch_test::Save");
ZAZI_REGISTER_ACTION(key_dispatch_test::Chord, "key_dispatch_test::Chord");
ZAZI_REGISTER_ACTION(key_dispatch_test::Lone, "key_dispatch_test::Lone");

namespace zazi {
namespace {

using key_dispatch_test::Chord;
using key_dispatch_test::Lone;
using key_dispatch_test::Save;

const char* phase_name(DispatchPhase p) { return p == DispatchPhase::Capture ? "capture" : "bubble"; }

// A window record with a rendered frame of three nodes, root > editor > input, the input focused:
//   0 [Workspace]   1 [Editor]   2 [TextInput] (focusable)
// Listeners append what they see to `log`.
class KeyDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cell = App::create(std::make_shared<TestPlatform>());
    // The first call to a() borrows the App, so the cell must exist before this line.
    focused = new_focus_handle(a());
    DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
    // bind() adds to this same keymap, so bindings made later in a test are seen by the tree.
    tree.set_keymap(app_keymap(a()));
    const char* contexts[] = {"Workspace", "Editor", "TextInput"};
    for (int i = 0; i < 3; ++i) {
      // No node is popped inside the loop, so each one becomes the child of the one before: 0 is
      // the root and 2 the leaf.
      tree.push_node();
      tree.set_key_context(key_context_parse(contexts[i]));
      tree.on_key_event(key_logger(i));
    }
    // Must come while node 2 is still the active node, before the pops, or the focus id would land
    // on another node.
    tree.make_focusable(focused->id());
    tree.pop_node();
    tree.pop_node();
    tree.pop_node();
    // Two records of the focus: the window's own, which dispatch follows, and the rendered
    // frame's, which the focus snapshot reads.
    window.input_.focus = focused->id();
    window.rendered_frame_.input.focus = focused->id();
    window.rendered_frame_.window_active = true;
    shown();
  }
  // The hand-built frame stands for the one the window shows: nothing waits to be drawn (a dirty
  // window would draw before dispatching, and this record has no root view to draw).
  void shown() { window.invalidator_->borrow_mut()->dirty = false; }
  // The App's cell stays borrowed by the fixture for the whole test.
  App& a() {
    // Borrowed once and then reused, since a second mutable borrow of the cell would clash with
    // the first.
    if (!borrow) borrow.emplace(cell->borrow_mut());
    return **borrow;
  }

  // Writes lines such as "key0 capture down ctrl-k"; key-ups and modifier changes have no
  // keystroke at the end, as in "key2 bubble mods". With stop_in_capture the line is logged first
  // and propagation stopped after, so the stopping listener shows up in the log.
  KeyListener key_logger(int node, bool stop_in_capture = false) {
    return std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>(
        [this, node, stop_in_capture](const InputEvent& e, DispatchPhase phase, Window& w, App&) {
          std::string kind = std::holds_alternative<KeyDownEvent>(e) ? "down" : std::holds_alternative<KeyUpEvent>(e) ? "up" : "mods";
          std::string key;
          if (auto* d = std::get_if<KeyDownEvent>(&e)) key = " " + keystroke_text(d->keystroke);
          log.push_back("key" + std::to_string(node) + " " + phase_name(phase) + " " + kind + key);
          if (stop_in_capture && phase == DispatchPhase::Capture) w.stop_propagation();
        });
  }
  // Puts the listener straight into the rendered tree. pass_on matters in the bubble phase, where
  // dispatch turns the flag off before the call; during capture it is on already.
  void on_action(DispatchNodeId node, TypeId type, std::string name, bool pass_on = false) {
    window.rendered_frame_.input.dispatch_tree.node_mut(node).action_listeners.push_back(
        {type, std::make_shared<std::function<void(const Action&, DispatchPhase, Window&, App&)>>(
                   [this, node, name, pass_on](const Action&, DispatchPhase phase, Window& w, App&) {
                     log.push_back(name + std::to_string(node) + " " + phase_name(phase));
                     if (pass_on) w.propagate_ = true;
                   })});
  }
  void bind(std::string_view keys, std::unique_ptr<Action> action, std::optional<std::string_view> context = {}) {
    std::vector<KeyBinding> b;
    b.push_back(key_binding_new(keys, std::move(action), context));
    app_keymap(a())->borrow_mut()->add_bindings(std::move(b));
  }
  // Goes through the window's general event entry, so flags are reset as for real input. The text
  // must parse, as the result is dereferenced unchecked.
  InputOutcome press(std::string_view keystroke) {
    return window_dispatch_event(window, KeyDownEvent{*keystroke_parse(keystroke), false}, a());
  }
  // Empties the log as it returns it, so each expectation covers just the events since the last
  // call.
  std::vector<std::string> take_log() { return std::exchange(log, {}); }

  // Members are destroyed in reverse order: the window and the focus handle go while the App is
  // still borrowed, then the borrow ends, and the cell goes last.
  std::shared_ptr<AppCell> cell;
  std::optional<xstd::RefMut<App>> borrow;
  std::optional<FocusHandle> focused;
  Window window;
  std::vector<std::string> log;
};

TEST_F(KeyDispatchTest, ABoundKeystrokeReachesItsActionThroughCaptureAndBubble) {
  // The context names the middle node while the focus is on the leaf below it. The binding still
  // applies, and its action travels the whole path from the root.
  bind("ctrl-s", std::make_unique<Save>(), "Editor");
  on_action(0, type_id<Save>(), "save");
  on_action(1, type_id<Save>(), "save");
  on_action(2, type_id<Chord>(), "chord");  // another action type is not called
  InputOutcome out = press("ctrl-s");
  // The editor's bubble listener takes it: the root's bubble listener and the key listeners stay out.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"save0 capture", "save1 capture", "save1 bubble"}));
  // A handled keystroke reports no propagation, which keeps the platform from typing it.
  EXPECT_FALSE(out.propagate);
}

TEST_F(KeyDispatchTest, ABubbleListenerThatPassesItOnLetsTheNextOneTakeIt) {
  bind("ctrl-s", std::make_unique<Save>());
  on_action(2, type_id<Save>(), "save", /*pass_on=*/true);
  on_action(0, type_id<Save>(), "save");
  press("ctrl-s");
  // Node 0 appears twice: first on the way down, then at the end, because node 2 turned
  // propagation back on after its bubble call.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"save0 capture", "save2 capture", "save2 bubble", "save0 bubble"}));
}

TEST_F(KeyDispatchTest, ABindingNobodyTakesFallsToTheNextBindingThenToKeyListeners) {
  bind("ctrl-s", std::make_unique<Chord>(), "Workspace");
  bind("ctrl-s", std::make_unique<Save>(), "TextInput");  // deeper: tried first
  on_action(1, type_id<Chord>(), "chord");
  press("ctrl-s");
  // Save is dispatched first but has no listener, so it leaves no trace; Chord then runs and is
  // taken at node 1.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"chord1 capture", "chord1 bubble"}));
  // Neither taken: the key listeners run, capture from the root then bubble from the leaf.
  InputOutcome out = press("x");
  EXPECT_EQ(take_log(), (std::vector<std::string>{"key0 capture down x", "key1 capture down x", "key2 capture down x",
                                                  "key2 bubble down x", "key1 bubble down x", "key0 bubble down x"}));
  EXPECT_TRUE(out.propagate);
}

TEST_F(KeyDispatchTest, ACaptureListenerThatStopsPropagationEndsTheWholeDispatch) {
  DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  // The stopping logger goes in front of node 1's own one, so a stop must silence the same node's
  // later listeners as well as the nodes below.
  tree.node_mut(1).key_listeners.insert(tree.node_mut(1).key_listeners.begin(), key_logger(9, true));
  int modifier_calls = 0, observed = 0;
  tree.node_mut(2).modifiers_changed_listeners.push_back(
      std::make_shared<std::function<void(const ModifiersChangedEvent&, Window&, App&)>>(
          [&](const ModifiersChangedEvent&, Window&, App&) { ++modifier_calls; }));
  auto sub = window_observe_keystrokes(window, a(), [&](const KeystrokeEvent&, Window&, App&) {
    ++observed;
    return true;
  });
  a().flush_effects();
  press("x");
  // Neither key1 nor key2 appears, and there is no bubble phase.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"key0 capture down x", "key9 capture down x"}));
  // The logger stops this event too, so node 2's modifiers listener must stay uncalled.
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{.control = true}, false}, a());
  EXPECT_EQ(modifier_calls, 0);
  EXPECT_EQ(observed, 0);
}

TEST_F(KeyDispatchTest, ObserversSeeTheActionThatHandledAKeystroke) {
  bind("ctrl-s", std::make_unique<Save>(), "Editor");
  on_action(1, type_id<Save>(), "save");
  std::vector<std::string> seen;
  // The subscription is kept in a local so that it lasts for the test; returning true keeps the
  // observer in the set.
  auto sub = window_observe_keystrokes(window, a(), [&](const KeystrokeEvent& e, Window&, App&) {
    seen.push_back(keystroke_text(e.keystroke) + " " + (e.action ? std::string(e.action->name()) : "none") + " " +
                   std::to_string(e.context_stack.size()));
    return true;
  });
  a().flush_effects();
  press("ctrl-s");
  press("q");
  // 3 is the size of the context stack: one context for each node from the root to the input. "q"
  // has no binding, so its action is null.
  EXPECT_EQ(seen, (std::vector<std::string>{"ctrl-s key_dispatch_test::Save 3", "q none 3"}));
}

TEST_F(KeyDispatchTest, AnInterceptorThatStopsTheKeystrokeKeepsItFromTheKeymap) {
  bind("ctrl-s", std::make_unique<Save>());
  on_action(2, type_id<Save>(), "save");
  auto sub = window_intercept_keystrokes(window, a(), [&](const KeystrokeEvent& e, Window&, App& app) {
    log.push_back("intercepted " + keystroke_text(e.keystroke) + " in " + std::to_string(e.context_stack.size()));
    // This turns off the App's flag. The window's own flag stays on, which is why the key
    // listeners still run afterwards.
    app.stop_propagation();
    return true;
  });
  a().flush_effects();
  press("ctrl-s");
  std::vector<std::string> got = take_log();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got[0], "intercepted ctrl-s in 3");
  EXPECT_EQ(std::count(got.begin(), got.end(), "save2 bubble"), 0);
  // One line from the interceptor plus three nodes in two phases: 1 + 6 = 7.
  EXPECT_EQ(got.size(), 7u);  // the key listeners still see it
}

TEST_F(KeyDispatchTest, APendingPrefixHoldsTheKeystrokeUntilTheSequenceCompletesOrBreaks) {
  bind("ctrl-k ctrl-c", std::make_unique<Chord>());
  on_action(0, type_id<Chord>(), "chord");
  int changes = 0;
  auto sub = window_observe_pending_input(window, a(), [&](Window&, App&) {
    ++changes;
    return true;
  });
  a().flush_effects();
  InputOutcome held = press("ctrl-k");
  // While a keystroke is held, not even the key listeners hear of it.
  EXPECT_TRUE(take_log().empty());
  EXPECT_TRUE(window_has_pending_keystrokes(window));
  // The focus is stored with the held keystroke, so a later keystroke can tell whether it was
  // typed at the same element.
  EXPECT_EQ(window.input_.pending_input->focus, focused->id());
  EXPECT_TRUE(window.input_.pending_input->timer.has_value());
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(held.propagate) << "a held keystroke is consumed: the platform must not type it";
  EXPECT_FALSE(press("ctrl-c").propagate);
  // Only the chord shows: completing the sequence does not replay ctrl-k.
  EXPECT_EQ(take_log(), (std::vector<std::string>{"chord0 capture", "chord0 bubble"}));
  EXPECT_FALSE(window_has_pending_keystrokes(window));

  // Broken by another key: the held one is replayed first to the key listeners, then the new one.
  EXPECT_FALSE(press("ctrl-k").propagate);
  EXPECT_TRUE(press("a").propagate) << "the breaking key is typed once, on its own";
  std::vector<std::string> got = take_log();
  // Two keystrokes, each passing three nodes in two phases: 2 * 6 = 12. Entries 0 to 5 belong to
  // the replayed ctrl-k and 6 to 11 to "a".
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0], "key0 capture down ctrl-k");
  EXPECT_EQ(got[5], "key0 bubble down ctrl-k");
  EXPECT_EQ(got[6], "key0 capture down a");
  EXPECT_FALSE(window_has_pending_keystrokes(window));
}

// What the platform is told of each keystroke decides whether it types the key's text: a held
// or handled keystroke is not typed, every other one is, once.
TEST_F(KeyDispatchTest, TheOutcomeOfEachKeystrokeSaysWhetherItIsTyped) {
  bind("ctrl-k ctrl-c", std::make_unique<Chord>());
  bind("ctrl-s", std::make_unique<Save>());
  on_action(0, type_id<Chord>(), "chord");
  on_action(0, type_id<Save>(), "save");
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> keys;  // keystroke, expected propagate
  } cases[] = {
      {"a completed sequence, then a letter", {{"ctrl-k", false}, {"ctrl-c", false}, {"a", true}}},
      {"a sequence broken by a letter", {{"ctrl-k", false}, {"a", true}, {"b", true}}},
      {"a handled binding, then a letter", {{"ctrl-s", false}, {"a", true}}},
      {"a sequence broken by a binding", {{"ctrl-k", false}, {"ctrl-s", false}, {"a", true}}},
  };
  // The cases share one window, so each must end with nothing held, and the log is emptied before
  // the next one starts.
  for (const Case& c : cases) {
    for (const auto& [key, propagate] : c.keys) EXPECT_EQ(press(key).propagate, propagate) << c.name << ": " << key;
    EXPECT_FALSE(window_has_pending_keystrokes(window)) << c.name;
    take_log();
  }
}

// A prefix bound on its own too: the key that breaks the sequence replays the prefix's action
// once, and is then dispatched (and typed) once on its own, whatever the replay did with the
// propagation.
TEST_F(KeyDispatchTest, APrefixBoundOnItsOwnRunsOnceWhenTheSequenceBreaks) {
  // ctrl-k alone matches Lone, but it is also the start of a longer binding, so it is held first
  // and its own action waits for the outcome.
  bind("ctrl-k", std::make_unique<Lone>());
  bind("ctrl-k ctrl-c", std::make_unique<Chord>());
  bind("ctrl-s", std::make_unique<Save>());
  on_action(0, type_id<Lone>(), "lone");
  on_action(0, type_id<Chord>(), "chord");
  on_action(0, type_id<Save>(), "save");
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, bool>> keys;  // keystroke, expected propagate
    std::vector<std::string> log;
  } cases[] = {
      {"broken by a letter",
       {{"ctrl-k", false}, {"a", true}},
       {"lone0 capture", "lone0 bubble", "key0 capture down a", "key1 capture down a", "key2 capture down a",
        "key2 bubble down a", "key1 bubble down a", "key0 bubble down a"}},
      {"completed", {{"ctrl-k", false}, {"ctrl-c", false}}, {"chord0 capture", "chord0 bubble"}},
      {"broken by a binding",
       {{"ctrl-k", false}, {"ctrl-s", false}},
       {"lone0 capture", "lone0 bubble", "save0 capture", "save0 bubble"}},
  };
  // In the broken cases ctrl-k shows up as Lone and never as a key line, since the replayed
  // binding takes it. In the completed case Lone does not run at all.
  for (const Case& c : cases) {
    for (const auto& [key, propagate] : c.keys) EXPECT_EQ(press(key).propagate, propagate) << c.name << ": " << key;
    EXPECT_EQ(take_log(), c.log) << c.name;
    EXPECT_FALSE(window_has_pending_keystrokes(window)) << c.name;
  }
}

TEST_F(KeyDispatchTest, MovingFocusDropsPendingInputUnreplayed) {
  bind("ctrl-k ctrl-c", std::make_unique<Chord>());
  press("ctrl-k");
  ASSERT_TRUE(window_has_pending_keystrokes(window));
  // This handle has no node in the tree, so once it is focused the path is just the root. The
  // binding has no context, so ctrl-k is still held there.
  FocusHandle other = new_focus_handle(a());
  window_focus(window, other.id());
  // The move itself drops what was held, without waiting for the next keystroke, and the empty log
  // shows that nothing was replayed.
  EXPECT_FALSE(window_has_pending_keystrokes(window));
  EXPECT_TRUE(take_log().empty());
  // Clears the dirty mark before the next key, so that dispatch does not try to draw this record.
  shown();
  // Focusing the focused id again keeps what is pending.
  press("ctrl-k");
  window_focus(window, other.id());
  EXPECT_TRUE(window_has_pending_keystrokes(window));
  // Blurring keeps it too, but the next keystroke drops it: it was typed under another focus.
  window_blur(window);
  EXPECT_TRUE(window_has_pending_keystrokes(window));
  shown();
  press("b");
  // One capture and one bubble call at the root. A replay of ctrl-k would have added two more.
  EXPECT_EQ(take_log().size(), 2u);  // only "b", at the root: no node of the path is focused now
}

TEST_F(KeyDispatchTest, ALoneModifierPressAndReleaseIsAKeystroke) {
  bind("shift", std::make_unique<Lone>());
  on_action(2, type_id<Lone>(), "lone");
  // From no modifier to shift, then back to none: the second event is what produces the "shift"
  // keystroke.
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{.shift = true}, false}, a());
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{}, false}, a());
  std::vector<std::string> got = take_log();
  // Counted instead of compared as a whole, because the key loggers also write lines for the shift
  // press.
  EXPECT_EQ(std::count(got.begin(), got.end(), "lone2 bubble"), 1);
  // With a key pressed in between, or a second modifier, there is no lone keystroke.
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{.shift = true}, false}, a());
  press("a");
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{}, false}, a());
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{.shift = true}, false}, a());
  // Two modifiers are held just before the release, so going from here to none is not a tap.
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{.control = true, .shift = true}, false}, a());
  window_dispatch_event(window, ModifiersChangedEvent{Modifiers{}, false}, a());
  got = take_log();
  EXPECT_EQ(std::count(got.begin(), got.end(), "lone2 bubble"), 0);
}

// The tap looks at the modifiers held just before the last release.
TEST_F(KeyDispatchTest, ALoneModifierTapCountsTheModifiersHeldBeforeTheLastRelease) {
  bind("control", std::make_unique<Lone>());
  bind("shift", std::make_unique<Save>());
  on_action(2, type_id<Lone>(), "control");
  on_action(2, type_id<Save>(), "shift");
  // Each call states the full set of modifiers held after the event, not which one changed.
  auto mods = [&](bool control, bool shift) {
    window_dispatch_event(window, ModifiersChangedEvent{Modifiers{.control = control, .shift = shift}, false}, a());
  };
  // The lone-modifier bindings that fired since the last call.
  auto taps = [&] {
    std::vector<std::string> fired;
    // Cuts the last 8 characters, the node digit and " bubble": "control2 bubble" has 15 and
    // leaves the 7 of "control".
    for (const std::string& line : take_log())
      if (line == "control2 bubble" || line == "shift2 bubble") fired.push_back(line.substr(0, line.size() - 8));
    return fired;
  };
  mods(true, false);
  mods(true, true);
  mods(true, false);
  mods(false, false);
  // Shift went down and up while control was held, which is a step from two modifiers to one and
  // so not a tap. The last step, from one to none, is the control tap.
  EXPECT_EQ(taps(), std::vector<std::string>{"control"});
  // Released together (one event): two modifiers were held, so no tap.
  mods(true, false);
  mods(true, true);
  mods(false, false);
  EXPECT_TRUE(taps().empty());
  // A key pressed while the second one was held interrupts the tap.
  mods(false, true);
  mods(true, true);
  press("a");
  mods(true, false);
  mods(false, false);
  // The interruption lasts until a modifier goes down with none held. Dropping from two to one
  // does not clear it, so the final release of control gives nothing.
  EXPECT_TRUE(taps().empty());
}

TEST_F(KeyDispatchTest, TabAndShiftTabFollowTheRenderedTabOrder) {
  FocusHandle first = new_focus_handle(a());
  FocusHandle second = new_focus_handle(a());
  first.set_tab_stop(true);
  // Inserted first but with index 1, so the expectations below hold only if the order comes from
  // the tab index and not from insertion.
  second.set_tab_stop(true).set_tab_index(1);
  TabStopMap& stops = window.rendered_frame_.input.tab_stops;
  stops.insert(second);
  stops.insert(first);
  window_blur(window);
  window_focus_next(window);
  EXPECT_TRUE(window_is_focused(window, first.id()));
  window_focus_next(window);
  EXPECT_TRUE(window_is_focused(window, second.id()));
  // Past the last stop the focus wraps to the first, and going back from the first wraps to the
  // last.
  window_focus_next(window);
  EXPECT_TRUE(window_is_focused(window, first.id()));
  window_focus_prev(window);
  EXPECT_TRUE(window_is_focused(window, second.id()));
  stops.clear();
  window_focus_next(window);  // no tab stops: unchanged
  EXPECT_TRUE(window_is_focused(window, second.id()));
}

TEST_F(KeyDispatchTest, ContainmentQuestionsAskTheRenderedTree) {
  FocusHandle outer = new_focus_handle(a());
  window.rendered_frame_.input.dispatch_tree.node_mut(1).focus_id = outer.id();
  window.rendered_frame_.input.dispatch_tree.truncate(3);
  // node 1 was given an id behind the tree's back; register it as the tree would.
  DispatchTree& tree = window.rendered_frame_.input.dispatch_tree;
  // make_focusable works on the active node, so node 1 is made active before the id is registered.
  tree.set_active_node(1);
  tree.make_focusable(outer.id());
  // Node 1 is the parent of the focused node 2, so it contains the focus but is not within it. The
  // focused element itself answers yes to both questions.
  EXPECT_TRUE(focus_contains_focused(outer, window, a()));
  EXPECT_FALSE(focus_within_focused(outer, window, a()));
  EXPECT_TRUE(focus_within_focused(*focused, window, a()));
  EXPECT_TRUE(focus_contains_focused(*focused, window, a()));
  window_blur(window);
  EXPECT_FALSE(focus_contains_focused(*focused, window, a()));
  // A focused element whose last handle went: both questions are false.
  window_focus(window, focused->id());
  FocusId id = focused->id();
  // Drops the last handle while the window still stores the id. window_focused needs a live handle
  // and finds none; window_is_focused compares ids and still says yes.
  focused.reset();
  EXPECT_FALSE(focus_within_focused(outer, window, a()));
  EXPECT_FALSE(window_focused(window, a()).has_value());
  EXPECT_TRUE(window_is_focused(window, id));  // until the sweep
}

TEST_F(KeyDispatchTest, FocusChangesAreAnnouncedAfterADraw) {
  std::vector<std::string> events;
  auto sub = window_observe_focus(window, a(), [&](const WindowFocusEvent& e, Window&, App&) {
    events.push_back(std::to_string(e.previous_focus_path.size()) + "->" + std::to_string(e.current_focus_path.size()));
    return true;
  });
  int lost = 0;
  auto lost_sub = window_on_focus_lost(window, a(), [&](Window&, App&) {
    ++lost;
    return true;
  });
  a().flush_effects();
  // Taken while the window is active and the input focused, then used as the "before" side of each
  // comparison below.
  FocusSnapshot before = focus_snapshot(window.rendered_frame_);
  // Nodes 0 and 1 have no focus id, so the path holds just the input's.
  EXPECT_EQ(before.path.size(), 1u);
  announce_focus_change(window, before, a());  // nothing changed
  EXPECT_TRUE(events.empty());
  window.rendered_frame_.window_active = false;  // the window went inactive, same path
  announce_focus_change(window, before, a());
  EXPECT_EQ(events, std::vector<std::string>{"1->0"});
  // An inactive window has an empty focus path, but this does not count as losing the focus.
  EXPECT_EQ(lost, 0);
  window.rendered_frame_.window_active = true;
  window.rendered_frame_.input.focus.reset();  // the focused element was not prepainted
  announce_focus_change(window, before, a());
  EXPECT_EQ(events.back(), "1->0");
  // The path change reads the same as before, 1 to 0. This time the window is active and its
  // focused element is missing from the frame, and that is what counts as lost.
  EXPECT_EQ(lost, 1);
}

// Calls the listener directly with a chosen phase, so no dispatch tree or focus is needed.
TEST(KeyboardClickListener, FiresOnTheKeyUpOfPlainEnterOrSpaceInTheBubblePhase) {
  auto cell = App::create(std::make_shared<TestPlatform>());
  auto app = cell->borrow_mut();
  Window window;
  std::vector<std::string> clicks;
  KeyListener listener = keyboard_click_listener(
      {std::make_shared<std::function<void(const KeyboardClickEvent&, Window&, App&)>>(
          [&](const KeyboardClickEvent& e, Window&, App&) {
            clicks.push_back(e.button == KeyboardClickButton::Enter ? "enter" : "space");
          })},
      geometry::Bounds<geometry::Pixels>{});
  // Each case changes one condition of a firing key-up: the event kind, a modifier, the phase, the
  // prevented default or the key. The "Enter" case is built by hand to show that the key name is
  // compared exactly, capitals included.
  struct Case {
    InputEvent event;
    DispatchPhase phase;
    bool prevented;
    bool fires;
  };
  auto up = [](std::string_view k) -> InputEvent { return KeyUpEvent{*keystroke_parse(k)}; };
  Case cases[] = {
      {up("enter"), DispatchPhase::Bubble, false, true},
      {up("space"), DispatchPhase::Bubble, false, true},
      {KeyDownEvent{*keystroke_parse("enter"), false}, DispatchPhase::Bubble, false, false},
      {up("shift-enter"), DispatchPhase::Bubble, false, false},
      {up("enter"), DispatchPhase::Capture, false, false},
      {up("enter"), DispatchPhase::Bubble, true, false},
      {KeyUpEvent{Keystroke{Modifiers{}, "Enter", std::nullopt}}, DispatchPhase::Bubble, false, false},
      {up("a"), DispatchPhase::Bubble, false, false},
  };
  for (Case& c : cases) {
    clicks.clear();
    // Set anew for each case, so the prevented one does not affect those after it.
    window.default_prevented_ = c.prevented;
    (*listener)(c.event, c.phase, window, *app);
    EXPECT_EQ(clicks.size(), c.fires ? 1u : 0u) << debug_string(c.event);
  }
}

}  // namespace
}  // namespace zazi
