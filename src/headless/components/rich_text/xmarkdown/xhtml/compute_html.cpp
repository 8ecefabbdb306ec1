/*
 * Cuts excess nesting from one event's HTML, has Gumbo parse it into a tree, then walks that tree
 * and appends markups in document order. Helpers read the attributes of images, embeds and divs as
 * the walk meets them. The rich-text position is passed by reference all the way through, so each
 * markup carries the count as it stood when that markup was made.
 */
#include "headless/components/rich_text/xmarkdown/xhtml/compute_html.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>

#include <gumbo.h>

#include "headless/components/rich_text/xmarkdown/xhtml/class_style.h"
#include "xhtml_markdown/markdown.h"
#include "xlog/log.h"

namespace headless {

namespace {

constexpr std::string_view kTarget = "headless::components::rich_text::xmarkdown::xhtml::compute_html";
// Containers nested deeper than this carry nothing a reader could see, and the HTML parser's cost
// grows with the square of the depth: deeper start and end tags are left out before parsing.
constexpr int kMaxDepth = 128;

// None means the attribute is absent; one written without a value, as in `<img alt>`, comes back
// as an empty string.
std::optional<SharedString> get_attribute(const GumboElement& element, const char* name) {
  const GumboAttribute* a = gumbo_get_attribute(&element.attributes, name);
  if (!a) return std::nullopt;
  return SharedString(std::string_view(a->value));
}

// Without a `src` there is no image, and the caller then emits neither the start nor the end.
std::optional<ImageTag> image_from(const GumboElement& element, RichTextIx at) {
  std::optional<SharedString> src = get_attribute(element, "src");
  if (!src) return std::nullopt;
  ImageTag tag = image_tag_new(std::move(*src), get_attribute(element, "title"), at);
  if (auto alt = get_attribute(element, "alt")) tag.alt_text = std::move(alt);
  std::optional<SharedString> class_name = get_attribute(element, "class");
  zazi::StyleRefinement style = style_from_class(class_name);
  // Read after the class so that the attributes win: height="80" replaces a height set by a class,
  // while height="auto" does not parse and leaves the class's height standing.
  if (auto h = get_attribute(element, "height")) {
    if (auto length = parse_html_length(*h)) style.size.height = geometry::Length(*length);
  }
  if (auto w = get_attribute(element, "width")) {
    if (auto length = parse_html_length(*w)) style.size.width = geometry::Length(*length);
  }
  tag.style = std::move(style);
  tag.image_style = image_style_from_class(class_name);
  // Moved last, because both style lookups above still read it.
  tag.class_name = std::move(class_name);
  return tag;
}

std::optional<EmbedTag> embed_from(const GumboElement& element, RichTextIx at) {
  std::optional<SharedString> src = get_attribute(element, "src");
  if (!src) return std::nullopt;
  EmbedTag tag;
  tag.rich_text_ix = at;
  tag.name = get_attribute(element, "name");
  tag.url = std::move(*src);
  tag.mine_type = get_attribute(element, "type");
  tag.style = style_from_class(get_attribute(element, "class"));
  return tag;
}

RichTextTagEnd end_at(RichTextTagKind kind, RichTextIx at) { return RichTextTagEnd{kind, at, {}}; }

// Depth first without recursion: the parser's tree may be as deep as the input nests.
void walk(const GumboNode* root, std::uint64_t utf8_start, std::uint64_t utf8_end, std::uint64_t& r,
          std::vector<RichTextMarkup>& out) {
  // `next` is the index of the child to visit next, so a node resumes where it left off once a
  // child's frame is popped; `div` marks a frame that owes an end tag.
  struct Frame {
    const GumboNode* node;
    unsigned next = 0;
    bool div = false;
  };
  std::vector<Frame> stack;
  stack.push_back({root});
  while (!stack.empty()) {
    Frame& f = stack.back();
    const GumboVector* children = nullptr;
    if (f.node->type == GUMBO_NODE_DOCUMENT) children = &f.node->v.document.children;
    else if (f.node->type == GUMBO_NODE_ELEMENT || f.node->type == GUMBO_NODE_TEMPLATE) children = &f.node->v.element.children;
    if (!children || f.next >= children->length) {
      // The end waits until the whole subtree is done, so line feeds inside count: for
      // "<div>\n</div>" starting at position 0, the start stands at 0 and the end at 1.
      if (f.div) out.emplace_back(end_at(RichTextTagKind::Div, {utf8_end, r}));
      stack.pop_back();
      continue;
    }
    // The index moves on before any push below: a push may reallocate the stack and leave `f`
    // dangling, so `f` must not be used after the switch.
    const auto* child = static_cast<const GumboNode*>(children->data[f.next++]);
    switch (child->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA: {
        const std::string_view text(child->v.text.text);
        // The level is checked first so that the string is built only when it will be logged.
        if (xlog::enabled(xlog::Level::Debug, kTarget)) XLOG_DEBUG(kTarget, "contents=" + std::string(text));
        // Only a node that is exactly one line feed counts. "\n\n" or "a\n" takes the other branch
        // and leaves the position unchanged.
        if (text == "\n") {
          ++r;
        } else {
          // Not shown; it stands where the event does, so the markup positions stay in order.
          const RichTextIx at{utf8_start, r};
          out.emplace_back(RichTextTag::new_at(RichTextTagKind::Paragraph, at));
          out.emplace_back(markup::Text{{at, at}, std::nullopt});
          out.emplace_back(end_at(RichTextTagKind::Paragraph, at));
        }
        break;
      }
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboElement& el = child->v.element;
        switch (el.tag) {
          case GUMBO_TAG_IMG:
            if (auto image = image_from(el, {utf8_start, r})) {
              out.emplace_back(RichTextTag::new_image(std::move(*image)));
              out.emplace_back(end_at(RichTextTagKind::Image, {utf8_end, r}));
            }
            break;
          case GUMBO_TAG_EMBED:
            if (auto embed = embed_from(el, {utf8_start, r})) {
              out.emplace_back(RichTextTag::new_embed(std::move(*embed)));
              out.emplace_back(end_at(RichTextTagKind::Embed, {utf8_end, r}));
            }
            break;
          // The children are not pushed, so fallback text or nested elements inside the audio
          // element yield nothing.
          case GUMBO_TAG_AUDIO:
            out.emplace_back(RichTextTag::new_audio(AudioTag{{}, {utf8_start, r}}));
            out.emplace_back(end_at(RichTextTagKind::Audio, {utf8_end, r}));
            break;
          case GUMBO_TAG_DIV: {
            DivTag tag;
            tag.rich_text_ix = {utf8_start, r};
            tag.class_name = get_attribute(el, "class");
            tag.style = style_from_class(tag.class_name);
            out.emplace_back(RichTextTag::new_div(std::move(tag)));
            // The start is already out; this frame's pop adds the matching end, which keeps nested
            // divs properly paired.
            stack.push_back({child, 0, true});
            break;
          }
          // Other elements emit nothing themselves but are still searched, including the html and
          // body the parser adds: `<p><img src="a"></p>` gives just the image.
          default: stack.push_back({child});
        }
        break;
      }
      default: break;  // comments, doctypes, processing instructions
    }
  }
}

// The whole string must be a number: "80 " and "+80" give none, "1e2" gives 100. The finite check
// is needed because from_chars also accepts "inf" and "nan".
std::optional<float> parse_float(std::string_view s) {
  if (s.empty()) return std::nullopt;
  float v = 0.0f;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

void compute_html(std::uint64_t utf8_start, std::uint64_t utf8_end, std::uint64_t& rich_text_ix, std::string_view html,
                  std::vector<RichTextMarkup>& out) {
  if (xlog::enabled(xlog::Level::Debug, kTarget)) {
    XLOG_DEBUG(kTarget, "html=" + std::string(html) + ", utf8_range=" + std::to_string(utf8_start) + ".." +
                            std::to_string(utf8_end));
  }
  // Declared ahead of the output so that it is destroyed after it: Gumbo's nodes keep pointers
  // into the buffer they were parsed from.
  const std::string limited = xhtml_markdown::limit_nesting(html, kMaxDepth);
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;  // the error list copies the open-element stack per error; nobody reads it
  // The deleter is a plain function pointer and cannot capture `options`. The defaults serve as
  // well, since `options` differs from them only in the error limit and so has the same
  // deallocator.
  std::unique_ptr<GumboOutput, void (*)(GumboOutput*)> output(
      gumbo_parse_with_options(&options, limited.data(), limited.size()),
      [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); });
  if (!output || !output->document) return;
  walk(output->document, utf8_start, utf8_end, rich_text_ix, out);
}

std::vector<RichTextMarkup> compute_html(std::uint64_t utf8_start, std::uint64_t utf8_end, std::uint64_t& rich_text_ix,
                                         std::string_view html) {
  std::vector<RichTextMarkup> out;
  compute_html(utf8_start, utf8_end, rich_text_ix, html, out);
  return out;
}

std::optional<geometry::DefiniteLength> parse_html_length(std::string_view value) {
  // The two suffixes do not mix: "50%" becomes 0.5, but "50px%" leaves "50px" for the number
  // parser and gives none, as does a bare "%".
  if (!value.empty() && value.back() == '%') {
    while (!value.empty() && value.back() == '%') value.remove_suffix(1);
    auto v = parse_float(value);
    if (!v) return std::nullopt;
    return geometry::DefiniteLength::fraction(*v / 100.0f);
  }
  while (value.ends_with("px")) value.remove_suffix(2);
  auto v = parse_float(value);
  if (!v) return std::nullopt;
  return geometry::DefiniteLength(geometry::Pixels(*v));
}

ImageTag image_tag_new(SharedString url, std::optional<SharedString> title, RichTextIx rich_text_ix) {
  ImageTag tag;
  tag.url = std::move(url);
  tag.title = std::move(title);
  tag.rich_text_ix = rich_text_ix;
  return tag;
}

}  // namespace headless
