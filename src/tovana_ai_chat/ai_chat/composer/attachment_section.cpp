#include "radix_themes/components/xstyle.h"
#include "tabler_icons/tabler_icon_element.h"
#include "tovana_ai_chat/ai_chat/composer/composer_controls.h"
#include "tovana_ai_chat/ai_chat/toolbar/toolbar.h"
#include "tovana_ai_chat/xai_chat/attachment/attachments.h"
#include "tovana_ui/xtheme/theme.h"
#include "xstd/utf8.h"
#include "zazi/elements/component.h"
#include "zazi/platform/platform.h"

namespace tovana_ai_chat {

namespace {

using zazi::StyleRefinement;
using tabler_icons::TablerIcon;

// The path's last component; a name that is no valid UTF-8 is shown as nothing.
std::string chip_label(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (!xstd::valid_utf8(name)) return {};
  return name;
}

zazi::AnyElement attachment_chip(const zazi::App& app, const zazi::VecEntity<FilePath>& list, std::size_t index,
                                 const std::filesystem::path& path) {
  const auto& theme = tovana_ui::kit_theme_of(app);
  const auto& space = tovana_ui::kit_space_scale(theme);
  const zazi::Hsla ring = radix_themes::theme_gray_scale(theme.radix.colors).step(7);
  const float padding = space[1], gap = space[0];
  const std::string label = chip_label(path);
  tovana_ui::Button remove = toolbar_icon_button("Delete");
  remove->role = radix_themes::ColorRole::Ruby;
  remove->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::X)));
  remove->base.interactivity.on_click([list, index](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    remove_attachment(a, list, index);
  });
  // The chip is named by its file, and two files of one name (from two folders) may be attached:
  // its place in the list keeps its buttons' hover and press state its own.
  zazi::Div chip = zazi::div()
                       .with_id(zazi::ElementId(xstd::SharedString(path.filename().string())))
                       .style([=](StyleRefinement& s) {
                         s.display = zazi::Display::Flex;
                         s.flex_direction = zazi::FlexDirection::Row;
                         s.align_items = zazi::AlignItems::Center;
                         radix_themes::set_corner_radii(s, 9999.0f);
                         s.padding.left = zazi::DefiniteLength(geometry::Pixels(padding));
                         s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Pixels(gap));
                         radix_themes::set_shadows(s, {radix_themes::ring(ring)});
                       })
                       .child(zazi::div()
                                  .style([](StyleRefinement& s) {
                                    s.max_size.width = geometry::Length(geometry::Rems(8.0f));
                                    s.overflow.x = s.overflow.y = geometry::Overflow::Hidden;
                                    radix_themes::text_of(s).white_space = zazi::WhiteSpace::Nowrap;
                                  })
                                  .child(xstd::SharedString(label)))
                       .child(zazi::component(std::move(remove)));
  return zazi::into_element(
      zazi::div()
          .with_id(zazi::ElementId::from(zazi::ElementIdNamedInteger{"AttachmentChip", static_cast<std::uint64_t>(index)}))
          .child(std::move(chip)));
}

}  // namespace

tovana_ui::Button screen_capture_button(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                        std::int64_t tab_index, const zazi::VecEntity<FilePath>& list) {
  const zazi::Entity<Toaster> toaster = state.read(app).toaster;
  tovana_ui::Button b = button_with_tab_index(toolbar_icon_button("ScreenCapture"), tab_index);
  b->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::Capture)));
  // The picture leaves out this window, which is drawing the button.
  const std::uint64_t hidden = window.platform_window().raw_handle();
  b->base.interactivity.on_click([hidden, list, toaster](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    screen_capture_click(a, hidden, list, toaster);
  });
  b->base.disabled = !app.platform()->screen_capture_supported();
  return b;
}

zazi::AnyElement render_attachment_section(zazi::Window& window, zazi::App& app, const zazi::Entity<AIChatWindowState>& state,
                                           std::int64_t tab_index, const zazi::VecEntity<FilePath>& list) {
  const zazi::Entity<Toaster> toaster = state.read(app).toaster;
  tovana_ui::Button attach = button_with_tab_index(toolbar_icon_button("Attachment"), tab_index);
  attach->base.children.push_back(zazi::into_element(tabler_icons::tabler_icon(TablerIcon::Plus)));
  attach->base.interactivity.on_click([list, toaster](const zazi::ClickEvent&, zazi::Window&, zazi::App& a) {
    pick_attachment_files(a, list, toaster);
  });
  zazi::Div row = zazi::div()
                      .with_id(zazi::ElementId("AttachmentSection"))
                      .style([](StyleRefinement& s) {
                        s.display = zazi::Display::Flex;
                        s.flex_direction = zazi::FlexDirection::Row;
                        s.size.width = geometry::fraction_length(1.0f);
                        s.gap.width = s.gap.height = zazi::DefiniteLength(geometry::Rems(0.5f));
                      })
                      .child(zazi::component(std::move(attach)))
                      .child(zazi::component(screen_capture_button(window, app, state, tab_index, list)));
  const auto& files = list.read(app);
  for (std::size_t i = 0; i < files.size(); ++i) row = std::move(row).child(attachment_chip(app, list, i, files[i].read(app).path));
  return zazi::into_element(std::move(row));
}

}  // namespace tovana_ai_chat
