// The markdown parser against md4c on the same bytes: parse and visit every event of a generated
// chat-style corpus of 1 MiB and of 10 MB, rounds interleaved (ours, md4c, ours, md4c, ...), min and
// median MB/s per side and the ratio of the medians. Both sides read tables, strikethrough, task
// lists and math; a third row runs ours with every extension on. Then the hostile shapes at one
// and two times their size, ours with every extension on and md4c beside: the ratio of the two
// times (2 means linear).
// Last, the shapes of outside text that once cost seconds (emphasis closers followed by a closer of
// another kind, for each delimiter; wide table heads over short rows; the reply of "see: " and
// "!"s), ours with every extension on, at 10 KB, 100 KB and 1 MB: time, the heap's peak bytes, and
// the 1 MB / 100 KB ratio (see sized_sweep.h).
//   bench_markdown [rounds] [--shapes-only]
#include <md4c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "sized_sweep.h"
#include "xcommonmark/hostile.h"
#include "xcommonmark/parser.h"

namespace {

double seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// What both sides do with an event: count it and touch its text.
struct Visit {
  std::size_t events = 0, text_bytes = 0;
};

Visit parse_ours(xcommonmark::Parser& parser, const std::string& text, xcommonmark::Options options) {
  Visit v;
  parser.reset(text, options);
  while (auto e = parser.next()) {
    ++v.events;
    v.text_bytes += e->text().size();
  }
  return v;
}

int md4c_block(MD_BLOCKTYPE, void*, void* user) {
  ++static_cast<Visit*>(user)->events;
  return 0;
}
int md4c_span(MD_SPANTYPE, void*, void* user) {
  ++static_cast<Visit*>(user)->events;
  return 0;
}
int md4c_text(MD_TEXTTYPE, const MD_CHAR*, MD_SIZE size, void* user) {
  auto* v = static_cast<Visit*>(user);
  ++v->events;
  v->text_bytes += size;
  return 0;
}

Visit parse_md4c(const std::string& text) {
  MD_PARSER p{};
  p.abi_version = 0;
  p.flags = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_TASKLISTS | MD_FLAG_LATEXMATHSPANS;
  p.enter_block = md4c_block;
  p.leave_block = md4c_block;
  p.enter_span = md4c_span;
  p.leave_span = md4c_span;
  p.text = md4c_text;
  Visit v;
  md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &p, &v);
  return v;
}

xcommonmark::Options comparable() {
  xcommonmark::Options o;
  o.tables = o.strikethrough = o.task_lists = o.math = true;
  return o;
}

void compare(const char* what, const std::string& text, int rounds) {
  // One parser per option set, each reset per round, as a converter keeps one.
  xcommonmark::Parser parser, parser_all;
  Stats ours, all, theirs;
  Visit vo, va, vm;
  for (int r = 0; r < rounds; ++r) {
    ours.add(seconds([&] { vo = parse_ours(parser, text, comparable()); }));
    theirs.add(seconds([&] { vm = parse_md4c(text); }));
    all.add(seconds([&] { va = parse_ours(parser_all, text, xcommonmark::Options::all()); }));
  }
  double mb = static_cast<double>(text.size()) / 1e6;
  std::printf("%s (%zu bytes, %d rounds)\n", what, text.size(), rounds);
  std::printf("  %-34s min %8.1f MB/s  median %8.1f MB/s  (%zu events)\n", "xcommonmark, same extensions",
              mb / ours.min(), mb / ours.median(), vo.events);
  std::printf("  %-34s min %8.1f MB/s  median %8.1f MB/s  (%zu events)\n", "md4c", mb / theirs.min(),
              mb / theirs.median(), vm.events);
  std::printf("  %-34s min %8.1f MB/s  median %8.1f MB/s  (%zu events)\n", "xcommonmark, every extension",
              mb / all.min(), mb / all.median(), va.events);
  std::printf("  ours / md4c, median MB/s: %.2f (every extension: %.2f)\n", theirs.median() / ours.median(),
              theirs.median() / all.median());
}

}  // namespace

// The shapes of outside text, timed at three sizes.
bool sized_shapes(int rounds) {
  std::vector<sized_sweep::Shape> shapes;
  for (const auto& shape : xcommonmark::hostile::sized_shapes()) shapes.push_back({shape.name, shape.make});
  shapes.push_back({"'see: ' then '!' run (a reply)", [](std::size_t b) { return "see: " + std::string(b - 5, '!'); }});
  shapes.push_back({"chat-style corpus", [](std::size_t b) { return xcommonmark::hostile::chat_text(b); }, false});
  // One parser, reset for each call as a converter keeps one; a new one before each peak.
  auto parser = std::make_unique<xcommonmark::Parser>();
  return sized_sweep::sweep(
      "markdown, every extension on", shapes,
      [&](const std::string& text) { parse_ours(*parser, text, xcommonmark::Options::all()); }, rounds,
      [&] { parser = std::make_unique<xcommonmark::Parser>(); });
}

int main(int argc, char** argv) {
  const int rounds = argc > 1 && argv[1][0] != '-' ? std::atoi(argv[1]) : 9;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--shapes-only")) return sized_shapes(std::max(5, rounds / 2)) ? 0 : 1;
  }
  compare("chat-style corpus, 1 MiB", xcommonmark::hostile::chat_text(1 << 20), rounds);
  compare("chat-style corpus, 10 MB", xcommonmark::hostile::chat_text(10 * 1000 * 1000), std::max(3, rounds / 3));

  std::printf("hostile shapes (time at 2x size / time at 1x; linear is 2), md4c on the same bytes beside\n");
  xcommonmark::Parser parser;
  for (const auto& shape : xcommonmark::hostile::shapes()) {
    std::string one = shape.make(1), two = shape.make(2);
    // Short parses are repeated within one sample, so that each sample takes some 20 ms.
    auto repeats = [](double once) { return std::max(1, static_cast<int>(0.02 / std::max(once, 1e-6))); };
    int repeat = repeats(seconds([&] { parse_ours(parser, one, xcommonmark::Options::all()); }));
    int repeat_md4c = repeats(seconds([&] { parse_md4c(one); }));
    Stats t1, t2, m1, m2;
    for (int r = 0; r < std::max(5, rounds / 2); ++r) {
      t1.add(seconds([&] {
               for (int k = 0; k < repeat; ++k) parse_ours(parser, one, xcommonmark::Options::all());
             }) / repeat);
      m1.add(seconds([&] {
               for (int k = 0; k < repeat_md4c; ++k) parse_md4c(one);
             }) / repeat_md4c);
      t2.add(seconds([&] {
               for (int k = 0; k < repeat; ++k) parse_ours(parser, two, xcommonmark::Options::all());
             }) / repeat);
      m2.add(seconds([&] {
               for (int k = 0; k < repeat_md4c; ++k) parse_md4c(two);
             }) / repeat_md4c);
    }
    std::printf("  %-26s %8zu B: ours 1x %8.3f ms, ratio min %.2f median %.2f | md4c 1x %8.3f ms, ratio min %.2f median %.2f\n",
                shape.name, one.size(), t1.median() * 1e3, t2.min() / t1.min(), t2.median() / t1.median(),
                m1.median() * 1e3, m2.min() / m1.min(), m2.median() / m1.median());
  }
  sized_shapes(std::max(5, rounds / 2));
}
