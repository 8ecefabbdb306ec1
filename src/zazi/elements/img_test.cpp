#include "zazi/elements/img.h"

#include <cstring>

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/img_test_support.h"

namespace zazi {
namespace {

using test::PictureWindow;

Bounds<Pixels> box(float x, float y, float w, float h) { return {{Pixels(x), Pixels(y)}, {Pixels(w), Pixels(h)}}; }

TEST(ObjectFit, PlacesTheImageInItsBox) {
  struct Case {
    ObjectFit fit;
    std::uint32_t iw, ih;
    Bounds<Pixels> expected;
  };
  const Bounds<Pixels> square = box(10, 20, 100, 100);
  const Case cases[] = {
      {ObjectFit::Fill, 400, 200, square},
      {ObjectFit::Contain, 400, 200, box(10, 45, 100, 50)},
      {ObjectFit::Cover, 400, 200, box(-40, 20, 200, 100)},
      {ObjectFit::ScaleDown, 400, 200, box(10, 45, 100, 50)},
      {ObjectFit::None, 400, 200, box(10, 20, 400, 200)},
      // Smaller than the box: ScaleDown keeps the natural size, centred.
      {ObjectFit::ScaleDown, 50, 40, box(35, 50, 50, 40)},
      {ObjectFit::ScaleDown, 50, 50, box(35, 45, 50, 50)},
      // Taller than wide: the axes swap.
      {ObjectFit::Contain, 100, 200, box(35, 20, 50, 100)},
      {ObjectFit::Cover, 100, 200, box(10, -30, 100, 200)},
      // One side too large is enough for ScaleDown to shrink.
      {ObjectFit::ScaleDown, 50, 400, box(53.75f, 20, 12.5f, 100)},
      // Equal aspect ratios: Contain and Cover both give the box.
      {ObjectFit::Contain, 300, 300, square},
      {ObjectFit::Cover, 300, 300, square},
  };
  for (const Case& c : cases) {
    Bounds<Pixels> got = object_fit_bounds(c.fit, square, c.iw, c.ih);
    EXPECT_EQ(got, c.expected) << debug_name(c.fit) << " " << c.iw << "x" << c.ih << " -> " << got.origin.x.value << ","
                               << got.origin.y.value << " " << got.size.width.value << "x" << got.size.height.value;
  }
}

TEST(ImageStyle, DebugFormShowsGreyAndFit) {
  ImageStyle style;
  EXPECT_EQ(debug_string(style), "ImageStyle { grayscale: false, object_fit: Contain }");
  style.grayscale = true;
  style.object_fit = ObjectFit::ScaleDown;
  EXPECT_EQ(debug_string(style), "ImageStyle { grayscale: true, object_fit: ScaleDown }");
}

Div row_of(std::vector<AnyElement> children) {
  Div d = div().style([](StyleRefinement& s) {
    s.display = Display::Flex;
    s.align_items = AlignItems::FlexStart;
  });
  for (AnyElement& c : children) d.children.push_back(std::move(c));
  return d;
}

ScaledBounds device(float x, float y, float w, float h) {
  return {{ScaledPixels(x), ScaledPixels(y)}, {ScaledPixels(w), ScaledPixels(h)}};
}

// An image without a size of its own takes its natural size (frame size over the image's scale);
// one side set gives the other by the aspect ratio.
TEST(ImgLayout, SizeFollowsTheImage) {
  struct Case {
    const char* name;
    std::uint32_t iw, ih;
    float image_scale;
    std::optional<float> width, height;
    ScaledBounds expected;
  };
  const Case cases[] = {
      {"natural", 40, 20, 1.0f, {}, {}, device(0, 0, 40, 20)},
      {"tagged at twice its size", 80, 40, 2.0f, {}, {}, device(0, 0, 40, 20)},
      {"width set", 40, 20, 1.0f, 60.0f, {}, device(0, 0, 60, 30)},
      {"height set", 40, 20, 1.0f, {}, 10.0f, device(0, 0, 20, 10)},
      {"both set", 40, 20, 1.0f, 30.0f, 30.0f, device(0, 0, 30, 30)},
  };
  for (const Case& c : cases) {
    auto image = test::solid_image(c.iw, c.ih, c.image_scale);
    PictureWindow win([&](Window&, App&) {
      Img i = img(image).object_fit(ObjectFit::Fill).style_with([&](StyleRefinement& s) {
        if (c.width) s.size.width = Length(Pixels(*c.width));
        if (c.height) s.size.height = Length(Pixels(*c.height));
      });
      std::vector<AnyElement> kids;
      kids.push_back(into_element(std::move(i)));
      return into_element(row_of(std::move(kids)));
    });
    auto sprites = win.images();
    ASSERT_EQ(sprites.size(), 1u) << c.name;
    EXPECT_EQ(sprites[0].bounds, c.expected) << c.name;
  }
}

TEST(ImgPaint, FitCornersAndGreyReachTheSprite) {
  auto image = test::solid_image(400, 200);
  PictureWindow win(
      [&](Window&, App&) {
        std::vector<AnyElement> kids;
        kids.push_back(into_element(img(image).object_fit(ObjectFit::Contain).grayscale(true).style_with([](StyleRefinement& s) {
          s.size = {Length(Pixels(100)), Length(Pixels(100))};
          s.corner_radii.top_left = FixedLength(Pixels(30));
          s.corner_radii.bottom_right = FixedLength(Pixels(10));
        })));
        kids.push_back(into_element(img(image).object_fit(ObjectFit::Cover).style_with([](StyleRefinement& s) {
          s.size = {Length(Pixels(100)), Length(Pixels(100))};
        })));
        return into_element(row_of(std::move(kids)));
      },
      300, 120, 2.0f);
  auto sprites = win.images();
  ASSERT_EQ(sprites.size(), 2u);
  // Device pixels at scale 2: Contain gives 100 × 50 at y + 25.
  EXPECT_EQ(sprites[0].bounds, device(0, 50, 200, 100));
  EXPECT_EQ(sprites[0].grayscale, 1u);
  // A radius of 30 on a 100 × 50 box is 25; a smaller one stays.
  EXPECT_EQ(sprites[0].corner_radii.top_left, ScaledPixels(50));
  EXPECT_EQ(sprites[0].corner_radii.bottom_right, ScaledPixels(20));
  EXPECT_EQ(sprites[0].corner_radii.top_right, ScaledPixels(0));
  // Cover overflows the second box to the left and right.
  EXPECT_EQ(sprites[1].bounds, device(100, 0, 400, 200));
  EXPECT_EQ(sprites[1].grayscale, 0u);
}

// The loader hands over what the test put in the slot, nothing while it is empty.
struct LoaderSlot {
  std::shared_ptr<std::optional<ImageResult>> value = std::make_shared<std::optional<ImageResult>>();
  ImageSource source() const {
    auto v = value;
    return ImageLoader(std::make_shared<std::function<std::optional<ImageResult>(Window&, App&)>>(
        [v](Window&, App&) { return *v; }));
  }
};

AnyElement marker(float hue) {
  return into_element(div().style([hue](StyleRefinement& s) {
    s.size = {Length(Pixels(10)), Length(Pixels(10))};
    s.background = Fill(Hsla{hue, 1.0f, 0.5f, 1.0f});
  }));
}

constexpr float kLoadingHue = 0.3f;
constexpr float kFallbackHue = 0.7f;

int quads_of_hue(PictureWindow& win, float hue) {
  int n = 0;
  for (const Quad& q : win.quads())
    if (q.fill.color.h == hue) ++n;
  return n;
}

Img placeholder_img(const LoaderSlot& slot, bool with_id) {
  Img i = img(slot.source())
              .with_loading([](Window&, App&) { return marker(kLoadingHue); })
              .with_fallback([](Window&, App&) { return marker(kFallbackHue); });
  if (with_id) i = std::move(i).with_id(ElementId(std::string("picture")));
  return i;
}

TEST(ImgLoading, LoadingShowsAfterTheDelayAndGivesWayToTheImage) {
  LoaderSlot slot;
  PictureWindow win([&](Window&, App&) { return into_element(placeholder_img(slot, true)); });
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 0);
  win.advance(std::chrono::milliseconds(199));
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 0);
  // The wake-up at 200 ms draws the window again with nothing else changing.
  win.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 1);
  EXPECT_TRUE(win.images().empty());

  *slot.value = ImageResult(test::solid_image(20, 10));
  win.refresh();
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 0);
  EXPECT_EQ(win.images().size(), 1u);
}

TEST(ImgLoading, FailureShowsTheFallback) {
  LoaderSlot slot;
  PictureWindow win([&](Window&, App&) { return into_element(placeholder_img(slot, true)); });
  win.advance(std::chrono::milliseconds(300));
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 1);
  *slot.value = ImageResult(tl::unexpected(ImageCacheError::io("disk gone")));
  win.refresh();
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 0);
  EXPECT_EQ(quads_of_hue(win, kFallbackHue), 1);
  EXPECT_TRUE(win.images().empty());
}

TEST(ImgLoading, WithoutAnIdTheLoadingElementNeverShows) {
  LoaderSlot slot;
  PictureWindow win([&](Window&, App&) { return into_element(placeholder_img(slot, false)); });
  win.advance(std::chrono::milliseconds(500));
  win.refresh();
  EXPECT_EQ(quads_of_hue(win, kLoadingHue), 0);
}

const char* kRedSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='4'><rect width='8' height='4' fill='red'/></svg>";

// Addresses and encoded images load on the background executor: the first frame shows nothing,
// the frame after the load shows the picture; one load serves every element that shows it.
TEST(ImgAssets, AddressesLoadInTheBackgroundOncePerSource) {
  auto encoded = std::make_shared<const Image>(
      image_from_bytes(ImageFormat::Svg, std::vector<std::uint8_t>(kRedSvg, kRedSvg + std::strlen(kRedSvg))));
  PictureWindow win([&](Window&, App&) {
    std::vector<AnyElement> kids;
    kids.push_back(into_element(img(ImageEmbedded{xstd::SharedString("pictures/red.svg")})));
    kids.push_back(into_element(img(ImageEmbedded{xstd::SharedString("pictures/red.svg")})));
    kids.push_back(into_element(img(encoded)));
    kids.push_back(into_element(
        img(ImageEmbedded{xstd::SharedString("pictures/missing.svg")}).with_fallback([](Window&, App&) {
          return marker(kFallbackHue);
        })));
    return into_element(row_of(std::move(kids)));
  }, 200, 100, 1.0f, {{"pictures/red.svg", kRedSvg}});
  EXPECT_TRUE(win.images().empty());
  EXPECT_EQ(quads_of_hue(win, kFallbackHue), 0);
  win.frame();
  auto sprites = win.images();
  // The SVG is rasterised at twice its size and tagged so: 8 × 4 logical pixels.
  ASSERT_EQ(sprites.size(), 3u);
  EXPECT_EQ(sprites[0].bounds, device(0, 0, 8, 4));
  EXPECT_EQ(sprites[1].bounds, device(8, 0, 8, 4));
  EXPECT_EQ(sprites[2].bounds, device(16, 0, 8, 4));
  EXPECT_EQ(win.assets->loads.load(), 2);  // red once, missing once
  EXPECT_EQ(quads_of_hue(win, kFallbackHue), 1);
  win.refresh();
  EXPECT_EQ(win.assets->loads.load(), 2);
}

// With nothing installed, every address fails cleanly: no client sends, no files folder admits a
// path, no asset exists. Each shows the fallback once its load ended.
TEST(ImgAssets, AddressesThatCannotLoadShowTheFallback) {
  const ImageResource addresses[] = {
      ImageUri{xstd::SharedString("https://pictures.invalid/cat.png")},
      ImagePath{"/etc/hostname"},
      ImageEmbedded{xstd::SharedString("pictures/none.png")},
  };
  PictureWindow win([&](Window&, App&) {
    std::vector<AnyElement> kids;
    for (const ImageResource& address : addresses)
      kids.push_back(into_element(img(address).with_fallback([](Window&, App&) { return marker(kFallbackHue); })));
    return into_element(row_of(std::move(kids)));
  });
  EXPECT_EQ(quads_of_hue(win, kFallbackHue), 0);
  win.frame();
  EXPECT_EQ(quads_of_hue(win, kFallbackHue), 3);
  EXPECT_TRUE(win.images().empty());
}

// Decoded frames hold blue, green, red, alpha: a red picture must reach the screen red.
TEST(ImgPaint, DecodedPicturesKeepTheirColours) {
  const std::string red(kRedSvg);
  const std::string green = std::string(kRedSvg).replace(std::string(kRedSvg).find("red"), 3, "#00ff00");
  auto encoded = [](const std::string& text) {
    return std::make_shared<const Image>(image_from_bytes(ImageFormat::Svg, std::vector<std::uint8_t>(text.begin(), text.end())));
  };
  PictureWindow win([&](Window&, App&) {
    std::vector<AnyElement> kids;
    kids.push_back(into_element(img(encoded(red))));
    kids.push_back(into_element(img(encoded(green))));
    kids.push_back(into_element(img(test::generated_image(8, 4, [](std::uint32_t, std::uint32_t) {
      return std::array<std::uint8_t, 4>{255, 0, 0, 255};  // blue
    }))));
    return into_element(row_of(std::move(kids)));
  });
  win.frame();
  auto frame = win.w.windows.last().read_frame();
  ASSERT_TRUE(frame) << frame.error().debug_text();
  struct Probe {
    int x;
    std::array<int, 3> rgb;
  };
  for (const Probe& p : {Probe{4, {255, 0, 0}}, Probe{12, {0, 255, 0}}, Probe{20, {0, 0, 255}}}) {
    const std::uint8_t* px = frame->pixel(p.x, 2);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(px[c], p.rgb[c], 2) << "x " << p.x << " channel " << c;
  }
}

TEST(ImgAnimation, FramesAdvanceByTheirDelayWithoutDrift) {
  auto image = test::generated_image(
      4, 4, [](std::uint32_t, std::uint32_t) { return std::array<std::uint8_t, 4>{0, 0, 255, 255}; }, 1.0f, 2, 100);
  for (bool with_id : {true, false}) {
    PictureWindow win([&](Window&, App&) {
      Img i = img(image);
      if (with_id) i = std::move(i).with_id(ElementId(std::string("animated")));
      return into_element(std::move(i));
    });
    auto tile = [&] {
      auto sprites = win.images();
      EXPECT_EQ(sprites.size(), 1u);
      return sprites.empty() ? 0u : sprites[0].tile.tile_id;
    };
    const std::uint32_t first = tile();
    std::vector<bool> on_first;
    for (int ms : {100, 150, 50}) {  // at 100, 250 and 300 ms
      // No refresh: an animated image asks for its next frame by itself.
      win.advance(std::chrono::milliseconds(ms));
      on_first.push_back(tile() == first);
    }
    if (with_id) {
      // 100: second frame; 250: first again (its start moved to 200, not 250); 300: second.
      EXPECT_EQ(on_first, (std::vector<bool>{false, true, false}));
    } else {
      EXPECT_EQ(on_first, (std::vector<bool>{true, true, true}));
    }
  }
}

}  // namespace
}  // namespace zazi
