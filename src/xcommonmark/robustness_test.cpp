// What must hold for any input: ranges inside the text on character boundaries, no empty text,
// starts and ends balanced; the hostile shapes parse (linear time is the benchmark's to show);
// a parser reset over a new text, or resumed at a block boundary with earlier definitions, reads
// as a fresh one; and the events tool.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "xcommonmark/event_text.h"
#include "xcommonmark/hostile.h"
#include "xcommonmark/parser.h"
#include "xcommonmark/scan.h"
#include "xcommonmark/test_examples.h"
#include "xstd/test_temp_dir.h"
#include "xstd/utf8.h"
#include "xstd/work_count.h"

namespace xcommonmark {
namespace {

struct Checked {
  std::string fault;  // empty when every invariant holds
  std::size_t events = 0, depth = 0;
};

Checked check_events(std::string_view text, Options options) {
  // The inner bytes of valid multi-byte sequences: no range may start or end there.
  std::vector<bool> inner(text.size() + 1, false);
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    xstd::Utf8Sequence seq = xstd::read_utf8_sequence(text, i);
    if (seq.fault == xstd::Utf8Fault::None) {
      for (std::size_t k = 1; k < seq.length; ++k) inner[i + k] = true;
      i += seq.length;
    } else {
      ++i;
    }
  }
  Checked c;
  std::vector<TagKind> open;
  Parser p(text, options);
  while (auto e = p.next()) {
    ++c.events;
    auto fail = [&](const char* what) {
      return Checked{std::string(what) + " at event " + std::to_string(c.events) + ": " + event_text(*e)};
    };
    if (e->start > e->end || e->end > text.size()) return fail("range outside the text");
    if (inner[e->start] || inner[e->end]) return fail("range splits a character");
    if (e->kind == EventKind::Text && (e->start == e->end || e->text().empty())) return fail("empty text");
    if (e->kind == EventKind::Start) {
      open.push_back(e->tag().kind);
      c.depth = std::max(c.depth, open.size());
    } else if (e->kind == EventKind::End) {
      if (open.empty() || open.back() != e->tag().kind) return fail("unbalanced end");
      open.pop_back();
    }
  }
  if (!open.empty()) return {"unclosed " + std::string(tag_name(open.back()))};
  return c;
}

TEST(Invariants, HoldOverEveryExampleWithEveryOptionOnAndOff) {
  std::vector<testing::Example> all = testing::commonmark_examples();
  for (const auto& ex : testing::gfm_examples()) all.push_back(ex);
  ASSERT_GT(all.size(), 1300u);
  for (const auto& ex : all) {
    for (Options o : {Options{}, Options::all()}) {
      Checked c = check_events(ex.markdown, o);
      EXPECT_EQ(c.fault, "") << "example " << ex.number << ":\n" << ex.markdown;
    }
  }
}

TEST(Invariants, InvalidUtf8AndNulNeverSplitOrCrash) {
  const std::string inputs[] = {
      std::string("\xff\xfe *a* \xc3", 9),
      std::string("caf\xc3\xa9 *\xe2\x82* `\xf0\x9f\x98` \xe2\x80\x99", 21),
      std::string("a\0b *\0* [\0](\0)\n\n> \0\n", 20),
      std::string("**\xe2\x80\x83**x** \xc2\xa0*a*\xc2\xa0", 19),
      "# \xce\xb1 {#\xce\xb2}\n| \xc3\xa9 |\n|-|\n| \xc3\xa9 |\n",
  };
  for (const std::string& in : inputs) {
    EXPECT_EQ(check_events(in, Options::all()).fault, "") << in;
    EXPECT_EQ(check_events(in, Options{}).fault, "") << in;
  }
  // A NUL reads as U+FFFD, in a text of its own over its one byte.
  Parser p(std::string_view("a\0b", 3), Options{});
  std::vector<std::string> texts;
  while (auto e = p.next()) {
    if (e->kind == EventKind::Text) texts.push_back(event_text(*e));
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Text 0 1 text=\"a\"", "Text 1 2 text=\"\xEF\xBF\xBD\"",
                                              "Text 2 3 text=\"b\""}));
}

TEST(Hostile, EveryShapeParsesBalanced) {
  for (const auto& shape : hostile::shapes()) {
    std::string text = shape.make(1);
    Checked c = check_events(text, Options::all());
    EXPECT_EQ(c.fault, "") << shape.name;
    EXPECT_GT(c.events, 0u) << shape.name;
  }
}

TEST(Hostile, NestingIsKeptNotCut) {
  // Deep structure is read as deep structure: the walk holds no stack that could overflow.
  EXPECT_EQ(check_events(hostile::nested_quotes(1), Options::all()).depth, 50001u);
  EXPECT_EQ(check_events(hostile::list_markers(1), Options::all()).depth, 20000u);
  EXPECT_EQ(check_events(hostile::nested_images(1), Options::all()).depth, 10001u);
  EXPECT_GE(check_events(hostile::nested_emphasis(1), Options::all()).depth, 10001u);
}

// Work counted, not timed: the parser's steps (a Debug build counts them) and its events stay
// within a few per byte of input, at two sizes ten times apart. The smaller size goes first: a
// shape that is quadratic fails there, before the larger takes long.
void expect_linear(const hostile::SizedShape& shape) {
  constexpr std::uint64_t kPerByte = 8;
  for (std::size_t n : {20000u, 200000u}) {
    const std::string text = shape.make(n);
    ASSERT_GE(text.size(), n * 9 / 10) << shape.name;
    xstd::work_count_reset();
    std::uint64_t events = 0;
    Parser p(text, Options::all());
    while (p.next()) ++events;
    ASSERT_LE(xstd::work_count() + events, kPerByte * text.size()) << shape.name << " at " << n << " bytes";
  }
}

TEST(Hostile, WorkGrowsLinearlyWithTheInput) {
  ASSERT_TRUE(xstd::kWorkCounted) << "the test build counts the parser's steps";
  for (const auto& shape : hostile::sized_shapes()) expect_linear(shape);
}

TEST(Hostile, AWideHeadOverShortRowsEndsTheTableAndKeepsTheRestAsText) {
  // 29 cells padded in each row of three bytes: the budget of four a byte of the table holds for
  // 29 rows, then the rest is one paragraph.
  std::string text = hostile::wide_head_short_rows(30, 0) + hostile::repeat("|a\n", 60);
  Parser p(text, Options::all());
  std::size_t rows = 0, paragraphs = 0, text_bytes = 0;
  while (auto e = p.next()) {
    if (e->kind == EventKind::Start && e->tag().kind == TagKind::TableRow) ++rows;
    if (e->kind == EventKind::Start && e->tag().kind == TagKind::Paragraph) ++paragraphs;
    if (e->kind == EventKind::Text) text_bytes += e->text().size();
  }
  EXPECT_EQ(rows, 29u);
  EXPECT_EQ(paragraphs, 1u);
  // Every "a" is still there: the head's 30, and one a row whether table row or paragraph line.
  EXPECT_GE(text_bytes, 30u + 60u);
  // A table of rows that each lack a cell or two stays whole.
  std::string narrow = "| a | b | c |\n|---|---|---|\n" + hostile::repeat("| x |\n", 200);
  Parser q(narrow, Options::all());
  rows = paragraphs = 0;
  while (auto e = q.next()) {
    if (e->kind == EventKind::Start && e->tag().kind == TagKind::TableRow) ++rows;
    if (e->kind == EventKind::Start && e->tag().kind == TagKind::Paragraph) ++paragraphs;
  }
  EXPECT_EQ(rows, 200u);
  EXPECT_EQ(paragraphs, 0u);
}

std::vector<std::string> event_lines(Parser& p) {
  std::vector<std::string> out;
  while (auto e = p.next()) out.push_back(event_text(*e));
  return out;
}

// A tag, autolink or link destination scan that fails says whether the text's end cut it off, so
// that a longer text may still finish it, or a byte already there rules it out.
TEST(Scan, AFailedTagAutolinkOrDestinationTellsWhetherTheTextsEndCutItOff) {
  struct Case {
    const char* text;
    bool cut_off;
  };
  const Case tags[] = {
      {"<span", true},         {"<span class", true},  {"<span class=", true}, {"<span class=\"a", true},
      {"<span class=\"a\"", true}, {"<span/", true},     {"</x", true},          {"<!-", true},
      {"<!-- x", true},        {"<![CD", true},        {"<!x", true},          {"<?php", true},
      {"<", true},             {"<span.", false},      {"<span a b,", false},  {"</x y", false},
      {"<!1", false},          {"<1", false},          {"< a", false},         {"<span/x", false},
  };
  for (const Case& c : tags) {
    detail::ScanMemo memo;
    bool cut_off = false;
    EXPECT_EQ(detail::scan_html_tag(c.text, 0, memo, false, &cut_off), 0u) << c.text;
    EXPECT_EQ(cut_off, c.cut_off) << c.text;
  }
  const Case autolinks[] = {
      {"<http", true},  {"<http://a", true}, {"<a@b", true},   {"<a@b.", true},      {"<a@b-", true},
      {"<a", true},     {"<a b", false},     {"<a@b c", false}, {"<http://a b", false}, {"<a@-b", false},
  };
  for (const Case& c : autolinks) {
    bool email = false, cut_off = false;
    EXPECT_EQ(detail::scan_autolink(c.text, 0, email, &cut_off), 0u) << c.text;
    EXPECT_EQ(cut_off, c.cut_off) << c.text;
  }
  const Case destinations[] = {
      {"<a b", true}, {"b(c", true}, {"b((c)", true}, {"<a\nb>", false}, {"<a<b>", false}, {"b(c d", false},
  };
  for (const Case& c : destinations) {
    std::size_t start = 0, end = 0;
    bool cut_off = false;
    EXPECT_EQ(detail::scan_link_destination(c.text, 0, start, end, &cut_off), 0u) << c.text;
    EXPECT_EQ(cut_off, c.cut_off) << c.text;
  }
}

TEST(Reset, ANewTextReadsAsWithAFreshParser) {
  const std::string first = hostile::chat_text(20000);
  Parser reused(first, Options::all());
  event_lines(reused);
  const std::string texts[] = {"[a]: /x\n\n[a] *b*", "| t |\n|---|\n| c |\n", "> q\n\n- [ ] t\n"};
  for (const std::string& t : texts) {
    reused.reset(t, Options::all());
    Parser fresh(t, Options::all());
    EXPECT_EQ(event_lines(reused), event_lines(fresh)) << t;
  }
  // A scan that failed on a shorter text (an HTML tag cut off, a title never closed) says nothing
  // of the text that grows from it.
  for (std::string_view grown : {"<a href=\"/x\">\n", "[a]: /u \"t\"\n\n[a]\n", "x <!-- c -->\n"}) {
    for (std::size_t k = 1; k <= grown.size(); ++k) {
      reused.reset(grown.substr(0, k), Options::all());
      Parser fresh(grown.substr(0, k), Options::all());
      EXPECT_EQ(event_lines(reused), event_lines(fresh)) << grown.substr(0, k);
    }
  }
  // Definitions of the previous text do not leak into the next.
  reused.reset("[a]", Options::all());
  EXPECT_EQ(event_lines(reused), (std::vector<std::string>{"Start:Paragraph 0 3", "Text 0 3 text=\"[a]\"",
                                                            "End:Paragraph 0 3"}));
}

TEST(Reset, ResumesAtABlockBoundaryWithTheDefinitionsBefore) {
  const std::string text =
      "[r]: /u \"T\"\n\nfirst [r][^n]\n\n[^n]: note\n\nsecond [r] and [R]\n\n- third [r]\n";
  Parser whole(text, Options::all());
  std::vector<std::string> all = event_lines(whole);
  Definitions defs = whole.definitions();
  ASSERT_EQ(defs.links.size(), 1u);
  EXPECT_EQ(defs.links[0].label, "r");
  EXPECT_EQ(defs.links[0].destination, "/u");
  EXPECT_EQ(defs.links[0].title, "T");
  EXPECT_EQ(defs.footnotes, std::vector<std::string>{"n"});

  std::size_t at = text.find("second");
  Parser tail;
  tail.reset(text, Options::all(), at, defs);
  std::vector<std::string> resumed = event_lines(tail);
  // The events of the whole text from that block on, with the same (absolute) ranges.
  auto first = std::find(all.begin(), all.end(), "Start:Paragraph " + std::to_string(at) + " " +
                                                     std::to_string(text.find("- third") - 1));
  ASSERT_NE(first, all.end());
  EXPECT_EQ(resumed, std::vector<std::string>(first, all.end()));
  EXPECT_EQ(tail.definitions().links.size(), 1u);

  // Without the definitions the references stay text.
  tail.reset(text, Options::all(), at, Definitions{});
  std::vector<std::string> bare = event_lines(tail);
  EXPECT_EQ(std::count_if(bare.begin(), bare.end(), [](const std::string& l) { return l.starts_with("Start:Link"); }),
            0);
}

// The destinations the link references of a parse found, in order.
std::vector<std::string> link_destinations(Parser& p) {
  std::vector<std::string> out;
  while (auto e = p.next()) {
    if (e->kind == EventKind::Start && e->tag().kind == TagKind::Link) out.emplace_back(e->tag().destination);
  }
  return out;
}

// A log that a stream's parses share, of which each takes the first entries: the entries past
// those the last parse was handed may be dropped and others appended, and each parse reads what
// its counts say, whatever the one before it kept.
TEST(Reset, DefinitionsHandedInAsTheFirstEntriesOfALogThatGrows) {
  using Dests = std::vector<std::string>;
  const std::string text = "[a] [b] [c] [x] [q]\n";
  Definitions log;
  log.links = {{"a", "/a", ""}, {"b", "/b", ""}};
  Parser p;
  p.reset(text, Options::all(), 0, log, 1, 0);
  EXPECT_EQ(link_destinations(p), (Dests{"/a"}));
  log.links.push_back({"c", "/c", ""});
  p.reset(text, Options::all(), 0, log, 3, 0);
  EXPECT_EQ(link_destinations(p), (Dests{"/a", "/b", "/c"}));
  EXPECT_FALSE(p.added_definitions());
  p.reset(text, Options::all(), 0, log, 1, 0);
  EXPECT_EQ(link_destinations(p), (Dests{"/a"}));
  // Past the one entry the last parse had: replaced.
  log.links.resize(1);
  log.links.push_back({"x", "/x", ""});
  log.footnotes = {"n"};
  p.reset(text, Options::all(), 0, log, 2, 1);
  EXPECT_EQ(link_destinations(p), (Dests{"/a", "/x"}));
  EXPECT_EQ(p.definitions().footnotes, std::vector<std::string>{"n"});
  // The text's own definitions come after those handed in, and only they are the added ones.
  const std::string defining = text + "\n[q]: /q\n[a]: /not-a\n";
  p.reset(defining, Options::all(), 0, log, 2, 1);
  EXPECT_EQ(link_destinations(p), (Dests{"/a", "/x", "/q"}));
  Definitions added;
  p.definitions_added(added);
  ASSERT_EQ(added.links.size(), 1u);
  EXPECT_EQ(added.links[0].label, "q");
  EXPECT_TRUE(added.footnotes.empty());
  // Another log, and definitions handed in otherwise: each read from its start.
  Definitions other;
  other.links = {{"q", "/other-q", ""}};
  p.reset(text, Options::all(), 0, other, 1, 0);
  EXPECT_EQ(link_destinations(p), (Dests{"/other-q"}));
  p.reset(text, Options::all(), 0, log);
  EXPECT_EQ(link_destinations(p), (Dests{"/a", "/x"}));
  p.reset(text, Options::all(), 0, log, 2, 1);
  EXPECT_EQ(link_destinations(p), (Dests{"/a", "/x"}));
  p.reset(text, Options::all());
  EXPECT_EQ(link_destinations(p), Dests{});
}

// One parser reset again and again, as a stream's deltas reset it, with the definitions before
// each text the same as the last time or not: each text reads as with a fresh parser, the last
// text's own definitions gone and changed ones read anew.
TEST(Reset, CarriedDefinitionsHandedInAgainReadAsWithAFreshParser) {
  auto defs = [](std::vector<Definitions::Link> links, std::vector<std::string> footnotes = {}) {
    Definitions d;
    d.links = std::move(links);
    d.footnotes = std::move(footnotes);
    return d;
  };
  struct Step {
    const char* text;
    std::optional<Definitions> before;  // none: a reset without definitions
  };
  const Step steps[] = {
      {"[x]: /own\n[^f]: n\n\n[a] [x] [^f]\n", defs({{"a", "/one", ""}})},
      {"[a] [x] [^f]\n", defs({{"a", "/one", ""}})},        // what the text before defined is gone
      {"[a] [x] [^f]\n", defs({{"a", "/two", ""}})},        // a destination changed
      {"[a] [x] [^f]\n", defs({{"a", "/two", "T"}})},       // a title changed
      {"[a] [b] [^f]\n", defs({{"a", "/two", "T"}, {"b", "/b", ""}})},  // one more
      {"[a] [b] [^f]\n", defs({{"a", "/two", "T"}})},       // one fewer
      {"[a] [b] [^f]\n", defs({{"a", "/two", "T"}}, {"f"})},  // a footnote
      {"[a] [^f]\n", std::nullopt},
      {"[a] [^f]\n", defs({{"a", "/two", "T"}}, {"f"})},
      {"[a]: /mine\n\n[a] [^f]\n", defs({})},
      {"[a] [^f]\n", defs({})},
  };
  Parser reused;
  for (const Step& s : steps) {
    Parser fresh;
    if (s.before) {
      reused.reset(s.text, Options::all(), 0, *s.before);
      fresh.reset(s.text, Options::all(), 0, *s.before);
    } else {
      reused.reset(s.text, Options::all());
      fresh.reset(s.text, Options::all());
    }
    EXPECT_EQ(event_lines(reused), event_lines(fresh)) << s.text;
    const Definitions got = reused.definitions(), want = fresh.definitions();
    ASSERT_EQ(got.links.size(), want.links.size()) << s.text;
    for (std::size_t i = 0; i < want.links.size(); ++i) {
      EXPECT_EQ(got.links[i].label, want.links[i].label) << s.text;
      EXPECT_EQ(got.links[i].destination, want.links[i].destination) << s.text;
    }
    EXPECT_EQ(got.footnotes, want.footnotes) << s.text;
    EXPECT_EQ(reused.added_definitions(), fresh.added_definitions()) << s.text;
  }
}

TEST(Reset, DefinitionsAfterTheCarriedOnesAreAddedAndTheFirstWins) {
  Definitions before;
  before.links.push_back({"a", "/first", ""});
  Parser p;
  p.reset("[a]: /second\n[b]: /b\n\n[a] [b]", Options{}, 0, before);
  std::vector<std::string> lines = event_lines(p);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Start:Link 22 25 type=shortcut dest=\"/first\" title=\"\""),
            lines.end());
  Definitions after = p.definitions();
  ASSERT_EQ(after.links.size(), 2u);
  EXPECT_EQ(after.links[0].destination, "/first");
  EXPECT_EQ(after.links[1].label, "b");

  // Refilled, a list that held more and longer entries ends as a new one; and one that held fewer.
  Definitions refilled;
  refilled.links.assign(3, {"a long label, longer than any here", "/a/long/destination", "a title"});
  refilled.footnotes.assign(2, "a long footnote label, longer than any here");
  for (std::string_view t : {"[a] [b]", "[^x]: n\n\n[c]: /c \"C\"\n\n[^y]: m\n"}) {
    p.reset(t, Options::all(), 0, before);
    event_lines(p);
    p.definitions(refilled);
    const Definitions fresh = p.definitions();
    ASSERT_EQ(refilled.links.size(), fresh.links.size()) << t;
    for (std::size_t i = 0; i < fresh.links.size(); ++i) {
      EXPECT_EQ(refilled.links[i].label, fresh.links[i].label) << t;
      EXPECT_EQ(refilled.links[i].destination, fresh.links[i].destination) << t;
      EXPECT_EQ(refilled.links[i].title, fresh.links[i].title) << t;
    }
    EXPECT_EQ(refilled.footnotes, fresh.footnotes) << t;
  }
  EXPECT_EQ(refilled.links.size(), 2u);
  EXPECT_EQ(refilled.links[1].title, "C");
  EXPECT_EQ(refilled.footnotes, (std::vector<std::string>{"x", "y"}));
}

struct ToolRun {
  int exit_code;
  std::string out;
};

ToolRun run_tool(const std::string& args) {
  std::string command = std::string(XCOMMONMARK_EVENTS_TOOL) + " " + args + " 2>/dev/null";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  int status = ::pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(EventsTool, PrintsOneEventPerLineWithEveryOptionOn) {
  xstd::testing::TempDir dir("xcommonmark");
  std::string path = (dir.path() / "in.md").string();
  std::ofstream(path) << "# T {#t}\n\n- [x] **b** `c`\n";
  ToolRun r = run_tool(path);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.out, R"(Start:Heading 0 9 level=1 id="t" classes=[]
Text 2 3 text="T"
End:Heading 0 9 level=1 id="t" classes=[]
Start:List 10 26 start=none
Start:Item 10 26
TaskListMarker 12 15 checked=true
Text 15 16 text=" "
Start:Strong 16 21
Text 18 19 text="b"
End:Strong 16 21
Text 21 22 text=" "
Code 22 25 text="c"
End:Item 10 26
End:List 10 26 start=none
)");
}

TEST(EventsTool, ExitsTwoOnAUsageOrReadError) {
  EXPECT_EQ(run_tool("").exit_code, 2);
  EXPECT_EQ(run_tool("a b").exit_code, 2);
  xstd::testing::TempDir dir("xcommonmark");
  EXPECT_EQ(run_tool((dir.path() / "missing.md").string()).exit_code, 2);
  EXPECT_EQ(run_tool(dir.path().string()).exit_code, 2);  // a folder cannot be read as a file
}

}  // namespace
}  // namespace xcommonmark
