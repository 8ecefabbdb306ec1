#pragma once
// The application's own selects of the thread settings: the reasoning effort and the message
// context limit. Each opening fills a new popup; the chosen value reaches the owner through the
// callback given here, which the row's click runs.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "ai/api/reasoning_effort.h"
#include "tovana_ui/components/select.h"

namespace tovana_ui {

inline constexpr std::string_view kReasoningEffortSelectTrigger = "ReasoningEffortSelectTrigger";
inline constexpr std::string_view kMessageContextSelectTrigger = "MessageContextSelectTrigger";

// "NoReasoning" ("No reasoning") first, then "ONE", "TWO", "THREE" with their labels; the thread's
// effort chosen (0 without one).
void fill_reasoning_effort_select(
    KitSelectContent& select, std::optional<ai::ReasoningEffort> current,
    std::function<void(std::optional<ai::ReasoningEffort>, zazi::Window&, zazi::App&)> on_choose);
zazi::Entity<KitSelectContent> reasoning_effort_select_content(
    zazi::App& app, std::optional<ai::ReasoningEffort> current,
    std::function<void(std::optional<ai::ReasoningEffort>, zazi::Window&, zazi::App&)> on_choose);

// "No messages" for 0, "Last 1 message", "Last n messages".
std::string message_context_label(std::int64_t n);
// "AllPreviousMessages" ("All previous messages") first, then the limits 0 to 10: 12 rows; the
// thread's limit chosen (its row is the limit plus 1).
void fill_message_context_select(KitSelectContent& select, std::optional<std::int64_t> current,
                                 std::function<void(std::optional<std::int64_t>, zazi::Window&, zazi::App&)> on_choose);
zazi::Entity<KitSelectContent> message_context_select_content(
    zazi::App& app, std::optional<std::int64_t> current,
    std::function<void(std::optional<std::int64_t>, zazi::Window&, zazi::App&)> on_choose);

// A row labelled `label` whose click runs `on_choose(value, …)`.
template <class V>
SelectItem select_value_item(zazi::ElementId id, xstd::SharedString label, V value,
                             const std::function<void(V, zazi::Window&, zazi::App&)>& on_choose) {
  SelectItem item = select_item_label(select_item_with_id(std::move(id)), std::move(label));
  return select_item_on_click(std::move(item), [on_choose, value](zazi::Window& w, zazi::App& a) { on_choose(value, w, a); });
}

// A new kit select popup, filled in one update of it.
template <class F>
zazi::Entity<KitSelectContent> new_filled_select(zazi::App& app, F fill) {
  zazi::Entity<KitSelectContent> select = kit_select_content_new<SelectItem>(app);
  app.update_entity(select, [&](KitSelectContent& s, zazi::Context<KitSelectContent>&) { fill(s); });
  return select;
}

}  // namespace tovana_ui
