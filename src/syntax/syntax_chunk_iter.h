#pragma once
// Walks a range of a rope as stretches of text, each with the style of the innermost capture open
// over it: the merge of the capture stream and the rope's chunks.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ropex/rope.h"
#include "syntax/syntax_capture_iter.h"
#include "syntax/syntax_highlight_style.h"

namespace syntax {

struct SyntaxChunk {
  std::string_view text;  // never longer than one rope chunk
  const SyntaxHighlightStyle* syntax_highlight_style = nullptr;
};

// SyntaxChunk { text: "..", syntax_highlight_style: Some(..) }
std::string debug_string(const SyntaxChunk& c);

class SyntaxChunkIter {
 public:
  SyntaxChunkIter(SyntaxCaptureIter captures, ropex::ChunkIter chunks,
                  const std::unordered_map<std::uint32_t, SyntaxHighlightStyle>& capture_styles);
  std::optional<SyntaxChunk> next();

 private:
  struct Open {
    std::size_t end;
    const SyntaxHighlightStyle* style;
  };

  std::optional<SyntaxCapture> peeked_;
  SyntaxCaptureIter captures_;
  std::vector<Open> stack_;
  ropex::ChunkIter chunks_;
  const std::unordered_map<std::uint32_t, SyntaxHighlightStyle>* capture_styles_;
  std::size_t offset_;
};

}  // namespace syntax
