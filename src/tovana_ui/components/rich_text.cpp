/*
 * Draws the pictures and embedded files of a rich text and decides what a click on one may open. A
 * picture's address goes through a table kept in an app global: the path is first judged by its
 * text, then checked on the background executor, and the answer is stored under the address for
 * later frames. Clicks do not use that table; they resolve the address again when they happen. The
 * kit entity wraps the radix rich text, shares its state cell and puts its own two renderers in
 * the radix slots.
 */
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

// What a picture's address came to, kept per address: the file system is asked off the main
// thread, once per address (a missing file again after kMissingPictureRecheck, it may be written
// later), and only for a path that lies inside the files folder by its text.
struct RichTextImageChecks {
  // An entry starts Pending and moves to one of the other three when the check answers. Found and
  // Refused stay until the table is cleared; Missing goes back to Pending at a recheck.
  struct Entry {
    enum class State : std::uint8_t { Pending, Found, Missing, Refused } state = State::Pending;
    // Before that it holds the path taken from the address's text, which is what a recheck asks
    // about again.
    std::filesystem::path file;  // Found: the resolved file
    zazi::Instant asked_at;      // Missing: when the file system said so
  };
  std::filesystem::path files_dir;            // the folder `root` belongs to
  std::optional<std::filesystem::path> root;  // its canonical form; none when it does not resolve
  // Keyed by the address exactly as written, so two spellings of one file are two entries with a
  // check each.
  std::unordered_map<std::string, Entry> checked;
  // Called off the main thread with the path and the canonical folder; set_picture_file_check
  // replaces it.
  PictureFileCheck check = check_picture_file;
};

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::RichTextImageChecks, "tovana_ui::components::rich_text::RichTextImageChecks");

namespace tovana_ui {

using zazi::StyleRefinement;

namespace {

constexpr const char* kRichTextTarget = "tovana_ui::components::rich_text::rich_text";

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

// `path` lies below `root`, component by component.
bool below(const std::filesystem::path& root, const std::filesystem::path& path) {
  // Whole components are compared, so with root /data/files the path /data/files2/a fails at the
  // last component of the root, where a plain string prefix would pass. The root itself is not
  // below itself, as no component is left over.
  auto [root_end, path_end] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
  return root_end == root.end() && path_end != path.end();
}

// The path by its text alone (".." taken away) when it lies below the canonical files folder;
// nothing touches the disk.
std::optional<std::filesystem::path> lexically_inside(const std::filesystem::path& file, const std::filesystem::path& root) {
  // An empty root has no components and would count any path as below it; a relative path would
  // depend on the working directory.
  if (root.empty() || !file.is_absolute()) return std::nullopt;
  // Needed before the comparison: /data/files/../x begins with the components of /data/files, but
  // becomes /data/x and is turned down.
  std::filesystem::path normal = file.lexically_normal();
  if (!below(root, normal)) return std::nullopt;
  return normal;
}

std::optional<std::filesystem::path> canonical_folder(const std::filesystem::path& files_dir) {
  if (files_dir.empty()) return std::nullopt;
  // The error code overload reports a folder that is absent or unreadable as an empty result
  // instead of throwing.
  std::error_code ec;
  std::filesystem::path root = std::filesystem::canonical(files_dir, ec);
  if (ec) return std::nullopt;
  return root;
}

// The resolved file when it lies inside the resolved files folder (links and ".." followed); a
// path outside by its text is refused before the disk is asked.
std::optional<std::filesystem::path> inside_files(const std::filesystem::path& file, const std::filesystem::path& files_dir) {
  std::optional<std::filesystem::path> root = canonical_folder(files_dir);
  if (!root) return std::nullopt;
  std::optional<std::filesystem::path> normal = lexically_inside(file, *root);
  if (!normal) return std::nullopt;
  std::error_code ec;
  std::filesystem::path target = std::filesystem::canonical(*normal, ec);
  // Asked a second time on the resolved path, because a link inside the folder can lead out of it,
  // which the text does not show.
  if (ec || !below(*root, target)) return std::nullopt;
  return target;
}

RichTextImageChecks& checks_of(zazi::App& app) {
  // The table is made at first use, so no start-up step has to register it.
  if (!app.has_global<RichTextImageChecks>()) app.set_global(RichTextImageChecks{});
  return app.global_mut<RichTextImageChecks>();
}

// The parameters are taken by value on purpose: a coroutine keeps its own copies of them, and it
// runs after the caller's frame may have ended.
zazi::Future<PictureFile> run_picture_check(PictureFileCheck check, std::filesystem::path file, std::filesystem::path root) {
  co_return check(file, root);
}

// Keeps what the file system said; a picture found is drawn by every window from the next frame.
zazi::Future<void> keep_picture_check(zazi::AsyncApp cx, zazi::Task<PictureFile> asked, std::string key) {
  PictureFile found = co_await asked;
  auto kept = cx.update([&](zazi::App& app) {
    RichTextImageChecks& checks = checks_of(app);
    auto it = checks.checked.find(key);
    // The table may have been cleared while the check ran, by a changed folder or a new check
    // function; an answer whose entry is gone is dropped. This is why the task carries the key and
    // not a reference to the entry.
    if (it == checks.checked.end()) return;
    using State = RichTextImageChecks::Entry::State;
    switch (found.kind) {
      case PictureFile::Kind::Found:
        it->second.state = State::Found;
        it->second.file = std::move(found.path);
        // Frames drawn while the check was pending show an empty box. The other two answers leave
        // that box as it is, so they ask for no new frame.
        app.refresh_windows();
        break;
      case PictureFile::Kind::Missing:
        it->second.state = State::Missing;
        // The waiting time counts from the answer, not from the question, and uses the same
        // executor clock that image_source_of reads.
        it->second.asked_at = app.background_executor().now();
        break;
      case PictureFile::Kind::Refused: it->second.state = State::Refused; break;
    }
  });
  if (!kept) XLOG_DEBUG(kRichTextTarget, "a picture was checked after the app was released");
}

// A local picture inside the files folder goes to the image element as a path (loaded once, in
// the background); anything else has no source: its box stays empty, nothing is read or fetched and
// nothing is logged. Until the file system has answered, the box stays empty too.
std::optional<zazi::ImageSource> image_source_of(std::string_view url, zazi::App& app) {
  // Leaves before the table is touched, so a web address gets no entry.
  if (!starts_with_ci(url, kFileScheme)) return std::nullopt;
  RichTextImageChecks& checks = checks_of(app);
  const std::filesystem::path& files_dir = zazi::app_image_services(app).files_dir;
  // Entered when the services name another folder, which voids the answers judged against the old
  // one, or while a non-empty folder still has no canonical form.
  if (checks.files_dir != files_dir || (!checks.root && !files_dir.empty())) {
    // The folder itself, once: it was made at start-up.
    if (checks.files_dir != files_dir) checks.checked.clear();
    // Stored after the comparison above, which needs the old value to decide on clearing.
    checks.files_dir = files_dir;
    checks.root = canonical_folder(files_dir);
  }
  using State = RichTextImageChecks::Entry::State;
  const std::string key(url);
  // One lookup both finds and inserts: `created` is true the first time an address is seen since
  // the table was last cleared.
  auto [it, created] = checks.checked.try_emplace(key);
  RichTextImageChecks::Entry& entry = it->second;
  if (created) {
    std::optional<std::filesystem::path> asked = radix_themes::file_url_path(url);
    std::optional<std::filesystem::path> inside = asked && checks.root ? lexically_inside(*asked, *checks.root) : std::nullopt;
    if (!inside) {
      // The refusal is kept, so later frames end at the state test below without parsing the
      // address again.
      entry.state = State::Refused;
      return std::nullopt;
    }
    entry.file = std::move(*inside);
  }
  const zazi::Instant now = app.background_executor().now();
  // A Pending entry is not asked about twice, and Found or Refused are final here; a Missing one
  // is asked again once kMissingPictureRecheck has passed, the exact moment included.
  const bool ask = created || (entry.state == State::Missing && now - entry.asked_at >= kMissingPictureRecheck);
  if (ask) {
    // Set before the task starts, so the next frame finds the check under way and does not start
    // another.
    entry.state = State::Pending;
    // The root is present at this point: a new entry needed it to pass the test by text, and a
    // Missing one was asked about under the same root, since a change of folder empties the table.
    zazi::Task<PictureFile> asked =
        app.background_executor().spawn(run_picture_check(checks.check, entry.file, *checks.root));
    // The second task waits for the answer and stores it through the app. It takes a copy of the
    // key because `url` is only a view.
    app.spawn([asked = std::move(asked), key](zazi::AsyncApp& cx) mutable {
         return keep_picture_check(cx, std::move(asked), std::move(key));
       })
        .detach();
    return std::nullopt;
  }
  if (entry.state != State::Found) return std::nullopt;
  return zazi::ImageSource(zazi::ImagePath{entry.file});
}

// The picture, or an empty box of the same style.
zazi::AnyElement picture(std::optional<zazi::ImageSource> source, zazi::ObjectFit fit,
                         const std::function<void(StyleRefinement&)>& style) {
  // The same style goes on the box and on the image, so the layout around it stays put when the
  // picture arrives.
  if (!source) return zazi::into_element(zazi::div().style(style));
  zazi::Img image = zazi::img(std::move(*source)).object_fit(fit);
  style(image.interactivity.base_style);
  return zazi::into_element(std::move(image));
}

// The shared frame of picture chips and embedded files. Callers lay the tag's own style over it
// afterwards, so the tag can override these values.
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

// Equal minimum and maximum pin the size, so the chip's flex row can neither squeeze nor stretch
// the square.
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
  // A missing text becomes an empty child, so the chip keeps the same structure with or without a
  // title.
  return zazi::div()
      .style([](StyleRefinement& s) { radix_themes::truncate_text_style(s); })
      .child(text ? std::move(*text) : xstd::SharedString());
}

// The container opens its own address; it is a leaf of the rich text.
zazi::Div opening(zazi::Div box, const xstd::SharedString& url) {
  // The handler captures its own copy of the address, as the click comes after the tag has been
  // rendered.
  return std::move(box).with_id(zazi::ElementId(url)).on_click([url](const zazi::ClickEvent&, zazi::Window&, zazi::App& app) {
    open_address(app, url.view());
  });
}

}  // namespace

ImageForm image_form(const std::optional<xstd::SharedString>& class_name) {
  // A substring test: "user-content" counts anywhere in the class text, also as part of a longer
  // name such as "my-user-content-2".
  if (class_name && class_name->view().find("user-content") != std::string_view::npos) return ImageForm::Chip;
  return ImageForm::Large;
}

PictureFile check_picture_file(const std::filesystem::path& file, const std::filesystem::path& root) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(file, ec);
  // Any failure to resolve counts as Missing, which image_source_of asks about again later; the
  // refusals below are not repeated.
  if (ec) return {PictureFile::Kind::Missing, {}};
  if (!below(root, target)) return {PictureFile::Kind::Refused, {}};
  if (!std::filesystem::is_regular_file(target, ec)) return {PictureFile::Kind::Refused, {}};
  const std::uintmax_t size = std::filesystem::file_size(target, ec);
  // A file of exactly kMaxRichTextImageBytes still passes.
  if (ec || size > kMaxRichTextImageBytes) return {PictureFile::Kind::Refused, {}};
  return {PictureFile::Kind::Found, target};
}

void set_picture_file_check(zazi::App& app, PictureFileCheck check) {
  RichTextImageChecks& checks = checks_of(app);
  checks.check = std::move(check);
  // The stored answers came from the previous check, so addresses are asked about afresh; the
  // folder and its root stay.
  checks.checked.clear();
}

// Follows the same steps as the table, but at once: it reads the disk on the calling thread and
// keeps nothing.
std::optional<std::filesystem::path> local_image_file(std::string_view url, const std::filesystem::path& files_dir) {
  auto asked = radix_themes::file_url_path(url);
  if (!asked) return std::nullopt;
  std::optional<std::filesystem::path> root = canonical_folder(files_dir);
  if (!root) return std::nullopt;
  std::optional<std::filesystem::path> inside = lexically_inside(*asked, *root);
  if (!inside) return std::nullopt;
  PictureFile found = check_picture_file(*inside, *root);
  if (found.kind != PictureFile::Kind::Found) return std::nullopt;
  return std::move(found.path);
}

OpenTarget route_address(std::string_view url, const std::filesystem::path& files_dir) {
  for (std::string_view web : {"http://", "https://", "mailto:"}) {
    if (starts_with_ci(url, web) && url.size() > web.size()) return {AddressRoute::Browser, {}};
  }
  if (auto file = radix_themes::file_url_path(url)) {
    // The resolved path is handed on rather than the one in the address, so what opens is the file
    // that was tested.
    if (auto inside = inside_files(*file, files_dir)) return {AddressRoute::SystemFile, std::move(*inside)};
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
  // The level is tested first so that the message is not put together for nothing; it gives the
  // length of the address in place of its text.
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
      // Comes after chip_frame so that the tag's settings win over the frame's.
      zazi::refine_style(s, tag.style);
    });
    box = std::move(box).child(std::move(image)).child(truncated(tag.title));
    return radix_themes::LeafDiv{opening(std::move(box), tag.url)};
  }
  zazi::AnyElement image = picture(std::move(source), zazi::ObjectFit::Contain, [](StyleRefinement& is) {
    is.size.width = is.size.height = geometry::fraction_length(1.0f);
    radius(is, 0.375f);
  });
  // The box takes 40 % of the width it is given, within the two limits: 600 px gives 240, 400 px
  // would give 160 and is raised to 200, and 1200 px would give 480 and is cut to 400.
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
                          // Hue 0 at full saturation and half lightness is pure red; the text
                          // colour below, with lightness 1, is white.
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
    // The slots are filled before the entity is handed out, so its first drawing already uses the
    // kit's renderers.
    auto slots = r.renderers->borrow_mut();
    slots->image = std::make_shared<const Styles::Render<const headless::ImageTag&>::element_type>(image_tag_renderer);
    slots->embed = std::make_shared<const Styles::Render<const headless::EmbedTag&>::element_type>(embed_tag_renderer);
  });
  // The cell is taken from the radix entity, so the kit view and the radix one work on the same
  // state; this must happen before `inner` is moved away below.
  headless::RichTextStateCell state = inner.read(app).state;
  return app.new_entity<RichText>([&](zazi::Context<RichText>&) { return RichText{std::move(state), std::move(inner)}; });
}

xstd::SharedString rich_text_markdown(const zazi::Entity<RichText>& view, const zazi::App& app) {
  return view.read(app).state->borrow()->markdown;
}

void rich_text_set_markdown(zazi::App& app, const zazi::Entity<RichText>& view, xstd::SharedString markdown) {
  const RichText& v = view.read(app);
  {
    // The inner scope ends this borrow before the update below, which changes the same cell.
    auto s = v.state->borrow();
    // An equal text returns early: nothing is converted, nobody is notified and `selectable` is
    // left as it is. Lengths are compared first as the cheaper test.
    if (s->markdown.view().size() == markdown.view().size() && s->markdown.view() == markdown.view()) return;
  }
  // Both handles are copied out because `v` refers into the app, which the update below needs to
  // change.
  zazi::Entity<radix_themes::RichText> inner = v.rich_text;
  headless::RichTextStateCell state = v.state;
  inner.update(app, [&](radix_themes::RichText& r, zazi::Context<radix_themes::RichText>& cx) {
    // A text that waits for a conversion in flight changes nothing shown: the landing notifies.
    if (headless::rich_text_set_markdown(r, markdown, cx)) cx.notify();
  });
  // Set through the copied cell after any changed text, whether or not the update notified.
  state->borrow_mut()->selectable = true;
}

void rich_text_set_style(RichText& view, headless::RichTextStyleCallback style) {
  // Writes into the state shared with the radix view and notifies nobody, so a caller that needs a
  // redraw at once must ask for it.
  kit_rich_text_state_mut(view)->style = std::move(style);
}

zazi::AnyElement RichText::render(zazi::Window&, zazi::Context<RichText>& cx) {
  if (is_shadcn(cx)) return zazi::into_element(zazi::div().child(xstd::SharedString("TODO: RichText")));
  return zazi::into_element(rich_text);
}

}  // namespace tovana_ui
