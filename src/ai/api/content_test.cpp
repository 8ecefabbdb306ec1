/*
 * Checks the stored JSON form, the text and copy behaviour of content values, file URLs and the
 * log forms. Most JSON tests run a table of stored texts through reading and then writing, and
 * compare the resulting bytes, so one row exercises both directions. In those loops an ASSERT
 * guards the dereference of a result and ends the test at the first bad row, while an EXPECT lets
 * the remaining rows run; the streamed text names the row.
 */
#include "ai/api/content.h"

#include <gtest/gtest.h>

#include <string>

namespace ai {
namespace {

// Typed text with bytes that are not UTF-8 is stored as JSON that reads back.
TEST(ContentJson, InvalidUtf8TextIsStoredReadably) {
  // 0xE9 would open a three-byte sequence but a space follows, and 0xFF never occurs in UTF-8.
  // Each is replaced by U+FFFD, the bytes EF BF BD, so the original bytes are lost on the first
  // write.
  Content content = Content::text(xstd::SharedString(std::string("caf\xe9 \xff!")));
  auto written = content_to_json(content);
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(*written, "\"caf\xef\xbf\xbd \xef\xbf\xbd!\"");
  auto back = content_from_json(*written);
  ASSERT_TRUE(back) << back.error();
  // Compares with the first written text, not with the original content, which differs by the
  // replaced bytes. From the second write on the text must stay the same.
  EXPECT_EQ(content_to_json(*back).value(), *written);
}

// Stored texts that must read and be written back byte for byte.
TEST(ContentJson, RoundTripsByteForByte) {
  // Every row is already in the writer's own form: compact, type first, null for an absent name.
  // Rows in another form belong in ReadsLenientForms.
  const char* cases[] = {
      R"("hello")",
      R"("")",
      R"([])",
      R"([{"type":"text","text":"a"},{"type":"link","url":"u","content":"c"}])",
      R"([{"type":"file","path":"p","name":"n","file_type":"PNG"}])",
      R"([{"type":"file","path":"p","name":null,"file_type":"PDF"}])",
      // Escapes: quote, backslash, the five short forms, other controls as \u00xx, solidus and
      // non-ASCII unchanged.
      R"("q\" b\\ \b\f\n\r\t \u0001\u001f / é 日本 😀")",
      R"([{"type":"text","text":"line\nnext \"quoted\""},{"type":"text","text":"\u0000"}])",
  };
  for (const char* stored : cases) {
    auto content = content_from_json(stored);
    ASSERT_TRUE(content) << stored << ": " << content.error();
    auto written = content_to_json(*content);
    ASSERT_TRUE(written) << stored << ": " << written.error();
    // Comparing bytes catches what equality of two Content values would not, such as a changed key
    // order or another spelling of an escape.
    EXPECT_EQ(*written, stored);
  }
}

// Covers both directions of the name table: reading must give the listed enumerator and writing
// must give back the same text. A row out of place in the table would fail on the enumerator even
// though the text still came back unchanged.
TEST(ContentJson, EveryFileTypeText) {
  const std::pair<const char*, FileType> cases[] = {
      {"PDF", FileType::Pdf}, {"JPG", FileType::Jpg}, {"WAV", FileType::Wav},
      {"PNG", FileType::Png}, {"TXT", FileType::Txt}, {"UNKNOWN", FileType::Unknown},
  };
  for (auto [text, type] : cases) {
    // The name is spelled as null because the writer always emits that key; leaving it out would
    // break the byte comparison below.
    std::string stored = std::string(R"([{"type":"file","path":"p","name":null,"file_type":")") + text + "\"}]";
    auto content = content_from_json(stored);
    ASSERT_TRUE(content) << text;
    EXPECT_EQ(content->as_parts()->at(0).as_file()->file_type, type);
    EXPECT_EQ(*content_to_json(*content), stored);
  }
}

// Starts from values built in code, so the expected text does not depend on the reader. The tab
// must become \t and each backslash be doubled, while &, = and ? in the URL stay as they are.
TEST(ContentJson, WritesCompactTextFromBuiltValues) {
  File file{SharedString("C:\\files\\x.png"), std::nullopt, FileType::Png};
  // An initializer list copies its parts, which is harmless for these kinds; only a part holding a
  // BytesBody loses something.
  Content content = content_parts({Part::text(SharedString("Hi\tthere")), Part::file(file),
                                   Part::link(Link{SharedString("https://a.b/?q=1&r=2"), SharedString("# Title")})});
  EXPECT_EQ(*content_to_json(content),
            R"([{"type":"text","text":"Hi\tthere"},)"
            R"({"type":"file","path":"C:\\files\\x.png","name":null,"file_type":"PNG"},)"
            R"({"type":"link","url":"https://a.b/?q=1&r=2","content":"# Title"}])");
  EXPECT_EQ(*content_to_json(Content::text("hello")), R"("hello")");
}

// Forms the writer never produces but that must read (and are normalised when written back).
TEST(ContentJson, ReadsLenientForms) {
  // Pairs an accepted input with the text it must turn into; the two differ in every row.
  struct Case {
    const char* stored;
    const char* written;
  };
  const Case cases[] = {
      // The tag may come last; unknown keys are skipped.
      {R"([{"text":"a","type":"text","extra":1}])", R"([{"type":"text","text":"a"}])"},
      // A missing name reads as absent and is written as null.
      {R"([{"type":"file","path":"p","file_type":"PNG"}])", R"([{"type":"file","path":"p","name":null,"file_type":"PNG"}])"},
      // Variant indexes stand for the tags.
      {R"([{"type":0,"text":"a"},{"type":2,"url":"u","content":"c"}])",
       R"([{"type":"text","text":"a"},{"type":"link","url":"u","content":"c"}])"},
      {R"([{"type":1,"path":"p","file_type":"TXT"}])", R"([{"type":"file","path":"p","name":null,"file_type":"TXT"}])"},
      // Blanks between tokens.
      {" [ { \"type\" : \"text\" , \"text\" : \"a\" } ] \n", R"([{"type":"text","text":"a"}])"},
      // A text part may carry keys of other variants; they are skipped.
      {R"([{"type":"text","text":"a","name":5,"url":null}])", R"([{"type":"text","text":"a"}])"},
      {R"("\u00e9\ud83d\ude00")", "\"é😀\""},
      // DEL is no control below U+0020: written as itself.
      {R"("\u007f")", "\"\x7f\""},
  };
  // Only the first write is checked. That the normal form is then stable is the concern of
  // RoundTripsByteForByte.
  for (const Case& c : cases) {
    auto content = content_from_json(c.stored);
    ASSERT_TRUE(content) << c.stored;
    EXPECT_EQ(*content_to_json(*content), c.written) << c.stored;
  }
}

// The quotes alone decide: a user may type [] as a message, and it must come back as text and not
// as a content without parts.
TEST(ContentJson, TextAndEmptyArrayAreDistinct) {
  auto text = content_from_json(R"("[]")");
  ASSERT_TRUE(text);
  ASSERT_TRUE(text->is_text());
  EXPECT_EQ(*text->as_text(), "[]");

  auto empty = content_from_json("[]");
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->is_parts());
  EXPECT_TRUE(empty->as_parts()->empty());
}

// Each row must fail with the one general message, whatever detail the part reader found. Where
// the point is the tag or a single key, the other keys are valid, so nothing else can cause the
// failure: the row with tag 1.0 carries all that a file, index 1, requires, and only the number's
// form rules it out.
TEST(ContentJson, RejectsWhatMatchesNoForm) {
  const char* cases[] = {
      "",
      "Hi",                                                      // not JSON: the store shows it as text
      "42", "true", "false", "null", "{}",
      R"({"type":"text","text":"a"})",                          // a part outside an array
      R"([{"type":"image","text":"a"}])",                       // unknown tag
      R"([{"type":"Text","text":"a"}])",                        // tags are case-sensitive
      R"([{"type":"remote_file","url":"u"}])",                  // memory-only kinds never read
      R"([{"type":"base64_file","base64":"AA=="}])",
      R"([{"type":"bytes_file"}])",
      R"([{"type":3,"text":"a"}])",                             // variant index out of range
      R"([{"type":-1,"text":"a"}])",
      R"([{"type":1.0,"path":"p","file_type":"PNG"}])",
      R"([{"type":null,"text":"a"}])",
      R"([{"text":"a"}])",                                      // no tag
      R"([{"type":"text"}])",                                   // required keys
      R"([{"type":"file","name":"n","file_type":"PNG"}])",
      R"([{"type":"file","path":"p","name":"n"}])",
      R"([{"type":"link","url":"u"}])",
      R"([{"type":"link","content":"c"}])",
      R"([{"type":"text","text":1}])",                          // wrong value types
      R"([{"type":"text","text":null}])",
      R"([{"type":"file","path":"p","name":3,"file_type":"PNG"}])",
      R"([{"type":"file","path":"p","name":"n","file_type":"png"}])",  // file types are case-sensitive
      R"([{"type":"file","path":"p","name":"n","file_type":"GIF"}])",
      R"([{"type":"file","path":"p","name":"n","file_type":3}])",
      R"([{"type":"link","url":"u","content":["c"]}])",
      R"([{"type":"text","text":"a","text":"b"}])",             // duplicate key
      R"([{"type":"text","type":"text","text":"a"}])",
      R"([{"type":"text","text":"a"},1])",                      // one bad element fails all
      R"([["text","a"]])",                                      // parts are objects
      R"(["a"])",
      R"("a" "b")",                                             // trailing data
      R"([{"type":"text","text":"a"})",                         // unterminated
  };
  for (const char* stored : cases) {
    auto content = content_from_json(stored);
    // Must be an ASSERT: the next line calls error(), which requires a failed result.
    ASSERT_FALSE(content) << stored;
    EXPECT_EQ(content.error(), "data did not match any variant of untagged enum Content") << stored;
  }
}

// The two text parts around the tested one can be written, so the error must come from the
// memory-only part wherever it stands.
TEST(ContentJson, MemoryOnlyPartsCannotBeWritten) {
  struct Case {
    Part part;
    const char* error;
  };
  const Case cases[] = {
      {Part::remote_file(SharedString("https://x/y.png")), "the enum variant Part::RemoteFile cannot be serialized"},
      {Part::base64_file(SharedString("AAAA")), "the enum variant Part::Base64File cannot be serialized"},
      {Part::bytes_file(BytesBody()), "the enum variant Part::BytesFile cannot be serialized"},
  };
  for (const Case& c : cases) {
    // Wherever the part stands, the whole content fails.
    for (int at = 0; at < 3; ++at) {
      // Rebuilt for each position, since the vector is moved away below.
      std::vector<Part> parts{Part::text(SharedString("a")), Part::text(SharedString("b"))};
      // Inserts before the first, between the two and after the last text. This copies the part,
      // which would empty a BytesBody, but only the part's kind matters for the error.
      parts.insert(parts.begin() + at, c.part);
      auto written = content_to_json(content_parts(std::move(parts)));
      ASSERT_FALSE(written) << c.error;
      EXPECT_EQ(written.error(), c.error);
    }
  }
}

// The link between the two texts adds neither its content nor a separator of its own, so exactly
// one "\n\n" stands between "one" and "two". No parts at all give an empty text.
TEST(Content, TextJoinsTextPartsOnly) {
  EXPECT_EQ(content_text(Content::text("plain")), "plain");
  Content parts = content_parts({Part::text(SharedString("one")), Part::link(Link{SharedString("u"), SharedString("c")}),
                                 Part::file(File{SharedString("p"), std::nullopt, FileType::Txt}),
                                 Part::text(SharedString("two")), Part::base64_file(SharedString("AA=="))});
  EXPECT_EQ(content_text(parts), "one\n\ntwo");
  EXPECT_EQ(content_text(content_parts({})), "");
}

// Compares the addresses of the characters, since a copy would be equal by value and go unnoticed.
TEST(Content, TextContentIsSharedNotCopied) {
  Content content = Content::text(SharedString(std::string(100, 'x')));
  SharedString text = content_text(content);
  EXPECT_EQ(text.data(), content.as_text()->data());
}

// Follows one content through a copy and then a move. The texts are shared by the copy, the body
// stays with the original, and the move takes it along.
TEST(Content, CopySharesTextsAndDropsBytesBodies) {
  // An owner without an object stands in for a reply body: only identity matters here.
  BytesBody bytes(std::shared_ptr<http_client::AsyncBody>(std::make_shared<int>(1),
                                                          reinterpret_cast<http_client::AsyncBody*>(0x10)));
  // Built with push_back: an initializer list would copy the part and so drop its body.
  std::vector<Part> parts;
  parts.push_back(Part::text(SharedString(std::string(64, 'y'))));
  parts.push_back(Part::bytes_file(std::move(bytes)));
  Content original = content_parts(std::move(parts));
  Content copy = original;

  // Same address, so the copy of the vector did not duplicate the characters.
  EXPECT_EQ(copy.as_parts()->at(0).as_text()->data(), original.as_parts()->at(0).as_text()->data());
  // Copying must leave the source's body in place; the copy simply gets none.
  EXPECT_FALSE(original.as_parts()->at(1).as_bytes_file()->bytes.empty());
  EXPECT_TRUE(copy.as_parts()->at(1).as_bytes_file()->bytes.empty());

  // Moving keeps the body.
  Content moved = std::move(original);
  // Moving the content hands over the vector's storage, so the parts inside are not copied.
  EXPECT_FALSE(moved.as_parts()->at(1).as_bytes_file()->bytes.empty());
}

// Looks at the shape only, one part of the right kind; an empty body is enough for that.
TEST(Content, BytesContentHoldsOneBytesPart) {
  Content content = bytes_content_parts(BytesBody());
  ASSERT_EQ(content.as_parts()->size(), 1u);
  EXPECT_EQ(content.as_parts()->at(0).kind(), PartKind::BytesFile);
}

// Two spaces give two "%20", while a "%20", '#' or '?' already in the path passes through. The
// prefix adds two slashes, so a path that starts with one ends up with three.
TEST(File, UrlEscapesSpacesOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Users\\A B\\files\\x.png", "file://C:\\Users\\A%20B\\files\\x.png"},
      {"/home/u/files/x.png", "file:///home/u/files/x.png"},
      {"/a  b/%20c#d?.png", "file:///a%20%20b/%20c#d?.png"},
      {"", "file://"},
  };
  for (auto [path, url] : cases) {
    EXPECT_EQ(file_url(File{SharedString(std::string_view(path)), std::nullopt, FileType::Png}), url);
  }
}

// Tests both sides of the limit: 96 characters stay whole and get no dots, 200 become 96 plus
// "...". The dots stand inside the closing quote.
TEST(ContentLog, CutsLongTextsAtNinetySixCharacters) {
  std::string exactly96(96, 'a');
  std::string longer = std::string(200, 'b');
  // Characters, not bytes: 100 two-byte characters keep 96 of them.
  std::string wide;
  // 100 characters of two bytes are 200 bytes, and the 96 kept are 192. A limit counted in bytes
  // would keep 48 characters.
  for (int i = 0; i < 100; ++i) wide += "é";
  std::string wide96;
  for (int i = 0; i < 96; ++i) wide96 += "é";

  EXPECT_EQ(to_log_string(Link{SharedString("u"), SharedString(exactly96)}),
            "Link { url: \"u\", content: \"" + exactly96 + "\" }");
  EXPECT_EQ(to_log_string(Link{SharedString("u"), SharedString(longer)}),
            "Link { url: \"u\", content: \"" + std::string(96, 'b') + "...\" }");
  EXPECT_EQ(to_log_string(Content::text(SharedString(wide))), "Text(\"" + wide96 + "...\")");
  EXPECT_EQ(to_log_string(Part::text(SharedString(longer))), "Text { text: \"" + std::string(96, 'b') + "...\" }");
  // The kind appears twice, once from the part's wrapper and once from the payload's own form.
  EXPECT_EQ(to_log_string(Part::base64_file(SharedString(longer))),
            "Base64File { base64_file: Base64File { base64: \"" + std::string(96, 'b') + "...\" } }");
}

TEST(ContentLog, PayloadForms) {
  // The quotes inside the name check that an optional text is escaped within Some(...), just like
  // a plain one.
  File named{SharedString("p"), SharedString("n \"q\""), FileType::Jpg};
  File unnamed{SharedString("p"), std::nullopt, FileType::Unknown};
  EXPECT_EQ(to_log_string(named), R"(File { path: "p", name: Some("n \"q\""), file_type: Jpg })");
  EXPECT_EQ(to_log_string(unnamed), R"(File { path: "p", name: None, file_type: Unknown })");
  EXPECT_EQ(to_log_string(Part::remote_file(SharedString("https://x"))),
            R"(RemoteFile { remote_file: File { url: "https://x" } })");
  EXPECT_EQ(to_log_string(Part::bytes_file(BytesBody())), "BytesFile { bytes_file: BytesFile { bytes: ... } }");
  // The real line break in the text must come out as a backslash and an n, so the record stays on
  // one line.
  EXPECT_EQ(to_log_string(content_parts({Part::text(SharedString("a\nb")), Part::file(unnamed)})),
            R"(Parts([Text { text: "a\nb" }, File { file: File { path: "p", name: None, file_type: Unknown } }]))");
}

}  // namespace
}  // namespace ai
