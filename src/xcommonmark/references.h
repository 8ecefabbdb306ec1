#pragma once
// Character references of HTML text ("&amp;", "&#39;", "&#x27;"), for text taken out of markup.
#include <string>
#include <string_view>

namespace xcommonmark {

// `text` with every named, decimal and hexadecimal character reference that ends in ';' replaced
// by its characters; an '&' that starts none stays as it is.
std::string decode_character_references(std::string_view text);

}  // namespace xcommonmark
