#include "tovana_ai_chat/xapp/new_syntax_manager.h"

#include "syntax/syntax_themes.h"
#include "xstd/fatal.h"
#include "xstd/str.h"

namespace tovana_ai_chat {

syntax::SyntaxManager syntax_manager_or_die(tl::expected<syntax::SyntaxManager, std::string> created) {
  if (!created) xstd::fatal(xstd::str("syntax manager should be created: ", created.error()));
  return std::move(*created);
}

syntax::SyntaxManager new_syntax_manager() {
  const syntax::SyntaxTheme& theme = syntax::find_syntax_theme_or_die(syntax::syntax_themes(), kStartSyntaxThemeName,
                                                                      "syntax theme github light should be present");
  // Each language's query is compiled when a code block of it first shows, not before the window.
  return syntax_manager_or_die(syntax::SyntaxManager::create(theme, syntax::SyntaxCompile::OnFirstUse));
}

}  // namespace tovana_ai_chat
