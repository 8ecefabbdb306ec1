#include "headless/components/code_block/code_block.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ropex/rope.h"
#include "syntax/language.h"
#include "syntax/syntax_highlight.h"
#include "syntax/syntax_manager.h"
#include "xlog/log.h"
#include "zazi/app/app.h"
#include "zazi/window/window.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::code_block::code_block";

std::string color_text(const std::optional<color::Rgba>& c) {
  if (!c) return "None";
  return "Some(" + color::debug_string(color::rgba_to_hsla(*c)) + ")";
}

}  // namespace

namespace {

zazi::SpanStyle refined(const zazi::SpanStyle& base, const syntax::HighlightRefinement& r) {
  zazi::SpanStyle out = base;
  if (r.color) out.color = *r.color;
  if (r.background_color) out.background_color = *r.background_color;
  if (r.font_weight) out.font_weight = *r.font_weight;
  if (r.font_style) out.font_style = *r.font_style;
  return out;
}

// The runs of a block drawn lately: a block drawn again unchanged takes them as they are, and a
// block that grew keeps those of the spans its highlights kept.
struct RunsMemo {
  std::uint64_t generation = 0;
  std::string key;
  zazi::SpanStyle base;
  std::string text;
  // The text as the highlighter reads it: a text that grows from this one appends to a copy, which
  // shares all but its last chunks, instead of cutting the whole text into chunks again.
  ropex::Rope rope;
  std::vector<zazi::SpanStyleRun> runs;
  // For each span, the index of its run and the bytes up to its end.
  std::vector<std::pair<std::size_t, std::size_t>> span_runs;
  const void* spans = nullptr;  // the highlights they came from
  std::uint64_t last_use = 0;
  // Where the text was last laid out, in which window, text system and style: its lines over the
  // runs that stay serve the block's next layout.
  std::optional<zazi::SpanLayout> layout;
  std::optional<zazi::AnyWindowHandle> window;
  std::weak_ptr<zazi::TextSystem> text_system;
  zazi::TextStyle window_style;
  float rem_size = 0;
};

constexpr std::size_t kMemoEntries = 8;
thread_local std::vector<RunsMemo> runs_memo;
thread_local std::uint64_t runs_memo_clock = 0;

struct BlockRuns {
  RunsMemo* memo;
  // Bytes at the start whose text and runs are those the memo had before.
  std::size_t unchanged;
  // The length of the text the memo had before, which its layout was made for.
  std::size_t before;
};

BlockRuns block_runs(const syntax::SyntaxManager& manager, std::string_view syntax_name, const xstd::SharedString& text,
                     const zazi::TextStyle& base) {
  // The fence's info string names the language by its first word ("rust ignore", "js").
  const std::string key = syntax::fence_language_key(syntax_name);
  const zazi::SpanStyle base_run = zazi::span_style_from_text_style(base);
  const std::string_view view = text.view();
  auto same_block = [&](const RunsMemo& m) {
    return m.generation == manager.generation() && m.key == key && m.base == base_run;
  };
  for (RunsMemo& m : runs_memo) {
    if (same_block(m) && m.text == view) {
      m.last_use = ++runs_memo_clock;
      return {&m, view.size(), view.size()};
    }
  }

  ropex::Rope rope;
  const RunsMemo* longest = nullptr;
  for (const RunsMemo& m : runs_memo) {
    if (m.rope.len() == m.text.size() && (!longest || m.text.size() > longest->text.size()) &&
        m.text.size() < view.size() && view.starts_with(m.text)) {
      longest = &m;
    }
  }
  if (longest) {
    rope = longest->rope;
    rope.push(view.substr(longest->text.size()));
  } else {
    rope = ropex::Rope::from_str(view);
  }
  const syntax::StreamedHighlights h = syntax::syntax_highlights_streamed(manager, key, rope);
  const std::vector<syntax::HighlightSpan>& spans = *h.spans;
  // The memo of the text these highlights extended, when there is one.
  RunsMemo* memo = nullptr;
  for (RunsMemo& m : runs_memo) {
    if (same_block(m) && h.unchanged > 0 && m.spans == h.spans.get() && m.text.size() == h.extends &&
        m.span_runs.size() >= h.unchanged && m.span_runs[h.unchanged - 1].second == spans[h.unchanged - 1].end &&
        view.starts_with(m.text)) {
      memo = &m;
    }
  }
  std::size_t from = 0, unchanged = 0, before = 0;
  if (memo) {
    before = memo->text.size();
    from = h.unchanged;
    unchanged = std::min(spans[from - 1].end, memo->text.size());
    memo->runs.resize(memo->span_runs[from - 1].first + 1);
    memo->span_runs.resize(from);
  } else {
    if (runs_memo.size() >= kMemoEntries) {
      runs_memo.erase(std::min_element(runs_memo.begin(), runs_memo.end(),
                                       [](const RunsMemo& a, const RunsMemo& b) { return a.last_use < b.last_use; }));
    }
    memo = &runs_memo.emplace_back();
    memo->generation = manager.generation();
    memo->key = key;
    memo->base = base_run;
  }
  syntax::append_syntax_highlight_runs(
      memo->runs, spans, from, base_run, view.size(), refined,
      [](std::size_t len, const zazi::SpanStyle& style) { return zazi::SpanStyleRun{len, style}; },
      [&](std::size_t i) { memo->span_runs.emplace_back(memo->runs.size(), spans[i].end); });
  memo->text.assign(view);
  memo->rope = std::move(rope);
  memo->spans = h.spans.get();
  memo->last_use = ++runs_memo_clock;
  return {memo, unchanged, before};
}

}  // namespace

std::vector<zazi::SpanStyleRun> code_block_runs(const syntax::SyntaxManager& manager, std::string_view syntax_name,
                                                const xstd::SharedString& text, const zazi::TextStyle& base) {
  RunsMemo& memo = *block_runs(manager, syntax_name, text, base).memo;
  // Its layout is of the text before: it no longer pairs with the memo's text.
  memo.layout.reset();
  return memo.runs;
}

zazi::Div CodeBlock::render(zazi::Window& window, zazi::App& app) && {
  zazi::Span code(text);
  code.layout = span_layout;

  const syntax::SyntaxManager& manager = app.global<syntax::SyntaxManager>();
  const std::optional<color::Rgba> bg = syntax::syntax_theme_background_color(manager.theme());
  const std::optional<color::Rgba> text_color = syntax::syntax_theme_text_color(manager.theme());
  XLOG_DEBUG(kTarget, "syntax_theme.name=" + manager.theme().name.str() + ", bg=" + color_text(bg) +
                          ", text_color=" + color_text(text_color));

  if (syntax_name) {
    const zazi::TextStyle window_style = window.text_style();
    zazi::TextStyle base = window_style;
    base.font_size = zazi::FixedLength(geometry::Rems(0.75f));
    base.font_family = xstd::SharedString::from_static("Lilex");
    if (text_color) base.color = color::rgba_to_hsla(*text_color);
    // A language not compiled yet is drawn plain, and highlighted once its query is compiled.
    if (const std::string key = syntax::fence_language_key(syntax_name->view()); syntax::syntax_language_pending(manager, key)) {
      syntax::request_syntax_language(app, key);
    }
    const BlockRuns got = block_runs(manager, syntax_name->view(), text, base);
    RunsMemo& memo = *got.memo;
    code.runs = memo.runs;
    const float rem_size = window.rem_size().value;
    // The lines of the memo's layout serve while they are those of the memo's text before: a block
    // may be rendered and not laid out, and one that grows in place keeps one layout throughout.
    if (memo.layout && got.unchanged > 0 && memo.layout->borrow()->text_len == got.before &&
        memo.window == window.handle() && memo.text_system.lock() == window.text_system() &&
        memo.rem_size == rem_size && memo.window_style == window_style) {
      code.kept_lines = zazi::SpanKeptLines{*memo.layout, got.unchanged};
    }
    memo.layout = span_layout;
    memo.window = window.handle();
    memo.text_system = window.text_system();
    memo.window_style = window_style;
    memo.rem_size = rem_size;
  }

  zazi::Div header = zazi::div().style([&](zazi::StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.align_items = zazi::AlignItems::Center;
    s.justify_content = zazi::AlignContent::SpaceBetween;
    if (header_style) zazi::refine_style(s, *header_style);
  });
  header.children.push_back(zazi::into_element(syntax_name.value_or(xstd::SharedString())));
  if (header_end) header.children.push_back(std::move(*header_end));

  zazi::Div body = zazi::div().style([&](zazi::StyleRefinement& s) {
    if (body_style) zazi::refine_style(s, *body_style);
    if (bg) s.background = zazi::Fill(color::rgba_to_hsla(*bg));
  });
  body.children.push_back(zazi::into_element(std::move(code)));

  zazi::Div outer = zazi::div().with_id(id.value_or(zazi::ElementId(std::uint64_t{0}))).style([&](zazi::StyleRefinement& s) {
    zazi::refine_style(s, style);
  });
  outer.children.push_back(zazi::into_element(std::move(header)));
  outer.children.push_back(zazi::into_element(std::move(body)));
  return outer;
}

}  // namespace headless
