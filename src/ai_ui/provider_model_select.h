#pragma once
// The provider and model select: a kit select made searchable. Its trigger shows the current
// provider's icon and model name; its popup has a search field above one row per model of every
// provider (one flat list in the list's order), each row the provider's icon, the model's name, its
// input and output modalities and a reasoning mark. Typing narrows and reorders the rows by the
// fuzzy filter; models that are not enabled stay listed as disabled rows whose tooltip is their
// description. A choice hands the row's provider id and model id to the caller.
//
//   popper_root<tovana_ui::KitSelectContent>("ProviderModelSelect").anchor(trigger_popper_anchor())
//       .trigger(div().child(zazi::component(provider_model_select_trigger(current, 8))))
//       .content([=](Window& w, App& app) {
//         return std::optional(provider_model_select_popup(provider_id, model_id, list, on_choose, w, app));
//       });
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "ai/provider/provider_entities.h"
#include "ai/provider/provider_model_item.h"
#include "ai_icons/ai_icon.h"
#include "headless/components/text_field/text_field.h"
#include "tovana_ui/components/select.h"

namespace ai_ui {

using xstd::SharedString;

// The caller's reaction to a choice: the chosen row's provider id and model id.
using ProviderModelChoice =
    std::function<void(const SharedString& provider_id, const SharedString& model_id, zazi::Window&, zazi::App&)>;

inline constexpr std::string_view kSelectModelTooltip = "Select model";

// The trigger label's row: items centred `gap` apart, one line cut short with "…".
void trigger_label_style(zazi::StyleRefinement& s, float gap);

// Element id "ProviderModelSelectTrigger", tooltip "Select model"; with a current entry its one
// child is the provider's icon and the model name in a row cut short with "…"; fully rounded,
// accent, Soft; at least 12 rem wide.
tovana_ui::SelectTrigger provider_model_select_trigger(const ai::ProviderModelItem* current, float gap);

// What one popup was opened with.
struct ProviderModelSelectInputs {
  std::optional<SharedString> provider_id;
  std::optional<SharedString> model_id;
  zazi::Entity<ai::ProviderModelItemList> list;
  ProviderModelChoice on_choose;
};

// Rebuilds the popup's entries from the search field's text: the rows (or the empty content),
// the selected row, the look, the minimum width and the top section with the search field, the
// whole list filtered at once. Runs inside an update of the popup.
void filter_select_entries(tovana_ui::KitSelectContent& popup, const ProviderModelSelectInputs& inputs,
                           const zazi::Entity<headless::TextField>& search_field, zazi::App& app);

// A new popup: the search field ("Search models…", size 1) holding the popup's focus, the rows
// for the empty query, and a rebuild at each text change. The field's subscription holds the
// popup weakly. Its rows are made only when drawn; each row's look and width key are taken once
// per list of item entities (a row changes by a new entity in the list, not by an update of its
// entity in place), sharing the list's strings; a longer query is scored only over what the
// shorter kept, and a long list is scored a budget at a time (ProviderModelFilter), over several
// turns of the main thread, the rows of the query before shown until the new ones are complete.
zazi::Entity<tovana_ui::KitSelectContent> provider_model_select_popup(ProviderModelSelectInputs inputs,
                                                                      zazi::Window& window, zazi::App& app);

// A row's tooltip: the model's description.
std::optional<SharedString> provider_model_row_tooltip(const ai::ProviderModel& model);

// Input icons, an arrow, output icons (Text for Text, Image otherwise); none for no modalities.
std::vector<ai_icons::AiIcon> modality_icons(std::span<const ai::Modality> input, std::span<const ai::Modality> output);
zazi::Div xrender_modalities(std::span<const ai::Modality> input, std::span<const ai::Modality> output);
// The reasoning mark, or nothing.
zazi::AnyElement xrender_features(bool reasoning_supported);

}  // namespace ai_ui
