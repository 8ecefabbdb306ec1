/*
 * Builds the test page in two layers: a self-contained prompt grid with fixed columns and rows,
 * and a page object that draws the kit views around it. The page writes its picture when
 * constructed, creates its entities at the first render and reuses them in later ones, while the
 * element tree is built anew each time. The window options must come from the same page, because
 * they make the window deliver the theme state that rendering dereferences. Closures and
 * subscriptions hold the addresses of the page and the grid, so neither may move once in use.
 */
#pragma once
// The kit views together on one page, for the golden frames and the theme-switch benchmark: the
// title-bar toggles, the resizable sidebar unfolded, a reply (markdown with a chip, a PDF badge, a
// large picture and a code block) with the prompt table under it when asked for, and two notices
// in the toast stack. Also the prompt table's columns, rows and grid the data grid tests use.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "headless/components/resizable/resizable.h"
#include "radix_themes/components/xstyle.h"
#include "syntax/syntax_manager.h"
#include "syntax/syntax_themes.h"
#include "tovana_ui/components/button.h"
#include "tovana_ui/components/data_grid.h"
#include "tovana_ui/components/kit_views_test_support.h"
#include "tovana_ui/components/rich_text.h"
#include "tovana_ui/components/settings_entry.h"
#include "tovana_ui/components/sidebar.h"
#include "tovana_ui/components/toast.h"
#include "tovana_ui/components/toggle_buttons.h"
#include "zazi/elements/component.h"
#include "zazi/renderer/image.h"

namespace tovana_ui::test {

// ---- the prompt table ---------------------------------------------------------------------------

// The prompt table's four columns, numbered as the grid numbers them.
inline std::vector<headless::Column> prompt_columns() {
  using geometry::Pixels;
  // The order matters: the sample rows list their cells by position, so a column added or moved
  // here needs the same change in the rows.
  std::vector<headless::Column> out{
      headless::index_column(),
      headless::new_column(xstd::SharedString("name"), xstd::SharedString("Name")).with_width(Pixels(100)).resizable(true),
      headless::new_column(xstd::SharedString("content"), xstd::SharedString("Content")).with_width(Pixels(230)).resizable(true),
      headless::new_column(xstd::SharedString("actions"), xstd::SharedString("")).with_width(Pixels(100)).resizable(true),
  };
  // Numbered once the list is complete, so each number equals the position: index 0, name 1,
  // content 2, actions 3.
  for (std::size_t i = 0; i < out.size(); ++i) out[i].ix = i;
  return out;
}

// The ids 7, 9 and 12 differ from the row positions 0, 1 and 2, so code that mixes up the two
// shows in a test. The second row has two cells for four columns, which covers a row shorter than
// the column list; the third has a line break in its content. The empty last cell stands under the
// actions column, whose triggers are made from the row's id and not from a value.
inline std::vector<TableRow> sample_prompt_rows() {
  using radix_themes::cell_value_i64;
  using radix_themes::cell_value_text;
  return {
      TableRow{7, {cell_value_i64(7), cell_value_text(xstd::SharedString("Summarize")),
                   cell_value_text(xstd::SharedString("Summarize the text below.")), std::nullopt}},
      TableRow{9, {cell_value_i64(9), cell_value_text(xstd::SharedString("Short"))}},
      TableRow{12, {cell_value_i64(12), cell_value_text(xstd::SharedString("Translate")),
                    cell_value_text(xstd::SharedString("Translate the text below\nto French.")), std::nullopt}},
  };
}

// The actions the settings window gives each row: its two triggers, opening nothing here.
inline PromptRowActions prompt_row_triggers(std::vector<std::int64_t>* asked = nullptr) {
  // The list is borrowed: it must outlive the returned function. Each call appends the id again,
  // so a row drawn twice is recorded twice; with a null pointer nothing is recorded.
  return [asked](std::int64_t id, zazi::Window&, zazi::App&) {
    if (asked) asked->push_back(id);
    std::vector<zazi::AnyElement> out;
    out.push_back(zazi::into_element(edit_prompt_trigger([](zazi::Window&, zazi::App&) { return std::nullopt; })));
    out.push_back(zazi::into_element(delete_prompt_trigger([](zazi::Window&, zazi::App&) { return std::nullopt; })));
    return out;
  };
}

// A kit grid 160 px high over the prompt columns and rows, with the widths its column resizes
// reported.
struct PromptGrid {
  // The event handler captures the address of this object, so a grid must stay where it was
  // constructed; the page therefore builds it in place inside its optional.
  zazi::Entity<DataGrid> grid;
  std::vector<zazi::Entity<headless::Column>> columns;
  // Shared with the grid's two callbacks, which hold their own references. A test can change the
  // rows through this pointer, and the callbacks stay valid even if the grid entity outlives this
  // struct.
  std::shared_ptr<std::vector<TableRow>> rows = std::make_shared<std::vector<TableRow>>(sample_prompt_rows());
  // One entry for each grid event, in order of arrival, each holding that event's list of widths.
  std::vector<std::vector<geometry::Pixels>> reported;
  // Declared last and so destroyed first, before the list its handler writes to.
  zazi::Subscription events;

  explicit PromptGrid(zazi::App& app) : grid(new_kit_data_grid(app)) {
    app.update_entity(grid, [&](DataGrid& g, zazi::Context<DataGrid>&) {
      // The count is read from the shared rows at each call, not fixed here, so added or removed
      // rows are seen the next time the grid asks.
      kit_data_grid_set_row_count(g, [rows = rows](zazi::App&) { return rows->size(); });
      kit_data_grid_set_cell_renderer(g, [rows = rows](zazi::Div cell, std::size_t row, const headless::Column& column,
                                                       zazi::Window& window, zazi::App& a) {
        // The triggers are made without a list, so ids asked for through this grid are not
        // recorded.
        return prompt_table_cell(std::move(cell), row, column, *rows, prompt_row_triggers(), window, a);
      });
      kit_data_grid_set_style(g, [](zazi::StyleRefinement& s) { s.size.height = geometry::Length(geometry::Pixels(160)); });
    });
    // The loop keeps the temporary vector alive until it ends, and each column is copied into its
    // own entity. The handles stay in `columns`, so a test reads the same entities the grid was
    // given.
    for (headless::Column& c : prompt_columns()) {
      columns.push_back(app.new_entity<headless::Column>([&](zazi::Context<headless::Column>&) { return c; }));
    }
    kit_data_grid_set_columns(grid.read(app), app, columns);
    events = app.subscribe_to<headless::DataGridEvent>(
        grid, [this](const headless::DataGridEvent& e, zazi::App&) { reported.push_back(e.column_widths); });
  }
};

// ---- the views page -----------------------------------------------------------------------------

// A picture of colour bands (160 × 90), written into `folder`.
inline std::filesystem::path write_band_picture(const std::filesystem::path& folder) {
  zazi::RgbaImage image{160, 90, {}};
  // Four bytes for each pixel: 160 * 90 * 4 = 57600.
  image.pixels.resize(160 * 90 * 4);
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 160; ++x) {
      // Rows are stored one after the other without padding. The pixel at x = 2, y = 1 starts at
      // byte (160 + 2) * 4 = 648.
      std::uint8_t* p = image.pixels.data() + (y * 160 + x) * 4;
      // Dividing by the last index and not by the width makes the ramp reach both ends: x = 0
      // gives 0, x = 80 gives 20400 / 159 = 128, x = 159 gives 255. The next line does the same
      // downwards with 89.
      p[0] = static_cast<std::uint8_t>(x * 255 / 159);
      p[1] = static_cast<std::uint8_t>(y * 255 / 89);
      p[2] = 160;
      p[3] = 255;
    }
  }
  // Comes before the write because the folder may not exist yet; one that is already there is no
  // error.
  std::filesystem::create_directories(folder);
  const std::filesystem::path path = folder / "bands.png";
  auto written = zazi::write_png(path, image);
  // A failed write marks the test as failed but does not stop it, since the fatal assertions
  // cannot be used in a function that returns a value. The path is returned in that case too.
  if (!written) ADD_FAILURE() << written.error().debug_text();
  return path;
}

// The reply: a paragraph, the picture as a chip, a PDF badge, the picture large and a code block.
inline std::string kit_views_reply(const std::filesystem::path& files, const std::filesystem::path& picture) {
  // The blank lines make each part a Markdown block of its own. The same picture is named twice
  // and the class decides its form: "user-content" gives the chip, "assistant-content" the large
  // picture. The PDF is named by path and nothing here creates it.
  return "Here is the chart you asked for, with the **two files**:\n\n"
         "<img src=\"file://" + picture.string() + "\" title=\"a-rather-long-file-name-of-a-chart.png\" class=\"user-content\">\n\n"
         "<embed src=\"file://" + (files / "report.pdf").string() + "\" name=\"report.pdf\" type=\"application/pdf\">\n\n"
         "<img src=\"file://" + picture.string() + "\" class=\"assistant-content\">\n\n"
         "```cpp\nint main() { return 0; }\n```\n";
}

// The page's parts, made at its first render (the App is at hand there). `files` is the files
// folder the picture is written into; the page must outlive its window.
struct KitViewsPageOptions {
  bool prompt_table = false;  // the prompt table under the reply
};

class KitViewsPage {
 public:
  // Members are initialised in their declaration order, so `files` must stay declared before
  // `picture`, whose initialiser writes into that folder.
  explicit KitViewsPage(std::filesystem::path files_folder, KitViewsPageOptions options = {})
      : files(std::move(files_folder)), picture(write_band_picture(files)), options_(options) {}

  // What KitViewWindow's options need beside the size: the theme state goes to `theme_state`.
  KitViewOptions window_options(float width, float height, AppThemeMode mode, float scale = 1.0f) {
    KitViewOptions o;
    o.width = width;
    o.height = height;
    o.stored_theme_mode = mode;
    o.scale = scale;
    // The window stores the theme state through this pointer into the page. It has to be filled
    // before the first render, which dereferences it for the theme button.
    o.theme_state_out = &theme_state;
    return o;
  }

  KitViewWindow::Build build() {
    // The closure refers to this page by address, so the page must not be moved or copied from
    // after handing it out.
    return [this](zazi::Window& win, zazi::App& app) { return render(win, app); };
  }

  // After the window opened: the sidebar unfolds, a toast and the update notice show, and both
  // run to rest.
  void unfold_and_notify(KitViewWindow& w) {
    using namespace std::chrono_literals;
    // Forces one render first: the animator and the toaster dereferenced below do not exist before
    // it.
    w.with_window([](zazi::Window& win, zazi::App&) { win.refresh(); });
    w.frame();
    w.update([&](zazi::App& app) {
      sidebar_animator_toggle(app, *animator);
      kit_toaster_show_text(app, *toaster, "Unable to save message");
      toast_app_update(app, *toaster, "1.2.3");
    });
    // This frame draws the changes at their start, before the clock moves. After the 400 ms the
    // waiting tasks run until none is ready, and the last frame draws the state they left.
    w.frame();
    w.advance(400ms);
    w.app.t.run_until_parked();
    w.frame();
  }

  std::filesystem::path files;
  std::filesystem::path picture;
  // Empty until the first render; its presence is also the mark that the parts were made.
  std::optional<zazi::Entity<RichText>> reply;
  std::optional<zazi::Entity<KitToaster>> toaster;
  std::optional<zazi::Entity<SidebarWidth>> width;
  std::optional<zazi::Entity<headless::ResizableGroup>> group;
  std::optional<zazi::Entity<SidebarAnimator>> animator;
  std::optional<zazi::Entity<ThemeState>> theme_state;
  // Stays empty unless the options ask for the table, and the layout tests it for that reason.
  std::optional<PromptGrid> prompt_table;

 private:
  void make(zazi::App& app) {
    // The syntax manager and the picture folder are put into the App before the reply is made,
    // since the reply's text has a code block and local pictures. Without a syntax manager the
    // test program ends here.
    auto manager = syntax::SyntaxManager::create(syntax::github_light_theme());
    if (!manager) xstd::fatal(manager.error());
    app.set_global(std::move(*manager));
    zazi::set_app_image_loading(app, nullptr, files);
    reply = rich_text_new(app, xstd::SharedString(kit_views_reply(files, picture)));
    toaster = new_kit_toaster(app);
    // Made before the animator, which is tied to this entity and takes its unfolded width, 180 px,
    // from it.
    width = app.new_entity<SidebarWidth>([](auto&) { return SidebarWidth{geometry::Pixels(180)}; });
    group = headless::new_resizable_group(app, zazi::ElementId("AppWindowResizableGroup"), headless::Axis::Horizontal);
    animator = sidebar_animator_new(app, *width);
    // Constructed in place, because the grid's subscription keeps the address of the object.
    if (options_.prompt_table) prompt_table.emplace(app);
  }

  zazi::AnyElement render(zazi::Window& win, zazi::App& app) {
    if (!reply) make(app);
    // Read again at every render, as are the two grey steps used below, so a theme switch changes
    // the fills without the parts being made anew.
    const Theme& theme = kit_theme_of(app);
    const zazi::Hsla panel = radix_themes::theme_gray_scale(theme.radix.colors).step(2);
    zazi::Div bar = zazi::div()
                        .style([](zazi::StyleRefinement& s) {
                          s.display = zazi::Display::Flex;
                          s.align_items = zazi::AlignItems::Center;
                          s.gap.width = zazi::DefiniteLength(geometry::Rems(0.5f));
                          s.padding.left = s.padding.right = zazi::DefiniteLength(geometry::Rems(1.0f));
                          s.size.height = geometry::Length(geometry::Pixels(48));
                        })
                        .child(zazi::component(sidebar_toggle_button(*animator)))
                        .child(zazi::component(theme_mode_toggle_button(app, *theme_state)))
                        .child(zazi::component(send_button()));
    zazi::Div side = zazi::div()
                         .style([panel](zazi::StyleRefinement& s) {
                           s.size.width = s.size.height = geometry::fraction_length(1.0f);
                           s.background = zazi::Fill(panel);
                           s.padding.left = s.padding.top = zazi::DefiniteLength(geometry::Rems(1.0f));
                         })
                         .child(xstd::SharedString("Conversations"));
    // The table flag is copied into the style closure. With a table the content becomes a column
    // with a gap between reply and grid; without one the display mode is left unset, so the reply
    // alone is laid out as in a plain box.
    zazi::Div content = zazi::div()
                            .style([table = prompt_table.has_value()](zazi::StyleRefinement& s) {
                              s.padding.left = s.padding.right = s.padding.top = zazi::DefiniteLength(geometry::Rems(1.0f));
                              s.size.width = geometry::fraction_length(1.0f);
                              if (table) {
                                s.display = zazi::Display::Flex;
                                s.flex_direction = zazi::FlexDirection::Column;
                                s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
                              }
                            })
                            .child(*reply);
    if (prompt_table) content = std::move(content).child(prompt_table->grid);
    headless::Resizable main = headless::resizable_panel_default();
    headless::push_resizable_child(main, zazi::into_element(std::move(content)));
    // Takes over both panel elements, and the animator then takes over the result. They serve one
    // frame, which is why they are built in each render while the group and the animator persist.
    SidebarResizable s = sidebar_resizable_push_panel(sidebar_resizable_new(*group, zazi::into_element(std::move(side))),
                                                      std::move(main));
    const zazi::Hsla page_fill = radix_themes::theme_gray_scale(theme.radix.colors).step(1);
    return zazi::into_element(zazi::div()
                                  .style([page_fill](zazi::StyleRefinement& st) {
                                    st.size.width = st.size.height = geometry::fraction_length(1.0f);
                                    st.display = zazi::Display::Flex;
                                    st.flex_direction = zazi::FlexDirection::Column;
                                    st.background = zazi::Fill(page_fill);
                                  })
                                  .child(std::move(bar))
                                  .child(zazi::div()
                                             .style([](zazi::StyleRefinement& st) { st.flex_grow = 1.0f; })
                                             .child(sidebar_animator_render(*animator, std::move(s), win, app)))
                                  .child(zazi::AnyView::from(*toaster).into_element()));
  }

  KitViewsPageOptions options_;
};

}  // namespace tovana_ui::test
