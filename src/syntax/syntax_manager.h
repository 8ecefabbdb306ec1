#pragma once
// The application-wide syntax manager: the current code colour theme and the registry of the 21
// languages built from it, and highlighting of code against that registry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <tl/expected.hpp>

#include "color/color.h"
#include "ropex/rope.h"
#include "syntax/language_syntax.h"
#include "syntax/syntax_theme.h"
#include "xstd/type_name.h"

namespace zazi {
class App;
}

namespace syntax {

using SyntaxRegistry = std::unordered_map<std::string, LanguageSyntax>;

// A highlighted stretch: bytes counted from the start of the requested range.
struct HighlightSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  SyntaxHighlightStyle style;
  friend bool operator==(const HighlightSpan&, const HighlightSpan&) = default;
};

// Highlights of a text with what they kept of the text's shorter self: the first `unchanged`
// spans are those of the text of `extends` bytes highlighted last in their place (the text
// itself when unchanged; none for a text highlighted afresh).
struct StreamedHighlights {
  std::shared_ptr<const std::vector<HighlightSpan>> spans;
  std::size_t unchanged = 0;
  std::size_t extends = 0;
};

// When a manager compiles its languages' highlight queries: all of them as it is made, or each when
// a code block of that language first asks for it, off the main thread (`request_syntax_language`;
// the block is drawn plain until then). Compiling the 21 takes longer than a first frame may.
enum class SyntaxCompile : std::uint8_t { AtCreation, OnFirstUse };

class SyntaxManager {
 public:
  // Logs the theme, builds the registry for it (empty until asked, on first use) and keeps a copy
  // of the theme.
  static tl::expected<SyntaxManager, std::string> create(const SyntaxTheme& theme,
                                                         SyntaxCompile compile = SyntaxCompile::AtCreation);

  SyntaxManager(SyntaxManager&&) noexcept = default;
  SyntaxManager& operator=(SyntaxManager&&) noexcept = default;

  const SyntaxTheme& theme() const noexcept { return theme_; }
  const SyntaxRegistry& registry() const noexcept { return registry_; }
  // Changes with the theme, and differs between managers: what results derived from it are
  // kept under.
  std::uint64_t generation() const noexcept { return generation_; }

 private:
  friend tl::expected<void, std::string> set_syntax_manager_theme(SyntaxManager& manager, const SyntaxTheme& theme);
  friend bool syntax_language_pending(const SyntaxManager& manager, std::string_view key);
  friend void request_syntax_language(zazi::App& app, std::string_view key);
  friend void add_syntax_language(SyntaxManager& manager, LanguageSyntax syntax);
  friend StreamedHighlights syntax_highlights_streamed(const SyntaxManager& manager, std::string_view name,
                                                       const ropex::Rope& rope);
  friend std::shared_ptr<const std::vector<HighlightSpan>> syntax_highlights_shared(
      const SyntaxManager& manager, std::string_view name, const ropex::Rope& rope, std::size_t start,
      std::size_t end);
  // What both of those give.
  static StreamedHighlights highlights(const SyntaxManager& manager, std::string_view name, const ropex::Rope& rope,
                                       std::size_t start, std::size_t end);

  SyntaxManager(SyntaxTheme theme, SyntaxRegistry registry, SyntaxCompile compile);

  struct CachedHighlights {
    std::string name;
    std::size_t start = 0;
    std::size_t end = 0;
    std::string text;
    // Held by the cache alone (no caller still reads it), it grows in place as its text does.
    std::shared_ptr<std::vector<HighlightSpan>> spans;
    std::uint64_t last_use = 0;
    // For a whole text: its tree and where the text ends, so a text that extends it is parsed
    // again from this tree and queried only from where the trees differ.
    std::shared_ptr<TSTree> tree;
    TSPoint end_point{0, 0};
    // Where the text the tree holds begins: a long stream's finished top-level items stay out of
    // its tree, so a delta reparses only the items after them (end_point counts from here).
    std::size_t tree_start = 0;
  };

  SyntaxTheme theme_;
  SyntaxRegistry registry_;
  std::uint64_t generation_ = 0;
  SyntaxCompile compile_ = SyntaxCompile::AtCreation;
  // On first use: the languages whose compiling was started (main thread only).
  mutable std::unordered_set<std::string> requested_;
  // The spans of code blocks highlighted lately, so that an unchanged block is not parsed again on
  // every frame. Main thread only, like the manager itself.
  mutable std::vector<CachedHighlights> cache_;
  mutable std::uint64_t cache_clock_ = 0;
};

// Maps the captures of every registered language to `theme`'s styles (the compiled queries stay)
// and drops the highlights kept under the old theme. Nothing in it can fail today; the result stays
// for callers that report a theme not applied.
tl::expected<void, std::string> set_syntax_manager_theme(SyntaxManager& manager, const SyntaxTheme& theme);

// The 21 languages, compiled in registry order; the first failure is the result.
tl::expected<SyntaxRegistry, std::string> build_syntax_registry(const SyntaxTheme& theme);

// One registered language compiled against `theme` (any thread); an error for a key that is not
// registered.
tl::expected<LanguageSyntax, std::string> compile_registered_language(std::string_view key, const SyntaxTheme& theme);
// Whether `key` is a registered language that a manager compiling on first use has not compiled.
bool syntax_language_pending(const SyntaxManager& manager, std::string_view key);
// For a pending language of the App's manager: compiles it on the background executor, then on
// the main thread adds it to the manager the App holds by then and draws the windows again. Once a
// language; nothing for one compiled or unknown.
void request_syntax_language(zazi::App& app, std::string_view key);
// Adds a compiled language (unless one of its name is there), its captures styled in the manager's
// theme; results kept before are not reused under the new generation.
void add_syntax_language(SyntaxManager& manager, LanguageSyntax syntax);

// The styled stretches of rope[start, end) in the language registered as `name`, parsed from the whole
// rope; an unregistered name gives none. Results are kept for unchanged texts. A whole text that
// extends one highlighted lately (code that streams in) is parsed incrementally and re-queried
// only from the line where its tree first differs; the stretches before stay as they were. A long
// one's finished top-level items are not parsed again.
std::vector<HighlightSpan> syntax_highlights(const SyntaxManager& manager, std::string_view name,
                                             const ropex::Rope& rope, std::size_t start, std::size_t end);
// The same without a copy: what a code block drawn on every frame reads.
std::shared_ptr<const std::vector<HighlightSpan>> syntax_highlights_shared(const SyntaxManager& manager,
                                                                           std::string_view name,
                                                                           const ropex::Rope& rope, std::size_t start,
                                                                           std::size_t end);
// The whole rope's highlights, as syntax_highlights_shared gives them, with how many a stream kept.
StreamedHighlights syntax_highlights_streamed(const SyntaxManager& manager, std::string_view name,
                                              const ropex::Rope& rope);
// The bytes that this thread's incremental highlights (texts extending one highlighted lately)
// queried again, in all: what a stream of deltas costs.
std::size_t syntax_highlight_requeried_bytes();
// The bytes those highlights handed the parser again, in all.
std::size_t syntax_highlight_reparsed_bytes();
// The same, always parsed afresh.
std::vector<HighlightSpan> compute_syntax_highlights(const SyntaxRegistry& registry, std::string_view name,
                                                     const ropex::Rope& rope, std::size_t start, std::size_t end);

// The "ui.text" foreground and the "ui.background" background of a theme.
std::optional<color::Rgba> syntax_theme_text_color(const SyntaxTheme& theme);
std::optional<color::Rgba> syntax_theme_background_color(const SyntaxTheme& theme);

}  // namespace syntax

XSTD_TYPE_NAME(syntax::SyntaxManager, "syntax::syntax_manager::SyntaxManager");
