/*
 * Checks how a release answer is read, which bodies are refused and with what message, how broken
 * UTF-8 is replaced, and how the request URL is put together. The URL tests compare built strings
 * and send nothing.
 */
#include "xupdate/release.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xupdate/xrequest_release.h"

namespace xupdate {
namespace {

TEST(Release, ReadsVersionAndUrl) {
  auto r = parse_release(R"( {"notes":"x","url":"https://example.test/setup","appVersion":"1.2.0-beta.1+b"} )");
  ASSERT_TRUE(r.has_value()) << r.error().to_string();
  EXPECT_EQ(to_string(r->app_version), "1.2.0-beta.1+b");
  EXPECT_EQ(r->url, "https://example.test/setup");
}

TEST(Release, RejectsWhatIsNoRelease) {
  struct Case {
    const char* body;
    const char* message_part;
  };
  // An empty `message_part` is contained in every message, so the rows that have one check just
  // that parsing fails, not how the failure is worded.
  const Case cases[] = {
      {R"({"appVersion":"x","url":"u"})", "invalid semantic version"},
      {R"({"appVersion":"1.2.0"})", "missing field `url`"},
      {R"({"url":"u"})", "missing field `appVersion`"},
      {R"({"appVersion":120,"url":"u"})", "invalid type"},
      {R"({"appVersion":"1.2.0","url":null})", "invalid type"},
      {R"({"appVersion":"1.2.0","url":"u","url":"v"})", "duplicate field `url`"},
      {R"({"appVersion":"1.2.0","url":"u"} {})", "trailing characters"},
      {R"(["1.2.0","u"])", "invalid type"},
      {"<html>not json</html>", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    auto r = parse_release(c.body);
    ASSERT_FALSE(r.has_value());
    EXPECT_THAT(r.error().message, testing::HasSubstr(c.message_part));
  }
}

TEST(Release, LossyUtf8) {
  struct Case {
    std::string in;
    std::string out;
  };
  // E2 82 is a valid prefix of a longer sequence and becomes one U+FFFD, while ED A0 80 becomes
  // three: A0 may not follow ED, so no prefix longer than one byte is valid. The literal is split
  // after `\xFF` because `b` would be read as another hex digit. The NUL row passes its length, as
  // a plain C string would end at the NUL.
  const Case cases[] = {
      {"plain", "plain"},
      {"caf\xC3\xA9", "caf\xC3\xA9"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"\xE2\x82", "\xEF\xBF\xBD"},
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {std::string("nul\0in", 6), std::string("nul\0in", 6)},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.in), c.out);
}

TEST(ReleaseRequest, UrlNamesTheApplicationChannelAndPlatform) {
  // A slash at the end of the server must not be doubled in the path, and without a version the
  // `app_version` parameter is left out altogether.
  EXPECT_EQ(release_url("https://api.test", "id-1", xapp::AppChannel::STABLE, "linux", "x86_64", std::nullopt),
            "https://api.test/release?app_id=id-1&app_channel=stable&os=linux&arch=x86_64");
  EXPECT_EQ(release_url("http://127.0.0.1:9/", "id-1", xapp::AppChannel::BETA, "linux", "aarch64", "0.9.4"),
            "http://127.0.0.1:9/release?app_id=id-1&app_channel=beta&os=linux&arch=aarch64&app_version=0.9.4");
  EXPECT_FALSE(machine_arch().empty());
}

}  // namespace
}  // namespace xupdate
