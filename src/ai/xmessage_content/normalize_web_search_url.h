#pragma once
// Turns the href of one web-search result anchor into the address to fetch: unwraps the search
// engine's redirect link, drops everything from the first "&", and completes a missing scheme.
#include <string>
#include <string_view>

namespace ai {

// The search engine's host.
inline constexpr std::string_view kWebSearchHost = "duckduckgo.com";
// "//" + host + "/l/?uddg=": the scheme-less redirect link whose query holds the target.
inline constexpr std::string_view kWebSearchRedirectPrefix = "//duckduckgo.com/l/?uddg=";

// Never fails; the result may be empty.
std::string normalize_web_search_url(std::string_view href);

}  // namespace ai
