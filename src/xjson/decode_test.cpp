/*
 * Feeds literal JSON texts to the xjson decoders and compares the decoded value, or the error text
 * and its position, with what is expected. The records and unions in namespace fixture supply the
 * decode functions: a record reads its fields through an ObjectReader and lets finish turn them
 * into a value or an error, while a union hands the parsed value to a tagged or untagged helper.
 * Text helpers fold success and failure into one string, so tables of input and result can drive
 * the parameterised suites. Parsing precedes decoding, so a syntax error hides any decoding error.
 */
#include "xjson/decode.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "xstd/float_text.h"

namespace fixture {

using xjson::Error;
using xjson::Value;

struct Point {
  float x = 0;
  float y = 0;
  // Each required call hands back a plain float, not an expected, so a failed read does not stop
  // the function; the reader holds the error until finish returns it in place of p. The order of
  // the reads is also the element order of the array form, so [1,2] gives x = 1 and y = 2, and
  // swapping the two lines would swap them.
  static tl::expected<Point, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct Point");
    Point p;
    p.x = r.required<float>("x");
    p.y = r.required<float>("y");
    return r.finish(std::move(p));
  }
  // The defaulted comparison of Bounds is built from this one and the one in Size; without either,
  // Bounds could no longer be compared with EXPECT_EQ.
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  float width = 0;
  float height = 0;
  static tl::expected<Size, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct Size");
    Size s;
    s.width = r.required<float>("width");
    s.height = r.required<float>("height");
    return r.finish(std::move(s));
  }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Bounds {
  Point origin;
  Size size;
  static tl::expected<Bounds, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct Bounds");
    // Braces evaluate their initialisers from left to right, so origin is read before size.
    // Passing the two reads as ordinary function arguments would leave their order unspecified,
    // and with it the element order of the array form and which missing field is named first.
    return r.finish(Bounds{r.required<Point>("origin"), r.required<Size>("size")});
  }
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

// A union tagged by "type", its variants sharing the Bounds fields of the same object.
struct Windowed { Bounds b; };
// Holds the same data as Windowed but is a type of its own, so that the active alternative of the
// variant alone records which tag was read.
struct Maximized { Bounds b; };
using WindowBounds = std::variant<Windowed, Maximized>;

// Decodes Bounds from the very object that carries the tag. This works because a record skips keys
// it does not read, so "type" does not disturb it. One instance per alternative gives
// decode_tagged functions that share a signature and differ only in the wrapper V.
template <class V>
tl::expected<WindowBounds, Error> window_variant(const Value& v) {
  auto b = xjson::decode<Bounds>(v);
  if (!b) return tl::unexpected(b.error());
  return WindowBounds(V{*b});
}

tl::expected<WindowBounds, Error> decode_window_bounds(const Value& v) {
  return xjson::decode_tagged<WindowBounds>(
      v, "WindowBounds", "type", {{"windowed", &window_variant<Windowed>}, {"maximized", &window_variant<Maximized>}});
}

enum class AppThemeMode { Light, Dark, System };
// The order of the entries shows in error texts: an unlisted text is answered with `LIGHT`,
// `DARK`, `SYSTEM` in just this order. Matching is exact, so "dark" is not "DARK".
constexpr xjson::EnumEntry<AppThemeMode> kThemeModes[] = {
    {"LIGHT", AppThemeMode::Light}, {"DARK", AppThemeMode::Dark}, {"SYSTEM", AppThemeMode::System}};

// Stream chunk records: some accept the array form, two are objects only.
struct Usage {
  std::uint32_t prompt_tokens = 0, completion_tokens = 0, total_tokens = 0;
  static tl::expected<Usage, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct Usage");
    Usage u;
    u.prompt_tokens = r.required<std::uint32_t>("prompt_tokens");
    u.completion_tokens = r.required<std::uint32_t>("completion_tokens");
    u.total_tokens = r.required<std::uint32_t>("total_tokens");
    return r.finish(std::move(u));
  }
};

enum class Role { User, Assistant, System };
constexpr xjson::EnumEntry<Role> kRoles[] = {
    {"user", Role::User}, {"assistant", Role::Assistant}, {"system", Role::System}};

struct Delta {
  std::optional<std::string> content;
  // An absent role and a null one both end as nullopt; a text outside kRoles is an error, not an
  // empty role.
  std::optional<Role> role;
  static tl::expected<Delta, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct Delta");
    Delta d;
    d.content = r.optional<std::string>("content");
    // The table is not tied to the type Role, so the field needs a function that brings the two
    // together. "Role" is the name an error uses when the value has the wrong JSON type.
    d.role = r.optional<Role>("role", [](const Value& e) { return xjson::decode_enum(e, "Role", kRoles); });
    return r.finish(std::move(d));
  }
};

struct ChoiceDelta {
  std::uint32_t index = 0;
  Delta delta;
  std::optional<std::string> finish_reason;
  static tl::expected<ChoiceDelta, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct ChoiceDelta");
    ChoiceDelta c;
    c.index = r.required<std::uint32_t>("index");
    c.delta = r.required<Delta>("delta");
    c.finish_reason = r.optional<std::string>("finish_reason");
    return r.finish(std::move(c));
  }
};

struct Chunk {
  std::uint64_t created = 0;
  std::string model;
  std::vector<ChoiceDelta> choices;
  std::optional<Usage> usage;
  static tl::expected<Chunk, Error> decode_json(const Value& v) {
    // Refuses the array form. Otherwise a text such as [1,"m",[],null] could pass for a Chunk,
    // with its elements taken in the order of the reads below.
    xjson::ObjectReader r(v, "struct Chunk", xjson::ObjectReader::Form::ObjectOnly);
    Chunk c;
    c.created = r.required<std::uint64_t>("created");
    c.model = r.required<std::string>("model");
    c.choices = r.required<std::vector<ChoiceDelta>>("choices");
    // Chunks may carry "usage":null, which optional reads as nullopt. A usage object that is
    // present must be complete: one without total_tokens fails the whole chunk.
    c.usage = r.optional<Usage>("usage");
    return r.finish(std::move(c));
  }
};

struct ResponseError {
  std::string message;
  static tl::expected<ResponseError, Error> decode_json(const Value& v) {
    xjson::ObjectReader r(v, "struct ResponseError", xjson::ObjectReader::Form::ObjectOnly);
    ResponseError e;
    // Flattens {"error":{"message":"boom"}} to the one string "boom". The inner reader has its own
    // finish, whose error becomes the error of the member "error"; keys beside "message" are
    // skipped.
    e.message = r.required<std::string>("error", [](const Value& inner) -> tl::expected<std::string, Error> {
      xjson::ObjectReader er(inner, "struct Error");
      auto m = er.required<std::string>("message");
      return er.finish(std::move(m));
    });
    return r.finish(std::move(e));
  }
};

using ResponseStream = std::variant<Chunk, ResponseError>;

tl::expected<ResponseStream, Error> read_response_stream(std::string_view text) {
  // A syntax error is returned with the parser's own position, before either alternative is tried.
  // An error from the union below has no position, which is how the tests tell the two apart.
  auto v = xjson::parse(text);
  if (!v) return tl::unexpected(v.error());
  return xjson::decode_untagged<ResponseStream>(*v, "ResponseStream", &xjson::decode<Chunk>,
                                                &xjson::decode<ResponseError>);
}

// Message content: a text, or a list of parts tagged by "type".
enum class FileType { Pdf, Jpg, Wav, Png, Txt, Unknown };
// UNKNOWN is a text that must be spelled out like the others, not a fallback: "png" or "gif" is an
// unknown variant error.
constexpr xjson::EnumEntry<FileType> kFileTypes[] = {{"PDF", FileType::Pdf}, {"JPG", FileType::Jpg},
                                                     {"WAV", FileType::Wav}, {"PNG", FileType::Png},
                                                     {"TXT", FileType::Txt}, {"UNKNOWN", FileType::Unknown}};

struct TextPart { xstd::SharedString text; };
struct FilePart {
  xstd::SharedString path;
  std::optional<xstd::SharedString> name;
  // This initial value is not seen after a successful decode, because file_type is a required
  // field; leaving it out of the JSON is an error, not Unknown.
  FileType file_type = FileType::Unknown;
};
struct LinkPart { xstd::SharedString url, content; };
using Part = std::variant<TextPart, FilePart, LinkPart>;
using Content = std::variant<xstd::SharedString, std::vector<Part>>;

// Returns the variant Part and not TextPart, as do the two decoders below, so that all three fit
// the one table that decode_tagged takes.
tl::expected<Part, Error> decode_text_part(const Value& v) {
  xjson::ObjectReader r(v, "struct Text");
  auto text = r.required<xstd::SharedString>("text");
  return r.finish(Part(TextPart{std::move(text)}));
}
// In the array form the tag is followed by the fields in the order of these reads:
// ["file","p",null,"PNG"] gives path p, no name and type PNG. The null must be written, since it
// keeps the place of name.
tl::expected<Part, Error> decode_file_part(const Value& v) {
  xjson::ObjectReader r(v, "struct File");
  FilePart f;
  f.path = r.required<xstd::SharedString>("path");
  f.name = r.optional<xstd::SharedString>("name");
  f.file_type = r.required<FileType>("file_type", [](const Value& e) { return xjson::decode_enum(e, "FileType", kFileTypes); });
  return r.finish(Part(std::move(f)));
}
tl::expected<Part, Error> decode_link_part(const Value& v) {
  xjson::ObjectReader r(v, "struct Link");
  LinkPart l;
  l.url = r.required<xstd::SharedString>("url");
  l.content = r.required<xstd::SharedString>("content");
  return r.finish(Part(std::move(l)));
}

}  // namespace fixture

// Part is a std::variant and cannot carry a static decode_json, so its decoder is attached here,
// which lets std::vector<Part> decode its elements. The specialisation must stand before the first
// use that instantiates Decode<Part>, as in read_content below, and in a namespace that encloses
// xjson; that is why namespace fixture is closed and opened again around it.
template <>
struct xjson::Decode<fixture::Part> {
  static tl::expected<fixture::Part, Error> decode(const Value& v) {
    // Entry order carries meaning: a numeric tag selects by index, so {"type":2} is a link. The
    // same order appears in the list of an unknown variant error.
    return decode_tagged<fixture::Part>(v, "Part", "type",
                                        {{"text", &fixture::decode_text_part},
                                         {"file", &fixture::decode_file_part},
                                         {"link", &fixture::decode_link_part}});
  }
};

namespace fixture {

// A JSON string fits only the first alternative and an array only the second, so here the order of
// trial does not change the result. Each into instance decodes its own type and converts it to
// Content, giving both functions the same return type.
tl::expected<Content, Error> read_content(std::string_view text) {
  auto v = xjson::parse(text);
  if (!v) return tl::unexpected(v.error());
  return xjson::decode_untagged<Content>(*v, "Content", &xjson::into<Content, xstd::SharedString>,
                                         &xjson::into<Content, std::vector<Part>>);
}

}  // namespace fixture

namespace xjson {
namespace {

using namespace fixture;

// Success yields the word "decoded" and not a crash or an empty text, so an input that decodes
// when it should fail shows up as a plain mismatch.
template <class T>
std::string error_of(std::string_view text) {
  auto r = from_json<T>(text);
  if (r) return "decoded";
  return r.error().to_string();
}

// --- Numbers ----------------------------------------------------------------------------------------

struct NumberCase {
  std::string type;
  std::string input;
  std::string result;  // the decoded value printed, or the error text
  // googletest finds this by argument-dependent lookup and uses it to name the parameter in its
  // output; without it the struct would be dumped as raw bytes.
  friend void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.type << " " << c.input; }
};

// The order of the branches matters, because bool is an integral type too: behind the integral
// branch, true would print as 1. std::to_string promotes 8-bit integers to int, so a u8 of 255
// prints as "255" and not as a character. Floating values print with six decimals, hence 5 gives
// "5.000000" and 1e-400 gives "0.000000". The last branch expects a string.
template <class T>
std::string decoded_text(std::string_view text) {
  auto r = from_json<T>(text);
  if (!r) return r.error().to_string();
  if constexpr (std::is_floating_point_v<T>) {
    return std::to_string(*r);
  } else if constexpr (std::is_same_v<T, bool>) {
    return *r ? "true" : "false";
  } else if constexpr (std::is_integral_v<T>) {
    return std::to_string(*r);
  } else {
    return *r;
  }
}

// Turns a type name from the table into a template argument, which must be fixed at compile time.
// A mistyped name gives "unknown type", which no row expects, so the row fails and is not skipped.
std::string decode_as(const std::string& type, const std::string& input) {
  if (type == "u8") return decoded_text<std::uint8_t>(input);
  if (type == "u16") return decoded_text<std::uint16_t>(input);
  if (type == "u32") return decoded_text<std::uint32_t>(input);
  if (type == "u64") return decoded_text<std::uint64_t>(input);
  if (type == "i8") return decoded_text<std::int8_t>(input);
  if (type == "i32") return decoded_text<std::int32_t>(input);
  if (type == "i64") return decoded_text<std::int64_t>(input);
  if (type == "f64") return decoded_text<double>(input);
  if (type == "f32") return decoded_text<float>(input);
  if (type == "bool") return decoded_text<bool>(input);
  if (type == "string") return decoded_text<std::string>(input);
  return "unknown type";
}

class Scalars : public testing::TestWithParam<NumberCase> {};

TEST_P(Scalars, DecodeOrReportTheRule) { EXPECT_EQ(decode_as(GetParam().type, GetParam().input), GetParam().result); }

// Wrong-type and out-of-range errors stand at the last character of the value as written: `256`
// ends at column 3, and the string with escapes takes 14 columns with its quotes. Error texts
// print the parsed number, so 1e3 becomes 1000.0 and 2.50 becomes 2.5. Integers with a point or
// exponent count as floating even when whole, and -0 does too. For f32, 1e39 fits a double but not
// a float and gives inf, while 1e400 fits neither and is out of range already for the parser.
INSTANTIATE_TEST_SUITE_P(
    Decode, Scalars,
    testing::Values(
        NumberCase{"u8", "255", "255"}, NumberCase{"u8", "256", "invalid value: integer `256`, expected u8 at line 1 column 3"},
        NumberCase{"u16", "65536", "invalid value: integer `65536`, expected u16 at line 1 column 5"},
        NumberCase{"u32", "4294967295", "4294967295"},
        NumberCase{"u32", "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        NumberCase{"u32", "-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
        NumberCase{"u32", "1.5", "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
        NumberCase{"u32", "1.0", "invalid type: floating point `1.0`, expected u32 at line 1 column 3"},
        NumberCase{"u32", "1e3", "invalid type: floating point `1000.0`, expected u32 at line 1 column 3"},
        NumberCase{"u32", "-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
        NumberCase{"u32", "\"abc\"", "invalid type: string \"abc\", expected u32 at line 1 column 5"},
        NumberCase{"u32", "\"a\\n\\\"b\\u0001\"", "invalid type: string \"a\\n\\\"b\\u{1}\", expected u32 at line 1 column 14"},
        NumberCase{"u32", "null", "invalid type: null, expected u32 at line 1 column 4"},
        NumberCase{"u32", "1e400", "number out of range at line 1 column 5"},
        NumberCase{"u64", "18446744073709551615", "18446744073709551615"},
        NumberCase{"i8", "-129", "invalid value: integer `-129`, expected i8 at line 1 column 4"},
        NumberCase{"i32", "2147483648", "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
        NumberCase{"i32", "-2147483648", "-2147483648"},
        NumberCase{"i64", "-9223372036854775808", "-9223372036854775808"},
        NumberCase{"i64", "9223372036854775807", "9223372036854775807"},
        NumberCase{"i64", "9223372036854775808",
                   "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
        NumberCase{"i64", "0", "0"}, NumberCase{"i64", "-0", "invalid type: floating point `-0.0`, expected i64 at line 1 column 2"},
        NumberCase{"i64", "true", "invalid type: boolean `true`, expected i64 at line 1 column 4"},
        NumberCase{"f64", "5", "5.000000"}, NumberCase{"f64", "-2", "-2.000000"}, NumberCase{"f64", "1.5e2", "150.000000"},
        NumberCase{"f64", "1e-400", "0.000000"}, NumberCase{"f64", "1e400", "number out of range at line 1 column 5"},
        NumberCase{"f64", "-1e400", "number out of range at line 1 column 6"},
        NumberCase{"f64", "\"1\"", "invalid type: string \"1\", expected f64 at line 1 column 3"},
        NumberCase{"f32", "null", "invalid type: null, expected f32 at line 1 column 4"},
        NumberCase{"f32", "1e39", "inf"}, NumberCase{"f32", "-1e39", "-inf"},
        NumberCase{"f32", "1e400", "number out of range at line 1 column 5"},
        NumberCase{"bool", "true", "true"}, NumberCase{"bool", "null", "invalid type: null, expected a boolean at line 1 column 4"},
        NumberCase{"bool", "0", "invalid type: integer `0`, expected a boolean at line 1 column 1"},
        NumberCase{"string", "\"h\\u00e9\"", "hé"},
        NumberCase{"string", "5", "invalid type: integer `5`, expected a string at line 1 column 1"},
        NumberCase{"string", "-5", "invalid type: integer `-5`, expected a string at line 1 column 2"},
        NumberCase{"string", "2.50", "invalid type: floating point `2.5`, expected a string at line 1 column 4"},
        NumberCase{"string", "false", "invalid type: boolean `false`, expected a string at line 1 column 5"},
        NumberCase{"string", "null", "invalid type: null, expected a string at line 1 column 4"},
        NumberCase{"string", "[1]", "invalid type: sequence, expected a string at line 1 column 3"},
        NumberCase{"string", "{}", "invalid type: map, expected a string at line 1 column 2"}));

// 18446744073709551616 is 2^64, one above the largest u64, and the second number is one below the
// smallest i64. No 64-bit integer holds them, so the complaint is about the type;
// 9223372036854775808 as i64 still fits u64 and is called an invalid value instead. Only the
// leading digits are compared.
TEST(DecodeNumber, BeyondU64IsAFloat) {
  EXPECT_THAT(error_of<std::uint64_t>("18446744073709551616"),
              testing::StartsWith("invalid type: floating point `1844674407370955"));
  EXPECT_THAT(error_of<std::int64_t>("-9223372036854775809"),
              testing::StartsWith("invalid type: floating point `-922337203685477"));
}

TEST(DecodeNumber, F32IsTheNearestFloatOfTheDigits) {
  EXPECT_EQ(*from_json<float>("0.1"), 0.1f);
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218; the tie goes to the
  // one with the even mantissa, 16777216.
  EXPECT_EQ(*from_json<float>("16777217"), 16777216.0f);
  // Just above the midpoint between 1 and the next float: rounding through a double first would land
  // on the midpoint and then round to even (1.0).
  float up = *from_json<float>("1.00000005960464477539062500001");
  EXPECT_EQ(up, std::nextafter(1.0f, 2.0f));
  float tiny = *from_json<float>("-1e-60");
  EXPECT_EQ(tiny, 0.0f);
  // Negative and positive zero compare equal, so the check above would accept either; the sign has
  // to be tested on its own.
  EXPECT_TRUE(std::signbit(tiny));
}

TEST(DecodeNumber, F64KeepsFullPrecision) {
  EXPECT_EQ(*from_json<double>("0.1"), 0.1);
  // 9007199254740993 is 2^53 + 1, the first whole number a double cannot hold, and as a tie it
  // rounds to the even neighbour ending in 992.
  EXPECT_EQ(*from_json<double>("9007199254740993"), 9007199254740992.0);
  EXPECT_EQ(*from_json<double>("-9223372036854775808"), -9223372036854775808.0);
}

// --- Records ----------------------------------------------------------------------------------------

struct RecordCase {
  std::string input;
  std::string result;  // "x y w h" or the error
  friend void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.input; }
};

// Decodes with the default treatment of repeated keys, which refuses them all. xstd::f32_text
// prints 1 as "1" and 2.5 as "2.5", without the padding of std::to_string, and this is what the
// table rows rely on.
std::string bounds_text(std::string_view text) {
  auto b = from_json<Bounds>(text);
  if (!b) return b.error().to_string();
  auto f = [](float v) { return xstd::f32_text(v); };
  return f(b->origin.x) + " " + f(b->origin.y) + " " + f(b->size.width) + " " + f(b->size.height);
}

class Records : public testing::TestWithParam<RecordCase> {};

TEST_P(Records, ObjectAndArrayForms) { EXPECT_EQ(bounds_text(GetParam().input), GetParam().result); }

// Object and array forms may be mixed at each level. A missing field or a wrong length is reported
// at the closing bracket: in {"origin":{"x":1,"y":2}} the outer brace is column 24. The row with
// two x keys fails in the parser, at the end of the second key (column 10), although Bounds reads
// no x at all. The last row decodes as Bounds up to column 37, but the stray x at column 39 still
// fails it.
INSTANTIATE_TEST_SUITE_P(
    Decode, Records,
    testing::Values(
        RecordCase{"{\"origin\":{\"x\":1,\"y\":2},\"size\":{\"width\":900,\"height\":576}}", "1 2 900 576"},
        // Any member order; unknown keys skipped whatever their value.
        RecordCase{"{\"size\":{\"width\":900,\"height\":576},\"origin\":{\"x\":1,\"y\":2},\"extra\":true}", "1 2 900 576"},
        RecordCase{"{\"z\":[{\"deep\":[1,{}]}],\"origin\":{\"y\":2.5,\"x\":-1,\"q\":null},\"size\":[3,4]}", "-1 2.5 3 4"},
        RecordCase{"[[1,2],[3,4]]", "1 2 3 4"},
        RecordCase{"[{\"x\":1,\"y\":2},[3,4]]", "1 2 3 4"},
        RecordCase{"[[1,2]]", "invalid length 1, expected struct Bounds with 2 elements at line 1 column 7"},
        RecordCase{"[]", "invalid length 0, expected struct Bounds with 2 elements at line 1 column 2"},
        RecordCase{"[[1,2],[3,4],5]", "invalid length 3, expected struct Bounds with 2 elements at line 1 column 15"},
        RecordCase{"[[1],[3,4]]", "invalid length 1, expected struct Point with 2 elements at line 1 column 4"},
        RecordCase{"{\"origin\":{\"x\":1,\"y\":2}}", "missing field `size` at line 1 column 24"},
        RecordCase{"{}", "missing field `origin` at line 1 column 2"},
        RecordCase{"{\"origin\":{\"x\":1,\"y\":2},\"size\":{\"width\":1}}",
                   "missing field `height` at line 1 column 42"},
        RecordCase{"{\"x\":1,\"x\":2,\"y\":3}", "duplicate field `x` at line 1 column 10"},
        RecordCase{"\"s\"", "invalid type: string \"s\", expected struct Bounds at line 1 column 3"},
        RecordCase{"7", "invalid type: integer `7`, expected struct Bounds at line 1 column 1"},
        RecordCase{"null", "invalid type: null, expected struct Bounds at line 1 column 4"},
        RecordCase{"{\"origin\":{\"x\":null,\"y\":2},\"size\":[1,2]}",
                   "invalid type: null, expected f32 at line 1 column 19"},
        RecordCase{"{\"origin\":{\"x\":1,\"y\":2},\"size\":{\"width\":\"9\",\"height\":1}}",
                   "invalid type: string \"9\", expected f32 at line 1 column 43"},
        RecordCase{"{\"origin\":{\"x\":1,\"y\":2},\"size\":[1,2]} x", "trailing characters at line 1 column 39"}));

// Differs from bounds_text only in passing DuplicateKeys::Keep; the output format has to stay the
// same, because one input is run through both.
std::string kept_bounds_text(std::string_view text) {
  auto b = from_json<Bounds>(text, DuplicateKeys::Keep);
  if (!b) return b.error().to_string();
  auto f = [](float v) { return xstd::f32_text(v); };
  return f(b->origin.x) + " " + f(b->origin.y) + " " + f(b->size.width) + " " + f(b->size.height);
}

// Replies from vendors: a key the record does not read is skipped with its value however often it
// occurs; one it reads may occur once (the error stands where the second value ends).
TEST(KeptDuplicates, OnlyKeysTheRecordReadsMustBeUnique) {
  // The rows cover repeats beside the record's fields, inside a nested record and inside a skipped
  // value. For a key that is read, the position is the end of the second value: in the third row
  // the second origin spans columns 30 to 37 and its value [5,6] ends at 43. The strict parser
  // stops sooner, at the end of the second key, which is 33 for extra in the first row.
  struct Case {
    const char* input;
    const char* result;
  } cases[] = {
      {"{\"extra\":1,\"origin\":[1,2],\"extra\":2,\"size\":[3,4]}", "1 2 3 4"},
      {"{\"origin\":{\"x\":1,\"y\":2,\"q\":1,\"q\":2},\"size\":[3,4],\"z\":{\"a\":1,\"a\":{}}}", "1 2 3 4"},
      {"{\"origin\":[1,2],\"size\":[3,4],\"origin\":[5,6]}", "duplicate field `origin` at line 1 column 43"},
      // The first occurrence found later than the cursor still counts.
      {"{\"size\":[3,4],\"origin\":[1,2],\"size\":[7,8]}", "duplicate field `size` at line 1 column 41"},
      {"{\"origin\":{\"x\":1,\"x\":9,\"y\":2},\"size\":[3,4]}", "duplicate field `x` at line 1 column 22"},
  };
  for (const auto& c : cases) EXPECT_EQ(kept_bounds_text(c.input), c.result) << c.input;
  // The strict reader still refuses any repeated key.
  EXPECT_EQ(bounds_text(cases[0].input), "duplicate field `extra` at line 1 column 33");
}

TEST(KeptDuplicates, RepeatedTagIsAnError) {
  // Keep is needed to get past the parser, which by default would refuse the second "type" itself.
  // Only so does the duplicate reach decode_tagged, which has to find it; the two tags being equal
  // does not excuse it.
  auto v = parse("{\"type\":\"text\",\"type\":\"text\",\"text\":\"a\"}", DuplicateKeys::Keep);
  ASSERT_TRUE(v);
  auto part = decode<Part>(*v);
  ASSERT_FALSE(part);
  EXPECT_EQ(part.error().message, "duplicate field `type`");
}

// Fields are read in declared order, yet errors are ranked by where they stand in the text. In the
// first input origin is read first and is bad at column 20, but size is bad at column 9 and wins.
// Reporting the first failed read would therefore break these cases.
TEST(ObjectReader, FirstErrorInDocumentOrderWins) {
  // "size" comes first in the text although "origin" is read first.
  EXPECT_EQ(bounds_text("{\"size\":1,\"origin\":2}"), "invalid type: integer `1`, expected struct Size at line 1 column 9");
  // A bad member beats a missing one, even when the missing field is declared first.
  EXPECT_EQ(bounds_text("{\"size\":true}"), "invalid type: boolean `true`, expected struct Size at line 1 column 12");
  // Among missing fields the first declared is named.
  EXPECT_EQ(bounds_text("{\"a\":1}"), "missing field `origin` at line 1 column 7");
  // In the array form the first bad element wins over a later one and over the length.
  EXPECT_EQ(bounds_text("[1,true,3]"), "invalid type: integer `1`, expected struct Point at line 1 column 2");
}

TEST(ObjectReader, MissingFieldIsReportedAtTheObjectsEnd) {
  struct Rec {
    std::string id;
    static tl::expected<Rec, Error> decode_json(const Value& v) {
      ObjectReader r(v, "struct Rec");
      auto id = r.required<std::string>("id");
      return r.finish(Rec{std::move(id)});
    }
  };
  EXPECT_EQ(error_of<Rec>("{\"name\":\"abc\"}"), "missing field `id` at line 1 column 14");
  EXPECT_EQ(error_of<Rec>("{\n  \"name\": 1\n}"), "missing field `id` at line 3 column 1");
  EXPECT_EQ(error_of<Rec>("[]"), "invalid length 0, expected struct Rec with 1 element at line 1 column 2");
  EXPECT_EQ(error_of<Rec>("[\"a\",\"b\"]"), "invalid length 2, expected struct Rec with 1 element at line 1 column 9");
  EXPECT_EQ(from_json<Rec>("[\"a\"]")->id, "a");
}

// Uses the three kinds of field side by side: a must be present, b may be absent or null, and c
// may be absent, when it takes the given empty vector, but not null.
struct Opt {
  std::uint32_t a = 0;
  std::optional<std::string> b;
  std::vector<std::uint32_t> c;
  static tl::expected<Opt, Error> decode_json(const Value& v) {
    ObjectReader r(v, "struct Opt");
    Opt o;
    o.a = r.required<std::uint32_t>("a");
    o.b = r.optional<std::string>("b");
    o.c = r.defaulted<std::vector<std::uint32_t>>("c", {});
    return r.finish(std::move(o));
  }
};

TEST(ObjectReader, OptionalAndDefaultedFields) {
  auto absent = from_json<Opt>("{\"a\":1}");
  ASSERT_TRUE(absent.has_value());
  // The null and the absent b end alike, so a caller cannot tell from the record which of the two
  // was sent.
  EXPECT_EQ(absent->b, std::nullopt);
  EXPECT_TRUE(absent->c.empty());

  auto null_b = from_json<Opt>("{\"a\":1,\"b\":null,\"c\":[4,5]}");
  ASSERT_TRUE(null_b.has_value());
  EXPECT_EQ(null_b->b, std::nullopt);
  EXPECT_EQ(null_b->c, (std::vector<std::uint32_t>{4, 5}));

  EXPECT_EQ(from_json<Opt>("{\"a\":1,\"b\":\"x\"}")->b, "x");
  EXPECT_EQ(error_of<Opt>("{\"a\":1,\"b\":2}"), "invalid type: integer `2`, expected a string at line 1 column 12");
  // A defaulted field may be absent, not null.
  EXPECT_EQ(error_of<Opt>("{\"a\":1,\"c\":null}"), "invalid type: null, expected a sequence at line 1 column 15");
  EXPECT_EQ(error_of<Opt>("{\"a\":1,\"c\":[1,-2]}"), "invalid value: integer `-2`, expected u32 at line 1 column 16");
}

// Elements are matched by position, so an optional field must be written, as null if need be,
// while a defaulted field at the end may be left off. [1] therefore fails and [1,null] passes. The
// error names the full count of 3 all the same, although 2 elements are enough.
TEST(ObjectReader, ArrayFormNeedsOptionalsButNotTrailingDefaults) {
  EXPECT_EQ(error_of<Opt>("[1]"), "invalid length 1, expected struct Opt with 3 elements at line 1 column 3");
  auto two = from_json<Opt>("[1,null]");
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->b, std::nullopt);
  EXPECT_TRUE(two->c.empty());
  auto three = from_json<Opt>("[1,\"x\",[7]]");
  ASSERT_TRUE(three.has_value());
  EXPECT_EQ(three->b, "x");
  EXPECT_EQ(three->c, (std::vector<std::uint32_t>{7}));
  EXPECT_EQ(error_of<Opt>("[1,null,[],4]"), "invalid length 4, expected struct Opt with 3 elements at line 1 column 13");
}

TEST(ObjectReader, ObjectOnlyRecordsRejectArrays) {
  // The array has three elements where Chunk reads four fields, but the answer is a wrong type and
  // not a wrong length: the form is refused before the elements are counted.
  EXPECT_EQ(error_of<Chunk>("[1,\"m\",[]]"), "invalid type: sequence, expected struct Chunk at line 1 column 10");
}

TEST(ObjectReader, NestedErrorsKeepTheirOwnPosition) {
  // The position must come through three levels unchanged: "tool" ends at column 69, inside delta,
  // inside a choice, inside the list. In the second text column 47 is the brace of the choice that
  // lacks delta, not the end of the whole chunk.
  EXPECT_EQ(error_of<Chunk>("{\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0,\"delta\":{\"role\":\"tool\"}}]}"),
            "unknown variant `tool`, expected one of `user`, `assistant`, `system` at line 1 column 69");
  EXPECT_EQ(error_of<Chunk>("{\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0}]}"),
            "missing field `delta` at line 1 column 47");
}

TEST(ObjectReader, ErrorWithoutPositionTakesTheMembersPosition) {
  struct Rec {
    int v = 0;
    static tl::expected<Rec, Error> decode_json(const Value& v) {
      ObjectReader r(v, "struct Rec");
      auto x = r.required<int>("v", [](const Value&) -> tl::expected<int, Error> {
        return tl::unexpected(Error{"bad", 0, 0});
      });
      return r.finish(Rec{x});
    }
  };
  EXPECT_EQ(error_of<Rec>("{\"v\": [1, 2]}"), "bad at line 1 column 12");
}

TEST(DecodeCollections, ElementErrorWithoutPositionTakesTheElementsPosition) {
  struct Odd {
    static tl::expected<Odd, Error> decode_json(const Value& v) {
      // The element 0 must pass, so that the position reported is plainly that of the failing
      // element and not of the container or of its first element.
      if (v.is_number() && v.number() == "1") return tl::unexpected(Error{"odd", 0, 0});
      return Odd{};
    }
  };
  EXPECT_EQ(error_of<std::vector<Odd>>("[0,\n 1]"), "odd at line 2 column 2");
  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((error_of<std::map<std::string, Odd>>("{\"a\":0,\"b\":1}")), "odd at line 1 column 12");
}

TEST(ObjectReader, FieldsNotInDocumentOrderAreFound) {
  // The fields stand in the reverse of the order in which Usage reads them, with an unknown key
  // between, so a lookup that only moved forward through the members would miss two of the three.
  auto u = from_json<Usage>("{\"total_tokens\":3,\"junk\":{},\"completion_tokens\":2,\"prompt_tokens\":1}");
  ASSERT_TRUE(u.has_value());
  EXPECT_EQ(u->prompt_tokens, 1u);
  EXPECT_EQ(u->completion_tokens, 2u);
  EXPECT_EQ(u->total_tokens, 3u);
  EXPECT_EQ(error_of<Usage>("{\"prompt_tokens\":1,\"completion_tokens\":2}"),
            "missing field `total_tokens` at line 1 column 41");
}

// --- Collections and values -------------------------------------------------------------------------

TEST(DecodeCollections, VectorsMapsAndValues) {
  EXPECT_EQ(*from_json<std::vector<std::string>>("[\"a\",\"b\"]"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(from_json<std::vector<std::string>>("[]")->empty());
  EXPECT_EQ(error_of<std::vector<std::string>>("[\"a\",1]"), "invalid type: integer `1`, expected a string at line 1 column 6");
  EXPECT_EQ(error_of<std::vector<std::string>>("{}"), "invalid type: map, expected a sequence at line 1 column 2");
  auto m = from_json<std::map<std::string, int>>("{\"b\":2,\"a\":1}");
  ASSERT_TRUE(m.has_value());
  EXPECT_EQ(m->at("a"), 1);
  EXPECT_EQ(m->at("b"), 2);
  EXPECT_EQ((error_of<std::map<std::string, int>>("[]")), "invalid type: sequence, expected a map at line 1 column 2");
  auto opt = from_json<std::optional<int>>("null");
  ASSERT_TRUE(opt.has_value());
  EXPECT_EQ(*opt, std::nullopt);
  // The first star unwraps the expected, the second the optional inside it. For null, just above,
  // the outer one holds a value and only the inner one is empty.
  EXPECT_EQ(**from_json<std::optional<int>>("3"), 3);
  auto any = from_json<Value>("{\"a\":[1]}");
  ASSERT_TRUE(any.has_value());
  // Decoding to Value keeps the parsed tree as it is, so writing it out gives back the same text.
  EXPECT_EQ(to_string(*any), "{\"a\":[1]}");
  auto shared = from_json<xstd::SharedString>("\"t\"");
  ASSERT_TRUE(shared.has_value());
  EXPECT_EQ(shared->view(), "t");
  EXPECT_FALSE(shared->is_static());
}

// These errors arise in parsing, before the target type plays a part, so they name no record. The
// empty text is reported at column 0, and a trailing comma at the bracket that follows it, here
// column 17.
TEST(FromJson, SyntaxErrorsPassThrough) {
  EXPECT_EQ(error_of<std::uint32_t>("1 2"), "trailing characters at line 1 column 3");
  EXPECT_EQ(error_of<Bounds>(""), "EOF while parsing a value at line 1 column 0");
  EXPECT_EQ(error_of<Bounds>("{\"origin\":[1,2],}"), "trailing comma at line 1 column 17");
}

// --- Enumerations -----------------------------------------------------------------------------------

std::string theme_of(std::string_view text) {
  auto v = parse(text);
  if (!v) return v.error().to_string();
  auto m = decode_enum(*v, "AppThemeMode", kThemeModes);
  if (!m) return m.error().to_string();
  return std::string(enum_text(*m, kThemeModes));
}

TEST(DecodeEnum, TextsAndErrors) {
  EXPECT_EQ(theme_of("\"LIGHT\""), "LIGHT");
  EXPECT_EQ(theme_of("\"SYSTEM\""), "SYSTEM");
  EXPECT_EQ(theme_of("\"dark\""), "unknown variant `dark`, expected one of `LIGHT`, `DARK`, `SYSTEM` at line 1 column 6");
  EXPECT_EQ(theme_of("\"\""), "unknown variant ``, expected one of `LIGHT`, `DARK`, `SYSTEM` at line 1 column 2");
  EXPECT_EQ(theme_of("5"), "invalid type: integer `5`, expected enum AppThemeMode at line 1 column 1");
  EXPECT_EQ(theme_of("null"), "invalid type: null, expected enum AppThemeMode at line 1 column 4");
  // An object with one member, a listed text whose value is null, names that value.
  EXPECT_EQ(theme_of("{\"DARK\":null}"), "DARK");
  // A wrong value is reported where it ends, column 9, whereas an unlisted name in the same form
  // is reported at the end of the object, as the next check shows with column 13.
  EXPECT_EQ(theme_of("{\"DARK\":1}"), "invalid type: integer `1`, expected unit at line 1 column 9");
  EXPECT_EQ(theme_of("{\"dark\":null}"), "unknown variant `dark`, expected one of `LIGHT`, `DARK`, `SYSTEM` at line 1 column 13");
  EXPECT_EQ(theme_of("{}"), "invalid value: map, expected map with a single key at line 1 column 2");
  EXPECT_EQ(theme_of("{\"DARK\":null,\"LIGHT\":null}"), "invalid value: map, expected map with a single key at line 1 column 26");
}

TEST(DecodeEnum, FromText) {
  EXPECT_EQ(enum_from_text("DARK", kThemeModes), AppThemeMode::Dark);
  // This lookup gives an empty optional for a text it does not find and builds no error; it is as
  // strict about case as decode_enum.
  EXPECT_EQ(enum_from_text("Dark", kThemeModes), std::nullopt);
  EXPECT_EQ(enum_from_text("", kThemeModes), std::nullopt);
}

TEST(DecodeEnum, UnknownVariantListsByCount) {
  // Only supplies a place for the error; the checks look at the message alone. The wording changes
  // with the number of listed texts: none, one, two joined by "or", and "one of" from three on,
  // which the other enum tests cover.
  Value at;
  std::string_view none[] = {"a"};
  EXPECT_EQ(unknown_variant("x", std::span<const std::string_view>(), at).message, "unknown variant `x`, there are no variants");
  EXPECT_EQ(unknown_variant("x", std::span(none, 1), at).message, "unknown variant `x`, expected `a`");
  std::string_view two[] = {"a", "b"};
  EXPECT_EQ(unknown_variant("x", two, at).message, "unknown variant `x`, expected `a` or `b`");
}

TEST(DecodeEnumDeathTest, TextOfAnUnlistedValueIsFatal) {
  // The table leaves Dark out on purpose. EXPECT_DEATH runs the call in a child process and
  // searches its error output for the text, and the DeathTest suffix makes googletest run the
  // suite ahead of the others.
  constexpr EnumEntry<AppThemeMode> partial[] = {{"LIGHT", AppThemeMode::Light}};
  EXPECT_DEATH((void)enum_text(AppThemeMode::Dark, partial), "missing from its table");
}

// --- Unions -----------------------------------------------------------------------------------------

TEST(DecodeUntagged, FirstFittingAlternativeWins) {
  // The unknown keys id, object and reasoning and the two nulls must not make Chunk fail. If one
  // did, the union would go on to ResponseError, which does not fit either, and the real cause
  // would be lost.
  auto chunk = read_response_stream(
      "{\"id\":\"c\",\"object\":\"chat.completion.chunk\",\"created\":1,\"model\":\"m\","
      "\"choices\":[{\"index\":0,\"delta\":{\"content\":\"Hel\",\"reasoning\":\"r\"},\"finish_reason\":null}],\"usage\":null}");
  ASSERT_TRUE(chunk.has_value()) << chunk.error().to_string();
  ASSERT_EQ(chunk->index(), 0u);
  EXPECT_EQ(std::get<Chunk>(*chunk).choices.at(0).delta.content, "Hel");

  auto err = read_response_stream("{\"error\":{\"message\":\"boom\",\"type\":\"x\"}}");
  ASSERT_TRUE(err.has_value());
  ASSERT_EQ(err->index(), 1u);
  EXPECT_EQ(std::get<ResponseError>(*err).message, "boom");

  // Both shapes fit: the first listed is taken.
  auto both = read_response_stream("{\"created\":1,\"model\":\"m\",\"choices\":[],\"error\":{\"message\":\"e\"}}");
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->index(), 0u);
}

TEST(DecodeUntagged, NoFitReportsOnlyTheUnionWithoutPosition) {
  // None of the texts has an "error" member, so ResponseError cannot fit, and each breaks Chunk in
  // another way: a negative created, a missing one, usage without its total, an unlisted role, the
  // array form, and two values that are no object. An error without a position prints as the bare
  // message, with no "at line" part.
  for (const char* text : {"{\"created\":-1,\"model\":\"m\",\"choices\":[]}", "{\"model\":\"m\",\"choices\":[]}",
                           "{\"created\":1,\"model\":\"m\",\"choices\":[],\"usage\":{\"prompt_tokens\":1,\"completion_tokens\":1}}",
                           "{\"created\":1,\"model\":\"m\",\"choices\":[{\"index\":0,\"delta\":{\"role\":\"tool\"}}]}",
                           "[1,\"m\",[]]", "null", "\"x\""}) {
    auto r = read_response_stream(text);
    ASSERT_FALSE(r.has_value()) << text;
    EXPECT_EQ(r.error().to_string(), "data did not match any variant of untagged enum ResponseStream") << text;
  }
  // Syntax errors are the reader's own.
  EXPECT_EQ(read_response_stream("{\"created\":1,").error().to_string(), "EOF while parsing a value at line 1 column 13");
}

TEST(DecodeUntagged, NestedUnionFailureTakesThePositionOfItsValue) {
  struct Holder {
    Content content;
    static tl::expected<Holder, Error> decode_json(const Value& v) {
      ObjectReader r(v, "struct Holder");
      // The untagged helper returns its error without a position, and the reader fills in the end
      // of the member's value: the 5 at column 12. The same union read at the top level by
      // read_content has no enclosing member and stays without one.
      auto c = r.required<Content>("content", [](const Value& e) {
        return decode_untagged<Content>(e, "Content", &into<Content, xstd::SharedString>,
                                        &into<Content, std::vector<Part>>);
      });
      return r.finish(Holder{std::move(c)});
    }
  };
  EXPECT_EQ(error_of<Holder>("{\"content\":5}"), "data did not match any variant of untagged enum Content at line 1 column 12");
}

// Writes the content in a compact form so that one string comparison covers the alternatives,
// their order and their fields. A missing file name appears as "-". Content has two alternatives,
// so once the text is ruled out std::get on the vector cannot throw.
std::string content_text(std::string_view text) {
  auto c = read_content(text);
  if (!c) return c.error().to_string();
  if (auto* s = std::get_if<xstd::SharedString>(&*c)) return "text:" + s->str();
  std::string out = "parts:";
  for (const Part& p : std::get<std::vector<Part>>(*c)) {
    if (auto* t = std::get_if<TextPart>(&p)) out += "[text " + t->text.str() + "]";
    if (auto* f = std::get_if<FilePart>(&p)) {
      out += "[file " + f->path.str() + " " + (f->name ? f->name->str() : "-") + " " +
             std::string(enum_text(f->file_type, kFileTypes)) + "]";
    }
    if (auto* l = std::get_if<LinkPart>(&p)) out += "[link " + l->url.str() + " " + l->content.str() + "]";
  }
  return out;
}

TEST(DecodeTagged, ContentParts) {
  EXPECT_EQ(content_text("\"Hi\""), "text:Hi");
  EXPECT_EQ(content_text("[]"), "parts:");
  EXPECT_EQ(content_text("[{\"type\":\"text\",\"text\":\"a\"},{\"type\":\"link\",\"url\":\"u\",\"content\":\"c\"}]"),
            "parts:[text a][link u c]");
  EXPECT_EQ(content_text("[{\"type\":\"file\",\"path\":\"p\",\"file_type\":\"PNG\"}]"), "parts:[file p - PNG]");
  EXPECT_EQ(content_text("[{\"type\":\"file\",\"path\":\"p\",\"name\":\"n\",\"file_type\":\"PDF\"}]"), "parts:[file p n PDF]");
  // The tag may come last; unknown keys are skipped.
  EXPECT_EQ(content_text("[{\"text\":\"a\",\"type\":\"text\",\"extra\":1}]"), "parts:[text a]");
  // Variant indexes stand for the variants.
  EXPECT_EQ(content_text("[{\"type\":2,\"url\":\"u\",\"content\":\"c\"}]"), "parts:[link u c]");
  // The array form: the tag, then the variant's fields in order.
  EXPECT_EQ(content_text("[[\"file\",\"p\",null,\"PNG\"],[\"text\",\"t\"]]"), "parts:[file p - PNG][text t]");
}

TEST(DecodeTagged, AnyBadElementFailsTheWholeContent) {
  // Covers an unlisted tag, a file type in the wrong case, a good part followed by a bad one, a
  // single part not wrapped in a list, and plain values. The union drops the errors of its
  // alternatives, so the detail about the part does not show here; the TaggedErrors rows decode
  // Part directly to see it.
  for (const char* text : {"[{\"type\":\"image\",\"text\":\"a\"}]", "[{\"type\":\"file\",\"path\":\"p\",\"name\":\"n\",\"file_type\":\"png\"}]",
                           "[{\"type\":\"text\",\"text\":\"a\"},5]", "{\"type\":\"text\",\"text\":\"a\"}", "5", "true",
                           "null", "[{\"type\":\"remote_file\",\"url\":\"u\"}]"}) {
    EXPECT_EQ(content_text(text), "data did not match any variant of untagged enum Content") << text;
  }
}

struct TaggedCase {
  std::string input;
  std::string error;
  friend void PrintTo(const TaggedCase& c, std::ostream* os) { *os << c.input; }
};

class TaggedErrors : public testing::TestWithParam<TaggedCase> {};

TEST_P(TaggedErrors, NameTheRule) { EXPECT_EQ(error_of<Part>(GetParam().input), GetParam().error); }

// A problem with the tag is reported at the end of the object, so {"type":3} gives column 10 and
// not 9; a problem in a variant's field keeps the position of that field's value. Valid indexes
// are 0 to 2, and -1 is no index at all and so a wrong type. In the array form the tag is taken
// off before counting: ["text"] leaves 0 elements for struct Text, while [] has no tag and fails
// as the union itself.
INSTANTIATE_TEST_SUITE_P(
    DecodeTagged, TaggedErrors,
    testing::Values(
        TaggedCase{"{\"text\":\"a\"}", "missing field `type` at line 1 column 12"},
        TaggedCase{"{\"type\":\"image\"}", "unknown variant `image`, expected one of `text`, `file`, `link` at line 1 column 16"},
        TaggedCase{"{\"type\":\"Text\",\"text\":\"a\"}", "unknown variant `Text`, expected one of `text`, `file`, `link` at line 1 column 26"},
        TaggedCase{"{\"type\":3}", "invalid value: integer `3`, expected variant index 0 <= i < 3 at line 1 column 10"},
        TaggedCase{"{\"type\":-1}", "invalid type: integer `-1`, expected variant identifier at line 1 column 11"},
        TaggedCase{"{\"type\":null}", "invalid type: null, expected variant identifier at line 1 column 13"},
        TaggedCase{"{\"type\":\"text\"}", "missing field `text` at line 1 column 15"},
        TaggedCase{"{\"type\":\"text\",\"text\":1}", "invalid type: integer `1`, expected a string at line 1 column 23"},
        TaggedCase{"{\"type\":\"file\",\"path\":\"p\",\"file_type\":\"png\"}",
                   "unknown variant `png`, expected one of `PDF`, `JPG`, `WAV`, `PNG`, `TXT`, `UNKNOWN` at line 1 column 43"},
        TaggedCase{"{\"type\":\"text\",\"type\":\"text\",\"text\":\"a\"}", "duplicate field `type` at line 1 column 21"},
        TaggedCase{"\"text\"", "invalid type: string \"text\", expected internally tagged enum Part at line 1 column 6"},
        TaggedCase{"[]", "invalid length 0, expected internally tagged enum Part at line 1 column 2"},
        TaggedCase{"[\"text\"]", "invalid length 0, expected struct Text with 1 element at line 1 column 8"}));

TEST(DecodeTagged, TagSharesTheObjectWithTheVariantsFields) {
  auto v = parse("{\"type\":\"maximized\",\"origin\":{\"x\":160.0,\"y\":90.0},\"size\":{\"width\":900.0,\"height\":576.0}}");
  ASSERT_TRUE(v.has_value());
  auto wb = decode_window_bounds(*v);
  ASSERT_TRUE(wb.has_value()) << wb.error().to_string();
  ASSERT_TRUE(std::holds_alternative<Maximized>(*wb));
  // Exact float comparison is fine here, because 160, 90, 900 and 576 are all represented exactly.
  EXPECT_EQ(std::get<Maximized>(*wb).b, (Bounds{{160, 90}, {900, 576}}));
  auto missing = decode_window_bounds(*parse("{\"origin\":[1,2],\"size\":[3,4]}"));
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error().to_string(), "missing field `type` at line 1 column 29");
  auto fullscreen = decode_window_bounds(*parse("{\"type\":\"fullscreen\",\"origin\":[1,2],\"size\":[3,4]}"));
  // The bounds in this text are good, so the tag alone causes the failure. With two entries in the
  // table the message joins them with "or".
  EXPECT_EQ(fullscreen.error().message, "unknown variant `fullscreen`, expected `windowed` or `maximized`");
}

}  // namespace
}  // namespace xjson
