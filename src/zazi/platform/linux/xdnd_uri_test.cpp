#include "zazi/platform/linux/xdnd_uri.h"

#include <gtest/gtest.h>

namespace zazi {
namespace {

struct UriCase {
  const char* uri;
  std::optional<std::string> path;
};

TEST(LocalPathFromFileUri, AcceptsOnlyAbsolutePathsOfThisMachine) {
  const UriCase cases[] = {
      {"file:///tmp/a.txt", "/tmp/a.txt"},
      {"file:///tmp/a%20b", "/tmp/a b"},
      {"file:///home/%C3%BC%c3%bc", "/home/\u00fc\u00fc"},
      {"FILE://LocalHost/etc/hosts", "/etc/hosts"},
      {"file://desk-7/srv/x", "/srv/x"},  // this machine's own name
      {"file:///", "/"},
      {"file:///a/b/", "/a/b/"},
      {"file:///a%2Fb", "/a/b"},
      {"file:///name.with..dots", "/name.with..dots"},
      // Other schemes, other hosts, no path.
      {"https://example.com/x", std::nullopt},
      {"file:/tmp/x", std::nullopt},
      {"file://otherhost/etc/x", std::nullopt},
      {"file://localhost", std::nullopt},
      {"file://", std::nullopt},
      {"smb://server/share/x", std::nullopt},
      // Malformed escapes and what a path of this machine never holds.
      {"file:///bad%00nul", std::nullopt},
      {"file:///tmp/%zz", std::nullopt},
      {"file:///tmp/%2", std::nullopt},
      {"file:///tmp/%", std::nullopt},
      {"file:///tmp/a b", std::nullopt},
      {"file:///tmp/\xc3\xbc", std::nullopt},
      {"file:///tmp/a\tb", std::nullopt},
      {"file:///tmp/x?query", std::nullopt},
      {"file:///tmp/x#frag", std::nullopt},
      // Routes rather than names, also when spelled with escapes.
      {"file:///tmp/../etc/passwd", std::nullopt},
      {"file:///tmp/%2E%2E/etc/passwd", std::nullopt},
      {"file:///tmp%2F..%2Fetc", std::nullopt},
      {"file:///./x", std::nullopt},
      {"file:///tmp/..", std::nullopt},
  };
  for (const UriCase& c : cases) {
    EXPECT_EQ(local_path_from_file_uri(c.uri, "desk-7"), c.path) << c.uri;
  }
  // Without a known host name only the empty host and localhost are this machine.
  EXPECT_EQ(local_path_from_file_uri("file://desk-7/srv/x", ""), std::nullopt);
}

TEST(LocalPathsFromUriList, SkipsCommentsAndRefusedLinesKeepingOrder) {
  EXPECT_EQ(local_paths_from_uri_list("# from a file manager\r\nfile:///b\r\nhttp://x/y\r\n\r\nfile:///a\nfile:///c%zz\r\n"
                                      "file:///d",
                                      ""),
            (std::vector<std::string>{"/b", "/a", "/d"}));
  EXPECT_TRUE(local_paths_from_uri_list("", "").empty());
  EXPECT_TRUE(local_paths_from_uri_list("\r\n\r\n", "").empty());
}

}  // namespace
}  // namespace zazi
