// Every fixture under tests/fixtures/layout, laid out by the solver and compared with the boxes
// Chromium produced for the same styles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture_reader.h"
#include "xlayout/solver.h"

namespace {

namespace fs = std::filesystem;
using namespace layout_fixture;

// LAYOUT_FIXTURE_DIR points the test at another folder of cases, e.g. while reducing one.
const fs::path kDir = std::getenv("LAYOUT_FIXTURE_DIR")
                          ? fs::path(std::getenv("LAYOUT_FIXTURE_DIR"))
                          : fs::path(TOVANA_SOURCE_DIR) / "tests" / "fixtures" / "layout";
constexpr float kTolerance = 0.5f;

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(kDir)) {
    const std::string f = e.path().filename().string();
    if (f.size() > 5 && f.ends_with(".json") && !f.ends_with(".boxes.json")) {
      names.push_back(f.substr(0, f.size() - 5));
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string describe(const Box& b) {
  std::ostringstream s;
  s << "[" << b.x << ", " << b.y << ", " << b.width << ", " << b.height << "]";
  return s.str();
}

// Differences of more than `tolerance` on any edge, one line per box.
std::string compare(const std::vector<Box>& got, const std::vector<Box>& want, float tolerance) {
  std::ostringstream s;
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Box& g = got[i];
    const Box& w = want[i];
    if (!w.rendered) {
      // Not rendered: only the size is meaningful.
      if (g.width != 0 || g.height != 0) s << "  node " << i << ": got " << describe(g) << ", want no size\n";
      continue;
    }
    const float d = std::max({std::abs(g.x - w.x), std::abs(g.y - w.y),
                              std::abs(g.x + g.width - w.x - w.width),
                              std::abs(g.y + g.height - w.y - w.height)});
    if (!(d <= tolerance)) s << "  node " << i << ": got " << describe(g) << ", want " << describe(w) << "\n";
  }
  return s.str();
}

// Random cases the solver still lays out differently from the browser, one name a line ('#'
// starts a comment). They stay committed as the list of work left: each still runs, is skipped
// while it differs, and fails once it matches, so the list only ever shrinks.
std::set<std::string> known_differences() {
  std::set<std::string> names;
  std::istringstream in(read_file((kDir / "known-differences.txt").string()));
  std::string line;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    if (!line.empty()) names.insert(line);
  }
  return names;
}

class LayoutFixture : public testing::TestWithParam<std::string> {};

TEST_P(LayoutFixture, MatchesBrowser) {
  const std::string name = GetParam();
  static const std::set<std::string> differing =
      fs::exists(kDir / "known-differences.txt") ? known_differences() : std::set<std::string>{};
  Fixture f = build_fixture(parse_json(read_file((kDir / (name + ".json")).string())));
  const std::vector<Box> want =
      parse_boxes(parse_json(read_file((kDir / (name + ".boxes.json")).string())));
  ASSERT_EQ(f.nodes.size(), want.size()) << "node count differs from the browser's";

  f.tree->compute_layout(f.root, {xlayout::AvailableSpace::definite(f.viewport_width),
                                  xlayout::AvailableSpace::definite(f.viewport_height)});
  // LAYOUT_FIXTURE_DUMP names a folder that gets the solver's boxes of every case, in the
  // browser's format, for scripts that sort differing cases by what differs.
  if (const char* dump = std::getenv("LAYOUT_FIXTURE_DUMP")) {
    std::ofstream out(fs::path(dump) / (name + ".got.json"));
    out << "[";
    const std::vector<Box> got = absolute_boxes(f, false);
    for (std::size_t i = 0; i < got.size(); ++i) {
      out << (i ? "," : "") << "[" << got[i].x << "," << got[i].y << "," << got[i].width << ","
          << got[i].height << "]";
    }
    out << "]\n";
  }
  if (differing.contains(name)) {
    const bool matches = compare(absolute_boxes(f, false), want, kTolerance).empty() &&
                         compare(absolute_boxes(f, true), want, kTolerance + 0.5f).empty();
    ASSERT_FALSE(matches) << name << " matches the browser now: take it off known-differences.txt";
    GTEST_SKIP() << name << " still differs from the browser (known-differences.txt)";
  }
  EXPECT_EQ(compare(absolute_boxes(f, false), want, kTolerance), "") << name << " (exact layout)";
  // Rounding moves each edge by at most half a pixel.
  EXPECT_EQ(compare(absolute_boxes(f, true), want, kTolerance + 0.5f), "") << name << " (rounded)";
}

std::string test_name(const testing::TestParamInfo<std::string>& info) {
  std::string n = info.param;
  for (char& c : n) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return n;
}

// The fixtures once more, all in one tree that keeps what each generation can of the one before:
// each case as it is, again unchanged, with one node's style changed, and as it is once more; the
// tree that kept results gives a fresh tree's boxes to the bit every time.
TEST(LayoutFixtureReuse, KeptResultsGiveTheFreshBoxes) {
  auto exact = [](const Fixture& f) {
    std::vector<xlayout::Layout> out;
    for (const xlayout::NodeId id : f.nodes) {
      out.push_back(f.tree->unrounded_layout(id));
      out.push_back(f.tree->layout(id));
    }
    return out;
  };
  auto lay_out = [](Fixture& f) {
    f.tree->compute_layout(f.root, {xlayout::AvailableSpace::definite(f.viewport_width),
                                    xlayout::AvailableSpace::definite(f.viewport_height)});
  };
  std::unique_ptr<xlayout::Tree> tree = std::make_unique<xlayout::Tree>();
  std::size_t kept = 0;
  std::size_t cases = 0;
  for (const std::string& name : fixture_names()) {
    const Json json = parse_json(read_file((kDir / (name + ".json")).string()));
    Fixture fresh = build_fixture(json);
    lay_out(fresh);
    const auto want = exact(fresh);
    // The middle node in pre-order grows 3 px of left padding, unless its padding is a percentage.
    const std::size_t middle = fresh.nodes.size() / 2;
    auto edit = [middle](std::size_t i, xlayout::Style& s) {
      if (i == middle && s.padding.left.kind == xlayout::LengthPercentage::Kind::Length) s.padding.left.value += 3;
    };
    Fixture edited_fresh = build_fixture(json, std::make_unique<xlayout::Tree>(), edit);
    lay_out(edited_fresh);
    const auto want_edited = exact(edited_fresh);

    struct Pass {
      const char* what;
      bool edited;
    };
    for (const Pass pass : {Pass{"as it is", false}, Pass{"again", false}, Pass{"edited", true},
                            Pass{"as it is after the edit", false}}) {
      const std::size_t before = xlayout::detail::kept_node_total();
      Fixture f = build_fixture(json, std::move(tree), pass.edited ? std::function(edit) : nullptr);
      if (!std::strcmp(pass.what, "again")) kept += xlayout::detail::kept_node_total() - before;
      lay_out(f);
      ASSERT_EQ(exact(f), pass.edited ? want_edited : want) << name << ": " << pass.what;
      tree = std::move(f.tree);
    }
    ++cases;
  }
  // Most cases have no measured leaf, so most of their nodes are kept the second time.
  EXPECT_GT(kept, cases);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, LayoutFixture, testing::ValuesIn(fixture_names()), test_name);

}  // namespace
