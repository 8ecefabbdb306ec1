// libFuzzer entry point, built with clang only and run by hand, outside ctest:
//   cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//     -DCMAKE_BUILD_TYPE=Debug -DTOVANA_SANITIZE=address -DXCOMMONMARK_FUZZ=ON
//   cmake --build build/fuzz --target xcommonmark_fuzz
//   build/fuzz/src/xcommonmark/xcommonmark_fuzz -max_len=4096 -max_total_time=600
// The first byte picks the options; the rest is the text. A fault is a crash, a sanitizer report,
// or an event stream that breaks the parser's promises (ranges, balance).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "xcommonmark/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::uint8_t bits = data[0];
  xcommonmark::Options o;
  o.tables = bits & 1;
  o.footnotes = bits & 2;
  o.strikethrough = o.task_lists = bits & 4;
  o.smart_punctuation = bits & 8;
  o.heading_attributes = bits & 16;
  o.yaml_metadata = o.plus_metadata = bits & 32;
  o.math = bits & 64;
  o.alerts = o.definition_lists = bits & 128;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::vector<xcommonmark::TagKind> open;
  // Parse twice with one parser: a reset must leave nothing behind.
  xcommonmark::Parser p(text, o);
  for (int round = 0; round < 2; ++round) {
    while (auto e = p.next()) {
      if (e->start > e->end || e->end > text.size()) std::abort();
      if (e->kind == xcommonmark::EventKind::Text && e->start == e->end) std::abort();
      if (e->kind == xcommonmark::EventKind::Start) open.push_back(e->tag().kind);
      if (e->kind == xcommonmark::EventKind::End) {
        if (open.empty() || open.back() != e->tag().kind) std::abort();
        open.pop_back();
      }
    }
    if (!open.empty()) std::abort();
    p.reset(text, o);
  }
  return 0;
}
