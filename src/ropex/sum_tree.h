#pragma once
// A persistent B-tree of items with summed sizes. Nodes are shared through atomically counted
// references and copied before they are changed while shared, so a copy of a tree is one count
// increment and older copies keep their content.
//
// Items are appended at the end only. The tree stays left-packed: every leaf and inner node is full
// except those on the right edge. Appending item by item and appending whole leaves (the parallel
// build) therefore give the same tree.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "xstd/fatal.h"

namespace ropex {

inline constexpr std::size_t kNodeCapacity = 12;

enum class Bias : std::uint8_t { Left, Right };

// Item: copyable, with `std::size_t summary() const`.
template <class Item>
class SumTree {
  struct Node {
    std::uint8_t height = 0;  // 0 for leaves
    std::uint8_t count = 0;
    std::size_t summary = 0;
    std::array<std::size_t, kNodeCapacity> summaries{};
    bool is_leaf() const noexcept { return height == 0; }
  };
  struct Leaf : Node {
    std::array<Item, kNodeCapacity> items{};
  };
  struct Inner : Node {
    std::array<std::shared_ptr<Node>, kNodeCapacity> children{};
  };
  using NodePtr = std::shared_ptr<Node>;

  static const Leaf& as_leaf(const Node& n) noexcept { return static_cast<const Leaf&>(n); }
  static Leaf& as_leaf(Node& n) noexcept { return static_cast<Leaf&>(n); }
  static const Inner& as_inner(const Node& n) {
    if (n.is_leaf()) [[unlikely]]
      xstd::fatal("internal error: entered unreachable code");
    return static_cast<const Inner&>(n);
  }
  static Inner& as_inner(Node& n) {
    if (n.is_leaf()) [[unlikely]]
      xstd::fatal("internal error: entered unreachable code");
    return static_cast<Inner&>(n);
  }

 public:
  SumTree() : root_(std::make_shared<Leaf>()) {}

  std::size_t summary() const noexcept { return root_->summary; }
  bool empty() const noexcept { return root_->is_leaf() && root_->count == 0; }
  std::size_t height() const noexcept { return root_->height; }

  const Item* last() const noexcept {
    const Node* n = root_.get();
    while (!n->is_leaf()) n = static_cast<const Inner*>(n)->children[n->count - 1].get();
    return n->count == 0 ? nullptr : &as_leaf(*n).items[n->count - 1];
  }

  // Changes the last item in place and recomputes the summaries on its path.
  template <class F>
  void update_last(F&& f) {
    if (empty()) return;
    update_last_in(root_, f);
  }

  void push(const Item& item) {
    if (last_leaf_count() < kNodeCapacity) {
      append_to_last_leaf(root_, item);
    } else {
      auto leaf = std::make_shared<Leaf>();
      put(*leaf, 0, item);
      leaf->count = 1;
      leaf->summary = leaf->summaries[0];
      push_leaf(std::move(leaf));
    }
  }

  void extend(std::span<const Item> items) {
    for (const Item& item : items) push(item);
  }

  // As extend() of make(0) .. make(count - 1): the last leaf is topped up, then the rest is grouped into
  // full leaves, built on up to `threads` threads, and appended leaf by leaf.
  template <class Make>
  void extend_parallel(std::size_t count, Make&& make, unsigned threads) {
    std::size_t first = 0;
    while (first < count && last_leaf_count() < kNodeCapacity) push(make(first++));
    if (first == count) return;
    const std::size_t rest = count - first;
    const std::size_t leaf_count = (rest + kNodeCapacity - 1) / kNodeCapacity;
    std::vector<NodePtr> leaves(leaf_count);
    auto build = [&](std::size_t from, std::size_t to) {
      for (std::size_t l = from; l < to; ++l) {
        auto leaf = std::make_shared<Leaf>();
        std::size_t begin = first + l * kNodeCapacity;
        std::size_t n = std::min(kNodeCapacity, count - begin);
        for (std::size_t k = 0; k < n; ++k) put(*leaf, k, make(begin + k));
        leaf->count = static_cast<std::uint8_t>(n);
        leaf->summary = sum(*leaf);
        leaves[l] = std::move(leaf);
      }
    };
    // Threads pay off only for large batches.
    constexpr std::size_t kLeavesPerThread = 1024;
    unsigned workers = static_cast<unsigned>(std::min<std::size_t>(threads, leaf_count / kLeavesPerThread));
    if (workers <= 1) {
      build(0, leaf_count);
    } else {
      std::vector<std::thread> pool;
      std::size_t per = (leaf_count + workers - 1) / workers;
      for (unsigned w = 1; w < workers; ++w) {
        std::size_t from = std::min(leaf_count, w * per), to = std::min(leaf_count, from + per);
        pool.emplace_back(build, from, to);
      }
      build(0, std::min(leaf_count, per));
      for (auto& t : pool) t.join();
    }
    for (auto& leaf : leaves) push_leaf(std::move(leaf));
  }

  // Two trees are the same when their shapes, summaries and items are.
  bool same_structure(const SumTree& other) const { return same(*root_, *other.root_); }

  class Cursor {
   public:
    explicit Cursor(const SumTree& tree) : tree_(&tree) { stack_.reserve(8); }

    // Positions the cursor on the item that contains `target`: with left bias an item ending exactly
    // at `target` is taken, with right bias the one starting there. Past the end there is no item.
    void seek(std::size_t target, Bias bias) {
      state_ = State::OnItem;
      stack_.clear();
      const Node* node = tree_->root_.get();
      std::size_t start = 0;
      for (;;) {
        std::size_t i = scan(*node, 0, start, target, bias);
        if (i == node->count) {
          to_end();
          return;
        }
        stack_.push_back({node, i, start});
        if (node->is_leaf()) break;
        node = as_inner(*node).children[i].get();
      }
      position_ = stack_.back().start;
    }

    // As seek(), continuing from where the cursor stands; never moves backwards.
    void seek_forward(std::size_t target, Bias bias) {
      if (state_ != State::OnItem) {
        if (state_ == State::End) return;
        seek(target, bias);
        return;
      }
      while (!stack_.empty()) {
        Entry& e = stack_.back();
        e.index = scan(*e.node, e.index, e.start, target, bias);
        if (e.index < e.node->count) break;
        stack_.pop_back();
        advance_parent();
      }
      if (stack_.empty()) {
        to_end();
        return;
      }
      while (!stack_.back().node->is_leaf()) {
        const Entry& e = stack_.back();
        const Node* child = as_inner(*e.node).children[e.index].get();
        std::size_t start = e.start;
        std::size_t i = scan(*child, 0, start, target, bias);
        if (i == child->count) [[unlikely]]
          xstd::fatal("internal error: entered unreachable code");
        stack_.push_back({child, i, start});
      }
      position_ = stack_.back().start;
    }

    void next() {
      if (state_ == State::Unpositioned || state_ == State::Start) {
        seek(0, Bias::Right);
        return;
      }
      if (state_ == State::End) return;
      while (!stack_.empty()) {
        Entry& e = stack_.back();
        e.start += e.node->summaries[e.index];
        ++e.index;
        if (e.index < e.node->count) break;
        stack_.pop_back();
      }
      if (stack_.empty()) {
        to_end();
        return;
      }
      descend(/*rightmost=*/false);
    }

    void prev() {
      if (state_ == State::Unpositioned || state_ == State::Start) {
        to_start();
        return;
      }
      if (state_ == State::End) {
        if (tree_->empty()) {
          to_start();
          return;
        }
        stack_.clear();
        const Node* root = tree_->root_.get();
        stack_.push_back({root, root->count - 1u, root->summary - root->summaries[root->count - 1]});
        state_ = State::OnItem;
        descend(/*rightmost=*/true);
        return;
      }
      while (!stack_.empty()) {
        Entry& e = stack_.back();
        if (e.index > 0) {
          --e.index;
          e.start -= e.node->summaries[e.index];
          break;
        }
        stack_.pop_back();
      }
      if (stack_.empty()) {
        to_start();
        return;
      }
      descend(/*rightmost=*/true);
    }

    // The current item, or nullptr before the first and past the last.
    const Item* item() const {
      if (state_ != State::OnItem) return nullptr;
      const Entry& e = stack_.back();
      return &as_leaf(*e.node).items[e.index];
    }
    // The summed position where the current item starts.
    std::size_t start() const {
      check_positioned();
      return position_;
    }
    // The summed position where the current item ends.
    std::size_t end() const {
      check_positioned();
      const Item* it = item();
      return it ? position_ + it->summary() : position_;
    }

   private:
    enum class State : std::uint8_t { Unpositioned, Start, OnItem, End };
    struct Entry {
      const Node* node;
      std::size_t index;
      std::size_t start;  // summed position before the child or item at `index`
    };

    // The first index from `i` whose end satisfies the bias; `start` advances past skipped entries.
    static std::size_t scan(const Node& node, std::size_t i, std::size_t& start, std::size_t target, Bias bias) {
      for (; i < node.count; ++i) {
        std::size_t end = start + node.summaries[i];
        if (bias == Bias::Right ? target < end : target <= end) break;
        start = end;
      }
      return i;
    }

    void advance_parent() {
      if (stack_.empty()) return;
      Entry& p = stack_.back();
      p.start += p.node->summaries[p.index];
      ++p.index;
    }

    // From the child at the top entry down to a leaf, along its first or last children.
    void descend(bool rightmost) {
      while (!stack_.back().node->is_leaf()) {
        const Entry& e = stack_.back();
        const Node* child = as_inner(*e.node).children[e.index].get();
        if (rightmost) {
          std::size_t last = child->count - 1u;
          stack_.push_back({child, last, e.start + child->summary - child->summaries[last]});
        } else {
          stack_.push_back({child, 0, e.start});
        }
      }
      position_ = stack_.back().start;
      state_ = State::OnItem;
    }

    void to_end() {
      stack_.clear();
      state_ = State::End;
      position_ = tree_->summary();
    }
    void to_start() {
      stack_.clear();
      state_ = State::Start;
      position_ = 0;
    }
    void check_positioned() const {
      if (state_ == State::Unpositioned) [[unlikely]]
        xstd::fatal("Must call `seek`, `next` or `prev` before calling this method");
    }

    const SumTree* tree_;
    std::vector<Entry> stack_;
    std::size_t position_ = 0;
    State state_ = State::Unpositioned;
  };

  Cursor cursor() const { return Cursor(*this); }

 private:
  static void put(Leaf& leaf, std::size_t k, const Item& item) {
    leaf.items[k] = item;
    leaf.summaries[k] = item.summary();
  }
  static std::size_t sum(const Node& n) {
    std::size_t s = 0;
    for (std::size_t i = 0; i < n.count; ++i) s += n.summaries[i];
    return s;
  }

  static Node& make_mut(NodePtr& p) {
    if (p.use_count() != 1) {
      if (p->is_leaf()) {
        p = std::make_shared<Leaf>(as_leaf(*p));
      } else {
        p = std::make_shared<Inner>(as_inner(*p));
      }
    }
    return *p;
  }

  std::size_t last_leaf_count() const noexcept {
    const Node* n = root_.get();
    while (!n->is_leaf()) n = static_cast<const Inner*>(n)->children[n->count - 1].get();
    return n->count;
  }

  static void append_to_last_leaf(NodePtr& p, const Item& item) {
    Node& n = make_mut(p);
    if (n.is_leaf()) {
      put(as_leaf(n), n.count, item);
      n.summary += n.summaries[n.count];
      ++n.count;
      return;
    }
    Inner& inner = as_inner(n);
    NodePtr& last = inner.children[n.count - 1];
    append_to_last_leaf(last, item);
    n.summaries[n.count - 1] = last->summary;
    n.summary = sum(n);
  }

  template <class F>
  static void update_last_in(NodePtr& p, F& f) {
    Node& n = make_mut(p);
    if (n.is_leaf()) {
      Leaf& leaf = as_leaf(n);
      Item& item = leaf.items[n.count - 1];
      f(item);
      n.summaries[n.count - 1] = item.summary();
    } else {
      NodePtr& last = as_inner(n).children[n.count - 1];
      update_last_in(last, f);
      n.summaries[n.count - 1] = last->summary;
    }
    n.summary = sum(n);
  }

  static NodePtr make_inner(std::uint8_t height, std::initializer_list<NodePtr> children) {
    auto inner = std::make_shared<Inner>();
    inner->height = height;
    for (const NodePtr& c : children) {
      inner->summaries[inner->count] = c->summary;
      inner->children[inner->count] = c;
      ++inner->count;
    }
    inner->summary = sum(*inner);
    return inner;
  }

  // Appends `sub` (lower than `p`) on the right edge; returns a new right sibling of `p` when `p` has
  // no room left.
  static NodePtr push_node(NodePtr& p, NodePtr sub) {
    Node& n = make_mut(p);
    Inner& inner = as_inner(n);
    NodePtr overflow;
    if (n.height == sub->height + 1) {
      overflow = std::move(sub);
    } else {
      NodePtr& last = inner.children[n.count - 1];
      overflow = push_node(last, std::move(sub));
      n.summaries[n.count - 1] = last->summary;
    }
    NodePtr result;
    if (overflow) {
      if (n.count < kNodeCapacity) {
        n.summaries[n.count] = overflow->summary;
        inner.children[n.count] = std::move(overflow);
        ++n.count;
      } else {
        result = make_inner(n.height, {std::move(overflow)});
      }
    }
    n.summary = sum(n);
    return result;
  }

  void push_leaf(NodePtr leaf) {
    if (root_->is_leaf()) {
      if (root_->count == 0) {
        root_ = std::move(leaf);
      } else {
        root_ = make_inner(1, {root_, std::move(leaf)});
      }
      return;
    }
    NodePtr overflow = push_node(root_, std::move(leaf));
    if (overflow) root_ = make_inner(static_cast<std::uint8_t>(root_->height + 1), {root_, std::move(overflow)});
  }

  static bool same(const Node& a, const Node& b) {
    if (a.height != b.height || a.count != b.count || a.summary != b.summary) return false;
    for (std::size_t i = 0; i < a.count; ++i) {
      if (a.summaries[i] != b.summaries[i]) return false;
      if (a.is_leaf()) {
        if (!(as_leaf(a).items[i] == as_leaf(b).items[i])) return false;
      } else if (!same(*as_inner(a).children[i], *as_inner(b).children[i])) {
        return false;
      }
    }
    return true;
  }

  NodePtr root_;
};

}  // namespace ropex
