/*
 * Checks the dispatch tree at two levels. The first fixture builds small trees by hand and
 * compares ids, stacks, paths and maps after pushing, popping, activating, reusing and truncating.
 * The second adds key bindings to the keymap shared with the tree and feeds keystrokes along a
 * fixed path, comparing what is pending, what is bound and what is replayed. Contexts and replays
 * are turned into strings first, so that an expectation reads as one line.
 */
#include "zazi/input/dispatch_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dispatch_tree_test {
// The three actions carry no data; the tests tell them apart by type id or by name.
struct KC : zazi::ActionBase<KC> {};
struct K : zazi::ActionBase<K> {};
struct Other : zazi::ActionBase<Other> {};
}  // namespace dispatch_tree_test
ZAZI_REGISTER_ACTION(dispatch_tree_test::KC, "dispatch_tree_test::KC");
ZAZI_REGISTER_ACTION(dispatch_tree_test::K, "dispatch_tree_test::K");
ZAZI_REGISTER_ACTION(dispatch_tree_test::Other, "dispatch_tree_test::Other");

namespace zazi {
namespace {

using dispatch_tree_test::K;
using dispatch_tree_test::KC;
using dispatch_tree_test::Other;

// Copies the span into a vector, which can be compared with a literal list and printed on failure.
std::vector<DispatchNodeId> ids(std::span<const DispatchNodeId> path) { return {path.begin(), path.end()}; }
// Gives the debug form and not the parsed text: "Leaf mode=x" comes out as "[Leaf, mode=x]".
std::vector<std::string> contexts(std::span<const KeyContext> stack) {
  std::vector<std::string> out;
  for (const KeyContext& c : stack) out.push_back(debug_string(c));
  return out;
}

class DispatchTreeTest : public ::testing::Test {
 protected:
  // Has to be declared before the tree, which is constructed from it. Both share one keymap, so
  // bindings a test adds later are seen by the tree's lookups.
  SharedKeymap keymap = std::make_shared<xstd::RefCell<Keymap>>();
  DispatchTree tree{keymap};
  std::shared_ptr<FocusMap> focus = std::make_shared<FocusMap>();
};

// Builds the chain 0 > 1 > 2 with contexts on 0 and 2 only, so that the pops show the context
// stack moving just for nodes that have one.
TEST_F(DispatchTreeTest, NodesKnowTheirParentsAndTheStacksFollowPushAndPop) {
  EXPECT_EQ(tree.push_node(), 0u);
  tree.set_key_context(key_context_parse("Root"));
  EXPECT_EQ(tree.push_node(), 1u);  // no context: the context stack stays
  EXPECT_EQ(contexts(tree.context_stack_now()), std::vector<std::string>{"[Root]"});
  EXPECT_EQ(tree.push_node(), 2u);
  tree.set_key_context(key_context_parse("Leaf mode=x"));
  EXPECT_EQ(contexts(tree.context_stack_now()), (std::vector<std::string>{"[Root]", "[Leaf, mode=x]"}));
  tree.pop_node();
  EXPECT_EQ(contexts(tree.context_stack_now()), std::vector<std::string>{"[Root]"});
  tree.pop_node();
  // Node 1 was popped here, but it had no context, so Root's entry stays.
  EXPECT_EQ(contexts(tree.context_stack_now()), std::vector<std::string>{"[Root]"});
  tree.pop_node();
  EXPECT_TRUE(tree.context_stack_now().empty());
  // Parent links outlive the pops, which only touch the stacks.
  EXPECT_EQ(tree.node(2).parent, 1u);
  EXPECT_EQ(tree.node(1).parent, 0u);
  EXPECT_FALSE(tree.node(0).parent.has_value());
  EXPECT_EQ(tree.push_node(), 3u);  // pushed on an empty stack: no parent
  EXPECT_FALSE(tree.node(3).parent.has_value());
  EXPECT_EQ(ids(tree.dispatch_path(2)), (std::vector<DispatchNodeId>{0, 1, 2}));
  EXPECT_EQ(ids(tree.dispatch_path(0)), (std::vector<DispatchNodeId>{0}));
  // An id without a node gives a path of itself alone and is not fatal.
  EXPECT_EQ(ids(tree.dispatch_path(99)), (std::vector<DispatchNodeId>{99}));
}

// Each death statement runs in a child process, so the tree of this test stays empty from one
// check to the next.
TEST_F(DispatchTreeTest, BuildingWithoutANodeAndLookingPastTheEndAreFatal) {
  EXPECT_DEATH(tree.set_key_context(KeyContext{}), "dispatch tree has no current node");
  EXPECT_DEATH(tree.pop_node(), "dispatch tree has no current node");
  EXPECT_DEATH((void)tree.node(0), "index out of bounds: the len is 0 but the index is 0");
  // The range check fires before the stacks are looked at.
  EXPECT_DEATH(tree.set_active_node(3), "index out of bounds");
  // With no nodes, 0 would be accepted and 1 is the first index that is fatal.
  EXPECT_DEATH(tree.truncate(1), "index out of bounds");
}

TEST_F(DispatchTreeTest, ViewIdsAlreadyOnTopAreNotSetAgain) {
  EntityId view{4, 1};
  tree.push_node();
  tree.set_view_id(view);
  tree.push_node();
  tree.set_view_id(view);
  // The second call returned early, so neither the node nor the map changed.
  EXPECT_FALSE(tree.node(1).view_id.has_value());
  EXPECT_EQ(tree.view_node(view), 0u);
  EXPECT_EQ(tree.view_stack().size(), 1u);
  tree.pop_node();
  EXPECT_EQ(tree.view_stack().size(), 1u);  // node 1 pushed none, so it pops none
  EXPECT_EQ(tree.view_path(view).size(), 1u);
  // An id that was never set has no node, and the path is empty instead of fatal.
  EXPECT_TRUE(tree.view_path(EntityId{9, 1}).empty());
}

// The tree is 0 [A] with children 1 [B, with a view] and 2 [C], and 3 [D] under 2. Activating 1
// after 2 goes through the shared parent, while 3 after 1 cannot.
TEST_F(DispatchTreeTest, SetActiveNodeMovesToASiblingOrRebuildsFromTheRoot) {
  tree.push_node();  // 0
  tree.set_key_context(key_context_parse("A"));
  tree.push_node();  // 1
  tree.set_key_context(key_context_parse("B"));
  tree.set_view_id(EntityId{1, 1});
  tree.pop_node();
  tree.push_node();  // 2
  tree.set_key_context(key_context_parse("C"));
  tree.push_node();  // 3
  tree.set_key_context(key_context_parse("D"));
  tree.pop_node();
  tree.pop_node();
  tree.pop_node();
  // Paint: activate each node again.
  tree.set_active_node(0);
  // The stack was empty and node 0 has no parent, so it is simply pushed.
  EXPECT_EQ(ids(tree.node_stack()), (std::vector<DispatchNodeId>{0}));
  tree.set_active_node(1);
  EXPECT_EQ(contexts(tree.context_stack_now()), (std::vector<std::string>{"[A]", "[B]"}));
  tree.set_active_node(2);  // a sibling: 1 is popped
  EXPECT_EQ(ids(tree.node_stack()), (std::vector<DispatchNodeId>{0, 2}));
  EXPECT_EQ(contexts(tree.context_stack_now()), (std::vector<std::string>{"[A]", "[C]"}));
  // Popping node 1 took its view off along with its context.
  EXPECT_TRUE(tree.view_stack().empty());
  tree.set_active_node(1);
  tree.set_active_node(3);  // its parent 2 is not on the stack: everything is rebuilt
  EXPECT_EQ(ids(tree.node_stack()), (std::vector<DispatchNodeId>{0, 2, 3}));
  EXPECT_EQ(contexts(tree.context_stack_now()), (std::vector<std::string>{"[A]", "[C]", "[D]"}));
  // The view belongs to node 1, which is not an ancestor of 3, so the rebuild does not bring it
  // back.
  EXPECT_TRUE(tree.view_stack().empty());
  tree.set_active_node(0);
  // A node without a parent clears the whole stack before it is pushed.
  EXPECT_EQ(ids(tree.node_stack()), (std::vector<DispatchNodeId>{0}));
}

// A single chain 0 > 1 [outer] > 2 > 3 [inner], with nothing popped. The loose handle is never
// given to a node, which covers ids the tree does not know.
TEST_F(DispatchTreeTest, FocusPathsAndContainment) {
  FocusHandle outer = focus->new_handle();
  FocusHandle inner = focus->new_handle();
  FocusHandle loose = focus->new_handle();
  tree.push_node();  // 0
  tree.push_node();  // 1
  tree.make_focusable(outer.id());
  tree.push_node();  // 2, no focus
  tree.push_node();  // 3
  tree.make_focusable(inner.id());
  // Node 2 is on the node path but has no focus id, so the focus path skips it.
  EXPECT_EQ(tree.focus_path(inner.id()), (FocusPath{outer.id(), inner.id()}));
  EXPECT_TRUE(tree.focus_path(loose.id()).empty());
  EXPECT_TRUE(tree.focus_contains(outer.id(), inner.id()));
  EXPECT_TRUE(tree.focus_contains(inner.id(), inner.id()));
  EXPECT_FALSE(tree.focus_contains(inner.id(), outer.id()));
  EXPECT_TRUE(tree.focus_contains(loose.id(), loose.id()));  // equal ids, even without a node
  EXPECT_FALSE(tree.focus_contains(outer.id(), loose.id()));
  EXPECT_EQ(ids(tree.focused_path(inner.id())), (std::vector<DispatchNodeId>{0, 1, 2, 3}));
  // An id without a node falls back to the root's path, the same as no focus at all.
  EXPECT_EQ(ids(tree.focused_path(loose.id())), (std::vector<DispatchNodeId>{0}));
  EXPECT_EQ(ids(tree.focused_path(std::nullopt)), (std::vector<DispatchNodeId>{0}));
}

// Node 0 listens for K, and its child 2 for KC; child 1 has no listener. The listeners wrap empty
// functions, which is enough because availability compares types and calls nothing.
TEST_F(DispatchTreeTest, ActionAvailabilityFollowsThePathOnly) {
  tree.push_node();  // 0
  tree.on_action(type_id<K>(), std::make_shared<std::function<void(const Action&, DispatchPhase, Window&, App&)>>());
  tree.push_node();  // 1
  tree.pop_node();
  tree.push_node();  // 2
  tree.on_action(type_id<KC>(), std::make_shared<std::function<void(const Action&, DispatchPhase, Window&, App&)>>());
  EXPECT_TRUE(tree.is_action_available(K{}, 1));
  // KC is on the sibling, which is not on the path {0, 1}.
  EXPECT_FALSE(tree.is_action_available(KC{}, 1));
  EXPECT_TRUE(tree.is_action_available(KC{}, 2));
  EXPECT_FALSE(tree.is_action_available(Other{}, 2));
}

// Source nodes 1 to 3 (a view with two children) move under a new root, leaving the old root
// behind. Listeners must leave the source, and the maps of the new tree must point to the new ids.
TEST_F(DispatchTreeTest, ReuseCopiesARangeMovesListenersAndReportsFocus) {
  FocusHandle f = focus->new_handle();
  DispatchTree rendered{keymap};
  rendered.push_node();  // 0 root
  rendered.push_node();  // 1 view
  rendered.set_view_id(EntityId{7, 1});
  rendered.set_key_context(key_context_parse("View"));
  rendered.push_node();  // 2
  rendered.make_focusable(f.id());
  rendered.on_key_event(std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>());
  rendered.pop_node();
  rendered.push_node();  // 3, sibling of 2
  rendered.pop_node();
  rendered.pop_node();
  rendered.pop_node();

  tree.push_node();  // the new root
  ReusedSubtree reused = tree.reuse_subtree({1, 4}, rendered, f.id());
  // Old and new ids agree only because the new tree already held one node, just as the range
  // starts at 1.
  EXPECT_EQ(reused.new_range, (std::pair<std::size_t, std::size_t>{1, 4}));
  EXPECT_TRUE(reused.contains_focus);
  EXPECT_EQ(tree.node_count(), 4u);
  EXPECT_EQ(tree.node(1).parent, 0u);
  EXPECT_EQ(tree.node(2).parent, 1u);
  // Still a child of 1: node 2 was closed before node 3 was placed.
  EXPECT_EQ(tree.node(3).parent, 1u);
  EXPECT_EQ(tree.focusable_node(f.id()), 2u);
  EXPECT_EQ(tree.view_node(EntityId{7, 1}), 1u);
  EXPECT_EQ(tree.node(2).key_listeners.size(), 1u);
  EXPECT_TRUE(rendered.node(2).key_listeners.empty());
  EXPECT_EQ(ids(tree.node_stack()), (std::vector<DispatchNodeId>{0}));  // balanced again
  EXPECT_TRUE(tree.context_stack_now().empty());

  // The focused node is at the excluded end of this empty range, so it must not be reported.
  auto empty = tree.reuse_subtree({2, 2}, rendered, f.id());
  EXPECT_FALSE(empty.contains_focus);
  // The source has 4 nodes, so 10 to 12 adds none and the count stays as it was.
  auto beyond = tree.reuse_subtree({10, 12}, rendered, std::nullopt);
  EXPECT_EQ(tree.node_count(), 4u);
  EXPECT_FALSE(beyond.contains_focus);

  tree.truncate(2);
  EXPECT_EQ(tree.node_count(), 2u);
  // Node 2 held the focus id and was dropped with its mapping, while the view on node 1 is below
  // the cut and stays.
  EXPECT_FALSE(tree.focusable_node(f.id()).has_value());
  EXPECT_EQ(tree.view_node(EntityId{7, 1}), 1u);
}

// A reused range is rebuilt as pushing its nodes again would: nodes whose parent lies outside the
// range hang from the current node, a view id that is already the innermost one (the current
// node's included) is not set again, contexts are copied (the source keeps them) and the stacks
// end as they began.
TEST_F(DispatchTreeTest, ReuseRebuildsParentsViewsAndContextsAsPushingWould) {
  const EntityId outer{3, 1}, inner{9, 1};
  // 0 (outside every range) > 1 [outer] > 2 [inner, Inner] > 3; 0 > 4 [outer], with a key listener.
  auto rendered = [&] {
    DispatchTree t{keymap};
    t.push_node();
    t.push_node();
    t.set_view_id(outer);
    t.push_node();
    t.set_view_id(inner);
    t.set_key_context(key_context_parse("Inner"));
    t.push_node();
    t.pop_node();
    t.pop_node();
    t.pop_node();
    t.push_node();
    t.set_view_id(outer);
    t.on_key_event(std::make_shared<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>());
    t.pop_node();
    t.pop_node();
    return t;
  };
  // The lists hold one entry per reused node. The last two fields are the nodes the view map
  // should give for outer and inner afterwards.
  struct Case {
    const char* name;
    std::optional<EntityId> current_view;  // of the node the range is reused under
    std::pair<std::size_t, std::size_t> range;
    std::vector<std::optional<DispatchNodeId>> parents;  // of the reused nodes, in order
    std::vector<std::optional<EntityId>> views;
    std::optional<DispatchNodeId> outer_node, inner_node;
  };
  // Under another view, old nodes 1 and 4 both set outer, and the map keeps the later one, new
  // node 4. Under outer itself neither sets it, so the map stays at node 0. From {3, 5}, old nodes
  // 3 and 4 have parents outside the range, so both hang from node 0 and become 1 and 2.
  const std::vector<Case> cases{
      {"under another view", EntityId{5, 1}, {1, 5}, {0u, 1u, 2u, 0u}, {outer, inner, std::nullopt, outer}, 4u, 2u},
      {"under the view its top nodes have", outer, {1, 5}, {0u, 1u, 2u, 0u},
       {std::nullopt, inner, std::nullopt, std::nullopt}, 0u, 2u},
      {"from inside a subtree", std::nullopt, {3, 5}, {0u, 0u}, {std::nullopt, outer}, 2u, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Built anew for each case, because reuse takes the key listener out of the source.
    DispatchTree source = rendered();
    DispatchTree fresh{keymap};
    fresh.push_node();  // 0, the node the range goes under
    fresh.set_key_context(key_context_parse("Outer"));
    if (c.current_view) fresh.set_view_id(*c.current_view);
    // A copy and not the span, so that the comparison below is against the state before the reuse.
    const std::vector<EntityId> views_before(fresh.view_stack().begin(), fresh.view_stack().end());
    fresh.reuse_subtree(c.range, source, std::nullopt);
    // An assertion that stops the test, since the loop below would ask for nodes that do not
    // exist, which is fatal.
    ASSERT_EQ(fresh.node_count(), 1 + c.parents.size());
    for (std::size_t k = 0; k < c.parents.size(); ++k) {
      const DispatchNode& n = fresh.node(1 + k);
      EXPECT_EQ(n.parent, c.parents[k]) << "node " << 1 + k;
      EXPECT_EQ(n.view_id, c.views[k]) << "node " << 1 + k;
      // New node 1 + k comes from old node first + k: with range {3, 5}, new node 2 is old node 4.
      EXPECT_EQ(n.context, source.node(c.range.first + k).context) << "node " << 1 + k;
      // Old node 4 is the only one with a listener, so one is expected just where the range
      // reaches it.
      EXPECT_EQ(n.key_listeners.size(), c.range.first + k == 4 ? 1u : 0u) << "node " << 1 + k;
    }
    EXPECT_TRUE(source.node(2).context.has_value());
    EXPECT_TRUE(source.node(4).key_listeners.empty());
    EXPECT_EQ(fresh.view_node(outer), c.outer_node);
    EXPECT_EQ(fresh.view_node(inner), c.inner_node);
    EXPECT_EQ(ids(fresh.node_stack()), (std::vector<DispatchNodeId>{0}));
    EXPECT_EQ(contexts(fresh.context_stack_now()), (std::vector<std::string>{"[Outer]"}));
    EXPECT_EQ(std::vector<EntityId>(fresh.view_stack().begin(), fresh.view_stack().end()), views_before);
  }
}

// Lookups through the tree: the path's contexts choose, and held keystrokes replay.
class DispatchKeyTest : public DispatchTreeTest {
 protected:
  void bind(std::string_view keys, std::unique_ptr<Action> action, std::optional<std::string_view> context = {}) {
    std::vector<KeyBinding> b;
    b.push_back(key_binding_new(keys, std::move(action), context));
    // The mutable borrow ends with this statement, so that later lookups can borrow the keymap.
    // The order of bind calls matters, as two tests below show.
    keymap->borrow_mut()->add_bindings(std::move(b));
  }
  // Node 0 [Editor] with child 1, matching the path member. Both are popped again, as key lookups
  // take their path as an argument and do not use the stacks.
  void SetUp() override {
    tree.push_node();
    tree.set_key_context(key_context_parse("Editor"));
    tree.push_node();
    tree.pop_node();
    tree.pop_node();
  }
  // The text has to parse, since the result is dereferenced without a check.
  static Keystroke key(std::string_view text) { return *keystroke_parse(text); }
  static KeystrokeInput input(std::initializer_list<std::string_view> texts) {
    KeystrokeInput in;
    for (auto t : texts) in.push_back(key(t));
    return in;
  }
  // "key:Action,Action" per replay.
  static std::string replays(const Replays& rs) {
    std::string out;
    for (const Replay& r : rs) {
      if (!out.empty()) out += ' ';
      out += keystroke_text(r.keystroke) + ":";
      // A replay without bindings ends at the colon, as in "x:".
      for (std::size_t i = 0; i < r.bindings.size(); ++i) out += (i ? "," : "") + std::string(r.bindings[i].action().name());
    }
    return out;
  }
  DispatchPath path = DispatchPath{0, 1};
};

TEST_F(DispatchKeyTest, LookupUsesThePathsContexts) {
  // The binding needs Editor, which is set on node 0 and reaches the lookup through the path {0,
  // 1}.
  bind("ctrl-k", std::make_unique<K>(), "Editor");
  auto found = tree.bindings_for_input(std::vector<Keystroke>{key("ctrl-k")}, path);
  ASSERT_EQ(found.bindings.size(), 1u);
  EXPECT_EQ(contexts(found.context_stack), std::vector<std::string>{"[Editor]"});
  // The tree has two nodes, so id 5 contributes no context and the binding does not apply.
  DispatchPath nowhere{5};
  EXPECT_TRUE(tree.bindings_for_input(std::vector<Keystroke>{key("ctrl-k")}, nowhere).bindings.empty());
}

// No binding matches a b c, so the prefix a b is taken and its last keystroke, b, stands for it.
// In x b c no prefix matches, so x goes alone and two keystrokes are left.
TEST_F(DispatchKeyTest, ReplayPrefixTakesTheLongestMatchingPrefix) {
  bind("a b", std::make_unique<K>());
  auto [rest, rs] = tree.replay_prefix(input({"a", "b", "c"}), path);
  EXPECT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0], key("c"));
  EXPECT_EQ(replays(rs), "b:dispatch_tree_test::K");
  auto [rest2, rs2] = tree.replay_prefix(input({"x", "b", "c"}), path);
  EXPECT_EQ(rest2.size(), 2u);
  EXPECT_EQ(replays(rs2), "x:");
  EXPECT_DEATH(tree.replay_prefix({}, path), "assertion failed: index < len");
}

TEST_F(DispatchKeyTest, PendingCompletedAndBrokenSequences) {
  bind("ctrl-k ctrl-c", std::make_unique<KC>());
  DispatchResult first = tree.dispatch_key({}, key("ctrl-k"), path);
  EXPECT_EQ(first.pending.size(), 1u);
  EXPECT_TRUE(first.bindings.empty());
  EXPECT_EQ(contexts(first.context_stack), std::vector<std::string>{"[Editor]"});

  // Passes a copy of the held keystrokes, so that the same pending state can be broken further
  // down.
  DispatchResult done = tree.dispatch_key(first.pending, key("ctrl-c"), path);
  EXPECT_TRUE(done.pending.empty());
  ASSERT_EQ(done.bindings.size(), 1u);
  EXPECT_EQ(done.bindings[0].action().name(), "dispatch_tree_test::KC");
  EXPECT_TRUE(done.to_replay.empty());

  // Neither "ctrl-k a" nor ctrl-k alone has a binding, so ctrl-k is replayed bare and a is then
  // tried by itself.
  DispatchResult broken = tree.dispatch_key(first.pending, key("a"), path);
  EXPECT_TRUE(broken.pending.empty());
  EXPECT_TRUE(broken.bindings.empty());
  EXPECT_EQ(replays(broken.to_replay), "ctrl-k:");

  // With nothing held, an unmatched keystroke leaves all three lists empty.
  DispatchResult nothing = tree.dispatch_key({}, key("a"), path);
  EXPECT_TRUE(nothing.pending.empty() && nothing.bindings.empty() && nothing.to_replay.empty());
}

TEST_F(DispatchKeyTest, AShorterBindingWaitsWhileALongerOneCanComplete) {
  bind("ctrl-k", std::make_unique<K>());
  bind("ctrl-k ctrl-c", std::make_unique<KC>());
  DispatchResult first = tree.dispatch_key({}, key("ctrl-k"), path);
  EXPECT_EQ(first.pending.size(), 1u);
  EXPECT_TRUE(first.bindings.empty());
  // Flushing stops waiting for the longer sequence, so the binding of ctrl-k alone is now used.
  EXPECT_EQ(replays(tree.flush_dispatch(first.pending, path)), "ctrl-k:dispatch_tree_test::K");
  // The held keystroke replays with its own binding, then the new one is tried afresh.
  DispatchResult broken = tree.dispatch_key(first.pending, key("ctrl-k"), path);
  EXPECT_EQ(replays(broken.to_replay), "ctrl-k:dispatch_tree_test::K");
  // The second ctrl-k starts the sequence again, so it is held while the first is replayed.
  EXPECT_EQ(broken.pending.size(), 1u);
}

// The same two bindings as in the test before, added in the opposite order. With the short one
// last, the keystroke is not held.
TEST_F(DispatchKeyTest, ACompleteBindingAddedAfterTheSequenceFiresAtOnce) {
  bind("ctrl-k ctrl-c", std::make_unique<KC>());
  bind("ctrl-k", std::make_unique<K>());
  DispatchResult r = tree.dispatch_key({}, key("ctrl-k"), path);
  EXPECT_TRUE(r.pending.empty());
  ASSERT_EQ(r.bindings.size(), 1u);
  EXPECT_EQ(r.bindings[0].action().name(), "dispatch_tree_test::K");
}

TEST_F(DispatchKeyTest, FlushReplaysEveryHeldKeystrokeInTypingOrder) {
  bind("a b c d", std::make_unique<KC>());
  bind("a b", std::make_unique<K>());
  // Nothing is bound to a b c as such, so the first round takes a b and leaves c for a second one.
  // There are two replays for three keystrokes, as a is covered by b's.
  EXPECT_EQ(replays(tree.flush_dispatch(input({"a", "b", "c"}), path)), "b:dispatch_tree_test::K c:");
  // No prefix starting with x matches, so x goes first and a b is then found at the front.
  EXPECT_EQ(replays(tree.flush_dispatch(input({"x", "a", "b"}), path)), "x: b:dispatch_tree_test::K");
  // Three held keystrokes broken by a fourth: a b replays with its binding, c without.
  DispatchResult r = tree.dispatch_key(input({"a", "b", "c"}), key("x"), path);
  EXPECT_EQ(replays(r.to_replay), "b:dispatch_tree_test::K c:");
  // The x that broke the sequence has no binding of its own, and it is not among the replays.
  EXPECT_TRUE(r.pending.empty() && r.bindings.empty());
}

TEST_F(DispatchKeyTest, LookupWhileTheKeymapIsBeingChangedIsFatal) {
  // Held until the end of the test, so the read borrow inside dispatch_key meets it and is fatal.
  auto changing = keymap->borrow_mut();
  EXPECT_DEATH(tree.dispatch_key({}, key("a"), path), "already mutably borrowed");
}

}  // namespace
}  // namespace zazi
