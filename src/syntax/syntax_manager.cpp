#include "syntax/syntax_manager.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <optional>

#include "syntax/language.h"
#include "syntax/parser_pool.h"
#include "syntax/syntax_chunk_iter.h"
#include "xlog/log.h"
#include "xstd/fatal.h"
#include "xstd/str.h"
#include "zazi/app/app.h"

namespace syntax {

namespace {

constexpr std::string_view kTarget = "syntax::syntax_manager";
constexpr std::size_t kCacheEntries = 32;
constexpr std::size_t kCacheBytes = 32u << 20;

struct TreeDeleter {
  void operator()(TSTree* t) const noexcept { ts_tree_delete(t); }
};

struct ReadState {
  ropex::ChunkIter chunks;
};

const char* read_rope(void* payload, std::uint32_t byte_index, TSPoint, std::uint32_t* bytes_read) {
  auto* state = static_cast<ReadState*>(payload);
  state->chunks.seek(byte_index);
  if (auto text = state->chunks.next()) {
    *bytes_read = static_cast<std::uint32_t>(text->size());
    return text->data();
  }
  *bytes_read = 0;
  return "";
}

}  // namespace

namespace {
std::atomic<std::uint64_t> next_generation{1};
}  // namespace

SyntaxManager::SyntaxManager(SyntaxTheme theme, SyntaxRegistry registry, SyntaxCompile compile)
    : theme_(std::move(theme)), registry_(std::move(registry)), generation_(next_generation++), compile_(compile) {}

tl::expected<SyntaxManager, std::string> SyntaxManager::create(const SyntaxTheme& theme, SyntaxCompile compile) {
  XLOG_DEBUG(kTarget, "syntax theme=" + debug_string(theme));
  if (compile == SyntaxCompile::OnFirstUse) return SyntaxManager(theme, {}, compile);
  auto registry = build_syntax_registry(theme);
  if (!registry) return tl::unexpected(registry.error());
  return SyntaxManager(theme, std::move(*registry), compile);
}

tl::expected<void, std::string> set_syntax_manager_theme(SyntaxManager& manager, const SyntaxTheme& theme) {
  // The queries do not depend on the theme, and compiling the 21 of them takes far longer than a
  // frame: an appearance switch only maps their captures to the new theme's styles.
  CaptureStyleMemo memo;
  for (auto& [key, syntax] : manager.registry_) set_language_syntax_theme(syntax, theme, &memo);
  manager.theme_ = theme;
  manager.cache_.clear();
  manager.generation_ = next_generation++;
  return {};
}

tl::expected<SyntaxRegistry, std::string> build_syntax_registry(const SyntaxTheme& theme) {
  std::vector<LanguageSyntax> built;
  for (const RegisteredLanguage& entry : registered_languages()) {
    auto syntax = compile_registered_language(language_key(entry.language), theme);
    if (!syntax) return tl::unexpected(syntax.error());
    built.push_back(std::move(*syntax));
  }
  SyntaxRegistry registry;
  for (LanguageSyntax& s : built) {
    std::string key = s.name;
    registry.emplace(std::move(key), std::move(s));
  }
  return registry;
}

tl::expected<LanguageSyntax, std::string> compile_registered_language(std::string_view key, const SyntaxTheme& theme) {
  for (const RegisteredLanguage& entry : registered_languages()) {
    std::string name = language_key(entry.language);
    if (name != key) continue;
    const std::string query = highlight_query(name);
    return compile_language_syntax(std::move(name), query, entry.entry_point(), theme);
  }
  return tl::unexpected(xstd::str("no registered language ", key));
}

bool syntax_language_pending(const SyntaxManager& manager, std::string_view key) {
  if (manager.compile_ != SyntaxCompile::OnFirstUse || manager.registry_.contains(std::string(key))) return false;
  const auto languages = registered_languages();
  return std::any_of(languages.begin(), languages.end(),
                     [&](const RegisteredLanguage& entry) { return language_key(entry.language) == key; });
}

void add_syntax_language(SyntaxManager& manager, LanguageSyntax syntax) {
  if (manager.registry_.contains(syntax.name)) return;
  set_language_syntax_theme(syntax, manager.theme_);
  std::string key = syntax.name;
  manager.registry_.emplace(std::move(key), std::move(syntax));
  // Code blocks keep their runs under the generation: those drawn plain take the highlights now.
  manager.generation_ = next_generation++;
}

namespace {

zazi::Future<tl::expected<LanguageSyntax, std::string>> compile_language(std::string key) {
  co_return compile_registered_language(key, SyntaxTheme{});
}

zazi::Future<void> add_when_compiled(zazi::AsyncApp cx, zazi::Task<tl::expected<LanguageSyntax, std::string>> compile) {
  tl::expected<LanguageSyntax, std::string> compiled = co_await compile;
  auto added = cx.update([&](zazi::App& app) {
    if (!compiled) {
      XLOG_ERROR(kTarget, "compiling a language's highlight query: " + compiled.error());
      return;
    }
    if (!app.has_global<SyntaxManager>()) return;
    add_syntax_language(app.global_mut<SyntaxManager>(), std::move(*compiled));
    app.refresh_windows();
  });
  (void)added;  // an App released meanwhile wants no highlights
}

}  // namespace

void request_syntax_language(zazi::App& app, std::string_view key) {
  if (!app.has_global<SyntaxManager>()) return;
  const SyntaxManager& manager = app.global<SyntaxManager>();
  if (!syntax_language_pending(manager, key) || !manager.requested_.emplace(key).second) return;
  zazi::Task<tl::expected<LanguageSyntax, std::string>> compile =
      app.background_executor().spawn(compile_language(std::string(key)));
  app.spawn([compile = std::move(compile)](zazi::AsyncApp& cx) mutable { return add_when_compiled(cx, std::move(compile)); })
      .detach();
}

namespace {

using Tree = std::unique_ptr<TSTree, TreeDeleter>;

// The whole rope parsed, from `old` (already edited) when given.
Tree parse_rope(const LanguageSyntax& syntax, const ropex::Rope& rope, const TSTree* old) {
  ParserHandle parser = take_parser();
  if (!ts_parser_set_language(parser.get(), syntax.language)) xstd::fatal("parser language should be set");
  ReadState state{ropex::ChunkIter(rope)};
  TSInput input{};
  input.payload = &state;
  input.read = read_rope;
  input.encoding = TSInputEncodingUTF8;
  Tree tree(ts_parser_parse(parser.get(), old, input));
  if (!tree) xstd::fatal("parser parse_with should succeed");
  return_parser(parser);
  return tree;
}

// The styled stretches of rope[start, end), counted from `start`.
std::vector<HighlightSpan> query_spans(const LanguageSyntax& syntax, const TSTree* tree, const ropex::Rope& rope,
                                       std::size_t start, std::size_t end) {
  std::vector<HighlightSpan> spans;
  QueryCursorHandle cursor = take_query_cursor();
  ts_query_cursor_set_byte_range(cursor.get(), static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
  ts_query_cursor_exec(cursor.get(), syntax.query.get(), ts_tree_root_node(tree));

  std::vector<SyntaxCaptureLayer> layers;
  layers.push_back({CaptureStream(cursor.get(), syntax, rope), std::nullopt, 0});
  layers.back().next_capture = layers.back().captures.next();
  SyntaxChunkIter chunks(SyntaxCaptureIter(std::move(layers)), ropex::ChunkIter::in_range(rope, start, end),
                         syntax.capture_styles);

  std::size_t o = 0;
  while (auto chunk = chunks.next()) {
    XLOG_DEBUG(kTarget, "syntax_chunk=" + debug_string(*chunk));
    const std::size_t e = o + chunk->text.size();
    if (chunk->syntax_highlight_style) spans.push_back({o, e, *chunk->syntax_highlight_style});
    o = e;
  }
  return_query_cursor(cursor);
  return spans;
}

// Where a text ends as a tree-sitter point: its line and the byte column on it.
TSPoint point_after(TSPoint from, std::string_view text) {
  for (char c : text) {
    if (c == '\n') {
      ++from.row;
      from.column = 0;
    } else {
      ++from.column;
    }
  }
  return from;
}

std::shared_ptr<TSTree> share(Tree tree) { return std::shared_ptr<TSTree>(tree.release(), TreeDeleter{}); }

struct Highlighted {
  std::shared_ptr<std::vector<HighlightSpan>> spans;
  std::shared_ptr<TSTree> tree;
  TSPoint end_point{0, 0};
  std::size_t tree_start = 0;
  std::size_t unchanged = 0;  // leading spans kept from the text extended
};

// Whether every pattern of the query matches within one node's subtree: then a top-level node
// that the new tree took over unchanged from the old one gets the same captures in both.
bool query_is_local(const TSQuery* query) {
  const std::uint32_t n = ts_query_pattern_count(query);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!ts_query_is_pattern_rooted(query, i) || ts_query_is_pattern_non_local(query, i)) return false;
  }
  return true;
}

// Whether two subtrees have the same nodes (kind and place) all the way down.
bool same_subtree(TSNode x, TSNode y) {
  if (x.id == y.id) return true;
  TSTreeCursor a = ts_tree_cursor_new(x), b = ts_tree_cursor_new(y);
  bool same = true;
  for (;;) {
    const TSNode p = ts_tree_cursor_current_node(&a), q = ts_tree_cursor_current_node(&b);
    if (ts_node_symbol(p) != ts_node_symbol(q) || ts_node_start_byte(p) != ts_node_start_byte(q) ||
        ts_node_end_byte(p) != ts_node_end_byte(q) || ts_node_child_count(p) != ts_node_child_count(q)) {
      same = false;
      break;
    }
    // Depth first, both cursors in step: the counts agree, so they move alike.
    if (p.id != q.id && ts_tree_cursor_goto_first_child(&a)) {
      ts_tree_cursor_goto_first_child(&b);
      continue;
    }
    bool moved = false;
    while (ts_tree_cursor_current_depth(&a) > 0) {
      if (ts_tree_cursor_goto_next_sibling(&a)) {
        ts_tree_cursor_goto_next_sibling(&b);
        moved = true;
        break;
      }
      ts_tree_cursor_goto_parent(&a);
      ts_tree_cursor_goto_parent(&b);
    }
    if (!moved) break;
  }
  ts_tree_cursor_delete(&a);
  ts_tree_cursor_delete(&b);
  return same;
}

// Where the first top-level node stands that differs between the old tree and the new one (the
// end of the last when none does).
std::size_t first_changed_top_level_node(const TSTree* old_tree, const TSTree* new_tree) {
  TSTreeCursor a = ts_tree_cursor_new(ts_tree_root_node(old_tree));
  TSTreeCursor b = ts_tree_cursor_new(ts_tree_root_node(new_tree));
  std::size_t out = 0;
  if (ts_tree_cursor_goto_first_child(&a) && ts_tree_cursor_goto_first_child(&b)) {
    for (;;) {
      const TSNode x = ts_tree_cursor_current_node(&a), y = ts_tree_cursor_current_node(&b);
      if (!same_subtree(x, y)) {
        out = std::min(ts_node_start_byte(x), ts_node_start_byte(y));
        break;
      }
      out = ts_node_end_byte(x);
      if (!ts_tree_cursor_goto_next_sibling(&a) || !ts_tree_cursor_goto_next_sibling(&b)) break;
    }
  }
  ts_tree_cursor_delete(&a);
  ts_tree_cursor_delete(&b);
  return out;
}

// The matches of the query that start at the root, as (pattern, capture, start, end), over
// [0, end).
std::vector<std::array<std::uint32_t, 4>> root_matches(const TSQuery* query, const TSTree* tree, std::size_t end) {
  std::vector<std::array<std::uint32_t, 4>> out;
  TSQueryCursor* cursor = ts_query_cursor_new();
  ts_query_cursor_set_byte_range(cursor, 0, static_cast<std::uint32_t>(end));
  ts_query_cursor_set_max_start_depth(cursor, 0);
  ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
  TSQueryMatch match;
  while (ts_query_cursor_next_match(cursor, &match)) {
    for (std::uint16_t i = 0; i < match.capture_count; ++i) {
      const TSNode node = match.captures[i].node;
      out.push_back({match.pattern_index, match.captures[i].index, ts_node_start_byte(node), ts_node_end_byte(node)});
    }
  }
  ts_query_cursor_delete(cursor);
  return out;
}

// The first byte whose highlights may differ between the edited old tree and the new one. The
// changed ranges also cover a root whose kind changed (a tail that does not parse turns the
// whole tree into an error node and back): when the query is local and nothing matched at the
// root differs, the top-level nodes taken over unchanged keep their highlights.
std::size_t first_changed_byte(const LanguageSyntax& syntax, const TSTree* edited, const TSTree* tree,
                               std::size_t before_size) {
  std::size_t from = before_size;
  std::uint32_t count = 0;
  TSRange* changed = ts_tree_get_changed_ranges(edited, tree, &count);
  for (std::uint32_t i = 0; i < count; ++i) from = std::min<std::size_t>(from, changed[i].start_byte);
  std::free(changed);
  // Walking the top-level nodes pays off only when the changed ranges reach far back.
  constexpr std::size_t kFarBack = 512;
  if (before_size - from <= kFarBack || !query_is_local(syntax.query.get())) return from;
  const std::size_t unchanged = std::min(first_changed_top_level_node(edited, tree), before_size);
  if (unchanged <= from) return from;
  if (root_matches(syntax.query.get(), edited, unchanged) != root_matches(syntax.query.get(), tree, unchanged)) return from;
  return unchanged;
}

thread_local std::size_t requeried_bytes = 0;
thread_local std::size_t reparsed_bytes = 0;

// A stream's tree holds at least this much before its finished top-level items leave it.
constexpr std::size_t kTreeKeepBytes = 4096;

// Where the top-level node that ends a tree begins, when the text before it may leave the tree:
// the root no error node and the nodes before that one without errors, no pattern matching at
// the root, and a query whose matches stay within one node. Then a text that goes on after them
// parses that node and what follows as a text of its own would: an LR parse that has reduced the
// items before stands where it started, and the captures come from within each node.
std::optional<std::size_t> last_top_level_start(const LanguageSyntax& syntax, const TSTree* tree,
                                                std::string_view text) {
  const TSNode root = ts_tree_root_node(tree);
  const std::uint32_t n = ts_node_child_count(root);
  if (ts_node_is_error(root) || n < 2 || !query_is_local(syntax.query.get())) return std::nullopt;
  std::size_t start = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const TSNode child = ts_node_child(root, i);
    if (i + 1 == n) {
      start = ts_node_start_byte(child);
    } else if (ts_node_has_error(child) || ts_node_is_missing(child)) {
      return std::nullopt;
    }
  }
  // Only at a line start: the spans are kept from a line's start on.
  if (start == 0 || start > text.size() || text[start - 1] != '\n') return std::nullopt;
  if (!root_matches(syntax.query.get(), tree, text.size()).empty()) return std::nullopt;
  return start;
}

// `text` extends `before` (whose tree, of before[tree_start, ...), and spans are given): the
// edited old tree parses the new text from tree_start; the old spans stand up to the line of the
// first change, no span crossing it, and the query runs from there. With `in_place` the old
// spans' vector becomes the new one: a stream's earlier spans are not copied on every delta.
// Once the tree holds more than kTreeKeepBytes, its finished top-level items leave it and the
// tree begins again at the last one: a delta then costs what the text after them does.
Highlighted highlight_extension(const LanguageSyntax& syntax, const ropex::Rope& rope, std::string_view text,
                                std::string_view before, TSPoint before_end, const TSTree& before_tree,
                                std::size_t tree_start,
                                const std::shared_ptr<std::vector<HighlightSpan>>& before_spans_ptr,
                                bool in_place) {
  const std::vector<HighlightSpan>& before_spans = *before_spans_ptr;
  // The tree's own text: the whole rope, or its tail as a rope of its own.
  std::optional<ropex::Rope> tail_rope;
  if (tree_start > 0) tail_rope = ropex::Rope::from_str(text.substr(tree_start));
  const ropex::Rope& tree_rope = tail_rope ? *tail_rope : rope;
  const std::string_view tree_text = text.substr(tree_start);

  Tree edited(ts_tree_copy(&before_tree));
  TSInputEdit edit{};
  edit.start_byte = edit.old_end_byte = static_cast<std::uint32_t>(before.size() - tree_start);
  edit.new_end_byte = static_cast<std::uint32_t>(tree_text.size());
  edit.start_point = edit.old_end_point = before_end;
  edit.new_end_point = point_after(before_end, text.substr(before.size()));
  ts_tree_edit(edited.get(), &edit);
  Tree tree = parse_rope(syntax, tree_rope, edited.get());
  reparsed_bytes += tree_text.size();

  std::size_t from = tree_start + first_changed_byte(syntax, edited.get(), tree.get(), before.size() - tree_start);
  // Back to a line start that no earlier span crosses, no further than the tree's start (where
  // the spans before end).
  std::size_t kept = before_spans.size();
  for (bool moved = true; moved;) {
    moved = false;
    const std::size_t line = text.rfind('\n', from == 0 ? 0 : from - 1);
    const std::size_t line_start =
        std::max(tree_start, line == std::string_view::npos || from == 0 ? std::size_t{0} : line + 1);
    if (line_start < from) {
      from = line_start;
      moved = true;
    }
    while (kept > 0 && before_spans[kept - 1].end > from) {
      --kept;
      if (before_spans[kept].start < from) {
        from = before_spans[kept].start;
        moved = true;
      }
    }
  }
  if (from < tree_start) xstd::fatal("a highlight crosses the start of the tree");
  std::shared_ptr<std::vector<HighlightSpan>> spans;
  if (in_place) {
    spans = before_spans_ptr;
  } else {
    spans = std::make_shared<std::vector<HighlightSpan>>(before_spans.begin(),
                                                         before_spans.begin() + static_cast<std::ptrdiff_t>(kept));
  }
  std::size_t unchanged = kept;
  auto requery = [&](std::size_t at, std::size_t keep, const TSTree* t, const ropex::Rope& r, std::size_t base) {
    requeried_bytes += text.size() - at;
    unchanged = std::min(unchanged, keep);
    spans->erase(spans->begin() + static_cast<std::ptrdiff_t>(keep), spans->end());
    for (HighlightSpan& span : query_spans(syntax, t, r, at - base, text.size() - base)) {
      span.start += at;
      span.end += at;
      spans->push_back(std::move(span));
    }
  };
  requery(from, kept, tree.get(), tree_rope, tree_start);

  TSPoint end_point = edit.new_end_point;
  if (tree_text.size() > kTreeKeepBytes) {
    if (auto last = last_top_level_start(syntax, tree.get(), tree_text)) {
      // The tree begins again at its last top-level node, parsed afresh; the spans from there
      // are those of the new tree.
      const std::size_t start = tree_start + *last;
      const ropex::Rope new_rope = ropex::Rope::from_str(text.substr(start));
      Tree fresh = parse_rope(syntax, new_rope, nullptr);
      std::size_t keep = spans->size();
      while (keep > 0 && (*spans)[keep - 1].end > start) --keep;
      if (keep == spans->size() || (*spans)[keep].start >= start) {
        requery(start, keep, fresh.get(), new_rope, start);
        tree = std::move(fresh);
        tree_start = start;
        end_point = point_after({0, 0}, text.substr(start));
      }
    }
  }
  return {std::move(spans), share(std::move(tree)), end_point, tree_start, unchanged};
}

}  // namespace

std::size_t syntax_highlight_requeried_bytes() { return requeried_bytes; }
std::size_t syntax_highlight_reparsed_bytes() { return reparsed_bytes; }

std::vector<HighlightSpan> compute_syntax_highlights(const SyntaxRegistry& registry, std::string_view name,
                                                     const ropex::Rope& rope, std::size_t start, std::size_t end) {
  auto found = registry.find(std::string(name));
  if (found == registry.end()) return {};
  end = std::min(end, rope.len());
  start = std::min(start, end);
  Tree tree = parse_rope(found->second, rope, nullptr);
  return query_spans(found->second, tree.get(), rope, start, end);
}

namespace {

// Whether the rope begins with `s`, read in place: a long text is not copied out to be compared.
bool rope_starts_with(const ropex::Rope& rope, std::string_view s) {
  if (rope.len() < s.size()) return false;
  ropex::ChunkIter chunks = ropex::ChunkIter::in_range(rope, 0, s.size());
  while (std::optional<std::string_view> chunk = chunks.next()) {
    if (s.substr(0, chunk->size()) != *chunk) return false;
    s.remove_prefix(chunk->size());
  }
  return s.empty();
}

void append_rope_from(const ropex::Rope& rope, std::size_t from, std::string& out) {
  ropex::ChunkIter chunks = ropex::ChunkIter::in_range(rope, from, rope.len());
  while (std::optional<std::string_view> chunk = chunks.next()) out += *chunk;
}

}  // namespace

StreamedHighlights SyntaxManager::highlights(const SyntaxManager& manager, std::string_view name,
                                             const ropex::Rope& rope, std::size_t start, std::size_t end) {
  XLOG_DEBUG(kTarget, "syntax_highlights, name=" + std::string(name));
  static const auto kNone = std::make_shared<const std::vector<HighlightSpan>>();
  auto found = manager.registry_.find(std::string(name));
  if (found == manager.registry_.end()) return {kNone, 0, 0};
  const LanguageSyntax& syntax = found->second;

  auto& cache = manager.cache_;
  for (auto& entry : cache) {
    if (entry.start == start && entry.end == end && entry.name == name && entry.text.size() == rope.len() &&
        rope_starts_with(rope, entry.text)) {
      entry.last_use = ++manager.cache_clock_;
      return {entry.spans, entry.spans->size(), entry.text.size()};
    }
  }

  const bool whole = start == 0 && end >= rope.len();
  // The longest whole text of this language that the new one extends.
  SyntaxManager::CachedHighlights* before = nullptr;
  if (whole) {
    for (auto& entry : cache) {
      if (entry.tree && entry.name == name && entry.text.size() < rope.len() &&
          (!before || entry.text.size() > before->text.size()) && rope_starts_with(rope, entry.text)) {
        before = &entry;
      }
    }
  }
  // A text that grows replaces its shorter self in the cache (below): it takes that text over and
  // copies only its new bytes out of the rope.
  const std::size_t extends = before ? before->text.size() : 0;
  std::string text;
  if (before && rope.len() <= kCacheBytes) {
    text = std::move(before->text);
    append_rope_from(rope, text.size(), text);
  } else {
    text = rope.to_string();
  }
  Highlighted result;
  if (before) {
    // Grown in place only when the entry takes the result (a text within the cache's size) and no
    // caller still holds the old spans.
    const bool in_place = text.size() <= kCacheBytes && before->spans.use_count() == 1;
    result = highlight_extension(syntax, rope, text, std::string_view(text).substr(0, extends), before->end_point,
                                 *before->tree, before->tree_start, before->spans, in_place);
  } else if (whole) {
    Tree tree = parse_rope(syntax, rope, nullptr);
    result.spans = std::make_shared<std::vector<HighlightSpan>>(query_spans(syntax, tree.get(), rope, 0, text.size()));
    result.tree = share(std::move(tree));
    result.end_point = point_after({0, 0}, text);
  } else {
    result.spans =
        std::make_shared<std::vector<HighlightSpan>>(compute_syntax_highlights(manager.registry_, name, rope, start, end));
  }
  if (text.size() > kCacheBytes) return {result.spans, result.unchanged, extends};

  if (before) {
    // A text that grows replaces its shorter self: the stream keeps one entry.
    before->end = end;
    before->text = std::move(text);
    before->spans = result.spans;
    before->tree = std::move(result.tree);
    before->end_point = result.end_point;
    before->tree_start = result.tree_start;
    before->last_use = ++manager.cache_clock_;
    return {before->spans, result.unchanged, extends};
  }
  auto bytes = [&] {
    std::size_t n = text.size();
    for (const auto& e : cache) n += e.text.size();
    return n;
  };
  while (!cache.empty() && (cache.size() >= kCacheEntries || bytes() > kCacheBytes)) {
    cache.erase(std::min_element(cache.begin(), cache.end(),
                                 [](const auto& a, const auto& b) { return a.last_use < b.last_use; }));
  }
  cache.push_back({std::string(name), start, end, std::move(text), result.spans, ++manager.cache_clock_,
                   std::move(result.tree), result.end_point, result.tree_start});
  return {result.spans, result.unchanged, extends};
}

StreamedHighlights syntax_highlights_streamed(const SyntaxManager& manager, std::string_view name,
                                              const ropex::Rope& rope) {
  return SyntaxManager::highlights(manager, name, rope, 0, rope.len());
}

std::shared_ptr<const std::vector<HighlightSpan>> syntax_highlights_shared(const SyntaxManager& manager,
                                                                           std::string_view name,
                                                                           const ropex::Rope& rope, std::size_t start,
                                                                           std::size_t end) {
  return SyntaxManager::highlights(manager, name, rope, start, end).spans;
}

std::vector<HighlightSpan> syntax_highlights(const SyntaxManager& manager, std::string_view name,
                                             const ropex::Rope& rope, std::size_t start, std::size_t end) {
  return *syntax_highlights_shared(manager, name, rope, start, end);
}

std::optional<color::Rgba> syntax_theme_text_color(const SyntaxTheme& theme) {
  auto found = theme.styles.find("ui.text");
  if (found == theme.styles.end() || !found->second.fg) return std::nullopt;
  return syntax_theme::color_to_rgba(*found->second.fg);
}

std::optional<color::Rgba> syntax_theme_background_color(const SyntaxTheme& theme) {
  auto found = theme.styles.find("ui.background");
  if (found == theme.styles.end() || !found->second.bg) return std::nullopt;
  return syntax_theme::color_to_rgba(*found->second.bg);
}

}  // namespace syntax
