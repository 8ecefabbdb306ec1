// Event tables: what the parser yields, with every option on as rich text asks, for the range
// rules, each extension and texts cut off mid-stream; then the parser's invariants over the
// CommonMark examples, reset and resumption, and the events tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "xcommonmark/event_text.h"
#include "xcommonmark/internal.h"
#include "xcommonmark/parser.h"
#include "xstd/allocation_test_support.h"

namespace xcommonmark {
namespace {

struct EventCase {
  const char* name;
  const char* markdown;
  const char* events;  // one event per line, framed by line breaks
};

std::string event_table(std::string_view markdown, Options options = Options::all()) {
  Parser p(markdown, options);
  std::string out = "\n";
  while (auto e = p.next()) out += event_text(*e) + "\n";
  return out;
}

const EventCase kCommonMarkRanges[] = {
    {"one line without a line break", "hello", R"ev(
Start:Paragraph 0 5
Text 0 5 text="hello"
End:Paragraph 0 5
)ev"},
    {"one line with its line break", "hello\n", R"ev(
Start:Paragraph 0 6
Text 0 5 text="hello"
End:Paragraph 0 6
)ev"},
    {"two lines: a soft break between texts", "a\nb", R"ev(
Start:Paragraph 0 3
Text 0 1 text="a"
SoftBreak 1 2
Text 2 3 text="b"
End:Paragraph 0 3
)ev"},
    {"inline code covers its delimiters", "`code`", R"ev(
Start:Paragraph 0 6
Code 0 6 text="code"
End:Paragraph 0 6
)ev"},
    {"double backticks keep one space of padding out", "`` a`b ``", R"ev(
Start:Paragraph 0 9
Code 0 9 text="a`b"
End:Paragraph 0 9
)ev"},
    {"a rule covers its line break", "***\n", R"ev(
Rule 0 4
)ev"},
    {"hard breaks: spaces and backslash", "a  \nb\\\nc", R"ev(
Start:Paragraph 0 8
Text 0 1 text="a"
HardBreak 1 4
Text 4 5 text="b"
HardBreak 5 7
Text 7 8 text="c"
End:Paragraph 0 8
)ev"},
    {"apostrophe, entity and escape are texts of their own", "don't &amp; \\*", R"ev(
Start:Paragraph 0 14
Text 0 3 text="don"
Text 3 4 text="’"
Text 4 6 text="t "
Text 6 11 text="&"
Text 11 12 text=" "
Text 12 14 text="*"
End:Paragraph 0 14
)ev"},
    {"fenced block with a multi-word info string", "```rust ignore\nfn main() {}\n```\n", R"ev(
Start:CodeBlock 0 31 kind=fenced info="rust ignore"
Text 15 28 text="fn main() {}\n"
End:CodeBlock 0 31 kind=fenced info="rust ignore"
)ev"},
    {"indented block: one text per line", "    a\n\n    b\n", R"ev(
Start:CodeBlock 4 13 kind=indented info=""
Text 4 6 text="a\n"
Text 6 7 text="\n"
Text 11 13 text="b\n"
End:CodeBlock 4 13 kind=indented info=""
)ev"},
    {"HTML block: one event per line", "<div>\n  hi\n</div>\n", R"ev(
Start:HtmlBlock 0 18
Html 0 6 text="<div>\n"
Html 6 11 text="  hi\n"
Html 11 18 text="</div>\n"
End:HtmlBlock 0 18
)ev"},
    {"tight list items end at their text", "- a\n- b\n", R"ev(
Start:List 0 8 start=none
Start:Item 0 4
Text 2 3 text="a"
End:Item 0 4
Start:Item 4 8
Text 6 7 text="b"
End:Item 4 8
End:List 0 8 start=none
)ev"},
    {"loose list items take the blank line after them", "- a\n\n- b\n", R"ev(
Start:List 0 9 start=none
Start:Item 0 5
Start:Paragraph 2 4
Text 2 3 text="a"
End:Paragraph 2 4
End:Item 0 5
Start:Item 5 9
Start:Paragraph 7 9
Text 7 8 text="b"
End:Paragraph 7 9
End:Item 5 9
End:List 0 9 start=none
)ev"},
    {"ordered list keeps its first number", "3. x\n4. y\n", R"ev(
Start:List 0 10 start=3
Start:Item 0 5
Text 3 4 text="x"
End:Item 0 5
Start:Item 5 10
Text 8 9 text="y"
End:Item 5 10
End:List 0 10 start=3
)ev"},
    {"block quote with a lazy line", "> a\nlazy\n", R"ev(
Start:BlockQuote 0 9
Start:Paragraph 2 9
Text 2 3 text="a"
SoftBreak 3 4
Text 4 8 text="lazy"
End:Paragraph 2 9
End:BlockQuote 0 9
)ev"},
    // A paragraph whose lines the quote's markers part: its texts map back through the copy.
    {"block quote paragraph over marked lines", "> a\n> b *c* d\n> e\n", R"ev(
Start:BlockQuote 0 18
Start:Paragraph 2 18
Text 2 3 text="a"
SoftBreak 3 4
Text 6 8 text="b "
Start:Emphasis 8 11
Text 9 10 text="c"
End:Emphasis 8 11
Text 11 13 text=" d"
SoftBreak 13 14
Text 16 17 text="e"
End:Paragraph 2 18
End:BlockQuote 0 18
)ev"},
    {"link and image with destination and title", "[a](/u \"t\") ![i](/p)", R"ev(
Start:Paragraph 0 20
Start:Link 0 11 type=inline dest="/u" title="t"
Text 1 2 text="a"
End:Link 0 11 type=inline dest="/u" title="t"
Text 11 12 text=" "
Start:Image 12 20 type=inline dest="/p" title=""
Text 14 15 text="i"
End:Image 12 20 type=inline dest="/p" title=""
End:Paragraph 0 20
)ev"},
    {"reference link keeps its label", "[x][Ref]\n\n[ref]: /r 'T'\n", R"ev(
Start:Paragraph 0 9
Start:Link 0 8 type=reference dest="/r" title="T"
Text 1 2 text="x"
End:Link 0 8 type=reference dest="/r" title="T"
End:Paragraph 0 9
)ev"},
    {"autolink and e-mail", "<https://a.b/c> <me@x.org>", R"ev(
Start:Paragraph 0 26
Start:Link 0 15 type=autolink dest="https://a.b/c" title=""
Text 1 14 text="https://a.b/c"
End:Link 0 15 type=autolink dest="https://a.b/c" title=""
Text 15 16 text=" "
Start:Link 16 26 type=email dest="mailto:me@x.org" title=""
Text 17 25 text="me@x.org"
End:Link 16 26 type=email dest="mailto:me@x.org" title=""
End:Paragraph 0 26
)ev"},
    {"inline HTML", "a <b>c</b>", R"ev(
Start:Paragraph 0 10
Text 0 2 text="a "
InlineHtml 2 5 text="<b>"
Text 5 6 text="c"
InlineHtml 6 10 text="</b>"
End:Paragraph 0 10
)ev"},
    {"an HTML tag's quoted value after a failed definition title above it", "[a]:+ \"\n-\n<a f=\"\">", R"ev(
Start:Heading 0 10 level=2 id=none classes=[]
Text 0 6 text="[a]:+ "
Text 6 7 text="“"
End:Heading 0 10 level=2 id=none classes=[]
Start:HtmlBlock 10 18
Html 10 18 text="<a f=\"\">"
End:HtmlBlock 10 18
)ev"},
    {"a bracket opened after an image that holds a link is active", "![[]()]()[]()", R"ev(
Start:Paragraph 0 13
Start:Image 0 9 type=inline dest="" title=""
Start:Link 2 6 type=inline dest="" title=""
End:Link 2 6 type=inline dest="" title=""
End:Image 0 9 type=inline dest="" title=""
Start:Link 9 13 type=inline dest="" title=""
End:Link 9 13 type=inline dest="" title=""
End:Paragraph 0 13
)ev"},
};

const EventCase kExtensions[] = {
    {"table with two body rows and alignments", "| a | b |\n|:--|--:|\n| 1 | 2 |\n| 3 | 4 |\n", R"ev(
Start:Table 0 40 align=[left,right]
Start:TableHead 0 10
Start:TableCell 2 3
Text 2 3 text="a"
End:TableCell 2 3
Start:TableCell 6 7
Text 6 7 text="b"
End:TableCell 6 7
End:TableHead 0 10
Start:TableRow 20 30
Start:TableCell 22 23
Text 22 23 text="1"
End:TableCell 22 23
Start:TableCell 26 27
Text 26 27 text="2"
End:TableCell 26 27
End:TableRow 20 30
Start:TableRow 30 40
Start:TableCell 32 33
Text 32 33 text="3"
End:TableCell 32 33
Start:TableCell 36 37
Text 36 37 text="4"
End:TableCell 36 37
End:TableRow 30 40
End:Table 0 40 align=[left,right]
)ev"},
    {"table with one body row, a missing cell", "| a | b |\n|---|---|\n| 1 |\n", R"ev(
Start:Table 0 26 align=[none,none]
Start:TableHead 0 10
Start:TableCell 2 3
Text 2 3 text="a"
End:TableCell 2 3
Start:TableCell 6 7
Text 6 7 text="b"
End:TableCell 6 7
End:TableHead 0 10
Start:TableRow 20 26
Start:TableCell 22 23
Text 22 23 text="1"
End:TableCell 22 23
Start:TableCell 23 23
End:TableCell 23 23
End:TableRow 20 26
End:Table 0 26 align=[none,none]
)ev"},
    {"table cells split at pipes after even backslash runs only",
     "| a\\|b | c\\\\|d | e\\\\\\|f |\n|---|---|---|---|\n\\|x | y\\\\| z\n", R"ev(
Start:Table 0 57 align=[none,none,none,none]
Start:TableHead 0 26
Start:TableCell 2 6
Text 2 3 text="a"
Text 3 5 text="|"
Text 5 6 text="b"
End:TableCell 2 6
Start:TableCell 9 12
Text 9 10 text="c"
Text 10 12 text="\\"
End:TableCell 9 12
Start:TableCell 13 14
Text 13 14 text="d"
End:TableCell 13 14
Start:TableCell 17 23
Text 17 18 text="e"
Text 18 20 text="\\"
Text 20 22 text="|"
Text 22 23 text="f"
End:TableCell 17 23
End:TableHead 0 26
Start:TableRow 44 57
Start:TableCell 44 47
Text 44 46 text="|"
Text 46 47 text="x"
End:TableCell 44 47
Start:TableCell 50 53
Text 50 51 text="y"
Text 51 53 text="\\"
End:TableCell 50 53
Start:TableCell 55 56
Text 55 56 text="z"
End:TableCell 55 56
Start:TableCell 56 56
End:TableCell 56 56
End:TableRow 44 57
End:Table 0 57 align=[none,none,none,none]
)ev"},
    {"table with no body row", "| a |\n|---|\n", R"ev(
Start:Table 0 12 align=[none]
Start:TableHead 0 6
Start:TableCell 2 3
Text 2 3 text="a"
End:TableCell 2 3
End:TableHead 0 6
End:Table 0 12 align=[none]
)ev"},
    {"task list markers", "- [ ] open\n- [x] done\n", R"ev(
Start:List 0 22 start=none
Start:Item 0 11
TaskListMarker 2 5 checked=false
Text 5 10 text=" open"
End:Item 0 11
Start:Item 11 22
TaskListMarker 13 16 checked=true
Text 16 21 text=" done"
End:Item 11 22
End:List 0 22 start=none
)ev"},
    {"footnote reference, defined or not, and a definition where it stands", "a[^1] b[^x]\n\n[^1]: note\n\n    more\n", R"ev(
Start:Paragraph 0 12
Text 0 1 text="a"
FootnoteReference 1 5 label="1"
Text 5 7 text=" b"
FootnoteReference 7 11 label="x"
End:Paragraph 0 12
Start:FootnoteDefinition 13 34 label="1"
Start:Paragraph 19 24
Text 19 23 text="note"
End:Paragraph 19 24
Start:Paragraph 29 34
Text 29 33 text="more"
End:Paragraph 29 34
End:FootnoteDefinition 13 34 label="1"
)ev"},
    {"unreferenced footnote definition is kept", "[^n]: alone\n", R"ev(
Start:FootnoteDefinition 0 12 label="n"
Start:Paragraph 6 12
Text 6 11 text="alone"
End:Paragraph 6 12
End:FootnoteDefinition 0 12 label="n"
)ev"},
    {"smart quotes", "\"a\" 'b' it's", R"ev(
Start:Paragraph 0 12
Text 0 1 text="“"
Text 1 2 text="a"
Text 2 3 text="”"
Text 3 4 text=" "
Text 4 5 text="‘"
Text 5 6 text="b"
Text 6 7 text="’"
Text 7 10 text=" it"
Text 10 11 text="’"
Text 11 12 text="s"
End:Paragraph 0 12
)ev"},
    {"dashes and ellipsis", "a--b---c----d-----e...f", R"ev(
Start:Paragraph 0 23
Text 0 1 text="a"
Text 1 3 text="–"
Text 3 4 text="b"
Text 4 7 text="—"
Text 7 8 text="c"
Text 8 10 text="–"
Text 10 12 text="–"
Text 12 13 text="d"
Text 13 16 text="—"
Text 16 18 text="–"
Text 18 19 text="e"
Text 19 22 text="…"
Text 22 23 text="f"
End:Paragraph 0 23
)ev"},
    {"heading attributes", "# Title {#top .big .red k=v}\n", R"ev(
Start:Heading 0 29 level=1 id="top" classes=["big","red"]
Text 2 7 text="Title"
End:Heading 0 29 level=1 id="top" classes=["big","red"]
)ev"},
    {"setext heading attributes", "Title {.x}\n===\n", R"ev(
Start:Heading 0 15 level=1 id=none classes=["x"]
Text 0 5 text="Title"
End:Heading 0 15 level=1 id=none classes=["x"]
)ev"},
    {"unclosed heading brace stays text", "# Title {#top\n", R"ev(
Start:Heading 0 14 level=1 id=none classes=[]
Text 2 13 text="Title {#top"
End:Heading 0 14 level=1 id=none classes=[]
)ev"},
    {"YAML metadata", "---\ntitle: x\n---\nbody\n", R"ev(
Start:MetadataBlock 0 17 kind=yaml
Text 4 13 text="title: x\n"
End:MetadataBlock 0 17 kind=yaml
Start:Paragraph 17 22
Text 17 21 text="body"
End:Paragraph 17 22
)ev"},
    {"plus metadata", "+++\na = 1\n+++\n", R"ev(
Start:MetadataBlock 0 14 kind=pluses
Text 4 10 text="a = 1\n"
End:MetadataBlock 0 14 kind=pluses
)ev"},
    {"metadata needs a non-blank second line", "---\n\nx\n---\n", R"ev(
Rule 0 4
Start:Heading 5 11 level=2 id=none classes=[]
Text 5 6 text="x"
End:Heading 5 11 level=2 id=none classes=[]
)ev"},
    {"unclosed metadata is markdown", "---\ntitle: x\n", R"ev(
Rule 0 4
Start:Paragraph 4 13
Text 4 12 text="title: x"
End:Paragraph 4 13
)ev"},
    {"inline and display math", "$x^2$ and $$y$$", R"ev(
Start:Paragraph 0 15
InlineMath 0 5 text="x^2"
Text 5 10 text=" and "
DisplayMath 10 15 text="y"
End:Paragraph 0 15
)ev"},
    {"prices are not math", "$5 and $10, $5-$10", R"ev(
Start:Paragraph 0 18
Text 0 18 text="$5 and $10, $5-$10"
End:Paragraph 0 18
)ev"},
    {"math has code span precedence", "$a`b$ `c$d`", R"ev(
Start:Paragraph 0 11
InlineMath 0 5 text="a`b"
Text 5 6 text=" "
Code 6 11 text="c$d"
End:Paragraph 0 11
)ev"},
    {"alert: first line dropped, kind on the quote", "> [!warning]\n> careful\n", R"ev(
Start:BlockQuote 0 23 alert=warning
Start:Paragraph 15 23
Text 15 22 text="careful"
End:Paragraph 15 23
End:BlockQuote 0 23 alert=warning
)ev"},
    {"alert needs the marker alone", "> [!NOTE] text\n", R"ev(
Start:BlockQuote 0 15
Start:Paragraph 2 15
Text 2 14 text="[!NOTE] text"
End:Paragraph 2 15
End:BlockQuote 0 15
)ev"},
    {"definition list, tight", "Term\n: one\n: two\n", R"ev(
Start:DefinitionList 0 17
Start:DefinitionListTitle 0 5
Text 0 4 text="Term"
End:DefinitionListTitle 0 5
Start:DefinitionListDefinition 5 11
Text 7 10 text="one"
End:DefinitionListDefinition 5 11
Start:DefinitionListDefinition 11 17
Text 13 16 text="two"
End:DefinitionListDefinition 11 17
End:DefinitionList 0 17
)ev"},
    {"definition list, loose", "Term\n\n: one\n", R"ev(
Start:DefinitionList 0 12
Start:DefinitionListTitle 0 5
Text 0 4 text="Term"
End:DefinitionListTitle 0 5
Start:DefinitionListDefinition 6 12
Start:Paragraph 8 12
Text 8 11 text="one"
End:Paragraph 8 12
End:DefinitionListDefinition 6 12
End:DefinitionList 0 12
)ev"},
    {"definition continuation lines", "Term\n: one\n  more\n", R"ev(
Start:DefinitionList 0 18
Start:DefinitionListTitle 0 5
Text 0 4 text="Term"
End:DefinitionListTitle 0 5
Start:DefinitionListDefinition 5 18
Text 7 10 text="one"
SoftBreak 10 11
Text 13 17 text="more"
End:DefinitionListDefinition 5 18
End:DefinitionList 0 18
)ev"},
    {"strikethrough with one and two tildes", "~~a~~ ~b~", R"ev(
Start:Paragraph 0 9
Start:Strikethrough 0 5
Text 2 3 text="a"
End:Strikethrough 0 5
Text 5 6 text=" "
Start:Strikethrough 6 9
Text 7 8 text="b"
End:Strikethrough 6 9
End:Paragraph 0 9
)ev"},
    {"three tildes and unequal runs stay text", "x ~~~c~~~ ~~d~", R"ev(
Start:Paragraph 0 14
Text 0 14 text="x ~~~c~~~ ~~d~"
End:Paragraph 0 14
)ev"},
};

const EventCase kCutOffs[] = {
    {"cut off: open fence", "```py\nx = 1\n", R"ev(
Start:CodeBlock 0 12 kind=fenced info="py"
Text 6 12 text="x = 1\n"
End:CodeBlock 0 12 kind=fenced info="py"
)ev"},
    {"cut off: half a table", "| a | b |\n| --", R"ev(
Start:Paragraph 0 14
Text 0 9 text="| a | b |"
SoftBreak 9 10
Text 10 12 text="| "
Text 12 14 text="–"
End:Paragraph 0 14
)ev"},
    {"cut off: open strong", "some **bold", R"ev(
Start:Paragraph 0 11
Text 0 11 text="some **bold"
End:Paragraph 0 11
)ev"},
};
void expect_tables(const EventCase* cases, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    EXPECT_EQ(event_table(cases[i].markdown), cases[i].events) << cases[i].name;
  }
}

TEST(Events, RangesOfCommonMarkConstructs) { expect_tables(kCommonMarkRanges, std::size(kCommonMarkRanges)); }

TEST(Events, Extensions) { expect_tables(kExtensions, std::size(kExtensions)); }

TEST(Events, TextsCutOffMidStream) { expect_tables(kCutOffs, std::size(kCutOffs)); }

// Every name of the entity package reads as its characters (the value written plainly in the
// package; the few written with escapes are left out), and near misses stay text: every shorter
// start of a name that is no name itself, and a few others.
TEST(Events, EveryNamedReferenceReadsAsItsCharacters) {
  std::ifstream in(XCOMMONMARK_ENTITIES_JS);
  ASSERT_TRUE(in) << XCOMMONMARK_ENTITIES_JS;
  auto text_of = [](const std::string& markdown) {
    std::string out;
    Parser p(markdown, Options{});
    while (auto e = p.next()) {
      if (e->kind == EventKind::Text) out += e->text();
    }
    return out;
  };
  std::size_t checked = 0;
  std::set<std::string> names;
  for (std::string line; std::getline(in, line);) {
    // "  name: 'value',"
    const std::size_t colon = line.find(": '");
    if (line.rfind("  ", 0) != 0 || colon == std::string::npos || !line.ends_with("',")) continue;
    const std::string name = line.substr(2, colon - 2);
    const std::string value = line.substr(colon + 3, line.size() - colon - 5);
    names.insert(name);
    if (value.find('\\') != std::string::npos) continue;
    EXPECT_EQ(text_of("&" + name + ";"), value) << name;
    ++checked;
  }
  EXPECT_GT(checked, 2000u);
  for (const std::string& name : names) {
    for (std::size_t k = 1; k < name.size(); ++k) {
      const std::string start = "&" + name.substr(0, k) + ";";
      if (!names.contains(name.substr(0, k))) {
        EXPECT_EQ(text_of(start), start);
      }
    }
  }
  for (const char* miss : {"&Aelig;", "&AEli;", "&AEligx;", "&ampx;", "&AElig", "&;"}) {
    EXPECT_EQ(text_of(miss), miss) << miss;
  }
}

// CommonMark's line ending rule: a code block's lines end in a line feed, whether the source ended
// them with CRLF or a lone CR; the ranges still cover the source's line endings.
const EventCase kCodeLineEndings[] = {
    {"fenced code, CRLF", "```\r\nc\r\nd\r\n```\r\n", R"ev(
Start:CodeBlock 0 14 kind=fenced info=""
Text 5 8 text="c\n"
Text 8 11 text="d\n"
End:CodeBlock 0 14 kind=fenced info=""
)ev"},
    {"fenced code, lone CR", "```\rc\r```\r", R"ev(
Start:CodeBlock 0 9 kind=fenced info=""
Text 4 6 text="c\n"
End:CodeBlock 0 9 kind=fenced info=""
)ev"},
    {"indented code, CRLF, the last line without one", "    a\r\n    b", R"ev(
Start:CodeBlock 4 12 kind=indented info=""
Text 4 7 text="a\n"
Text 11 12 text="b"
End:CodeBlock 4 12 kind=indented info=""
)ev"},
    {"indented code, lone CR", "    a\r    b\r", R"ev(
Start:CodeBlock 4 12 kind=indented info=""
Text 4 6 text="a\n"
Text 10 12 text="b\n"
End:CodeBlock 4 12 kind=indented info=""
)ev"},
};

TEST(Events, CodeLinesEndInALineFeed) { expect_tables(kCodeLineEndings, std::size(kCodeLineEndings)); }

TEST(Events, ExtensionsStayOffUnlessAsked) {
  // With every option off, the extension syntax is ordinary CommonMark.
  EXPECT_EQ(event_table("~~a~~ $x$ [^1] don't", Options{}), R"ev(
Start:Paragraph 0 20
Text 0 20 text="~~a~~ $x$ [^1] don't"
End:Paragraph 0 20
)ev");
  EXPECT_EQ(event_table("> [!NOTE]\n", Options{}), R"ev(
Start:BlockQuote 0 10
Start:Paragraph 2 10
Text 2 9 text="[!NOTE]"
End:Paragraph 2 10
End:BlockQuote 0 10
)ev");
}

TEST(Parser, AParserResetWithOtherOptionsReadsTheTextAsANewOneWould) {
  // One parser kept across texts (as a stream's conversion keeps it): each reset reads with its own
  // options, whichever ones the parse before had. Each step turns one option of the inline bytes on
  // or off, or several together.
  Options strike, math, smart, two;
  strike.strikethrough = true;
  math.math = true;
  smart.smart_punctuation = true;
  two.math = two.strikethrough = true;
  const Options steps[] = {Options::all(), Options{}, strike, Options{}, math, smart, two, Options::all(),
                           strike, Options{}, smart, Options::all(), math, Options{}};
  const std::string_view text = "~~a~~ $x$ don't -- \"q\" [^1]\n";
  // Every one of those options reads the text differently on its own.
  for (const Options& one : {strike, math, smart}) EXPECT_NE(event_table(text, one), event_table(text, Options{}));
  Parser p;
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    p.reset(text, steps[i]);
    std::string out = "\n";
    while (auto e = p.next()) out += event_text(*e) + "\n";
    EXPECT_EQ(out, event_table(text, steps[i])) << "step " << i;
  }
}

TEST(Parser, AParserKeptAcrossTextsReadsEachAsANewOneWould) {
  // The rows a closed table still had to make and the attributes of headings stay with the text
  // that had them: the next text, whose blocks take the same node numbers, reads none of them,
  // also when the walk of the one before stopped early (a conversion that found its point fail).
  const std::vector<std::vector<std::string_view>> sequences = {
      {"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n", "| a | b |\n|---|---|\n"},
      {"| a | b |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n", "plain\n\n| c |\n|---|\n", "| c |\n|---|\n| 9 |\n"},
      {"# Title {#top .wide key=v}\n", "# Title\n", "para\n\n## Next {.x}\n", "## Next\n"},
      {"| a |\n|---|\n| 1 |\n| 2 |\n\n# H {#id}\n", "| a |\n|---|\n\n# H\n"},
  };
  for (const std::size_t read_before : {std::size_t{4}, SIZE_MAX}) {
    for (const auto& texts : sequences) {
      Parser p;
      for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
          p.reset(texts[i - 1], Options::all());
          for (std::size_t k = 0; k < read_before && p.next(); ++k) {
          }
        }
        p.reset(texts[i], Options::all());
        std::string out = "\n";
        while (auto e = p.next()) out += event_text(*e) + "\n";
        EXPECT_EQ(out, event_table(texts[i])) << "after " << (i == 0 ? std::string_view("nothing") : texts[i - 1])
                                              << " read for " << read_before << " events";
      }
    }
  }
}

// What a resume point says of itself: where it is, where a parse from it reads first, its place in
// a paragraph's content and the definitions before it.
struct PointFacts {
  bool present = false;
  std::size_t start = 0, read_from = 0, inline_from = 0, links = 0, footnotes = 0;
  bool between = false;
  bool operator==(const PointFacts&) const = default;
};
PointFacts facts(const ResumePoint& p) {
  if (!p) return {};
  return {true, p.start(), p.read_from(), p.inline_from(), p.links(), p.footnotes(), p.between_top_level_blocks()};
}
std::string describe(const PointFacts& f) {
  if (!f.present) return "none";
  return "start " + std::to_string(f.start) + ", read from " + std::to_string(f.read_from) + ", inline from " +
         (f.inline_from == SIZE_MAX ? std::string("none") : std::to_string(f.inline_from));
}

TEST(Parser, APointTakenOutOfTheParserIsTheOneItReports) {
  // A text streamed in small deltas, each parsed from the deep point the last one left (the
  // definitions before it handed in): the point taken out of the parser says what the parser
  // reported of it, the place inside a paragraph's content it moved on to included, and the
  // parser holds it no more. A point the parser does not move (a line start) is read the same.
  const std::string_view texts[] = {
      "a paragraph whose line runs on and on, word after word, past many deltas of it\n",
      "- an item whose first line runs on and on, word after word\n- and a second one\n",
      "> a quoted line that runs on and on, word after word, past many deltas\n",
      "[r]: /u\n\nfirst line\nsecond line runs on with [r] and *words* as it streams\n",
      "| a | b |\n|---|---|\n| one | two |\n| three | four |\n",
  };
  for (const std::string_view text : texts) {
    for (const std::size_t step : {std::size_t{3}, std::size_t{7}}) {
      Parser p;
      ResumePoint from;
      Definitions before;
      for (std::size_t end = step; end < text.size() + step; end += step) {
        const std::string_view prefix = text.substr(0, std::min(end, text.size()));
        p.set_track_resume(true);
        if (from) {
          p.reset(prefix, Options::all(), from, before);
        } else {
          p.reset(prefix, Options::all());
        }
        while (p.next()) {
        }
        if (p.resume_failed()) {
          // Reached back past the point: read again from the start, as a conversion would.
          p.reset(prefix, Options::all());
          while (p.next()) {
          }
        }
        const std::string where = std::string(text.substr(0, 24)) + "... at " + std::to_string(prefix.size());
        for (const std::uint8_t which : {kResumeDeep, kResumeTop}) {
          const PointFacts reported = facts(p.resume_point(which));
          ResumePoint taken = p.take_resume_point(which);
          EXPECT_EQ(facts(taken), reported)
              << where << " (" << int(which) << "): taken " << describe(facts(taken)) << ", reported " << describe(reported);
          EXPECT_FALSE(p.resume_point(which)) << where;
          if (which == kResumeDeep) from = std::move(taken);
        }
        before = p.definitions();
        Definitions kept;
        kept.links.assign(before.links.begin(), before.links.begin() + std::min(from.links(), before.links.size()));
        kept.footnotes.assign(before.footnotes.begin(),
                              before.footnotes.begin() + std::min(from.footnotes(), before.footnotes.size()));
        before = std::move(kept);
      }
    }
  }
}

TEST(EventText, QuotesEscapesAndControls) {
  std::string out;
  append_quoted(out, std::string_view("a\\b\"c\nd\re\tf\x01g\x7f", 14));
  EXPECT_EQ(out, R"("a\\b\"c\nd\re\tf\x01g\x7F")");
}

// A long table's rows and cells become nodes at once: the parser's largest allocation is about the
// room those nodes take, not a list grown by doubling past them (up to twice, for a 10 MB table a
// hundred megabytes). Watched under the sanitizers only.
TEST(Parser, ALongTablesNodesTakeTheRoomTheyNeed) {
#if defined(__SANITIZE_ADDRESS__)
  for (std::size_t rows : {20'000u, 41'000u}) {
    std::string text = "| a | b | c |\n|---|---|---|\n";
    for (std::size_t r = 0; r < rows; ++r) text += "| " + std::to_string(r) + " | *b* | c |\n";
    std::size_t events = 0;
    const std::size_t biggest = xstd::testing::largest_allocation([&] {
      Parser parser(text, Options::all());
      while (parser.next()) ++events;
    });
    ASSERT_GT(events, rows * 4);
    const std::size_t nodes = (rows + 1) * 4 + 2;  // each row and its three cells, the table, the document
    EXPECT_LE(biggest, nodes * sizeof(detail::Node) * 11 / 10) << rows << " rows";
  }
#else
  GTEST_SKIP() << "allocations are watched under the sanitizers";
#endif
}

// A long table's walk holds the nodes of one row at a time, whatever its length: each row is made
// over the one before once that row's end is out. What the parse holds per row is its line (and
// the line list's room), not a node per row and per cell (96 bytes each). Watched under the
// sanitizers only.
TEST(Parser, ALongTableHoldsTheNodesOfOneRowAtATime) {
#if defined(__SANITIZE_ADDRESS__)
  struct Case {
    const char* head;  // the head row and the delimiter row
    const char* row;   // "#" stands for the row's number
  };
  const Case cases[] = {
      {"| a | b | c |\n|---|---|---|\n", "| # | *b* `c` | d |\n"},
      // Wider than a row has bytes per column: the rows are read for their padding first.
      {"| a | b | c | d | e | f | g | h |\n|-|-|-|-|-|-|-|-|\n", "| # | **b** | c | d |\n"},
  };
  for (const Case& c : cases) {
    for (std::size_t rows : {20'000u, 60'000u}) {
      std::string text = c.head;
      for (std::size_t r = 0; r < rows; ++r) {
        std::string row = c.row;
        row.replace(row.find('#'), 1, std::to_string(r));
        text += row;
      }
      std::size_t row_starts = 0;
      const std::size_t before = __sanitizer_get_current_allocated_bytes();
      const std::size_t peak = xstd::testing::peak_allocated([&] {
        Parser parser(text, Options::all());
        while (auto e = parser.next()) {
          if (e->kind == EventKind::Start && e->tag().kind == TagKind::TableRow) ++row_starts;
        }
      });
      EXPECT_EQ(row_starts, rows) << c.head;
      EXPECT_LE(peak - before, rows * 96) << c.head << rows << " rows";
    }
  }
#else
  GTEST_SKIP() << "allocations are watched under the sanitizers";
#endif
}

}  // namespace
}  // namespace xcommonmark
