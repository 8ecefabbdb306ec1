/*
 * Pins down which texts the reader accepts, the exact message and position for those it refuses,
 * and the exact bytes the writer produces. The tables run through parse_error() and reparse(),
 * which turn success and failure alike into one string, so a case needs a single comparison.
 * Further tests cover limits, positions, equality and the Writer's comma handling. The last two
 * feed generated input through a write and a read; their generators start from fixed seeds, so a
 * failure repeats on the next run.
 */
#include "xjson/json.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace xjson {
namespace {

// An input that is wrongly accepted yields "accepted: " and its compact text, which matches no
// expected error and shows in the failure how it was read.
std::string parse_error(std::string_view text) {
  auto v = parse(text);
  if (v) return "accepted: " + to_string(*v);
  return v.error().to_string();
}

// A refused input comes back as its error text, so an Accept case that fails names the rule and
// position instead of touching a missing value.
std::string reparse(std::string_view text) {
  auto v = parse(text);
  if (!v) return "error: " + v.error().to_string();
  return to_string(*v);
}

struct AcceptCase {
  std::string input;
  std::string compact;  // to_string of the parsed value
  // GoogleTest finds this by argument-dependent lookup and uses it to describe the parameter.
  // PrintToString quotes and escapes the input, which keeps control characters readable in the
  // test log.
  friend void PrintTo(const AcceptCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }
};

class Accept : public testing::TestWithParam<AcceptCase> {};

TEST_P(Accept, ParsesAndWritesCompactText) { EXPECT_EQ(reparse(GetParam().input), GetParam().compact); }

INSTANTIATE_TEST_SUITE_P(
    Rfc8259, Accept,
    testing::Values(
        AcceptCase{"null", "null"}, AcceptCase{"true", "true"}, AcceptCase{"false", "false"},
        AcceptCase{"0", "0"}, AcceptCase{"-0", "-0"}, AcceptCase{"123", "123"},
        // Number literals are kept as written.
        AcceptCase{"-1.50", "-1.50"}, AcceptCase{"1E+2", "1E+2"}, AcceptCase{"1e-2", "1e-2"},
        AcceptCase{"0.0e0", "0.0e0"}, AcceptCase{"1e400", "1e400"},
        AcceptCase{"123456789012345678901234567890", "123456789012345678901234567890"},
        AcceptCase{"\"\"", "\"\""}, AcceptCase{"\"\\/\"", "\"/\""}, AcceptCase{"\"\\u0041\"", "\"A\""},
        AcceptCase{"\"\\u00e9\\u00C9\"", "\"éÉ\""}, AcceptCase{"\"\\ud83d\\ude00\"", "\"😀\""},
        AcceptCase{"\"\\u0000\"", "\"\\u0000\""}, AcceptCase{"\"é€😀\"", "\"é€😀\""},
        AcceptCase{"\"\\\"\\\\\\b\\f\\n\\r\\t\"", "\"\\\"\\\\\\b\\f\\n\\r\\t\""},
        AcceptCase{"\"\x7f\"", "\"\x7f\""},
        AcceptCase{" \t\r\n[ 1 , 2 ]\n", "[1,2]"}, AcceptCase{"[]", "[]"}, AcceptCase{"{}", "{}"},
        AcceptCase{"[[],{}]", "[[],{}]"},
        AcceptCase{"{ \"b\" : 1 , \"a\" : [ true , null ] }", "{\"b\":1,\"a\":[true,null]}"},
        // Keys differing only by escape form are distinct only after unescaping.
        AcceptCase{"{\"a\":1,\"A\":2}", "{\"a\":1,\"A\":2}"},
        AcceptCase{"{\"\":0}", "{\"\":0}"}));

struct RejectCase {
  std::string input;
  std::string error;
  friend void PrintTo(const RejectCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }
};

class Reject : public testing::TestWithParam<RejectCase> {};

// Compares the whole text, so a changed word, line or column fails the case.
TEST_P(Reject, ReportsRuleAndPosition) { EXPECT_EQ(parse_error(GetParam().input), GetParam().error); }

// Columns count bytes and are 1-based; at the end of input they name the last byte, hence 0 for
// the empty text. The case with a NUL passes its length, since a plain literal would stop at that
// byte. The no-break space is split from the 1 because a hex escape takes every hex digit that
// follows, so \xA01 would be read as a single escape.
INSTANTIATE_TEST_SUITE_P(
    Rfc8259, Reject,
    testing::Values(
        RejectCase{"", "EOF while parsing a value at line 1 column 0"},
        RejectCase{"  ", "EOF while parsing a value at line 1 column 2"},
        RejectCase{"\n\n  x", "expected value at line 3 column 3"},
        RejectCase{"\xEF\xBB\xBFnull", "expected value at line 1 column 1"},
        RejectCase{"// c\n1", "expected value at line 1 column 1"},
        RejectCase{"/* c */ 1", "expected value at line 1 column 1"},
        RejectCase{"'a'", "expected value at line 1 column 1"},
        RejectCase{"NaN", "expected value at line 1 column 1"},
        RejectCase{"Infinity", "expected value at line 1 column 1"},
        RejectCase{"True", "expected value at line 1 column 1"},
        RejectCase{"nul", "EOF while parsing a value at line 1 column 3"},
        RejectCase{"nulL", "expected ident at line 1 column 4"},
        RejectCase{"[tru]", "expected ident at line 1 column 5"},
        RejectCase{"\xC2\xA0" "1", "expected value at line 1 column 1"},  // no-break space is not white space
        // Numbers.
        RejectCase{"01", "invalid number at line 1 column 2"},
        RejectCase{"-01", "invalid number at line 1 column 3"},
        RejectCase{"+1", "expected value at line 1 column 1"},
        RejectCase{".5", "expected value at line 1 column 1"},
        RejectCase{"-", "EOF while parsing a value at line 1 column 1"},
        RejectCase{"-a", "invalid number at line 1 column 2"},
        RejectCase{"1.", "EOF while parsing a value at line 1 column 2"},
        RejectCase{"1.e5", "invalid number at line 1 column 3"},
        RejectCase{"1e", "EOF while parsing a value at line 1 column 2"},
        RejectCase{"1e+", "EOF while parsing a value at line 1 column 3"},
        RejectCase{"1e+x", "invalid number at line 1 column 4"},
        RejectCase{"0x10", "trailing characters at line 1 column 2"},
        RejectCase{"[-]", "invalid number at line 1 column 3"},
        // Strings.
        RejectCase{"\"abc", "EOF while parsing a string at line 1 column 4"},
        RejectCase{"\"a\tb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        RejectCase{"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        RejectCase{std::string("\"\0\"", 3), "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
        RejectCase{"\"\\x\"", "invalid escape at line 1 column 3"},
        RejectCase{"\"\\'\"", "invalid escape at line 1 column 3"},
        RejectCase{"\"\\U0041\"", "invalid escape at line 1 column 3"},
        RejectCase{"\"\\u12G4\"", "invalid escape at line 1 column 6"},
        RejectCase{"\"\\u12", "EOF while parsing a string at line 1 column 5"},
        RejectCase{"\"\\", "EOF while parsing a string at line 1 column 2"},
        RejectCase{"\"\\uD800\"", "unexpected end of hex escape at line 1 column 7"},
        RejectCase{"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 8"},
        RejectCase{"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
        RejectCase{"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
        RejectCase{"\"\\uDBFF\\uDBFF\"", "lone leading surrogate in hex escape at line 1 column 13"},
        // Invalid UTF-8: stray continuation, overlong, encoded surrogate, beyond U+10FFFF, cut short.
        RejectCase{"\"\x80\"", "invalid unicode code point at line 1 column 2"},
        RejectCase{"\"\xFF\"", "invalid unicode code point at line 1 column 2"},
        RejectCase{"\"\xC0\xAF\"", "invalid unicode code point at line 1 column 2"},
        RejectCase{"\"\xE0\x80\xAF\"", "invalid unicode code point at line 1 column 4"},
        RejectCase{"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 4"},
        RejectCase{"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 5"},
        RejectCase{"\"\xE2\x82\"", "invalid unicode code point at line 1 column 4"},
        RejectCase{"\"\xE2\x82", "EOF while parsing a string at line 1 column 3"},
        // Arrays.
        RejectCase{"[", "EOF while parsing a list at line 1 column 1"},
        RejectCase{"[1", "EOF while parsing a list at line 1 column 2"},
        RejectCase{"[1,", "EOF while parsing a value at line 1 column 3"},
        RejectCase{"[1,]", "trailing comma at line 1 column 4"},
        RejectCase{"[1 2]", "expected `,` or `]` at line 1 column 4"},
        RejectCase{"[,1]", "expected value at line 1 column 2"},
        RejectCase{"[1]]", "trailing characters at line 1 column 4"},
        // Objects.
        RejectCase{"{", "EOF while parsing an object at line 1 column 1"},
        RejectCase{"{\"a\"", "EOF while parsing an object at line 1 column 4"},
        RejectCase{"{\"a\":", "EOF while parsing a value at line 1 column 5"},
        RejectCase{"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
        RejectCase{"{\"a\":1,", "EOF while parsing a value at line 1 column 7"},
        RejectCase{"{\"a\":1,}", "trailing comma at line 1 column 8"},
        RejectCase{"{\"a\" 1}", "expected `:` at line 1 column 6"},
        RejectCase{"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
        RejectCase{"{1:2}", "key must be a string at line 1 column 2"},
        RejectCase{"{a:2}", "key must be a string at line 1 column 2"},
        RejectCase{"{\"a\":1,\"a\":2}", "duplicate field `a` at line 1 column 10"},
        RejectCase{"{\"x\":{\"k\":1,\n\"k\":2}}", "duplicate field `k` at line 2 column 3"},
        // The same key after unescaping.
        RejectCase{"{\"a\":1,\"\\u0061\":2}", "duplicate field `a` at line 1 column 15"},
        // After the value.
        RejectCase{"1 2", "trailing characters at line 1 column 3"},
        RejectCase{"{} x", "trailing characters at line 1 column 4"},
        RejectCase{"null\n,", "trailing characters at line 2 column 1"}));

TEST(Parse, FinalNewlineIsWhiteSpace) {
  EXPECT_TRUE(parse("{\"a\":1}\n").has_value());
  EXPECT_TRUE(parse("{\"a\":1}\r\n\t ").has_value());
}

// The object has 41 keys, past the 16 up to which the reader compares keys one by one. k3 is among
// the first 16, so finding its repeat shows that the earlier keys were copied into the hash set
// when the reader switched over.
TEST(Parse, DuplicateKeysFoundInLargeObjects) {
  std::string text = "{";
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
  std::string ok = text + "\"last\":0}";
  ASSERT_TRUE(parse(ok).has_value());
  // k0 to k39 make 40 members and "last" is one more.
  EXPECT_EQ(parse(ok)->as_object().size(), 41u);
  std::string dup = text + "\"k3\":0}";
  ASSERT_FALSE(parse(dup).has_value());
  EXPECT_EQ(parse(dup).error().message, "duplicate field `k3`");
}

TEST(Parse, NestingLimitIs127) {
  auto nested = [](int depth, char open, char close) {
    return std::string(depth, open) + std::string(depth, close);
  };
  EXPECT_TRUE(parse(nested(127, '[', ']')).has_value());
  // The bracket that goes too deep is reported without being consumed, so the column equals its
  // number, 128.
  EXPECT_EQ(parse_error(nested(128, '[', ']')), "recursion limit exceeded at line 1 column 128");

  // Objects count towards the same limit as arrays: 127 nested objects pass, and one array around
  // them makes 128.
  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  objects += "1" + std::string(127, '}');
  EXPECT_TRUE(parse(objects).has_value());
  EXPECT_EQ(parse("[" + objects + "]").error().message, "recursion limit exceeded");
  // Depth is the current nesting, not the number of containers.
  std::string siblings = "[";
  // Each sibling is 100 deep, 101 with the outer array. If closing a bracket did not lower the
  // count, the second sibling would already pass 127.
  for (int i = 0; i < 200; ++i) siblings += nested(100, '[', ']') + ",";
  // The loop leaves a comma at the end, so a last element is needed to avoid a trailing-comma
  // error.
  siblings += "1]";
  EXPECT_TRUE(parse(siblings).has_value());
}

// Parsing stops at the 128th bracket, so the recursion stays shallow even with a million of them.
TEST(Parse, DeepInputFailsWithoutExhaustingTheStack) {
  EXPECT_EQ(parse(std::string(1'000'000, '[')).error().message, "recursion limit exceeded");
}

TEST(Parse, ValuesKeepThePositionOfTheirLastCharacter) {
  auto v = parse("{\n  \"a\": [1, 22],\n  \"b\": \"xy\"\n}");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->line(), 4u);
  EXPECT_EQ(v->column(), 1u);
  const Value* a = v->find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->line(), 2u);
  EXPECT_EQ(a->column(), 14u);
  EXPECT_EQ(a->as_array()[1].line(), 2u);
  EXPECT_EQ(a->as_array()[1].column(), 13u);
  const Value* b = v->find("b");
  EXPECT_EQ(b->line(), 3u);
  EXPECT_EQ(b->column(), 11u);
}

TEST(Parse, MembersKeepDocumentOrder) {
  auto v = parse("{\"z\":1,\"a\":2,\"m\":3}");
  ASSERT_TRUE(v.has_value());
  const Object& o = v->as_object();
  ASSERT_EQ(o.size(), 3u);
  EXPECT_EQ(o[0].first, "z");
  EXPECT_EQ(o[1].first, "a");
  EXPECT_EQ(o[2].first, "m");
  EXPECT_EQ(v->find("m")->number(), "3");
  EXPECT_EQ(v->find("q"), nullptr);
  // Looking up a key in something other than an object gives nullptr, unlike as_object(), which is
  // fatal.
  EXPECT_EQ(Value::string("x").find("x"), nullptr);
}

TEST(Parse, StringsKeepEmbeddedNul) {
  auto v = parse("\"a\\u0000b\"");
  ASSERT_TRUE(v.has_value());
  // The length is given because the constructor from a plain literal would stop at the NUL and
  // compare with "a" alone.
  EXPECT_EQ(v->as_string(), std::string("a\0b", 3));
}

TEST(ErrorText, WithoutPositionIsTheBareRule) {
  EXPECT_EQ((Error{"data did not match any variant of untagged enum Content", 0, 0}.to_string()),
            "data did not match any variant of untagged enum Content");
  EXPECT_EQ((Error{"missing field `id`", 1, 14}.to_string()), "missing field `id` at line 1 column 14");
}

// The second text is spaced differently, so its values have other columns and must still be equal.
// Numbers compare by literal, which is why 1.0 and 1 differ, and the order of members counts. The
// last check shows that the same characters held as a string and as a number are unequal.
TEST(Value, EqualityComparesContentNotPosition) {
  auto a = parse("{\"a\":[1,\"x\",null]}");
  auto b = parse("{ \"a\" : [ 1 , \"x\" , null ] }");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_NE(*parse("1.0"), *parse("1"));
  EXPECT_NE(*parse("{\"a\":1,\"b\":2}"), *parse("{\"b\":2,\"a\":1}"));
  EXPECT_NE(Value::string("1"), Value::number_text("1"));
}

// The two integer limits have more digits than a double can hold, so any detour through floating
// point would alter them. The f32 case would print extra digits if 0.1f were widened first.
TEST(Value, BuiltNumbers) {
  EXPECT_EQ(Value::integer(std::numeric_limits<std::int64_t>::min()).number(), "-9223372036854775808");
  EXPECT_EQ(Value::unsigned_integer(std::numeric_limits<std::uint64_t>::max()).number(), "18446744073709551615");
  EXPECT_EQ(Value::f32(0.1f).number(), "0.1");
  EXPECT_EQ(Value::f32(280.0f).number(), "280.0");
  EXPECT_EQ(Value::f64(0.1).number(), "0.1");
  EXPECT_TRUE(Value::f32(std::nanf("")).is_null());
  EXPECT_TRUE(Value::f64(-std::numeric_limits<double>::infinity()).is_null());
}

// EXPECT_DEATH runs the access in a child process and matches its error output. GoogleTest runs
// suites whose names end in DeathTest before the others.
TEST(ValueDeathTest, WrongKindAccessIsFatal) {
  EXPECT_DEATH((void)Value::string("x").as_array(), "xjson::Value accessed as an array");
  EXPECT_DEATH((void)Value().number(), "xjson::Value accessed as a number");
}

// --- Writer -----------------------------------------------------------------------------------------

struct QuoteCase {
  std::string input;
  std::string quoted;
  friend void PrintTo(const QuoteCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }
};

class Quote : public testing::TestWithParam<QuoteCase> {};

// Starting from "x" shows that append_quoted adds to the string and does not replace it.
TEST_P(Quote, EscapesOnlyQuoteBackslashAndControls) {
  std::string out = "x";
  append_quoted(out, GetParam().input);
  EXPECT_EQ(out, "x" + GetParam().quoted);
}

INSTANTIATE_TEST_SUITE_P(
    Writer, Quote,
    testing::Values(QuoteCase{"", "\"\""}, QuoteCase{"plain", "\"plain\""},
                    QuoteCase{"\"", "\"\\\"\""}, QuoteCase{"\\", "\"\\\\\""},
                    QuoteCase{"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
                    QuoteCase{std::string("\0", 1), "\"\\u0000\""}, QuoteCase{"\x01", "\"\\u0001\""},
                    QuoteCase{"\x0b", "\"\\u000b\""}, QuoteCase{"\x1b", "\"\\u001b\""},
                    QuoteCase{"\x1f", "\"\\u001f\""},
                    // Unchanged: the solidus, DEL and everything non-ASCII.
                    QuoteCase{"a/b", "\"a/b\""}, QuoteCase{"\x7f", "\"\x7f\""},
                    QuoteCase{"é€😀\xE2\x80\xA8", "\"é€😀\xE2\x80\xA8\""},
                    QuoteCase{"C:\\Users\\A B", "\"C:\\\\Users\\\\A B\""}));

// Covers each comma state in one document: first and later members, values right after a key,
// empty containers, and containers as siblings inside an array. The key with a quote checks that
// keys are escaped as well, and raw() must take its place after a key without a comma.
TEST(Writer, PlacesCommasAndColons) {
  Writer w;
  w.begin_object()
      .key("a").i64(-1)
      .key("b").begin_array().u64(18446744073709551615u).boolean(true).null().string("s").end_array()
      .key("c").begin_object().end_object()
      .key("d").begin_array().begin_array().end_array().begin_object().key("e").boolean(false).end_object().end_array()
      .key("k\"").raw("{\"r\":1}")
      .end_object();
  EXPECT_EQ(w.str(), "{\"a\":-1,\"b\":[18446744073709551615,true,null,\"s\"],\"c\":{},"
                     "\"d\":[[],{\"e\":false}],\"k\\\"\":{\"r\":1}}");
}

// With no open container there is nothing to separate, so no comma is written. The chained calls
// return an lvalue, so str() gives a reference into the temporary Writer, valid until the
// statement ends.
TEST(Writer, TopLevelScalar) {
  EXPECT_EQ(Writer().string("x\n").str(), "\"x\\n\"");
  EXPECT_EQ(Writer().f32(1.5f).str(), "1.5");
}

struct FloatCase {
  float f32;
  std::string text;
  friend void PrintTo(const FloatCase& c, std::ostream* os) { *os << c.text; }
};

class WriterF32 : public testing::TestWithParam<FloatCase> {};

TEST_P(WriterF32, ShortestDigitsOfTheF32) {
  Writer w;
  w.begin_array().f32(GetParam().f32).end_array();
  EXPECT_EQ(w.str(), "[" + GetParam().text + "]");
}

// Whole values keep a fraction and zero keeps its sign. 16777216 is two to the power 24, beyond
// which a float can no longer hold every integer.
INSTANTIATE_TEST_SUITE_P(
    Writer, WriterF32,
    testing::Values(FloatCase{0.1f, "0.1"}, FloatCase{280.0f, "280.0"}, FloatCase{900.0f, "900.0"},
                    FloatCase{-0.0f, "-0.0"}, FloatCase{0.0f, "0.0"}, FloatCase{1.5f, "1.5"},
                    FloatCase{-510.25f, "-510.25"}, FloatCase{16777216.0f, "16777216.0"},
                    FloatCase{std::numeric_limits<float>::quiet_NaN(), "null"},
                    FloatCase{std::numeric_limits<float>::infinity(), "null"},
                    FloatCase{-std::numeric_limits<float>::infinity(), "null"}));

// The small value comes out in plain decimal form, without an exponent, and the integer argument
// converts to double and so gains its ".0".
TEST(Writer, F64) {
  Writer w;
  w.begin_array().f64(0.1).f64(280).f64(1e-7).f64(std::nan("")).end_array();
  EXPECT_EQ(w.str(), "[0.1,280.0,0.0000001,null]");
}

// Includes a third, which has no finite binary or decimal form, and the largest finite and
// smallest normal float, where too few digits would show up as a different value on reading.
TEST(Writer, F32ReadsBackBitIdentical) {
  for (float f : {0.1f, 1.0f / 3.0f, 123456.789f, 1e-10f, 3.4028235e38f, 1.17549435e-38f}) {
    std::string text = Writer().f32(f).str();
    float back = std::strtof(text.c_str(), nullptr);
    EXPECT_EQ(back, f) << text;
  }
}

// An absent member must not leave a comma behind or use up the first place: b follows the brace
// directly although a was offered before it. With nothing present the object stays empty.
TEST(Writer, OptionalMembersOmittedWhenAbsent) {
  std::optional<std::int64_t> none;
  std::optional<std::int64_t> some = 7;
  auto write = [](Writer& w, std::int64_t v) { w.i64(v); };
  Writer w;
  w.begin_object().optional("a", none, write).optional("b", some, write).key("c").null().end_object();
  EXPECT_EQ(w.str(), "{\"b\":7,\"c\":null}");
  Writer w2;
  w2.begin_object().optional("a", none, write).end_object();
  EXPECT_EQ(w2.str(), "{}");
}

// The key is written either way, and an absent value takes the null branch without calling the
// callback.
TEST(Writer, NullableMembersWriteNullWhenAbsent) {
  std::optional<float> none;
  std::optional<float> width = 280.0f;
  auto write = [](Writer& w, float f) { w.f32(f); };
  Writer w;
  w.begin_object().nullable("a", none, write).nullable("b", width, write).end_object();
  EXPECT_EQ(w.str(), "{\"a\":null,\"b\":280.0}");
}

// 1.50, -0 and 1e5 would each change if the reader converted numbers, so equal text shows that the
// literals pass through. Nesting the parsed value in a new array checks that value() adds commas
// like any other call.
TEST(Writer, ValueRoundTrip) {
  const std::string text = "{\"type\":\"file\",\"path\":\"p\",\"name\":null,\"n\":[1.50,-0,1e5],\"o\":{}}";
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_string(*v), text);
  Writer w;
  w.begin_array().value(*v).value(Value::string("\x01")).end_array();
  EXPECT_EQ(w.str(), "[" + text + ",\"\\u0001\"]");
  // Written text parses back to an equal value.
  EXPECT_EQ(*parse(w.str()), Value::array({*v, Value::string("\x01")}));
}

// Text from outside may hold any bytes; what is written must read back, each bad sequence as U+FFFD.
TEST(Writer, InvalidUtf8IsWrittenAsReplacementCharacters) {
  // The cases with a newline or quote after bad bytes check that escaping goes on in the repaired
  // remainder. The literal before "b" is split, because b is a hex digit and would otherwise join
  // the escape.
  struct Case {
    std::string in;
    std::string out;  // the written JSON
  } cases[] = {
      {"ok \xc3\xa9", "\"ok \xc3\xa9\""},
      {"a\xff" "b", "\"a\xef\xbf\xbd" "b\""},
      {"\xc3", "\"\xef\xbf\xbd\""},                          // truncated at the end
      {"\xe6\x97x", "\"\xef\xbf\xbdx\""},                   // broken prefix replaced once
      {"\xed\xa0\x80", "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""},  // a surrogate
      {"\xc0\xaf\n", "\"\xef\xbf\xbd\xef\xbf\xbd\\n\""},    // overlong, then an escape
      {"\xff\"", "\"\xef\xbf\xbd\\\"\""},
  };
  for (const auto& c : cases) {
    Writer w;
    w.string(c.in);
    EXPECT_EQ(w.str(), c.out);
    // The reader refuses invalid UTF-8, so a successful parse shows that the replaced text is well
    // formed.
    auto back = parse(w.str());
    ASSERT_TRUE(back) << back.error().to_string();
    EXPECT_TRUE(back->is_string());
  }
  // Keys too.
  Writer w;
  w.begin_object().key("k\xfe").i64(1).end_object();
  EXPECT_EQ(w.str(), "{\"k\xef\xbf\xbd\":1}");
}

// The default-constructed Value in the middle of the array must be written as null, not skipped.
TEST(Writer, BuiltValues) {
  Value v = Value::object({{"a", Value::f32(0.1f)},
                           {"b", Value::array({Value::boolean(true), Value(), Value::integer(-3)})},
                           {"c", Value::string("q\"")}});
  EXPECT_EQ(to_string(v), "{\"a\":0.1,\"b\":[true,null,-3],\"c\":\"q\\\"\"}");
}

// Random token soup: whatever the reader accepts must write back to text that reads as an equal
// value and writes the same again; nothing may crash on the way.
TEST(RoundTrip, RandomTokenSoup) {
  const char* const tokens[] = {"{", "}", "[", "]", ",", ":", "\"", "\"k\"", "\"v\"", "\\", "\\u", "D83D",
                                "\\uDE00", "00e9", "0", "1", "-", ".", "e", "E+", "true", "null", "false",
                                " ", "\n", "\xC3\xA9", "\x01", "\xFF", "\\n", "\\\"", "/", "9"};
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    // Drops the low bits, which repeat after short periods in a generator of this kind and would
    // skew the remainders taken below.
    return seed >> 8;
  };
  int accepted = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    std::size_t len = 1 + next() % 12;
    for (std::size_t i = 0; i < len; ++i) text += tokens[next() % std::size(tokens)];
    auto v = parse(text);
    if (!v) {
      EXPECT_FALSE(v.error().message.empty());
      // Reader errors carry a position, and lines start at 1; a 0 would mean one was reported
      // without it.
      EXPECT_GE(v.error().line, 1u) << text;
      continue;
    }
    ++accepted;
    std::string written = to_string(*v);
    auto again = parse(written);
    ASSERT_TRUE(again.has_value()) << text << " -> " << written << ": " << again.error().to_string();
    EXPECT_EQ(*again, *v) << text;
    // Writing must be stable after one pass: the first text may differ in spacing or escapes, but
    // the text written from it may not change again.
    EXPECT_EQ(to_string(*again), written) << text;
  }
  // Guards against an empty test: if nearly every round were refused, the checks above would
  // hardly run and still pass.
  EXPECT_GT(accepted, 100);
}

// Generated values with every kind of string content survive a write and a read unchanged.
TEST(RoundTrip, GeneratedValues) {
  std::uint32_t seed = 777;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  auto random_string = [&] {
    std::string s;
    std::size_t len = next() % 8;
    for (std::size_t i = 0; i < len; ++i) {
      switch (next() % 4) {
        case 0: s.push_back(static_cast<char>(next() % 0x80)); break;  // any ASCII, controls included
        case 1: s += "\xC3\xA9"; break;
        case 2: s += "\xF0\x9F\x98\x80"; break;
        // Index 5 is the literal's terminator, so besides the quote, backslash, slash, a and b
        // this also yields a NUL byte.
        default: s.push_back("\"\\/ab"[next() % 6]);
      }
    }
    return s;
  };
  // A std::function, so that the lambda can call itself by name through the captured reference.
  std::function<Value(int)> random_value = [&](int depth) -> Value {
    // Below depth 4 the choice narrows to the four scalar kinds, which ends the recursion.
    // Containers nest five deep at most, far from the reader's limit.
    switch (next() % (depth > 4 ? 4 : 6)) {
      case 0: return Value();
      case 1: return Value::boolean(next() % 2);
      // next() yields 24 bits, so the result lies between -5000000 and 11777215 and covers both
      // signs.
      case 2: return Value::integer(static_cast<std::int64_t>(next()) - 5000000);
      case 3: return Value::string(random_string());
      case 4: {
        Array a;
        for (std::size_t n = next() % 4; n > 0; --n) a.push_back(random_value(depth + 1));
        return Value::array(std::move(a));
      }
      default: {
        Object o;
        // n counts down, so the keys, such as k3, k2, k1, are unique within an object. They have
        // to be, because parse() rejects duplicates by default.
        for (std::size_t n = next() % 4; n > 0; --n) o.emplace_back(std::string(1, 'k').append(std::to_string(n)), random_value(depth + 1));
        return Value::object(std::move(o));
      }
    }
  };
  for (int round = 0; round < 2000; ++round) {
    Value v = random_value(0);
    std::string text = to_string(v);
    auto back = parse(text);
    ASSERT_TRUE(back.has_value()) << text << ": " << back.error().to_string();
    EXPECT_EQ(*back, v) << text;
  }
}

}  // namespace
}  // namespace xjson
