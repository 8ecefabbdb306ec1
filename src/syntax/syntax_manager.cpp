#include "syntax/syntax_manager.h"

#include <algorithm>

#include "syntax/language.h"
#include "syntax/parser_pool.h"
#include "syntax/syntax_chunk_iter.h"
#include "xlog/log.h"
#include "xstd/fatal.h"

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

tl::expected<SyntaxManager, std::string> SyntaxManager::create(const SyntaxTheme& theme) {
  XLOG_DEBUG(kTarget, "syntax theme=" + debug_string(theme));
  auto registry = build_syntax_registry(theme);
  if (!registry) return tl::unexpected(registry.error());
  return SyntaxManager(theme, std::move(*registry));
}

tl::expected<void, std::string> set_syntax_manager_theme(SyntaxManager& manager, const SyntaxTheme& theme) {
  auto registry = build_syntax_registry(theme);
  if (!registry) return tl::unexpected(registry.error());
  manager.registry_ = std::move(*registry);
  manager.theme_ = theme;
  manager.cache_.clear();
  return {};
}

tl::expected<SyntaxRegistry, std::string> build_syntax_registry(const SyntaxTheme& theme) {
  std::vector<LanguageSyntax> built;
  for (const RegisteredLanguage& entry : registered_languages()) {
    std::string key = language_key(entry.language);
    const std::string query = highlight_query(key);
    auto syntax = compile_language_syntax(std::move(key), query, entry.entry_point(), theme);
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

std::vector<HighlightSpan> compute_syntax_highlights(const SyntaxRegistry& registry, std::string_view name,
                                                     const ropex::Rope& rope, std::size_t start, std::size_t end) {
  std::vector<HighlightSpan> spans;
  auto found = registry.find(std::string(name));
  if (found == registry.end()) return spans;
  const LanguageSyntax& syntax = found->second;
  end = std::min(end, rope.len());
  start = std::min(start, end);

  ParserHandle parser = take_parser();
  if (!ts_parser_set_language(parser.get(), syntax.language)) xstd::fatal("parser language should be set");
  ReadState state{ropex::ChunkIter(rope)};
  TSInput input{};
  input.payload = &state;
  input.read = read_rope;
  input.encoding = TSInputEncodingUTF8;
  std::unique_ptr<TSTree, TreeDeleter> tree(ts_parser_parse(parser.get(), nullptr, input));
  if (!tree) xstd::fatal("parser parse_with should succeed");
  return_parser(parser);

  QueryCursorHandle cursor = take_query_cursor();
  ts_query_cursor_set_byte_range(cursor.get(), static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
  ts_query_cursor_exec(cursor.get(), syntax.query.get(), ts_tree_root_node(tree.get()));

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

std::shared_ptr<const std::vector<HighlightSpan>> syntax_highlights_shared(const SyntaxManager& manager,
                                                                           std::string_view name,
                                                                           const ropex::Rope& rope, std::size_t start,
                                                                           std::size_t end) {
  XLOG_DEBUG(kTarget, "syntax_highlights, name=" + std::string(name));
  static const auto kNone = std::make_shared<const std::vector<HighlightSpan>>();
  if (!manager.registry_.contains(std::string(name))) return kNone;

  std::string text = rope.to_string();
  for (auto& entry : manager.cache_) {
    if (entry.start == start && entry.end == end && entry.name == name && entry.text == text) {
      entry.last_use = ++manager.cache_clock_;
      return entry.spans;
    }
  }
  auto spans = std::make_shared<const std::vector<HighlightSpan>>(
      compute_syntax_highlights(manager.registry_, name, rope, start, end));
  if (text.size() <= kCacheBytes) {
    auto& cache = manager.cache_;
    auto bytes = [&] {
      std::size_t n = text.size();
      for (const auto& e : cache) n += e.text.size();
      return n;
    };
    while (!cache.empty() && (cache.size() >= kCacheEntries || bytes() > kCacheBytes)) {
      cache.erase(std::min_element(cache.begin(), cache.end(),
                                   [](const auto& a, const auto& b) { return a.last_use < b.last_use; }));
    }
    cache.push_back({std::string(name), start, end, std::move(text), spans, ++manager.cache_clock_});
  }
  return spans;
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
