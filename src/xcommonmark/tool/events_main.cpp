// xcommonmark_events FILE: prints the events of a markdown file, every extension on, one per
// line. Exit 2 on a usage or read error.
#include <cstdio>
#include <string>

#include "xcommonmark/event_text.h"
#include "xcommonmark/parser.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: xcommonmark_events FILE\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  std::string text;
  bool ok = in != nullptr;
  if (ok) {
    char buffer[1 << 16];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
    ok = !std::ferror(in);
    std::fclose(in);
  }
  if (!ok) {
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
