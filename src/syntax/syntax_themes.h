#pragma once
// The code colour themes built into the program, the list the user picks from, and the two defaults.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "syntax/embedded_file.h"
#include "syntax/syntax_theme.h"

namespace syntax {

// The themes of `files` that pass the family filter, resolved and sorted by display name; a theme
// whose resolution fails is left out with one line on standard error.
std::vector<SyntaxTheme> load_syntax_themes(std::span<const EmbeddedFile> files);

// The embedded themes, built once on first use.
const std::vector<SyntaxTheme>& syntax_themes();

// Copies of the entries named "Github Light" and "Github Dark".
SyntaxTheme github_light_theme();
SyntaxTheme github_dark_theme();

// The first theme of `themes` named exactly `name`; its absence is fatal with `missing_message`.
const SyntaxTheme& find_syntax_theme_or_die(const std::vector<SyntaxTheme>& themes, std::string_view name,
                                            std::string_view missing_message);

// Title case of a file stem: "github_light" gives "Github Light", "nord-night" gives "Nord Night".
std::string theme_display_name(std::string_view stem);

// Whether a file stem belongs to one of the offered families.
bool offered_theme_stem(std::string_view stem);

}  // namespace syntax
