#pragma once
// CodeBlock: one block of code under a header row with its language name and an optional element
// of the caller's. With a language it is highlighted by the SyntaxManager global in the current
// code theme, in the code font ("Lilex", the embedded code face); its text lays out into the
// given SpanLayout, so a rich text that holds the handle hit-tests and selects inside the code.
#include <optional>
#include <string_view>
#include <vector>

#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/elements/div.h"
#include "zazi/elements/span.h"

namespace syntax {
class SyntaxManager;
}

namespace headless {

struct CodeBlock {
  xstd::SharedString text;
  std::optional<xstd::SharedString> syntax_name;
  zazi::StyleRefinement style;
  std::optional<zazi::StyleRefinement> header_style;
  std::optional<zazi::StyleRefinement> body_style;
  std::optional<zazi::ElementId> id;  // none: the integer 0
  zazi::SpanLayout span_layout;
  std::optional<zazi::AnyElement> header_end;

  zazi::Div render(zazi::Window& window, zazi::App& app) &&;
};

// The runs of highlighted code over `base` for the whole of `text`: each stretch in the base
// style refined by its capture's style, the gaps in the base style. An unknown language gives
// one run in the base style.
std::vector<zazi::SpanStyleRun> code_block_runs(const syntax::SyntaxManager& manager, std::string_view syntax_name,
                                                const xstd::SharedString& text, const zazi::TextStyle& base);

}  // namespace headless

XSTD_TYPE_NAME(headless::CodeBlock, "headless::components::code_block::code_block::CodeBlock");
