/*
 * Fills the two thread-setting popups row by row. In both, row 0 stands for an absent value and
 * the concrete values follow in ascending position, so the chosen row's index is computed from the
 * value instead of being searched for. The index and the order of the pushes must therefore change
 * together. The popup functions create the entity first and run the fill inside one update of it.
 */
#include "tovana_ui/components/select_builders.h"

namespace tovana_ui {

void fill_reasoning_effort_select(
    KitSelectContent& select, std::optional<ai::ReasoningEffort> current,
    std::function<void(std::optional<ai::ReasoningEffort>, zazi::Window&, zazi::App&)> on_choose) {
  using Effort = std::optional<ai::ReasoningEffort>;
  // An effort whose enum value is 1 selects row 2, because "No reasoning" takes row 0. This holds
  // as long as reasoning_efforts() lists the efforts in the order of their values, starting from
  // 0.
  select_content_set_kit_look(select, current ? static_cast<std::size_t>(*current) + 1 : 0);
  // Each row keeps its own copy of on_choose, so the callback is passed on here without being
  // moved; the rows after this one still need it.
  select_content_push_item(select, select_value_item<Effort>(zazi::ElementId("NoReasoning"), "No reasoning",
                                                             std::nullopt, on_choose));
  for (ai::ReasoningEffort effort : ai::reasoning_efforts()) {
    select_content_push_item(
        select, select_value_item<Effort>(zazi::ElementId(xstd::SharedString::from_static(ai::reasoning_effort_as_str(effort))),
                                          xstd::SharedString::from_static(ai::reasoning_effort_name(effort)), effort,
                                          on_choose));
  }
}

zazi::Entity<KitSelectContent> reasoning_effort_select_content(
    zazi::App& app, std::optional<ai::ReasoningEffort> current,
    std::function<void(std::optional<ai::ReasoningEffort>, zazi::Window&, zazi::App&)> on_choose) {
  // The lambda refers to this call's parameters and moves on_choose out, so the fill has to run
  // once and before the function returns.
  return new_filled_select(app, [&](KitSelectContent& s) { fill_reasoning_effort_select(s, current, std::move(on_choose)); });
}

std::string message_context_label(std::int64_t n) {
  if (n == 0) return "No messages";
  return "Last " + std::to_string(n) + (n == 1 ? " message" : " messages");
}

void fill_message_context_select(KitSelectContent& select, std::optional<std::int64_t> current,
                                 std::function<void(std::optional<std::int64_t>, zazi::Window&, zazi::App&)> on_choose) {
  using Limit = std::optional<std::int64_t>;
  // Without a limit row 0 is chosen. A limit of 0 gives row 1 and 10 gives row 11, while -1 or 11
  // leaves no row chosen.
  std::optional<std::size_t> selected = 0;
  // A stored limit outside the offered ones has no row to show chosen.
  if (current) selected = *current >= 0 && *current <= 10 ? std::optional<std::size_t>(*current + 1) : std::nullopt;
  select_content_set_kit_look(select, selected);
  select_content_push_item(select, select_value_item<Limit>(zazi::ElementId("AllPreviousMessages"),
                                                            "All previous messages", std::nullopt, on_choose));
  // These bounds must match the range test above, or a limit could select a row that does not
  // exist.
  for (std::int64_t n = 0; n <= 10; ++n) {
    select_content_push_item(select, select_value_item<Limit>(zazi::ElementId(static_cast<std::uint64_t>(n)),
                                                              xstd::SharedString(message_context_label(n)), n, on_choose));
  }
}

zazi::Entity<KitSelectContent> message_context_select_content(
    zazi::App& app, std::optional<std::int64_t> current,
    std::function<void(std::optional<std::int64_t>, zazi::Window&, zazi::App&)> on_choose) {
  return new_filled_select(app, [&](KitSelectContent& s) { fill_message_context_select(s, current, std::move(on_choose)); });
}

}  // namespace tovana_ui
