// The markdown parser against md4c on the same bytes: parse and visit every event of two corpora,
//   chat:      a generated chat-style corpus (ten kinds of reply block in a seeded order), 1 MiB and
//              10 MB;
//   documents: every markdown file of the system's documentation (/usr/share/doc: *.md, and *.md.gz
//              decompressed here), each parsed as a document of its own; how many files and bytes are
//              printed, and every file left out with why;
// each side warmed up, then rounds interleaved with the order turned round every round (ours, md4c,
// ours with every extension; then the other way), min and median MB/s per side and the ratio of the
// medians (ours / md4c speed: at least 1 is the target). Both sides read tables, strikethrough, task
// lists and math; the third side runs ours with every extension on. Then the hostile shapes at one
// and two times their size, ours with every extension on and md4c beside: the ratio of the two
// times (2 means linear).
// Last, the shapes of outside text that once cost seconds (emphasis closers followed by a closer of
// another kind, for each delimiter; wide table heads over short rows; the reply of "see: " and
// "!"s), ours with every extension on, at 10 KB, 100 KB and 1 MB: time, the heap's peak bytes, and
// the 1 MB / 100 KB ratio (see sized_sweep.h).
//   bench_markdown [rounds] [--shapes-only | --corpora-only | --chat-kinds |
//                   --profile ours|md4c [--chat | --chat-kind N]]
// --chat-kinds compares the two on each kind of block of the chat corpus alone.
// --profile runs one side alone over the documents (with --chat: the 1 MiB chat corpus; with
// --chat-kind: one kind of its blocks repeated to 1 MiB), round after round (for a profiler).
#include <md4c.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

#include "bench_support.h"
#include "load_average.h"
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

// Documents parsed one after another, each a text of its own.
struct Corpus {
  std::string name;
  std::vector<std::string> documents;
  std::size_t bytes = 0;
  void add(std::string text) {
    bytes += text.size();
    documents.push_back(std::move(text));
  }
};

// The markdown files of the system's documentation: names ending in ".md", or ".md.gz" (decompressed);
// a file reached twice (a link) is read once. Every name holding ".md" that is left out is said, with why.
Corpus documentation_corpus(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  Corpus corpus;
  corpus.name = "documents under " + root.string();
  std::vector<fs::path> found;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end; it != end;
       it.increment(ec)) {
    if (ec) {
      std::printf("  left out: a folder under %s (%s)\n", root.c_str(), ec.message().c_str());
      ec.clear();
      continue;
    }
    if (it->path().filename().string().find(".md") != std::string::npos && !it->is_directory(ec)) {
      found.push_back(it->path());
    }
  }
  std::sort(found.begin(), found.end());
  std::map<fs::path, fs::path> seen;  // real file -> the name it was read under
  std::size_t plain = 0, compressed = 0, compressed_bytes = 0;
  for (const fs::path& path : found) {
    const std::string name = path.filename().string();
    auto ends_with = [&](std::string_view tail) {
      return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
    };
    const bool gz = ends_with(".md.gz");
    if (!gz && !ends_with(".md")) {
      std::printf("  left out: %s (not a markdown name)\n", path.c_str());
      continue;
    }
    const fs::path real = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(real, ec)) {
      std::printf("  left out: %s (%s)\n", path.c_str(), ec ? ec.message().c_str() : "not a regular file");
      ec.clear();
      continue;
    }
    if (auto [first, fresh] = seen.emplace(real, path); !fresh) {
      std::printf("  left out: %s (the same file as %s, read once)\n", path.c_str(), first->second.c_str());
      continue;
    }
    std::string text;
    if (gz) {
      gzFile file = gzopen(real.c_str(), "rb");
      char buffer[1 << 16];
      int got = 0;
      while (file && (got = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
      const bool failed = !file || got < 0;
      if (file) gzclose(file);
      if (failed) {
        std::printf("  left out: %s (not readable as gzip)\n", path.c_str());
        continue;
      }
      ++compressed;
      compressed_bytes += fs::file_size(real, ec);
    } else {
      std::ifstream in(real, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (!in.good() && !in.eof()) {
        std::printf("  left out: %s (not readable)\n", path.c_str());
        continue;
      }
      ++plain;
    }
    corpus.add(std::move(text));
  }
  std::printf("  %zu files: %zu .md and %zu .md.gz (%zu bytes compressed); %zu bytes of markdown\n",
              corpus.documents.size(), plain, compressed, compressed_bytes, corpus.bytes);
  return corpus;
}

Corpus one_text(std::string name, std::string text) {
  Corpus c;
  c.name = std::move(name);
  c.add(std::move(text));
  return c;
}

// A side parses every document of the corpus in turn; `sink` keeps the visits from being dropped.
struct Side {
  const char* name;
  std::function<Visit(const std::string&)> parse;
  Stats seconds, cpu;
  Visit visit;
  void run(const Corpus& corpus) {
    Visit total;
    const double cpu_start = process_cpu_ms();
    seconds.add(::seconds([&] {
      for (const std::string& doc : corpus.documents) {
        Visit v = parse(doc);
        total.events += v.events;
        total.text_bytes += v.text_bytes;
      }
    }));
    cpu.add((process_cpu_ms() - cpu_start) / 1e3);
    visit = total;
  }
};

// The three sides warmed up, then `rounds` rounds, the order turned round each round.
void compare(const Corpus& corpus, int rounds) {
  // One parser per option set, each reset per document, as a converter keeps one.
  xcommonmark::Parser parser, parser_all;
  Side sides[] = {
      {"xcommonmark, same extensions", [&](const std::string& t) { return parse_ours(parser, t, comparable()); }, {}, {}, {}},
      {"md4c", [](const std::string& t) { return parse_md4c(t); }, {}, {}, {}},
      {"xcommonmark, every extension",
       [&](const std::string& t) { return parse_ours(parser_all, t, xcommonmark::Options::all()); }, {}, {}, {}},
  };
  for (Side& side : sides) {
    side.run(corpus);
    side.seconds.samples.clear();
    side.cpu.samples.clear();
  }
  for (int r = 0; r < rounds; ++r) {
    for (std::size_t k = 0; k < std::size(sides); ++k) sides[r % 2 ? std::size(sides) - 1 - k : k].run(corpus);
  }
  const double mb = static_cast<double>(corpus.bytes) / 1e6;
  std::printf("%s (%zu documents, %zu bytes; %d rounds after a warm-up, the order turned round each round; %s)\n",
              corpus.name.c_str(), corpus.documents.size(), corpus.bytes, rounds, load_average().c_str());
  for (const Side& side : sides) {
    std::printf("  %-34s at the min time %8.1f MB/s, at the median %8.1f MB/s; by CPU time %8.1f MB/s (median)  (%zu events)\n",
                side.name, mb / side.seconds.min(), mb / side.seconds.median(), mb / side.cpu.median(), side.visit.events);
  }
  const Stats& ours = sides[0].seconds;
  const Stats& theirs = sides[1].seconds;
  std::printf("  ours / md4c speed, medians: %.2f, mins: %.2f, CPU time medians: %.2f (target >= 1); every extension: %.2f\n",
              theirs.median() / ours.median(), theirs.min() / ours.min(), sides[1].cpu.median() / sides[0].cpu.median(),
              theirs.median() / sides[2].seconds.median());
}

// Each kind of block of the chat corpus alone, repeated to 1 MiB: ours and md4c in turns (the order
// turned round each round), the median MB/s of each, their ratio, and the kind's share of the
// corpus's bytes (the corpus draws the kinds about equally often): where ours loses on chat text.
void compare_chat_kinds(int rounds) {
  std::size_t all = 0;
  for (const char* block : xcommonmark::hostile::kChatBlocks) all += std::strlen(block);
  std::printf("chat-style corpus by kind of block, each repeated to 1 MiB (%d rounds after a warm-up; %s)\n", rounds,
              load_average().c_str());
  xcommonmark::Parser parser;
  int kind = 0;
  for (const char* block : xcommonmark::hostile::kChatBlocks) {
    const std::string one(block);
    const std::string text = xcommonmark::hostile::repeat(one, ((1 << 20) + one.size() - 1) / one.size());
    Stats ours, theirs;
    parse_ours(parser, text, comparable());
    parse_md4c(text);
    for (int r = 0; r < rounds; ++r) {
      auto run_ours = [&] { ours.add(seconds([&] { parse_ours(parser, text, comparable()); })); };
      auto run_md4c = [&] { theirs.add(seconds([&] { parse_md4c(text); })); };
      if (r % 2) {
        run_md4c();
        run_ours();
      } else {
        run_ours();
        run_md4c();
      }
    }
    const double mb = static_cast<double>(text.size()) / 1e6;
    std::string name = one.substr(0, std::min<std::size_t>(one.find('\n'), 28));
    std::printf("  %d %-30s %4.1f%% of the bytes: ours %7.1f MB/s, md4c %7.1f MB/s, ours / md4c %.2f\n", kind++,
                name.c_str(), 100.0 * static_cast<double>(one.size()) / static_cast<double>(all), mb / ours.median(),
                mb / theirs.median(), theirs.median() / ours.median());
  }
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
    if (!std::strcmp(argv[i], "--chat-kinds")) {
      compare_chat_kinds(rounds);
      return 0;
    }
  }
  bool corpora_only = false;
  const char* profile = nullptr;
  bool chat_profile = false;
  int chat_kind = -1;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--corpora-only")) corpora_only = true;
    if (!std::strcmp(argv[i], "--profile") && i + 1 < argc) profile = argv[++i];
    if (!std::strcmp(argv[i], "--chat")) chat_profile = true;
    if (!std::strcmp(argv[i], "--chat-kind") && i + 1 < argc) chat_kind = std::atoi(argv[++i]);
  }
  if (chat_kind >= static_cast<int>(std::size(xcommonmark::hostile::kChatBlocks))) chat_kind = -1;
  chat_profile = chat_profile || chat_kind >= 0;
  if (!chat_profile) std::printf("reading the documentation's markdown files\n");
  const Corpus documents =
      chat_kind >= 0 ? one_text("chat block kind " + std::to_string(chat_kind) + ", 1 MiB",
                                xcommonmark::hostile::repeat(xcommonmark::hostile::kChatBlocks[chat_kind],
                                                             (1 << 20) / std::strlen(xcommonmark::hostile::kChatBlocks[chat_kind]) + 1))
      : chat_profile ? one_text("chat-style corpus, 1 MiB", xcommonmark::hostile::chat_text(1 << 20))
                     : documentation_corpus("/usr/share/doc");
  if (documents.documents.empty()) {
    std::printf("no markdown files under /usr/share/doc: the documents corpus is left out\n");
  }
  if (profile) {
    xcommonmark::Parser parser;
    const bool md4c = !std::strcmp(profile, "md4c");
    Stats t;
    for (int r = 0; r < rounds; ++r) {
      t.add(seconds([&] {
        for (const std::string& doc : documents.documents) md4c ? parse_md4c(doc) : parse_ours(parser, doc, comparable());
      }));
    }
    std::printf("%s alone on the %s: median %.1f MB/s\n", md4c ? "md4c" : "xcommonmark", documents.name.c_str(),
                static_cast<double>(documents.bytes) / 1e6 / t.median());
    return 0;
  }
  compare(one_text("chat-style corpus, 1 MiB", xcommonmark::hostile::chat_text(1 << 20)), rounds);
  compare(one_text("chat-style corpus, 10 MB", xcommonmark::hostile::chat_text(10 * 1000 * 1000)), std::max(3, rounds / 3));
  if (!documents.documents.empty()) compare(documents, rounds);
  if (corpora_only) return 0;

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
