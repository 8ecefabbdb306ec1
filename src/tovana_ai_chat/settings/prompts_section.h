#pragma once
// The Prompts tab: the prompt library as a table (row number, name, content, and per row the edit
// and delete buttons), a search field that narrows it to the names matching the text, and the
// "NewPrompt" button. The buttons open the new and the edit drawer (name and content) and the
// delete dialog; their primary buttons close the overlay, then start the store operation, whose
// failure is logged where the button was clicked.
#include <memory>
#include <optional>
#include <vector>

#include "headless/components/scroll_area/scroll_area.h"
#include "tovana_ai_chat/settings/settings_fields.h"
#include "tovana_ai_chat/xsettings/prompts_section/prompt_store.h"
#include "tovana_ui/components/data_grid.h"
#include "tovana_ui/components/dialog.h"
#include "xstd/type_name.h"

namespace tovana_ai_chat::settings {

struct PromptsSection {
  zazi::StyleRefinement style;
  std::vector<zazi::Subscription> subscriptions;
  zazi::VecEntity<Prompt> prompt_vec_entity;
  std::optional<SettingsField> search_text_field;
  zazi::Entity<tovana_ui::DataGrid> data_grid;
  zazi::Entity<headless::ScrollArea> scroll_area;
  float title_bar_height = 0;
  // The store's rows as the table draws them, taken anew whenever the store notifies.
  std::shared_ptr<std::vector<tovana_ui::TableRow>> table_rows;
  // Kept for the tests: the grid's functions hold the store.
  zazi::WeakEntity<PromptStore> store;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<PromptsSection>& cx);
};

zazi::Entity<PromptsSection> new_prompts_section(zazi::App& app, float title_bar_height,
                                                 zazi::VecEntity<Prompt> prompt_vec_entity, zazi::Window& window);

// The table's values of one row: the id, the name, the content and nothing for the actions.
tovana_ui::TableRow prompt_table_row(const PromptRow& row);
// The four columns: "ix" (the row numbers, 50 px, pinned), "name" (100 px), "content" (230 px),
// "actions" (100 px, no header); all resizable, none sortable or movable.
std::vector<headless::Column> prompt_table_columns();

// The overlays, as their triggers open them.
zazi::Entity<tovana_ui::DrawerContent> new_prompt_drawer(zazi::App& app, zazi::Window& window,
                                                         zazi::VecEntity<Prompt> prompt_vec_entity);
zazi::Entity<tovana_ui::DrawerContent> edit_prompt_drawer(zazi::App& app, zazi::Window& window, std::int64_t prompt_id,
                                                          zazi::VecEntity<Prompt> prompt_vec_entity);
zazi::Entity<tovana_ui::DialogContent> delete_prompt_dialog(zazi::App& app, std::int64_t prompt_id,
                                                            zazi::VecEntity<Prompt> prompt_vec_entity);

}  // namespace tovana_ai_chat::settings

XSTD_TYPE_NAME(tovana_ai_chat::settings::PromptsSection, "tovana_ai_chat::settings::prompts_section::PromptsSection");
