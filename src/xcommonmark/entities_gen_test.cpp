// The generator of the named character reference table takes the entity package only with the
// 2,125 names of HTML: a package with one name fewer or more stops the build.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "xstd/test_temp_dir.h"

namespace xcommonmark {
namespace {

int run_generator(const std::string& input, const std::string& output) {
  std::string command = std::string(XCOMMONMARK_ENTITIES_GEN) + " " + input + " " + output + " 2>/dev/null";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EntitiesGenerator, TakesExactlyTheNamesOfHtml) {
  std::ifstream in(XCOMMONMARK_ENTITIES_JS);
  ASSERT_TRUE(in) << XCOMMONMARK_ENTITIES_JS;
  std::stringstream whole;
  whole << in.rdbuf();
  const std::string package = whole.str();
  // The line of the first name in the map, to drop, or to follow with a name of no standard.
  const std::size_t first = package.find("  AElig:");
  ASSERT_NE(first, std::string::npos);
  const std::size_t end = package.find('\n', first) + 1;
  struct Case {
    const char* name;
    std::string text;
    int exit_code;
  } cases[] = {
      {"the package", package, 0},
      {"one name fewer", package.substr(0, first) + package.substr(end), 1},
      {"one name more", package.substr(0, end) + "  Xnew: 'x',\n" + package.substr(end), 1},
  };
  xstd::testing::TempDir dir("entities_gen");
  for (const Case& c : cases) {
    const std::string input = (dir.path() / "index.js").string(), output = (dir.path() / "entities.inc").string();
    std::ofstream(input, std::ios::binary) << c.text;
    EXPECT_EQ(run_generator(input, output), c.exit_code) << c.name;
  }
}

}  // namespace
}  // namespace xcommonmark
