/*
 * Turns loosely typed store rows into typed records. Column access finds a value by name, compares
 * its storage class with the wanted kind, and gives either the value or an error that names the
 * column. The record decoders read column by column and stop at the first error, except where a
 * field has a fallback, as the prompt texts and a message's content and pin flag do. Title
 * shortening and range limits are applied here too, so callers receive values ready for use.
 */
#include "tovana_ai_chat/xdb/rows.h"

#include <algorithm>

#include "tovana_ai_chat/xdb/query.h"
#include "xdb/init.h"
#include "xstd/str.h"

namespace tovana_ai_chat::xdb {

namespace {

// The array is indexed by the variant's position, so its order must match the alternatives of
// ::xdb::Value; a new alternative needs a name here as well.
std::string_view class_name(const ::xdb::Value& v) {
  static constexpr std::string_view kNames[] = {"NULL", "INTEGER", "REAL", "TEXT", "BLOB"};
  return kNames[v.index()];
}

// A text in the id column, for instance, reads: column "id" holds TEXT where INTEGER is expected.
tl::unexpected<::xdb::Error> mismatch(std::string_view name, const ::xdb::Value& v, std::string_view wanted) {
  return tl::unexpected(
      ::xdb::Error{xstd::str("column \"", name, "\" holds ", class_name(v), " where ", wanted, " is expected"), 0});
}

// Absent stays absent, while an empty text stays present.
std::optional<xstd::SharedString> shared_text(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return xstd::SharedString(std::move(*text));
}

}  // namespace

// The kind picks its branch at compile time, which lets each branch return its own type. NULL is
// handled before the storage class is checked, so it is never a mismatch.
template <class Kind>
tl::expected<typename Kind::type, ::xdb::Error> row_get_named(const ::xdb::Row& row, std::string_view name) {
  const ::xdb::Value* v = row.find(name);
  // A column the query did not select is an error even for the optional kinds; only a NULL in an
  // existing column counts as absent.
  if (v == nullptr) return tl::unexpected(::xdb::Error{xstd::str("the row has no column \"", name, "\""), 0});
  const bool null = ::xdb::is_null(*v);
  if constexpr (std::is_same_v<Kind, kind::Integer> || std::is_same_v<Kind, kind::OptInteger> ||
                std::is_same_v<Kind, kind::Boolean> || std::is_same_v<Kind, kind::OptBoolean>) {
    constexpr bool is_bool = std::is_same_v<Kind, kind::Boolean> || std::is_same_v<Kind, kind::OptBoolean>;
    constexpr bool optional = std::is_same_v<Kind, kind::OptInteger> || std::is_same_v<Kind, kind::OptBoolean>;
    // For NULL, the optional kinds give an empty optional, Boolean gives false and Integer gives
    // 0, so a caller that must tell NULL from 0 needs the optional kind.
    if (null) {
      if constexpr (optional) {
        return typename Kind::type{};
      } else if constexpr (is_bool) {
        return false;
      } else {
        return std::int64_t{0};
      }
    }
    const auto* i = std::get_if<std::int64_t>(v);
    if (i == nullptr) return mismatch(name, *v, "INTEGER");
    // Any non-zero integer is true, so 2 reads as true.
    if constexpr (is_bool) {
      return typename Kind::type{*i != 0};
    } else {
      return typename Kind::type{*i};
    }
  } else if constexpr (std::is_same_v<Kind, kind::OptReal>) {
    if (null) return std::optional<double>{};
    // No conversion takes place: a value held as the integer 1 instead of 1.0 is a mismatch.
    const auto* d = std::get_if<double>(v);
    if (d == nullptr) return mismatch(name, *v, "REAL");
    return std::optional<double>{*d};
  } else {
    // This branch takes whatever is left, so the assertion stops a newly added kind from being
    // silently read as text.
    static_assert(std::is_same_v<Kind, kind::Text> || std::is_same_v<Kind, kind::OptText>);
    if (null) {
      if constexpr (std::is_same_v<Kind, kind::Text>) {
        return std::string();
      } else {
        return std::optional<std::string>{};
      }
    }
    const auto* s = std::get_if<std::string>(v);
    if (s == nullptr) return mismatch(name, *v, "TEXT");
    // The bytes are checked before they leave as a string, so text obtained here is valid UTF-8.
    if (!::xdb::is_utf8(*s)) {
      return tl::unexpected(::xdb::Error{xstd::str("column \"", name, "\" holds text that is not UTF-8"), 0});
    }
    return typename Kind::type{*s};
  }
}

// The template's body is in this source file, so other files can link only to the kinds
// instantiated here; a new kind needs its own line.
template tl::expected<std::int64_t, ::xdb::Error> row_get_named<kind::Integer>(const ::xdb::Row&, std::string_view);
template tl::expected<std::optional<std::int64_t>, ::xdb::Error> row_get_named<kind::OptInteger>(const ::xdb::Row&,
                                                                                                  std::string_view);
template tl::expected<std::optional<double>, ::xdb::Error> row_get_named<kind::OptReal>(const ::xdb::Row&,
                                                                                         std::string_view);
template tl::expected<std::string, ::xdb::Error> row_get_named<kind::Text>(const ::xdb::Row&, std::string_view);
template tl::expected<std::optional<std::string>, ::xdb::Error> row_get_named<kind::OptText>(const ::xdb::Row&,
                                                                                              std::string_view);
template tl::expected<bool, ::xdb::Error> row_get_named<kind::Boolean>(const ::xdb::Row&, std::string_view);
template tl::expected<std::optional<bool>, ::xdb::Error> row_get_named<kind::OptBoolean>(const ::xdb::Row&,
                                                                                          std::string_view);

// Keeps at most 50 code points and marks a cut with an ellipsis, giving 51 at most. A text of
// exactly 50 is returned whole.
std::string single_line_title(std::string_view text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\n', ' ');
  std::size_t scalars = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Counts only bytes that begin a code point. In "é", 0xC3 masks to 0xC0 and counts, while 0xA9
    // masks to 0x80 and is skipped.
    if ((static_cast<unsigned char>(out[i]) & 0xC0) != 0x80) {
      // Reached at the first byte of the 51st code point, so cutting at i never splits a
      // multi-byte character.
      if (scalars == 50) {
        out.resize(i);
        out.append("\xE2\x80\xA6");  // …
        return out;
      }
      ++scalars;
    }
  }
  return out;
}

// Declares var, or returns the error from the enclosing function. It expands to several statements
// and a helper named var_r, so it belongs in a plain block, not under an if without braces.
#define XDB_TRY(var, expr)                          \
  auto var##_r = (expr);                            \
  if (!var##_r) return tl::unexpected(var##_r.error()); \
  auto var = std::move(*var##_r)

tl::expected<ConversationPreviewRecord, ::xdb::Error> conversation_preview_from_row(const ::xdb::Row& row) {
  using I = ConversationIden;
  XDB_TRY(id, row_get<kind::Integer>(row, I::Id));
  XDB_TRY(name, row_get<kind::OptText>(row, I::Name));
  XDB_TRY(provider_id, row_get<kind::OptText>(row, I::ProviderId));
  XDB_TRY(is_pinned, row_get<kind::OptBoolean>(row, I::IsPinned));
  XDB_TRY(is_temporary, row_get<kind::OptBoolean>(row, I::IsTemporary));
  // Only the record gets the shortened title; the stored name is untouched.
  if (name) name = single_line_title(*name);
  return ConversationPreviewRecord{id, std::move(name), std::move(provider_id), is_pinned, is_temporary};
}

// Only the id is required. Falling back to empty text keeps one bad prompt from failing the whole
// list, as decode_rows gives up at the first error.
tl::expected<PromptRecord, ::xdb::Error> prompt_from_row(const ::xdb::Row& row) {
  using I = PromptIden;
  XDB_TRY(id, row_get<kind::Integer>(row, I::Id));
  return PromptRecord{id, row_try_get<kind::Text>(row, I::Name).value_or(std::string()),
                      row_try_get<kind::Text>(row, I::Content).value_or(std::string())};
}

// Ids and role must be readable, while the content and the pin flag may be lost without losing the
// message.
tl::expected<MessageRecord, ::xdb::Error> message_from_row(const ::xdb::Row& row) {
  using I = MessageIden;
  XDB_TRY(id, row_get<kind::Integer>(row, I::Id));
  XDB_TRY(thread_id, row_get<kind::Integer>(row, I::ThreadId));
  XDB_TRY(role, row_get<kind::Text>(row, I::Role));
  MessageRecord m;
  m.id = id;
  m.thread_id = thread_id;
  m.role = parse_message_role(role);
  // NULL and unreadable values alike give no content and no flag.
  m.content = row_try_get<kind::OptText>(row, I::Content).value_or(std::nullopt);
  m.is_pinned = row_try_get<kind::OptBoolean>(row, I::IsPinned).value_or(std::nullopt);
  return m;
}

tl::expected<ThreadRecord, ::xdb::Error> thread_from_row(const ::xdb::Row& row) {
  using I = ThreadIden;
  // Leaves an absent setting absent instead of giving it a bound; with 0 and 1, a stored 1.7
  // becomes 1.0 and -0.5 becomes 0.0.
  auto clamp = [](std::optional<double> v, double lo, double hi) -> std::optional<double> {
    if (!v) return v;
    return std::min(std::max(*v, lo), hi);
  };
  XDB_TRY(id, row_get<kind::Integer>(row, I::Id));
  XDB_TRY(conversation_id, row_get<kind::Integer>(row, I::ConversationId));
  XDB_TRY(provider_id, row_get<kind::OptText>(row, I::ProviderId));
  XDB_TRY(model_id, row_get<kind::OptText>(row, I::ModelId));
  XDB_TRY(message_context_limit, row_get<kind::OptInteger>(row, I::MessageContextLimit));
  XDB_TRY(output_token_limit, row_get<kind::OptInteger>(row, I::OutputTokenLimit));
  XDB_TRY(temperature, row_get<kind::OptReal>(row, I::Temperature));
  XDB_TRY(presence_penalty, row_get<kind::OptReal>(row, I::PresencePenalty));
  XDB_TRY(frequency_penalty, row_get<kind::OptReal>(row, I::FrequencyPenalty));
  XDB_TRY(top_p, row_get<kind::OptReal>(row, I::TopP));
  XDB_TRY(top_k, row_get<kind::OptInteger>(row, I::TopK));
  XDB_TRY(system_prompt, row_get<kind::OptText>(row, I::SystemPrompt));
  XDB_TRY(reasoning_effort, row_get<kind::OptText>(row, I::ReasoningEffort));
  ThreadRecord t;
  t.id = id;
  t.conversation_id = conversation_id;
  ThreadSettings& s = t.settings;
  s.provider_id = shared_text(std::move(provider_id));
  s.model_id = shared_text(std::move(model_id));
  s.system_prompt = shared_text(std::move(system_prompt));
  // Text that names no known level leaves the setting absent, whereas a column value that is not
  // text has already failed the thread above.
  s.reasoning_effort = reasoning_effort ? reasoning_effort_from_text(*reasoning_effort) : std::nullopt;
  s.message_context_limit = message_context_limit;
  s.output_token_limit = output_token_limit;
  s.top_k = top_k;
  s.temperature = clamp(temperature, 0.0, 1.0);
  s.top_p = clamp(top_p, 0.0, 1.0);
  // The settings and the requests use -1..1 for the penalties; a narrower clamp would silently lose
  // a saved negative value at the next start.
  s.presence_penalty = clamp(presence_penalty, -1.0, 1.0);
  // With these bounds -0.4 is kept and -1.5 becomes -1.0.
  s.frequency_penalty = clamp(frequency_penalty, -1.0, 1.0);
  return t;
}

}  // namespace tovana_ai_chat::xdb
