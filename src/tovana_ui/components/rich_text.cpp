#include "tovana_ui/components/rich_text.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/log.h"
#include "zazi/elements/img.h"
#include "zazi/elements/img_assets.h"

namespace tovana_ui {

// What a picture's address came to, kept per address: a stat per image and frame would touch the
// disk while a reply streams. A missing file is asked again (it may be written later).
struct RichTextImageChecks {
  std::unordered_map<std::string, std::optional<std::filesystem::path>> checked;
};

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::RichTextImageChecks, "tovana_ui::components::rich_text::RichTextImageChecks");

namespace tovana_ui {

using zazi::StyleRefinement;

namespace {

constexpr const char* kRichTextTarget = "tovana_ui::components::rich_text::rich_text";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

constexpr std::string_view kFileScheme = "file://";

std::optional<std::filesystem::path> file_of(std::string_view url) {
  if (!starts_with_ci(url, kFileScheme)) return std::nullopt;
  std::string path = replace_all(std::string(url.substr(kFileScheme.size())), "%20", " ");
  if (path.empty() || path.front() != '/') return std::nullopt;  // relative, or a host part
  return std::filesystem::path(path);
}

// The resolved file when it lies inside the resolved files folder (links and ".." followed).
std::optional<std::filesystem::path> inside_files(const std::filesystem::path& file, const std::filesystem::path& files_dir,
                                                  bool* missing) {
  if (files_dir.empty()) return std::nullopt;
  std::error_code ec;
  const std::filesystem::path root = std::filesystem::canonical(files_dir, ec);
  if (ec) return std::nullopt;
  const std::filesystem::path target = std::filesystem::canonical(file, ec);
  if (ec) {
    if (missing) *missing = true;
    return std::nullopt;
  }
  auto [root_end, target_end] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  if (root_end != root.end() || target_end == target.end()) return std::nullopt;
  return target;
}

// A local picture inside the files folder goes to the image element as a path (loaded once, in
// the background); anything else has no source: its box stays empty, nothing is read or fetched and
// nothing is logged.
std::optional<zazi::ImageSource> image_source_of(std::string_view url, zazi::App& app) {
  if (!starts_with_ci(url, kFileScheme)) return std::nullopt;
  if (!app.has_global<RichTextImageChecks>()) app.set_global(RichTextImageChecks{});
  auto& checks = app.global_mut<RichTextImageChecks>().checked;
  const std::string key(url);
  auto it = checks.find(key);
  if (it == checks.end()) {
    bool missing = false;
    std::optional<std::filesystem::path> file;
    if (auto asked = file_of(url)) {
      if (auto inside = inside_files(*asked, zazi::app_image_services(app).files_dir, &missing)) {
        std::error_code ec;
        const bool regular = std::filesystem::is_regular_file(*inside, ec);
        const std::uintmax_t size = regular ? std::filesystem::file_size(*inside, ec) : 0;
        if (regular && !ec && size <= kMaxRichTextImageBytes) file = std::move(*inside);
      }
    }
    if (missing) return std::nullopt;
    it = checks.emplace(key, std::move(file)).first;
  }
  if (!it->second) return std::nullopt;
  return zazi::ImageSource(zazi::ImagePath{*it->second});
}

// The picture, or an empty box of the same style.
zazi::AnyElement picture(std::optional<zazi::ImageSource> source, zazi::ObjectFit fit,
                         const std::function<void(StyleRefinement&)>& style) {
  if (!source) return zazi::into_element(zazi::div().style(style));
  zazi::Img image = zazi::img(std::move(*source)).object_fit(fit);
  style(image.interactivity.base_style);
  return zazi::into_element(std::move(image));
}

void chip_frame(StyleRefinement& s, const radix_themes::Theme& theme) {
  s.size.width = geometry::Length(geometry::Pixels(150));
  s.size.height = geometry::Length(geometry::Pixels(50));
  radix_themes::border_widths_one_px(s);
  s.border_color = radix_themes::theme_gray_scale(theme.colors).step(5);
  s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right = s.corner_radii.bottom_left =
      zazi::FixedLength(geometry::Rems(0.375f));
  s.padding.top = s.padding.right = s.padding.bottom = s.padding.left = zazi::DefiniteLength(geometry::Rems(0.5f));
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(0.5f));
}

void radius(StyleRefinement& s, float rems) {
  s.corner_radii.top_left = s.corner_radii.top_right = s.corner_radii.bottom_right = s.corner_radii.bottom_left =
      zazi::FixedLength(geometry::Rems(rems));
}

void fixed_two_rem_square(StyleRefinement& s) {
  const geometry::Length two(geometry::Rems(2.0f));
  s.min_size.width = s.max_size.width = s.min_size.height = s.max_size.height = two;
}

void centred_flex_row(StyleRefinement& s) {
  s.display = zazi::Display::Flex;
  s.flex_direction = zazi::FlexDirection::Row;
  s.align_items = zazi::AlignItems::Center;
  s.justify_content = zazi::AlignContent::Center;
}

zazi::Div truncated(std::optional<xstd::SharedString> text) {
  return zazi::div()
      .style([](StyleRefinement& s) { radix_themes::truncate_text_style(s); })
      .child(text ? std::move(*text) : xstd::SharedString());
}

// The container opens its own address; it is a leaf of the rich text.
zazi::Div opening(zazi::Div box, const xstd::SharedString& url) {
  return std::move(box).with_id(zazi::ElementId(url)).on_click([url](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    open_address(app, url.view());
  });
}

}  // namespace

ImageForm image_form(const std::optional<xstd::SharedString>& class_name) {
  if (class_name && class_name->view().find("user-content") != std::string_view::npos) return ImageForm::Chip;
  return ImageForm::Large;
}

std::optional<std::filesystem::path> local_image_file(std::string_view url, const std::filesystem::path& files_dir) {
  auto asked = file_of(url);
  if (!asked) return std::nullopt;
  auto inside = inside_files(*asked, files_dir, nullptr);
  if (!inside) return std::nullopt;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(*inside, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(*inside, ec);
  if (ec || size > kMaxRichTextImageBytes) return std::nullopt;
  return inside;
}

OpenTarget route_address(std::string_view url, const std::filesystem::path& files_dir) {
  for (std::string_view web : {"http://", "https://", "mailto:"}) {
    if (starts_with_ci(url, web) && url.size() > web.size()) return {AddressRoute::Browser, {}};
  }
  if (auto file = file_of(url)) {
    if (auto inside = inside_files(*file, files_dir, nullptr)) return {AddressRoute::SystemFile, std::move(*inside)};
  }
  return {};
}

void open_address(zazi::App& app, std::string_view url) {
  OpenTarget target = route_address(url, zazi::app_image_services(app).files_dir);
  switch (target.route) {
    case AddressRoute::Browser: app.platform()->open_url(url); return;
    case AddressRoute::SystemFile: app.platform()->open_with_system(target.path); return;
    case AddressRoute::Refused: break;
  }
  const std::size_t colon = url.find(':');
  const std::string scheme = colon == std::string_view::npos ? std::string("none") : std::string(url.substr(0, colon));
  XLOG_ERROR(kRichTextTarget, "refused to open an address of scheme " + scheme);
}

radix_themes::RichTextComponent image_tag_renderer(const headless::ImageTag& tag, zazi::App& app) {
  const Theme& theme = kit_theme_of(app);
  std::optional<zazi::ImageSource> source = image_source_of(tag.url.view(), app);
  if (xlog::enabled(xlog::Level::Debug, kRichTextTarget)) {
    XLOG_DEBUG(kRichTextTarget, "image_tag=url=" + std::to_string(tag.url.view().size()) + " bytes, class=" +
                                    (tag.class_name ? tag.class_name->str() : std::string("None")));
  }
  if (image_form(tag.class_name) == ImageForm::Chip) {
    zazi::AnyElement image = picture(std::move(source), zazi::ObjectFit::Cover, [](StyleRefinement& is) {
      is.overflow.x = is.overflow.y = geometry::Overflow::Hidden;
      radius(is, 0.25f);
      fixed_two_rem_square(is);
    });
    zazi::Div box = zazi::div().style([&](StyleRefinement& s) {
      chip_frame(s, theme.radix);
      zazi::refine_style(s, tag.style);
    });
    box = std::move(box).child(std::move(image)).child(truncated(tag.title));
    return radix_themes::LeafDiv{opening(std::move(box), tag.url)};
  }
  zazi::AnyElement image = picture(std::move(source), zazi::ObjectFit::Contain, [](StyleRefinement& is) {
    is.size.width = is.size.height = geometry::fraction_length(1.0f);
    radius(is, 0.375f);
  });
  zazi::Div box = zazi::div().style([](StyleRefinement& s) {
    s.min_size.width = geometry::Length(geometry::Pixels(200));
    s.max_size.width = geometry::Length(geometry::Pixels(400));
    s.size.width = geometry::fraction_length(0.4f);
  });
  box = std::move(box).child(std::move(image));
  return radix_themes::LeafDiv{opening(std::move(box), tag.url)};
}

radix_themes::RichTextComponent embed_tag_renderer(const headless::EmbedTag& tag, zazi::App& app) {
  const Theme& theme = kit_theme_of(app);
  zazi::Div badge = zazi::div()
                        .style([](StyleRefinement& s) {
                          radius(s, 0.25f);
                          radix_themes::set_fill(s, zazi::Hsla{0.0f, 1.0f, 0.5f, 1.0f});
                          fixed_two_rem_square(s);
                          radix_themes::set_text_color(s, zazi::Hsla{0.0f, 0.0f, 1.0f, 1.0f});
                          centred_flex_row(s);
                        })
                        .child(tabler_icons::tabler_icon(tabler_icons::TablerIcon::FileTypePdf));
  zazi::Div box = zazi::div().style([&](StyleRefinement& s) {
    chip_frame(s, theme.radix);
    zazi::refine_style(s, tag.style);
  });
  box = std::move(box).child(std::move(badge)).child(truncated(tag.name));
  return radix_themes::LeafDiv{opening(std::move(box), tag.url)};
}

zazi::Entity<RichText> rich_text_new(zazi::App& app, xstd::SharedString markdown) {
  zazi::Entity<radix_themes::RichText> inner = radix_themes::radix_rich_text_new(app, std::move(markdown));
  inner.update(app, [](radix_themes::RichText& r, zazi::Context<radix_themes::RichText>&) {
    using Styles = radix_themes::RichTextStyles;
    auto slots = r.renderers->borrow_mut();
    slots->image = std::make_shared<const Styles::Render<const headless::ImageTag&>::element_type>(image_tag_renderer);
    slots->embed = std::make_shared<const Styles::Render<const headless::EmbedTag&>::element_type>(embed_tag_renderer);
  });
  headless::RichTextStateCell state = inner.read(app).state;
  return app.new_entity<RichText>([&](zazi::Context<RichText>&) { return RichText{std::move(state), std::move(inner)}; });
}

xstd::SharedString rich_text_markdown(const zazi::Entity<RichText>& view, const zazi::App& app) {
  return view.read(app).state->borrow()->markdown;
}

void rich_text_set_markdown(zazi::App& app, const zazi::Entity<RichText>& view, xstd::SharedString markdown) {
  const RichText& v = view.read(app);
  {
    auto s = v.state->borrow();
    if (s->markdown.view().size() == markdown.view().size() && s->markdown.view() == markdown.view()) return;
  }
  zazi::Entity<radix_themes::RichText> inner = v.rich_text;
  headless::RichTextStateCell state = v.state;
  inner.update(app, [&](radix_themes::RichText& r, zazi::Context<radix_themes::RichText>& cx) {
    headless::rich_text_set_markdown(r, markdown, cx);
    cx.notify();
  });
  state->borrow_mut()->selectable = true;
}

void rich_text_set_style(RichText& view, headless::RichTextStyleCallback style) {
  kit_rich_text_state_mut(view)->style = std::move(style);
}

zazi::AnyElement RichText::render(zazi::Window&, zazi::Context<RichText>& cx) {
  if (is_shadcn(cx)) return zazi::into_element(zazi::div().child(xstd::SharedString("TODO: RichText")));
  return zazi::into_element(rich_text);
}

}  // namespace tovana_ui
