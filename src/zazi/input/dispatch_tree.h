#pragma once
// The dispatch tree a window builds every frame: one node per element, carrying the element's key
// context, focus id, view id and its key, modifiers-changed and action listeners. Keyboard input
// and actions travel the path from the root to the focused node, and bindings are looked up in
// the contexts of that path; multi-keystroke input is held, completed or replayed here
// (dispatch_key, flush_dispatch), the window acting on the result.
//
// While building, every operation works on the current node (the top of the node stack); one with
// an empty stack is fatal, as is a node id beyond the node list.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "xstd/small_vector.h"
#include "zazi/action/action.h"
#include "zazi/entity/entity_id.h"
#include "zazi/input/focus.h"
#include "zazi/input/key_context.h"
#include "zazi/input/keymap.h"
#include "zazi/platform/input_event.h"

namespace zazi {

class App;
class Window;

using DispatchNodeId = std::size_t;
// Root first; 32 ids inline.
using DispatchPath = xstd::SmallVector<DispatchNodeId, 32>;
using ViewPath = xstd::SmallVector<EntityId, 8>;
// Copies of the contexts of a path's nodes, root first.
using ContextStackCopy = std::vector<KeyContext>;
using KeystrokeInput = xstd::SmallVector<Keystroke, 1>;

// Called with key-down, key-up and modifiers-changed events in both phases.
using KeyListener = std::shared_ptr<std::function<void(const InputEvent&, DispatchPhase, Window&, App&)>>;
using ModifiersChangedListener = std::shared_ptr<std::function<void(const ModifiersChangedEvent&, Window&, App&)>>;
using ActionListener = std::shared_ptr<std::function<void(const Action&, DispatchPhase, Window&, App&)>>;

struct DispatchActionListener {
  TypeId action_type;
  ActionListener listener;
};

struct DispatchNode {
  std::optional<DispatchNodeId> parent;
  std::vector<KeyListener> key_listeners;
  std::vector<DispatchActionListener> action_listeners;
  std::vector<ModifiersChangedListener> modifiers_changed_listeners;
  std::optional<KeyContext> context;
  std::optional<FocusId> focus_id;
  std::optional<EntityId> view_id;
};

struct ReusedSubtree {
  std::pair<std::size_t, std::size_t> old_range;
  std::pair<std::size_t, std::size_t> new_range;
  bool contains_focus = false;
};

// A held keystroke to replay, with the bindings its longest matching prefix selected (none: it goes
// to the key listeners and, as text, to the input handler).
struct Replay {
  Keystroke keystroke;
  xstd::SmallVector<KeyBinding, 1> bindings;
};
using Replays = xstd::SmallVector<Replay, 1>;

struct BindingsLookup {
  xstd::SmallVector<KeyBinding, 1> bindings;
  bool pending = false;
  ContextStackCopy context_stack;
};

// At most one of pending and bindings is non-empty; to_replay comes before the keystroke.
struct DispatchResult {
  KeystrokeInput pending;
  xstd::SmallVector<KeyBinding, 1> bindings;
  Replays to_replay;
  ContextStackCopy context_stack;
};

class DispatchTree {
 public:
  // Without a keymap every lookup finds nothing; the window gives its trees the App's.
  DispatchTree() = default;
  explicit DispatchTree(SharedKeymap keymap);
  void set_keymap(SharedKeymap keymap) { keymap_ = std::move(keymap); }

  // ---- building -----------------------------------------------------------------------------
  DispatchNodeId push_node();
  void pop_node();
  void set_key_context(const KeyContext& context);
  void set_view_id(EntityId view_id);
  void make_focusable(FocusId focus_id);
  void on_key_event(KeyListener listener);
  void on_modifiers_changed(ModifiersChangedListener listener);
  void on_action(TypeId action_type, ActionListener listener);
  // Makes an existing node current again (paint), rebuilding the stacks.
  void set_active_node(DispatchNodeId node_id);
  std::optional<DispatchNodeId> active_node() const noexcept;

  // Copies source nodes [start, end) (clamped to the source) under the current node, moving their
  // listeners out of the source.
  ReusedSubtree reuse_subtree(std::pair<std::size_t, std::size_t> old_range, DispatchTree& source,
                              std::optional<FocusId> focus);
  // Drops every node from `index` on, and its focus and view mappings; the stacks stay.
  void truncate(std::size_t index);
  // Empties the tree for a new frame, keeping capacities.
  void clear();

  // ---- queries ------------------------------------------------------------------------------
  std::size_t node_count() const noexcept { return nodes_.size(); }
  const DispatchNode& node(DispatchNodeId id) const;
  DispatchNode& node_mut(DispatchNodeId id);
  std::optional<DispatchNodeId> focusable_node(FocusId id) const;
  std::optional<DispatchNodeId> view_node(EntityId id) const;
  DispatchPath dispatch_path(DispatchNodeId target) const;
  FocusPath focus_path(FocusId focus_id) const;
  ViewPath view_path(EntityId view_id) const;
  bool focus_contains(FocusId parent, FocusId child) const;
  bool is_action_available(const Action& action, DispatchNodeId target) const;
  ContextStackCopy context_stack(std::span<const DispatchNodeId> path) const;
  // The focused node's path, or the root's when the id is absent or has no node here.
  DispatchPath focused_path(std::optional<FocusId> focus) const;

  std::span<const DispatchNodeId> node_stack() const noexcept { return {node_stack_.data(), node_stack_.size()}; }
  std::span<const KeyContext> context_stack_now() const noexcept { return context_stack_; }
  std::span<const EntityId> view_stack() const noexcept { return view_stack_; }
  const SharedKeymap& keymap() const noexcept { return keymap_; }

  // ---- key bindings -------------------------------------------------------------------------
  // The keymap is read-borrowed for the call (fatal while it is being changed).
  BindingsLookup bindings_for_input(std::span<const Keystroke> input, std::span<const DispatchNodeId> path) const;
  // Removes the longest prefix that selects bindings (or, without one, the first keystroke) and
  // returns it as one Replay. Fatal for an empty input.
  std::pair<KeystrokeInput, Replays> replay_prefix(KeystrokeInput input, std::span<const DispatchNodeId> path) const;
  DispatchResult dispatch_key(KeystrokeInput input, const Keystroke& keystroke,
                              std::span<const DispatchNodeId> path) const;
  // Every held keystroke ends in exactly one Replay, in typing order.
  Replays flush_dispatch(KeystrokeInput input, std::span<const DispatchNodeId> path) const;

 private:
  DispatchNode& current();
  void push_existing(DispatchNodeId id);

  xstd::SmallVector<DispatchNodeId, 32> node_stack_;
  std::vector<KeyContext> context_stack_;
  std::vector<EntityId> view_stack_;
  std::vector<DispatchNode> nodes_;
  std::unordered_map<FocusId, DispatchNodeId> focusable_node_ids_;
  std::unordered_map<EntityId, DispatchNodeId, EntityIdHash> view_node_ids_;
  SharedKeymap keymap_;
};

}  // namespace zazi
