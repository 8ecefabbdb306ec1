// Golden frames of the radix family in the light and the dark appearance at scale 1 and 2: a sheet
// of the controls (every button variant in each size and state, checkboxes, sliders, typography,
// a tooltip frame and a data grid with each cell type), a sheet of the text fields and areas, and
// one frame for each open overlay (select, menu, dialog, drawer, toasts).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "headless/components/popper/overlay_actions.h"
#include "headless/components/popper/popper_root.h"
#include "headless/components/toaster/toaster.h"
#include "radix_icons/radix_icon_element.h"
#include "radix_themes/components/checkbox/checkbox.h"
#include "radix_themes/components/dialog/dialog_content.h"
#include "radix_themes/components/menu/menu.h"
#include "radix_themes/components/select/select.h"
#include "radix_themes/components/slider/slider.h"
#include "radix_themes/components/text_field/text_field.h"
#include "radix_themes/components/xdata_grid/data_grid.h"
#include "radix_themes/components/xstyle.h"
#include "radix_themes/components/xtoaster/toast.h"
#include "radix_themes/golden_support.h"
#include "radix_themes/typography/typography.h"
#include "zazi/elements/component.h"
#include "zazi/window/window_focus.h"

namespace radix_themes {
namespace {

using namespace std::chrono_literals;
using golden::GoldenCase;
using golden::row;
using zazi::StyleRefinement;
using V = ButtonVariant;

// The callers pass string literals, so the text outlives every frame. A null pointer is not
// allowed, since the string_view constructor measures the string.
zazi::AnyElement label(const char* text) { return zazi::into_element(xstd::SharedString(std::string_view(text))); }

// One line of the sheet for a variant: its name, the button in sizes 0 to 3, the three forced
// states, then selected, disabled and one with an icon in place of text. The child calls consume
// the row and return it, hence the pattern of moving r and assigning the result back.
zazi::AnyElement button_row(V variant, const char* name) {
  zazi::Div r = row();
  r = std::move(r).child(zazi::div().style([](StyleRefinement& s) {
    // A fixed width for the name makes the buttons of all variants start at the same x.
    s.size.width = geometry::Length(geometry::Pixels(96));
    set_font_size(s, 12);
  }).child(label(name)));
  for (std::uint8_t size = 0; size < 4; ++size) {
    r = std::move(r).child(zazi::component(button_new("b").with_variant(variant).with_role(ColorRole::Accent)
                                               .with_size(size).child("Send")));
  }
  const std::pair<golden::State, const char*> states[] = {
      {golden::State::Hover, "Hover"}, {golden::State::Pressed, "Pressed"}, {golden::State::Focus, "Focus"}};
  // The state is imposed by golden::in_state, so no pointer or focus has to be moved, and several
  // states can appear in a single frame.
  for (const auto& [state, text] : states) {
    Button b = button_new("b").with_variant(variant).with_role(ColorRole::Accent).child(text);
    r = std::move(r).child(golden::in_state(std::move(b), state));
  }
  r = std::move(r).child(
      zazi::component(button_new("b").with_variant(variant).with_role(ColorRole::Accent).selected(true).child("Selected")));
  r = std::move(r).child(
      zazi::component(button_new("b").with_variant(variant).with_role(ColorRole::Accent).disabled(true).child("Disabled")));
  r = std::move(r).child(zazi::component(button_new("b").with_variant(variant).with_role(ColorRole::Accent).child(
      radix_icons::radix_icon(radix_icons::RadixIcon::Gear))));
  return zazi::into_element(std::move(r));
}

// Draws 19 boxes: five looks for each of three variants, then three sizes and one in another
// colour.
zazi::AnyElement checkbox_row() {
  zazi::Div r = row();
  // Shared by reference with the lambda, so each box takes the next id, 0 to 18, and no two boxes
  // in the row have the same one.
  std::uint64_t id = 0;
  auto box = [&](CheckboxVariant v, headless::CheckboxCheck check) {
    Checkbox c = checkbox_new_with_id(id++).with_variant(v);
    // The check state is set on the element itself, so the row needs no clicks and looks the same
    // in every frame.
    c.base.fixed_check = check;
    return c;
  };
  using headless::CheckboxCheck;
  for (CheckboxVariant v : {CheckboxVariant::Classic, CheckboxVariant::Soft, CheckboxVariant::Surface}) {
    r = std::move(r).child(zazi::component(box(v, CheckboxCheck::Unchecked)));
    r = std::move(r).child(zazi::component(box(v, CheckboxCheck::Checked)));
    r = std::move(r).child(zazi::component(box(v, CheckboxCheck::Checked).with_high_contrast(true)));
    r = std::move(r).child(zazi::component(box(v, CheckboxCheck::Checked).disabled(true)));
    r = std::move(r).child(zazi::component(box(v, CheckboxCheck::Unchecked).disabled(true)));
  }
  for (std::uint8_t size = 0; size < 3; ++size) {
    r = std::move(r).child(zazi::component(box(CheckboxVariant::Surface, CheckboxCheck::Checked).with_size(size)));
  }
  r = std::move(r).child(zazi::component(box(CheckboxVariant::Soft, CheckboxCheck::Checked).with_color(RadixColor::Ruby)));
  return zazi::into_element(std::move(r));
}

// Builds two lines, the first with sizes, weights and a colour of Text, the second with the other
// text elements. The window and the app are needed for the styles that are resolved here instead
// of inside a component.
zazi::AnyElement typography_rows(zazi::Window& window, zazi::App& app) {
  zazi::Div sizes = row();
  for (std::uint8_t size = 0; size < 7; ++size) {
    Text t;
    t.props.size = size;
    sizes = std::move(sizes).child(zazi::component(std::move(t).child("Aa")));
  }
  for (std::uint8_t weight = 0; weight < 4; ++weight) {
    Text t;
    t.props.weight = weight;
    // The weights share one size, so only the weight differs between these four texts.
    t.props.size = 2;
    sizes = std::move(sizes).child(zazi::component(std::move(t).child("Weight")));
  }
  Text ruby;
  ruby.props.color = static_cast<std::uint8_t>(RadixColor::Ruby);
  sizes = std::move(sizes).child(zazi::component(std::move(ruby).child("Ruby")));

  zazi::Div more = row();
  Heading h;
  h.props.size = 4;
  h.props.weight = 3;
  more = std::move(more).child(zazi::component(std::move(h).child("Heading")));
  more = std::move(more).child(zazi::component(Blockquote{}.child("A quoted line")));
  for (CodeVariant v : {CodeVariant::Solid, CodeVariant::Soft, CodeVariant::Text, CodeVariant::Plain}) {
    // Code is shown through its style function on a plain div. The colour Theme leaves the choice
    // to the role, here Accent.
    zazi::TextStyleRefinement code;
    apply_code_style(code, {v, ColorRole::Accent, RadixColor::Theme}, theme_of(app));
    // The style is captured by value, because code is a local of this loop pass.
    more = std::move(more).child(zazi::div().style([code](StyleRefinement& s) { s.text = code; }).child("let x = 1;"));
  }
  // A link's look is derived from a text description: start from the defaults, set the role to
  // Accent, then let the app's theme resolve it.
  const zazi::TextStyleRefinement link =
      link_text_style(typography_text_set_color_role(typography_text_default(), ColorRole::Accent), app);
  more = std::move(more).child(zazi::div().style([link](StyleRefinement& s) { s.text = link; }).child("A link"));
  // The tooltip's frame is placed in the line as an ordinary child, so no hover or delay is
  // involved.
  more = std::move(more).child(tooltip_render(window, app).child("Tooltip"));
  return zazi::into_element(zazi::div()
                                .style([](StyleRefinement& s) {
                                  s.display = zazi::Display::Flex;
                                  s.flex_direction = zazi::FlexDirection::Column;
                                  s.gap.height = zazi::DefiniteLength(geometry::Pixels(8));
                                })
                                .child(std::move(sizes))
                                .child(std::move(more)));
}

// The sliders and the grid are entities, made with the first frame.
struct ControlsScene {
  // Filled once by make and then shown again in each frame, so the sliders keep their state from
  // frame to frame.
  std::vector<zazi::Entity<Slider>> sliders;
  // Doubles as the mark that make has run, which is why make assigns it last.
  std::optional<zazi::Entity<DataGrid>> grid;
  // The cells by row and then by data column, with the index column left out. The grid's cell
  // renderer reads this through the scene's address, so the scene must neither move nor go away
  // while the grid can still draw.
  std::vector<std::vector<std::optional<CellValue>>> rows;

  // Needs the app to create entities, so it runs from the first call of operator() and not from a
  // constructor. It must run only once, since a second run would add the sliders again.
  void make(zazi::App& app) {
    struct S {
      float value;
      bool inverted;
      ColorRole role;
    };
    for (const S& s : {S{25, false, ColorRole::Gray}, S{60, false, ColorRole::Accent}, S{30, true, ColorRole::Ruby}}) {
      auto headless_slider = headless::new_slider(app);
      {
        // The inner scope ends the mutable access to the state before Slider::create receives the
        // entity. The grid, the text areas and the overlays below use the same arrangement.
        auto st = headless::slider_state_mut(headless_slider.read(app));
        (void)headless::set_value(*st, s.value);
        st->inverted = s.inverted;
        st->theme_color_kind = static_cast<std::uint8_t>(s.role);
      }
      sliders.push_back(Slider::create(app, headless_slider));
    }
    const NaiveDateTime when{2024, 3, 5, 14, 7, 9, 0};
    // Three rows chosen for their edge cases: a text with a line break, the smallest 64-bit
    // integer and a row with no values at all. That integer is written as a subtraction because
    // its magnitude does not fit a signed 64-bit literal. The second row also puts an integer and
    // a date into columns declared as F64 and Timestamptz.
    rows = {
        {cell_value_f64(1.5), cell_value_timestamptz({when}), cell_value_text(xstd::SharedString("first\nsecond")),
         cell_value_bool(true)},
        {cell_value_i64(-9223372036854775807 - 1), cell_value_date(when), cell_value_text(xstd::SharedString("plain")),
         cell_value_bool(false)},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    auto headless_grid = headless::new_data_grid(app);
    {
      auto s = headless::data_grid_state_mut(headless_grid.read(app));
      // The count is copied when the closure is made, so it stays 3 even if rows were changed
      // later; rows therefore has to be filled first.
      s->row_count = headless::row_count_of([n = rows.size()](zazi::App&) { return n; });
      s->render_cell = headless::render_cell_of([this](zazi::Div cell, std::size_t r, const headless::Column& c,
                                                       zazi::Window&, zazi::App&) {
        // The index column is handled first because it has no entry in rows; its cell is drawn
        // from the row number alone.
        if (c.column_type == headless::ColumnType::Index) return render_ix_cell(std::move(cell), r);
        // The index column occupies position 0, so data columns start at ix 1 and are shifted back
        // by one: Number at ix 1 reads element 0 and Flag at ix 4 reads element 3. A data column
        // at position 0 would read outside the row.
        const std::optional<CellValue>& v = rows[r][c.ix - 1];
        // A missing value travels as a null pointer. Otherwise the pointer leads straight into
        // rows, with no copy made of the cell.
        return render_value_cell(std::move(cell), r, c, v ? &*v : nullptr);
      });
    }
    // Makes a column entity whose first two arguments are the same string.
    auto col = [&](const char* id, headless::ValueType t, float w) {
      return app.new_entity<headless::Column>([&](auto&) {
        return headless::new_column(xstd::SharedString(std::string_view(id)), xstd::SharedString(std::string_view(id)))
            .with_value_type(t)
            .with_width(geometry::Pixels(w));
      });
    };
    // The order after the index column must match the order of the cells in rows. The four data
    // columns take 230 + 240 + 90 + 60 = 620 of the 700 pixels the page gives the grid, which
    // leaves 80 for the index column.
    headless::set_data_grid_columns(
        headless_grid.read(app), app,
        {app.new_entity<headless::Column>([](auto&) { return headless::index_column(); }),
         col("Number", headless::ValueType::F64, 230), col("When", headless::ValueType::Timestamptz, 240),
         col("Text", headless::ValueType::Text, 90), col("Flag", headless::ValueType::Boolean, 60)});
    grid = DataGrid::create(app, headless_grid);
  }

  // Called for each frame: the elements are built anew, while the entities from the first call are
  // reused.
  zazi::AnyElement operator()(zazi::Window& window, zazi::App& app) {
    if (!grid) make(app);
    zazi::Div page = golden::page();
    const std::pair<V, const char*> variants[] = {
        {V::Underline, "Underline"}, {V::HoverUnderline, "HoverUnderline"}, {V::Text, "Text"},
        {V::Classic, "Classic"},     {V::Solid, "Solid"},                   {V::Surface, "Surface"},
        {V::Soft, "Soft"},           {V::Outline, "Outline"},               {V::Ghost, "Ghost"}};
    for (const auto& [v, name] : variants) page = std::move(page).child(button_row(v, name));
    page = std::move(page).child(checkbox_row());
    // This local row hides the member of the same name, hence the this-> in the loop below.
    zazi::Div sliders = row();
    for (const zazi::Entity<Slider>& s : this->sliders) {
      sliders = std::move(sliders).child(
          zazi::div()
              .style([](StyleRefinement& st) { st.size.width = geometry::Length(geometry::Pixels(150)); })
              .child(zazi::AnyView::from(s).into_element()));
    }
    page = std::move(page).child(std::move(sliders));
    page = std::move(page).child(typography_rows(window, app));
    // The grid is given a definite box, so its size does not depend on what else is on the page.
    page = std::move(page).child(zazi::div()
                                     .style([](StyleRefinement& s) {
                                       s.size.width = geometry::Length(geometry::Pixels(700));
                                       s.size.height = geometry::Length(geometry::Pixels(140));
                                     })
                                     .child(zazi::AnyView::from(*grid).into_element()));
    return zazi::into_element(std::move(page));
  }
};

// Text fields in each variant and size, with a placeholder or a text, disabled, focused, in another
// colour; and text areas. They are entities, made with the first frame.
struct FieldsScene {
  // What set_up copies into the state of a field or an area. An empty color means that the state
  // keeps the colour it was created with.
  struct Field {
    std::uint8_t size = 2;
    TextFieldVariant variant = TextFieldVariant::Surface;
    const char* text = "";
    const char* placeholder = "Search…";
    bool disabled = false;
    std::optional<RadixColor> color;
    ColorRole role = ColorRole::Gray;
  };
  // The lines of the sheet, five in all: one for each of three variants, one of special cases and
  // one of text areas. Being non-empty also marks that make has run.
  std::vector<std::vector<zazi::AnyView>> rows;
  // Empty until the first frame has been drawn; the test reads it afterwards to focus that field.
  std::optional<zazi::FocusHandle> focused;

  // Serves fields and areas alike, since both offer their state as a TextInputState. The enums are
  // stored there as plain bytes, so variant, colour and role are cast on the way in.
  static void set_up(headless::TextInputState& s, const Field& f) {
    s.size = f.size;
    s.variant = static_cast<std::uint8_t>(f.variant);
    s.text = xstd::SharedString(std::string_view(f.text));
    s.placeholder = xstd::SharedString(std::string_view(f.placeholder));
    s.disabled = f.disabled;
    if (f.color) s.color = static_cast<std::uint8_t>(*f.color);
    s.color_role = static_cast<std::uint8_t>(f.role);
  }

  // Each control is built in the same order: create the headless entity, write its state, then
  // wrap it in the themed view. Only the wrapped view is kept, in rows.
  void make(zazi::Window& window, zazi::App& app) {
    for (TextFieldVariant v : {TextFieldVariant::Classic, TextFieldVariant::Surface, TextFieldVariant::Soft}) {
      std::vector<zazi::AnyView> r;
      for (std::uint8_t size = 0; size < 4; ++size) {
        auto inner = headless::new_text_field_entity(window, app);
        // Odd sizes get a text and even ones stay empty, so sizes 1 and 3 show "Hello" while 0 and
        // 2 show the placeholder.
        set_up(*headless::text_field_state_mut(inner.read(app)), Field{size, v, size % 2 ? "Hello" : "", "Search…", false, std::nullopt, ColorRole::Gray});
        r.push_back(zazi::AnyView::from(radix_text_field_new(inner, app)));
      }
      // Closes the variant's line with a disabled field, making five fields per line.
      auto off = headless::new_text_field_entity(window, app);
      set_up(*headless::text_field_state_mut(off.read(app)), Field{2, v, "Disabled", "", true, std::nullopt, ColorRole::Gray});
      r.push_back(zazi::AnyView::from(radix_text_field_new(off, app)));
      rows.push_back(std::move(r));
    }
    std::vector<zazi::AnyView> more;
    auto ruby = headless::new_text_field_entity(window, app);
    set_up(*headless::text_field_state_mut(ruby.read(app)),
           Field{2, TextFieldVariant::Soft, "Ruby", "", false, RadixColor::Ruby, ColorRole::Accent});
    more.push_back(zazi::AnyView::from(radix_text_field_new(ruby, app)));
    auto focus = headless::new_text_field_entity(window, app);
    set_up(*headless::text_field_state_mut(focus.read(app)), Field{2, TextFieldVariant::Surface, "Focused", "", false,
                                                                   std::nullopt, ColorRole::Accent});
    // The handle is taken from the headless entity, not from the themed view around it. Focus
    // itself is given later by the test, through the window.
    focused = headless::text_field_focus_handle(focus.read(app));
    more.push_back(zazi::AnyView::from(radix_text_field_new(focus, app)));
    auto plain = headless::new_text_field_entity(window, app);
    set_up(*headless::text_field_state_mut(plain.read(app)), Field{2, TextFieldVariant::None, "No variant", "", false, std::nullopt, ColorRole::Gray});
    more.push_back(zazi::AnyView::from(radix_text_field_new(plain, app)));
    rows.push_back(std::move(more));
    std::vector<zazi::AnyView> areas;
    // Size 1 is left empty to show the placeholder, while 2 and 3 hold two lines of text; 3 also
    // switches to the Soft variant.
    for (std::uint8_t size : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{3}}) {
      auto area = headless::new_text_area_entity(window, app);
      {
        auto s = headless::text_area_state_mut(area.read(app));
        set_up(*s, Field{size, size == 3 ? TextFieldVariant::Soft : TextFieldVariant::Surface,
                         size == 1 ? "" : "First line\nsecond line", "Content", false, std::nullopt,
                         ColorRole::Gray});
        // This is the height of the area in text rows and has nothing to do with the scene's own
        // rows.
        s->rows = 3;
      }
      areas.push_back(zazi::AnyView::from(radix_text_area_new(area, app)));
    }
    rows.push_back(std::move(areas));
  }

  zazi::AnyElement operator()(zazi::Window& window, zazi::App& app) {
    if (rows.empty()) make(window, app);
    zazi::Div page = golden::page();
    for (const auto& r : rows) {
      zazi::Div line = row();
      for (const zazi::AnyView& v : r) {
        // The controls get their width from this wrapper, so fields of all sizes line up in
        // columns: five of them take 650 of the frame's 720 pixels, before any gaps.
        line = std::move(line).child(zazi::div()
                                         .style([](StyleRefinement& s) { s.size.width = geometry::Length(geometry::Pixels(130)); })
                                         .child(v.into_element()));
      }
      page = std::move(page).child(std::move(line));
    }
    return zazi::into_element(std::move(page));
  }
};

// A trigger in the page's corner that opens `content`.
template <class T, class Content>
zazi::AnyElement overlay_page(const char* id, headless::PopperAnchor anchor, zazi::Div trigger, Content content) {
  // T is the entity type that the content function returns. The function is handed over and not
  // called here, so the content is left to the popper to build; the tests open it by pressing the
  // trigger.
  return zazi::into_element(golden::page().child(headless::popper_root<T>(id)
                                                     .anchor(anchor)
                                                     .corner(geometry::Corner::BottomLeft)
                                                     .trigger(std::move(trigger))
                                                     .content(std::move(content))));
}

// The returned function builds a new list of children at each call. It captures only the pointer,
// so the text must outlive the function, which holds for the literals passed here.
headless::ContentBuilder text_content(const char* text) {
  return std::make_shared<const std::function<zazi::Children(zazi::Window&, zazi::App&)>>(
      [text](zazi::Window&, zazi::App&) {
        zazi::Children c;
        c.push_back(label(text));
        return c;
      });
}

// Items showing the names, "-" a separator; each item's element id is its index.
template <class Item, class Entries>
void fill_entries(Entries& entries, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    // Only the first character is tested, so any name that starts with a dash turns into a
    // separator. An empty name would become an item without text.
    if (name[0] == '-') {
      entries.push_back({headless::PopupSeparator{}});
      continue;
    }
    Item item;
    item.content = text_content(name);
    // The id is the size before the push, which is the item's own index. Separators count too: in
    // "Copy", "Rename", "-", "Delete" the last item gets 3. The selected and focused indices of
    // the scenes count in the same way.
    item.interactivity.element_id = zazi::ElementId(static_cast<std::uint64_t>(entries.size()));
    entries.push_back({std::move(item)});
  }
}

zazi::AnyElement select_scene(zazi::Window&, zazi::App&) {
  using Content = SelectContent<SelectItem>;
  // The caption is fixed text, chosen to agree with the entry that is marked as selected below.
  SelectTrigger trigger{button_new("Trigger").with_variant(V::Surface).child("Beta"), std::nullopt};
  zazi::Div t = zazi::div().child(zazi::component(std::move(trigger)));
  return overlay_page<Content>("Select", headless::trigger_popper_anchor(), std::move(t),
                               [](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<Content>> {
                                 auto state = headless::new_select_content_state<SelectItem>(app);
                                 {
                                   // Entries and indices are written before the content entity is
                                   // made from this state, and the scope ends the borrow first.
                                   auto s = state->borrow_mut();
                                   fill_entries<SelectItem>(s->entries, {"Alpha", "Beta", "-", "Gamma", "Delta", "Epsilon"});
                                   // The last entry, "Epsilon", shows the disabled look. std::get
                                   // requires it to be an item, so the list of names must not end
                                   // with a separator.
                                   std::get<SelectItem>(s->entries.back().value).disabled = true;
                                   // Index 1 is "Beta" and index 3 is "Gamma", because the
                                   // separator takes index 2. Two different entries are used so
                                   // the selected mark and the focus highlight can be told apart
                                   // in the picture.
                                   s->selected_ix = 1;
                                   s->focused_ix = 3;
                                 }
                                 return Content::create(app, headless::new_select_content<SelectItem>(app, state));
                               });
}

zazi::AnyElement menu_scene(zazi::Window&, zazi::App&) {
  using Content = MenuContent<MenuItem>;
  return overlay_page<Content>("Menu", headless::trigger_popper_anchor(), golden::trigger_label("Menu"),
                               [](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<Content>> {
                                 auto inner = headless::new_menu_content<MenuItem>(app);
                                 {
                                   // Unlike the select, the menu makes its own state, which is
                                   // reached here through the new entity.
                                   auto s = app.read_entity(inner).state->borrow_mut();
                                   fill_entries<MenuItem>(s->entries, {"Copy", "Rename", "-", "Delete"});
                                   // Highlights "Rename" without any key press or pointer move.
                                   s->focused_ix = 1;
                                 }
                                 return Content::create(app, inner);
                               });
}

// The content as a function of window and app: the styles are looked up when it runs, so they come
// from the theme installed at that moment.
headless::ContentChildren dialog_body() {
  return std::make_shared<const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
      [](zazi::Window&, zazi::App& app) {
        const StyleRefinement title = radix_xstyle_dialog_title(app);
        const StyleRefinement p = radix_xstyle_dialog_p(app);
        const StyleRefinement label_style = radix_xstyle_form_label(app);
        zazi::Div d;
        // The assignment replaces the div's whole style with the themed one instead of merging
        // into it.
        d = std::move(d).child(zazi::div().style([&](StyleRefinement& s) { s = title; }).child("Delete conversation"));
        d = std::move(d).child(zazi::div().style([&](StyleRefinement& s) { s = p; }).child("This cannot be undone."));
        d = std::move(d).child(zazi::div().style([&](StyleRefinement& s) { s = label_style; }).child("Name"));
        d = std::move(d).child(golden::row()
                                   .child(zazi::component(button_new("Cancel").with_variant(V::Soft).child("Cancel")))
                                   .child(zazi::component(
                                       button_new("Delete").with_role(ColorRole::Ruby).with_color(RadixColor::Ruby).child("Delete"))));
        return zazi::into_element(std::move(d));
      });
}

// The anchor centres the dialog in the window, so the position of the trigger only matters for the
// press that opens it.
zazi::AnyElement dialog_scene(zazi::Window&, zazi::App&) {
  return overlay_page<DialogContent>("Dialog", headless::center_popper_anchor(), golden::trigger_label("Dialog"),
                                     [](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<DialogContent>> {
                                       auto inner = headless::new_dialog_content(app);
                                       {
                                         auto s = headless::dialog_content_state_mut(app.read_entity(inner));
                                         // The width is given in rems and therefore follows the
                                         // root font size.
                                         s->center_width = geometry::Rems(20);
                                         s->children = dialog_body();
                                       }
                                       return DialogContent::create(app, inner);
                                     });
}

zazi::AnyElement drawer_scene(zazi::Window&, zazi::App&) {
  return overlay_page<DrawerContent>("Drawer", headless::drawer_popper_anchor(), golden::trigger_label("Drawer"),
                                     [](zazi::Window&, zazi::App& app) -> std::optional<zazi::Entity<DrawerContent>> {
                                       auto inner = headless::new_drawer_content(app);
                                       {
                                         auto s = headless::drawer_content_state_mut(app.read_entity(inner));
                                         s->size = 0;
                                         // The drawer takes the same kind of content function as
                                         // the dialog, here with nothing but a title.
                                         s->children = std::make_shared<
                                             const std::function<zazi::AnyElement(zazi::Window&, zazi::App&)>>(
                                             [](zazi::Window&, zazi::App& a) {
                                               const StyleRefinement t = radix_xstyle_drawer_title(a);
                                               return zazi::into_element(
                                                   zazi::div().style([&](StyleRefinement& s) { s = t; }).child("Thread"));
                                             });
                                       }
                                       return DrawerContent::create(app, inner);
                                     });
}

// The toaster is created by the first frame and the toasts are added afterwards, so add may only
// be called once a frame has been drawn: it dereferences toaster without a check.
struct ToastScene {
  std::optional<zazi::Entity<headless::Toaster<Toast>>> toaster;
  zazi::AnyElement operator()(zazi::Window&, zazi::App& app) {
    // Created once and kept, because a new toaster in each frame would lose the toasts already
    // added.
    if (!toaster) toaster = headless::new_toaster<Toast>(app, headless::ToasterPlacement::TopRight);
    return zazi::into_element(golden::page().child(zazi::AnyView::from(*toaster).into_element()));
  }
  void add(zazi::App& app, const char* text, bool timed) {
    auto inner = headless::new_toast(app);
    // The timeout is far longer than the 200 ms the test lets pass, so the timed toast is still
    // there when the picture is taken. It is set before the themed toast is created around the
    // state.
    if (timed) app.read_entity(inner).state->borrow_mut()->timeout = std::chrono::seconds(30);
    auto toast = Toast::create(app, inner, xstd::SharedString(std::string_view(text)),
                               radix_icons::radix_icon(radix_icons::RadixIcon::Cross2));
    // Adding needs the toaster's own context besides the toaster, and update_entity supplies both.
    app.update_entity(*toaster, [&](headless::Toaster<Toast>& t, zazi::Context<headless::Toaster<Toast>>& cx) {
      headless::toaster_add_toast(t, cx, toast);
    });
  }
};

// The parameter is the golden case, so each test below runs once for each entry of golden::kCases.
class RadixGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(RadixGolden, Controls) {
  // The scene is held by a shared pointer because the frame callback may be copied: all copies
  // then use one scene with one set of entities. It also keeps the scene's address fixed, which
  // the grid's cell renderer depends on.
  auto scene = std::make_shared<ControlsScene>();
  golden::Frame f(GetParam(), [scene](zazi::Window& w, zazi::App& a) { return (*scene)(w, a); }, 900, 800);
  f.settle(200ms);  // the check marks fade in
  f.check("themed_controls");
}

TEST_P(RadixGolden, Fields) {
  auto scene = std::make_shared<FieldsScene>();
  golden::Frame f(GetParam(), [scene](zazi::Window& w, zazi::App& a) { return (*scene)(w, a); }, 720, 330);
  // The focus handle exists only after make has run, so this relies on the constructor of Frame
  // having drawn the scene once. The wait that follows comes after the focus change, so the
  // picture shows its settled look.
  f.w->with_window([&](zazi::Window& window, zazi::App&) { zazi::window_focus(window, scene->focused->id()); });
  f.settle(200ms);
  f.check("themed_fields");
}

TEST_P(RadixGolden, OpenSelect) {
  golden::Frame f(GetParam(), select_scene, 240, 300);
  // The point lies on the trigger in the page's corner. The press opens the overlay, and the wait
  // lets its opening transition finish before the comparison.
  f.w->press(20, 20);
  f.settle(200ms);
  f.check("themed_select");
}

TEST_P(RadixGolden, OpenMenu) {
  golden::Frame f(GetParam(), menu_scene, 240, 220);
  f.w->press(20, 20);
  f.settle(200ms);
  f.check("themed_menu");
}

TEST_P(RadixGolden, OpenDialog) {
  golden::Frame f(GetParam(), dialog_scene, 420, 280);
  // The same press works for the centred dialog, since only the overlay is placed elsewhere and
  // the trigger stays in the corner.
  f.w->press(20, 20);
  f.settle(200ms);
  f.check("themed_dialog");
}

TEST_P(RadixGolden, OpenDrawer) {
  golden::Frame f(GetParam(), drawer_scene, 480, 240);
  // The frame is wider than for the menu, so the page beside the drawer is in the picture as well.
  f.w->press(20, 20);
  f.settle(200ms);
  f.check("themed_drawer");
}

TEST_P(RadixGolden, Toasts) {
  auto scene = std::make_shared<ToastScene>();
  golden::Frame f(GetParam(), [scene](zazi::Window& w, zazi::App& a) { return (*scene)(w, a); }, 400, 160);
  // Both toasts are added in one update, one without a timeout set here and one with it, so the
  // picture shows how they stack.
  f.w->app.t.update([&](zazi::App& app) {
    scene->add(app, "Copied to the clipboard", false);
    scene->add(app, "Saved", true);
  });
  // Draws the new toasts once before time is advanced, so that the wait covers their entry.
  f.w->frame();
  f.settle(200ms);
  f.check("themed_toasts");
}

// The suffix of the case becomes part of the test's name, so it has to be unique among the cases
// and made only of letters, digits and underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Frames, RadixGolden, ::testing::ValuesIn(golden::kCases),
                         [](const auto& info) { return info.param.suffix(); });

}  // namespace
}  // namespace radix_themes
