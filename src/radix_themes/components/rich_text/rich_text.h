#pragma once
// The radix rich text: a headless RichText whose nodes are the radix typography (headings and
// quotes), the radix code block, the headless lists and tables in the theme's rules and colours,
// and plain Divs for the rest; inline code, links and the emphases as the theme's text styles.
// Every style is read from the theme on each build, so a light/dark switch shows on the next frame.
//
//   auto reply = radix_rich_text_new(app, SharedString("# Title\n\nSome `code`."));
#include <filesystem>
#include <optional>
#include <string_view>
#include <variant>

#include "headless/components/rich_text/rich_text.h"
#include "headless/components/table/table.h"
#include "headless/typography/list/list.h"
#include "radix_themes/components/code_block/code_block.h"
#include "radix_themes/typography/typography.h"
#include "xstd/type_name.h"

namespace radix_themes {

// A Div that takes no children: an image's box, or a ready container.
struct LeafDiv {
  zazi::Div div;
};

using RichTextComponent = std::variant<zazi::Div, LeafDiv, Blockquote, Heading, Text, CodeBlock, headless::List,
                                       headless::Table, headless::TableHead, headless::TableRow, headless::TableCell>;

struct RichTextComponents {
  using Node = RichTextComponent;
  static void push_child(Node& node, zazi::AnyElement child);
  static zazi::AnyElement into_element(Node node);
  static void refine_style(Node& node, const headless::RichTextStyleCallback& style);
};

using RichText = headless::RichText<RichTextComponents>;
using RichTextStyles = headless::RichTextRenderers<RichTextComponent>;

// The root slot set, every other slot empty.
RichTextStyles rich_text_styles_new();
// The radix callbacks in every slot but embed and rule. `selection` is the rich text's state, whose
// selection colour the root callback takes from the theme on every build (held weakly).
RichTextStyles radix_rich_text_styles(const headless::RichTextStateCell& selection);

// The entity: its selection in A5 of the theme's accent.
zazi::Entity<RichText> radix_rich_text_new(zazi::App& app, xstd::SharedString markdown);

// The node callbacks (app last, as the slots call them).
RichTextComponent rich_text_root_style(zazi::App& app);
RichTextComponent rich_text_paragraph_style(zazi::App& app);
RichTextComponent rich_text_div_style(const headless::DivTag& tag, zazi::App& app);
RichTextComponent rich_text_heading_style(std::uint8_t level, zazi::App& app);
RichTextComponent rich_text_blockquote_style(zazi::App& app);
RichTextComponent rich_text_code_block_style(xstd::SharedString text, const headless::CodeBlockTag& tag, zazi::App& app);
RichTextComponent rich_text_table_style(const headless::TableTag& tag, zazi::App& app);
RichTextComponent rich_text_table_head_style(zazi::App& app);
RichTextComponent rich_text_table_row_style(const headless::TableRowTag& row, const headless::TableTag& table,
                                            zazi::App& app);
RichTextComponent rich_text_table_cell_style(const headless::TableCellTag& cell, const headless::TableTag& table,
                                             zazi::App& app);
RichTextComponent rich_text_list_style(const headless::ListTag& tag, zazi::App& app);
RichTextComponent rich_text_list_item_style(zazi::App& app);
// A "file://" picture is handed to the image element as a path, which loads it in the background
// (inside the files folder only); any other address shows the placeholder and is never fetched.
RichTextComponent rich_text_image_style(const headless::ImageTag& tag, zazi::App& app);

// The absolute path a "file://" address names (the scheme in any case), every %XX decoded; nothing
// for another scheme, a host or relative part, a malformed escape or an escaped NUL.
std::optional<std::filesystem::path> file_url_path(std::string_view url);

// The span callbacks.
zazi::TextStyleRefinement rich_text_inline_code_style(zazi::App& app);
zazi::TextStyleRefinement rich_text_link_style(zazi::App& app);
zazi::TextStyleRefinement rich_text_emphasis_style(zazi::App& app);
zazi::TextStyleRefinement rich_text_strong_style(zazi::App& app);
zazi::TextStyleRefinement rich_text_strikethrough_style(zazi::App& app);

}  // namespace radix_themes

XSTD_TYPE_NAME(radix_themes::RichTextComponents, "radix_themes::components::rich_text::RichTextComponent");
