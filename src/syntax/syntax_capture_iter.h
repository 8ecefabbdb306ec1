#pragma once
// The highlight captures of a query over a syntax tree, in text order, merged across layers (one per
// nested language; this program builds one layer of depth 0).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "ropex/rope.h"
#include "syntax/language_syntax.h"

namespace syntax {

struct SyntaxCapture {
  std::uint32_t start = 0;  // byte offsets of the captured node
  std::uint32_t end = 0;
  std::uint32_t index = 0;  // the capture's index in its query
};

// The captures of a cursor executed with one language's query, skipping every match whose text
// predicates fail on the rope's text.
class CaptureStream {
 public:
  CaptureStream(TSQueryCursor* cursor, const LanguageSyntax& syntax, const ropex::Rope& rope) noexcept
      : cursor_(cursor), syntax_(&syntax), rope_(&rope) {}
  std::optional<SyntaxCapture> next();

 private:
  bool satisfies(const TSQueryMatch& match);
  void node_text(TSNode node, std::string& out) const;

  TSQueryCursor* cursor_;
  const LanguageSyntax* syntax_;
  const ropex::Rope* rope_;
  std::optional<std::uint32_t> passed_match_;
  std::string a_;
  std::string b_;
};

struct SyntaxCaptureLayer {
  CaptureStream captures;
  std::optional<SyntaxCapture> next_capture;
  std::size_t depth = 0;
};

class SyntaxCaptureIter {
 public:
  explicit SyntaxCaptureIter(std::vector<SyntaxCaptureLayer> layers);
  std::optional<SyntaxCapture> next();

 private:
  std::vector<SyntaxCaptureLayer> layers_;
  std::size_t active_layer_count_ = 0;
};

}  // namespace syntax
