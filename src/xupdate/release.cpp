/*
 * Turns the body of a release answer into a Release or a JSON error; a version string that does
 * not parse is reported as an error at its JSON value.
 */
#include "xupdate/release.h"

#include "xjson/decode.h"
#include "xstd/utf8.h"

namespace xupdate {

namespace {

tl::expected<SemVer, xjson::Error> decode_version(const xjson::Value& v) {
  if (!v.is_string()) return tl::unexpected(xjson::invalid_type(v, "a semver version as a string"));
  auto parsed = parse_semver(v.as_string());
  if (!parsed) return tl::unexpected(xjson::error_at(parsed.error().message(), v));
  return *parsed;
}

}  // namespace

tl::expected<Release, xjson::Error> parse_release(std::string_view body) {
  auto value = xjson::parse(body);
  if (!value) return tl::unexpected(std::move(value.error()));
  if (!value->is_object()) return tl::unexpected(xjson::invalid_type(*value, "struct Release"));
  xjson::ObjectReader r(*value, "struct Release", xjson::ObjectReader::Form::ObjectOnly);
  Release release;
  // Neither field is tested here: a missing or ill-typed one surfaces as the error that `finish`
  // returns in place of the release.
  release.app_version = r.required<SemVer>("appVersion", &decode_version);
  release.url = r.required<std::string>("url");
  return r.finish(std::move(release));
}

}  // namespace xupdate
