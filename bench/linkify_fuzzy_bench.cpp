// The link finder and the fuzzy matcher over outside text of the shapes that once cost seconds:
// runs of characters that may start an e-mail address's local part, runs of closing brackets after
// an address, the reply of "see: " and "!"s (the finder with its default options, as the rich
// text's conversion runs it, and with bare hosts and e-mails too), and a text of "a"s scored
// against a query of "a"s half as long (the matcher reads the first 1,024 characters of each), at
// 10 KB, 100 KB and 1 MB: time, the heap's peak bytes, and the 1 MB / 100 KB ratio (see
// sized_sweep.h). Prose full of addresses is shown beside them, held to no target: its list of
// links grows with the text, and at 1 MB leaves the caches.
//   bench_linkify_fuzzy [rounds]
#include <cstdlib>
#include <string>
#include <vector>

#include "sized_sweep.h"
#include "xfuzzy/fuzzy.h"
#include "xlinkify/hostile.h"
#include "xlinkify/linkify.h"

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  std::vector<sized_sweep::Shape> shapes;
  for (const auto& shape : xlinkify::hostile::sized_shapes()) shapes.push_back({shape.name, shape.make});
  shapes.push_back({"prose with addresses", [](std::size_t b) {
                      return xlinkify::hostile::repeat_to(
                          "", "See https://example.com/a_(b) or mail me@example.org, then www.example.net/x. ", b);
                    },
                    false});
  volatile std::size_t found = 0;
  bool met = sized_sweep::sweep(
      "link finder, default options", shapes,
      [&](const std::string& text) { found = found + xlinkify::find_links(text).size(); }, rounds);
  const xlinkify::Options everything{.urls = true, .emails = true, .url_must_have_scheme = false, .international = true};
  met = sized_sweep::sweep(
            "link finder, bare hosts and e-mails", shapes,
            [&](const std::string& text) { found = found + xlinkify::find_links(text, everything).size(); }, rounds) &&
        met;

  const xfuzzy::Matcher matcher;
  std::vector<sized_sweep::Shape> texts = {
      {"'a' text, 'a' query of half its size", [](std::size_t b) { return std::string(b, 'a'); }},
      {"'ab' text, 'ab' query of half its size", [](std::size_t b) {
         std::string t;
         while (t.size() < b) t += "ab";
         return t;
       }},
  };
  volatile std::int64_t total = 0;
  met = sized_sweep::sweep(
            "fuzzy matcher", texts,
            [&](const std::string& text) {
              total = total + matcher.score(text, std::string_view(text).substr(0, text.size() / 2)).value_or(0);
            },
            rounds) &&
        met;
  return met ? 0 : 1;
}
