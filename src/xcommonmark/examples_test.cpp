// The CommonMark examples (every option off) and the GFM table, task-list and strikethrough
// examples (those options on), rendered through the test HTML writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "xcommonmark/test_examples.h"
#include "xcommonmark/test_html.h"

namespace xcommonmark {
namespace {

using testing::Example;
using testing::commonmark_examples;
using testing::gfm_examples;

TEST(Examples, EveryCommonMarkExamplePassesWithOptionsOff) {
  std::vector<Example> examples = commonmark_examples();
  // Checked first, and fatally: a loader that returned nothing would otherwise let the loop pass
  // without rendering one example.
  ASSERT_EQ(examples.size(), 652u);
  int failed = 0;
  for (const Example& ex : examples) {
    std::string got = testing::render_html(ex.markdown, Options{});
    if (got != ex.html) {
      ++failed;
      // Non-fatal, so one run reports each mismatch with its input and both outputs.
      ADD_FAILURE() << "CommonMark example " << ex.number << "\n--- markdown\n"
                    << ex.markdown << "--- expected\n"
                    << ex.html << "--- got\n"
                    << got;
    }
  }
  EXPECT_EQ(failed, 0);
}

TEST(Examples, GfmTableTaskListAndStrikethroughExamplesPass) {
  std::vector<Example> all = gfm_examples();
  ASSERT_EQ(all.size(), 677u);
  Options options;
  // All three go on together for each example, so a table is also rendered with task lists and
  // strikethrough active.
  options.tables = options.task_lists = options.strikethrough = true;
  std::vector<int> numbers = {198, 199, 200, 201, 202, 203, 204, 205, 279, 280, 491, 492, 493};
  for (int number : numbers) {
    // Looked up by the example's own number, not its index, so the order of the list does not
    // matter.
    auto it = std::find_if(all.begin(), all.end(), [&](const Example& e) { return e.number == number; });
    // Fatal, because the next check dereferences the iterator; a number absent from the list ends
    // the test here.
    ASSERT_NE(it, all.end()) << number;
    EXPECT_EQ(testing::render_html(it->markdown, options), it->html)
        << "GFM example " << number << "\n--- markdown\n"
        << it->markdown;
  }
}

}  // namespace
}  // namespace xcommonmark
