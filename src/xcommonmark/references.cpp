/*
 * Decodes in a single pass and never rescans its output, so "&amp;amp;" gives "&amp;".
 */
#include "xcommonmark/references.h"

#include "xcommonmark/chars.h"

namespace xcommonmark {

std::string decode_character_references(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t n = text[i] == '&' ? detail::read_entity(text, i, out) : 0;
    // read_entity has already appended the characters to out; n counts input bytes.
    if (n != 0) {
      i += n;
    } else {
      out += text[i++];
    }
  }
  return out;
}

}  // namespace xcommonmark
