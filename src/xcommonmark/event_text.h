#pragma once
// One event as one line of text, `KIND START END[ KEY=VALUE]...`: what the events tool prints and
// what event tables in tests compare.
#include <string>
#include <string_view>

#include "xcommonmark/parser.h"

namespace xcommonmark {

std::string event_text(const Event& e);

// `s` in double quotes, with \\ \" \n \r \t escaped and other control bytes as \xHH.
void append_quoted(std::string& out, std::string_view s);

}  // namespace xcommonmark
