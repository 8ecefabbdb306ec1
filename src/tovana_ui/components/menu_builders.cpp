/*
 * Fills the quick prompt popup and the conversation row menu, both on top of kit_menu_content_new.
 * For quick prompts, a text change in the search field runs a shared rebuild callback, which
 * scores the prompts, clears the popup's entries and pushes new rows. The popup's top section owns
 * the field, while the callbacks between the two hold weak handles. The conversation menu is
 * filled once, with headless rows that turn into kit rows when drawn, two of them wrapped in a
 * popper root that opens a drawer or a dialog.
 */
#include "tovana_ui/components/menu_builders.h"

#include <algorithm>
#include <cstdint>

#include "headless/components/popper/popper_root.h"
#include "headless/components/text_field/text_field.h"
#include "tovana_ui/components/popper_content.h"
#include "xfuzzy/fuzzy.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"

namespace tovana_ui {
namespace {

using geometry::Rems;

// A headless row drawn as a kit item with `label` (and the popper root `wrap` around it, when given).
headless::MenuItem row_item(xstd::SharedString label, headless::EntryCallback on_click,
                            std::function<zazi::AnyElement(MenuItem, zazi::Window&, zazi::App&)> wrap = {}) {
  // The click handler sits on the headless item, so it is already part of `prepared` when the
  // callback below turns that into a kit row.
  headless::MenuItem item;
  item.on_click = std::move(on_click);
  return headless::menu_item_render_with(
      std::move(item), [label = std::move(label), wrap = std::move(wrap)](headless::MenuItem prepared, zazi::Window& w,
                                                                        zazi::App& a) {
        // `label` is copied here, not moved, because the callback may draw the row again.
        MenuItem kit = menu_item_content(MenuItem(std::move(prepared)), label);
        if (wrap) return wrap(std::move(kit), w, a);
        return zazi::component(std::move(kit));
      });
}

template <class C>
std::function<zazi::AnyElement(MenuItem, zazi::Window&, zazi::App&)> popper_trigger(
    const char* id, headless::PopperAnchor anchor, std::function<std::optional<zazi::Entity<C>>(zazi::Window&, zazi::App&)> open,
    std::optional<std::uint8_t> color_role = std::nullopt) {
  // `id` is captured as a bare pointer, so it must outlive the menu; the callers pass string
  // literals. `open` is copied into a new popper root at each drawing and must stay usable for the
  // next one.
  return [id, anchor, open = std::move(open), color_role](MenuItem item, zazi::Window&, zazi::App&) {
    // The role has to be set before the item is moved into the trigger below; without one the item
    // keeps the role it was prepared with.
    if (color_role) item.color_role = *color_role;
    return zazi::into_element(headless::popper_root<C>(id)
                                  .anchor(anchor)
                                  .trigger(zazi::div().child(zazi::component(std::move(item))))
                                  .content(open));
  };
}

}  // namespace

std::vector<std::size_t> quick_prompt_matches(const std::vector<QuickPrompt>& prompts, std::string_view query) {
  const xfuzzy::Matcher matcher;
  std::vector<std::pair<std::int64_t, std::size_t>> scored;
  for (std::size_t i = 0; i < prompts.size(); ++i) {
    // A prompt without a score does not match and is left out; the others keep their index in
    // `prompts` beside the score.
    if (auto score = matcher.score(prompts[i].name, query)) scored.emplace_back(*score, i);
  }
  // Compares scores alone, so the stable sort keeps list order among equals: scores 5, none, 9, 5
  // for prompts 0 to 3 give the result 2, 0, 3.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::size_t> out;
  out.reserve(scored.size());
  for (const auto& [score, i] : scored) out.push_back(i);
  return out;
}

void fill_quick_prompt_menu(KitMenuContent& menu, const std::vector<QuickPrompt>& prompts, std::string_view query,
                            const std::function<void(const xstd::SharedString&, zazi::Window&, zazi::App&)>& on_choose,
                            std::function<zazi::Div(zazi::Window&, zazi::App&)> top) {
  // Clearing comes first because menu_content_push_item numbers a row by the entries already
  // there; it also drops the focused row, whose index belonged to the old list.
  menu_content_clear_items(menu);
  menu_content_set_kit_look(menu);
  menu_content_refine_style(menu, [](zazi::StyleRefinement& s) {
    s.min_size.width = geometry::Length(Rems(12.0f));
    s.max_size.height = geometry::Length(Rems(16.0f));
  });
  menu_content_set_top_section(menu, std::move(top));
  const std::vector<std::size_t> matches = quick_prompt_matches(prompts, query);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    // Goes from row number to prompt: with matches {4, 1}, row 0 shows prompts[4] and row 1 shows
    // prompts[1].
    const QuickPrompt& prompt = prompts[matches[i]];
    MenuItem item = menu_item_content(menu_item_with_id(i), prompt.name);
    // The content and `on_choose` are captured by value, since the click comes long after this
    // call and `prompts` may be a temporary, as it is in the rebuild below.
    menu_content_push_item(menu, menu_item_on_click(std::move(item), [on_choose, content = prompt.content](
                                                                         zazi::Window& w, zazi::App& a) {
                             on_choose(content, w, a);
                           }));
  }
  if (matches.empty()) {
    // A custom entry rather than an item, so it has no click handler. The size is read from the
    // menu state when drawn, and the item style is laid over the empty content to give it the
    // measures of a row.
    menu_content_push_custom(menu, [](const headless::MenuContentState<MenuItem>& s, zazi::Window&, zazi::App& app) {
      radix_themes::MenuItem look;
      look.size_step = s.size_step;
      zazi::Div empty = xrender_empty_popper_content();
      zazi::refine_style(empty.interactivity.base_style, radix_themes::menu_item_xstyle(look, app));
      return zazi::into_element(std::move(empty));
    });
  }
}

zazi::Entity<KitMenuContent> quick_prompt_menu_content(
    zazi::Window& window, zazi::App& app, std::function<std::vector<QuickPrompt>(zazi::App&)> prompts,
    std::function<void(const xstd::SharedString&, zazi::Window&, zazi::App&)> on_choose) {
  zazi::Entity<headless::TextField> field = headless::new_text_field_entity(window, app);
  headless::text_field_state_mut(field.read(app))->placeholder = xstd::SharedString::from_static("Search prompts…");
  // Taken from the field and given to the popup as its own handle, which is what
  // popper_focus_handle then returns.
  const zazi::FocusHandle focus = headless::text_field_focus_handle(field.read(app));
  zazi::Entity<KitMenuContent> menu = kit_menu_content_new<MenuItem>(app);
  app.update_entity(menu, [&](KitMenuContent& m, zazi::Context<KitMenuContent>&) {
    XLOG_DEBUG("tovana_ai_chat::ai_chat::xconversation_input::quick_prompt_button::quick_prompt_menu_content",
               "focus_handle=" + zazi::debug_string(focus.id()));
    menu_content_set_focus_handle(m, focus);
  });
  using Rebuild = std::function<void(KitMenuContent&, zazi::App&)>;
  // Shared by the first fill and the subscription. It holds the field weakly because the field's
  // own subscription keeps this callback, and a strong handle would make the field keep itself
  // alive.
  auto rebuild = std::make_shared<const Rebuild>(
      [weak_field = field.downgrade(), prompts = std::move(prompts), on_choose = std::move(on_choose)](
          KitMenuContent& m, zazi::App& a) {
        auto held = weak_field.upgrade();
        if (!held) return;
        const xstd::SharedString query = headless::text_field_state(held->read(a))->text;
        // This strong handle in the popup's top section keeps the field alive once the function
        // has returned. While a rebuild replaces the old top section, `held` does so.
        fill_quick_prompt_menu(m, prompts(a), query.view(), on_choose, [field = *held](zazi::Window&, zazi::App& app) {
          return xrender_top_section(app).child(field);
        });
      });
  app.subscribe(field, [weak_menu = menu.downgrade(), rebuild](const headless::TextInputEvent& e, zazi::App& a) {
       // Other events of the field leave the list alone, so the focused row survives them.
       if (!std::holds_alternative<headless::TextInputEvent::Change>(e.kind)) return;
       auto held = weak_menu.upgrade();
       if (!held) return;
       a.update_entity(*held, [&](KitMenuContent& m, zazi::Context<KitMenuContent>& cx) {
         (*rebuild)(m, a);
         // The entries sit in a shared state cell, so the popup has to be told to draw itself
         // again.
         cx.notify();
       });
     }).detach();
  // The first fill uses the text the new field starts with, so the popup has its entries before it
  // is handed out.
  app.update_entity(menu, [&](KitMenuContent& m, zazi::Context<KitMenuContent>&) { (*rebuild)(m, app); });
  return menu;
}

zazi::Entity<RowMenuContent> conversation_row_menu_content(zazi::App& app, ConversationMenuActions actions) {
  zazi::Entity<RowMenuContent> menu = kit_menu_content_new<headless::MenuItem>(app);
  app.update_entity(menu, [&](RowMenuContent& m, zazi::Context<RowMenuContent>&) {
    menu_content_set_kit_look(m);
    menu_content_refine_style(m, [](zazi::StyleRefinement& s) { s.min_size.width = geometry::Length(Rems(8.0f)); });
    // Temporary is tested first and wins: with both flags set the row reads "Save as permanent"
    // and neither star action is offered.
    if (actions.temporary) {
      menu_content_push_item(m, row_item("Save as permanent", std::move(actions.save_as_permanent)));
    } else if (actions.starred) {
      menu_content_push_item(m, row_item("Unstar", std::move(actions.unstar)));
    } else {
      menu_content_push_item(m, row_item("Star", std::move(actions.star)));
    }
    // The click callback is empty because the popper root around the row does the opening, with
    // the row as its trigger.
    menu_content_push_item(m, row_item("Rename", {},
                                       popper_trigger<DrawerContent>("EditConversationDrawerRoot",
                                                                     headless::drawer_popper_anchor(),
                                                                     std::move(actions.rename_drawer))));
    // The deleting controls are drawn in role 4 whatever the menu gives its items.
    menu_content_push_item(m, row_item("Delete", {},
                                       popper_trigger<DialogContent>("DeleteConversationDialogRoot",
                                                                     headless::center_popper_anchor(),
                                                                     std::move(actions.delete_dialog), 4)));
  });
  return menu;
}

}  // namespace tovana_ui
