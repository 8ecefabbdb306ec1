#pragma once
// HTML inside markdown, one parser event at a time: each event's text is parsed as an HTML5
// document of its own, and of everything in it only images, divs (with their class styles),
// embeds and audio elements become markups. Tags stand at the event's start, tag ends at its end;
// a text node shows as an empty paragraph (its characters are not shown), a lone line feed takes a
// rich-text position. Nothing here loads what an image or embed points to.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "headless/components/rich_text/rich_text_markup.h"

namespace headless {

// Appends the markups of one HTML event over source bytes [utf8_start, utf8_end) and advances
// `rich_text_ix` by one per line-feed text node.
void compute_html(std::uint64_t utf8_start, std::uint64_t utf8_end, std::uint64_t& rich_text_ix, std::string_view html,
                  std::vector<RichTextMarkup>& out);
std::vector<RichTextMarkup> compute_html(std::uint64_t utf8_start, std::uint64_t utf8_end, std::uint64_t& rich_text_ix,
                                         std::string_view html);

// A width or height attribute: "50%" (also "50%%") a fraction of the parent, "80px" (also
// "80pxpx") or "80" pixels; anything else none.
std::optional<geometry::DefiniteLength> parse_html_length(std::string_view value);

// An image tag before its attributes are read: no alt text, class or style, the default fit.
ImageTag image_tag_new(SharedString url, std::optional<SharedString> title, RichTextIx rich_text_ix);

}  // namespace headless
