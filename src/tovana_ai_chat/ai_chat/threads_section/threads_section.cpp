/*
 * Builds the row of thread columns and keeps a map from thread id to the section entity that fills
 * the column. Rendering looks each listed thread up in the map, makes the section on a miss, and
 * pushes a panel for it into the shared resizable group. Two observers set up at construction
 * shrink the map: one empties it when the content tab becomes 2, the other drops ids that have
 * left the thread list. The floating controls name their thread by id and hold the window state
 * weakly, so both are resolved again when a control is used.
 */
#include "tovana_ai_chat/ai_chat/threads_section/threads_section.h"

#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/thread_settings/edit_thread_drawer.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/operations.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/elements/component.h"

namespace tovana_ai_chat {

namespace {
constexpr const char* kDeleteTarget = "tovana_ai_chat::ai_chat::threads_section::actions_section::xdelete_thread_button";

using Sections = std::unordered_map<std::int64_t, zazi::Entity<ThreadSection>>;
using tabler_icons::TablerIcon;

// Resolves the name by a linear scan in which provider id and model id must both match, so the
// same model id under another provider is passed over. The result is empty when either setting is
// unset or no listed model matches; the settings button then shows its icon alone.
std::optional<xstd::SharedString> thread_model_name(const zazi::App& app, const zazi::Entity<AppState>& app_state,
                                                    const ThreadSettings& settings) {
  if (!settings.provider_id || !settings.model_id) return std::nullopt;
  for (const auto& item : app_state.read(app).provider_model_vec_entity.read(app)) {
    const ai::ProviderModelItem& m = item.read(app);
    if (ai::provider_id(m.provider()).view() == settings.provider_id->view() &&
        ai::model_id(m.model()).view() == settings.model_id->view()) {
      return ai::model_name(m.model());
    }
  }
  return std::nullopt;
}

// The thread is carried as an id and the window state weakly, so an open dialog does not keep the
// window state alive. Nothing is deleted until the "Delete" click, which does nothing beyond
// closing the dialog if the state has gone by then.
zazi::Entity<tovana_ui::DialogContent> delete_thread_dialog(zazi::App& app, const zazi::WeakEntity<AIChatWindowState>& state,
                                                            std::int64_t thread_id) {
  return open_chat_dialog(app, [state, thread_id](const zazi::WeakEntity<tovana_ui::DialogContent>& dialog, zazi::Window&,
                                                  zazi::App& a) {
    // Taken as a plain id so that both buttons' click handlers can dismiss the dialog without
    // holding a handle to it.
    const zazi::EntityId dialog_id = dialog.entity_id();
    tovana_ui::Button remove = labelled_button("Delete", "Delete", radix_themes::ColorRole::Ruby);
    remove->base.interactivity.on_click([state, dialog_id, thread_id](const zazi::ClickEvent&, zazi::Window&, zazi::App& a2) {
      XLOG_DEBUG(kDeleteTarget, "thread_id=" + std::to_string(thread_id));
      dismiss(a2, dialog_id);
      if (auto s = state.upgrade()) delete_thread(a2, *s, thread_id);
    });
    return zazi::into_element(
        zazi::div()
            .child(zazi::div().style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_dialog_title(a); }).child("Delete thread"))
            .child(zazi::div()
                       .style([&](zazi::StyleRefinement& s) { s = tovana_ui::xstyle_dialog_p(a); })
                       .child("Are you sure you want to delete the thread?"))
            .child(actions_row(a).child(zazi::component(cancel_button(dialog_id))).child(zazi::component(std::move(remove)))));
  });
}

zazi::Div thread_actions(const zazi::App& app, const ThreadsSection& section, std::int64_t thread_id, zazi::Hsla border,
                         zazi::Hsla fill) {
  const zazi::WeakEntity<AIChatWindowState> weak_state = section.ai_chat_window_state.downgrade();
  tovana_ui::Button edit =
      tovana_ui::button_with_style_modifier(tovana_ui::edit_thread_button_preset("EditThread"), &tovana_ui::full_corner_radii_style);
  edit->size = 1;
  // Looked up afresh whenever the row is built, so the label follows the thread's current
  // settings. The name, when there is one, is pushed before the icon and so comes first among the
  // children.
  if (auto thread = find_thread_by_id(app, section.ai_chat_window_state, thread_id)) {
    if (auto name = thread_model_name(app, section.app_state, thread->read(app).settings)) {
      edit->base.children.push_back(zazi::into_element(*name));
    }
  }
  edit->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::MessageCog)));
  edit = button_with_tab_index(std::move(edit), 10);
  tovana_ui::Button remove =
      tovana_ui::button_with_style_modifier(icon_button_preset("DeleteThread"), &tovana_ui::full_corner_radii_style);
  remove->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::Trash)));
  remove->size = 1;
  remove->role = radix_themes::ColorRole::Ruby;
  zazi::Div row = zazi::div()
                      .style([border, fill](zazi::StyleRefinement& s) {
                        // Absolute placement is relative to the column, whose content div is given
                        // a relative position in render; without that the row would not be
                        // anchored to its own column.
                        s.position = zazi::Position::Absolute;
                        s.inset.right = geometry::Length(geometry::Rems(1.5f));
                        s.inset.bottom = geometry::Length(geometry::Rems(0.75f));
                        // A radius far larger than the row's height rounds the ends fully, giving
                        // a pill shape.
                        radix_themes::set_corner_radii(s, 9999.0f);
                        radix_themes::border_widths_one_px(s);
                        s.border_color = border;
                        s.background = zazi::Fill(fill);
                        radix_themes::set_shadows(
                            s, {radix_themes::box_shadow(1.0f, 2.0f, 0.0f, zazi::Hsla{0.0f, 0.0f, 0.0f, 0.05f}, false)});
                        s.padding.top = s.padding.right = s.padding.bottom = s.padding.left =
                            zazi::DefiniteLength(geometry::Rems(0.25f));
                        s.display = zazi::Display::Flex;
                        s.flex_direction = zazi::FlexDirection::Row;
                        s.align_items = zazi::AlignItems::Center;
                        s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(0.5f));
                        s.mouse_cursor = zazi::CursorStyle::PointingHand;
                      })
                      .block_mouse();
  row = std::move(row).child(drawer_popper_root(
      "EditThread", std::move(edit),
      [weak_state, app_state = section.app_state, thread_id](zazi::Window& w, zazi::App& a)
          -> std::optional<zazi::Entity<tovana_ui::DrawerContent>> {
        // The callback can run long after this row was built, so the state is upgraded here; an
        // empty result means there is no drawer to show.
        auto state = weak_state.upgrade();
        if (!state) return std::nullopt;
        return new_thread_settings_drawer(*state, thread_id, app_state, w, a);
      }));
  row = std::move(row).child(dialog_popper_root("DeleteThread", std::move(remove), [weak_state, thread_id](zazi::Window&, zazi::App& a) {
    return std::optional(delete_thread_dialog(a, weak_state, thread_id));
  }));
  return row;
}
}  // namespace

// The id 0 stands for "no conversation open", and the thread list is then not consulted at all.
// Otherwise this is a linear scan, and an unknown id gives an empty result that callers have to
// handle.
std::optional<zazi::Entity<Thread>> find_thread_by_id(const zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                      std::int64_t thread_id) {
  const Conversation& c = state.read(app).conversation.read(app);
  if (c.id == 0) return std::nullopt;
  for (const auto& t : c.thread_vec_entity.read(app)) {
    if (t.read(app).id == thread_id) return t;
  }
  return std::nullopt;
}

// Copies the handles the section needs out of the two states and registers its observers. The
// subscriptions are stored in the entity itself, so they last as long as it does.
zazi::Entity<ThreadsSection> new_threads_section(zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                                 const zazi::Entity<AppState>& app_state) {
  return app.new_entity<ThreadsSection>([&](zazi::Context<ThreadsSection>& cx) {
    const AIChatWindowState& w = state.read(app);
    ThreadsSection s;
    s.threads_group = w.threads_resizable_group;
    s.thread_sections = std::make_shared<xstd::RefCell<Sections>>();
    s.ai_chat_window_state = state;
    s.provider = app_state.read(app).open_ai_provider;
    s.app_state = app_state;
    // Emptying the map drops the cached sections, so the next render makes new ones for every
    // thread listed.
    s.subscriptions[0] = cx.observe(w.content_tab, [](ThreadsSection& self, zazi::Entity<AIChatContentTab> tab,
                                                      zazi::Context<ThreadsSection>& c) {
      if (tab.read(c).tab == 2) self.thread_sections->borrow_mut()->clear();
    });
    // The thread list of the open conversation: one entity for the window's life, its contents
    // replaced by each opening.
    s.subscriptions[1] = cx.observe(w.conversation.read(app).thread_vec_entity.entity(),
                                    [](ThreadsSection& self, zazi::Entity<zazi::EntityList<Thread>> list,
                                       zazi::Context<ThreadsSection>& c) {
                                      // Sections are matched by id, not by position, so reordering
                                      // the list discards none of them. With sections cached for
                                      // 1, 2 and 3 and a new list of 1 and 3, only the section of
                                      // 2 is erased. Threads new to the list are not added here;
                                      // render makes their sections when it first meets them.
                                      std::vector<std::int64_t> ids;
                                      for (const auto& t : list.read(c)) ids.push_back(t.read(c).id);
                                      auto map = self.thread_sections->borrow_mut();
                                      std::erase_if(*map, [&](const auto& kv) {
                                        return std::find(ids.begin(), ids.end(), kv.first) == ids.end();
                                      });
                                    });
    return s;
  });
}

// Works in a fixed order: style the group, stop if no conversation is open, then find or make a
// section per thread and push its panel. The group is an entity of the window state, not of this
// section, so changes to it go through update.
zazi::AnyElement ThreadsSection::render(zazi::Window&, zazi::Context<ThreadsSection>& cx) {
  const radix_themes::ThemeColorScale& gray = radix_themes::theme_gray_scale(tovana_ui::kit_theme_of(cx).radix.colors);
  const zazi::Hsla border = gray.step(7);
  const zazi::Hsla fill = gray.step(1);
  const Conversation& conversation = ai_chat_window_state.read(cx).conversation.read(cx);
  const std::int64_t conversation_id = conversation.id;
  // Held by value, because the loop below hands the context to calls that may change entities, and
  // a reference into the conversation should not be relied on across them.
  const zazi::EntityList<Thread> threads = conversation.thread_vec_entity.read(cx);
  // Done before the early return, so that the group fills its parent even when it has no thread to
  // show.
  threads_group.update(cx, [](ResizableGroup& g, zazi::Context<ResizableGroup>&) {
    g.style.size.width = g.style.size.height = geometry::fraction_length(1.0f);
    g.style.display = zazi::Display::Flex;
    g.style.flex_direction = zazi::FlexDirection::Row;
    g.style.position = zazi::Position::Relative;
  });
  if (conversation_id == 0) return zazi::into_element(threads_group);
  const std::size_t n = threads.size();
  for (std::size_t ix = 0; ix < n; ++ix) {
    const std::int64_t id = threads[ix].read(cx).id;
    // The lookup's borrow sits in its own block so that it has ended before borrow_mut is called;
    // a RefCell does not allow a mutable borrow while another is live. The new section is also
    // made before the mutable borrow starts, so its construction does not run with the map locked.
    zazi::Entity<ThreadSection> column = [&] {
      {
        auto map = thread_sections->borrow();
        if (auto it = map->find(id); it != map->end()) return it->second;
      }
      zazi::Entity<ThreadSection> made = new_thread_section(cx, threads[ix], ai_chat_window_state, provider);
      thread_sections->borrow_mut()->emplace(id, made);
      return made;
    }();
    // The rule is drawn on the right edge of every column but the last. With three threads,
    // columns 0 and 1 get it and column 2 does not; a single thread gets none.
    const bool ruled = ix + 1 < n;
    zazi::Div content = zazi::div().style([ruled, border](zazi::StyleRefinement& s) {
      s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
      s.position = zazi::Position::Relative;
      s.flex_grow = 1.0f;
      s.size.height = geometry::fraction_length(1.0f);
      if (ruled) {
        s.border_widths.right = zazi::FixedLength(geometry::Pixels(1));
        s.border_color = border;
      }
    });
    content = std::move(content).child(column);
    // A lone thread gets no floating row, so this view offers no way to delete the last remaining
    // thread.
    if (n > 1) content = std::move(content).child(thread_actions(cx, *this, id, border, fill));
    headless::Resizable panel = headless::resizable_panel_default();
    headless::push_resizable_child(panel, std::move(content));
    // The panel is moved into the group, so it must be complete, with its content pushed, before
    // this call.
    threads_group.update(cx, [&](ResizableGroup& g, zazi::Context<ResizableGroup>&) { headless::push_resizable(g, std::move(panel)); });
  }
  return zazi::into_element(threads_group);
}

}  // namespace tovana_ai_chat
