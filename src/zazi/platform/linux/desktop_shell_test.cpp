/*
 * Tests the URL and folder checks, the clipboard hashes, the URI list conversion and the display
 * calculations. The tests call plain functions with fixed input; the folder test alone writes to
 * disk, in a temporary directory named after the process id.
 */
#include "zazi/platform/linux/desktop_shell.h"

#include <gtest/gtest.h>

#include <fstream>

#include "zazi/platform/clipboard.h"
#include "zazi/platform/linux/x11_client.h"
#include "zazi/platform/linux/x11_clipboard.h"

namespace zazi {
namespace {

// The entries with a newline, tab, carriage return or 0x7f have an allowed scheme and something
// after it, so the control character alone gets them refused.
TEST(OpenableUrl, OnlyWebAndMailLinksReachTheOpener) {
  struct Case {
    const char* url;
    bool openable;
  };
  const Case cases[] = {
      {"https://example.com/a?b=c", true}, {"HTTP://example.com", true},     {"mailto:someone@example.com", true},
      {"file:///etc/passwd", false},       {"javascript:alert(1)", false},   {"JavaScript:alert(1)", false},
      {"https:", false},                   {"https://", false},              {"mailto:", false},
      {"ftp://example.com", false},        {"/usr/bin/xterm", false},        {"--help", false},
      {"https://example.com/\nx", false},  {"data:text/html,hi", false},     {"mailto:a@example.com\nBcc: b", false},
      {"mailto:a@example.com\x7f", false}, {"HTTPS://example.com/\tx", false}, {"mailto:a@example.com\r", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_openable_url(c.url), c.openable) << c.url;
}

TEST(InsideFolder, ResolvesLinksAndDotDotBeforeComparing) {
  auto root = std::filesystem::temp_directory_path() / ("zazi-shell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(root / "files");
  std::ofstream(root / "files" / "a.txt") << "a";
  std::ofstream(root / "outside.txt") << "b";
  // By name the link lies in files, but it resolves to outside.txt next to that folder, so the
  // check must refuse it.
  std::filesystem::create_symlink(root / "outside.txt", root / "files" / "link.txt");
  EXPECT_TRUE(is_inside_folder(root / "files" / "a.txt", root / "files"));
  EXPECT_FALSE(is_inside_folder(root / "files" / ".." / "outside.txt", root / "files"));
  EXPECT_FALSE(is_inside_folder(root / "files" / "link.txt", root / "files"));
  // The folder resolves and matches itself completely, but leaves no component over.
  EXPECT_FALSE(is_inside_folder(root / "files", root / "files"));
  EXPECT_FALSE(is_inside_folder(root / "files" / "missing.txt", root / "files"));
  std::filesystem::remove_all(root);
}

TEST(ClipboardHashes, SeaHashAndTheImageIdentityHash) {
  std::string text = "to be or not to be";
  EXPECT_EQ(seahash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), 1988685042348123509ULL);
  // A text is hashed with a closing 0xFF byte, so "abc" is compared with the hash of four bytes.
  std::string with_ff = "abc\xff";
  EXPECT_EQ(clipboard_text_hash("abc"), seahash(reinterpret_cast<const std::uint8_t*>(with_ff.data()), 4));
  EXPECT_NE(clipboard_text_hash(""), clipboard_text_hash("a"));
  EXPECT_NE(image_identity_hash({1, 2, 3}), image_identity_hash({1, 2, 4}));
  EXPECT_EQ(image_identity_hash({}), 0u);  // the byte count 0 alone: (0 ^ 0) × k
}

TEST(UriList, FileUrisArePercentDecodedAndOthersSkipped) {
  // Two of the six entries survive. The comment, the https link, the file on another host and the
  // path with an encoded NUL are skipped; localhost counts as this machine, and a bare newline
  // ends an entry as well as CRLF does.
  auto paths = paths_from_uri_list(
      "# comment\r\nfile:///tmp/a%20b\r\nhttps://example.com/x\r\nfile://otherhost/etc/x\r\nfile://localhost/home/"
      "%C3%BC\nfile:///bad%00nul\n");
  EXPECT_EQ(paths, (std::vector<std::string>{"/tmp/a b", "/home/\u00fc"}));
  // A round trip: the space, the non-ASCII letter and the literal percent sign must come back
  // unchanged.
  EXPECT_EQ(paths_from_uri_list(uri_list_from_paths({"/tmp/a b", "/x/\u00fc%"})),
            (std::vector<std::string>{"/tmp/a b", "/x/\u00fc%"}));
}

TEST(Displays, UuidsRefreshRatesAndScale) {
  auto uuid = uuid_v5_dns("python.org");
  const DisplayUuid expected{0x88, 0x63, 0x13, 0xe1, 0x3b, 0x8a, 0x53, 0x72,
                             0x9b, 0x90, 0x0c, 0x9a, 0xee, 0x19, 0x9e, 0x5d};
  EXPECT_EQ(uuid, expected);
  EXPECT_NE(uuid_v5_dns("HDMI-1"), uuid_v5_dns("DP-1"));
  // Clock divided by total pixels: 148500000 / (2200 * 1125) = 148500000 / 2475000 = 60.
  EXPECT_NEAR(mode_refresh_hz(148500000, 2200, 1125), 60.0, 1e-9);
  // Large modes stay exact in 64 bits; a zero factor gives 0 instead of dividing by it.
  EXPECT_NEAR(mode_refresh_hz(1300000000ULL, 8000, 2700), 60.185, 1e-3);
  EXPECT_EQ(mode_refresh_hz(148500000, 0, 1125), 0.0);
  EXPECT_EQ(mode_refresh_hz(0, 2200, 1125), 0.0);
  // Xft.dpi is taken relative to 96, so 144 gives 1.5, and it wins over the second argument. That
  // argument counts when there is no resource text, and 1 is the result when neither gives a
  // number.
  EXPECT_EQ(scale_factor_from("Xft.antialias:\t1\nXft.dpi:\t144\n", "3"), 1.5f);
  EXPECT_EQ(scale_factor_from(nullptr, "2"), 2.0f);
  EXPECT_EQ(scale_factor_from("Xft.dpi: junk\n", "x"), 1.0f);
  EXPECT_EQ(scale_factor_from(nullptr, nullptr), 1.0f);
}

}  // namespace
}  // namespace zazi
