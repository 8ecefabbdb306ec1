/*
 * Keeps laid-out lines from frame to frame so that unchanged text is neither shaped nor wrapped
 * again. A lookup tries the current frame's lines, then the previous frame's, then a bounded spare
 * store, and computes a state only when all of them miss; even then it can copy the shaping of a
 * live state that differs only in wrapping. Entries move between the stores as map nodes.
 * Finishing a frame releases the unused previous lines to the spare and makes the current frame
 * the previous one. Code that holds both frame locks takes previous_lock_ before current_lock_.
 */
#include "zazi/text/line_box_state_cache.h"

#include <algorithm>
#include <bit>
#include <string>

#include "xlog/log.h"
#include "xstd/fatal.h"
#include "zazi/text/line_box.h"
#include "zazi/text/long_line.h"

namespace zazi {

namespace {

// The shifted copies of h make the result depend on the order of the values, so fields have to be
// mixed in the same order everywhere.
void mix(std::size_t& h, std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
std::size_t bits(Pixels p) { return std::bit_cast<std::uint32_t>(p.value); }

// What a line's glyphs depend on: its text, its runs and its inline elements.
std::size_t shape_hash_parts(std::string_view text, std::span<const LineLayoutRun> runs,
                             const SpanElementLayouts* elements) {
  std::size_t h = std::hash<std::string_view>{}(text);
  mix(h, runs.size());
  for (const auto& r : runs) {
    mix(h, r.len);
    mix(h, r.font_id.value);
    mix(h, bits(r.font_size));
    mix(h, bits(r.line_height));
  }
  // Tells a missing element list from an empty one, as same_elements does.
  mix(h, elements != nullptr);
  if (elements) {
    mix(h, elements->size());
    for (const auto& e : *elements) {
      mix(h, bits(e.bounds.origin.x));
      mix(h, bits(e.bounds.origin.y));
      mix(h, bits(e.bounds.size.width));
      mix(h, bits(e.bounds.size.height));
      mix(h, e.utf8_ix);
    }
  }
  return h;
}

// The whole key: the shaping's and the wrapping's.
std::size_t hash_parts(std::size_t shape_hash, std::optional<Pixels> wrap_width, std::optional<std::size_t> clamp,
                       std::optional<OverflowWrap> wrap) {
  // Continues from the shape hash, so the text is hashed once for both keys.
  std::size_t h = shape_hash;
  mix(h, wrap_width.has_value());
  if (wrap_width) mix(h, bits(*wrap_width));
  // The flag keeps an absent clamp apart from a clamp of 0; the other optional fields are mixed
  // the same way.
  mix(h, clamp.has_value());
  if (clamp) mix(h, *clamp);
  mix(h, wrap.has_value());
  if (wrap) mix(h, static_cast<std::size_t>(*wrap));
  return h;
}

bool same_runs(std::span<const LineLayoutRun> a, std::span<const LineLayoutRun> b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].len != b[i].len || a[i].font_id != b[i].font_id || a[i].font_size.value != b[i].font_size.value ||
        a[i].line_height.value != b[i].line_height.value) {
      return false;
    }
  }
  return true;
}

bool same_elements(const SpanElementLayouts* a, const SpanElementLayouts* b) {
  if (!a || !b) return !a && !b;
  if (a->size() != b->size()) return false;
  for (std::size_t i = 0; i < a->size(); ++i) {
    const auto& x = (*a)[i];
    const auto& y = (*b)[i];
    if (x.utf8_ix != y.utf8_ix || x.bounds.origin.x.value != y.bounds.origin.x.value ||
        x.bounds.origin.y.value != y.bounds.origin.y.value || x.bounds.size.width.value != y.bounds.size.width.value ||
        x.bounds.size.height.value != y.bounds.size.height.value) {
      return false;
    }
  }
  return true;
}

bool same_width(std::optional<Pixels> a, std::optional<Pixels> b) {
  if (!a || !b) return !a && !b;
  // Compared by bit pattern, just as the width is hashed: a NaN width matches itself, while 0 and
  // -0 are different keys.
  return bits(*a) == bits(*b);
}

LineCacheQuery query_of(const LineCacheKey& k) {
  // The query points into the key and may be used only while the key lives.
  return {k.text.view(), k.line_layout_runs, k.span_element_layouts ? &*k.span_element_layouts : nullptr,
          k.wrap_width, k.line_clamp, k.overflow_wrap};
}

bool same_shaping(const LineCacheQuery& a, const LineCacheQuery& b) {
  // Wrap width, clamp and overflow wrap are left out, so one shaping serves a line at every width.
  return a.text == b.text && same_runs(a.line_layout_runs, b.line_layout_runs) &&
         same_elements(a.span_element_layouts, b.span_element_layouts);
}

// A copy of a laid-out line with every run's glyphs in one block, as the platform lays one out.
LineLayout copy_line_layout(const LineLayout& from) {
  LineLayout out;
  out.len = from.len;
  out.width = from.width;
  out.height = from.height;
  // Counted first so that a single block can take the glyphs of all runs: runs of 12 and 30 glyphs
  // need room for 42. A line without glyphs gets no block.
  std::size_t count = 0;
  for (const GlyphRun& run : from.runs) count += run.glyphs.size();
  std::shared_ptr<GlyphBlock> block;
  if (count) block = std::make_shared<GlyphBlock>(count * sizeof(ShapedGlyph));
  out.runs.reserve(from.runs.size());
  for (const GlyphRun& run : from.runs) {
    GlyphRun copy;
    copy.kind = run.kind;
    copy.glyphs = GlyphVector(run.glyphs.begin(), run.glyphs.end(), GlyphAllocator<ShapedGlyph>(block));
    copy.run_ix = run.run_ix;
    copy.font_id = run.font_id;
    copy.utf8_ix = run.utf8_ix;
    copy.len = run.len;
    copy.font_size = run.font_size;
    copy.ascent = run.ascent;
    copy.descent = run.descent;
    copy.line_height = run.line_height;
    copy.x = run.x;
    copy.width = run.width;
    copy.y = run.y;
    copy.height = run.height;
    out.runs.push_back(std::move(copy));
  }
  // Only after the last run has been copied, as each copy above takes its room from the block.
  if (block) block->seal();
  return out;
}

}  // namespace

std::string debug_string(const LineCacheQuery& k) {
  // Gives the length of the text and not the text itself, which therefore does not reach the log
  // this way.
  std::string out = "LineCacheKey { text.len: " + std::to_string(k.text.size()) + ", line_layout_runs: [";
  for (std::size_t i = 0; i < k.line_layout_runs.size(); ++i) {
    const auto& r = k.line_layout_runs[i];
    out += (i ? ", " : "") + std::string("{ len: ") + std::to_string(r.len) + ", font_id: " + std::to_string(r.font_id.value) +
           ", font_size: " + std::to_string(r.font_size.value) + ", line_height: " + std::to_string(r.line_height.value) + " }";
  }
  out += "], span_element_layouts: " + (k.span_element_layouts ? std::to_string(k.span_element_layouts->size()) : "None");
  out += ", wrap_width: " + (k.wrap_width ? std::to_string(k.wrap_width->value) : "None");
  out += ", line_clamp: " + (k.line_clamp ? std::to_string(*k.line_clamp) : "None");
  out += ", overflow_wrap: " + (k.overflow_wrap ? std::to_string(static_cast<int>(*k.overflow_wrap)) : "None") + " }";
  return out;
}

bool LineBoxStateCache::Eq::operator()(const KeyPtr& a, const KeyPtr& b) const {
  // The same key object needs no comparison; otherwise a is turned into a lookup with its stored
  // hash and compared field by field.
  return a == b || (*this)(Lookup{query_of(*a), a->hash}, b);
}
bool LineBoxStateCache::Eq::operator()(const Lookup& l, const KeyPtr& key) const {
  // The hash rejects most differing keys cheaply. Equal hashes prove nothing, so every field is
  // still compared below; a collision would otherwise return another line's layout.
  if (l.hash != key->hash) return false;
  const LineCacheQuery& a = l.query;
  auto b = query_of(*key);
  return a.text == b.text && same_runs(a.line_layout_runs, b.line_layout_runs) &&
         same_elements(a.span_element_layouts, b.span_element_layouts) && same_width(a.wrap_width, b.wrap_width) &&
         a.line_clamp == b.line_clamp && a.overflow_wrap == b.overflow_wrap;
}

bool LineBoxStateCache::ShapeEq::operator()(const KeyPtr& a, const KeyPtr& b) const {
  return a == b || (a->shape_hash == b->shape_hash && same_shaping(query_of(*a), query_of(*b)));
}
bool LineBoxStateCache::ShapeEq::operator()(const Lookup& l, const KeyPtr& key) const {
  // Here the lookup's hash has to be the shape hash, although the same type carries the whole
  // key's hash for the frame maps. Passing the wrong one makes every lookup miss.
  return l.hash == key->shape_hash && same_shaping(l.query, query_of(*key));
}

std::shared_ptr<const LineBoxState> LineBoxStateCache::shaped_state(const LineCacheQuery& query,
                                                                   std::size_t shape_hash) {
  std::lock_guard lock(shapes_lock_);
  auto it = shapes_.find(Lookup{query, shape_hash});
  if (it == shapes_.end()) return nullptr;
  // The map holds weak pointers and keeps no state alive. A state that is gone gives null, which
  // the caller treats like a line never shaped.
  return it->second.lock();
}

void LineBoxStateCache::record_shaped(const KeyPtr& key, const std::shared_ptr<const LineBoxState>& state) {
  std::lock_guard lock(shapes_lock_);
  // The newest state stands for its line (the one before may be gone), under the key first
  // recorded: it tells the same shaping, and is not allocated again at every width.
  auto [it, inserted] = shapes_.try_emplace(key, state);
  if (!inserted) it->second = state;
  // Sweeping only after the map has grown well past its last swept size spreads the cost over many
  // insertions: if a sweep leaves 100 entries, the next one comes at 457.
  if (shapes_.size() > 2 * shapes_swept_ + 256) {
    std::erase_if(shapes_, [](const auto& entry) { return entry.second.expired(); });
    shapes_swept_ = shapes_.size();
  }
}

std::uint64_t LineBoxStateCache::next_frame_id() noexcept {
  // One counter for all caches in the process, so two caches never share an id. Relaxed order is
  // enough, since only uniqueness matters.
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

LineBoxStateCache::LineBoxStateCache(std::shared_ptr<PlatformTextSystem> platform, LineCacheSpareBound spare)
    : platform_(std::move(platform)), spare_bound_(spare), frame_id_(next_frame_id()) {}

namespace {

// The heap an entry holds: its key and state with their nodes and counts, the text, and the runs,
// glyphs and lines laid out.
std::size_t held_bytes(const LineCacheKey& key, const LineBoxState& state) {
  constexpr std::size_t kNodes = 128;
  std::size_t n = kNodes + sizeof(LineCacheKey) + sizeof(LineBoxState) + key.text.size();
  if (key.line_layout_runs.size() > 1) n += key.line_layout_runs.size() * sizeof(LineLayoutRun);
  if (state.layout.runs.size() > 4) n += state.layout.runs.capacity() * sizeof(GlyphRun);
  for (const GlyphRun& run : state.layout.runs) n += run.glyphs.capacity() * sizeof(ShapedGlyph);
  // A single segment is stored inside the state, whose size is already counted; only more than one
  // takes heap memory.
  if (state.segments.size() > 1) n += state.segments.capacity() * sizeof(Segment);
  return n;
}

// The innermost live recording of this thread. Recordings form a stack through outer_, so they
// have to end in reverse order and on the thread that began them.
thread_local LineCacheRecording* t_recording = nullptr;

}  // namespace

std::size_t line_cache_held_bytes(const LineBoxState& state) {
  return state.cache_key ? held_bytes(*state.cache_key, state) : 0;
}

LineCacheRecording::LineCacheRecording() : outer_(t_recording) { t_recording = this; }

LineCacheRecording::~LineCacheRecording() {
  t_recording = outer_;
  // What a nested recording saw also belongs to the one around it.
  if (outer_) outer_->states_.insert(outer_->states_.end(), states_.begin(), states_.end());
}

std::vector<std::shared_ptr<const LineBoxState>> LineCacheRecording::take() {
  std::vector<std::shared_ptr<const LineBoxState>> out = std::move(states_);
  // Leaves nothing behind for the destructor, which would otherwise hand the same states to the
  // outer recording again.
  states_.clear();
  // The outer recording gets them too, as it would at this one's end.
  if (outer_) outer_->states_.insert(outer_->states_.end(), out.begin(), out.end());
  // Sorting by address brings duplicates together for unique; the result therefore does not follow
  // the order of use.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void LineCacheRecording::note(const std::shared_ptr<const LineBoxState>& state) {
  // Long lines are left out of recordings, and without a live recording this does nothing.
  if (t_recording && state && !state->long_line) t_recording->states_.push_back(state);
}

LineBoxStateCache::Map::node_type LineBoxStateCache::take_spare_locked(Map::iterator it) {
  spare_.text_bytes -= it->first->text.size();
  // Has to be the same figure that release_locked added, or the total drifts. That holds because
  // keys and states do not change once they are cached. The key's place in spare_.order stays
  // behind, and trimming copes with it.
  spare_.held_bytes -= held_bytes(*it->first, *it->second);
  return spare_.lines.extract(it);
}

// Takes either a lookup or a key pointer, with previous_lock_ held by the caller. An empty node
// means that neither store has the line. The previous frame's list of used keys is left alone, so
// positions in it stay valid for reuse_range.
template <class Key>
LineBoxStateCache::Map::node_type LineBoxStateCache::take_kept_locked(const Key& key, bool* from_spare) {
  if (auto it = previous_.lines.find(key); it != previous_.lines.end()) return previous_.lines.extract(it);
  if (auto it = spare_.lines.find(key); it != spare_.lines.end()) {
    if (from_spare) *from_spare = true;
    return take_spare_locked(it);
  }
  return {};
}

void LineBoxStateCache::release_locked(Map::node_type node) {
  // A bound of zero turns the spare off: the node is destroyed on return, and the entry with it.
  if (spare_bound_.entries == 0 || spare_bound_.text_bytes == 0 || spare_bound_.held_bytes == 0) return;
  // The key and both sizes are read before the node is moved into the map, after which it is
  // empty.
  KeyPtr key = node.key();
  const std::size_t bytes = key->text.size();
  const std::size_t held = held_bytes(*key, *node.mapped());
  // An equal key already spare was released first and stays (a lookup takes spare keys back before
  // it computes one anew, so this does not happen).
  if (!spare_.lines.insert(std::move(node)).inserted) return;
  spare_.text_bytes += bytes;
  spare_.held_bytes += held;
  spare_.order.push_back(std::move(key));
}

void LineBoxStateCache::trim_spare_locked(std::size_t held_bound) {
  // Drops the entries released longest ago until all three bounds hold.
  while (!spare_.order.empty() &&
         (spare_.lines.size() > spare_bound_.entries || spare_.text_bytes > spare_bound_.text_bytes ||
          spare_.held_bytes > held_bound)) {
    const KeyPtr key = std::move(spare_.order.front());
    spare_.order.pop_front();
    // The place may be stale because its entry was taken back. Comparing key pointers, not
    // contents, also spares a newer entry that has an equal key of its own.
    if (auto it = spare_.lines.find(key); it != spare_.lines.end() && it->first == key) take_spare_locked(it);
  }
  // Keys taken back leave their place in the order behind; past twice the entries they go.
  if (spare_.order.size() > 2 * spare_.lines.size() + 64) {
    std::erase_if(spare_.order, [&](const KeyPtr& key) {
      auto it = spare_.lines.find(key);
      return it == spare_.lines.end() || it->first != key;
    });
  }
}

std::size_t LineBoxStateCache::spare_len() {
  // The spare has no lock of its own; the previous frame's lock guards it too.
  std::lock_guard lock(previous_lock_);
  return spare_.lines.size();
}

std::size_t LineBoxStateCache::spare_text_bytes() {
  std::lock_guard lock(previous_lock_);
  return spare_.text_bytes;
}

std::size_t LineBoxStateCache::spare_held_bytes() {
  std::lock_guard lock(previous_lock_);
  return spare_.held_bytes;
}

std::shared_ptr<const LineBoxState> LineBoxStateCache::get(std::string_view text, std::span<const LineLayoutRun> runs,
                                                           const SpanElementLayouts* element_layouts,
                                                           std::optional<Pixels> wrap_width,
                                                           std::optional<std::size_t> line_clamp,
                                                           std::optional<OverflowWrap> overflow_wrap) {
  // Only borrows the caller's arguments, so a hit builds no key.
  const LineCacheQuery query{text, runs, element_layouts, wrap_width, line_clamp, overflow_wrap};
  const std::size_t shape_hash = shape_hash_parts(text, runs, element_layouts);
  const Lookup lookup{query, hash_parts(shape_hash, wrap_width, line_clamp, overflow_wrap)};
  {
    // A shared lock lets several threads find lines at the same time.
    std::shared_lock lock(current_lock_);
    if (auto it = current_.lines.find(lookup); it != current_.lines.end()) {
      LineCacheRecording::note(it->second);
      return it->second;
    }
  }
  // Lives outside the block so that previous_lock_ is released before current_lock_ is taken; get
  // never holds both.
  Map::node_type taken;
  {
    std::lock_guard lock(previous_lock_);
    bool from_spare = false;
    taken = take_kept_locked(lookup, &from_spare);
    if (from_spare) ++spare_taken_;
  }
  if (!taken.empty()) {
    // The entry's own node moves over: a take-over allocates nothing.
    std::unique_lock lock(current_lock_);
    // State and key are read here because the insertion below empties the node.
    auto state = taken.mapped();
    current_.used.push_back(taken.key());
    auto inserted = current_.lines.insert(std::move(taken));
    // Between the two locks another thread may have put in an equal key. The entry then takes the
    // state returned here, so that the map and this caller agree.
    if (!inserted.inserted) inserted.position->second = state;
    lock.unlock();
    LineCacheRecording::note(state);
    return state;
  }
  XLOG_DEBUG("zazi::line::line_box_state_cache", "compute line box state, line_cache_key=" + debug_string(query));
  auto key = std::make_shared<LineCacheKey>();
  key->text = xstd::SharedString(text);
  LineBoxState state;
  bool shaped_here = true;
  // Only a line without inline elements is laid out in pieces; a long text with elements goes
  // through the whole-line path.
  if (text.size() > kLongLineBytes && !element_layouts) {
    state = long_line_box_state(platform_, key->text, runs, wrap_width, line_clamp, overflow_wrap);
  } else {
    LineLayout layout;
    if (auto shaped = shaped_state(query, shape_hash); shaped && !shaped->long_line) {
      // The found state is const and shared, so wrapping needs a layout of its own. When a window
      // is resized, this leaves only the wrapping to be done again.
      layout = copy_line_layout(shaped->layout);
      shaped_here = false;
    } else {
      layout = platform_->layout_line(text, runs);
      if (element_layouts) layout = line_layout(std::move(layout), *element_layouts);
    }
    state = line_box_state_new(std::move(layout));
    // Without a wrap width, clamp and overflow wrap have no effect on this path, yet they remain
    // part of the key.
    if (wrap_width) line_box_state_wrap(state, text, *wrap_width, line_clamp, overflow_wrap);
  }
  key->line_layout_runs.assign(runs.begin(), runs.end());
  if (element_layouts) key->span_element_layouts = *element_layouts;
  key->wrap_width = wrap_width;
  key->line_clamp = line_clamp;
  key->overflow_wrap = overflow_wrap;
  // The maps rely on both stored hashes, so the key must not change after it is published below.
  key->hash = lookup.hash;
  key->shape_hash = shape_hash;
  // The state holds its key but the key does not hold the state, so there is no ownership cycle.
  state.cache_key = key;
  auto shared = std::make_shared<const LineBoxState>(std::move(state));
  // Long lines stay out of the shape map, since their layout holds no runs that could be copied.
  if (!shared->long_line) record_shaped(key, shared);
  // The layout above ran without this lock. Two threads may thus compute the same line; the later
  // state stays in the map, and each caller keeps a valid state of its own.
  std::unique_lock lock(current_lock_);
  ++computed_;
  if (shaped_here) ++shaped_;
  current_.lines.insert_or_assign(key, shared);
  current_.used.push_back(std::move(key));
  lock.unlock();
  LineCacheRecording::note(shared);
  return shared;
}

void LineBoxStateCache::restore(std::span<const std::shared_ptr<const LineBoxState>> states) {
  if (states.empty()) return;
  std::lock_guard previous(previous_lock_);
  std::unique_lock current(current_lock_);
  for (const std::shared_ptr<const LineBoxState>& state : states) {
    if (!state || !state->cache_key) continue;
    const KeyPtr& key = state->cache_key;
    if (current_.lines.contains(key)) continue;
    // An entry the cache still has is moved over and wins over the state passed in, which is used
    // only when neither store has the key.
    Map::node_type taken = take_kept_locked(key);
    // Lines arrived in this frame, as a take-over from the spare does: the window is not at rest.
    ++spare_taken_;
    if (!taken.empty()) {
      current_.used.push_back(taken.key());
      current_.lines.insert(std::move(taken));
    } else {
      current_.used.push_back(key);
      current_.lines.emplace(key, state);
    }
  }
}

void LineBoxStateCache::keep(const LineBoxState& state) {
  if (!state.cache_key) return;
  {
    // Spares the common case both exclusive locks. This lock has to be released before
    // previous_lock_ is taken, to keep the lock order; keep_locked then checks again, because the
    // line may have arrived meanwhile.
    std::shared_lock lock(current_lock_);
    if (current_.lines.contains(state.cache_key)) return;
  }
  std::lock_guard previous(previous_lock_);
  std::unique_lock current(current_lock_);
  keep_locked(state);
}

void LineBoxStateCache::keep(std::span<const LineBox> boxes) {
  // Both locks are taken once for all the boxes.
  std::lock_guard previous(previous_lock_);
  std::unique_lock current(current_lock_);
  for (const LineBox& box : boxes) {
    if (box.state) keep_locked(*box.state);
  }
}

void LineBoxStateCache::keep_locked(const LineBoxState& state) {
  if (!state.cache_key) return;
  const KeyPtr& key = state.cache_key;
  if (current_.lines.contains(key)) return;
  // Only this very state: an equal key computed anew since holds another.
  Map::node_type taken;
  if (auto it = previous_.lines.find(key); it != previous_.lines.end()) {
    if (it->second.get() == &state) taken = previous_.lines.extract(it);
  } else if (auto spare = spare_.lines.find(key); spare != spare_.lines.end() && spare->second.get() == &state) {
    taken = take_spare_locked(spare);
    ++spare_taken_;
  }
  // A state found in neither store is not added, unlike in restore.
  if (taken.empty()) return;
  current_.used.push_back(taken.key());
  current_.lines.insert(std::move(taken));
}

void LineBoxStateCache::finish_frame(std::chrono::steady_clock::time_point now) {
  std::lock_guard previous(previous_lock_);
  std::unique_lock current(current_lock_);
  while (!previous_.lines.empty()) release_locked(previous_.lines.extract(previous_.lines.begin()));
  // One quiet frame may be a pause in a scroll or an edit; two in a row are a window at rest, and
  // so is a frame after a second without any (a window draws nothing while it rests, a key now
  // and then).
  const std::size_t arrived = computed_ + spare_taken_;
  // The sum only grows, so an unchanged value means that no line was computed or brought in since
  // the last finish: 120 then and 120 now is a quiet frame.
  const bool quiet = arrived == arrived_at_finish_;
  const bool after_rest = last_finish_ && now - *last_finish_ >= std::chrono::seconds(1);
  const bool resting = (quiet && quiet_frame_before_) || after_rest;
  arrived_at_finish_ = arrived;
  quiet_frame_before_ = quiet;
  last_finish_ = now;
  // Runs after the release above, so the lines just given up count against the bounds. Lines of
  // the current frame are not in the spare and are unaffected.
  trim_spare_locked(resting ? std::min(spare_bound_.held_bytes, spare_bound_.resting_held_bytes) : spare_bound_.held_bytes);
  // The previous map is empty by now, so the new frame starts without lines. Its list still holds
  // the old keys until it is cleared below.
  std::swap(previous_, current_);
  current_.used.clear();
  frame_id_.store(next_frame_id(), std::memory_order_relaxed);
}

void LineBoxStateCache::reuse_range(std::size_t start, std::size_t end) {
  std::lock_guard previous(previous_lock_);
  std::unique_lock current(current_lock_);
  // Checked before anything moves. An empty range is allowed, also at the very end of the list.
  if (start > end || end > previous_.used.size()) {
    xstd::fatal("line box cache range " + std::to_string(start) + ".." + std::to_string(end) +
                " is outside the previous frame's " + std::to_string(previous_.used.size()) + " keys");
  }
  for (std::size_t i = start; i < end; ++i) {
    const KeyPtr& key = previous_.used[i];
    // The node is empty if the line has already moved, through a lookup or an earlier place in
    // this range.
    if (auto node = previous_.lines.extract(key); !node.empty()) {
      auto inserted = current_.lines.insert(std::move(node));
      if (!inserted.inserted) inserted.position->second = inserted.node.mapped();
    }
    // Listed even when no node moved, so that the range keeps its length and positions in the new
    // list line up: 2..5 adds three keys although two of them may be equal.
    current_.used.push_back(key);
  }
}

void LineBoxStateCache::truncate(std::size_t n) {
  std::unique_lock current(current_lock_);
  // Shortens only the list of used keys; the lines themselves stay in the current map. An n beyond
  // the end changes nothing.
  if (current_.used.size() >= n) current_.used.resize(n);
}

std::size_t LineBoxStateCache::used_len() {
  std::shared_lock current(current_lock_);
  return current_.used.size();
}

}  // namespace zazi
