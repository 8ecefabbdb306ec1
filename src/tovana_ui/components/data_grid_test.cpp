// The kit data grid: the prompt table's cell function (a table of cells), a column resize reaching
// the kit grid's subscribers, and golden frames of a prompt table light and dark at scale 1 and 2.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tabler_icons/asset_manager.h"
#include "tovana_ui/components/data_grid.h"
#include "tovana_ui/components/kit_views_page_test_support.h"
#include "tovana_ui/components/settings_entry.h"
#include "tovana_ui/window_root.h"
#include "tovana_ui/xtheme/theme.h"
#include "tovana_ui/xtheme/theme_state.h"
#include "zazi/elements/headless_test_window.h"
#include "radix_themes/components/xstyle.h"
#include "zazi/elements/img_assets.h"
#include "zazi/elements/text_element.h"
#include "zazi/image/asset_source.h"
#include "zazi/renderer/golden_test_support.h"
#include "zazi/window/headless/golden_frame_test_support.h"

namespace tovana_ui {
namespace {

using geometry::Pixels;
using radix_themes::CellValue;
using radix_themes::cell_value_text;

// Gives the test app the icon documents built into tabler_icons, so that icon elements can be
// drawn without files on disk.
class TablerAssets final : public zazi::AssetSource {
 public:
  tl::expected<std::optional<std::span<const std::uint8_t>>, zazi::Error> load(std::string_view path) const override {
    if (auto document = tabler_icons::tabler_icons_load(path)) {
      return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(document->data()), document->size());
    }
    // An unknown path is answered with an empty optional, which means no such asset, and not with
    // an error.
    return std::nullopt;
  }
  tl::expected<std::vector<xstd::SharedString>, zazi::Error> list(std::string_view) const override {
    return std::vector<xstd::SharedString>{};
  }
};

using test::PromptGrid;
using test::prompt_columns;
using test::prompt_row_triggers;
using test::sample_prompt_rows;

// Looks at the last child only. No children gives nullopt, and a child of another kind gives a
// marker string, so a wrong element shows up in the failure message instead of passing for an
// empty cell.
std::optional<std::string> text_of_cell(const zazi::Div& d) {
  if (d.children.empty()) return std::nullopt;
  auto* t = dynamic_cast<zazi::WindowElement<zazi::SharedText>*>(&d.children.back().object());
  if (!t) return "<not text>";
  return std::string(t->element().text.view());
}

// The text of a cell whose text sits in one line box that cuts it with "…"; "<not cut>" when the
// box does not.
std::optional<std::string> text_of_text_cell(const zazi::Div& d) {
  if (d.children.empty()) return std::nullopt;
  const auto* line = d.children.back().downcast<zazi::Div>();
  // The line box must be the cell's single child: text placed directly in the cell, or a second
  // child beside the box, would escape the cut.
  if (!line || d.children.size() != 1) return "<not one line box>";
  const zazi::StyleRefinement& s = line->interactivity.base_style;
  // All the conditions are needed for "…" to appear: the text may not wrap, it must have the
  // ellipsis set, and the box must hide what runs over.
  const bool cuts = s.text && s.text->white_space == zazi::WhiteSpace::Nowrap && s.text->text_overflow &&
                    s.text->text_overflow->ellipsis.view() == "\u2026" && s.overflow.x == zazi::Overflow::Hidden;
  if (!cuts) return "<not cut>";
  return text_of_cell(*line);
}

// The ids of the popper roots among the cell's children.
std::vector<std::string> trigger_ids(const zazi::Div& d) {
  std::vector<std::string> out;
  for (const zazi::AnyElement& child : d.children) {
    // Stays empty when the child is neither of the two popper kinds. Such a child, or one whose id
    // is not a name, is still listed as "<other>", so the result has one entry per child in
    // drawing order.
    std::optional<zazi::ElementId> id;
    if (auto* edit = child.downcast<headless::PopperRoot<DrawerContent>>()) id = edit->element_id;
    if (auto* remove = child.downcast<headless::PopperRoot<DialogContent>>()) id = remove->element_id;
    const auto* name = id ? std::get_if<zazi::ElementIdName>(&id->variant()) : nullptr;
    out.push_back(name ? std::string(name->name.view()) : "<other>");
  }
  return out;
}

// A window whose root is the kit window root over what the test builds, after the kit's set-up in
// the appearance asked for.
class KitWindow {
 public:
  KitWindow(std::function<zazi::AnyElement(zazi::Window&, zazi::App&)> build, float width, float height,
            AppThemeMode mode = AppThemeMode::Light, float scale = 1.0f) {
    handle = app.t.update([&](zazi::App& a) {
      // The kit's set-up comes before the theme state, which is started in the mode asked for
      // before the window is opened: the first frame is already drawn in that mode.
      kit_init(a);
      zazi::set_app_asset_source(a, std::make_shared<TablerAssets>());
      theme_state_start(new_theme_state(a), mode, a);
      zazi::WindowBuilder builder =
          zazi::WindowBuilder::for_root<zazi::WindowRoot>([build = std::move(build)](zazi::Window& window, zazi::App& a2) {
            // The view holds its own copy of the build function, since the root builder's copy
            // belongs to the builder.
            zazi::Entity<zazi::TestView> view =
                a2.new_entity<zazi::TestView>([&](zazi::Context<zazi::TestView>&) { return zazi::TestView{build}; });
            return zazi::AnyView::from(
                kit_window_root(zazi::AnyView::from(view), xstd::SharedString::from_static(kUiFontFamily), window, a2));
          });
      builder.window_bounds = zazi::WindowBounds::windowed({{Pixels(0), Pixels(0)}, {Pixels(width), Pixels(height)}});
      auto opened = zazi::open_window(a, std::move(builder));
      // Without a window there is nothing to test, and the callers have no way to receive an error
      // from a constructor, so it ends the run with the error's text.
      if (!opened) xstd::fatal(opened.error().debug_text());
      return *opened;
    });
    // The scale can only be changed on a window that exists, so it is set after opening; the
    // redraw that follows makes a frame at the new scale.
    if (scale != 1.0f) control().simulate_scale_factor(scale);
    redraw();
  }
  // A destructor's body runs before its members are destroyed, so the element arena is emptied
  // while the app and its windows still exist.
  ~KitWindow() { zazi::element_arena_clear(); }

  zazi::HeadlessWindowControl& control() { return app.windows.last(); }
  // Refreshes the window before asking for a frame, so the frame is built anew even though no
  // input or notification has changed anything.
  void redraw() {
    app.update_window(handle, [](zazi::Window& window, zazi::App&) { window.refresh(); });
    control().request_frame();
  }
  // A frame follows each event, so the next one meets the layout and handlers that this one led
  // to. A drag needs this: its moves depend on the press having taken effect.
  void send(zazi::InputEvent event) {
    control().simulate_input(std::move(event));
    control().request_frame();
  }

  zazi::WindowTestApp app;
  zazi::AnyWindowHandle handle;
};

TEST(KitDataGrid, PromptTableCells) {
  // Filled by the row triggers with the prompt ids they are called for, across all the cases.
  std::vector<std::int64_t> asked;
  struct Case {
    const char* name;
    std::size_t row;
    std::size_t column;
    std::optional<std::string> text;
    std::vector<std::string> triggers;
  };
  // The sample has three rows, so row 3 is the first one past the end. Row 1 is the short one: it
  // lacks a content value but must still get its buttons, because they depend on the row's id and
  // not on its values.
  const std::vector<Case> cases = {
      {"row == count: unchanged", 3, 1, std::nullopt, {}},
      {"row-number column: counted from 1", 0, 0, "1", {}},
      {"row-number column, third row", 2, 0, "3", {}},
      {"name", 0, 1, "Summarize", {}},
      {"content up to its first line", 2, 2, "Translate the text below…", {}},
      {"actions", 0, 3, std::nullopt, {"EditPrompt", "DeletePrompt"}},
      {"short row: content empty", 1, 2, std::nullopt, {}},
      {"short row: actions still there", 1, 3, std::nullopt, {"EditPrompt", "DeletePrompt"}},
  };
  const std::vector<TableRow> rows = sample_prompt_rows();
  const std::vector<headless::Column> columns = prompt_columns();
  // The window draws an empty Div; it is here because prompt_table_cell needs a Window and an App
  // to make the row's buttons.
  KitWindow w([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::div()); }, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.app.update_window(w.handle, [&](zazi::Window& window, zazi::App& app) {
      zazi::Div given = zazi::div();
      given.interactivity.base_style.flex_grow = 3.0f;  // marks the cell handed in
      const zazi::Div cell = prompt_table_cell(std::move(given), c.row, columns[c.column], rows, prompt_row_triggers(&asked),
                                               window, app);
      // Holds for each case, the row past the end included: what comes back is the cell handed in,
      // filled or untouched, and never a fresh Div.
      EXPECT_EQ(cell.interactivity.base_style.flex_grow, 3.0f);
      // A case with triggers checks the buttons and their centring; its text field is not looked
      // at.
      if (!c.triggers.empty()) {
        EXPECT_EQ(trigger_ids(cell), c.triggers);
        EXPECT_EQ(cell.interactivity.base_style.justify_content, zazi::AlignContent::Center);
      } else {
        // The row numbers as they are; a name or a content in a line that ends with "…" where the
        // column cuts it.
        EXPECT_EQ(c.column == 0 ? text_of_cell(cell) : text_of_text_cell(cell), c.text);
        // An expected nullopt also requires that no child was added at all, so an empty line box
        // left in the cell would fail.
        if (!c.text) {
          EXPECT_TRUE(cell.children.empty());
        }
      }
    });
  }
  // Two cases reach the actions column, for row 0 and then row 1, which gives 7 and then 9. A call
  // made for another column or for the row past the end would add an id here.
  EXPECT_EQ(asked, (std::vector<std::int64_t>{7, 9})) << "each actions cell is made for its row's prompt";
}

TEST(KitDataGrid, ShadcnCellsAreEmpty) {
  KitWindow w([](zazi::Window&, zazi::App&) { return zazi::into_element(zazi::div()); }, 100, 100);
  w.app.t.update([](zazi::App& app) {
    app.global_mut<Theme>().family = ThemeFamily::ShadcnUi;
    const radix_themes::CellValue v = cell_value_text(xstd::SharedString("x"));
    const headless::Column column = prompt_columns()[1];
    // The child put in beforehand shows that the result is a new Div: if the given cell were
    // returned, "kept?" would still be in it.
    EXPECT_TRUE(xrender_ix_cell(zazi::div().child("kept?"), 0, app).children.empty());
    EXPECT_TRUE(xrender_cell(zazi::div().child("kept?"), 0, column, &v, app).children.empty());
    // The family belongs to the app's global theme, so it is put back before the update ends and
    // the window goes on under the family it was opened with.
    app.global_mut<Theme>().family = ThemeFamily::RadixThemes;
  });
}

TEST(KitDataGrid, AColumnResizeEmitsColumnWidths) {
  // Declared before the window because the build function refers to it and is run again for later
  // frames.
  std::optional<PromptGrid> g;
  KitWindow w(
      [&g](zazi::Window&, zazi::App& app) {
        // The grid needs an App, so it is made at the first build and then reused. Making it anew
        // each time would lose the drag in progress and the widths it has set.
        if (!g) g.emplace(app);
        return zazi::into_element(zazi::div()
                                      .style([](zazi::StyleRefinement& s) {
                                        s.size.width = geometry::Length(Pixels(600));
                                      })
                                      .child(g->grid));
      },
      600, 200);
  w.redraw();
  // The name column's head cell spans x 51..151 inside the grid's 1 px frame; its handle sits at
  // its right end.
  w.send(zazi::test::move_to(146, 16));
  w.send(zazi::test::press_at(146, 16, zazi::MouseButton::Left));
  w.send(zazi::test::move_to(180, 16, zazi::MouseButton::Left));
  // Two moves with the button held, so the drag passes through an intermediate width; only the
  // final one may be reported.
  w.send(zazi::test::move_to(220, 16, zazi::MouseButton::Left));
  EXPECT_TRUE(g->reported.empty()) << "nothing before the release";
  w.send(zazi::test::release_at(220, 16, zazi::MouseButton::Left));
  ASSERT_EQ(g->reported.size(), 1u);
  const std::vector<Pixels>& widths = g->reported[0];
  ASSERT_EQ(widths.size(), 4u);
  EXPECT_EQ(widths[0], Pixels(50));
  // The pointer goes from 146 to 220, 74 px to the right, so a column that began 100 px wide must
  // end above 150. The exact width is left open here and compared with the column's own on the
  // next line.
  EXPECT_GT(widths[1], Pixels(150));
  EXPECT_EQ(widths[1], w.app.t.read(g->columns[1]).width);
  // The other columns keep their widths: what the name column gains is not taken from its
  // neighbours.
  EXPECT_EQ(widths[2], Pixels(230));
  EXPECT_EQ(widths[3], Pixels(100));
  // A press and release without a move reports nothing more.
  w.send(zazi::test::press_at(300, 100, zazi::MouseButton::Left));
  w.send(zazi::test::release_at(300, 100, zazi::MouseButton::Left));
  EXPECT_EQ(g->reported.size(), 1u);
}

// One frame to compare: the appearance and the scale it is drawn at.
struct GoldenCase {
  AppThemeMode mode;
  float scale;
  // Serves both as the end of the golden frame's name and as the test's parameter name, so it has
  // to differ for each case and use only letters, digits and underscores. Dark at scale 2 gives
  // "dark_2x", light at scale 1 just "light".
  std::string suffix() const {
    return std::string(mode == AppThemeMode::Dark ? "dark" : "light") + (scale == 1.0f ? "" : "_2x");
  }
};

class KitDataGridGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(KitDataGridGolden, PromptTable) {
  std::optional<PromptGrid> g;
  KitWindow w(
      [&g](zazi::Window&, zazi::App& app) {
        if (!g) g.emplace(app);
        const radix_themes::Theme& theme = kit_theme_of(app).radix;
        // The page is painted in the first step of the theme's gray scale, so the frame shows the
        // grid on a background that follows the appearance.
        const zazi::Hsla page = radix_themes::theme_gray_scale(theme.colors).step(1);
        return zazi::into_element(zazi::div()
                                      .style([page](zazi::StyleRefinement& s) {
                                        s.size.width = s.size.height = geometry::fraction_length(1.0f);
                                        s.background = zazi::Fill(page);
                                        radix_themes::set_padding(s, 12);
                                      })
                                      .child(g->grid));
      },
      520, 190, GetParam().mode, GetParam().scale);
  // Draws once more after the constructor's frame, so the comparison uses a grid that already
  // existed when the frame began and not the one on which it was created.
  w.redraw();
  zazi::test::expect_golden_frame(w.control(), "kit_data_grid_" + GetParam().suffix());
}

// Both appearances at both scales, four frames in all, named by their suffix so that a failure
// tells which one differs.
INSTANTIATE_TEST_SUITE_P(Frames, KitDataGridGolden,
                         ::testing::Values(GoldenCase{AppThemeMode::Light, 1.0f}, GoldenCase{AppThemeMode::Light, 2.0f},
                                           GoldenCase{AppThemeMode::Dark, 1.0f}, GoldenCase{AppThemeMode::Dark, 2.0f}),
                         [](const auto& info) { return info.param.suffix(); });

}  // namespace
}  // namespace tovana_ui
