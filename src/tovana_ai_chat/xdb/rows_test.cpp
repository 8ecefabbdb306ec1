/*
 * Checks how result rows turn into typed values and records, using rows built in memory, so no
 * database is opened. Each row comes from make_row, with cells made by small helpers that fix the
 * storage class. The tests start with single column reads and their failures, go on to the title
 * shortening, and then run the record builders, where a bad cell may fail the whole record or only
 * leave one field empty. The last test covers the identifier texts that the column lookups depend
 * on.
 */
#include "tovana_ai_chat/xdb/rows.h"

#include <gtest/gtest.h>

namespace tovana_ai_chat::xdb {
namespace {

using ::xdb::Row;
using ::xdb::Value;

// Splits the pairs into the two parallel lists that Row takes: the name at position i belongs to
// the value at position i, so both are filled in the same pass.
Row make_row(std::vector<std::pair<std::string, Value>> cols) {
  auto names = std::make_shared<std::vector<std::string>>();
  std::vector<Value> values;
  for (auto& [n, v] : cols) {
    names->push_back(n);
    values.push_back(std::move(v));
  }
  return Row(names, std::move(values));
}

const Value kNull{};
// The parameter type settles the storage class before Value is built: I(1) holds a 64-bit integer,
// while R(-3) holds a double although the literal is an int.
Value I(std::int64_t v) { return Value{v}; }
Value R(double v) { return Value{v}; }
Value T(std::string v) { return Value{std::move(v)}; }

TEST(RowGet, ReadsEachKindWithItsNullRule) {
  // Both cells are NULL, so the kind alone decides the result: the plain kinds fall back to 0,
  // false or an empty text, the optional ones stay absent.
  Row row = make_row({{"name", kNull}, {"id", kNull}});
  EXPECT_EQ(row_get<kind::Integer>(row, ConversationIden::Id).value(), 0);
  EXPECT_EQ(row_get<kind::OptInteger>(row, ConversationIden::Id).value(), std::nullopt);
  EXPECT_EQ(row_get<kind::Boolean>(row, ConversationIden::Id).value(), false);
  EXPECT_EQ(row_get<kind::OptBoolean>(row, ConversationIden::Id).value(), std::nullopt);
  EXPECT_EQ(row_get<kind::OptReal>(row, ConversationIden::Id).value(), std::nullopt);
  EXPECT_EQ(row_get<kind::Text>(row, ConversationIden::Name).value(), "");
  EXPECT_EQ(row_get<kind::OptText>(row, ConversationIden::Name).value(), std::nullopt);

  Row values = make_row({{"id", I(-3)}, {"is_pinned", I(2)}, {"name", T("n")}, {"temperature", R(0.25)}});
  EXPECT_EQ(row_get<kind::Integer>(values, ConversationIden::Id).value(), -3);
  EXPECT_EQ(row_get<kind::OptBoolean>(values, ConversationIden::IsPinned).value(), true);  // any non-zero
  EXPECT_EQ(row_get<kind::OptText>(values, ConversationIden::Name).value(), "n");
  // The lookup goes by bare column name, so identifiers of two tables can read from one row. 0.25
  // has an exact binary form, which makes the equality check reliable.
  EXPECT_EQ(row_get<kind::OptReal>(values, ThreadIden::Temperature).value(), 0.25);
}

TEST(RowGet, FailsOnMissingColumnsWrongStorageClassesAndBrokenText) {
  // Each cell breaks one rule: the text "7" is not converted to a number, the integer 1 is not
  // widened to a real, and the byte 0xff can't occur in UTF-8.
  Row row = make_row({{"id", T("7")}, {"name", I(1)}, {"content", T("bad \xff")}, {"temperature", I(1)}});
  // The reads return different types, so each is reduced to a failed flag and a message that fit
  // one array. The error is touched only when the read failed.
  auto check = [](auto r) { return std::pair<bool, std::string>(!r, r ? "" : r.error().message); };
  std::pair<bool, std::string> results[] = {
      check(row_get<kind::Integer>(row, ConversationIden::Id)),
      check(row_get<kind::Text>(row, ConversationIden::Name)),
      check(row_get<kind::Text>(row, MessageIden::Content)),
      check(row_get<kind::OptReal>(row, ThreadIden::Temperature)),
      check(row_get<kind::Integer>(row, ConversationIden::ProviderId)),
  };
  // Matched to the results by position, so a new read above needs its fragment at the same index.
  const char* fragments[] = {"holds TEXT where INTEGER", "holds INTEGER where TEXT", "not UTF-8",
                             "holds INTEGER where REAL", "no column \"provider_id\""};
  for (std::size_t i = 0; i < std::size(results); ++i) {
    EXPECT_TRUE(results[i].first) << i;
    EXPECT_NE(results[i].second.find(fragments[i]), std::string::npos) << results[i].second;
  }
  // The same mismatch as the first read above, but here the error is dropped and only an absent
  // value remains.
  EXPECT_EQ(row_try_get<kind::Integer>(row, ConversationIden::Id), std::nullopt);
}

TEST(SingleLineTitle, JoinsLinesAndCutsAtFiftyCharacters) {
  const std::string fifty(50, 'a');
  // One character in two bytes: a cut that counted bytes would keep only 25 of the fifty.
  const std::string e_acute = "\xc3\xa9";
  std::string fifty_accents;
  for (int i = 0; i < 50; ++i) fifty_accents += e_acute;
  // Only the line feed is replaced, so a carriage return stays. With 51 characters the last one
  // gives way to the ellipsis, which is itself three bytes long.
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"first line\nsecond line", "first line second line"},
      {"keeps\r\nthe return", "keeps\r the return"},
      {fifty, fifty},
      {fifty + "b", fifty + "\xe2\x80\xa6"},
      {fifty_accents, fifty_accents},  // 100 bytes, 50 characters: unchanged
      {fifty_accents + "x", fifty_accents + "\xe2\x80\xa6"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(single_line_title(c.in), c.out) << c.in;
}

TEST(ConversationPreviewFromRow, MakesTheNameShortAndKeepsAbsentValuesAbsent) {
  auto p = conversation_preview_from_row(make_row(
      {{"id", I(4)}, {"name", T("a\nb")}, {"provider_id", T("open-ai")}, {"is_pinned", I(1)}, {"is_temporary", kNull}}));
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (ConversationPreviewRecord{4, "a b", "open-ai", true, std::nullopt}));
  // NULL and 0 must stay distinct: is_pinned is absent here, while is_temporary is a definite
  // false.
  auto none = conversation_preview_from_row(
      make_row({{"id", I(5)}, {"name", kNull}, {"provider_id", kNull}, {"is_pinned", kNull}, {"is_temporary", I(0)}}));
  EXPECT_EQ(*none, (ConversationPreviewRecord{5, std::nullopt, std::nullopt, std::nullopt, false}));
  // A row broken by something else fails the read instead of ending the program.
  EXPECT_FALSE(conversation_preview_from_row(
      make_row({{"id", T("x")}, {"name", kNull}, {"provider_id", kNull}, {"is_pinned", kNull}, {"is_temporary", kNull}})));
}

// The text columns are lenient and the id is strict: the integer 5 as content gives an empty text,
// but the text "1" as id fails the whole record.
TEST(PromptFromRow, UnreadableOrNullTextsAreEmpty) {
  EXPECT_EQ(*prompt_from_row(make_row({{"id", I(1)}, {"name", kNull}, {"content", I(5)}})), (PromptRecord{1, "", ""}));
  EXPECT_EQ(*prompt_from_row(make_row({{"id", I(2)}, {"name", T("n")}, {"content", T("c")}})),
            (PromptRecord{2, "n", "c"}));
  EXPECT_FALSE(prompt_from_row(make_row({{"id", T("1")}, {"name", kNull}, {"content", kNull}})));
}

// Only the exact text "Assistant" gives that role; "assistant" and "system" both end as User.
// Quotation marks in the content are kept as part of the text.
TEST(MessageFromRow, RolesContentsAndFlags) {
  struct Case {
    Value role, content, pinned;
    MessageRole want_role;
    std::optional<std::string> want_content;
    std::optional<bool> want_pinned;
  } cases[] = {
      {T("User"), T("\"hello\""), I(1), MessageRole::User, "\"hello\"", true},
      {T("Assistant"), kNull, kNull, MessageRole::Assistant, std::nullopt, std::nullopt},
      {T("assistant"), T("hello"), I(0), MessageRole::User, "hello", false},
      {T("system"), I(3), T("yes"), MessageRole::User, std::nullopt, std::nullopt},  // unreadable: absent
  };
  for (const auto& c : cases) {
    auto m = message_from_row(
        make_row({{"id", I(9)}, {"thread_id", I(2)}, {"role", c.role}, {"content", c.content}, {"is_pinned", c.pinned}}));
    // Leaves the test on a failed read, so the lines below never dereference an error result.
    ASSERT_TRUE(m);
    EXPECT_EQ(m->id, 9);
    EXPECT_EQ(m->thread_id, 2);
    EXPECT_EQ(m->role, c.want_role);
    EXPECT_EQ(m->content, c.want_content);
    EXPECT_EQ(m->is_pinned, c.want_pinned);
  }
}

TEST(ThreadFromRow, ClampsSettingsAndParsesTheReasoningLevel) {
  // Keeps the other columns fixed and varies just the five cells whose values are clamped or
  // parsed.
  auto row = [](Value temperature, Value presence, Value frequency, Value top_p, Value effort) {
    return make_row({{"id", I(1)},
                     {"conversation_id", I(2)},
                     {"provider_id", T("p")},
                     {"model_id", kNull},
                     {"message_context_limit", I(8)},
                     {"system_prompt", T("be brief")},
                     {"reasoning_effort", std::move(effort)},
                     {"output_token_limit", kNull},
                     {"temperature", std::move(temperature)},
                     {"presence_penalty", std::move(presence)},
                     {"frequency_penalty", std::move(frequency)},
                     {"top_p", std::move(top_p)},
                     {"top_k", I(40)}});
  };
  // In the first case 1.7 becomes 1.0, -1.5 becomes -1.0, 2.0 becomes 1.0 and -0.2 becomes 0.0.
  // NULL is not clamped but stays absent, and the unknown level "FOUR" reads as absent without
  // failing the row.
  struct Case {
    Value temperature, presence, frequency, top_p, effort;
    std::optional<double> t, pp, fp, tp;
    std::optional<ai::ReasoningEffort> e;
  } cases[] = {
      {R(1.7), R(-1.5), R(2.0), R(-0.2), T("TWO"), 1.0, -1.0, 1.0, 0.0, ai::ReasoningEffort::TWO},
      {R(0.4), R(-0.5), R(0.3), R(0.9), T("FOUR"), 0.4, -0.5, 0.3, 0.9, std::nullopt},
      {kNull, kNull, kNull, kNull, kNull, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {R(-3), R(0), R(-0.25), R(1.5), T("ONE"), 0.0, 0.0, -0.25, 1.0, ai::ReasoningEffort::ONE},
  };
  for (const auto& c : cases) {
    auto t = thread_from_row(row(c.temperature, c.presence, c.frequency, c.top_p, c.effort));
    ASSERT_TRUE(t) << t.error().message;
    EXPECT_EQ(t->id, 1);
    EXPECT_EQ(t->conversation_id, 2);
    EXPECT_EQ(t->settings.provider_id, "p");
    EXPECT_EQ(t->settings.model_id, std::nullopt);
    EXPECT_EQ(t->settings.message_context_limit, 8);
    EXPECT_EQ(t->settings.top_k, 40);
    EXPECT_EQ(t->settings.system_prompt, "be brief");
    EXPECT_EQ(t->settings.temperature, c.t);
    EXPECT_EQ(t->settings.presence_penalty, c.pp);
    EXPECT_EQ(t->settings.frequency_penalty, c.fp);
    EXPECT_EQ(t->settings.top_p, c.tp);
    EXPECT_EQ(t->settings.reasoning_effort, c.e);
  }
}

TEST(Iden, TextsAndQuotedForms) {
  EXPECT_EQ(iden_text(ConversationIden::Table), "conversations");
  EXPECT_EQ(iden_text(ConversationIden::IsTemporary), "is_temporary");
  EXPECT_EQ(iden_text(ThreadIden::ReasoningEffort), "reasoning_effort");
  EXPECT_EQ(iden_text(ThreadIden::CreatedAt), "created_at");
  EXPECT_EQ(iden_text(MessageIden::ThreadId), "thread_id");
  EXPECT_EQ(iden_text(PromptIden::Content), "content");
  EXPECT_EQ(quoted(ThreadIden::TopP), "\"top_p\"");
  // The prefix shows that write_iden appends to the buffer instead of replacing it, so a caller
  // that wants the bare name has to start from an empty string, as row_get does.
  std::string buffer = "x.";
  write_iden(buffer, MessageIden::IsPinned);
  EXPECT_EQ(buffer, "x.is_pinned");
}

}  // namespace
}  // namespace tovana_ai_chat::xdb
