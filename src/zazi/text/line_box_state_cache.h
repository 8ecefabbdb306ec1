#pragma once
// Each window's cache of laid-out and wrapped paragraph lines, in two generations: what the frame
// being drawn has used, and what the previous frame used (taken over on a hit, released when the
// next frame finishes without it). What is released waits in a bounded spare, oldest out first, so
// that a text shown again after frames without it (a popup reopened, a width changed back) finds
// its lines still laid out. A line's glyphs do not depend on the width it wraps at: a line asked
// for at a new width takes the glyphs of any state of it still alive and only wraps them again.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xstd/shared_string.h"
#include "zazi/style/text_style.h"
#include "zazi/text/line_box_state.h"
#include "zazi/text/platform_text_system.h"

namespace zazi {

struct LineBox;

struct LineCacheKey {
  xstd::SharedString text;
  xstd::SmallVector<LineLayoutRun, 1> line_layout_runs;
  std::optional<SpanElementLayouts> span_element_layouts;
  std::optional<Pixels> wrap_width;
  std::optional<std::size_t> line_clamp;
  // Wrapping depends on it, so two requests that differ only here must not share a state.
  std::optional<OverflowWrap> overflow_wrap;
  // Of all the above, taken once: a kept key is hashed again on every keep, take-over and rehash,
  // and hashing it anew would read its whole text each time.
  std::size_t hash = 0;
  // Of what the glyphs depend on (the text, its runs and its elements), taken once too.
  std::size_t shape_hash = 0;
};

// The arguments of one lookup, borrowed: a hit copies nothing.
struct LineCacheQuery {
  std::string_view text;
  std::span<const LineLayoutRun> line_layout_runs;
  const SpanElementLayouts* span_element_layouts = nullptr;
  std::optional<Pixels> wrap_width;
  std::optional<std::size_t> line_clamp;
  std::optional<OverflowWrap> overflow_wrap;
};

// Lengths and numbers only: the text itself may be a secret typed into a field.
std::string debug_string(const LineCacheQuery& key);

// How much of what frames have stopped using a cache keeps; past any bound the longest released
// goes first. Lines cost some tens of bytes a byte of text laid out, so the text alone does not
// bound their memory: the heap their glyphs and lines hold does (a long reply streamed past the
// view releases its lines by the hundred, and would otherwise leave megabytes of them behind).
struct LineCacheSpareBound {
  std::size_t entries = 2048;
  std::size_t text_bytes = 128 * 1024;
  std::size_t held_bytes = 1 << 20;
  // The heap kept once the window rests (two frames in a row laid nothing out that was not in the
  // frame before, or a frame came after a second without any): a streamed reply leaves its whole
  // bound of lines behind, and a text shown again after a rest is laid out again a screen at most.
  std::size_t resting_held_bytes = 256 * 1024;
};

// The states the lookups of this thread answered while it lives (nested recordings each get them),
// for a caller that holds them until the same work runs again and hands them to `restore`: a
// list row measured beyond the view is drawn many frames later, when the lines it laid out would
// have left the cache. Lines laid out in pieces (long_line.h) are not held.
class LineCacheRecording {
 public:
  LineCacheRecording();
  ~LineCacheRecording();
  LineCacheRecording(const LineCacheRecording&) = delete;
  LineCacheRecording& operator=(const LineCacheRecording&) = delete;

  // Each state once (in no particular order); the recording starts over.
  std::vector<std::shared_ptr<const LineBoxState>> take();
  static void note(const std::shared_ptr<const LineBoxState>& state);

 private:
  std::vector<std::shared_ptr<const LineBoxState>> states_;
  LineCacheRecording* outer_;
};

// What a cached state holds on the heap, as the spare's bound counts it.
std::size_t line_cache_held_bytes(const LineBoxState& state);

class LineBoxStateCache {
 public:
  explicit LineBoxStateCache(std::shared_ptr<PlatformTextSystem> platform, LineCacheSpareBound spare = {});

  std::shared_ptr<const LineBoxState> get(std::string_view text, std::span<const LineLayoutRun> runs,
                                          const SpanElementLayouts* element_layouts, std::optional<Pixels> wrap_width,
                                          std::optional<std::size_t> line_clamp, std::optional<OverflowWrap> overflow_wrap);

  // Takes a state over from the previous frame into the current one, as a lookup that hits would:
  // a text element that keeps its laid-out lines and shapes nothing while its text stays the same
  // keeps them cached, so that an edit of it later shapes only the lines it changed.
  void keep(const LineBoxState& state);
  // The same for every box's state, under one taking of the locks (a long text has thousands).
  void keep(std::span<const LineBox> boxes);
  // Puts states a recording took back into the frame being drawn under the keys they were made
  // for, as lookups that hit would take them over: from the frames or the spare when an equal key
  // is still there, else the given state itself (states are immutable, and a key names all its
  // state depends on). States without a key are passed over.
  void restore(std::span<const std::shared_ptr<const LineBoxState>> states);
  // The frame being drawn, never the same twice in any window's cache: a text that has kept its
  // lines in it, or shaped them in it, has nothing to keep again until it changes.
  std::uint64_t frame_id() const noexcept { return frame_id_.load(std::memory_order_relaxed); }
  // The current frame becomes the previous one; the previous one's entries are released. `now`:
  // when the frame ends (tests give their own).
  void finish_frame(std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
  // Takes over the previous frame's entries at positions [start, end) of its used keys.
  void reuse_range(std::size_t start, std::size_t end);
  // Cuts the current frame's used keys back to n (the entries stay).
  void truncate(std::size_t n);
  // Number of keys the current frame has used: the position a caller records to reuse later.
  std::size_t used_len();
  // States computed so far, and of them those whose line the platform shaped (the others took the
  // glyphs of a state of the same line at another width), for tests and benchmarks.
  std::size_t computed() const { return computed_; }
  std::size_t shaped() const { return shaped_; }
  // Entries released and kept in the spare, and their texts' bytes (for tests).
  std::size_t spare_len();
  std::size_t spare_text_bytes();
  // What the spare's entries hold on the heap, as the bound counts it (for tests).
  std::size_t spare_held_bytes();

 private:
  using KeyPtr = std::shared_ptr<const LineCacheKey>;
  // A query with its hash, taken once for the lookups in both frames.
  struct Lookup {
    const LineCacheQuery& query;
    std::size_t hash;
  };
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(const KeyPtr& key) const { return key->hash; }
    std::size_t operator()(const Lookup& l) const { return l.hash; }
  };
  struct Eq {
    using is_transparent = void;
    bool operator()(const KeyPtr& a, const KeyPtr& b) const;
    bool operator()(const Lookup& a, const KeyPtr& b) const;
    bool operator()(const KeyPtr& a, const Lookup& b) const { return (*this)(b, a); }
  };
  using Map = std::unordered_map<KeyPtr, std::shared_ptr<const LineBoxState>, Hash, Eq>;
  // The same keys told apart only by what shaping depends on.
  struct ShapeHash {
    using is_transparent = void;
    std::size_t operator()(const KeyPtr& key) const { return key->shape_hash; }
    std::size_t operator()(const Lookup& l) const { return l.hash; }
  };
  struct ShapeEq {
    using is_transparent = void;
    bool operator()(const KeyPtr& a, const KeyPtr& b) const;
    bool operator()(const Lookup& a, const KeyPtr& b) const;
    bool operator()(const KeyPtr& a, const Lookup& b) const { return (*this)(b, a); }
  };
  // The glyphs of a state still alive (in the cache or in a text that holds it) that shows the
  // query's line, to wrap again instead of shaping; none when no such state lives.
  std::shared_ptr<const LineBoxState> shaped_state(const LineCacheQuery& query, std::size_t shape_hash);
  void record_shaped(const KeyPtr& key, const std::shared_ptr<const LineBoxState>& state);
  // keep's work with both locks held.
  void keep_locked(const LineBoxState& state);
  // Released entries, under previous_lock_. The order may still name keys taken back since, and a
  // key released twice by its first place: such a key goes early, which costs only a layout.
  struct Spare {
    Map lines;
    std::deque<KeyPtr> order;
    std::size_t text_bytes = 0;
    std::size_t held_bytes = 0;
  };
  Map::node_type take_spare_locked(Map::iterator it);
  // The entry for `key` kept from the last frame or in the spare, taken out (empty when neither
  // holds one); under previous_lock_.
  template <class Key>
  Map::node_type take_kept_locked(const Key& key, bool* from_spare = nullptr);
  void release_locked(Map::node_type node);
  void trim_spare_locked(std::size_t held_bound);
  static std::uint64_t next_frame_id() noexcept;
  struct Frame {
    std::vector<KeyPtr> used;
    Map lines;
  };

  std::shared_ptr<PlatformTextSystem> platform_;
  std::mutex previous_lock_;
  Frame previous_;
  Spare spare_;
  LineCacheSpareBound spare_bound_;
  std::shared_mutex current_lock_;
  Frame current_;
  std::size_t computed_ = 0;
  std::size_t shaped_ = 0;
  // Entries taken back from the spare (under previous_lock_), and what computed_ and it added up to
  // at the last two frames' ends: a frame whose sum stays the same laid nothing new out.
  std::size_t spare_taken_ = 0;
  std::size_t arrived_at_finish_ = 0;
  bool quiet_frame_before_ = false;
  std::optional<std::chrono::steady_clock::time_point> last_finish_;
  // Every state computed, by its line's shaping, held weakly: a state lives as long as the frames
  // or the texts that use it, and those that died are swept out once the map has doubled.
  std::mutex shapes_lock_;
  std::unordered_map<KeyPtr, std::weak_ptr<const LineBoxState>, ShapeHash, ShapeEq> shapes_;
  std::size_t shapes_swept_ = 0;
  std::atomic<std::uint64_t> frame_id_;
};

}  // namespace zazi
