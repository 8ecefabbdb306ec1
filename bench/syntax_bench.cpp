// Highlighting 1 MiB of C++ and of Python: the whole path (parse through the rope, query, chunk
// merge) against a plain parse of the same text with the same grammar, its floor. Each round runs
// every variant once, interleaved; min and median over the rounds are printed in MB/s.
//   bench_syntax [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <tree_sitter/api.h>

#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"

namespace {

// 1,048,576 bytes: corpus() gathers up to about this much, and main() skips a language that yields
// less than half of it.
constexpr std::size_t kSize = 1u << 20;

// Source files of one extension under `root`, concatenated and cut at a line end near 1 MiB.
std::string corpus(const std::filesystem::path& root, const std::string& ext) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  // The error_code overloads keep a missing or unreadable root from throwing: the loop ends and
  // the text is whatever was found so far, perhaps nothing.
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec)) {
    if (it->is_regular_file() && it->path().extension() == ext) files.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes each run over the same tree measure the same
  // text.
  std::sort(files.begin(), files.end());
  std::string out;
  for (const auto& f : files) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    out += ss.str();
    if (out.size() >= kSize) break;
  }
  // Cuts after the last newline at or before index kSize, so no line is split. With no newline
  // there, npos + 1 wraps to 0 and the text becomes empty.
  if (out.size() > kSize) out.resize(out.rfind('\n', kSize) + 1);
  return out;
}

double seconds(const std::function<void()>& f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

struct Variant {
  std::string name;
  std::function<void()> run;
  std::vector<double> times;
};

// The first variant is the yardstick for the ratios, so the plain parse must stay first in the
// list. Sorts each variant's times in place, losing their round order.
void report(const std::string& what, std::size_t bytes, std::vector<Variant>& vs) {
  std::printf("%s (%zu bytes)\n", what.c_str(), bytes);
  double floor_median = 0;
  for (auto& v : vs) {
    std::sort(v.times.begin(), v.times.end());
    // The middle of the sorted times: index 3 of 7, or the upper of the two middle ones for an
    // even count.
    const double min = v.times.front(), median = v.times[v.times.size() / 2];
    if (floor_median == 0) floor_median = median;
    // MB here is 10^6 bytes: 1,048,576 bytes in 0.01 s print as 104.86 MB/s. The shortest time
    // gives the highest speed.
    std::printf("  %-34s min %8.2f MB/s  median %8.2f MB/s  (%.2fx the plain parse's time)\n", v.name.c_str(),
                bytes / min / 1e6, bytes / median / 1e6, median / floor_median);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 7;
  auto manager = syntax::SyntaxManager::create(syntax::github_dark_theme());
  if (!manager) {
    std::fprintf(stderr, "%s\n", manager.error().c_str());
    return 1;
  }
  struct Input {
    std::string lang;
    std::string text;
  };
  std::vector<Input> inputs = {{"cpp", corpus(std::filesystem::path(TOVANA_SOURCE_DIR) / "src", ".cpp")},
                               {"python", corpus("/usr/lib/python3.11", ".py")}};
  for (const Input& in : inputs) {
    if (in.text.size() < kSize / 2) {
      std::printf("%s: not enough source text found (%zu bytes), skipped\n", in.lang.c_str(), in.text.size());
      continue;
    }
    // Built once, outside the timed calls, so no variant pays for making the rope.
    const ropex::Rope rope = ropex::Rope::from_str(in.text);
    const syntax::LanguageSyntax& lang = manager->registry().at(in.lang);
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, lang.language);
    std::size_t spans = 0;
    // The lambdas hold references to the parser, rope and spans, which must outlive the rounds.
    // The null old tree makes each plain parse start from nothing, though the parser is reused.
    std::vector<Variant> vs = {
        {"plain parse of a string (floor)",
         [&] { ts_tree_delete(ts_parser_parse_string(parser, nullptr, in.text.data(), in.text.size())); }, {}},
        {"highlight, uncached",
         [&] { spans = syntax::compute_syntax_highlights(manager->registry(), in.lang, rope, 0, rope.len()).size(); },
         {}},
        {"highlight, unchanged (cached copy)",
         [&] { spans = syntax::syntax_highlights(*manager, in.lang, rope, 0, rope.len()).size(); }, {}},
        {"highlight, unchanged (cached, shared)",
         [&] { spans = syntax::syntax_highlights_shared(*manager, in.lang, rope, 0, rope.len())->size(); }, {}},
    };
    for (int r = 0; r < rounds; ++r) {
      for (auto& v : vs) v.times.push_back(seconds(v.run));
    }
    report(in.lang, in.text.size(), vs);
    // Each highlight variant overwrites spans, so this is the count from the last one run.
    std::printf("  spans: %zu\n", spans);
    ts_parser_delete(parser);
  }
}
