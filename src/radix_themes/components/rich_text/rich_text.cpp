/*
 * Builds what a headless rich text shows: callbacks that turn a parsed tag into a themed node or a
 * span's text style, plus the three variant operations that the headless code uses on those nodes.
 * radix_rich_text_styles puts the callbacks into a set of slots, and radix_rich_text_new joins
 * that set to a state and hands over the markdown. The callbacks keep no theme of their own; those
 * that need one ask the app for it on each call. Nodes travel as a RichTextComponent variant and
 * become elements at the end, in into_element.
 */
#include "radix_themes/components/rich_text/rich_text.h"

#include <memory>
#include <string>
#include <utility>

#include "radix_themes/components/xstyle.h"
#include "xfile/file_kind.h"
#include "zazi/elements/component.h"
#include "zazi/elements/img.h"

namespace radix_themes {

using zazi::StyleRefinement;

namespace {

// Wraps f in the function type that the slot itself names, so one helper serves slots of different
// signatures. The wrapper is shared and const: copies of a slot point to the same callback, and
// setting a slot again replaces the pointer without touching those copies.
template <class Slot, class F>
void set_style(Slot& slot, F f) {
  using Function = typename Slot::element_type;
  slot = std::make_shared<const Function>(Function(std::move(f)));
}

const ThemeColorScale& gray_of(const Theme& theme) { return theme_gray_scale(theme.colors); }

void one_px(std::optional<zazi::FixedLength>& width) { width = zazi::FixedLength(geometry::Pixels(1)); }

// The value of one hex digit in either case, or -1 for any other character; 'b' and 'B' both give
// 11.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

zazi::ImageSource placeholder_image() {
  // Built on the first call and shared afterwards, so all placeholders point to one image.
  static const auto image = std::make_shared<const zazi::Image>(zazi::image_from_bytes(
      zazi::ImageFormat::Png, std::vector<std::uint8_t>(xfile::empty_png_bytes().begin(), xfile::empty_png_bytes().end())));
  return zazi::ImageSource(image);
}

// A local picture by path (the image loader keeps to the files folder and reads it once, in the
// background); nothing from the network.
zazi::ImageSource image_source_of(std::string_view url) {
  std::optional<std::filesystem::path> path = file_url_path(url);
  if (!path) return placeholder_image();
  return zazi::ImageSource(zazi::ImagePath{std::move(*path)});
}

}  // namespace

std::optional<std::filesystem::path> file_url_path(std::string_view url) {
  constexpr std::string_view kFile = "file://";
  if (url.size() < kFile.size()) return std::nullopt;
  for (std::size_t i = 0; i < kFile.size(); ++i) {
    char c = url[i];
    // Folds ASCII capitals only, which is enough because the scheme it is compared with is plain
    // lower-case ASCII.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kFile[i]) return std::nullopt;
  }
  const std::string_view encoded = url.substr(kFile.size());
  // Relative, or a host part.
  if (encoded.empty() || encoded.front() != '/') return std::nullopt;
  std::string path;
  path.reserve(encoded.size());
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      path += encoded[i];
      continue;
    }
    // Both digits must lie inside the text: "%2" at the very end fails the bound and gives -1. The
    // second digit is read only after the first proved valid, so that read is covered by the same
    // bound.
    const int high = i + 2 < encoded.size() ? hex_digit(encoded[i + 1]) : -1;
    const int low = high >= 0 ? hex_digit(encoded[i + 2]) : -1;
    // A low of -1 stands for either digit being bad. Zero is refused because system calls take
    // paths as NUL-terminated strings and would see a shorter path than the one decoded here.
    if (low < 0 || (high == 0 && low == 0)) return std::nullopt;
    // For "%20" this is 2 * 16 + 0 = 32, a space. Bytes are appended one at a time, so a
    // multi-byte UTF-8 character comes together from several escapes.
    path += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own step then passes the '%'.
    i += 2;
  }
  return std::filesystem::path(std::move(path));
}

// Adds the child to whichever alternative the node holds. For LeafDiv and CodeBlock the child is
// dropped without an error, since their content was complete when the callback made them.
void RichTextComponents::push_child(Node& node, zazi::AnyElement child) {
  std::visit(
      [&](auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, LeafDiv> || std::is_same_v<N, CodeBlock>) {
          // Takes no children.
        } else {
          n.children.push_back(std::move(child));
        }
      },
      node);
}

// Consumes the node. The two Div kinds are elements already, while the others are components and
// get wrapped as such; a new alternative in the variant falls into that last branch unless it gets
// its own.
zazi::AnyElement RichTextComponents::into_element(Node node) {
  return std::visit(
      [](auto&& n) -> zazi::AnyElement {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, zazi::Div>) {
          return zazi::into_element(std::move(n));
        } else if constexpr (std::is_same_v<N, LeafDiv>) {
          return zazi::into_element(std::move(n.div));
        } else {
          return zazi::component(std::move(n));
        }
      },
      std::move(node));
}

// Lets a caller's callback change the node's style in place, on top of what the style callback
// set. An empty callback leaves the node as it is. The alternatives keep their style in different
// places: the final branch serves the table parts, whose style is optional and is created here if
// it was not set. For an image the outer box is changed, not the picture inside.
void RichTextComponents::refine_style(Node& node, const headless::RichTextStyleCallback& style) {
  if (!style) return;
  std::visit(
      [&](auto& n) {
        using N = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<N, zazi::Div>) {
          (*style)(n.interactivity.base_style);
        } else if constexpr (std::is_same_v<N, LeafDiv>) {
          (*style)(n.div.interactivity.base_style);
        } else if constexpr (std::is_same_v<N, CodeBlock>) {
          (*style)(n.block.style);
        } else if constexpr (std::is_same_v<N, Blockquote> || std::is_same_v<N, Heading> || std::is_same_v<N, Text> ||
                             std::is_same_v<N, headless::List>) {
          (*style)(n.style);
        } else {
          (*style)(n.style_or_default());
        }
      },
      node);
}

RichTextComponent rich_text_root_style(zazi::App&) {
  return zazi::div().style([](StyleRefinement& s) {
    s.display = zazi::Display::Flex;
    s.flex_direction = zazi::FlexDirection::Column;
    s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(1.0f));
  });
}

RichTextComponent rich_text_paragraph_style(zazi::App&) { return zazi::div(); }
RichTextComponent rich_text_list_item_style(zazi::App&) { return zazi::div(); }

RichTextComponent rich_text_div_style(const headless::DivTag& tag, zazi::App&) {
  return zazi::div().style([&](StyleRefinement& s) { zazi::refine_style(s, tag.style); });
}

RichTextComponent rich_text_heading_style(std::uint8_t level, zazi::App&) {
  static constexpr std::uint8_t kSizes[] = {4, 4, 3, 3, 2, 2};
  Heading h;
  // Step 3 of the heading's own weights, which renders as 700. The table head instead reads
  // font_weights[3] from the theme, 600 by default, so the two indices are not interchangeable.
  h.props.weight = 3;
  // Levels 1 and 2 share size 4, levels 3 and 4 size 3, levels 5 and 6 size 2. The clamp keeps the
  // index inside the six entries: level 0 reads the first and level 9 the last. The level stored
  // below stays unclamped.
  h.props.size = kSizes[std::clamp<std::uint8_t>(level, 1, 6) - 1];
  h.props.level = level;
  return h;
}

RichTextComponent rich_text_blockquote_style(zazi::App&) { return Blockquote{}; }

RichTextComponent rich_text_code_block_style(xstd::SharedString text, const headless::CodeBlockTag& tag, zazi::App&) {
  CodeBlock c = code_block_new();
  // The block's start offset in the text serves as its id, so two blocks of one document differ.
  // Text inserted before a block moves its offset and so changes its id.
  c.block.id = zazi::ElementId(tag.text_rich_text_range.start.utf8_ix);
  c.block.syntax_name = tag.syntax_name;
  c.block.span_layout = tag.span_layout;
  c.block.text = std::move(text);
  StyleRefinement& s = c.block.style;
  text_of(s).white_space = zazi::WhiteSpace::Nowrap;
  s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
  s.margin.bottom = geometry::Length(geometry::Rems(1.0f));
  return c;
}

RichTextComponent rich_text_table_style(const headless::TableTag&, zazi::App& app) {
  const Theme& theme = theme_of(app);
  headless::Table table;
  StyleRefinement& s = table.style_or_default();
  text_of(s).font_size = zazi::FixedLength(geometry::Rems(0.875f));
  border_widths_one_px(s);
  s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right = s.corner_radii.bottom_left =
      zazi::FixedLength(geometry::Rems(0.375f));
  s.border_color = gray_of(theme).step(3);
  return table;
}

RichTextComponent rich_text_table_head_style(zazi::App& app) {
  const Theme& theme = theme_of(app);
  headless::TableHead head;
  StyleRefinement& s = head.style_or_default();
  text_of(s).font_weight = zazi::FontWeight{theme.font_weights[3]};
  one_px(s.border_widths.bottom);
  s.border_color = gray_of(theme).step(3);
  set_fill(s, gray_of(theme).step(2));
  return head;
}

RichTextComponent rich_text_table_row_style(const headless::TableRowTag& row, const headless::TableTag& table,
                                            zazi::App& app) {
  headless::TableRow r;
  // The last row gets no rule, as the table's own border already closes it. With two rows, row 0
  // gives 1 < 2 and is ruled, row 1 gives 2 < 2 and keeps its style unset.
  if (row.row_ix + 1 < table.row_count) {
    StyleRefinement& s = r.style_or_default();
    one_px(s.border_widths.bottom);
    s.border_color = gray_of(theme_of(app)).step(3);
  }
  return r;
}

RichTextComponent rich_text_table_cell_style(const headless::TableCellTag& cell, const headless::TableTag& table,
                                             zazi::App& app) {
  const Theme& theme = theme_of(app);
  const std::size_t columns = table.column_alignments.size();
  // A column past the alignments has none the cell could take.
  std::optional<headless::ColumnAlignment> align;
  if (cell.column_ix < columns) align = table.column_alignments[cell.column_ix];
  headless::TableCell c = headless::TableCell{}.column_count(columns).alignment(align);
  StyleRefinement& s = c.style_or_default();
  set_padding(s, theme_space_scale(theme, SpacingMode::Theme)[1]);
  // Rules separate columns, so the last has none: of three columns, 0 and 1 get one. Adding to the
  // index instead of subtracting from the unsigned count keeps zero columns from wrapping round.
  if (cell.column_ix + 1 < columns) {
    one_px(s.border_widths.right);
    s.border_color = gray_of(theme).step(3);
  }
  return c;
}

RichTextComponent rich_text_list_style(const headless::ListTag& tag, zazi::App&) {
  headless::List list;
  list.start = tag.start_ix;
  // A list with a start index is numbered from it; one without gets bullets.
  list.marker_kind = tag.start_ix ? headless::kNumberedMarker : headless::kBulletMarker;
  list.depth = tag.list_level;
  return list;
}

RichTextComponent rich_text_image_style(const headless::ImageTag& tag, zazi::App& app) {
  const Theme& theme = theme_of(app);
  zazi::Img image = zazi::img(image_source_of(tag.url.view())).object_fit(zazi::ObjectFit::Contain);
  StyleRefinement& is = image.interactivity.base_style;
  // The picture fills its box and Contain fits it inside without distortion; the width limits
  // belong to the box.
  is.size.width = is.size.height = geometry::fraction_length(1.0f);
  set_corner_radii(is, resolve_radius({RadiusKind::Theme, 0.0f}, theme_radius_scale(theme)[2], theme));
  // The width is 60% of the parent, held between 200 and 400 pixels: a 500 pixel parent gives 300,
  // one of 1000 stops at 400, and one of 300 is raised from 180 to 200.
  zazi::Div box = zazi::div().style([](StyleRefinement& s) {
    s.size.width = geometry::fraction_length(0.6f);
    s.min_size.width = geometry::Length(geometry::Pixels(200));
    s.max_size.width = geometry::Length(geometry::Pixels(400));
  });
  box.children.push_back(zazi::into_element(std::move(image)));
  return LeafDiv{std::move(box)};
}

zazi::TextStyleRefinement rich_text_inline_code_style(zazi::App& app) {
  zazi::TextStyleRefinement t;
  apply_code_style(t, CodeProps{CodeVariant::Soft, ColorRole::Gray, RadixColor::Theme}, theme_of(app));
  return t;
}

zazi::TextStyleRefinement rich_text_link_style(zazi::App& app) {
  LinkProps props = typography_text_default();
  props.role = ColorRole::Accent;
  props.color = RadixColor::Theme;
  return link_text_style(props, app);
}

zazi::TextStyleRefinement rich_text_emphasis_style(zazi::App&) {
  zazi::TextStyleRefinement t;
  t.font_style = zazi::FontStyle::Italic;
  return t;
}

zazi::TextStyleRefinement rich_text_strong_style(zazi::App&) {
  zazi::TextStyleRefinement t;
  t.font_weight = zazi::FontWeight{700};
  return t;
}

zazi::TextStyleRefinement rich_text_strikethrough_style(zazi::App&) {
  zazi::TextStyleRefinement t;
  t.strikethrough = zazi::StrikethroughStyle{geometry::Pixels(1), std::nullopt};
  return t;
}

RichTextStyles rich_text_styles_new() {
  RichTextStyles r;
  set_style(r.root, rich_text_root_style);
  return r;
}

// Starts from the bare set and replaces its root with a callback that also recolours the
// selection.
RichTextStyles radix_rich_text_styles(const headless::RichTextStateCell& selection) {
  RichTextStyles r = rich_text_styles_new();
  // The selection takes the theme's accent as it is now, not as it was at creation.
  set_style(r.root, [selection = std::weak_ptr(selection)](zazi::App& app) {
    // Once the state is gone the colouring is skipped and the root node is still built. The
    // mutable borrow lasts for this one statement, so whoever calls the root callback must not be
    // holding a borrow of the state.
    if (auto state = selection.lock()) {
      zizurez::text_selection_set_color(state->borrow_mut()->selection,
                                        color_scale_of(RadixColor::Theme, theme_of(app).colors).alpha(5));
    }
    return rich_text_root_style(app);
  });
  set_style(r.div, rich_text_div_style);
  set_style(r.image, rich_text_image_style);
  set_style(r.blockquote, rich_text_blockquote_style);
  set_style(r.paragraph, rich_text_paragraph_style);
  set_style(r.heading, rich_text_heading_style);
  set_style(r.code_block, rich_text_code_block_style);
  set_style(r.link, rich_text_link_style);
  set_style(r.strong, rich_text_strong_style);
  set_style(r.emphasis, rich_text_emphasis_style);
  set_style(r.strikethrough, rich_text_strikethrough_style);
  // The slot also passes the code's text, which the style does not depend on.
  set_style(r.code, [](xstd::SharedString, zazi::App& app) { return rich_text_inline_code_style(app); });
  set_style(r.table, rich_text_table_style);
  set_style(r.table_row, rich_text_table_row_style);
  set_style(r.table_head, rich_text_table_head_style);
  set_style(r.table_cell, rich_text_table_cell_style);
  set_style(r.list, rich_text_list_style);
  set_style(r.list_item, rich_text_list_item_style);
  return r;
}

zazi::Entity<RichText> radix_rich_text_new(zazi::App& app, xstd::SharedString markdown) {
  const Theme& theme = theme_of(app);
  return app.new_entity<RichText>([&](zazi::Context<RichText>& cx) {
    RichText rich_text;
    // The state comes first, because the root callback below keeps a weak pointer to it. It starts
    // empty, and the markdown is set last, when colour and renderers are in place.
    rich_text.state = std::make_shared<xstd::RefCell<headless::RichTextState>>(
        headless::new_rich_text_state(app, xstd::SharedString(), headless::RichTextMarkups{}));
    zizurez::text_selection_set_color(rich_text.state->borrow_mut()->selection,
                                      color_scale_of(RadixColor::Theme, theme.colors).alpha(5));
    rich_text.renderers = std::make_shared<xstd::RefCell<RichTextStyles>>(radix_rich_text_styles(rich_text.state));
    headless::rich_text_set_markdown(rich_text, markdown, cx);
    return rich_text;
  });
}

}  // namespace radix_themes
