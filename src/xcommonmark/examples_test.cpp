// The CommonMark examples (every option off) and the GFM table, task-list and strikethrough
// examples (those options on), rendered through the test HTML writer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xcommonmark/test_html.h"

namespace xcommonmark {
namespace {

struct Example {
  int number;
  std::string markdown, html;
};

std::string read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string tabs(std::string s) {
  // The examples write a tab as U+2192.
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s.compare(i, 3, "\xE2\x86\x92") == 0) {
      out += '\t';
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::vector<Example> commonmark_examples() {
  std::istringstream in(read_file(XCOMMONMARK_EXAMPLES));
  std::vector<Example> out;
  std::string line;
  const std::string fence(32, '`');
  int state = 0;
  Example ex;
  while (std::getline(in, line)) {
    if (state == 0 && line == fence + " example") {
      ex = Example{static_cast<int>(out.size()) + 1, "", ""};
      state = 1;
    } else if (state == 1 && line == ".") {
      state = 2;
    } else if (state > 0 && line == fence) {
      ex.markdown = tabs(ex.markdown);
      ex.html = tabs(ex.html);
      out.push_back(ex);
      state = 0;
    } else if (state == 1) {
      ex.markdown += line + "\n";
    } else if (state == 2) {
      ex.html += line + "\n";
    }
  }
  return out;
}

// A single-quoted JavaScript literal at s[i] == '\''.
std::string js_string(const std::string& s, std::size_t& i) {
  std::string out;
  for (++i; i < s.size() && s[i] != '\''; ++i) {
    if (s[i] != '\\') {
      out += s[i];
      continue;
    }
    char e = s[++i];
    switch (e) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case 'u': {
        char32_t c = static_cast<char32_t>(std::stoul(s.substr(i + 1, 4), nullptr, 16));
        detail::append_utf8(out, c);
        i += 4;
        break;
      }
      case 'x': {
        char32_t c = static_cast<char32_t>(std::stoul(s.substr(i + 1, 2), nullptr, 16));
        detail::append_utf8(out, c);
        i += 2;
        break;
      }
      default: out += e;
    }
  }
  return out;
}

std::vector<Example> gfm_examples() {
  std::string s = read_file(XCOMMONMARK_GFM_EXAMPLES);
  std::vector<Example> out;
  for (std::size_t at = s.find("example: "); at != std::string::npos; at = s.find("example: ", at + 1)) {
    Example ex;
    ex.number = std::stoi(s.substr(at + 9));
    std::size_t m = s.find("markdown: '", at);
    std::size_t h = s.find("html: '", at);
    if (m == std::string::npos || h == std::string::npos) break;
    m += 10;
    h += 6;
    ex.markdown = js_string(s, m);
    ex.html = js_string(s, h);
    out.push_back(ex);
  }
  return out;
}

TEST(Examples, EveryCommonMarkExamplePassesWithOptionsOff) {
  std::vector<Example> examples = commonmark_examples();
  ASSERT_EQ(examples.size(), 652u);
  int failed = 0;
  for (const Example& ex : examples) {
    std::string got = testing::render_html(ex.markdown, Options{});
    if (got != ex.html) {
      ++failed;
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
  options.tables = options.task_lists = options.strikethrough = true;
  std::vector<int> numbers = {198, 199, 200, 201, 202, 203, 204, 205, 279, 280, 491, 492, 493};
  for (int number : numbers) {
    auto it = std::find_if(all.begin(), all.end(), [&](const Example& e) { return e.number == number; });
    ASSERT_NE(it, all.end()) << number;
    EXPECT_EQ(testing::render_html(it->markdown, options), it->html)
        << "GFM example " << number << "\n--- markdown\n"
        << it->markdown;
  }
}

}  // namespace
}  // namespace xcommonmark
