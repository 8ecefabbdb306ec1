// The kit views' rules without a window: which picture form a class gives, where an address may
// open and which local pictures may be read, the sidebar's easing and steps, the rich text's
// setter, toast ids and the update notice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include "tabler_icons/tabler_icon.h"
#include "tovana_ui/components/rich_text.h"
#include "tovana_ui/components/sidebar.h"
#include "tovana_ui/components/toast.h"
#include "tovana_ui/components/toggle_buttons.h"
#include "tovana_ui/xtheme/theme.h"
#include "xlog/test_capture.h"
#include "zazi/app/test_app.h"
#include "zazi/elements/img.h"
#include "zazi/elements/img_assets.h"
#include "zazi/text/text_test_support.h"
#include "zazi/window/window_layer.h"

namespace tovana_ui {
namespace {

namespace fs = std::filesystem;

// "xuser-contentx" counts as a chip, so the name is looked for anywhere in the class text, not as
// a whole word. Part of the name, as in "user", is not enough, and a tag without a class gets the
// large form.
TEST(ImageForm, ByClass) {
  struct Case {
    std::optional<const char*> class_name;
    ImageForm form;
  };
  for (const Case& c : {Case{"user-content", ImageForm::Chip}, Case{"chip user-content wide", ImageForm::Chip},
                        Case{"xuser-contentx", ImageForm::Chip}, Case{"assistant-content", ImageForm::Large},
                        Case{"user", ImageForm::Large}, Case{std::nullopt, ImageForm::Large}}) {
    SCOPED_TRACE(c.class_name.value_or("none"));
    std::optional<xstd::SharedString> name;
    if (c.class_name) name = xstd::SharedString(std::string_view(*c.class_name));
    EXPECT_EQ(image_form(name), c.form);
  }
}

// A files folder with a picture inside, a file beside it and a link from inside to outside.
struct FilesFolder {
  FilesFolder() {
    // The process id keeps parallel test programs apart and the counter keeps several folders of
    // one program apart.
    root = fs::temp_directory_path() / ("kit_views_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    fs::create_directories(root / "files" / "sub dir");
    files = root / "files";
    write(files / "sub dir" / "a.png", "png");
    write(root / "secret.txt", "secret");
    fs::create_symlink(root / "secret.txt", files / "link.txt");
  }
  ~FilesFolder() {
    // The overload with an error code does not throw, which matters in a destructor. Removal
    // deletes the link itself and does not follow it.
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  // The stream is a temporary, so the file is flushed and closed when the statement ends and the
  // next line can already read it.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  // Puts the path in as it is, without percent-encoding: a path through "sub dir" gives an address
  // with a real space. Tests that need the encoded form write "%20" themselves.
  std::string url(const fs::path& p) const { return "file://" + p.string(); }

  static inline int counter = 0;
  fs::path root;
  fs::path files;
};

TEST(AddressRouting, WebAndMailGoToTheBrowserFilesOnlyFromInsideTheFilesFolder) {
  FilesFolder f;
  struct Case {
    std::string url;
    AddressRoute route;
  };
  // The folder on disk has a space in its name, so this address leads to the file only after "%20"
  // is decoded.
  const std::string inside_spaced = "file://" + (f.files / "sub%20dir" / "a.png").string();
  for (const Case& c : {
           Case{"https://example.com/a?b=c", AddressRoute::Browser},
           Case{"HTTP://example.com", AddressRoute::Browser},
           Case{"mailto:someone@example.com", AddressRoute::Browser},
           Case{inside_spaced, AddressRoute::SystemFile},
           Case{f.url(f.files / "link.txt"), AddressRoute::Refused},
           Case{f.url(f.files / ".." / "secret.txt"), AddressRoute::Refused},
           Case{f.url(f.root / "secret.txt"), AddressRoute::Refused},
           Case{f.url(f.files), AddressRoute::Refused},
           Case{"javascript:alert(1)", AddressRoute::Refused},
           Case{"smb://host/share", AddressRoute::Refused},
           Case{"file://relative/a.png", AddressRoute::Refused},
           Case{"sub dir/a.png", AddressRoute::Refused},
           Case{"https://", AddressRoute::Refused},
       }) {
    SCOPED_TRACE(c.url);
    OpenTarget t = route_address(c.url, f.files);
    EXPECT_EQ(t.route, c.route);
    if (c.route == AddressRoute::SystemFile) {
      // Compared with the canonical path because the route carries the resolved file; the
      // temporary folder may itself be reached through a link, and then the plain path would
      // differ.
      EXPECT_EQ(t.path, fs::canonical(f.files / "sub dir" / "a.png"));
    }
  }
  // No files folder: no file opens.
  EXPECT_EQ(route_address(inside_spaced, fs::path()).route, AddressRoute::Refused);
}

TEST(AddressRouting, OpeningHandsThePlatformOnlyWhatIsAllowedAndLogsOneRecordPerRefusal) {
  FilesFolder f;
  zazi::TestApp t;
  // The opening call has no folder argument; the App carries the folder to it, so this must come
  // first.
  t.update([&](zazi::App& app) { zazi::set_app_image_loading(app, nullptr, f.files); });
  xlog::testing::LogCapture logs("error");
  t.update([&](zazi::App& app) {
    open_address(app, "https://example.com");
    open_address(app, f.url(f.files / "sub dir" / "a.png"));
    open_address(app, "javascript:alert(document.cookie)");
    open_address(app, f.url(f.files / "link.txt"));
  });
  EXPECT_EQ(t.platform().opened_urls(), std::vector<std::string>{"https://example.com"});
  EXPECT_EQ(t.platform().opened_paths(), std::vector<fs::path>{fs::canonical(f.files / "sub dir" / "a.png")});
  // Four addresses are opened: the web address and the picture go to the platform, the script
  // address and the outward link each leave one error record.
  EXPECT_EQ(logs.messages("ERROR").size(), 2u);
  EXPECT_FALSE(logs.contains("cookie"));  // the address itself is not logged
}

// The pictures a reply names, drawn frame after frame: a path outside the files folder by its text
// never reaches the file system; one inside is asked off the main thread once (a missing one at
// most once a second); a link inside that leads out is refused after its one look.
TEST(RichTextPictures, TheFileSystemIsAskedOnlyForPathsInsideAndAMissOnceASecond) {
  FilesFolder f;
  zazi::TestApp t;
  std::mutex mutex;
  std::vector<fs::path> asked;
  t.update([&](zazi::App& app) {
    kit_init(app);
    zazi::set_app_image_loading(app, nullptr, f.files);
    // Wraps the real check so that each question is recorded and still gets its true answer. The
    // lock covers just the list, as the check runs on another thread, and is released before the
    // file system is touched.
    set_picture_file_check(app, [&](const fs::path& file, const fs::path& root) {
      {
        std::lock_guard lock(mutex);
        asked.push_back(file);
      }
      return check_picture_file(file, root);
    });
  });
  // Returns a copy made under the lock, so the comparisons work on a list that no longer changes.
  auto asks = [&] {
    std::lock_guard lock(mutex);
    return asked;
  };
  // One frame of every picture; whether each came with its picture.
  const std::vector<std::string> urls = {
      "file:///etc/hostname",
      f.url(f.root / "secret.txt"),
      "file://" + (f.files / ".." / "secret.txt").string(),
      f.url(f.files / "none.png"),
      "file://" + (f.files / "sub%20dir" / "a.png").string(),
      f.url(f.files / "link.txt"),
  };
  // What is shown is collected before the waiting checks run. An answer found at the end of one
  // frame is therefore visible in the next one at the earliest.
  auto frame = [&] {
    std::vector<bool> shown;
    t.update([&](zazi::App& app) {
      for (const std::string& url : urls) {
        headless::ImageTag tag;
        tag.url = xstd::SharedString(url);
        radix_themes::RichTextComponent node = image_tag_renderer(tag, app);
        const zazi::Div& box = std::get<radix_themes::LeafDiv>(node).div;
        // A picture counts as shown when the box's first child is an image element; an empty box
        // or another kind of child counts as not shown.
        shown.push_back(!box.children.empty() && box.children.front().downcast<zazi::Img>() != nullptr);
      }
    });
    t.run_until_parked();
    return shown;
  };
  const fs::path missing = f.files / "none.png", picture = f.files / "sub dir" / "a.png", link = f.files / "link.txt";
  EXPECT_EQ(frame(), std::vector<bool>(6, false)) << "nothing is shown before the file system answered";
  // Three of the six addresses are refused by their text and never asked, including the one that
  // leaves the folder through "..". The encoded picture path is asked with its space decoded.
  EXPECT_EQ(asks(), (std::vector<fs::path>{missing, picture, link}));
  // Five steps of 150 ms make 750 ms, still within the second that a miss is remembered.
  for (int i = 0; i < 5; ++i) {
    t.advance_clock(std::chrono::milliseconds(150));
    EXPECT_EQ(frame(), (std::vector<bool>{false, false, false, false, true, false}));
  }
  EXPECT_EQ(asks().size(), 3u) << "no path is asked again within a second";
  // 750 + 300 = 1050 ms since the first question, so the miss is due again. The found picture and
  // the refused link are not.
  t.advance_clock(std::chrono::milliseconds(300));
  frame();
  EXPECT_EQ(asks(), (std::vector<fs::path>{missing, picture, link, missing})) << "only the miss, after a second";
  // The missing file is written: the next look after a second finds it.
  FilesFolder::write(missing, "png");
  t.advance_clock(std::chrono::seconds(1));
  // This frame starts the fifth question and still draws the old answer; the frame after it shows
  // the file. Index 3 is the address of "none.png".
  frame();
  EXPECT_EQ(frame()[3], true);
  EXPECT_EQ(asks().size(), 5u);
}

TEST(LocalImageFile, OnlyExistingFilesInsideTheFilesFolderUpTo64MiB) {
  FilesFolder f;
  const fs::path big = f.files / "big.png";
  {
    const int fd = ::open(big.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // One byte over the limit, the smallest size that has to be refused.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxRichTextImageBytes) + 1), 0);  // sparse: nothing is written
    ::close(fd);
  }
  const fs::path exact = f.files / "exact.png";
  fs::copy_file(big, exact);
  // Cuts the copy by that one byte to exactly the limit, which is still accepted, so the bound is
  // inclusive.
  fs::resize_file(exact, kMaxRichTextImageBytes);
  EXPECT_TRUE(local_image_file(f.url(f.files / "sub dir" / "a.png"), f.files));
  EXPECT_TRUE(local_image_file("file://" + (f.files / "sub%20dir" / "a.png").string(), f.files));
  EXPECT_TRUE(local_image_file(f.url(exact), f.files));
  EXPECT_FALSE(local_image_file(f.url(big), f.files));
  EXPECT_FALSE(local_image_file(f.url(f.files / "none.png"), f.files));
  EXPECT_FALSE(local_image_file(f.url(f.files / "link.txt"), f.files));
  EXPECT_FALSE(local_image_file(f.url(f.root / "secret.txt"), f.files));
  EXPECT_FALSE(local_image_file("file:///etc/hostname", f.files));
  EXPECT_FALSE(local_image_file("https://example.com/a.png", f.files));
}

TEST(SidebarAnimation, EaseInOutQuad) {
  struct Case {
    float t, eased;
  };
  // The values fit 2t² in the first half and its mirror image 1 - 2(1 - t)² in the second: 2 *
  // 0.0625 = 0.125 at 0.25, and 1 - 2 * 0.0625 = 0.875 at 0.75. Both give 0.5 in the middle, so
  // there is no jump.
  for (Case c : {Case{0.0f, 0.0f}, Case{0.25f, 0.125f}, Case{0.5f, 0.5f}, Case{0.75f, 0.875f}, Case{1.0f, 1.0f}}) {
    EXPECT_FLOAT_EQ(ease_in_out_quad(c.t), c.eased) << c.t;
  }
  // A progress that is not a number comes back as such and is not turned into one of the ends.
  EXPECT_TRUE(std::isnan(ease_in_out_quad(std::nanf(""))));
  EXPECT_EQ(sidebar_next_step(SidebarAnimatorStep::SidebarExpanded), SidebarAnimatorStep::SidebarCompact);
  EXPECT_EQ(sidebar_next_step(SidebarAnimatorStep::SidebarCompact), SidebarAnimatorStep::SidebarExpanded);
  EXPECT_EQ(debug_string(SidebarAnimatorStep::SidebarCompact), "SidebarCompact");
}

TEST(SidebarAnimation, StepsRunBetweenZeroAndTheStoredWidth) {
  zazi::TestApp t;
  auto width = t.update([](zazi::App& app) { return app.new_entity<SidebarWidth>([](auto&) { return SidebarWidth{geometry::Pixels(300)}; }); });
  xlog::testing::LogCapture logs("tovana_ui::xsidebar=debug");
  t.update([&](zazi::App& app) {
    auto group = headless::new_resizable_group(app, zazi::ElementId("G"), headless::Axis::Horizontal);
    // An empty element is enough as the sidebar, because the steps are judged by the width and the
    // animating flag alone.
    SidebarResizable e = sidebar_resizable_new(group, zazi::AnyElement{});
    // 0.5 of the stored 300 gives 150.
    sidebar_expand_step(e, 0.5f, width, app);
    EXPECT_FLOAT_EQ(e.sidebar_width.value, 150.0f);
    EXPECT_TRUE(e.is_animating);
    // Collapsing runs from the full width down: 300 * (1 - 0.25) = 225. Easing 0.25 here would
    // give 262.5, so the steps take the progress as it is and any easing has to come before them.
    sidebar_collapse_step(e, 0.25f, width, app);
    EXPECT_FLOAT_EQ(e.sidebar_width.value, 225.0f);
    // At progress 1 the width is 0 and the flag is cleared, which marks the animation as finished.
    sidebar_collapse_step(e, 1.0f, width, app);
    EXPECT_FLOAT_EQ(e.sidebar_width.value, 0.0f);
    EXPECT_FALSE(e.is_animating);
  });
  EXPECT_TRUE(logs.contains("started=0, completed=300, sidebar_width=150")) << logs.all();
}

TEST(SidebarWidthStore, OnlyPanelZeroIsStoredAndNotified) {
  zazi::TestApp t;
  auto width = t.update([](zazi::App& app) { return app.new_entity<SidebarWidth>([](auto&) { return SidebarWidth{}; }); });
  int notified = 0;
  // The handler refers to the local counter, which is declared first and so outlives this
  // variable.
  auto observed = t.update([&](zazi::App& app) { return app.observe(width, [&](zazi::App&) { ++notified; }); });
  // The first number is the panel's index. A width for panel 1 leaves the stored default of 300 as
  // it is and wakes no observer.
  t.update([&](zazi::App& app) { xnotify({1, geometry::Pixels(500)}, width, app); });
  EXPECT_EQ(t.read(width).width.value, 300.0f);
  EXPECT_EQ(notified, 0);
  t.update([&](zazi::App& app) { xnotify({0, geometry::Pixels(420)}, width, app); });
  EXPECT_EQ(t.read(width).width.value, 420.0f);
  EXPECT_EQ(notified, 1);
}

TEST(ThemeModeToggle, IconAndTooltipFollowTheAppearanceInEffect) {
  struct Case {
    AppThemeMode setting;
    ThemeMode window;
    ThemeMode in_effect;
    tabler_icons::TablerIcon icon;
  };
  // With the System setting the window's appearance decides; Light and Dark override it, as the
  // last two cases show with a window of the opposite kind. The icon shows the mode in effect,
  // while the tooltip names the other one.
  for (Case c : {Case{AppThemeMode::System, ThemeMode::Dark, ThemeMode::Dark, tabler_icons::TablerIcon::Moon},
                 Case{AppThemeMode::System, ThemeMode::Light, ThemeMode::Light, tabler_icons::TablerIcon::Sun},
                 Case{AppThemeMode::Light, ThemeMode::Dark, ThemeMode::Light, tabler_icons::TablerIcon::Sun},
                 Case{AppThemeMode::Dark, ThemeMode::Light, ThemeMode::Dark, tabler_icons::TablerIcon::Moon}}) {
    // The order differs from that of the case: window, in effect, setting. The first two have the
    // same type, so swapping them would still compile.
    ThemeState s{c.window, c.in_effect, c.setting};
    EXPECT_EQ(theme_toggle_icon(s), c.icon);
    EXPECT_EQ(theme_toggle_tooltip(s), c.in_effect == ThemeMode::Dark ? "Light mode" : "Dark mode");
  }
}

class KitApp : public ::testing::Test {
 protected:
  KitApp() {
    t.update([](zazi::App& app) {
      // The window layer and its text system are put in place before the kit is initialised, so
      // every test of this fixture starts with both.
      zazi::install_window_layer(app, std::make_shared<zazi::TextSystem>(zazi::test_text_system()));
      kit_init(app);
    });
  }
  zazi::TestApp t;
};

TEST_F(KitApp, SetMarkdownConvertsOnlyAChangedTextAndThenMakesItSelectable) {
  auto view = t.update([](zazi::App& app) { return rich_text_new(app, xstd::SharedString("# Title")); });
  // A shared handle to the view's state, so later checks see changes made through the setter
  // without reading the view again.
  auto state = t.read(view).state;
  // Returns a copy, which makes `first` a snapshot. Each borrow ends with its own expression; one
  // held longer would collide with the mutable borrow below.
  auto markups_of = [&] { return state->borrow()->rich_text_markups; };
  const auto first = markups_of();
  EXPECT_FALSE(state->borrow()->selectable);
  EXPECT_EQ(t.update([&](zazi::App& app) { return rich_text_markdown(view, app); }).view(), "# Title");

  // The same bytes in a new string: nothing is stored, the selection stays.
  const zizurez::TextSelectionRange range{{1, {}, {}}, {3, {}, {}}};
  // Sets a selection by hand, so that a setter which wrongly stored the same text again would be
  // noticed by its loss.
  zizurez::text_selection_set_range(state->borrow_mut()->selection, range);
  t.update([&](zazi::App& app) { rich_text_set_markdown(app, view, xstd::SharedString(std::string("# Title"))); });
  EXPECT_TRUE(markups_of() == first);
  EXPECT_FALSE(state->borrow()->selectable);
  EXPECT_EQ(state->borrow()->selection.range, std::optional(range));

  t.update([&](zazi::App& app) { rich_text_set_markdown(app, view, xstd::SharedString("# Title\n\nMore")); });
  EXPECT_FALSE(markups_of() == first);
  EXPECT_TRUE(state->borrow()->selectable);
  EXPECT_EQ(state->borrow()->markdown.view(), "# Title\n\nMore");
}

TEST_F(KitApp, ToastsOfEqualTextHaveTheirOwnIdsAndRemovalByIdKeepsTheRest) {
  t.update([](zazi::App& app) {
    auto a = kit_toast_new(app);
    auto b = kit_toast_new(app);
    kit_toast_set_text(app, a, "Same");
    kit_toast_set_text(app, b, "Same");
    const zazi::ElementId id_a = toast_state(a.read(app))->borrow()->toast_id;
    const zazi::ElementId id_b = toast_state(b.read(app))->borrow()->toast_id;
    EXPECT_FALSE(id_a == id_b);
    // A text toast gets three seconds unless told otherwise; the state keeps the time in
    // nanoseconds.
    EXPECT_EQ(toast_state(a.read(app))->borrow()->timeout, std::chrono::nanoseconds(std::chrono::seconds(3)));
    std::vector<zazi::Entity<Toast>> list{a, b};
    // A fresh id matches neither toast, so removal by an unknown id changes nothing. The ids
    // belong to the toasts and not to their text, so removing the first afterwards leaves the
    // second.
    toaster_remove_toast(list, headless::new_uuid_element_id(), app);
    EXPECT_EQ(list.size(), 2u);
    toaster_remove_toast(list, id_a, app);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_TRUE(list[0] == b);
  });
}

TEST_F(KitApp, TheUpdateNoticeShowsOncePerVersionAndRestartsOnlyWithAKnownPath) {
  xlog::testing::LogCapture logs("headless::components::toaster=debug");
  auto toaster = t.update([](zazi::App& app) { return new_kit_toaster(app); });
  t.update([&](zazi::App& app) {
    // The result tells whether a notice was shown: the same version is turned down the second
    // time, a new version is accepted again. Hence two toasts after three calls.
    EXPECT_TRUE(toast_app_update(app, toaster, "1.2.3"));
    EXPECT_FALSE(toast_app_update(app, toaster, "1.2.3"));
    EXPECT_TRUE(toast_app_update(app, toaster, "1.2.4"));
  });
  auto toasts = t.read(toaster).toast_entities;
  ASSERT_EQ(toasts.size(), 2u);
  t.update([&](zazi::App& app) {
    EXPECT_EQ(toasts[0].read(app).themed.read(app).message.view(), "Click to update to v1.2.3");
    // No timeout is set, unlike the three seconds of a plain text toast, so the notice does not
    // leave by itself.
    EXPECT_FALSE(toast_state(toasts[0].read(app))->borrow()->timeout.has_value());
    EXPECT_TRUE(toast_state(toasts[0].read(app))->borrow()->refine_root);
  });
  EXPECT_TRUE(logs.contains("timeout=None"));

  t.update([&](zazi::App& app) {
    // The executable's path is unknown here. No restart is requested and a third toast tells the
    // user instead.
    update_notice_restart(app, toaster.downgrade(), tl::unexpected(zazi::Error("no executable")));
  });
  EXPECT_FALSE(t.platform().restart_requested().has_value());
  // The earlier list was a copy, so it has to be read again to include the new toast.
  toasts = t.read(toaster).toast_entities;
  ASSERT_EQ(toasts.size(), 3u);
  t.update([&](zazi::App& app) {
    EXPECT_EQ(toasts[2].read(app).themed.read(app).message.view(), "Unable to restart the application");
    update_notice_restart(app, toaster.downgrade(), fs::path("/opt/tovana/bin"));
  });
  ASSERT_TRUE(t.platform().restart_requested().has_value());
  // Two optionals are nested: the outer one tells whether a restart was requested, the inner one
  // holds the path to start.
  EXPECT_EQ(*t.platform().restart_requested(), std::optional<fs::path>("/opt/tovana/bin"));
}

}  // namespace
}  // namespace tovana_ui
