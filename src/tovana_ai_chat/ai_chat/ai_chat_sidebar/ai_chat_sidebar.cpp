/*
 * Shows the searchable conversation list and the menu and delete dialog of its rows. The stored
 * previews and the query meet in recompute, which refills the sidebar's own list when the search
 * text changes, when the stored list notifies or when a query is set from code. Each render
 * measures one row, works out which rows the scroll offset needs, builds those and pads the column
 * for the others. Rows, menus and the dialog carry a conversation id and a weak window state, so
 * their actions look the conversation up when they run.
 */
#include "tovana_ai_chat/ai_chat/ai_chat_sidebar/ai_chat_sidebar.h"

#include "ai_icons/ai_icon_element.h"
#include "headless/components/popper/popper_root.h"
#include "radix_themes/components/text_field/text_field.h"
#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ai_chat/xmodels/conversation/compute_conversation_previews.h"
#include "tovana_ui/components/menu_builders.h"
#include "tovana_ui/components/text_field.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>

namespace tovana_ai_chat {

namespace {
// The row target also logs the choice of Delete in a row's menu; the delete target logs only the
// confirmation in the dialog.
constexpr const char* kRowTarget = "tovana_ai_chat::ai_chat::conversation_preview_button";
constexpr const char* kDeleteTarget = "tovana_ai_chat::ai_chat::xconversation::delete_conversation_dialog_content";

using zazi::StyleRefinement;

// Copies every stored preview, lets compute_conversation_previews apply the query and replaces the
// sidebar's list as a whole. Any change to the query has to be followed by this call, since render
// reads only the result.
void recompute(AIChatSidebar& sidebar, zazi::Context<AIChatSidebar>& cx) {
  std::vector<ConversationPreview> all;
  for (const auto& p : sidebar.state.read(cx).conversation_preview_vec_entity.read(cx)) all.push_back(p.read(cx));
  sidebar.previews = compute_conversation_previews(std::move(all), sidebar.query);
  cx.notify();
}

struct RowFlags {
  bool pinned = false;
  bool temporary = false;
};

// The stored flags of the rows built this frame, in one pass over the stored previews: a lookup per
// row made the sidebar's frame quadratic in the number of conversations.
std::unordered_map<std::int64_t, RowFlags> row_flags(const zazi::App& app, const AIChatWindowState& w,
                                                     std::span<const ConversationPreview> shown) {
  std::unordered_map<std::int64_t, RowFlags> flags;
  flags.reserve(shown.size());
  // Seeding the ids first lets the pass below skip the rows that aren't built. An id that has left
  // the store keeps both flags false.
  for (const ConversationPreview& p : shown) flags.emplace(p.id, RowFlags{});
  for (const auto& e : w.conversation_preview_vec_entity.read(app)) {
    const ConversationPreview& p = e.read(app);
    // An unset flag counts as false. With 1000 stored previews and 20 rows this makes 1000 hash
    // lookups, where a search per row could take 20,000 comparisons.
    if (auto f = flags.find(p.id); f != flags.end()) f->second = RowFlags{p.is_pinned.value_or(false), p.is_temporary.value_or(false)};
  }
  return flags;
}

// Falls back to the general AI icon when the preview names no provider, when no stored provider
// has that id, or when the provider's icon name is unknown.
zazi::Svg provider_icon_of(const zazi::App& app, const ConversationPreview& preview, const zazi::Entity<AppState>& app_state) {
  if (preview.provider_id) {
    for (const auto& p : app_state.read(app).provider_vec_entity.read(app)) {
      const ai::Provider& provider = p.read(app);
      if (ai::provider_id(provider).view() != preview.provider_id->view()) continue;
      // An unknown icon name doesn't return, so the loop runs on and ends at the fallback.
      if (auto icon = ai_icons::ai_icon_from_name(ai::provider_icon(provider))) return ai_icons::ai_icon(*icon);
    }
  }
  return tabler_icons::tabler_icon(tabler_icons::TablerIcon::Ai);
}

// Rows built beyond the view on each side.
constexpr std::size_t kOverscan = 4;

// The rows a frame builds, and the padding above and below them that gives the column the height
// of every row `gap` apart over the `bottom` padding.
struct RowWindow {
  // Half open: the row at `start` is built, the one at `end` is not.
  std::size_t start = 0, end = 0;
  float pad_top = 0, pad_bottom = 0;
};

// The offset is read before this frame's layout clamps it (a shorter list after a search leaves it
// past the end), and the area is at most as tall as the window: the rows cover the view whatever
// the clamp makes of the offset.
RowWindow rows_in_view(std::size_t count, float row, float gap, float bottom, float offset_y, float window_height) {
  // The count must be at least 1, because `count - 1` below would wrap round at zero; render calls
  // this only for a list with rows. Offsets are zero at the top and negative further down.
  const float pitch = row + gap;
  // Written as a negation so that NaN is caught too. Without a usable height no row can be placed,
  // so all of them are built.
  if (!(pitch > 0.0f)) return {0, count, 0.0f, bottom};
  // The last row has no gap after it, hence the subtraction. 100 rows of 30 with a gap of 4 and a
  // bottom of 16 give 34 * 100 - 4 + 16 = 3412.
  const float content = pitch * static_cast<float>(count) - gap + bottom;
  // The first row shown is at or below this distance from the top, the last at or above the other
  // plus the window's height.
  const float highest = -std::clamp(offset_y, std::min(0.0f, window_height - content), 0.0f);
  // The two limits stand for an area as tall as the window and one of no height; the true clamp
  // lies between them. For the 3412 above, a window of 600 and a stale offset of -5000, highest is
  // 2812 and lowest 3412, and the rows from both are covered.
  const float lowest = -std::clamp(offset_y, -content, 0.0f);
  // With an offset of -1000 in the same list, first is floor(1000 / 34) = 29 and past is ceil(1600
  // / 34) = 48.
  const auto first = static_cast<std::size_t>(std::max(0.0f, std::floor(highest / pitch)));
  const auto past = static_cast<std::size_t>(std::max(0.0f, std::ceil((lowest + window_height) / pitch)));
  RowWindow w;
  // The comparison comes before the subtraction because the type is unsigned. The limit of `count
  // - 1` keeps a start beyond the list on its last row; the example gives 29 - 4 = 25.
  w.start = std::min(count - 1, first > kOverscan ? first - kOverscan : 0);
  // As start is at most `count - 1`, the lower bound never passes the upper one, which std::clamp
  // requires, and at least one row is built. The example gives 48 + 4 = 52.
  w.end = std::clamp(past + kOverscan, w.start + 1, count);
  // Each skipped row counts with its gap, so the column's height doesn't depend on the window
  // chosen. In the example 850 above, 914 for the 27 built rows and 1648 below make 3412 again.
  w.pad_top = pitch * static_cast<float>(w.start);
  w.pad_bottom = bottom + pitch * static_cast<float>(count - w.end);
  return w;
}
}  // namespace

zazi::Entity<AIChatSidebar> new_ai_chat_sidebar(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                const zazi::Entity<AppState>& app_state, zazi::Window& window) {
  // The field is a separate entity: the sidebar keeps it as an untyped view for drawing and learns
  // its text through the events subscribed to below.
  zazi::Entity<tovana_ui::TextField> search = tovana_ui::new_kit_text_field(window, app);
  search.update(app, [](tovana_ui::TextField& f, auto&) {
    auto s = tovana_ui::kit_text_field_state_mut(f);
    s->placeholder = xstd::SharedString("Search conversations…");
    s->variant = static_cast<std::uint8_t>(radix_themes::TextFieldVariant::Soft);
    s->color_role = static_cast<std::uint8_t>(radix_themes::ColorRole::Accent);  // its focus outline
  });
  return app.new_entity<AIChatSidebar>([&](zazi::Context<AIChatSidebar>& cx) {
    AIChatSidebar s;
    s.search_text_field = zazi::AnyView::from(search);
    // Slot 1 holds the search subscription and slot 0 the one on the stored list. Both stay in the
    // sidebar, so they last as long as it does.
    s.subscriptions[1] = cx.subscribe(search, [](AIChatSidebar& self, zazi::Entity<tovana_ui::TextField>,
                                                 const headless::TextInputEvent& e, zazi::Context<AIChatSidebar>& c) {
      // Other kinds of input event leave the query alone, so only a change of text filters the
      // list again.
      const auto* change = std::get_if<headless::TextInputEvent::Change>(&e.kind);
      if (!change) return;
      self.query = change->text.str();
      recompute(self, c);
    });
    s.scroll_area = headless::new_scroll_area_entity(app);
    s.state = state;
    s.app_state = app_state;
    // Observes the list entity, so recompute runs when that entity notifies. Render reads the row
    // flags from the stored previews itself.
    s.subscriptions[0] = cx.observe(state.read(app).conversation_preview_vec_entity.entity(),
                                    [](AIChatSidebar& self, auto, zazi::Context<AIChatSidebar>& c) { recompute(self, c); });
    return s;
  });
}

// Sets the filter without going through the search field, whose own text is left as it is.
void ai_chat_sidebar_set_query(zazi::App& app, const zazi::Entity<AIChatSidebar>& sidebar, std::string query) {
  sidebar.update(app, [&](AIChatSidebar& s, zazi::Context<AIChatSidebar>& cx) {
    s.query = std::move(query);
    recompute(s, cx);
  });
}

zazi::AnyElement AIChatSidebar::render(zazi::Window& window, zazi::Context<AIChatSidebar>& cx) {
  const auto& gray = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(cx).radix.colors);
  const auto& space = tovana_ui::kit_space_scale(tovana_ui::kit_theme_of(cx));
  // The gap and the bottom padding are turned into pixels here, because the row arithmetic works
  // in pixels: a rem of 16 gives 4 and 16.
  const float rem = window.rem_size().value;
  const float gap = 0.25f * rem, bottom = 1.0f * rem;
  // The starting value builds every row and needs no measuring. It stays in force for an empty
  // list, which has no first row to probe, and when build_every_row is set.
  RowWindow shown{0, previews.size(), 0.0f, bottom};
  if (!build_every_row && !previews.empty()) {
    // Measured afresh each frame: the theme, its kind and the font size all set the height.
    zazi::AnyElement probe = zazi::component(conversation_preview_button(cx, previews.front(), app_state, state));
    // The first row's height stands for all of them, so rows must stay equally tall whatever their
    // name or flags; otherwise the padding and the visible range drift apart.
    const float row = zazi::measure_element(probe, {geometry::AvailableSpace::min_content(), geometry::AvailableSpace::min_content()},
                                            window, cx)
                          .height.value;
    const zazi::ScrollHandle& handle = scroll_area.read(cx).scroll_handle;
    shown = rows_in_view(previews.size(), row, gap, bottom, handle.offset().y.value, window.viewport_size().height.value);
  }
  zazi::Div rows = zazi::div().style([&](StyleRefinement& s) {
    s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
    s.padding.top = zazi::DefiniteLength(geometry::Pixels(shown.pad_top));
    s.padding.bottom = zazi::DefiniteLength(geometry::Pixels(shown.pad_bottom));
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    // The same pixels as the visible-row arithmetic above, so that the two never disagree.
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
  });
  // A view into `previews`, not a copy, so the list must not change while the rows are being
  // built. For an empty list its length is zero.
  const std::span<const ConversationPreview> shown_previews(previews.data() + shown.start, shown.end - shown.start);
  // `previews` holds copies from the last recompute, so the pinned and temporary flags are read
  // from the store again for this frame.
  const std::unordered_map<std::int64_t, RowFlags> flags = row_flags(cx, state.read(cx), shown_previews);
  for (const ConversationPreview& p : shown_previews) {
    ConversationPreviewButton row = conversation_preview_button(cx, p, app_state, state);
    if (auto f = flags.find(p.id); f != flags.end()) {
      row.is_pinned = f->second.pinned;
      row.is_temporary = f->second.temporary;
    }
    rows = std::move(rows).child(zazi::component(std::move(row)));
  }
  // The scroll area is an entity that lasts between frames, which preserves its offset. Its
  // children must be cleared first, or each frame would add another column of rows.
  scroll_area.update(cx, [&](headless::ScrollArea& a, auto&) {
    a.style.flex_grow = 1.0f;
    // A flex item doesn't normally shrink below its content. A minimum of zero lets the area take
    // the height that is left and scroll the rest.
    a.style.min_size.height = geometry::Length(geometry::Pixels(0));
    a.children->clear();
    a.children->push_back(zazi::into_element(std::move(rows)));
  });
  const zazi::Hsla fill = gray.step(4), rule = gray.step(7);
  const float column_gap = space[1];
  zazi::Div search = zazi::div().style([](StyleRefinement& s) {
    s.padding.top = s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
  });
  if (search_text_field) search = std::move(search).child(search_text_field->into_element());
  return zazi::into_element(zazi::div()
                                .style([=](StyleRefinement& s) {
                                  s.background = zazi::Fill(fill);
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Column;
                                  s.border_widths.right = zazi::FixedLength(geometry::Pixels(1));
                                  s.border_color = rule;
                                  s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                  s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(column_gap));
                                  s.overflow.x = geometry::Overflow::Hidden;
                                })
                                .child(std::move(search))
                                .child(scroll_area));
}

ConversationPreviewButton conversation_preview_button(const zazi::App& app, const ConversationPreview& preview,
                                                      const zazi::Entity<AppState>& app_state,
                                                      const zazi::Entity<AIChatWindowState>& state) {
  tovana_ui::Button button = tovana_ui::button_new("");
  // The conversation's id, not its position, identifies the button, so a row keeps its identity
  // when the list is filtered or only partly built.
  button->base.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(preview.id));
  const std::int64_t id = preview.id;
  // Captures the id by value: the closure may run after the preview passed in has gone.
  button->base.interactivity.on_click([weak = state.downgrade(), id](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    if (auto s = weak.upgrade()) open_conversation_preview(a, *s, id);
  });
  return ConversationPreviewButton{preview.name, provider_icon_of(app, preview, app_state), std::move(button), state, preview.id};
}

zazi::AnyElement ConversationPreviewButton::render(zazi::Window&, zazi::App& app) && {
  const AIChatWindowState& w = state.read(app);
  const Conversation& open = w.conversation.read(app);
  // Locals, so that the menu closure further down can copy them without capturing this, which is
  // used up by the render.
  const bool is_pinned = this->is_pinned, is_temporary = this->is_temporary;
  // Every row at every frame: ids only, never the open conversation's name.
  if (xlog::enabled(xlog::Level::Debug, kRowTarget)) {
    XLOG_DEBUG(kRowTarget, "conversation_id=" + std::to_string(conversation_id) + ", open_conversation_id=" +
                               (open.id == 0 ? std::string("None") : std::to_string(open.id)));
  }
  tovana_ui::Button b = std::move(button);
  // The label is cut off when it is too long, so the full name goes into a tooltip. An unnamed
  // conversation gets none and is labelled "Untitled".
  if (name) b = button_with_tooltip(std::move(b), *name);
  b->base.style_fn = std::make_shared<std::function<void(StyleRefinement&)>>([](StyleRefinement& s) {
    s.justify_content = zazi::AlignContent::FlexStart;
    s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
  });
  b->variant = radix_themes::ButtonVariant::Ghost;
  // An open id of 0 means that no conversation is open, and it must not select a row whose own id
  // is 0.
  b->base.selected = open.id != 0 && open.id == conversation_id;
  b->base.children.push_back(zazi::into_element(std::move(icon)));
  b->base.children.push_back(zazi::into_element(zazi::div()
                                                    .style([](StyleRefinement& s) {
                                                      s.flex_grow = 1.0f;
                                                      radix_themes::truncate_text_style(s);
                                                    })
                                                    .child(name ? *name : xstd::SharedString("Untitled"))));
  // There is one mark at most, and temporary comes before pinned: a row with both flags shows the
  // ghost and no star.
  if (is_temporary) {
    b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::GhostFilled)));
  } else if (is_pinned) {
    b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::StarFilled)));
  }

  const zazi::WeakEntity<AIChatWindowState> weak = state.downgrade();
  const std::int64_t id = conversation_id;
  return zazi::into_element(
      headless::popper_root<tovana_ui::RowMenuContent>("ConversationPreviewButton")
          .anchor(headless::position_popper_anchor())
          .trigger(zazi::div()
                       .style([](StyleRefinement& s) { s.size.width = geometry::fraction_length(1.0f); })
                       .child(zazi::component(std::move(b))))
          .content([weak, id, is_pinned, is_temporary](zazi::Window&, zazi::App& a) {
            // The menu closes when its drawer or dialog opens.
            auto menu = std::make_shared<zazi::WeakEntity<tovana_ui::RowMenuContent>>();
            // The actions must exist before the menu that is made from them, yet they need its id
            // to close it. They share an empty slot that is filled once the menu is made; the
            // handle in it is weak, so the actions don't keep their own menu alive.
            auto close_menu = [menu](zazi::App& a2) {
              if (auto m = menu->upgrade()) dismiss(a2, m->entity_id());
            };
            tovana_ui::ConversationMenuActions actions;
            actions.temporary = is_temporary;
            actions.starred = is_pinned;
            actions.save_as_permanent = [weak, id](zazi::Window&, zazi::App& a2) {
              if (auto s = weak.upgrade()) update_conversation_is_temporary(a2, *s, id, false);
            };
            // One closure serves both entries: the call names the conversation and passes no
            // wanted value.
            actions.star = actions.unstar = [weak, id](zazi::Window&, zazi::App& a2) {
              if (auto s = weak.upgrade()) change_conversation_is_pinned(a2, *s, id);
            };
            actions.rename_drawer = [weak, id, close_menu](zazi::Window& w2,
                                                           zazi::App& a2) -> std::optional<zazi::Entity<tovana_ui::DrawerContent>> {
              // Closes the menu before the drawer opens. If the window state is gone, the menu
              // still closes and no drawer is returned.
              close_menu(a2);
              if (auto s = weak.upgrade()) return open_rename_conversation_drawer(a2, w2, *s, id);
              return std::nullopt;
            };
            actions.delete_dialog = [weak, id, close_menu](zazi::Window&,
                                                           zazi::App& a2) -> std::optional<zazi::Entity<tovana_ui::DialogContent>> {
              XLOG_DEBUG(kRowTarget, "conversation_id=" + std::to_string(id));
              close_menu(a2);
              if (auto s = weak.upgrade()) return open_delete_conversation_dialog(a2, *s, id);
              return std::nullopt;
            };
            zazi::Entity<tovana_ui::RowMenuContent> made = tovana_ui::conversation_row_menu_content(a, std::move(actions));
            *menu = made.downgrade();
            return std::optional(made);
          }));
}

// Deletes nothing itself: the returned dialog's Delete button does the work, and Cancel is given
// only the dialog's id.
zazi::Entity<tovana_ui::DialogContent> open_delete_conversation_dialog(zazi::App& app,
                                                                       const zazi::Entity<AIChatWindowState>& state,
                                                                       std::int64_t conversation_id) {
  const zazi::WeakEntity<AIChatWindowState> weak = state.downgrade();
  return open_chat_dialog(app, [weak, conversation_id](const zazi::WeakEntity<tovana_ui::DialogContent>& dialog, zazi::Window&,
                                                       zazi::App& a) {
    const zazi::EntityId dialog_id = dialog.entity_id();
    tovana_ui::Button remove = labelled_button("Delete", "Delete", radix_themes::ColorRole::Ruby);
    remove->base.interactivity.on_click([weak, dialog_id, conversation_id](const zazi::ClickEvent&, zazi::Window&, zazi::App& a2) {
      XLOG_DEBUG(kDeleteTarget, "conversation_id=" + std::to_string(conversation_id));
      // The dialog is dismissed before the state is looked up, so it closes even when the window
      // state is gone.
      dismiss(a2, dialog_id);
      auto s = weak.upgrade();
      if (!s) return;
      // Leaves for the new-conversation page and resets the composer before deleting, so the
      // conversation page isn't on show when its conversation goes. This happens whichever
      // conversation is deleted, open or not.
      set_content_tab(a2, *s, 1);
      reset_composer_animators(a2, *s);
      delete_conversation(a2, *s, conversation_id);
    });
    return zazi::into_element(
        zazi::div()
            .child(zazi::div()
                       .style([&](StyleRefinement& s) { s = tovana_ui::xstyle_dialog_title(a); })
                       .child("Delete conversation"))
            .child(zazi::div()
                       .style([&](StyleRefinement& s) { s = tovana_ui::xstyle_dialog_p(a); })
                       .child("Are you sure you want to delete the conversation?"))
            .child(actions_row(a).child(zazi::component(cancel_button(dialog_id))).child(zazi::component(std::move(remove)))));
  });
}

}  // namespace tovana_ai_chat
