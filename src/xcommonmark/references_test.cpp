/*
 * Runs the decoder over a table of inputs and compares exact UTF-8 bytes.
 */
#include "xcommonmark/references.h"

#include <gtest/gtest.h>

namespace xcommonmark {
namespace {

TEST(DecodeCharacterReferences, NamedNumericAndBroken) {
  // Code point 0 and the surrogate D800 both become U+FFFD (ef bf bd).
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"Tom &amp; Jerry", "Tom & Jerry"},
      {"&lt;b&gt; &quot;x&quot; &#39;y&#x27;", "<b> \"x\" 'y'"},
      {"caf&eacute; &copy;", "caf\xc3\xa9 \xc2\xa9"},
      {"&#0; &#xD800;", "\xef\xbf\xbd \xef\xbf\xbd"},
      {"AT&T &amp &unknown; &#; &", "AT&T &amp &unknown; &#; &"},
      {"&amp;amp;", "&amp;"},
      {"", ""},
  };
  // EXPECT_EQ lets the loop go on after a mismatch; c.in names the failing row.
  for (const Case& c : cases) EXPECT_EQ(decode_character_references(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace xcommonmark
