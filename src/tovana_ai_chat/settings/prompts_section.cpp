/*
 * Entities are built once in new_prompts_section and the tree around them is rebuilt by each
 * render call. An edit in the search field sets the store's search text; when the store notifies,
 * an observer refills one shared vector of table rows, from which the grid's functions take their
 * count and cells. Changes go through the overlays: their primary button emits a dismiss event for
 * its own overlay, then starts a detached operation on the prompt vector. Closures that belong to
 * an overlay or to the search field hold their target weakly, while the grid's functions hold the
 * store strongly and so keep it alive.
 */
#include "tovana_ai_chat/settings/prompts_section.h"

#include "headless/components/popper/popper_root.h"
#include "headless/components/tooltip/tooltip.h"
#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/settings/general_section.h"
#include "tovana_ai_chat/settings/settings_layout.h"
#include "tovana_ai_chat/xsettings/prompt/create_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/delete_prompt.h"
#include "tovana_ai_chat/xsettings/prompt/update_prompt.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/settings_entry.h"
#include "xlog/log.h"
#include "xstd/type_name.h"
#include "zazi/elements/component.h"
#include "zazi/elements/tooltip.h"
#include "zazi/window/any_view.h"

namespace tovana_ai_chat::settings {

using geometry::Pixels;
using radix_themes::ButtonVariant;
using radix_themes::ColorRole;
using tovana_ui::DialogContent;
using tovana_ui::DrawerContent;
using zazi::StyleRefinement;

namespace {

// Passed both to the enabled check and to the log call of the store observer, so one filter on
// this target decides both.
constexpr std::string_view kNotifyTarget = "zazi::entity::propagate_notify_entity";

using Children = std::shared_ptr<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>;

// The style moves into the closure, so the caller's object need not outlive this call. What comes
// back is a plain div that can take further styles and children.
zazi::Div styled(StyleRefinement style) {
  return zazi::div().style([style = std::move(style)](StyleRefinement& s) { zazi::refine_style(s, style); });
}

zazi::Div flex_column() {
  return zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
  });
}

// The overlays' row of buttons: at the end, the theme's second space step apart.
zazi::Div actions_row(const zazi::App& app) {
  // Read out here so that the lambda captures a plain number and keeps no reference to the app or
  // its theme.
  const float gap = space_step(tovana_ui::kit_theme_of(app), 2);
  return zazi::div().style([gap](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Row;
    s.justify_content = zazi::AlignContent::FlexEnd;
    s.gap.width = s.gap.height = geometry::DefiniteLength(Pixels(gap));
  });
}

// One string is both the element's id and its visible label, so a change of wording changes the id
// too. It must be a literal or have static storage, as from_static expects.
tovana_ui::Button labelled(const char* id, ColorRole role) {
  tovana_ui::Button b = tovana_ui::button_new(id);
  b->role = role;
  b->base.children.push_back(zazi::into_element(xstd::SharedString::from_static(id)));
  return b;
}

// A field that was not made reads as empty text, so the submit handler needs no check of its own.
std::string text_of(const std::optional<SettingsField>& field, const zazi::App& app) {
  return field ? field->access.text(app) : std::string();
}

// What a prompt drawer holds while it is open.
struct PromptForm {
  // The fields are optional because their builders return optionals. The views inside them hold
  // the inputs strongly, so whoever holds the form keeps the typed text.
  std::optional<SettingsField> name;
  std::optional<SettingsField> content;
  zazi::VecEntity<Prompt> prompt_vec_entity;
  // Its presence switches the form's mode: with a value the button reads "Save" and updates that
  // prompt, without one it reads "Create" and adds a prompt.
  std::optional<std::int64_t> prompt_id;  // the edit drawer's
};

// Runs through the drawer's children function and builds the button and its handler anew on every
// call. Nothing typed is lost by that, because the inputs live in the shared form and not in the
// elements made here.
zazi::AnyElement prompt_form_body(const std::shared_ptr<PromptForm>& shared, const zazi::WeakEntity<DrawerContent>& drawer,
                                  zazi::App& app) {
  const PromptForm& form = *shared;
  tovana_ui::Button primary = labelled(form.prompt_id ? "Save" : "Create", ColorRole::Accent);
  // The handler shares ownership of the form but holds the drawer weakly: the click needs the
  // form's texts in any case, the drawer only to dismiss it.
  primary->base.interactivity.on_click([shared, drawer](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    const PromptForm& f = *shared;
    // If the drawer is already gone there is nothing to dismiss, and the operation below still
    // starts.
    if (auto d = drawer.upgrade()) a.emit<headless::DismissEvent>(d->entity_id(), {});
    // The texts can be read after the dismiss event because `shared` keeps the inputs alive. The
    // accessors hold them weakly and would return empty text if the drawer had been their last
    // owner.
    xstd::SharedString name(text_of(f.name, a)), content(text_of(f.content, a));
    if (f.prompt_id) {
      // Detached, so the task runs on without an owner and the handler returns at once. By the
      // time a failure is known, the drawer has already been told to close.
      update_prompt(a, *f.prompt_id, std::move(name), std::move(content), f.prompt_vec_entity).detach_with_error_log(a);
    } else {
      create_prompt(a, std::move(name), std::move(content), f.prompt_vec_entity).detach_with_error_log(a);
    }
  });
  // Captures by reference and must therefore stay within this call. Without a field the block
  // still shows its label, with nothing beneath it.
  auto block = [&](const char* label, const std::optional<SettingsField>& field) {
    zazi::Div column = flex_column().child(styled(tovana_ui::xstyle_form_label(app)).child(label));
    if (field) column = std::move(column).child(field->view.into_element());
    return styled(tovana_ui::xstyle_drawer_p(app)).child(std::move(column));
  };
  return zazi::into_element(zazi::div()
                                .child(styled(tovana_ui::xstyle_drawer_title(app)).child("Prompt"))
                                .child(block("Name", form.name))
                                .child(block("Content", form.content))
                                .child(actions_row(app)
                                           .child(zazi::component(tovana_ai_chat::cancel_button(drawer.entity_id())))
                                           .child(zazi::component(std::move(primary)))));
}

// Common to the new and the edit drawer, which differ only in the form they pass in. The children
// function takes a share of the form, so the form lives at least as long as the drawer keeps that
// function.
zazi::Entity<DrawerContent> prompt_drawer(zazi::App& app, std::shared_ptr<PromptForm> form) {
  zazi::Entity<DrawerContent> drawer = tovana_ui::new_kit_drawer_content(app);
  app.update_entity(drawer, [&](DrawerContent& d, zazi::Context<DrawerContent>&) {
    auto s = tovana_ui::kit_drawer_content_state_mut(d);
    s->style_fn = tovana_ui::drawer_padding_style(geometry::Rems(1.5f));
    // The drawer goes in as a weak handle, since its own state stores this function: a strong
    // handle would make the drawer hold itself and never be released.
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [form, weak = drawer.downgrade()](zazi::Window&, zazi::App& a) { return prompt_form_body(form, weak, a); });
  });
  return drawer;
}

// The triggers capture the prompt's id and not its row index, so a button keeps meaning the same
// prompt when a search or a deletion shifts the rows. Drawer and dialog are made when a trigger's
// function runs, so drawing a row creates no overlay.
std::vector<zazi::AnyElement> row_actions(std::int64_t id, const zazi::VecEntity<Prompt>& prompts) {
  std::vector<zazi::AnyElement> out;
  out.push_back(zazi::into_element(tovana_ui::edit_prompt_trigger([id, prompts](zazi::Window& w, zazi::App& app) {
    return std::optional(edit_prompt_drawer(app, w, id, prompts));
  })));
  out.push_back(zazi::into_element(tovana_ui::delete_prompt_trigger([id, prompts](zazi::Window&, zazi::App& app) {
    return std::optional(delete_prompt_dialog(app, id, prompts));
  })));
  return out;
}

// Takes the store's rows as they stand, in their order: element n comes from store.rows[n].
// Nothing is filtered here, so narrowing by the search text has to be done in the store.
std::vector<tovana_ui::TableRow> table_rows_of(const PromptStore& store) {
  std::vector<tovana_ui::TableRow> out;
  out.reserve(store.rows.size());
  for (const PromptRow& row : store.rows) out.push_back(prompt_table_row(row));
  return out;
}

}  // namespace

// The id goes in twice, as the identity of the row and as its first value. A prompt with id 7,
// name "A" and content "B" gives id 7 and the values 7, "A", "B" and an empty optional, one for
// each of the four columns.
tovana_ui::TableRow prompt_table_row(const PromptRow& row) {
  tovana_ui::TableRow out;
  out.id = row.id;
  out.values = {radix_themes::cell_value_i64(row.id), radix_themes::cell_value_text(row.name),
                radix_themes::cell_value_text(row.content), std::nullopt};
  return out;
}

// Column order is the order of kPromptColumns, and the values in prompt_table_row are laid out to
// match it. Reorder both together.
std::vector<headless::Column> prompt_table_columns() {
  std::vector<headless::Column> out;
  for (const PromptColumn& c : kPromptColumns) {
    // For the Index kind the entry's id, header and width are not read; index_column() brings its
    // own. Every other kind, the actions column included, becomes a text column built from the
    // entry.
    headless::Column column = c.kind == PromptColumnKind::Index
                                  ? headless::index_column()
                                  : headless::new_column(xstd::SharedString(std::string(c.id)),
                                                         xstd::SharedString(std::string(c.header)))
                                        .with_width(Pixels(c.width_px))
                                        .with_value_type(headless::ValueType::Text);
    // Set after the choice above, so that resizing and pinning apply to the index column as well.
    column.is_resizable = true;
    column.is_pinned = c.pinned;
    out.push_back(std::move(column));
  }
  return out;
}

// Makes fresh inputs on each call, so text left in a drawer that was closed earlier does not come
// back. Leaving prompt_id empty is what selects creation.
zazi::Entity<DrawerContent> new_prompt_drawer(zazi::App& app, zazi::Window& window, zazi::VecEntity<Prompt> prompts) {
  auto form = std::make_shared<PromptForm>();
  form->name = new_settings_text_field(window, app, "Name");
  form->content = new_settings_text_area(window, app, "Content");
  form->prompt_vec_entity = std::move(prompts);
  return prompt_drawer(app, std::move(form));
}

// The inputs are filled once, with the prompt as it is when the drawer opens. Later changes to the
// prompt do not reach them, and saving passes both texts, not only the edited one.
zazi::Entity<DrawerContent> edit_prompt_drawer(zazi::App& app, zazi::Window& window, std::int64_t prompt_id,
                                               zazi::VecEntity<Prompt> prompts) {
  // A copy and not a pointer, because making the inputs below changes the app from which the
  // prompt is read.
  std::optional<Prompt> found;
  for (const zazi::Entity<Prompt>& p : prompts.read(app)) {
    if (p.read(app).id == prompt_id) {
      found = p.read(app);
      break;
    }
  }
  auto form = std::make_shared<PromptForm>();
  form->name = new_settings_text_field(window, app, "Name");
  form->content = new_settings_text_area(window, app, "Content");
  // With no prompt of that id both inputs stay empty, and the drawer still opens in its edit form.
  if (found && form->name) form->name->access.set_text(app, found->name.str());
  if (found && form->content) form->content->access.set_text(app, found->content.str());
  form->prompt_vec_entity = std::move(prompts);
  form->prompt_id = prompt_id;
  return prompt_drawer(app, std::move(form));
}

// Needs no shared form as the drawers do: the id and the handle to the prompt vector are captured
// by value, and nothing is typed.
zazi::Entity<DialogContent> delete_prompt_dialog(zazi::App& app, std::int64_t prompt_id, zazi::VecEntity<Prompt> prompts) {
  zazi::Entity<DialogContent> dialog = tovana_ui::new_kit_dialog_content(app);
  // Weak for the same reason as in prompt_drawer: the dialog's state stores the function that uses
  // this handle.
  const zazi::WeakEntity<DialogContent> weak = dialog.downgrade();
  app.update_entity(dialog, [&](DialogContent& d, zazi::Context<DialogContent>&) {
    auto s = tovana_ui::kit_dialog_content_state_mut(d);
    s->on_render = tovana_ui::dialog_width_style(Pixels(400));
    s->children = std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
        [weak, prompt_id, prompts](zazi::Window&, zazi::App& a) {
          // Made inside the children function because it is moved into the element tree below; a
          // button made outside would be spent after the first call.
          tovana_ui::Button remove = labelled("Delete", ColorRole::Ruby);
          remove->base.interactivity.on_click([weak, prompt_id, prompts](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
            if (auto d = weak.upgrade()) app.emit<headless::DismissEvent>(d->entity_id(), {});
            delete_prompt(app, prompt_id, prompts).detach_with_error_log(app);
          });
          return zazi::into_element(
              zazi::div()
                  .child(styled(tovana_ui::xstyle_dialog_title(a)).child("Delete prompt"))
                  .child(styled(tovana_ui::xstyle_dialog_p(a)).child("Are you sure you want to delete the prompt?"))
                  .child(actions_row(a)
                             .child(zazi::component(tovana_ai_chat::cancel_button(weak.entity_id())))
                             .child(zazi::component(std::move(remove)))));
        });
  });
  return dialog;
}

// The order of steps matters: the store has to exist before the search can feed it, and the row
// vector before the grid's functions capture it. The section comes last and takes over the
// subscriptions, the search field and the grid.
zazi::Entity<PromptsSection> new_prompts_section(zazi::App& app, float title_bar_height,
                                                 zazi::VecEntity<Prompt> prompt_vec_entity, zazi::Window& window) {
  std::optional<SettingsField> search = new_settings_text_field(window, app, kPromptSearchPlaceholder);
  zazi::Entity<PromptStore> store = new_prompt_store(app, prompt_vec_entity);
  // Waits here until the section exists and can take it over.
  std::optional<zazi::Subscription> searching;
  if (search) {
    // Holds the store weakly, so the search field does not prolong its life; text that arrives
    // after the store is gone is dropped.
    searching = search->on_change(app, [weak = store.downgrade()](zazi::App& a, std::string text) {
      if (auto s = weak.upgrade()) set_prompt_store_search(a, *s, std::move(text));
    });
  }
  // Filled now because the observer below runs only on a notification; until the first one the
  // table would otherwise be empty. The grid's functions, the observer and the section all share
  // this one vector.
  auto rows = std::make_shared<std::vector<tovana_ui::TableRow>>(table_rows_of(store.read(app)));
  zazi::Entity<tovana_ui::DataGrid> grid = tovana_ui::new_kit_data_grid(app);
  app.update_entity(grid, [&](tovana_ui::DataGrid& g, zazi::Context<tovana_ui::DataGrid>&) {
    kit_data_grid_set_style(g, [](StyleRefinement& s) { s.size.height = geometry::Length(geometry::Rems(32.0f)); });
    // The grid's functions hold the store: it lives as long as the grid.
    kit_data_grid_set_row_count(g, [rows, store](zazi::App&) {
      (void)store;
      // Counted from the shared vector and not from the store, so that the count and the cells
      // come from the same rows even while the store has changed and the observer has not yet run.
      return rows->size();
    });
    kit_data_grid_set_cell_renderer(g, [rows, prompts = prompt_vec_entity](zazi::Div cell, std::size_t row,
                                                                           const headless::Column& column,
                                                                           zazi::Window& w, zazi::App& a) {
      // The inner function borrows `prompts` from this closure, but row_actions copies the handle
      // into its triggers, so the buttons do not depend on that borrow.
      return tovana_ui::prompt_table_cell(
          std::move(cell), row, column, *rows,
          [&prompts](std::int64_t id, zazi::Window&, zazi::App&) { return row_actions(id, prompts); }, w, a);
    });
  });
  std::vector<zazi::Entity<headless::Column>> columns;
  // The temporary vector lives until the loop ends, so each column can be moved out of it into its
  // entity.
  for (headless::Column& c : prompt_table_columns()) {
    columns.push_back(app.new_entity<headless::Column>([&](zazi::Context<headless::Column>&) { return std::move(c); }));
  }
  tovana_ui::kit_data_grid_set_columns(grid.read(app), app, std::move(columns));
  return app.new_entity<PromptsSection>([&](zazi::Context<PromptsSection>& cx) {
    PromptsSection s;
    // Refills the vector in place. Pointing `rows` at a new vector would leave the grid's
    // functions reading the old one.
    s.subscriptions.push_back(cx.observe(store, [rows](PromptsSection&, zazi::Entity<PromptStore> st, zazi::Context<PromptsSection>& c) {
      // Asked first so that the message is put together only when Debug is on for this target.
      if (xlog::enabled(xlog::Level::Debug, kNotifyTarget)) {
        XLOG_DEBUG(kNotifyTarget, "notify_entity=" + std::string(xstd::type_name<PromptStore>()) +
                                      ", entity=" + std::string(xstd::type_name<PromptsSection>()));
      }
      *rows = table_rows_of(st.read(c));
      // Comes after the refill, so the frame it brings about reads the new rows.
      c.notify();
    }));
    if (searching) s.subscriptions.push_back(std::move(*searching));
    s.prompt_vec_entity = prompt_vec_entity;
    s.search_text_field = std::move(search);
    s.data_grid = grid;
    s.scroll_area = headless::new_scroll_area_entity(app);
    s.title_bar_height = title_bar_height;
    // The same vector that the grid reads, not a copy of it.
    s.table_rows = rows;
    s.store = store.downgrade();
    return s;
  });
}

zazi::AnyElement PromptsSection::render(zazi::Window&, zazi::Context<PromptsSection>& cx) {
  const tovana_ui::Theme& theme = tovana_ui::kit_theme_of(cx);
  // The golden tests reach this button by the name "NewPrompt", so a new name has to be carried
  // over to them.
  tovana_ui::Button add = tovana_ui::button_new("NewPrompt");
  add->variant = ButtonVariant::Soft;
  add->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(tabler_icons::TablerIcon::SquareRoundedPlus)));
  // The button shows only an icon; the tooltip puts its purpose into words.
  zazi::set_tooltip(add->base.interactivity,
                    [](zazi::Window&, zazi::App& app) { return headless::text_tooltip(app, xstd::SharedString::from_static("New prompt")); });
  // The content function captures its own handle to the prompts and not `this`, since it is called
  // later than this render.
  auto new_prompt = headless::popper_root<DrawerContent>("NewPrompt")
                        .anchor(headless::drawer_popper_anchor())
                        .trigger(zazi::div().child(zazi::component(std::move(add))))
                        .content([prompts = prompt_vec_entity](zazi::Window& w, zazi::App& app) {
                          return std::optional(new_prompt_drawer(app, w, prompts));
                        });
  zazi::Div toolbar = zazi::div()
                          .style([](StyleRefinement& s) {
                            s.display = zazi::Display::Flex;
                            s.flex_direction = zazi::FlexDirection::Row;
                            s.size.width = geometry::fraction_length(1.0f);
                            // Puts the button at the left edge and the search field at the right.
                            // Without a search field the button is the only child and stays at the
                            // left.
                            s.justify_content = zazi::AlignContent::SpaceBetween;
                          })
                          .child(std::move(new_prompt));
  if (search_text_field) toolbar = std::move(toolbar).child(search_text_field->view.into_element());
  zazi::Div content =
      section(theme).child(subsection(theme)
                               .child(subsection_name(theme).child("Prompts"))
                               .child(subsection_description(theme).child(
                                   subsection_description_text().child("Manage Tovana AI Chat’s prompts")))
                               .child(std::move(toolbar))
                               .child(zazi::div()
                                          .style([](StyleRefinement& s) { s.size.width = geometry::fraction_length(1.0f); })
                                          .child(zazi::AnyView::from(data_grid).into_element())));
  return section_pane("Prompts", title_bar_height, style, scroll_area, std::move(content), cx);
}

}  // namespace tovana_ai_chat::settings
