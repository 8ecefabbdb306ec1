// xcommonmark_events FILE: prints the events of a markdown file, every extension on, one per
// line. Exit 2 on a usage or read error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "xcommonmark/event_text.h"
#include "xcommonmark/parser.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xcommonmark_events FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "xcommonmark_events: cannot read %s\n", argv[1]);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "xcommonmark_events: cannot read %s\n", argv[1]);
    return 2;
  }
  xcommonmark::Parser parser(text, xcommonmark::Options::all());
  std::string out;
  while (auto e = parser.next()) {
    out += xcommonmark::event_text(*e);
    out += '\n';
    if (out.size() > (1 << 16)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 2;
}
