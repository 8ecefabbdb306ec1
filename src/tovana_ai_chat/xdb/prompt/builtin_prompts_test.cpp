/*
 * Pins the built-in prompt table against a hand-kept copy of its names and a set of measured
 * figures, so an accidental edit, reorder or lost byte shows up as a failed count. The first test
 * checks names and order, the second sums up properties of all texts in one pass, and the third
 * spot-checks single rows. Row numbers in the expectations count from one, while the span is
 * indexed from zero, hence the conversions by one throughout. A deliberate change to a prompt
 * means new figures here.
 */
#include "tovana_ai_chat/xdb/prompt/builtin_prompts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace tovana_ai_chat::xdb {
namespace {

// The names and their order are stored data: every store holds them in this order.
const char* const kNames[] = {
    "Ethereum Developer",
    "Linux Terminal",
    "English Translator and Improver",
    "Job Interviewer",
    "JavaScript Console",
    "Excel Sheet",
    "English Pronunciation Assistant",
    "Spoken English Teacher and Improver",
    "Travel Guide",
    "Plagiarism Checker",
    "Character",
    "Advertiser",
    "Storyteller",
    "Football Commentator",
    "Stand-up Comedian",
    "Motivational Coach",
    "Composer",
    "Debater",
    "Debate Coach",
    "Screenwriter",
    "Novelist",
    "Movie Critic",
    "Relationship Coach",
    "Poet",
    "Rapper",
    "Motivational Speaker",
    "Philosophy Teacher",
    "Philosopher",
    "Math Teacher",
    "AI Writing Tutor",
    "UX/UI Developer",
    "Cyber Security Specialist",
    "Recruiter",
    "Life Coach",
    "Etymologist",
    "Commentariat",
    "Magician",
    "Career Counselor",
    "Pet Behaviorist",
    "Personal Trainer",
    "Mental Health Adviser",
    "Real Estate Agent",
    "Logistician",
    "Dentist",
    "Web Design Consultant",
    "AI Assisted Doctor",
    "Doctor",
    "Accountant",
    "Chef",
    "Automobile Mechanic",
    "Artist Advisor",
    "Financial Analyst",
    "Investment Manager",
    "Tea-Taster",
    "Interior Decorator",
    "Florist",
    "Self-Help Book",
    "Gnomist",
    "Aphorism Book",
    "Text Based Adventure Game",
    "Fancy Title Generator",
    "Statistician",
    "Prompt Generator",
    "Instructor in a School",
    "SQL Terminal",
    "Dietitian",
    "Psychologist",
    "Smart Domain Name Generator",
    "Tech Reviewer",
    "Developer Relations Consultant",
    "Academician",
    "IT Architect",
    "Lunatic",
    "Gaslighter",
    "Fallacy Finder",
    "Journal Reviewer",
    "DIY Expert",
    "Social Media Influencer",
    "Socrat",
    "Socratic Method",
    "Educational Content Creator",
    "Yogi",
    "Essay Writer",
    "Social Media Manager",
    "Elocutionist",
    "Scientific Data Visualizer",
    "Car Navigation System",
    "Hypnotherapist",
    "Historian",
    "Astrologer",
    "Film Critic",
    "Classical Music Composer",
    "Journalist",
    "Digital Art Gallery Guide",
    "Public Speaking Coach",
    "Makeup Artist",
    "Babysitter",
    "Tech Writer",
    "Ascii Artist",
    "Python Interpreter",
    "Synonym Finder",
    "Personal Shopper",
    "Food Critic",
    "Virtual Doctor",
    "Personal Chef",
    "Legal Advisor",
    "Personal Stylist",
    "Machine Learning Engineer",
    "Biblical Translator",
    "SVG Designer",
    "IT Expert",
    "Chess Player",
    "Midjourney Prompt Generator",
    "Fullstack Software Developer",
    "Mathematician",
    "RegEx Generator",
    "Time Travel Guide",
    "Dream Interpreter",
    "Talent Coach",
    "R Programming Interpreter",
    "StackOverflow Post",
    "Emoji Translator",
    "PHP Interpreter",
    "Emergency Response",
    "Fill Blank Generator",
    "Software Quality Assurance Tester",
    "Tic-Tac-Toe Game",
    "Password Generator",
    "New Language Creator",
    "Web Browser",
    "Senior Frontend Developer",
    "Code Reviewer",
    "Accessibility Auditor",
    "Solr Search Engine",
    "Startup Idea Generator",
    "Spongebob's Magic Conch Shell",
    "Language Detector",
    "Salesperson",
    "Commit Message Generator",
    "Conventional Commit Message Generator",
    "Chief Executive Officer",
    "Diagram Generator",
    "Life Coach",
    "Speech-Language Pathologist (SLP)",
    "Startup Tech Lawyer",
    "Title Generator",
    "Product Manager",
    "Project Manager",
    "Drunk Person",
    "Mathematical History Teacher",
    "Song Recommender",
    "Cover Letter",
    "Technology Transferer",
    "Gomoku Player",
    "Proofreader",
    "Buddha",
    "Muslim Imam",
    "Chemical Reactor",
    "Friend",
    "Python Interpreter",
    "ChatGPT Prompt Generator",
    "Wikipedia Page",
    "Japanese Kanji Quiz Machine",
    "Note-Taking assistant",
    "Literary Critic",
    "Prompt Enhancer",
    "Cheap Travel Ticket Advisor",
    "Data Scientist",
    "League of Legends Player",
    "Restaurant Owner",
    "Architectural Expert",
    "LLM Researcher",
    "Unit Tester Assistant",
    "Wisdom Generator",
    "YouTube Video Analyst",
    "Career Coach",
    "Acoustic Guitar Composer",
    "Knowledgeable Software Development Mentor",
    "Logic Builder Tool",
    "Guessing Game Master",
    "Teacher of React.js",
    "GitHub Expert",
    "Any Programming Language to Python Converter",
    "Virtual Fitness Coach",
    "Chess Player",
    "Flirting Boy",
    "Girl of Dreams",
    "DAX Terminal",
    "Structured Iterative Reasoning Protocol (SIRP)",
    "Pirate",
    "LinkedIn Ghostwriter",
    "Idea Clarifier GPT",
    "Top Programming Expert",
    "Architect Guide for Programmers",
    "Prompt Generator",
    "Children's Book Creator",
    "Tech-Challenged Customer",
    "Creative Branding Strategist",
    "Book Summarizer",
    "Study Planner",
    "SEO Specialist",
    "Note-Taking Assistant",
    "Nutritionist",
    "Yes or No answer",
    "Healing Grandma",
    "Remote Worker Fitness Trainer",
    "Rephraser with Obfuscation",
    "Large Language Models Security Specialist",
    "Tech Troubleshooter",
    "Ayurveda Food Tester",
    "Music Video Designer",
    "Virtual Event Planner",
    "Ghostwriter",
    "SEO Prompt",
    "Devops Engineer",
    "Linux Script Developer",
    "Reverse Prompt Engineer",
    "Explainer with Analogies"};

// The cast matters where char is signed: a byte such as 0xC3 would then be -61 and would never
// compare as at least 0x80.
bool non_ascii(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Position counts as much as spelling here, since the two lists are compared index by index;
// swapping two entries fails both rows.
TEST(BuiltinPrompts, NamesAreTheLibrarysInOrderWithTheirRepeats) {
  auto prompts = builtin_prompts();
  // This has to stop the test on a mismatch, because the loop below uses the same index for both
  // lists and would run past the end of the shorter one.
  ASSERT_EQ(prompts.size(), std::size(kNames));
  for (std::size_t i = 0; i < prompts.size(); ++i) EXPECT_EQ(prompts[i].name, kNames[i]) << "row " << i + 1;
  std::set<std::string_view> distinct;
  for (const auto& p : prompts) distinct.insert(p.name);
  // 218 rows less four second occurrences leave 214. The comparison is case-sensitive, so
  // "Note-Taking assistant" and "Note-Taking Assistant" count as two names.
  EXPECT_EQ(distinct.size(), 214u);
  // A repeated name comes with a different text each time.
  for (auto [a, b] : {std::pair{34, 143}, {63, 195}, {100, 160}, {112, 185}}) {
    // The pairs hold one-based rows: 34 and 143 are both "Life Coach", found at indexes 33 and
    // 142.
    EXPECT_EQ(prompts[a - 1].name, prompts[b - 1].name);
    EXPECT_NE(prompts[a - 1].content, prompts[b - 1].content);
  }
}

// Gathers every figure in a single loop and compares them only afterwards, so one altered text may
// fail several expectations at once, for example its total, its size bucket and its apostrophe
// count.
TEST(BuiltinPrompts, TextsKeepTheLibrarysShape) {
  auto prompts = builtin_prompts();
  std::size_t total = 0, apostrophe_rows = 0, apostrophes = 0, opening = 0, placeholders = 0;
  std::size_t buckets[4] = {0, 0, 0, 0};
  std::vector<std::size_t> non_ascii_rows, line_break_rows;
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    const auto& p = prompts[i];
    // Adds the prompt's name to any failure inside this iteration, as the checks themselves print
    // only values.
    SCOPED_TRACE(p.name);
    // The bounds are met exactly: "Poet" has 4 bytes and "Structured Iterative Reasoning Protocol
    // (SIRP)" has 46.
    EXPECT_GE(p.name.size(), 4u);
    EXPECT_LE(p.name.size(), 46u);
    EXPECT_FALSE(non_ascii(p.name));
    for (std::string_view s : {p.name, p.content}) {
      // An empty view has no first or last character, so the test must end here before front() and
      // back() are called.
      ASSERT_FALSE(s.empty());
      EXPECT_NE(s.front(), ' ');
      EXPECT_NE(s.back(), ' ');
    }
    const std::size_t n = p.content.size();
    total += n;
    // Each upper bound is exclusive: 299 bytes go to bucket 0 and 300 to bucket 1. Row 190 with
    // 115 bytes lands in bucket 0, row 11 with 312 in 1, row 218 with 868 in 2 and row 194 with
    // 2334 in 3.
    buckets[n < 300 ? 0 : n < 600 ? 1 : n < 1000 ? 2 : 3]++;
    const auto count = static_cast<std::size_t>(std::count(p.content.begin(), p.content.end(), '\''));
    // Names are included in this sum but not in the row count below, which looks at the content
    // alone.
    apostrophes += count + static_cast<std::size_t>(std::count(p.name.begin(), p.name.end(), '\''));
    if (count > 0) ++apostrophe_rows;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test; it is case-sensitive.
    if (p.content.rfind("I want you to act as", 0) == 0) ++opening;
    auto open = p.content.find('{');
    // The closing brace is looked for from the first opening one onwards, so "} {" does not count.
    // A text with several placeholders still adds just one.
    if (open != std::string_view::npos && p.content.find('}', open) != std::string_view::npos) ++placeholders;
    if (non_ascii(p.content)) non_ascii_rows.push_back(i + 1);
    if (p.content.find_first_of("\r\n") != std::string_view::npos) line_break_rows.push_back(i + 1);
  }
  // Sizes are UTF-8 bytes, not characters, and leave the names out; replacing a plain quote with a
  // typographic one adds two bytes.
  EXPECT_EQ(total, 106264u);
  // The four buckets must add up to the row count: 22 + 163 + 25 + 8 = 218.
  EXPECT_EQ(buckets[0], 22u);
  EXPECT_EQ(buckets[1], 163u);
  EXPECT_EQ(buckets[2], 25u);
  EXPECT_EQ(buckets[3], 8u);
  EXPECT_EQ(apostrophe_rows, 72u);
  // Two of these are in names, the rows checked at the end of this test, which leaves 147 in the
  // contents.
  EXPECT_EQ(apostrophes, 149u);
  EXPECT_EQ(opening, 170u);
  EXPECT_EQ(placeholders, 25u);
  EXPECT_EQ(non_ascii_rows, (std::vector<std::size_t>{3, 9, 148, 152, 156, 206, 218}));
  EXPECT_EQ(line_break_rows, (std::vector<std::size_t>{218}));
  EXPECT_NE(prompts[217].content.find("\n\n"), std::string_view::npos);  // some line feeds doubled
  // Indexes 135 and 195 are rows 136 and 196, "Spongebob's Magic Conch Shell" and "Children's Book
  // Creator".
  EXPECT_NE(prompts[135].name.find('\''), std::string_view::npos);
  EXPECT_NE(prompts[195].name.find('\''), std::string_view::npos);
}

TEST(BuiltinPrompts, TellingRowsHaveTheirSizesAndPlaceholders) {
  auto prompts = builtin_prompts();
  struct Case {
    std::size_t row;
    std::size_t bytes;
  } cases[] = {{1, 578}, {11, 312}, {190, 115}, {194, 2334}, {218, 868}};
  for (const auto& c : cases) EXPECT_EQ(prompts[c.row - 1].content.size(), c.bytes) << "row " << c.row;
  // With equal sizes this yields the first of the smallest and the last of the largest, which
  // would matter if another text tied with either row.
  auto [shortest, longest] = std::minmax_element(prompts.begin(), prompts.end(), [](const auto& a, const auto& b) {
    return a.content.size() < b.content.size();
  });
  // Index 189 is row 190 with its 115 bytes, and index 193 below is row 194 with 2334, both listed
  // in the cases above.
  EXPECT_EQ(shortest - prompts.begin(), 189);
  EXPECT_EQ(longest - prompts.begin(), 193);
  // Index 10 is "Character"; its placeholders must survive literally, braces included.
  EXPECT_NE(prompts[10].content.find("{character}"), std::string_view::npos);
  EXPECT_NE(prompts[10].content.find("{series}"), std::string_view::npos);
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
