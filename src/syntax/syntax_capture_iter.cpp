/*
 * Merges the capture streams of several layers into one sequence in text order. Each layer carries
 * its next capture already fetched; the first active_layer_count_ layers stay sorted by it and the
 * exhausted ones sit behind them. A step hands out the front layer's capture, refills that layer
 * from its stream and rotates it to its new place.
 */
#include "syntax/syntax_capture_iter.h"

#include <algorithm>

namespace syntax {

namespace {

// Start ascending, then end descending (the enclosing node first), then depth ascending.
bool key_less(const SyntaxCaptureLayer& a, const SyntaxCaptureLayer& b) {
  // Captures 5..20 and 5..9 sort in that order, so an enclosing capture comes out before the one
  // inside it.
  auto key = [](const SyntaxCaptureLayer& l) {
    if (!l.next_capture) return std::tuple<std::size_t, std::size_t, std::size_t>(SIZE_MAX, 0, SIZE_MAX);
    return std::tuple<std::size_t, std::size_t, std::size_t>(l.next_capture->start, l.next_capture->end, l.depth);
  };
  auto [as, ae, ad] = key(a);
  auto [bs, be, bd] = key(b);
  if (as != bs) return as < bs;
  if (ae != be) return ae > be;
  return ad < bd;
}

}  // namespace

std::optional<SyntaxCapture> CaptureStream::next() {
  TSQueryMatch match;
  std::uint32_t capture_index = 0;
  while (ts_query_cursor_next_capture(cursor_, &match, &capture_index)) {
    if (!satisfies(match)) {
      // Drops the match's remaining captures as well, so a failed match is not tested again for
      // each of them.
      ts_query_cursor_remove_match(cursor_, match.id);
      continue;
    }
    const TSQueryCapture& c = match.captures[capture_index];
    return SyntaxCapture{ts_node_start_byte(c.node), ts_node_end_byte(c.node), c.index};
  }
  return std::nullopt;
}

void CaptureStream::node_text(TSNode node, std::string& out) const {
  out.clear();
  // A node may cross chunk boundaries, so its text is joined into one string for the comparisons
  // and the regex.
  auto chunks = ropex::ChunkIter::in_range(*rope_, ts_node_start_byte(node), ts_node_end_byte(node));
  while (auto piece = chunks.next()) out.append(*piece);
}

bool CaptureStream::satisfies(const TSQueryMatch& match) {
  // A match delivers its captures one by one; its predicates need checking once.
  if (passed_match_ == match.id) return true;
  // Each node under the predicate's capture must pass; a predicate whose capture is absent from
  // the match holds.
  for (const TextPredicate& pred : syntax_->predicates[match.pattern_index]) {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      if (match.captures[i].index != pred.capture) continue;
      node_text(match.captures[i].node, a_);
      bool ok = false;
      switch (pred.kind) {
        case TextPredicate::Kind::Eq:
          if (pred.other_capture) {
            // Stays true when the match lacks the other capture; otherwise its first node alone is
            // compared.
            ok = true;
            for (std::uint16_t j = 0; j < match.capture_count; ++j) {
              if (match.captures[j].index != *pred.other_capture) continue;
              node_text(match.captures[j].node, b_);
              ok = a_ == b_;
              break;
            }
          } else {
            ok = !pred.values.empty() && a_ == pred.values.front();
          }
          break;
        case TextPredicate::Kind::Match:
          // The regex may match anywhere in the text unless the pattern anchors itself.
          ok = re2::RE2::PartialMatch(a_, *pred.regex);
          break;
        case TextPredicate::Kind::AnyOf:
          ok = std::find(pred.values.begin(), pred.values.end(), a_) != pred.values.end();
          break;
      }
      if (!ok) return false;
    }
  }
  passed_match_ = match.id;
  return true;
}

SyntaxCaptureIter::SyntaxCaptureIter(std::vector<SyntaxCaptureLayer> layers) {
  for (SyntaxCaptureLayer& layer : layers) {
    if (!layer.next_capture) {
      layers_.push_back(std::move(layer));
      continue;
    }
    auto active_end = layers_.begin() + static_cast<std::ptrdiff_t>(active_layer_count_);
    // Searches the sorted active part only; a layer with an equal key goes after those already
    // there.
    auto at = std::upper_bound(layers_.begin(), active_end, layer,
                               [](const SyntaxCaptureLayer& a, const SyntaxCaptureLayer& b) { return key_less(a, b); });
    layers_.insert(at, std::move(layer));
    ++active_layer_count_;
  }
}

std::optional<SyntaxCapture> SyntaxCaptureIter::next() {
  if (active_layer_count_ == 0) return std::nullopt;
  // Copied out first, because the refill overwrites it.
  std::optional<SyntaxCapture> result = layers_.front().next_capture;
  layers_.front().next_capture = layers_.front().captures.next();
  auto active_end = layers_.begin() + static_cast<std::ptrdiff_t>(active_layer_count_);
  if (!layers_.front().next_capture) {
    // The exhausted layer lands just behind the active ones: A, B, C becomes B, C, A with a count
    // of 2.
    std::rotate(layers_.begin(), layers_.begin() + 1, active_end);
    --active_layer_count_;
    return result;
  }
  // Only the front can be out of place. With starts 30, 10, 20, 40 this finds 40, and the rotation
  // gives 10, 20, 30, 40.
  auto later = std::find_if(layers_.begin() + 1, active_end,
                            [&](const SyntaxCaptureLayer& l) { return key_less(layers_.front(), l); });
  std::rotate(layers_.begin(), layers_.begin() + 1, later);
  return result;
}

}  // namespace syntax
