/*
 * Keeps a flat list of nodes linked by parent ids and answers key, action, focus and view
 * questions by walking those links towards the root. While nodes are added, three stacks (nodes,
 * contexts, view ids) follow the current one, and what a node recorded tells pop_node what to take
 * off. Two maps lead from focus and view ids back to nodes. Key lookups take a root-first path and
 * use its contexts; they are const, so held keystrokes come in as an argument and go back out in
 * the result.
 */
#include "zazi/input/dispatch_tree.h"

#include <algorithm>

#include "xstd/fatal.h"

namespace zazi {

namespace {

[[noreturn]] void fatal_no_node() { xstd::fatal("dispatch tree has no current node"); }
// Callers check before indexing, because operator[] on the vector does not check. An index equal
// to len is already out of bounds here.
[[noreturn]] void fatal_index(std::size_t index, std::size_t len) {
  xstd::fatal("index out of bounds: the len is " + std::to_string(len) + " but the index is " + std::to_string(index));
}

}  // namespace

DispatchTree::DispatchTree(SharedKeymap keymap) : keymap_(std::move(keymap)) {}

// Ids on the stack are used without a range check. The reference points into nodes_, so it must
// not be kept across a push_node or reuse_subtree, which may reallocate the vector.
DispatchNode& DispatchTree::current() {
  if (node_stack_.empty()) fatal_no_node();
  return nodes_[node_stack_.back()];
}

const DispatchNode& DispatchTree::node(DispatchNodeId id) const {
  if (id >= nodes_.size()) fatal_index(id, nodes_.size());
  return nodes_[id];
}

DispatchNode& DispatchTree::node_mut(DispatchNodeId id) {
  if (id >= nodes_.size()) fatal_index(id, nodes_.size());
  return nodes_[id];
}

DispatchNodeId DispatchTree::push_node() {
  // The size before the append is the index the new node gets.
  DispatchNodeId id = nodes_.size();
  // Built in place: a node is ~100 bytes and every element of a frame pushes one.
  DispatchNode& node = nodes_.emplace_back();
  // On an empty stack the node stays without a parent and starts a root of its own.
  if (!node_stack_.empty()) node.parent = node_stack_.back();
  node_stack_.push_back(id);
  return id;
}

// Only the stacks shrink. The node stays in nodes_ with its parent link, so its id still works for
// lookups and set_active_node.
void DispatchTree::pop_node() {
  if (node_stack_.empty()) fatal_no_node();
  const DispatchNode& node = nodes_[node_stack_.back()];
  // A node without a context pushed none, so popping here regardless would take off an ancestor's.
  if (node.context && !context_stack_.empty()) context_stack_.pop_back();
  if (node.view_id && !view_stack_.empty()) view_stack_.pop_back();
  node_stack_.pop_back();
}

void DispatchTree::set_key_context(const KeyContext& context) {
  current().context = context;
  context_stack_.push_back(context);
}

void DispatchTree::set_view_id(EntityId view_id) {
  // A repeated view id leaves the node's view_id empty, so pop_node will not pop a view this node
  // never pushed, and the map keeps pointing to the outer node.
  if (!view_stack_.empty() && view_stack_.back() == view_id) return;
  DispatchNode& node = current();
  node.view_id = view_id;
  view_node_ids_[view_id] = node_stack_.back();
  view_stack_.push_back(view_id);
}

void DispatchTree::make_focusable(FocusId focus_id) {
  DispatchNode& node = current();
  node.focus_id = focus_id;
  focusable_node_ids_[focus_id] = node_stack_.back();
}

void DispatchTree::on_key_event(KeyListener listener) { current().key_listeners.push_back(std::move(listener)); }

void DispatchTree::on_modifiers_changed(ModifiersChangedListener listener) {
  current().modifiers_changed_listeners.push_back(std::move(listener));
}

void DispatchTree::on_action(TypeId action_type, ActionListener listener) {
  current().action_listeners.push_back({action_type, std::move(listener)});
}

std::optional<DispatchNodeId> DispatchTree::active_node() const noexcept {
  if (node_stack_.empty()) return std::nullopt;
  return node_stack_.back();
}

// Puts a recorded node back on the stacks without touching the node or the maps. It assumes the
// parent's entries are already on top.
void DispatchTree::push_existing(DispatchNodeId id) {
  const DispatchNode& n = nodes_[id];
  node_stack_.push_back(id);
  if (n.view_id) view_stack_.push_back(*n.view_id);
  if (n.context) context_stack_.push_back(*n.context);
}

void DispatchTree::set_active_node(DispatchNodeId node_id) {
  const DispatchNode& n = node(node_id);
  // Pops up to the parent and then adds the node. With stack {0, 1} and node 2 a child of 0, node
  // 1 is popped and the stack becomes {0, 2}.
  if (n.parent) {
    while (!node_stack_.empty() && node_stack_.back() != *n.parent) pop_node();
    // A stack that did not run empty stopped at the parent, so its contexts and views are still in
    // place.
    if (!node_stack_.empty()) {
      push_existing(node_id);
      return;
    }
    // The parent was not on the stack: rebuild all three from the root.
    for (std::optional<DispatchNodeId> at = node_id; at; at = nodes_[*at].parent) {
      const DispatchNode& walk = nodes_[*at];
      if (walk.context) context_stack_.push_back(*walk.context);
      if (walk.view_id) view_stack_.push_back(*walk.view_id);
      node_stack_.push_back(*at);
    }
    // The walk went from the node up to the root, while the stacks are kept root first. For node 3
    // under 2 under 0 it pushed 3, 2, 0, which becomes 0, 2, 3.
    std::reverse(context_stack_.begin(), context_stack_.end());
    std::reverse(view_stack_.begin(), view_stack_.end());
    std::reverse(node_stack_.begin(), node_stack_.end());
    return;
  }
  while (!node_stack_.empty()) pop_node();
  push_existing(node_id);
}

ReusedSubtree DispatchTree::reuse_subtree(std::pair<std::size_t, std::size_t> old_range, DispatchTree& source,
                                          std::optional<FocusId> focus) {
  auto [start, end] = old_range;
  // Nodes are appended, so the new range starts at the current count. A reversed range such as {5,
  // 3} counts as zero nodes; without the test the unsigned subtraction would wrap.
  ReusedSubtree result{old_range, {nodes_.size(), nodes_.size() + (end > start ? end - start : 0)}, false};
  // The nodes go in as pushing and popping each would put them (a node whose parent is outside the
  // range hangs from the current node; a view id already the innermost one is not set again), but
  // without the stacks: they end as they began, and each push and pop copied a key context twice.
  struct Open {
    DispatchNodeId from, to;
    std::optional<EntityId> view;  // the innermost view id with this node
  };
  // Both are read once up front, as the building stacks do not change in the loop.
  const std::optional<DispatchNodeId> attach = active_node();
  const std::optional<EntityId> outer_view = view_stack_.empty() ? std::nullopt : std::optional(view_stack_.back());
  // The chain of copied nodes from the top of the range down to the last one, pairing each old id
  // with its new id.
  xstd::SmallVector<Open, 32> open;
  for (std::size_t i = start; i < end && i < source.nodes_.size(); ++i) {
    // The source has to be a different tree: the emplace_back below may reallocate nodes_, which
    // would leave this reference dangling.
    DispatchNode& from = source.nodes_[i];
    while (!open.empty() && from.parent != open.back().from) open.pop_back();
    const DispatchNodeId id = nodes_.size();
    DispatchNode& to = nodes_.emplace_back();
    // An empty chain means the old parent was outside the range.
    to.parent = open.empty() ? attach : std::optional(open.back().to);
    std::optional<EntityId> view = open.empty() ? outer_view : open.back().view;
    // Without the first test, an absent focus would equal the empty focus_id of a node that takes
    // no focus.
    if (focus && from.focus_id == focus) result.contains_focus = true;
    if (from.context) to.context = *from.context;
    if (from.focus_id) {
      to.focus_id = from.focus_id;
      focusable_node_ids_[*from.focus_id] = id;
    }
    // Same rule as set_view_id, with the inherited view standing in for the top of the view stack.
    if (from.view_id && view != from.view_id) {
      to.view_id = from.view_id;
      view_node_ids_[*from.view_id] = id;
      view = from.view_id;
    }
    // Most nodes hold no listeners; the new node's lists are empty, so a swap leaves the source's so.
    if (!from.key_listeners.empty()) to.key_listeners.swap(from.key_listeners);
    if (!from.action_listeners.empty()) to.action_listeners.swap(from.action_listeners);
    if (!from.modifiers_changed_listeners.empty()) to.modifiers_changed_listeners.swap(from.modifiers_changed_listeners);
    open.push_back({i, id, view});
  }
  return result;
}

void DispatchTree::truncate(std::size_t index) {
  // An index equal to the count is allowed and drops nothing.
  if (index > nodes_.size()) fatal_index(index, nodes_.size());
  // The map entries go first, while the nodes still hold the ids to erase.
  for (std::size_t i = index; i < nodes_.size(); ++i) {
    if (nodes_[i].focus_id) focusable_node_ids_.erase(*nodes_[i].focus_id);
    if (nodes_[i].view_id) view_node_ids_.erase(*nodes_[i].view_id);
  }
  nodes_.erase(nodes_.begin() + static_cast<std::ptrdiff_t>(index), nodes_.end());
}

// The keymap stays set, so the tree can be refilled and queried without another set_keymap.
void DispatchTree::clear() {
  node_stack_.clear();
  context_stack_.clear();
  view_stack_.clear();
  nodes_.clear();
  focusable_node_ids_.clear();
  view_node_ids_.clear();
}

std::optional<DispatchNodeId> DispatchTree::focusable_node(FocusId id) const {
  auto it = focusable_node_ids_.find(id);
  if (it == focusable_node_ids_.end()) return std::nullopt;
  return it->second;
}

std::optional<DispatchNodeId> DispatchTree::view_node(EntityId id) const {
  auto it = view_node_ids_.find(id);
  if (it == view_node_ids_.end()) return std::nullopt;
  return it->second;
}

// An id beyond the node list is not fatal: the path is then that id alone. Code that takes such a
// path has to check ids before indexing, as context_stack does.
DispatchPath DispatchTree::dispatch_path(DispatchNodeId target) const {
  DispatchPath path;
  path.push_back(target);
  while (path.back() < nodes_.size() && nodes_[path.back()].parent) path.push_back(*nodes_[path.back()].parent);
  std::reverse(path.begin(), path.end());
  return path;
}

FocusPath DispatchTree::focus_path(FocusId focus_id) const {
  FocusPath out;
  auto node_id = focusable_node(focus_id);
  if (!node_id) return out;
  for (DispatchNodeId id : dispatch_path(*node_id)) {
    if (nodes_[id].focus_id) out.push_back(*nodes_[id].focus_id);
  }
  return out;
}

ViewPath DispatchTree::view_path(EntityId view_id) const {
  ViewPath out;
  auto node_id = view_node(view_id);
  if (!node_id) return out;
  for (DispatchNodeId id : dispatch_path(*node_id)) {
    if (nodes_[id].view_id) out.push_back(*nodes_[id].view_id);
  }
  return out;
}

bool DispatchTree::focus_contains(FocusId parent, FocusId child) const {
  if (parent == child) return true;
  auto parent_node = focusable_node(parent);
  auto child_node = focusable_node(child);
  if (!parent_node || !child_node) return false;
  // Climbs from the child, so the cost follows the depth of the child and not the size of the
  // tree.
  for (std::optional<DispatchNodeId> at = child_node; at; at = nodes_[*at].parent) {
    if (*at == *parent_node) return true;
  }
  return false;
}

bool DispatchTree::is_action_available(const Action& action, DispatchNodeId target) const {
  TypeId type = action.type();
  for (DispatchNodeId id : dispatch_path(target)) {
    // An unknown target comes back from dispatch_path as a path of one id that has no node.
    if (id >= nodes_.size()) continue;
    for (const DispatchActionListener& l : nodes_[id].action_listeners) {
      if (l.action_type == type) return true;
    }
  }
  return false;
}

ContextStackCopy DispatchTree::context_stack(std::span<const DispatchNodeId> path) const {
  ContextStackCopy out;
  for (DispatchNodeId id : path) {
    // Nodes without a context leave no gap, so the result can be shorter than the path and its
    // positions do not match path positions.
    if (id < nodes_.size() && nodes_[id].context) out.push_back(*nodes_[id].context);
  }
  return out;
}

DispatchPath DispatchTree::focused_path(std::optional<FocusId> focus) const {
  std::optional<DispatchNodeId> node_id;
  if (focus) node_id = focusable_node(*focus);
  // Node 0 stands for the root. On an empty tree this still gives {0}, which the context lookup
  // skips.
  return dispatch_path(node_id.value_or(0));
}

BindingsLookup DispatchTree::bindings_for_input(std::span<const Keystroke> input,
                                                std::span<const DispatchNodeId> path) const {
  BindingsLookup out;
  // Filled before the keymap test, so the caller gets the contexts even when there is no keymap.
  out.context_stack = context_stack(path);
  if (!keymap_) return out;
  auto keymap = keymap_->borrow();
  BindingsForInput found = keymap->bindings_for_input(input, out.context_stack);
  out.bindings = std::move(found.bindings);
  out.pending = found.pending;
  return out;
}

std::pair<KeystrokeInput, Replays> DispatchTree::replay_prefix(KeystrokeInput input,
                                                               std::span<const DispatchNodeId> path) const {
  Replays replays;
  // Tries the longest prefix first. Whether a prefix is also pending is ignored here, since the
  // caller has given up waiting. Counting down to 1 keeps the unsigned n from wrapping.
  for (std::size_t n = input.size(); n >= 1; --n) {
    BindingsLookup found = bindings_for_input(std::span<const Keystroke>(input.data(), n), path);
    if (!found.bindings.empty()) {
      // The Replay carries the last keystroke of the prefix. With a binding on "a b" and input a b
      // c, it holds b and that binding, and c is left over; a gets no Replay of its own.
      Replay r{std::move(input[n - 1]), std::move(found.bindings)};
      input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(n));
      replays.push_back(std::move(r));
      return {std::move(input), std::move(replays)};
    }
  }
  if (input.empty()) xstd::fatal("assertion failed: index < len");
  Replay r{std::move(input[0]), {}};
  input.erase(input.begin());
  replays.push_back(std::move(r));
  return {std::move(input), std::move(replays)};
}

DispatchResult DispatchTree::dispatch_key(KeystrokeInput input, const Keystroke& keystroke,
                                          std::span<const DispatchNodeId> path) const {
  input.push_back(keystroke);
  BindingsLookup found = bindings_for_input(std::span<const Keystroke>(input.data(), input.size()), path);
  DispatchResult result;
  // Tested before the bindings, so a shorter complete binding waits while a longer one can still
  // follow. Its bindings are not returned now; replay_prefix looks them up again later.
  if (found.pending) {
    result.pending = std::move(input);
    result.context_stack = std::move(found.context_stack);
    return result;
  }
  if (!found.bindings.empty()) {
    result.bindings = std::move(found.bindings);
    result.context_stack = std::move(found.context_stack);
    return result;
  }
  // Nothing was held, so there is nothing to replay, and the keystroke itself is not put in
  // to_replay.
  if (input.size() == 1) {
    result.context_stack = std::move(found.context_stack);
    return result;
  }
  // The held keystrokes and this one can no longer complete: replay what they select and try the
  // keystroke again on what is left. Each round removes at least one held keystroke.
  input.pop_back();
  // Held a b c with bindings "a b c d" and "a b", then x: the first round replays b with its
  // binding, the second replays c without one, and x is then tried alone.
  auto [rest, replays] = replay_prefix(std::move(input), path);
  result = dispatch_key(std::move(rest), keystroke, path);
  Replays ordered = std::move(replays);
  // This round's replays were typed before those of the nested call, so they go in front.
  for (Replay& r : result.to_replay) ordered.push_back(std::move(r));
  result.to_replay = std::move(ordered);
  return result;
}

Replays DispatchTree::flush_dispatch(KeystrokeInput input, std::span<const DispatchNodeId> path) const {
  Replays out;
  // Ends because replay_prefix takes at least one keystroke off, and the loop test keeps it from
  // being called with an empty input.
  while (!input.empty()) {
    auto [rest, replays] = replay_prefix(std::move(input), path);
    for (Replay& r : replays) out.push_back(std::move(r));
    input = std::move(rest);
  }
  return out;
}

}  // namespace zazi
