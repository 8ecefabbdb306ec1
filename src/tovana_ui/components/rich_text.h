#pragma once
// The kit's markdown view: a radix rich text whose pictures and file embeds are the kit's own
// (attachment chips, large images and PDF badges that open their address on a click), with a
// setter that converts only when the text changed, so a caller may hand it the text every frame.
//
//   auto view = rich_text_new(app, SharedString());            // once, kept by the caller
//   rich_text_set_markdown(app, view, message_markdown);       // every render
//   div().child(view)
//
// Opening an address: web and mail addresses go to the platform's browser; a "file://" address
// opens with the desktop's handler only when its real path lies inside the files folder; anything
// else opens nothing and leaves one error record.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "radix_themes/components/rich_text/rich_text.h"
#include "xstd/shared_string.h"
#include "xstd/type_name.h"
#include "zazi/app/context.h"

namespace tovana_ui {

struct RichText {
  headless::RichTextStateCell state;  // the headless entity's own cell
  zazi::Entity<radix_themes::RichText> rich_text;

  zazi::AnyElement render(zazi::Window& window, zazi::Context<RichText>& cx);
};

// Not selectable until the first set_markdown that changes the text.
zazi::Entity<RichText> rich_text_new(zazi::App& app, xstd::SharedString markdown);
xstd::SharedString rich_text_markdown(const zazi::Entity<RichText>& view, const zazi::App& app);
// The same bytes: nothing happens (no conversion, the selection stays). Otherwise the text is
// converted (a text that extends the one before only from its last block) and becomes selectable.
void rich_text_set_markdown(zazi::App& app, const zazi::Entity<RichText>& view, xstd::SharedString markdown);
// The refinement of the root's style (the previous one is released).
void rich_text_set_style(RichText& view, headless::RichTextStyleCallback style);
inline xstd::RefMut<headless::RichTextState> kit_rich_text_state_mut(const RichText& view) {
  return view.state->borrow_mut();
}

// The two renderers the view puts into its component set.
radix_themes::RichTextComponent image_tag_renderer(const headless::ImageTag& tag, zazi::App& app);
radix_themes::RichTextComponent embed_tag_renderer(const headless::EmbedTag& tag, zazi::App& app);

// How a picture shows: a class naming "user-content" anywhere gives the 150 × 50 px attachment
// chip, any other class or none the large image.
enum class ImageForm : std::uint8_t { Chip, Large };
ImageForm image_form(const std::optional<xstd::SharedString>& class_name);

// Pictures larger than this are never read.
inline constexpr std::uintmax_t kMaxRichTextImageBytes = 64u << 20;

// What a picture's file is, once the file system was asked.
struct PictureFile {
  enum class Kind : std::uint8_t { Found, Missing, Refused } kind = Kind::Missing;
  std::filesystem::path path;  // Found: the resolved file
};
// Resolves `file`, which lies inside `root` (the canonical files folder) by its text: with links
// followed it must stay inside `root` and be a regular file of at most kMaxRichTextImageBytes.
// Missing when it does not exist (yet). It may block: the pictures run it on the background
// executor.
PictureFile check_picture_file(const std::filesystem::path& file, const std::filesystem::path& root);
using PictureFileCheck = std::function<PictureFile(const std::filesystem::path& file, const std::filesystem::path& root)>;
// Replaces the check (and forgets what it said); tests count the file-system calls with it.
void set_picture_file_check(zazi::App& app, PictureFileCheck check);
// A missing picture is not asked for again before this has passed.
inline constexpr std::chrono::seconds kMissingPictureRecheck{1};

// The file a "file://" address names (every %XX decoded), resolved, when it is an existing regular
// file inside `files_dir` of at most kMaxRichTextImageBytes; nothing otherwise (no other scheme, no
// files folder, a path outside by its text, a link or ".." leading out, a missing or larger file).
std::optional<std::filesystem::path> local_image_file(std::string_view url, const std::filesystem::path& files_dir);

// Where an address opens.
enum class AddressRoute : std::uint8_t { Browser, SystemFile, Refused };
struct OpenTarget {
  AddressRoute route = AddressRoute::Refused;
  std::filesystem::path path;  // for SystemFile: the resolved file
};
OpenTarget route_address(std::string_view url, const std::filesystem::path& files_dir);
// Routes `url` against the App's files folder and hands it to the platform; a refused address
// logs one error record (with its scheme only) and opens nothing.
void open_address(zazi::App& app, std::string_view url);

}  // namespace tovana_ui

XSTD_TYPE_NAME(tovana_ui::RichText, "tovana_ui::components::rich_text::rich_text::RichText");
