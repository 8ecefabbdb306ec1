#pragma once
// The start-up's code highlighter: the SyntaxManager over the embedded "Github Light" theme. A
// missing theme stops the program ("syntax theme github light should be present"), and so does a
// manager that cannot be built ("syntax manager should be created").
#include <string>

#include <tl/expected.hpp>

#include "syntax/syntax_manager.h"

namespace tovana_ai_chat {

inline constexpr std::string_view kStartSyntaxThemeName = "Github Light";

syntax::SyntaxManager new_syntax_manager();
// The manager, or the stop with the creation's error.
syntax::SyntaxManager syntax_manager_or_die(tl::expected<syntax::SyntaxManager, std::string> created);

}  // namespace tovana_ai_chat
