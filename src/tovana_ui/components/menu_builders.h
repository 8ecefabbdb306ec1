#pragma once
// The application's two kit menus: the composer's quick prompts (searched by name as the user
// types) and the actions of a conversation row in the sidebar. The actions themselves are the
// chat window's, handed in here.
#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "tovana_ui/components/dialog.h"
#include "tovana_ui/components/menu.h"

namespace tovana_ui {

struct QuickPrompt {
  xstd::SharedString name;
  xstd::SharedString content;
};

// The prompts whose names match `query` (the pickers' fuzzy matcher), best first, ties in list
// order; an empty query keeps every prompt in list order.
std::vector<std::size_t> quick_prompt_matches(const std::vector<QuickPrompt>& prompts, std::string_view query);

// The quick prompt popup's entries for `query`: size 1, the accent colour, at least 12 rem wide and
// at most 16 rem high, `top` as the top section; one item per match named after its prompt whose
// click hands the prompt's content to `on_choose`, or, when nothing matches, one row with the
// empty popup content.
void fill_quick_prompt_menu(KitMenuContent& menu, const std::vector<QuickPrompt>& prompts, std::string_view query,
                            const std::function<void(const xstd::SharedString&, zazi::Window&, zazi::App&)>& on_choose,
                            std::function<zazi::Div(zazi::Window&, zazi::App&)> top);

// The quick prompt popup of one opening: a headless search field ("Search prompts…") in its top
// section that holds the popup's focus, so typing goes to it; each text change rebuilds the
// entries for the new text (the rows numbered from 0 again). `prompts` is read at every rebuild.
// The field's subscription holds the popup weakly: the popup and the field go together.
zazi::Entity<KitMenuContent> quick_prompt_menu_content(
    zazi::Window& window, zazi::App& app, std::function<std::vector<QuickPrompt>(zazi::App&)> prompts,
    std::function<void(const xstd::SharedString&, zazi::Window&, zazi::App&)> on_choose);

// What a conversation row's menu offers: "Save as permanent" for a temporary conversation, else
// "Star" or "Unstar"; then "Rename" (opening the rename drawer) and "Delete" (the delete dialog).
struct ConversationMenuActions {
  bool temporary = false;
  bool starred = false;
  headless::EntryCallback save_as_permanent;
  headless::EntryCallback star;
  headless::EntryCallback unstar;
  std::function<std::optional<zazi::Entity<DrawerContent>>(zazi::Window&, zazi::App&)> rename_drawer;
  std::function<std::optional<zazi::Entity<DialogContent>>(zazi::Window&, zazi::App&)> delete_dialog;
};

zazi::Entity<RowMenuContent> conversation_row_menu_content(zazi::App& app, ConversationMenuActions actions);

}  // namespace tovana_ui
