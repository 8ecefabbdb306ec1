/*
 * Cuts a rope range into stretches at capture and chunk edges. A step closes the captures that end
 * by offset_, opens those that start by it, then cuts at the nearest of the next capture's start,
 * the innermost end and the chunk's end.
 */
#include "syntax/syntax_chunk_iter.h"

#include <algorithm>

namespace syntax {

std::string debug_string(const SyntaxChunk& c) {
  std::string out = "SyntaxChunk { text: \"";
  for (char ch : c.text) {
    if (ch == '"' || ch == '\\') out += '\\';
    if (ch == '\n') out += "\\n";
    else out += ch;
  }
  out += "\", syntax_highlight_style: ";
  out += c.syntax_highlight_style ? "Some(" + debug_string(*c.syntax_highlight_style) + ")" : std::string("None");
  out += " }";
  return out;
}

// Keeps a pointer to the style map, which must outlive this iterator and the chunks it returns.
SyntaxChunkIter::SyntaxChunkIter(SyntaxCaptureIter captures, ropex::ChunkIter chunks,
                                 const std::unordered_map<std::uint32_t, SyntaxHighlightStyle>& capture_styles)
    : captures_(std::move(captures)),
      chunks_(std::move(chunks)),
      capture_styles_(&capture_styles),
      offset_(chunks_.range().start) {}

std::optional<SyntaxChunk> SyntaxChunkIter::next() {
  while (!stack_.empty() && stack_.back().end <= offset_) stack_.pop_back();

  std::size_t boundary = SIZE_MAX;
  if (!peeked_) peeked_ = captures_.next();
  while (peeked_) {
    if (offset_ < peeked_->start) {
      boundary = peeked_->start;
      break;
    }
    // A capture that ended before this offset covers nothing here; one ending at it is zero-width.
    if (peeked_->end >= offset_) {
      auto style = capture_styles_->find(peeked_->index);
      // A capture without a style is pushed as null, so its text is unstyled rather than styled by
      // the capture around it.
      stack_.push_back({peeked_->end, style == capture_styles_->end() ? nullptr : &style->second});
    }
    peeked_ = captures_.next();
  }

  const std::optional<std::string_view> text = chunks_.peek();
  if (!text) return std::nullopt;
  const std::size_t chunk_end = chunks_.offset() + text->size();
  std::size_t end = std::min(boundary, chunk_end);
  if (!stack_.empty()) end = std::min(end, stack_.back().end);
  const SyntaxHighlightStyle* style = stack_.empty() ? nullptr : stack_.back().style;

  SyntaxChunk chunk{text->substr(offset_ - chunks_.offset(), end - offset_), style};
  offset_ = end;
  // The chunk is left only once used up: chunk 0..10 with capture 3..6 gives 0..3, 3..6 and 6..10.
  if (offset_ == chunk_end) chunks_.next();
  return chunk;
}

}  // namespace syntax
