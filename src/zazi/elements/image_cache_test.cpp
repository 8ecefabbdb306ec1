// Image caches on the window's stack: a Div's cache serves the pictures inside it that have none
// of their own, the innermost cache wins, and nothing outside the Div sees it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "zazi/elements/div.h"
#include "zazi/elements/img.h"
#include "zazi/elements/img_test_support.h"

namespace zazi::test {

// Answers every address with its own square picture and counts the loads.
struct SquareCache {
  std::shared_ptr<RenderImage> image;
  // Shared with the test, because the cache value itself is moved into an entity and the count has
  // to be readable from outside.
  std::shared_ptr<int> loads;
  // Gives a finished picture on every call, whatever the resource, so a picture served from here
  // can be drawn in the first frame.
  std::optional<ImageResult> load(const ImageResource&, Window&, Context<SquareCache>&) {
    ++*loads;
    return ImageResult(image);
  }
};

}  // namespace zazi::test

XSTD_TYPE_NAME(zazi::test::SquareCache, "zazi::test::SquareCache");

namespace zazi {
namespace {

using test::PictureWindow;
using test::SquareCache;

ScaledBounds device(float x, float y, float w, float h) {
  return {{ScaledPixels(x), ScaledPixels(y)}, {ScaledPixels(w), ScaledPixels(h)}};
}

// FlexStart keeps the pictures at their own height. Under the default stretch, a 10 pixel picture
// beside a 20 pixel one could grow to the row's height and the expected bounds would no longer
// name its cache.
Div row() {
  return div().style([](StyleRefinement& s) {
    s.display = Display::Flex;
    s.align_items = AlignItems::FlexStart;
  });
}

// SquareCache ignores the path, so the picture drawn depends only on which cache was asked.
Img address() { return img(ImageEmbedded{xstd::SharedString("pictures/none.png")}); }

// The entities can only be made once an App is at hand, so they stay empty until the first build.
// The handle functions dereference them and need make() to have run before.
struct Caches {
  std::shared_ptr<int> outer_loads = std::make_shared<int>(0);
  std::shared_ptr<int> inner_loads = std::make_shared<int>(0);
  std::optional<Entity<SquareCache>> outer, inner;

  // The outer cache gives 10 × 10 pictures, the inner one 20 × 20.
  void make(App& app) {
    // The build callback calls this for each frame it renders; keeping the first pair keeps the
    // same caches throughout a test.
    if (outer) return;
    outer = app.new_entity<SquareCache>(
        [&](Context<SquareCache>&) { return SquareCache{test::solid_image(10, 10), outer_loads}; });
    inner = app.new_entity<SquareCache>(
        [&](Context<SquareCache>&) { return SquareCache{test::solid_image(20, 20), inner_loads}; });
  }
  ImageCacheHandle outer_handle() const { return image_cache_handle(*outer); }
  ImageCacheHandle inner_handle() const { return image_cache_handle(*inner); }
};

TEST(ImageCacheStack, PicturesLoadThroughTheInnermostCache) {
  // `sprites` lists the expected bounds in paint order. The two flags say whether a cache was
  // asked at all, not how often, since one picture loads more than once in a frame.
  struct Case {
    const char* name;
    std::function<AnyElement(const Caches&)> build;
    std::vector<ScaledBounds> sprites;
    bool outer_used, inner_used;
  };
  // The sprite's size tells who served it: 10 is the outer cache, 20 the inner one and 5 the
  // picture that was already decoded.
  const Case cases[] = {
      {"a Div's cache serves the picture inside it",
       [](const Caches& c) { return into_element(row().image_cache(c.outer_handle()).child(address())); },
       {device(0, 0, 10, 10)}, true, false},
      {"a picture's own cache wins over the Div's",
       [](const Caches& c) {
         // Both caches are available here, so the outer counter staying at zero shows that the
         // Div's cache is not even tried when the picture brings its own.
         return into_element(row().image_cache(c.outer_handle()).child(address().with_image_cache(c.inner_handle())));
       },
       {device(0, 0, 20, 20)}, false, true},
      {"the innermost Div's cache wins",
       [](const Caches& c) {
         return into_element(
             row().image_cache(c.outer_handle()).child(row().image_cache(c.inner_handle()).child(address())));
       },
       {device(0, 0, 20, 20)}, false, true},
      {"after the inner Div the outer cache is current again",
       [](const Caches& c) {
         // The first picture is 20 wide from the inner cache, so the second starts at x = 20 and
         // is 10 wide from the outer one. If the inner cache were still current after its Div, the
         // second would be 20 wide too.
         return into_element(row()
                                 .image_cache(c.outer_handle())
                                 .child(row().image_cache(c.inner_handle()).child(address()))
                                 .child(address()));
       },
       {device(0, 0, 20, 20), device(20, 0, 10, 10)}, true, true},
      // Outside the Div the picture goes to the window's asset loading, still pending here.
      {"a sibling after the Div does not see its cache",
       [](const Caches& c) {
         return into_element(row().child(row().image_cache(c.outer_handle()).child(address())).child(address()));
       },
       {device(0, 0, 10, 10)}, true, false},
      {"a decoded picture ignores the cache",
       [](const Caches& c) {
         // Both counters must stay at zero: the image is given directly, so there is no address to
         // load.
         return into_element(row().image_cache(c.outer_handle()).child(img(test::solid_image(5, 5))));
       },
       {device(0, 0, 5, 5)}, false, false},
      {"a provider that gives no cache leaves the picture to the window",
       [](const Caches&) {
         // The provider runs but returns an empty optional, so nothing may be pushed for this Div.
         // The picture has no cache to ask, and no sprite is drawn.
         return into_element(
             row().with_asset_cache_provider([](Window&, App&) { return std::optional<ImageCacheHandle>(); }).child(address()));
       },
       {}, false, false},
  };
  for (const Case& c : cases) {
    // New caches for each case start both counters at zero. They are declared before the window
    // because its build callback refers to them, and so they outlive it.
    Caches caches;
    PictureWindow win([&](Window&, App& app) {
      caches.make(app);
      return c.build(caches);
    });
    std::vector<ScaledBounds> got;
    for (const PolychromeSprite& s : win.images()) got.push_back(s.bounds);
    EXPECT_EQ(got, c.sprites) << c.name;
    EXPECT_EQ(*caches.outer_loads > 0, c.outer_used) << c.name;
    EXPECT_EQ(*caches.inner_loads > 0, c.inner_used) << c.name;
    // Every cache pushed during the frame must have been popped again, and the case whose provider
    // gives none must not pop one too many. An entry left behind would serve pictures outside its
    // Div.
    EXPECT_EQ(*win.w.update_window(win.handle, [](Window& w, App&) { return w.image_cache_stack_.size(); }), 0u)
        << c.name;
  }
}

// Pictures load in layout and again in paint; the Div's cache must be current for both.
TEST(ImageCacheStack, TheDivsCacheServesLayoutAndPaint) {
  // `caches` and `provided` are captured by reference in callbacks the window keeps, so both are
  // declared before it.
  Caches caches;
  int provided = 0;
  PictureWindow win([&](Window&, App& app) {
    caches.make(app);
    return into_element(row()
                            .with_asset_cache_provider([&](Window&, App&) {
                              ++provided;
                              return std::optional<ImageCacheHandle>(caches.outer_handle());
                            })
                            .child(address()));
  });
  // The provider is asked once for layout and once for paint, and the single picture loads once in
  // each, so both counts are 2. The counts are exact, so an extra frame or another phase asking
  // for the cache would fail the test, as would a cache current in only one of the two phases.
  EXPECT_EQ(provided, 2);
  EXPECT_EQ(*caches.outer_loads, 2);
  ASSERT_EQ(win.images().size(), 1u);
}

}  // namespace
}  // namespace zazi
