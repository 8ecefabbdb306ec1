#pragma once
// The chat window's sidebar: a search field over one row per saved conversation (temporary ones
// first, then the starred, each group in the list's order or, while searching, by match). A row
// opens its conversation on a left click and offers its menu on a right click. The rows share one
// height, so a frame builds only those in view (and a few beyond) and pads the column to the height
// every row would give it: the scroll area scrolls and draws its bar as over the whole list.
#include <array>
#include <string>
#include <vector>

#include "headless/components/scroll_area/scroll_area.h"
#include "tovana_ai_chat/app_state/app_state.h"
#include "tovana_ai_chat/xai_chat/ai_chat_window_state/ai_chat_window_state.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/dialog.h"

namespace tovana_ai_chat {

struct AIChatSidebar {
  std::vector<ConversationPreview> previews;
  std::array<zazi::Subscription, 2> subscriptions;
  std::optional<zazi::AnyView> search_text_field;
  std::string query;
  zazi::Entity<headless::ScrollArea> scroll_area;
  zazi::Entity<AIChatWindowState> state;
  zazi::Entity<AppState> app_state;
  // Builds every row each frame: the reference tests compare the rows in view with.
  bool build_every_row = false;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<AIChatSidebar>& cx);
};

zazi::Entity<AIChatSidebar> new_ai_chat_sidebar(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                const zazi::Entity<AppState>& app_state, zazi::Window& window);
// A new search text: the rows are computed again.
void ai_chat_sidebar_set_query(zazi::App& app, const zazi::Entity<AIChatSidebar>& sidebar, std::string query);

// One row, built for one frame.
struct ConversationPreviewButton {
  std::optional<xstd::SharedString> name;
  zazi::Svg icon;
  tovana_ui::Button button;
  zazi::Entity<AIChatWindowState> state;
  std::int64_t conversation_id = 0;
  // As stored when the sidebar renders (the shown previews are copies taken at the last search).
  bool is_pinned = false;
  bool is_temporary = false;

  zazi::AnyElement render(zazi::Window& window, zazi::App& app) &&;
};

ConversationPreviewButton conversation_preview_button(const zazi::App& app, const ConversationPreview& preview,
                                                      const zazi::Entity<AppState>& app_state,
                                                      const zazi::Entity<AIChatWindowState>& state);

// The rename drawer's Name field: placeholder "Name", the accent focus outline, `name` as its text.
zazi::Entity<tovana_ui::TextField> new_rename_name_field(zazi::App& app, zazi::Window& window,
                                                         const std::optional<xstd::SharedString>& name);
// The rename drawer and the delete dialog of a conversation (the delete dialog also serves the
// title bar's delete trigger).
std::optional<zazi::Entity<tovana_ui::DrawerContent>> open_rename_conversation_drawer(
    zazi::App& app, zazi::Window& window, const zazi::Entity<AIChatWindowState>& state, std::int64_t conversation_id);
zazi::Entity<tovana_ui::DialogContent> open_delete_conversation_dialog(zazi::App& app,
                                                                       const zazi::Entity<AIChatWindowState>& state,
                                                                       std::int64_t conversation_id);

}  // namespace tovana_ai_chat

XSTD_TYPE_NAME(tovana_ai_chat::AIChatSidebar, "tovana_ai_chat::ai_chat::ai_chat_sidebar::ai_chat_sidebar::AIChatSidebar");
XSTD_TYPE_NAME(tovana_ai_chat::ConversationPreviewButton,
               "tovana_ai_chat::ai_chat::conversation_preview_button::ConversationPreviewButton");
